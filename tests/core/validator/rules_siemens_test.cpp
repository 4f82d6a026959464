// The Siemens 840D rule set over program texts read by the Siemens 840D parser.

#include "validator/rules_siemens.h"

#include <gtest/gtest.h>

#include "findings.h"
#include "parser/siemens_840d.h"

namespace tornivex::validator {
namespace {

using testing::Case;
using testing::forms;

// Pairs each program text with the findings it must give, written as code, severity, line, columns
// and message. Lines count from 1 and columns from 0, with the end excluded: in "G1 X10" the word
// G1 is "1 0-2". A finding that concerns a whole line or the whole program carries "0-0".
void run_cases(const std::vector<Case>& cases) {
  testing::expect_findings(cases, parser::parse_siemens_840d, check_siemens_rules);
}

// The four findings of a machining move with nothing set up, at its columns.
std::vector<std::string> bare_move(int line, const char* columns) {
  // Place shared by the four findings: bare_move(1, "0-2") puts "1 0-2 " between the severity and
  // the message.
  const std::string at = std::to_string(line) + " " + columns + " ";
  // The order matters to callers as well: cases where M3 is present take elements 0, 2 and 3 to
  // leave out the spindle error, so a reordered list would make them expect the wrong findings.
  return {"W001 Warning " + at + "Avance (F) non définie avant un déplacement d'usinage",
          "E004 Error " + at + "Broche non démarrée (M3/M4 manquant) avant un déplacement d'usinage",
          "E005 Error " + at + "Aucun outil appelé (T manquant) avant un déplacement d'usinage",
          "W010 Info " + at + "Arrosage non activé (M7/M8 absent) — vérifier si c'est voulu"};
}

// These constants hold the message only; a case puts the code, severity and place in front, as in
// "E006 Error 2 0-0 " + kE006. They are std::string because two plain literals cannot be joined
// with +.
const std::string kE006 = "Fin de programme manquante (M30, M2, M17 ou RET requis)";
const std::string kW009 = "Dégagement rapide (G0) manquant avant le changement d'outil";
// W008 has two wordings, one for the word T and one for M6. A block such as "T3 M6" under G41
// gives both, each at its own word.
const std::string kW008T = "Changement d'outil pendant la correction de rayon (G41/G42) — annuler par G40 d'abord";
const std::string kW008M6 = "Changement d'outil (M6) pendant la correction de rayon (G41/G42)";
const std::string kW010 = "Arrosage non activé (M7/M8 absent) — vérifier si c'est voulu";

// Follows feed, spindle, tool and coolant from block to block up to each machining move. M3 counts
// wherever it stands in the block of the move, but the word T counts only when it comes first: "G1
// X10 F100 M3 M8 T1" still gives E005, while T="FINITION" in the same place does not.
TEST(SiemensRules, MachiningMoves) {
  run_cases({
      {"empty program", "", {}},
      {"comments and blank lines", "; entete\n\n", {"E006 Error 2 0-0 " + kE006}},
      {"lower case move", "g1 x10\nM30", bare_move(1, "0-2")},
      // Codes as the control reads them, leading zeros aside: G01 is a move, M03 starts the spindle.
      {"G01 and M03", "M03\nG01 X10\nM030", {bare_move(2, "0-3")[0], bare_move(2, "0-3")[2], bare_move(2, "0-3")[3]}},
      {"G00 to G03 as G0 to G3",
       "T1 M3 F100 M8\nG00 G01 X10\nG02 X20 I5\nG03 X10 I-5\ng00 Z5\nT2\nG04 G05 G003\nM30",
       {"W007 Warning 2 4-7 G0 et G1 sont dans le même groupe modal — conflit possible",
        "W003 Warning 7 8-12 Centre d'arc (I/J/K ou CR=) manquant pour interpolation circulaire"}},
      {"M3 anywhere in the block", "G1 X10 M3\nM30",
       {bare_move(1, "0-2")[0], bare_move(1, "0-2")[2], bare_move(1, "0-2")[3]}},
      {"all set before", "T1\nG1 X10 F100 M3 M8\nM30", {}},
      {"tool word after the move", "G1 X10 F100 M3 M8 T1\nM30",
       {"E005 Error 1 0-2 Aucun outil appelé (T manquant) avant un déplacement d'usinage"}},
      {"tool by assignment anywhere in the block", "G1 X10 F100 M3 M8 T=\"FINITION\"\nM30", {}},
      {"spindle stopped by M5", "T1 M3 F100 M8\n\n\n\n\n\nM5\nG1 X20\nM3\nG1 X30\nM30",
       {"E004 Error 8 0-2 Usinage broche arrêtée (M5 ligne 7) — redémarrer par M3/M4"}},
      {"coolant warned once per tool", "T1 M3 F100\nG1 X10\nG1 X20\nT2\nG1 X30\nM8\nG1 X40\nM30",
       {"W010 Info 2 0-2 " + kW010, "W009 Warning 4 0-1 " + kW009, "W010 Info 5 0-2 " + kW010}},
      {"a tool by assignment allows another coolant warning", "T1 M3 F100\nG1 X10\nT=\"B\"\nG1 X20\nM30",
       {"W010 Info 2 0-2 " + kW010, "W010 Info 4 0-2 " + kW010}},
      {"coolant off again", "T1 M3 F100 M8\nG1 X10\nM9\nG1 X20\nM30", {"W010 Info 4 0-2 " + kW010}},
      {"block skip is examined", "/G1 X10\nM30", bare_move(1, "1-3")},
      {"passed-over blocks", "N10\n; c\n/\nM30", {}},
      {"columns in characters", "\xF0\x9F\x98\x80 G1 X1\nM30", bare_move(1, "2-4")},
  });
}

// The ENDIF lines are the probes here: any ENDIF that is read without an IF gives E001, so its
// absence from the expected list proves that the text around it was passed over.
TEST(SiemensRules, Tape) {
  run_cases({
      // The leader before the first "%" is skipped; so is what follows the end of tape.
      {"leader and end of tape", "ARBRE 35\n%\nT1 M3 F100 M8\nG1 X10\nM30\n%\nENDIF\nG1 X20",
       {}},
      {"a program before the first mark", "T1 M3 F100 M8\nG1 X10\n%\nENDIF\nM30", {"E006 Error 5 0-0 " + kE006}},
      // An archive names each program on a line "%_N_…": no mark.
      {"archive header", "%_N_ARBRE_MPF\nM30\n%_N_CONTOUR_SPF\nENDIF\nM17",
       {"E001 Error 4 0-5 ENDIF sans IF correspondant"}},
  });
}

TEST(SiemensRules, AfterTheEndOfTheProgram) {
  // The contour of CYCLE95 written after M30 runs only when the cycle calls it.
  run_cases({
      {"contour after M30",
       "N10 G18 DIAMON\nN20 T1 D1\nN30 G96 S200 LIMS=3000 M4 M8\nN40 G0 X42 Z2\n"
       "N50 CYCLE95(\"CONTOUR1:CONTOUR1_E\",2,0.1,0.2,,0.3,0.2,0.1,9,,,0.5)\nN60 G0 X200 Z200 M5 M9\nN70 M30\n"
       "CONTOUR1:\nG1 X20 Z0\nG1 Z-10\nG1 X40 Z-20\nCONTOUR1_E:",
       {}},
      {"M2 too", "T1 M3 F1 M8\nG1 X1\nM5 M2\nG1 X10", {}},
      {"the contour's own state", "T1 M3 F100 M8\nG1 X1\nM30\nM5\nG1 X10\nG41 X5\nG40",
       {"E004 Error 5 0-2 Usinage broche arrêtée (M5 ligne 4) — redémarrer par M3/M4"}},
      {"its checks still apply", "M30\nG2 X10 Z-5\nGOTOB CONTOUR2\nENDIF",
       {"W003 Warning 2 0-2 Centre d'arc (I/J/K ou CR=) manquant pour interpolation circulaire",
        "E001 Error 4 0-5 ENDIF sans IF correspondant",
        "E010 Error 3 6-14 GOTOB vers « CONTOUR2 » : cette cible n'existe pas dans le programme"}},
  });
}

// Two things mark a text as a subprogram: a PROC line, which comments may precede, or an ending by
// M17 or RET. Only then are the setup findings withheld.
TEST(SiemensRules, Subprograms) {
  // A subprogram runs with the state its caller set up.
  run_cases({
      {"PROC", "PROC CONTOUR1\nG1 X20 Z-5 F0.2\nM17", {}},
      {"PROC after comments", "; contour\nPROC CONTOUR1 SAVE\nG1 X20 Z-5\nG41 X10\nG40\nRET", {}},
      {"ends with M17", "G1 X20 Z-5\nM17", {}},
      {"ends with RET", "G1 X20 Z-5\nRET ; retour", {}},
      {"its own M5 counts", "PROC P1\nM5\nG1 X10\nM17",
       {"E004 Error 3 0-2 Usinage broche arrêtée (M5 ligne 2) — redémarrer par M3/M4"}},
      {"M17 in the middle", "G1 X20\nM17\nG0 X100", bare_move(1, "0-2")},
  });
}

TEST(SiemensRules, Arcs) {
  run_cases({
      {"centre or radius", "T1 M3 F100 M8\nG2 X10 Z-5\nG2 X10 Z-5 K2\nG3 X10 Z-5 CR=5\nG2 X10 Z-5 ; cr=5\nM30",
       {"W003 Warning 2 0-2 Centre d'arc (I/J/K ou CR=) manquant pour interpolation circulaire"}},
  });
}

TEST(SiemensRules, RadiusCompensation) {
  run_cases({
      {"no corrector", "T1 M3 F100 M8\nG41 X10\nG40\nM30",
       {"W002 Warning 2 0-3 Correcteur de rayon (D) manquant pour la correction de rayon"}},
      {"corrector in the block", "G41 D1 X10\nG40\nM30", {}},
      {"G40 forgets the corrector", "D1\nG40\nG42 X10\nG40\nM30",
       {"W002 Warning 3 0-3 Correcteur de rayon (D) manquant pour la correction de rayon"}},
      {"tool changes under compensation", "T1 M3 F100 M8 D1\nG41 X10\nT2\nM6\nT3 M6\nG40\nM30",
       {"W008 Warning 3 0-1 " + kW008T, "W009 Warning 3 0-1 " + kW009, "W008 Warning 4 0-2 " + kW008M6,
        "W008 Warning 5 0-1 " + kW008T, "W009 Warning 5 0-1 " + kW009, "W008 Warning 5 3-5 " + kW008M6}},
  });
}

// A T word is reported when the tool was last moved without a retract. A rapid in Z always counts
// as one; a rapid in X counts unless G17 is active, so "G0 X200" passes by default and after G18
// but not under G17. With no axis programmed yet there is nothing to retract from.
TEST(SiemensRules, RetractBeforeToolChange) {
  run_cases({
      {"after a cut", "T1 M3 F100 M8\nG1 Z-5\nT2\nM30", {"W009 Warning 3 0-1 " + kW009}},
      {"after a rapid in Z", "T1 M3 F100 M8\nG0 Z100\nT2\nM30", {}},
      {"rapid in X without G17", "T1 M3 F100 M8\nG0 X200\nT2\nM30", {}},
      {"rapid in X under G17", "T1 M3 F100 M8\nG17\nG0 X200\nT2\nM30", {"W009 Warning 4 0-1 " + kW009}},
      {"G18 ends G17", "G17\nG18\nG0 X200\nT2\nM30", {}},
      {"before any axis", "T1\nM30", {}},
      // A tool by assignment goes through no word T.
      {"tool by assignment", "T1 M3 F100 M8\nG1 Z-5\nT=\"B\"\nM30", {}},
  });
}

TEST(SiemensRules, Values) {
  // In "F0 F100" the value tested is the first one, so both F words report F=0. A repeated word
  // gives one W014, placed at its second occurrence with the total count: T1 T2 T3 is reported at
  // T2, columns 11-12, as three times. The 401-digit speed exceeds even a double, so the message
  // has to quote the digits of the text.
  run_cases({
      {"feeds and speeds", "T1 M3 M8 F0\nF0.001\nF99999\nF0.0005\nF120000\nS0.5\nS100000\nS1\nF2.5 S-3\nM30",
       {"W004 Warning 1 9-10 Avance F=0 hors des limites réalistes (0.001 — 99999)",
        "W004 Warning 4 0-1 Avance F=0.0005 hors des limites réalistes (0.001 — 99999)",
        "W004 Warning 5 0-1 Avance F=120000 hors des limites réalistes (0.001 — 99999)",
        "W005 Warning 6 0-1 Vitesse broche S=0.5 hors des limites réalistes (1 — 99999)",
        "W005 Warning 7 0-1 Vitesse broche S=100000 hors des limites réalistes (1 — 99999)",
        "W005 Warning 9 5-6 Vitesse broche S=-3 hors des limites réalistes (1 — 99999)"}},
      {"first F of the block, at each F", "T1 M3 M8\nF0 F100\nM30",
       {"W004 Warning 2 0-1 Avance F=0 hors des limites réalistes (0.001 — 99999)",
        "W004 Warning 2 3-4 Avance F=0 hors des limites réalistes (0.001 — 99999)",
        "W014 Warning 2 3-4 F programmé 2 fois dans le même bloc : seule une valeur sera prise en compte"}},
      {"no number after the word still sets the feed", "T1 M3 M8\nF.\nG1 X1\nM30", {}},
      {"beyond the float range, as written", "S1" + std::string(400, '0') + "\nM30",
       {"W005 Warning 1 0-1 Vitesse broche S=1" + std::string(400, '0') + " hors des limites réalistes (1 — 99999)"}},
      {"axis words are not counted", "X10 X20 T1 T2 T3 S1 S2 D1 D2\nM30",
       {"W014 Warning 1 11-12 T programmé 3 fois dans le même bloc : seule une valeur sera prise en compte",
        "W014 Warning 1 20-21 S programmé 2 fois dans le même bloc : seule une valeur sera prise en compte",
        "W014 Warning 1 26-27 D programmé 2 fois dans le même bloc : seule une valeur sera prise en compte"}},
  });
}

// W011 needs a limit from LIMS= or from G26 with an S; G26 alone sets none.
TEST(SiemensRules, ConstantCuttingSpeed) {
  const std::string w011 =
      "G96 sans limitation de vitesse broche (LIMS=) : la broche accélère quand le diamètre diminue";
  run_cases({
      {"no limit", "G96 S200\nM30", {"W011 Warning 1 0-3 " + w011}},
      {"limit in the block", "G96 S200 LIMS=3000\nM30", {}},
      {"limit by G26", "G26 S3000\nG96 S200\nM30", {}},
      {"G26 without S", "G26\nG96 S200\nM30", {"W011 Warning 2 0-3 " + w011}},
      {"first G96 only", "G96 G96\nM30", {"W011 Warning 1 0-3 " + w011}},
      {"threads", "G96 LIMS=3000\nG33 Z-20 K1.5\nG97 G33 Z-20 K1.5\nG33 Z-20 K1.5\nM30",
       {"W012 Warning 2 0-3 G33 sous G96 : la vitesse varie avec le diamètre, le pas du filet peut ne pas suivre "
        "— programmer G97 avant"}},
      {"G96 of the same block, first thread only", "LIMS=3000\ng34 G96 G35\nM30",
       {"W012 Warning 2 0-3 G34 sous G96 : la vitesse varie avec le diamètre, le pas du filet peut ne pas suivre "
        "— programmer G97 avant"}},
  });
}

// Each later code is compared with the first of its group, not with its neighbour: "G0 G1 G2"
// gives G0 with G1 and G0 with G2, but not G1 with G2. The finding stands at the later code.
TEST(SiemensRules, ModalGroups) {
  const std::string same = " sont dans le même groupe modal — conflit possible";
  run_cases({
      {"two motions", "T1 M3 F100 M8\nG0 G1 X10\nM30", {"W007 Warning 2 3-5 G0 et G1" + same}},
      {"three motions, then the arc", "T1 M3 F100 M8\nG0 G1 G2 X10\nM30",
       {"W007 Warning 2 3-5 G0 et G1" + same, "W007 Warning 2 6-8 G0 et G2" + same,
        "W003 Warning 2 6-8 Centre d'arc (I/J/K ou CR=) manquant pour interpolation circulaire"}},
      {"repeated code at its first token", "G90 X10 G90\nM30", {"W007 Warning 1 0-3 G90 et G90" + same}},
      {"lower case named in capitals", "g54 G55\nM30", {"W007 Warning 1 4-7 G54 et G55" + same}},
      {"groups apart", "G0 G17 G90 G94 G40 G54\nM30", {}},
      {"no group", "G0 G96 LIMS=3000\nM30", {}},
  });
}

// An opening left unclosed is reported at columns 0-0 of its own line, whereas an end without an
// opening is reported at the keyword.
TEST(SiemensRules, Structures) {
  run_cases({
      {"conditional jump opens nothing", "IF R1>0 GOTOF SUITE\nSUITE:\nM30", {}},
      {"IF never closed", "G0\nG0\nIF R1>0\nM30", {"E001 Error 3 0-0 Bloc IF non fermé (ENDIF manquant)"}},
      {"ENDWHILE alone", "ENDWHILE\nM30", {"E002 Error 1 0-8 ENDWHILE sans WHILE correspondant"}},
      {"closures by kind", "M30\n\nWHILE R2<1\n\nIF R1>0",
       {"E001 Error 5 0-0 Bloc IF non fermé (ENDIF manquant)",
        "E002 Error 3 0-0 Boucle WHILE non fermée (ENDWHILE manquant)"}},
      {"all five never closed", "LOOP\nCASE R1 OF\nFOR R1=1 TO 2\nWHILE 1\nIF 1\nIF 2\nM30",
       {"E001 Error 5 0-0 Bloc IF non fermé (ENDIF manquant)", "E001 Error 6 0-0 Bloc IF non fermé (ENDIF manquant)",
        "E002 Error 4 0-0 Boucle WHILE non fermée (ENDWHILE manquant)",
        "E003 Error 3 0-0 Boucle FOR non fermée (ENDFOR manquant)",
        "E008 Error 2 0-0 Bloc CASE non fermé (ENDCASE manquant)",
        "E009 Error 1 0-0 Boucle LOOP non fermée (ENDLOOP manquant)"}},
      {"ends without opening", "ENDIF\nENDFOR\nendcase\nENDLOOP\nM30",
       {"E001 Error 1 0-5 ENDIF sans IF correspondant", "E003 Error 2 0-6 ENDFOR sans FOR correspondant",
        "E008 Error 3 0-7 ENDCASE sans CASE correspondant", "E009 Error 4 0-7 ENDLOOP sans LOOP correspondant"}},
      {"nested", "WHILE 1\nWHILE 2\nENDWHILE\nENDWHILE\nIF 1\nELSE\nENDIF\nM30", {}},
      {"RET ends the program", "G0 X1\nRET", {}},
      {"M17 ends the program", "G0 X1\nM17", {}},
  });
}

// Targets match labels without regard to case, so "fin" finds "FIN:", but the message keeps the
// spelling of the text.
TEST(SiemensRules, JumpTargets) {
  // R1 is a variable whose value is not known from the text, and a jump without a target has
  // nothing to look up, so neither is reported. A target N is sought among block numbers, which is
  // why the label "N:" does not satisfy it.
  run_cases({
      {"missing block", "GOTOF N100\nM30",
       {"E010 Error 1 6-10 GOTOF vers « N100 » : cette cible n'existe pas dans le programme"}},
      {"label, any case", "gotob fin\nFIN:\nM30", {}},
      {"block number", "N100 G0 X0\nGOTOB N100\nM30", {}},
      {"target as written, keyword in capitals", "gotof fin2\nM30",
       {"E010 Error 1 6-10 GOTOF vers « fin2 » : cette cible n'existe pas dans le programme"}},
      {"not tested", "GOTOF R1\nGOTOF\nGOTO ; plus loin\nM30", {}},
      {"N alone looks among block numbers", "N:\nGOTO N\nM30",
       {"E010 Error 2 5-6 GOTO vers « N » : cette cible n'existe pas dans le programme"}},
      {"labels lose their colons only", "ETIQ::\nGOTO ETIQ\nGOTOF N10\nM30",
       {"E010 Error 3 6-9 GOTOF vers « N10 » : cette cible n'existe pas dans le programme"}},
  });
}

TEST(SiemensRules, ModalCycleCall) {
  const std::string w013 = " encore actif à la fin du programme : l'annuler par MCALL seul";
  run_cases({
      {"still active", "MCALL CYCLE82(10,0,1,-5)\nM30", {"W013 Warning 1 0-0 MCALL CYCLE82" + w013}},
      {"cancelled", "MCALL CYCLE82(10,0,1,-5)\nX10\nMCALL\nM30", {}},
      {"the last one counts", "MCALL CYCLE82(1)\nmcall cycle83(2)\nM30", {"W013 Warning 2 0-0 MCALL CYCLE83" + w013}},
  });
}

TEST(SiemensRules, OutputOrder) {
  run_cases({
      {"every stage", "T1 M3 F100 M8 D1\nG41 X10 T2 T3 GOTOF LA\nWHILE 1\nMCALL CYCLE82",
       {"W008 Warning 2 8-9 " + kW008T, "W008 Warning 2 11-12 " + kW008T,
        "E002 Error 3 0-0 Boucle WHILE non fermée (ENDWHILE manquant)",
        "E010 Error 2 20-22 GOTOF vers « LA » : cette cible n'existe pas dans le programme",
        "W014 Warning 2 11-12 T programmé 2 fois dans le même bloc : seule une valeur sera prise en compte",
        "W013 Warning 4 0-0 MCALL CYCLE82 encore actif à la fin du programme : l'annuler par MCALL seul",
        "E006 Error 4 0-0 " + kE006,
        "E007 Error 4 0-0 Correction de rayon (G41/G42) non annulée — G40 manquant avant la fin du programme"}},
  });
}

// The control keyword GOTOC never leaves the tokenizer as a keyword; the rule
// still lets its missing target pass, and its jump opens no IF.
TEST(SiemensRules, GotocTargetIsNotChecked) {
  parser::ParseResult result = parser::parse_siemens_840d("IF R1 GOTOF NULLE\nM30");
  // Token 2 is the jump word, after IF and R1. It is replaced after parsing because no program
  // text leads to this state. A checked target would give E010 for NULLE, and an IF counted as
  // open would give E001.
  result.blocks[0].tokens[2].text = "gotoc";
  EXPECT_EQ(forms(check_siemens_rules(result)), std::vector<std::string>{});
}

}  // namespace
}  // namespace tornivex::validator

/*
 * Answers a request for help on one G, M or cycle code with a French reference entry taken from
 * one of two constant tables. The request enters through get_doc, which picks the dialect; the
 * function of that dialect brings the code into the form of the table keys, and lookup copies the
 * matching row into an entry that owns its strings. The write_json overloads then turn such an
 * entry into a JSON object. The tables are compile-time constants and no state is kept between
 * calls, so the functions can be called in any order.
 */
#include "parser/documentation.h"

#include <span>

#include "core/ascii.h"
#include "parser/dialecte.h"
#include "parser/fanuc.h"
#include "parser/lignes.h"

namespace tornivex::parser {

namespace {

// Counterpart of DocParam made of views on string literals, which lets the arrays below be
// constexpr. The rows are filled by position, so the order of these fields is also the column
// order of each parameter array.
struct DocParamText {
  std::string_view name;
  std::string_view description;
  bool required;
};

// One constant entry; only the one asked for becomes a DocEntry.
struct DocText {
  // What lookup compares, byte for byte. It must be spelled the way the caller's normalisation
  // leaves a code: upper case for Siemens, upper case without leading zeros for Fanuc. A key in
  // another form could not be reached.
  std::string_view key;
  // The spelling handed back to the caller. It may differ from the key: the Fanuc row with key
  // "G1" shows "G01".
  std::string_view code;
  std::string_view title;
  std::string_view syntax;
  std::string_view description;
  // A view on one of the parameter arrays, not a copy, so the array must have static storage and
  // be declared before the table. A row written with {} has an empty span and yields an entry with
  // no parameters.
  std::span<const DocParamText> parameters;
};

// The axes are all optional because a block may name just those that move. The flag is information
// for the reader: it is copied by lookup and written out by write_json, and nothing here checks a
// program against it.
constexpr DocParamText kSiemensG0[] = {
    {"X", "Position X cible", false},
    {"Y", "Position Y cible", false},
    {"Z", "Position Z cible", false},
};
constexpr DocParamText kSiemensG1[] = {
    {"X", "Position X cible", false},
    {"Y", "Position Y cible", false},
    {"Z", "Position Z cible", false},
    {"F", "Avance en mm/min ou mm/tr", true},
};
constexpr DocParamText kSiemensG2[] = {
    {"X", "Position X cible", false},
    {"Y", "Position Y cible", false},
    {"I", "Centre relatif en X", false},
    {"J", "Centre relatif en Y", false},
    {"CR", "Rayon de l'arc", false},
    {"F", "Avance", true},
};
constexpr DocParamText kSiemensG3[] = {
    {"X", "Position X cible", false},
    {"Y", "Position Y cible", false},
    {"I", "Centre relatif en X", false},
    {"J", "Centre relatif en Y", false},
    {"CR", "Rayon de l'arc", false},
    {"F", "Avance", true},
};
// F and S are alternatives, as the syntax "G4 F_ / G4 S_" shows, which is why both are optional.
// The same S that is a speed under G97 counts spindle revolutions here, so descriptions belong to
// a code and can't be shared by letter.
constexpr DocParamText kSiemensG4[] = {
    {"F", "Durée en secondes", false},
    {"S", "Durée en tours broche", false},
};
constexpr DocParamText kSiemensG33[] = {
    {"Z", "Position Z finale", true},
    {"K", "Pas du filetage", true},
};
constexpr DocParamText kSiemensG41[] = {
    {"D", "Numéro du correcteur", true},
};
constexpr DocParamText kSiemensG42[] = {
    {"D", "Numéro du correcteur", true},
};
constexpr DocParamText kSiemensG64[] = {
    {"ADIS", "Tolérance d'arrondissement en mm", false},
};
// S is a cutting speed in m/min here but revolutions per minute in the G97 list. The two arrays
// look alike and must not be merged.
constexpr DocParamText kSiemensG96[] = {
    {"S", "Vitesse de coupe en m/min", true},
    {"LIMS", "Limitation vitesse broche en tr/min", false},
};
constexpr DocParamText kSiemensG97[] = {
    {"S", "Vitesse en tr/min", true},
};
constexpr DocParamText kSiemensM3[] = {
    {"S", "Vitesse en tr/min", true},
};
constexpr DocParamText kSiemensM4[] = {
    {"S", "Vitesse en tr/min", true},
};
constexpr DocParamText kSiemensM6[] = {
    {"T", "Numéro d'outil", true},
};
constexpr DocParamText kSiemensM19[] = {
    {"S", "Angle en degrés", false},
};
// DP and DPR give the depth in two ways, absolute or relative, so neither is required alone. These
// five parameters stand in the same order as in the syntax text of the cycle.
constexpr DocParamText kSiemensCYCLE81[] = {
    {"RTP", "Plan de retrait", true},
    {"RFP", "Plan de référence", true},
    {"SDIS", "Distance de sécurité", false},
    {"DP", "Profondeur finale absolue", false},
    {"DPR", "Profondeur relative", false},
};
constexpr DocParamText kSiemensCYCLE82[] = {
    {"RTP", "Plan de retrait", true},
    {"RFP", "Plan de référence", true},
    {"SDIS", "Distance de sécurité", false},
    {"DP", "Profondeur finale", false},
    {"DPR", "Profondeur relative", false},
    {"DTB", "Temporisation en secondes", false},
};
// A selection, not the full signature: the syntax text of CYCLE83 names 17 parameters and this
// list explains 7. FDEP comes fifth here but sixth in the call, after DPR, so the position of an
// argument has to be read from the syntax text.
constexpr DocParamText kSiemensCYCLE83[] = {
    {"RTP", "Plan de retrait", true},
    {"RFP", "Plan de référence", true},
    {"SDIS", "Distance de sécurité", false},
    {"DP", "Profondeur finale", true},
    {"FDEP", "Première profondeur de passe", false},
    {"DAM", "Dégression par passe", false},
    {"DTB", "Temporisation en fond", false},
};
// MPIT and PIT are two ways to give the thread pitch, by metric size or in mm, hence both
// optional. As in the CYCLE83 list, parameters of the call that are not explained are simply left
// out.
constexpr DocParamText kSiemensCYCLE84[] = {
    {"RTP", "Plan de retrait", true},
    {"RFP", "Plan de référence", true},
    {"DP", "Profondeur finale", true},
    {"MPIT", "Pas de filetage métrique (M)", false},
    {"PIT", "Pas de filetage en mm", false},
    {"SST", "Vitesse de taraudage", false},
};
constexpr DocParamText kSiemensCYCLE85[] = {
    {"RTP", "Plan de retrait", true},
    {"RFP", "Plan de référence", true},
    {"DP", "Profondeur finale", true},
    {"FFR", "Avance de retrait", false},
};
// NPP is the name of a contour subprogram and not a number, unlike the depths, allowances and
// feeds after it. Six of the twelve parameters in the syntax text are explained.
constexpr DocParamText kSiemensCYCLE95[] = {
    {"NPP", "Nom du sous-programme contour", true},
    {"MID", "Profondeur de passe", true},
    {"FALZ", "Surépaisseur en Z", false},
    {"FALX", "Surépaisseur en X", false},
    {"FF1", "Avance d'ebauche", true},
    {"FF3", "Avance de finition", false},
};
// The order here is for reading and does not follow the call: MID is the seventh row but the
// fourteenth argument of POCKET3 in the syntax text. Code that needs argument positions can't
// derive them from this array.
constexpr DocParamText kSiemensPOCKET3[] = {
    {"RTP", "Plan de retrait", true},
    {"RFP", "Plan de référence", true},
    {"DP", "Profondeur finale", true},
    {"LENG", "Longueur de la poche", true},
    {"WID", "Largeur de la poche", true},
    {"CRAD", "Rayon des coins", false},
    {"MID", "Profondeur de passe", true},
    {"FFD", "Avance en plongée", true},
    {"FFP1", "Avance en contournage", true},
};
// In each row key and code are the same text, since siemens_documentation only changes the case.
// Keys are therefore unpadded: "g1" finds a row, while "G01" stays "G01" and finds none. Keys are
// unique, so the order of rows serves readers and does not affect the result. A {} in the last
// column means that no parameter is explained, not that the code takes none: G53 has X_ Y_ Z_ in
// its syntax.
constexpr DocText kSiemensTable[] = {
    {"G0", "G0", "Positionnement rapide",
     "G0 X_ Y_ Z_",
     "Déplacement en rapide (vitesse maximale machine) vers la position cible. Trajectoire non garantie linéaire.",
     kSiemensG0},
    {"G1", "G1", "Interpolation linéaire",
     "G1 X_ Y_ Z_ F_",
     "Déplacement linéaire à vitesse programmée (avance F). La trajectoire est une ligne droite.",
     kSiemensG1},
    {"G2", "G2", "Interpolation circulaire horaire",
     "G2 X_ Y_ I_ J_ F_",
     "Arc de cercle dans le sens horaire. Le centre est défini par I/J/K (relatif au point de départ) ou CR=rayon.",
     kSiemensG2},
    {"G3", "G3", "Interpolation circulaire anti-horaire",
     "G3 X_ Y_ I_ J_ F_",
     "Arc de cercle dans le sens anti-horaire. Mêmes paramètres que G2.",
     kSiemensG3},
    {"G4", "G4", "Temporisation",
     "G4 F_ / G4 S_",
     "Arrêt temporaire du déplacement. F=durée en secondes, S=durée en tours broche.",
     kSiemensG4},
    {"G17", "G17", "Plan de travail XY",
     "G17",
     "Sélectionne le plan XY pour les interpolations circulaires et les corrections de rayon. Axe d'outil = Z.",
     {}},
    {"G18", "G18", "Plan de travail ZX",
     "G18",
     "Sélectionne le plan ZX pour les interpolations circulaires. Axe d'outil = Y.",
     {}},
    {"G19", "G19", "Plan de travail YZ",
     "G19",
     "Sélectionne le plan YZ pour les interpolations circulaires. Axe d'outil = X.",
     {}},
    {"G33", "G33", "Filetage à pas constant",
     "G33 Z_ K_",
     "Filetage avec interpolation broche-axe. K=pas du filetage.",
     kSiemensG33},
    {"G40", "G40", "Annulation correction rayon",
     "G40",
     "Désactive la correction de rayon d'outil (G41/G42).",
     {}},
    {"G41", "G41", "Correction rayon à gauche",
     "G41 D_",
     "Active la correction de rayon d'outil à gauche de la trajectoire (vue dans le sens d'avance).",
     kSiemensG41},
    {"G42", "G42", "Correction rayon à droite",
     "G42 D_",
     "Active la correction de rayon d'outil à droite de la trajectoire.",
     kSiemensG42},
    {"G53", "G53", "Coordonnées machine",
     "G53 X_ Y_ Z_",
     "Déplacement en coordonnées machine absolues (ignore les décalages d'origine). Non modal.",
     {}},
    {"G54", "G54", "Premier décalage d'origine",
     "G54",
     "Active le premier décalage d'origine programmable.",
     {}},
    {"G55", "G55", "Deuxième décalage d'origine",
     "G55",
     "Active le deuxième décalage d'origine programmable.",
     {}},
    {"G56", "G56", "Troisième décalage d'origine",
     "G56",
     "Active le troisième décalage d'origine programmable.",
     {}},
    {"G57", "G57", "Quatrième décalage d'origine",
     "G57",
     "Active le quatrième décalage d'origine programmable.",
     {}},
    {"G64", "G64", "Mode contournage",
     "G64 ADIS=_",
     "Mode look-ahead pour enchaîner les blocs sans arrêt. ADIS= tolérance d'arrondissement.",
     kSiemensG64},
    {"G90", "G90", "Cotation absolue",
     "G90",
     "Les coordonnées sont interprétées en absolu par rapport à l'origine pièce active.",
     {}},
    {"G91", "G91", "Cotation incrémentale",
     "G91",
     "Les coordonnées sont interprétées en relatif par rapport à la position courante.",
     {}},
    {"G94", "G94", "Avance en mm/min",
     "G94",
     "L'avance F est interprétée en millimètres par minute.",
     {}},
    {"G95", "G95", "Avance en mm/tour",
     "G95",
     "L'avance F est interprétée en millimètres par tour de broche.",
     {}},
    {"G96", "G96", "Vitesse de coupe constante",
     "G96 S_ LIMS=_",
     "La broche adapte sa vitesse pour maintenir une vitesse de coupe constante (tournage). LIMS= limite la vitesse de broche (tr/min).",
     kSiemensG96},
    {"G97", "G97", "Vitesse broche constante",
     "G97 S_",
     "Annule G96. La broche tourne à la vitesse programmée en tr/min.",
     kSiemensG97},
    {"M0", "M0", "Arrêt programme",
     "M0",
     "Arrêt du programme et de la broche. Reprise par appui sur Cycle Start.",
     {}},
    {"M1", "M1", "Arrêt optionnel",
     "M1",
     "Arrêt du programme seulement si le bouton Optional Stop est actif sur le pupitre.",
     {}},
    {"M2", "M2", "Fin de programme",
     "M2",
     "Fin du programme principal. Retour au début, RAZ des états modaux.",
     {}},
    {"M3", "M3", "Broche sens horaire",
     "M3 S_",
     "Démarrage de la broche dans le sens horaire à la vitesse S programmée.",
     kSiemensM3},
    {"M4", "M4", "Broche sens anti-horaire",
     "M4 S_",
     "Démarrage de la broche dans le sens anti-horaire.",
     kSiemensM4},
    {"M5", "M5", "Arrêt broche",
     "M5",
     "Arrête la rotation de la broche.",
     {}},
    {"M6", "M6", "Changement d'outil",
     "T_ M6",
     "Exécute le changement d'outil. Sur Siemens, souvent automatique avec T seul.",
     kSiemensM6},
    {"M8", "M8", "Arrosage ON",
     "M8",
     "Active l'arrosage (liquide de coupe).",
     {}},
    {"M9", "M9", "Arrosage OFF",
     "M9",
     "Désactive l'arrosage.",
     {}},
    {"M17", "M17", "Fin de sous-programme",
     "M17",
     "Retour au programme appelant depuis un sous-programme.",
     {}},
    {"M19", "M19", "Orientation broche",
     "M19 S_",
     "Positionne la broche à un angle précis. S= angle en degrés.",
     kSiemensM19},
    {"M30", "M30", "Fin de programme avec reset",
     "M30",
     "Fin du programme principal avec remise à zéro et retour au début.",
     {}},
    {"CYCLE81", "CYCLE81", "Perçage simple",
     "CYCLE81(RTP, RFP, SDIS, DP, DPR)",
     "Cycle de perçage simple. Déplacement rapide jusqu'au plan de référence, puis perçage linéaire jusqu'à la profondeur.",
     kSiemensCYCLE81},
    {"CYCLE82", "CYCLE82", "Perçage avec temporisation",
     "CYCLE82(RTP, RFP, SDIS, DP, DPR, DTB)",
     "Perçage avec temporisation en fond de trou pour casser le copeau.",
     kSiemensCYCLE82},
    {"CYCLE83", "CYCLE83", "Perçage profond (débourrage)",
     "CYCLE83(RTP, RFP, SDIS, DP, DPR, FDEP, FDPR, DAM, DTB, DTS, FRF, VARI, _AXN, _MDEP, _VRT, _DTD, _DIS1)",
     "Perçage profond avec débourrage. Perçage par passes successives avec remontée pour évacuation des copeaux.",
     kSiemensCYCLE83},
    {"CYCLE84", "CYCLE84", "Taraudage rigide",
     "CYCLE84(RTP, RFP, SDIS, DP, DPR, DTB, SDAC, MPIT, PIT, POSS, SST, SST1, _AXN, _PITM, _TECHNO)",
     "Taraudage rigide avec synchronisation broche-axe.",
     kSiemensCYCLE84},
    {"CYCLE85", "CYCLE85", "Alesage",
     "CYCLE85(RTP, RFP, SDIS, DP, DPR, DTB, FFR, RFF)",
     "Cycle d'alesage. Perçage à l'aller, retrait à vitesse réduite.",
     kSiemensCYCLE85},
    {"CYCLE95", "CYCLE95", "Gorge et chariotage (tournage)",
     "CYCLE95(NPP, MID, FALZ, FALX, FAL, FF1, FF2, FF3, VARI, DT, DAM, _VRT)",
     "Cycle de chariotage ou dressage en tournage. Usine un contour défini par un sous-programme.",
     kSiemensCYCLE95},
    {"POCKET3", "POCKET3", "Fraisage de poche rectangulaire",
     "POCKET3(RTP, RFP, SDIS, DP, DPR, LENG, WID, CRAD, CPA, CPO, STA1, FFD, FFP1, MID, CDIR, FAL, VARI, MIDF, FFP2, SSF, _AXES)",
     "Fraisage de poche rectangulaire avec îlot optionnel.",
     kSiemensPOCKET3},
};

// Lathe reading of the addresses: X and U are diameters, so U10 moves the tool by 5 mm along the
// radius when the program is in millimetres. U and W are the relative forms of X and Z in system
// A; the G91 row covers systems B and C.
constexpr DocParamText kFanucG00[] = {
    {"X", "Diamètre visé", false},
    {"Z", "Position Z visée", false},
    {"U", "Déplacement relatif au diamètre (système A)", false},
    {"W", "Déplacement relatif en Z (système A)", false},
};
// F is optional here while kSiemensG1 marks it required. The two dialects are separate data, so a
// change to one list does not carry over to the other.
constexpr DocParamText kFanucG01[] = {
    {"X", "Diamètre visé", false},
    {"Z", "Position Z visée", false},
    {"F", "Avance (mm/tr ou mm/min selon le mode actif)", false},
};
constexpr DocParamText kFanucG02[] = {
    {"X", "Diamètre d'arrivée", false},
    {"Z", "Position Z d'arrivée", false},
    {"R", "Rayon de l'arc", false},
    {"I", "Centre relatif en X, au rayon", false},
    {"K", "Centre relatif en Z", false},
    {"F", "Avance", false},
};
// Shorter than the G02 list; the description in the G03 row sends the reader to G02 for the
// parameters they share, and its syntax text still names I_ K_.
constexpr DocParamText kFanucG03[] = {
    {"X", "Diamètre d'arrivée", false},
    {"Z", "Position Z d'arrivée", false},
    {"R", "Rayon de l'arc", false},
    {"F", "Avance", false},
};
// Both letters give the same duration in different units, so neither is required: a dwell of 1.5 s
// is X1.5 or P1500. P takes no decimal point, as the text of the G04 row warns.
constexpr DocParamText kFanucG04[] = {
    {"X", "Durée en secondes", false},
    {"P", "Durée en millisecondes", false},
};
// U and W describe the point passed on the way, not the destination. With U0 W0 that point is the
// current position, which gives the direct return shown in the syntax text.
constexpr DocParamText kFanucG28[] = {
    {"U", "Point intermédiaire, relatif en X", false},
    {"W", "Point intermédiaire, relatif en Z", false},
};
constexpr DocParamText kFanucG32[] = {
    {"Z", "Fin du filet", false},
    {"F", "Pas du filet", true},
};
// Covers two separate uses of the code, S for the speed limit and X with Z for setting the
// position. No letter is needed in both, so none is marked required.
constexpr DocParamText kFanucG50[] = {
    {"S", "Vitesse maxi en tr/min", false},
    {"X", "Diamètre attribué à la position actuelle", false},
    {"Z", "Cote Z attribuée à la position actuelle", false},
};
// Only the fixed address is listed. The macro arguments are free letters chosen by the called
// program, so they appear in the syntax text and not as rows.
constexpr DocParamText kFanucG65[] = {
    {"P", "Numéro du programme appelé", true},
};
// P and Q hold block numbers, that is the values written after N in the contour: with N100 and
// N200 around it, the cycle is called with P100 Q200. The rough cycles below use the same pair.
constexpr DocParamText kFanucG70[] = {
    {"P", "Numéro N du premier bloc du contour", true},
    {"Q", "Numéro N du dernier bloc du contour", true},
};
// The cycle is usually written in two blocks and U means something different in each, a depth of
// cut on the radius and then an allowance on the diameter. Parameters are listed by letter, so one
// row explains both meanings. P and Q are required in the second block only; the flag can't
// express that.
constexpr DocParamText kFanucG71[] = {
    {"U", "1er bloc : profondeur de passe au rayon · 2e bloc : surépaisseur en X au diamètre", false},
    {"R", "Dégagement après chaque passe", false},
    {"P", "Premier bloc du contour", true},
    {"Q", "Dernier bloc du contour", true},
    {"W", "Surépaisseur en Z", false},
    {"F", "Avance d'ébauche", false},
};
constexpr DocParamText kFanucG72[] = {
    {"P", "Premier bloc du contour", true},
    {"Q", "Dernier bloc du contour", true},
};
constexpr DocParamText kFanucG73[] = {
    {"R", "Nombre de passes", false},
    {"P", "Premier bloc du contour", true},
    {"Q", "Dernier bloc du contour", true},
};
// X is the diameter at the bottom of the thread, not the nominal one. P, Q and R appear in the
// syntax text with meanings that depend on the block, and this list does not detail them.
constexpr DocParamText kFanucG76[] = {
    {"X", "Diamètre à fond de filet", false},
    {"Z", "Fin du filet", false},
    {"F", "Pas du filet", true},
};
constexpr DocParamText kFanucG96[] = {
    {"S", "Vitesse de coupe en m/min", true},
};
constexpr DocParamText kFanucG97[] = {
    {"S", "Vitesse de broche en tr/min", false},
};
constexpr DocParamText kFanucM98[] = {
    {"P", "Numéro du sous-programme (et parfois le nombre de répétitions)", true},
};
// Keys must be what normalize_code returns, so they have no leading zeros, while code keeps the
// padded spelling for display: "M8" shows "M08". Some codes change meaning with the G code system,
// such as G90, a turning cycle in system A and absolute dimensions in B and C. The lookup does not
// know the system, so such a row has to explain both readings. G55 to G59 are mentioned only in
// the text of G54 and have no row, so asking for them finds nothing.
constexpr DocText kFanucTable[] = {
    {"G0", "G00", "Positionnement rapide",
     "G00 X_ Z_ (ou U_ W_)",
     "Déplacement à la vitesse maximale de la machine, sans usiner. La trajectoire n'est pas forcément une droite.",
     kFanucG00},
    {"G1", "G01", "Interpolation linéaire",
     "G01 X_ Z_ F_",
     "Déplacement en ligne droite à l'avance F. « ,C_ » ou « ,R_ » en fin de bloc ajoute un chanfrein ou un arrondi à l'angle suivant.",
     kFanucG01},
    {"G2", "G02", "Arc de cercle horaire",
     "G02 X_ Z_ R_ F_ (ou I_ K_)",
     "Arc dans le sens horaire. R = rayon (positif : arc de moins d'un demi-tour). I et K = centre, relatif au point de départ (I au rayon).",
     kFanucG02},
    {"G3", "G03", "Arc de cercle anti-horaire",
     "G03 X_ Z_ R_ F_ (ou I_ K_)",
     "Arc dans le sens anti-horaire. Mêmes paramètres que G02.",
     kFanucG03},
    {"G4", "G04", "Temporisation",
     "G04 X_ (ou U_ ou P_)",
     "Arrêt du déplacement pendant une durée. Ici X, U ou P donnent une DURÉE, pas une position (P en millisecondes, sans point décimal).",
     kFanucG04},
    {"G10", "G10", "Écriture de données",
     "G10 …",
     "Écrit des données dans la commande depuis le programme (correcteurs, origines…). Le format dépend de ce qui est écrit : à vérifier dans le manuel de la machine.",
     {}},
    {"G18", "G18", "Plan ZX",
     "G18",
     "Plan de travail ZX, celui du tournage. C'est en général le plan actif à la mise sous tension d'un tour.",
     {}},
    {"G20", "G20", "Cotes en pouces",
     "G20",
     "Les cotes du programme sont en pouces.",
     {}},
    {"G21", "G21", "Cotes en millimètres",
     "G21",
     "Les cotes du programme sont en millimètres.",
     {}},
    {"G28", "G28", "Retour au point de référence",
     "G28 U0 W0",
     "Retour au point de référence de la machine, en passant par le point intermédiaire donné. « G28 U0 W0 » y va directement depuis la position actuelle.",
     kFanucG28},
    {"G32", "G32", "Filetage pas à pas",
     "G32 Z_ F_",
     "Filetage synchronisé avec la broche sur un seul passage. F = pas du filet.",
     kFanucG32},
    {"G40", "G40", "Annulation de la compensation de rayon",
     "G40",
     "Annule la compensation de rayon de bec (G41 / G42).",
     {}},
    {"G41", "G41", "Compensation de rayon à gauche",
     "G41",
     "Compense le rayon de bec de l'outil, l'outil étant à gauche du contour dans le sens du déplacement. Le tracé d'Tornivex suit le contour programmé.",
     {}},
    {"G42", "G42", "Compensation de rayon à droite",
     "G42",
     "Compense le rayon de bec de l'outil, l'outil étant à droite du contour dans le sens du déplacement. Le tracé d'Tornivex suit le contour programmé.",
     {}},
    {"G50", "G50", "Vitesse maxi broche / réglage d'origine (système A)",
     "G50 S_ · G50 X_ Z_",
     "En système A : « G50 S_ » limite la vitesse de broche (indispensable avant G96) ; « G50 X_ Z_ » déclare que la position actuelle a ces cotes. En système B ou C, ces rôles passent à G92.",
     kFanucG50},
    {"G53", "G53", "Cotes machine",
     "G53 X_ Z_",
     "Déplacement dans le repère de la machine, pour ce bloc seulement (les origines pièce sont ignorées).",
     {}},
    {"G54", "G54", "Origine pièce 1",
     "G54",
     "Active l'origine pièce n° 1. G55 à G59 activent les origines 2 à 6.",
     {}},
    {"G65", "G65", "Appel de macro",
     "G65 P_ A_ B_ …",
     "Appelle le programme macro P une fois, en lui passant des arguments (A, B, C… deviennent des variables locales).",
     kFanucG65},
    {"G70", "G70", "Cycle de finition",
     "G70 P_ Q_",
     "Usine le contour décrit entre les blocs N(P) et N(Q), en finition, après un cycle G71, G72 ou G73.",
     kFanucG70},
    {"G71", "G71", "Cycle d'ébauche en chariotage",
     "G71 U_ R_ · G71 P_ Q_ U_ W_ F_",
     "Ébauche le long de Z le contour décrit entre N(P) et N(Q). Sur la plupart des tours, deux blocs : le premier donne la profondeur de passe (U) et le dégagement (R), le second le contour et les surépaisseurs. Dans le premier bloc, U n'est PAS un déplacement.",
     kFanucG71},
    {"G72", "G72", "Cycle d'ébauche en dressage",
     "G72 W_ R_ · G72 P_ Q_ U_ W_ F_",
     "Comme G71, mais les passes sont faites en dressage (le long de X).",
     kFanucG72},
    {"G73", "G73", "Cycle d'ébauche par copie de contour",
     "G73 U_ W_ R_ · G73 P_ Q_ U_ W_ F_",
     "Répète le contour en le décalant à chaque passe : adapté aux bruts déjà formés (forge, moulage).",
     kFanucG73},
    {"G74", "G74", "Perçage ou gorge frontale par reprises",
     "G74 R_ · G74 X_ Z_ P_ Q_ F_",
     "Usinage en avance le long de Z par reprises (débourrage) : perçage au centre ou gorge sur la face.",
     {}},
    {"G75", "G75", "Gorge radiale par reprises",
     "G75 R_ · G75 X_ Z_ P_ Q_ F_",
     "Usinage en avance le long de X par reprises : gorges, tronçonnage par étapes.",
     {}},
    {"G76", "G76", "Cycle de filetage en plusieurs passes",
     "G76 P_ Q_ R_ · G76 X_ Z_ R_ P_ Q_ F_",
     "Filetage complet en plusieurs passes, profondeur répartie automatiquement. F = pas. Les valeurs de P et Q s'écrivent sans point décimal.",
     kFanucG76},
    {"G90", "G90", "Cycle de chariotage simple (système A) · cotes absolues (B, C)",
     "G90 X_ Z_ F_",
     "En système A (le plus courant sur les tours) : cycle de chariotage, une passe par bloc, les blocs suivants avec seulement X répètent la passe. En système B ou C : passage en cotes absolues.",
     {}},
    {"G91", "G91", "Cotes relatives (systèmes B et C)",
     "G91",
     "En système B ou C : les cotes suivantes sont relatives à la position actuelle. En système A, ce code n'existe pas : on écrit U et W.",
     {}},
    {"G92", "G92", "Cycle de filetage simple (système A) · réglage d'origine / vitesse maxi (B, C)",
     "G92 X_ Z_ F_",
     "En système A : cycle de filetage, une passe par bloc. En système B ou C : même rôle que G50 en système A (vitesse maxi « G92 S_ », réglage d'origine « G92 X_ Z_ »).",
     {}},
    {"G94", "G94", "Cycle de dressage simple (système A) · avance par minute (B, C)",
     "G94 X_ Z_ F_",
     "En système A : cycle de dressage, une passe par bloc. En système B ou C : avance en mm/min.",
     {}},
    {"G96", "G96", "Vitesse de coupe constante",
     "G96 S_",
     "La broche ajuste sa vitesse pour garder la vitesse de coupe S (m/min) : elle accélère quand le diamètre diminue. Toujours limiter la vitesse avant (G50 S_ en système A).",
     kFanucG96},
    {"G97", "G97", "Vitesse de broche fixe",
     "G97 S_",
     "Annule G96 : S est une vitesse fixe en tr/min.",
     kFanucG97},
    {"G98", "G98", "Avance par minute (système A)",
     "G98",
     "L'avance F est en mm/min. En système B ou C, c'est G94.",
     {}},
    {"G99", "G99", "Avance par tour (système A)",
     "G99",
     "L'avance F est en mm par tour de broche, le mode habituel en tournage. En système B ou C, c'est G95.",
     {}},
    {"M0", "M00", "Arrêt programme",
     "M00",
     "Arrête le programme ; il reprend au départ cycle.",
     {}},
    {"M1", "M01", "Arrêt optionnel",
     "M01",
     "Arrête le programme seulement si l'arrêt optionnel est activé sur le pupitre.",
     {}},
    {"M2", "M02", "Fin de programme",
     "M02",
     "Fin du programme.",
     {}},
    {"M3", "M03", "Broche sens horaire",
     "M03 S_",
     "Met la broche en rotation, sens horaire.",
     {}},
    {"M4", "M04", "Broche sens anti-horaire",
     "M04 S_",
     "Met la broche en rotation, sens anti-horaire.",
     {}},
    {"M5", "M05", "Arrêt broche",
     "M05",
     "Arrête la broche.",
     {}},
    {"M8", "M08", "Arrosage",
     "M08",
     "Met l'arrosage en marche (sur la plupart des machines).",
     {}},
    {"M9", "M09", "Arrêt arrosage",
     "M09",
     "Arrête l'arrosage (sur la plupart des machines).",
     {}},
    {"M30", "M30", "Fin de programme et retour au début",
     "M30",
     "Fin du programme, retour au début.",
     {}},
    {"M98", "M98", "Appel de sous-programme",
     "M98 P_",
     "Appelle le sous-programme P. Tornivex ne suit pas ses déplacements dans le tracé.",
     kFanucM98},
    {"M99", "M99", "Fin de sous-programme",
     "M99",
     "Termine un sous-programme et revient au programme appelant.",
     {}},
};

// Scans the table from the start and copies the first row whose key equals the argument. Both
// tables have a few dozen rows and one lookup serves one request, so no index is kept. The key
// must already be in the form the table uses, because no case or zero is adjusted here.
std::optional<DocEntry> lookup(std::span<const DocText> table, std::string_view key) {
  for (const DocText& t : table) {
    // The whole key has to match: "CYCLE8" does not find "CYCLE81", and an empty key matches no
    // row.
    if (t.key != key) continue;
    // The braces follow the member order of DocEntry: code, title, syntax, description,
    // parameters. The first four are all strings, so swapping two of them would still compile. The
    // conversions are spelled out because a string_view does not turn into a std::string
    // implicitly.
    DocEntry entry{std::string(t.code), std::string(t.title), std::string(t.syntax), std::string(t.description), {}};
    // One allocation for the whole list; for a row with {} the size is 0 and the loop below does
    // nothing.
    entry.parameters.reserve(t.parameters.size());
    // Keeps the order of the array, so the order chosen in the table is the order the caller sees.
    for (const DocParamText& p : t.parameters)
      entry.parameters.push_back({std::string(p.name), std::string(p.description), p.required});
    return entry;
  }
  // An unknown code is an ordinary result, not an error: the caller gets an empty optional.
  return std::nullopt;
}

}  // namespace

// Writes one element of the array that the DocEntry overload passes under "parameters".
// begin_object and end_object must stay paired around the fields, or the surrounding JSON would
// lose its nesting.
void write_json(json::Writer& w, const DocParam& p) {
  w.begin_object();
  w.field("name", p.name);
  w.field("description", p.description);
  w.field("required", p.required);
  w.end_object();
}

// The JSON keys are literals, independent of the member names: renaming a member leaves the output
// as it is, while changing a literal changes what readers of the JSON receive. The parameters are
// handed over as a whole vector, also when it is empty.
void write_json(json::Writer& w, const DocEntry& e) {
  w.begin_object();
  w.field("code", e.code);
  w.field("title", e.title);
  w.field("syntax", e.syntax);
  w.field("description", e.description);
  w.field("parameters", e.parameters);
  w.end_object();
}

// Only the case is adjusted, so "cycle81" finds CYCLE81. The upper-cased string is a temporary
// that lives until lookup returns, which is long enough because the entry holds copies and no view
// on the key.
std::optional<DocEntry> siemens_documentation(std::string_view code) {
  return lookup(kSiemensTable, ascii::upper(code));
}

// Goes through normalize_code so that each padded spelling reaches the same row: "g1", "G01" and
// "G001" all become "G1" and return the entry shown as "G01". An empty code stays empty and finds
// nothing.
std::optional<DocEntry> fanuc_documentation(std::string_view code) {
  return lookup(kFanucTable, normalize_code(code));
}

// The dialect decides the meaning as well as the wording: G90 is absolute dimensioning in the
// Siemens table and first of all a turning cycle in the Fanuc one. It also decides which spellings
// are accepted, since "G01" is found for Fanuc but not for Siemens.
std::optional<DocEntry> get_doc(std::string_view code, const std::optional<std::string>& dialect) {
  // resolve_dialect interprets the dialect name, so no spelling is compared here. Whatever it
  // answers other than Fanuc is served from the Siemens table, without trying the other table when
  // a code is missing.
  if (resolve_dialect(dialect, "", std::nullopt) == Dialect::Fanuc) return fanuc_documentation(code);
  return siemens_documentation(code);
}

}  // namespace tornivex::parser

/*
 * Sends compute_toolpath requests as JSON through an ipc::Dispatcher and checks the JSON that
 * comes back. The fixture turns an answer into text, so exact output and error texts are compared
 * as strings, while other tests parse the answer and look at one part. X shows which dialect was
 * used: Fanuc halves it as a diameter, so X10 ends at 5.0, and Siemens in G17 keeps 10.0. The
 * validate command is also called, to check that both commands read a Siemens code with leading
 * zeros like the plain one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ipc/dispatcher.h"

namespace tornivex::toolpath {
namespace {

// GoogleTest builds a new fixture for each test, so no dispatcher state passes between tests.
// lancement_ stands before dispatcher_ because the dispatcher's context is given its address;
// members are destroyed in reverse order, so the pointed-to object outlives the dispatcher.
class ComputeToolpath : public ::testing::Test {
 protected:
  // The JSON text of the answer, or "error " and its text.
  std::string call(const nlohmann::json& args) {
    const auto a = dispatcher_.call("compute_toolpath", ipc::Payload{args});
    // The prefix keeps a refused call from being taken for a JSON body, and lets one string
    // comparison cover both outcomes.
    return a.kind == ipc::Answer::Kind::Json ? a.body : "error " + a.body;
  }
  // The end point of the last segment, as written.
  std::string last_end(const nlohmann::json& args) {
    // The text of a refused call starts with "error " and is not JSON, so parse throws and the
    // test fails instead of going on.
    const auto result = nlohmann::json::parse(call(args));
    // Needs at least one segment, since back() has no meaning on an empty array. dump() keeps the
    // written form, so 5.0 and 5 would differ.
    return result["segments"].back()["end"].dump();
  }
  lancement::FichiersLancement lancement_;
  ipc::Dispatcher dispatcher_{ipc::Context{AppHandle{}, &lancement_}};
};

TEST_F(ComputeToolpath, EmptyProgram) {
  EXPECT_EQ(call({{"source", ""}}), R"({"segments":[],"states":[],"state_lines":[],"non_traces":[]})");
}

// The raw text is compared because nlohmann::json sorts object keys when it parses, which would
// hide a change of field order. The dialect name is accepted with blanks around it and in
// capitals. X100 gives 50.0 in the segment and in the state alike; block_index counts from 0 and
// line_number from 1.
TEST_F(ComputeToolpath, FanucRecordInFieldOrder) {
  EXPECT_EQ(call({{"source", "G0 X100. Z5."}, {"dialect", "  FANUC "}}),
            R"({"segments":[{"block_index":0,"line_number":1,"start":[0.0,0.0,0.0],"end":[50.0,0.0,5.0],)"
            R"("motion":"G0","feed":0.0,"tool":0,"arc_center":null,"tool_name":null}],)"
            R"("states":[{"x":50.0,"y":0.0,"z":5.0,"feed":0.0,"speed":0.0,"tool":0,"d_offset":0,)"
            R"("motion_mode":"G0","coord_mode":"G90","feed_mode":"G95","plane":"G18","spindle":"M5",)"
            R"("coolant":false,"active_wcs":"G54","tool_name":null,"css":false,"diameter_mode":true}],)"
            R"("state_lines":[1],"non_traces":[]})");
}

TEST_F(ComputeToolpath, SiemensRecordWithArcNameAndNote) {
  EXPECT_EQ(call({{"source", "T=\"FINI\"\nG3 X4 Y0 I2 F0.25 CHF=1"}, {"dialect", "siemens"}}),
            R"({"segments":[{"block_index":1,"line_number":2,"start":[0.0,0.0,0.0],"end":[4.0,0.0,0.0],)"
            R"("motion":"G3","feed":0.25,"tool":1000,"arc_center":[2.0,0.0,0.0],"tool_name":"FINI"}],)"
            R"("states":[{"x":0.0,"y":0.0,"z":0.0,"feed":0.0,"speed":0.0,"tool":1000,"d_offset":0,)"
            R"("motion_mode":"G0","coord_mode":"G90","feed_mode":"G94","plane":"G17","spindle":"M5",)"
            R"("coolant":false,"active_wcs":"G54","tool_name":"FINI","css":false,"diameter_mode":false},)"
            R"({"x":4.0,"y":0.0,"z":0.0,"feed":0.25,"speed":0.0,"tool":1000,"d_offset":0,)"
            R"("motion_mode":"G3","coord_mode":"G90","feed_mode":"G94","plane":"G17","spindle":"M5",)"
            R"("coolant":false,"active_wcs":"G54","tool_name":"FINI","css":false,"diameter_mode":false}],)"
            R"("state_lines":[1,2],"non_traces":[{"line_number":2,)"
            R"j("raison":"CHF= : chanfrein ou arrondi non dessiné (angle vif tracé)"}]})j");
}

// A known dialect name settles the reading. When it is absent, null or unknown ("autre"), the
// request falls back on its other contents: the O1000 program reads as Fanuc, yet the same text
// with a .MPF path reads as Siemens, so the path outweighs the O number.
TEST_F(ComputeToolpath, DialectDecision) {
  struct Row {
    nlohmann::json args;
    const char* end;  // Fanuc halves X, Siemens in G17 does not
  } rows[] = {
      {{{"source", "G0 X10."}, {"dialect", "fanuc"}}, "[5.0,0.0,0.0]"},
      {{{"source", "G0 X10."}, {"dialect", "Siemens840D"}}, "[10.0,0.0,0.0]"},
      {{{"source", "O1000\nG0 X10."}}, "[5.0,0.0,0.0]"},
      {{{"source", "O1000\nG0 X10."}, {"dialect", nullptr}}, "[5.0,0.0,0.0]"},
      {{{"source", "O1000\nG0 X10."}, {"dialect", "autre"}}, "[5.0,0.0,0.0]"},
      {{{"source", "O1000\nG0 X10."}, {"chemin", "/p/piece.MPF"}}, "[10.0,0.0,0.0]"},
      {{{"source", "G0 X10 ; approche"}}, "[10.0,0.0,0.0]"},
  };
  for (const auto& row : rows) EXPECT_EQ(last_end(row.args), row.end) << row.args.dump();
}

// X20 puts the tool at radius 10. In B or C, G91 makes X10 an increment of 5, giving 15; in A it
// is still a target, giving 5. Blanks and case are ignored (" b "), and a name that is empty,
// unknown or longer than one letter reads as A.
TEST_F(ComputeToolpath, CodeSystem) {
  // G91 is the incremental code in systems B and C only.
  const char* program = "G0 X20.\nG91\nG1 X10.";
  struct Row {
    nlohmann::json systeme;
    const char* end;
  } rows[] = {
      {nullptr, "[5.0,0.0,0.0]"}, {"", "[5.0,0.0,0.0]"},     {"A", "[5.0,0.0,0.0]"},  {"D", "[5.0,0.0,0.0]"},
      {"BC", "[5.0,0.0,0.0]"},    {" b ", "[15.0,0.0,0.0]"}, {"C", "[15.0,0.0,0.0]"},
  };
  for (const auto& row : rows) {
    nlohmann::json args = {{"source", program}, {"dialect", "fanuc"}};
    // A null row means that the key is left out of the request, not that null is sent.
    if (!row.systeme.is_null()) args["systeme"] = row.systeme;
    EXPECT_EQ(last_end(args), row.end) << row.systeme.dump();
  }
  // Siemens ignores it.
  EXPECT_EQ(last_end({{"source", "G1 X10"}, {"dialect", "siemens"}, {"systeme", "B"}}), "[10.0,0.0,0.0]");
}

TEST_F(ComputeToolpath, NonFiniteValuesAreWrittenNull) {
  // A 1 with 400 zeros is beyond the largest double, about 1.8e308, so it reads as infinity, which
  // JSON cannot write as a number.
  const std::string huge = "1" + std::string(400, '0');
  const auto result = nlohmann::json::parse(call({{"source", "G1 X" + huge + ". Z5. F" + huge}, {"dialect", "fanuc"}}));
  EXPECT_EQ(result["segments"][0]["end"].dump(), "[null,0.0,5.0]");
  EXPECT_EQ(result["segments"][0]["feed"].dump(), "null");
  EXPECT_EQ(result["states"][0]["x"].dump(), "null");
  EXPECT_EQ(result["states"][0]["feed"].dump(), "null");
}

TEST_F(ComputeToolpath, StatesFollowEveryLine) {
  const auto result =
      nlohmann::json::parse(call({{"source", "%\nO1\n\nG0 X1.\n(fin)\n%\nM30\n"}, {"dialect", "fanuc"}}));
  // Blank, comment and % lines count too, as does M30 after the closing %. The final newline does
  // not start an eighth line.
  EXPECT_EQ(result["state_lines"].dump(), "[1,2,3,4,5,6,7]");
  EXPECT_EQ(result["states"].size(), 7u);
}

TEST_F(ComputeToolpath, ReadsTheProgramFromItsTapeStartToItsEnd) {
  struct Row {
    const char* source;
    const char* segment_lines;
    const char* non_traces;
  } rows[] = {
      {"PART 35\n%\nO1000;\nG0 X10. Z2.;\nG1 Z-5. F0.2;\nM30;\n%", "[4,5]", "[]"},
      {"G18 T1 D1 M4 ; ebauche\nG0 X200 Z200\nM5\nM30\nCONTOUR1:\nG1 X20 Z0 F0.2\nX40 Z-20\nCONTOUR1_E:", "[2]",
       R"j([{"line_number":4,"raison":"Fin de programme : les blocs qui suivent ne s'exécutent que sur appel )j"
       R"j((sous-programme, contour de cycle), ils ne sont pas dessinés"}])j"},
  };
  for (const auto& row : rows) {
    const auto result = nlohmann::json::parse(call({{"source", row.source}}));
    nlohmann::json lines = nlohmann::json::array();
    for (const auto& segment : result["segments"]) lines.push_back(segment["line_number"]);
    EXPECT_EQ(lines.dump(), row.segment_lines) << row.source;
    EXPECT_EQ(result["non_traces"].dump(), row.non_traces) << row.source;
  }
}

// The findings of validate without their columns, which follow the text as written.
nlohmann::json without_columns(nlohmann::json findings) {
  // "M03" is one character wider than "M3", so the columns after it shift even when the findings
  // are the same.
  for (auto& f : findings) {
    f.erase("col_start");
    f.erase("col_end");
  }
  return findings;
}

TEST_F(ComputeToolpath, SiemensCodesWithLeadingZerosReadAsWithout) {
  struct Pair {
    const char* zeros;
    const char* plain;
  } pairs[] = {
      {"T1 D1\nM03 S1000\nG01 X20 Z-5 F0.2\nM05\nG01 X30\nM04\nG01 X40\nM030",
       "T1 D1\nM3 S1000\nG1 X20 Z-5 F0.2\nM5\nG1 X30\nM4\nG1 X40\nM30"},
      {"T1 M3 S1000 F0.2\nM08\nG1 X20\nM09\nG1 X30\nM07\nG1 X40\nM002",
       "T1 M3 S1000 F0.2\nM8\nG1 X20\nM9\nG1 X30\nM7\nG1 X40\nM2"},
      {"G018 DIAMON T1 D1 M3 F0.2 M8\nG01 X20 Z0\nG04 F2\nG01 Z-10\nG002 X30 Z-15 K-5\nG003 X40 Z-20 I5\nM30",
       "G18 DIAMON T1 D1 M3 F0.2 M8\nG1 X20 Z0\nG4 F2\nG1 Z-10\nG2 X30 Z-15 K-5\nG3 X40 Z-20 I5\nM30"},
      {"T1 M3 F0.1 M8\nG096 S200\nG033 Z-20 K1.5\nG097 G033 Z-30 K1.5\nG041 X10\nM006\nG090 G091 G055\n"
       "G040 G00 X20\nG053 X0\nT2\nG094 G095 G017 G019 X5\nM017",
       "T1 M3 F0.1 M8\nG96 S200\nG33 Z-20 K1.5\nG97 G33 Z-30 K1.5\nG41 X10\nM6\nG90 G91 G55\n"
       "G40 G0 X20\nG53 X0\nT2\nG94 G95 G17 G19 X5\nM17"},
  };
  for (const auto& pair : pairs) {
    for (const char* command : {"validate", "compute_toolpath"}) {
      // The lambda returns a value, so it uses EXPECT; ASSERT needs a function returning void.
      const auto answer = [&](const char* source) {
        const auto a = dispatcher_.call(command, ipc::Payload{{{"source", source}, {"dialect", "siemens840d"}}});
        EXPECT_EQ(a.kind, ipc::Answer::Kind::Json) << a.body;
        const auto result = nlohmann::json::parse(a.body);
        // Only the findings of validate lose their columns; the toolpath answer is compared whole.
        return std::string(command) == "validate" ? without_columns(result) : result;
      };
      EXPECT_EQ(answer(pair.zeros).dump(), answer(pair.plain).dump()) << command << "\n" << pair.zeros;
    }
  }
}

// An empty object has no source key, so the call is refused with a text naming both the key and
// the command.
TEST_F(ComputeToolpath, MissingSource) {
  EXPECT_EQ(call(nlohmann::json::object()),
            "error invalid args `source` for command `compute_toolpath`: command compute_toolpath missing required "
            "key source");
}

}  // namespace
}  // namespace tornivex::toolpath

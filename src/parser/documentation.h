#pragma once

// Short French reference texts for the commonest codes of each dialect.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/writer.h"

namespace tornivex::parser {

struct DocParam {
  std::string name;  // address letter or cycle parameter
  std::string description;
  bool required = false;
};

struct DocEntry {
  std::string code;  // as the table names it
  std::string title;
  std::string syntax;
  std::string description;
  std::vector<DocParam> parameters;
};

void write_json(json::Writer& w, const DocParam& p);
void write_json(json::Writer& w, const DocEntry& e);

// The Siemens 840D entry of `code` upper-cased, nothing else changed.
std::optional<DocEntry> siemens_documentation(std::string_view code);

// The Fanuc entry of `code` after normalize_code ("g0" finds "G00").
std::optional<DocEntry> fanuc_documentation(std::string_view code);

// The body of the command get_doc: the table of the decided dialect; empty
// when the code is not documented.
std::optional<DocEntry> get_doc(std::string_view code, const std::optional<std::string>& dialect);

}  // namespace tornivex::parser

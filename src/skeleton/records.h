#pragma once

// The records of part families: a model program with variables placed on
// its text, the variants generated from it, and the family that holds both.
// They are written as compact JSON (keys in declaration order, none left
// out) and read back from the object form or the array form.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/result.h"
#include "json/writer.h"

namespace tornivex::skeleton {

using Json = nlohmann::json;

// The kind of a variable's value; only Selection carries data (its choices).
struct VariableType {
  enum class Kind : std::uint8_t { Numeric, Text, Selection, Block };
  Kind kind = Kind::Numeric;
  std::vector<std::string> choices;
  bool operator==(const VariableType&) const = default;
};

// One variable on the model's text. Columns count UTF-16 code units of the
// line, as the page's editor does; the core turns them into byte offsets
// where it cuts a line.
struct ModelVariable {
  std::string id;
  std::string name;
  VariableType var_type;
  std::string default_value;
  std::optional<std::string> description;
  std::uint64_t line = 0;
  std::uint64_t col_start = 0;
  std::uint64_t col_end = 0;
  std::optional<std::uint64_t> end_line;
  std::optional<double> min;
  std::optional<double> max;
  bool operator==(const ModelVariable&) const = default;
};

struct Model {
  std::string id;
  std::string name;
  std::optional<std::string> description;
  std::string source;
  std::vector<ModelVariable> variables;
  std::string created_at;
  std::string updated_at;
  bool operator==(const Model&) const = default;
};

// Variable name to value text. Any order of the members is valid; this one
// is sorted so that equal records write equal texts.
using Values = std::map<std::string, std::string>;

struct Variant {
  std::string id;
  std::string name;
  std::string model_id;
  Values values;
  std::optional<std::string> generated_code;
  bool manually_modified = false;
  std::string created_at;
  bool operator==(const Variant&) const = default;
};

struct Family {
  std::string id;
  std::string name;
  Model model;
  std::vector<Variant> variants;
  bool operator==(const Family&) const = default;
};

// A reference program's relative path ("/" between components) to the
// variables placed on it.
using VariablesByFile = std::map<std::string, std::vector<ModelVariable>>;

void write_json(json::Writer& w, const VariableType& t);
void write_json(json::Writer& w, const ModelVariable& v);
void write_json(json::Writer& w, const Model& m);
void write_json(json::Writer& w, const Variant& v);
void write_json(json::Writer& w, const Family& f);

// Each record read from a JSON value (its object or its array form); the
// error is the reader's own message.
Result<Family> read_record(const Json& v, std::type_identity<Family>);
Result<Model> read_record(const Json& v, std::type_identity<Model>);
Result<Variant> read_record(const Json& v, std::type_identity<Variant>);
Result<std::vector<ModelVariable>> read_record(const Json& v, std::type_identity<std::vector<ModelVariable>>);
Result<VariablesByFile> read_record(const Json& v, std::type_identity<VariablesByFile>);

// A `Family` from the text of a family file: a repeated field and elements
// beyond a record's fields are refused, and messages end with the line and
// column of the fault.
Result<Family> family_from_json(std::string_view text);

}  // namespace tornivex::skeleton

/*
 * Writes the family records as JSON and reads them back, from a parsed value or from the text of a
 * file. The writers list their fields by hand, while reading goes through one `Reader`, whose
 * `read` overloads call each other down the tree and find the fields of a record in its `Shape`.
 * The `Reader` carries the JSON pointer of the value under way. For a file that pointer looks up
 * spans and repeated keys in the `LocatedJson`, so failures gain a line and column; for a parsed
 * value the message stands alone.
 */
#include "skeleton/records.h"

#include <tuple>

#include "json/lecture.h"
#include "skeleton/json_text.h"

namespace tornivex::skeleton {

// ---- Writing ----------------------------------------------------------------

void write_json(json::Writer& w, const VariableType& t) {
  // Three kinds are written as a bare string; a selection needs its choices and becomes an object
  // with one key, such as {"Selection":["A","B"]}. The `VariableType` reader takes both forms.
  switch (t.kind) {
    case VariableType::Kind::Numeric: w.value("Numeric"); return;
    case VariableType::Kind::Text: w.value("Text"); return;
    case VariableType::Kind::Block: w.value("Block"); return;
    case VariableType::Kind::Selection:
      w.begin_object();
      w.field("Selection", t.choices);
      w.end_object();
      return;
  }
}

// The keys here and in the other record writers must match those in the `Shape` tables. A key
// renamed on one side alone makes a required field fail as missing when read back.
void write_json(json::Writer& w, const ModelVariable& v) {
  w.begin_object();
  w.field("id", v.id);
  w.field("name", v.name);
  w.field("var_type", v.var_type);
  w.field("default_value", v.default_value);
  w.field("description", v.description);
  w.field("line", v.line);
  w.field("col_start", v.col_start);
  w.field("col_end", v.col_end);
  w.field("end_line", v.end_line);
  w.field("min", v.min);
  w.field("max", v.max);
  w.end_object();
}

void write_json(json::Writer& w, const Model& m) {
  w.begin_object();
  w.field("id", m.id);
  w.field("name", m.name);
  w.field("description", m.description);
  w.field("source", m.source);
  w.field("variables", m.variables);
  w.field("created_at", m.created_at);
  w.field("updated_at", m.updated_at);
  w.end_object();
}

void write_json(json::Writer& w, const Variant& v) {
  w.begin_object();
  w.field("id", v.id);
  w.field("name", v.name);
  w.field("model_id", v.model_id);
  w.field("values", v.values);
  w.field("generated_code", v.generated_code);
  w.field("manually_modified", v.manually_modified);
  w.field("created_at", v.created_at);
  w.end_object();
}

void write_json(json::Writer& w, const Family& f) {
  w.begin_object();
  w.field("id", f.id);
  w.field("name", f.name);
  w.field("model", f.model);
  w.field("variants", f.variants);
  w.end_object();
}

// ---- Reading ----------------------------------------------------------------

namespace {

// Ties a JSON key to the member that receives its value, so that one generic reader can fill
// different records.
template <class R, class M>
struct Field {
  std::string_view key;
  M R::*member;
};

// Lets the compiler deduce both types from the member pointer, so the tables need not spell them
// out.
template <class R, class M>
constexpr Field<R, M> field(std::string_view key, M R::*member) {
  return {key, member};
}

// Each record's name in messages and its fields in declaration order.
template <class R>
struct Shape;

// The order of a table counts: it gives each field its index when the record comes as an array,
// and decides which of several wrong fields is reported. Inserting or moving an entry changes how
// such arrays are read.
template <>
struct Shape<ModelVariable> {
  static constexpr std::string_view name = "ModelVariable";
  static constexpr auto fields = std::make_tuple(
      field("id", &ModelVariable::id), field("name", &ModelVariable::name), field("var_type", &ModelVariable::var_type),
      field("default_value", &ModelVariable::default_value), field("description", &ModelVariable::description),
      field("line", &ModelVariable::line), field("col_start", &ModelVariable::col_start),
      field("col_end", &ModelVariable::col_end), field("end_line", &ModelVariable::end_line),
      field("min", &ModelVariable::min), field("max", &ModelVariable::max));
};

template <>
struct Shape<Model> {
  static constexpr std::string_view name = "Model";
  static constexpr auto fields =
      std::make_tuple(field("id", &Model::id), field("name", &Model::name), field("description", &Model::description),
                      field("source", &Model::source), field("variables", &Model::variables),
                      field("created_at", &Model::created_at), field("updated_at", &Model::updated_at));
};

template <>
struct Shape<Variant> {
  static constexpr std::string_view name = "Variant";
  static constexpr auto fields = std::make_tuple(
      field("id", &Variant::id), field("name", &Variant::name), field("model_id", &Variant::model_id),
      field("values", &Variant::values), field("generated_code", &Variant::generated_code),
      field("manually_modified", &Variant::manually_modified), field("created_at", &Variant::created_at));
};

// By position, a family is [id, name, model, variants], and `model` may itself be an object or an
// array.
template <>
struct Shape<Family> {
  static constexpr std::string_view name = "Family";
  static constexpr auto fields = std::make_tuple(field("id", &Family::id), field("name", &Family::name),
                                                 field("model", &Family::model), field("variants", &Family::variants));
};

// Lets `read_member` tell at compile time which fields may be absent.
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// One reading: the pointer of the value being read, and on failure the
// message and where it lies. A file reading also knows the text's layout.
class Reader {
 public:
  // A null `file` means there is no text to point into. The `LocatedJson` is not owned and must
  // outlive the reader.
  explicit Reader(const LocatedJson* file = nullptr) : file_(file) {}

  // Places the failure at the last character of the value that `pointer` names, so call it before
  // the pointer is shortened. For a missing field that is the closing brace of the object.
  bool fail(std::string message) {
    message_ = std::move(message);
    offset_ = file_ ? end_of(pointer) : 0;
    return false;
  }
  // For failures whose place is not the end of the current value, such as a repeated key.
  bool fail_at(std::size_t offset, std::string message) {
    message_ = std::move(message);
    offset_ = offset;
    return false;
  }

  // The failure text; a file reading adds its position.
  std::string message(std::string_view text = {}) const {
    // `text` must be the one that `file_` was parsed from, since the offset counts in it. Without
    // a file it is ignored.
    return file_ ? at_position(text, offset_, message_) : message_;
  }

  bool read(const Json& v, std::string& out) {
    if (!v.is_string()) return fail(json::invalid_type(v, "a string"));
    out = v.get<std::string>();
    return true;
  }

  bool read(const Json& v, std::uint64_t& out) {
    auto n = json::read_unsigned(v, UINT64_MAX, "u64");
    if (!n) return fail(n.error());
    out = *n;
    return true;
  }

  bool read(const Json& v, double& out) {
    // Integers pass too, so 3 is read as 3.0.
    if (!v.is_number()) return fail(json::invalid_type(v, "f64"));
    out = v.get<double>();
    return true;
  }

  bool read(const Json& v, bool& out) {
    if (!v.is_boolean()) return fail(json::invalid_type(v, "a boolean"));
    out = v.get<bool>();
    return true;
  }

  template <class T>
  bool read(const Json& v, std::optional<T>& out) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    // Read into a local first, so `out` is left as it was when the value is wrong.
    T value{};
    if (!read(v, value)) return false;
    out = std::move(value);
    return true;
  }

  template <class T>
  bool read(const Json& v, std::vector<T>& out) {
    if (!v.is_array()) return fail(json::invalid_type(v, "a sequence"));
    out.clear();
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      // The pointer must be spelt just as the parser spelt it, or the span lookup misses. On
      // failure it stays long, which does no damage because the whole reading is given up.
      const std::size_t mark = pointer.size();
      pointer += '/';
      pointer += std::to_string(i);
      T element{};
      if (!read(v[i], element)) return false;
      pointer.resize(mark);
      out.push_back(std::move(element));
    }
    return true;
  }

  template <class T>
  bool read(const Json& v, std::map<std::string, T>& out) {
    // Repeated keys are not refused in a map, unlike the fields of a record: the tree holds one
    // value for each key, the later one.
    if (!v.is_object()) return fail(json::invalid_type(v, "a map"));
    out.clear();
    for (const auto& [key, member] : v.items()) {
      const std::size_t mark = pointer.size();
      append_pointer(pointer, key);
      T value{};
      if (!read(member, value)) return false;
      pointer.resize(mark);
      out.emplace(key, std::move(value));
    }
    return true;
  }

  // A kind without data may be a string or an object holding null: "Text" and {"Text":null} read
  // alike. A selection must be an object with its list of choices.
  bool read(const Json& v, VariableType& out) {
    using Kind = VariableType::Kind;
    static constexpr std::string_view expected = "one of `Numeric`, `Text`, `Selection`, `Block`";
    const auto unit_kind = [](std::string_view name) -> std::optional<Kind> {
      if (name == "Numeric") return Kind::Numeric;
      if (name == "Text") return Kind::Text;
      if (name == "Block") return Kind::Block;
      return std::nullopt;
    };
    const auto unknown = [&](const std::string& name) {
      return fail("unknown variant `" + name + "`, expected " + std::string(expected));
    };
    // Clears choices left over from an earlier value of `out`.
    out = VariableType{};
    if (v.is_string()) {
      const auto& name = v.get_ref<const std::string&>();
      if (auto kind = unit_kind(name)) {
        out.kind = *kind;
        return true;
      }
      // Known but lacking its choices, so it gets its own message instead of being called unknown.
      if (name == "Selection") return fail("invalid type: unit variant, expected newtype variant");
      return unknown(name);
    }
    if (v.is_object()) {
      // The single key is the kind, so an empty object or one with two keys names none.
      if (v.size() != 1) return fail(json::invalid_value(v, "map with a single key"));
      const auto member = v.begin();
      const std::string& name = member.key();
      const Json& data = member.value();
      const std::size_t mark = pointer.size();
      append_pointer(pointer, name);
      if (auto kind = unit_kind(name)) {
        if (!data.is_null()) return fail(json::invalid_type(data, "unit variant"));
        out.kind = *kind;
      } else if (name == "Selection") {
        out.kind = Kind::Selection;
        if (!read(data, out.choices)) return false;
      } else {
        // Shortened before failing, so that the position is the end of the object and not of the
        // member's value.
        pointer.resize(mark);
        return unknown(name);
      }
      pointer.resize(mark);
      return true;
    }
    return fail(json::invalid_type(v, "string or map"));
  }

  // The constraint keeps this overload to types that have a `Shape`; strings, numbers, lists and
  // maps go to the others.
  template <class R>
  requires requires { Shape<R>::fields; }
  bool read(const Json& v, R& out) {
    constexpr std::size_t count = std::tuple_size_v<decltype(Shape<R>::fields)>;
    const std::string what = "struct " + std::string(Shape<R>::name);
    if (v.is_object()) {
      // Checked before the members, so a repeated field is reported ahead of a wrong type in the
      // same object.
      if (file_ && !refuse_repeated<R>()) return false;
      // The fold stops at the first field that fails, in table order and not in the order of the
      // text. Keys that are in no table are ignored.
      return std::apply([&](const auto&... f) { return (read_member(v, out, f) && ...); }, Shape<R>::fields);
    }
    if (v.is_array()) {
      std::size_t index = 0;
      // `index` is shared by the calls, which the fold runs from left to right, so each field
      // takes the next element.
      const bool ok =
          std::apply([&](const auto&... f) { return (read_element(v, out, f, index) && ...); }, Shape<R>::fields);
      if (!ok) return false;
      // Comes after the elements present were read, so a wrong type among them is reported first.
      // Three good elements for a family give "invalid length 3, expected struct Family with 4
      // elements".
      if (v.size() < count)
        return fail("invalid length " + std::to_string(v.size()) + ", expected " + what + " with " +
                    std::to_string(count) + " elements");
      if (v.size() > count) {
        // Points at the first character of the first surplus element: for a family that is the one
        // at index 4.
        if (file_) return fail_at(start_of(pointer + "/" + std::to_string(count)), "trailing characters");
        return fail("invalid length " + std::to_string(v.size()) + ", expected fewer elements in array");
      }
      return true;
    }
    return fail(json::invalid_type(v, what));
  }

 private:
  template <class R, class M>
  bool read_member(const Json& v, R& out, const Field<R, M>& f) {
    auto found = v.find(std::string(f.key));
    if (found == v.end()) {
      // An absent optional field is emptied, just as null would do; another field has no such
      // default and fails.
      if constexpr (is_optional<M>::value) {
        (out.*f.member).reset();
        return true;
      } else {
        return fail("missing field `" + std::string(f.key) + "`");
      }
    }
    const std::size_t mark = pointer.size();
    append_pointer(pointer, f.key);
    if (!read(*found, out.*f.member)) return false;
    pointer.resize(mark);
    return true;
  }

  template <class R, class M>
  bool read_element(const Json& v, R& out, const Field<R, M>& f, std::size_t& index) {
    // Fields past the end of the array are passed over here.
    if (index >= v.size()) return true;  // the length check follows
    const std::size_t mark = pointer.size();
    pointer += '/';
    pointer += std::to_string(index);
    if (!read(v[index], out.*f.member)) return false;
    pointer.resize(mark);
    ++index;
    return true;
  }

  // A field given twice in one object of a file.
  template <class R>
  bool refuse_repeated() {
    // `pointer` names the object itself at this point, which is the key the parser filed its
    // repeats under.
    auto found = file_->repeated.find(pointer);
    if (found == file_->repeated.end()) return true;
    for (const auto& repeat : found->second) {
      const std::string& key = repeat.first;
      // A repeated key that is no field of the record is let through, as unknown keys are.
      const bool is_field = std::apply([&](const auto&... f) { return ((f.key == key) || ...); }, Shape<R>::fields);
      if (is_field) return fail_at(repeat.second, "duplicate field `" + key + "`");
    }
    return true;
  }

  // A pointer without a span gives 0, so the message then points at the start of the text.
  std::size_t end_of(const std::string& p) const {
    auto found = file_->spans.find(p);
    return found == file_->spans.end() ? 0 : found->second.second;
  }
  std::size_t start_of(const std::string& p) const {
    auto found = file_->spans.find(p);
    return found == file_->spans.end() ? 0 : found->second.first;
  }

 public:
  // Empty for the top value, and lengthened and restored by the readers as they go down and come
  // back.
  std::string pointer;

 private:
  const LocatedJson* file_;
  std::string message_;
  std::size_t offset_ = 0;
};

// For values already parsed, where repeated keys can no longer be seen and no position is known.
template <class T>
Result<T> read_argument(const Json& v) {
  Reader reader;
  T out{};
  if (!reader.read(v, out)) return error(reader.message());
  return out;
}

}  // namespace

// The unused tag selects the overload, since functions cannot differ by return type alone.
Result<Family> read_record(const Json& v, std::type_identity<Family>) { return read_argument<Family>(v); }
Result<Model> read_record(const Json& v, std::type_identity<Model>) { return read_argument<Model>(v); }
Result<Variant> read_record(const Json& v, std::type_identity<Variant>) { return read_argument<Variant>(v); }
Result<std::vector<ModelVariable>> read_record(const Json& v, std::type_identity<std::vector<ModelVariable>>) {
  return read_argument<std::vector<ModelVariable>>(v);
}
Result<VariablesByFile> read_record(const Json& v, std::type_identity<VariablesByFile>) {
  return read_argument<VariablesByFile>(v);
}

// Syntax errors come first, because the record is read only once the whole text has parsed. Both
// kinds of message carry a position in `text`.
Result<Family> family_from_json(std::string_view text) {
  auto parsed = parse_located(text);
  if (!parsed) return error(parsed.error());
  // Points into `parsed`, which stays alive until the function returns.
  Reader reader(&*parsed);
  Family out;
  if (!reader.read(parsed->value, out)) return error(reader.message(text));
  return out;
}

}  // namespace tornivex::skeleton

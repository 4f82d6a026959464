#pragma once

// Compact JSON writing for every result record of the core.
//
// A record type takes part by providing, next to its definition,
//   void write_json(json::Writer& w, const Record& r);
// which opens an object and hands each field, in declaration order, to
// `w.field(key, value)`. An enumeration takes part by providing
//   std::string_view written_name(Enum e);
// Optional values are written as null, never left out.

#include <array>
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace tornivex::json {

class Writer;

template <class T>
concept Record = requires(Writer& w, const T& r) { write_json(w, r); };

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  { written_name(e) } -> std::convertible_to<std::string_view>;
};

// x, y, z of a point; a non-finite component is written null.
using Point = std::array<double, 3>;

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void begin_object() { separate(); out_ += '{'; }
  void end_object() { out_ += '}'; }
  void begin_array() { separate(); out_ += '['; }
  void end_array() { out_ += ']'; }
  void key(std::string_view name);

  void null();
  void value(std::nullptr_t) { null(); }
  void value(bool b);
  template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>)
  void value(I n) {
    separate();
    append_integer(static_cast<std::conditional_t<std::is_signed_v<I>, std::int64_t, std::uint64_t>>(n));
  }
  void value(double d);
  void value(std::string_view text);
  void value(const std::string& text) { value(std::string_view(text)); }
  void value(const char* text) { value(std::string_view(text)); }
  void value(const Point& p);

  template <NamedEnum E>
  void value(E e) { value(std::string_view(written_name(e))); }

  template <Record R>
  void value(const R& record) { write_json(*this, record); }

  template <class T>
  void value(const std::optional<T>& v) {
    if (v) value(*v); else null();
  }

  template <class T>
  void value(const std::vector<T>& list) {
    begin_array();
    for (const auto& element : list) value(element);
    end_array();
  }

  template <class V>
  void value(const std::map<std::string, V>& map) { write_map(map); }
  template <class V>
  void value(const std::unordered_map<std::string, V>& map) { write_map(map); }

  template <class T>
  void field(std::string_view name, const T& v) {
    key(name);
    value(v);
  }

 private:
  // A comma goes before every member and element but the first.
  void separate() {
    if (!out_.empty()) {
      char last = out_.back();
      if (last != '{' && last != '[' && last != ':') out_ += ',';
    }
  }
  void append_integer(std::uint64_t n);
  void append_integer(std::int64_t n);

  template <class Map>
  void write_map(const Map& map) {
    begin_object();
    for (const auto& [k, v] : map) field(k, v);
    end_object();
  }

  std::string& out_;
};

// Room that write_double may need.
inline constexpr std::size_t kMaxDoubleText = 32;

// Writes at `p` the shortest text that reads back as `d`, keeping ".0" on
// whole numbers, or "null" when `d` is not finite; returns the end.
char* write_double(char* p, double d);

// Appends the text of write_double.
void append_double(std::string& out, double d);

// Appends `text` as a JSON string literal.
void append_string(std::string& out, std::string_view text);

// The compact JSON text of any writable value.
template <class T>
std::string to_json(const T& v, std::size_t reserve = 128) {
  std::string out;
  out.reserve(reserve);
  Writer w(out);
  w.value(v);
  return out;
}

}  // namespace tornivex::json

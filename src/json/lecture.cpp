/*
 * Words the errors for JSON values of the wrong kind or out of range. Both message builders
 * describe the found value the same way, and the integer reader chooses between them.
 */
#include "json/lecture.h"

#include "json/writer.h"

namespace tornivex::json {

using Json = nlohmann::json;

namespace {

// How a found value is described in reading errors.
std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float: {
      std::string text;
      // Whole floats keep their ".0", so 3.0 shows as `3.0`, distinct from the integer `3`.
      append_double(text, v.get<double>());
      return "floating point `" + text + "`";
    }
    case Json::value_t::string: {
      std::string text;
      append_string(text, v.get_ref<const std::string&>());
      return "string " + text;
    }
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

}  // namespace

std::string invalid_type(const Json& found, std::string_view expected) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

std::string invalid_value(const Json& found, std::string_view expected) {
  return "invalid value: " + describe(found) + ", expected " + std::string(expected);
}

// With `max` 255, a parsed 200 is returned, 300 and -1 give an invalid value, 3.0 an invalid type.
Result<std::uint64_t> read_unsigned(const Json& v, std::uint64_t max, std::string_view expected) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n > max) return error(invalid_value(v, expected));
    return n;
  }
  // True for unsigned numbers too, so this test must come after the unsigned branch.
  if (v.is_number_integer()) return error(invalid_value(v, expected));  // negative
  return error(invalid_type(v, expected));
}

}  // namespace tornivex::json

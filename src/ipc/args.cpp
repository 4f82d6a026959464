#include "ipc/args.h"

#include "json/writer.h"

namespace tornivex::ipc {

namespace {

// How a found value is described in argument errors.
std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float: {
      std::string text;
      json::append_double(text, v.get<double>());
      return "floating point `" + text + "`";
    }
    case Json::value_t::string: {
      std::string text;
      json::append_string(text, v.get_ref<const std::string&>());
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

Result<std::uint64_t> read_unsigned(const Json& v, std::uint64_t max, std::string_view expected) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n > max) return error(invalid_value(v, expected));
    return n;
  }
  if (v.is_number_integer()) return error(invalid_value(v, expected));  // negative
  return error(invalid_type(v, expected));
}

Result<std::string> Text::read(const Json& v) {
  if (!v.is_string()) return error(invalid_type(v, "a string"));
  return v.get<std::string>();
}

Result<std::optional<std::string>> OptionalText::read(const Json& v) {
  if (v.is_null()) return std::optional<std::string>();
  if (!v.is_string()) return error(invalid_type(v, "a string"));
  return std::optional<std::string>(v.get<std::string>());
}

Result<std::uint32_t> U32::read(const Json& v) {
  auto n = read_unsigned(v, UINT32_MAX, "u32");
  if (!n) return error(n.error());
  return static_cast<std::uint32_t>(*n);
}

Result<std::uint64_t> Count::read(const Json& v) { return read_unsigned(v, UINT64_MAX, "usize"); }

Result<std::uint64_t> U64::read(const Json& v) { return read_unsigned(v, UINT64_MAX, "u64"); }

Result<std::vector<std::string>> TextList::read(const Json& v) {
  if (!v.is_array()) return error(invalid_type(v, "a sequence"));
  std::vector<std::string> list;
  list.reserve(v.size());
  for (const auto& element : v) {
    if (!element.is_string()) return error(invalid_type(element, "a string"));
    list.push_back(element.get<std::string>());
  }
  return list;
}

Result<TextMap> TextMapArg::read(const Json& v) {
  if (!v.is_object()) return error(invalid_type(v, "a map"));
  TextMap map;
  for (const auto& [k, element] : v.items()) {
    if (!element.is_string()) return error(invalid_type(element, "a string"));
    map.emplace(k, element.get<std::string>());
  }
  return map;
}

}  // namespace tornivex::ipc

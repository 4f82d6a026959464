/*
 * Reads one JSON value into the C++ type a command body receives, or answers an error built from
 * the offending value and the expected type. Strings are not converted from other types: the
 * number 5 is refused where a text is expected, and only OptionalText takes null, as an absent
 * value.
 */
#include "ipc/args.h"


namespace tornivex::ipc {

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
  // The limit passed here is what lets the cast below keep the whole value.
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
    // One wrong element refuses the whole list, and the error describes that element, not the
    // list.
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

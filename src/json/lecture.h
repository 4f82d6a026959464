#pragma once

// The texts of a JSON value read as the wrong kind, shared by the readers of
// command arguments and of records: "invalid type: {found}, expected
// {expected}" and "invalid value: {found}, expected {expected}".

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace tornivex::json {

std::string invalid_type(const nlohmann::json& found, std::string_view expected);
std::string invalid_value(const nlohmann::json& found, std::string_view expected);

// Whole JSON integers only, within [0, max].
Result<std::uint64_t> read_unsigned(const nlohmann::json& v, std::uint64_t max, std::string_view expected);

}  // namespace tornivex::json

/*
 * Packs findings into one binary string, column by column. One loop fills the columns and collects
 * the distinct messages, then the sections are appended in layout order.
 */
#include "validator/compact.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace tornivex::validator {

static_assert(std::endian::native == std::endian::little, "the page reads the compact form as little-endian");

namespace {

// Copies raw bytes, so T must be trivially copyable.
template <class T>
void append(std::string& out, const std::vector<T>& values) {
  const std::size_t at = out.size();
  out.resize(at + values.size() * sizeof(T));
  if (!values.empty()) std::memcpy(out.data() + at, values.data(), values.size() * sizeof(T));
}

std::uint32_t u32(std::uint64_t n) { return static_cast<std::uint32_t>(n); }

}  // namespace

std::string to_compact(const std::vector<ValidationIssue>& issues) {
  const std::size_t n = issues.size();
  std::vector<std::uint32_t> columns(n * 4);
  std::vector<std::uint8_t> severities(n);
  std::unordered_map<std::string_view, std::uint32_t> messages;
  std::vector<std::uint32_t> offsets{0};
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    const ValidationIssue& issue = issues[i];
    // The candidate number is the count of messages so far; a known message keeps its own.
    // Messages A, B, A get 0, 1, 0.
    const auto [it, added] = messages.try_emplace(issue.message, u32(offsets.size() - 1));
    if (added) {
      text += issue.message;
      offsets.push_back(u32(text.size()));
    }
    // With n = 2, the second finding's col_start is at columns[3].
    columns[i] = u32(issue.line);
    columns[n + i] = u32(issue.col_start);
    columns[2 * n + i] = u32(issue.col_end);
    columns[3 * n + i] = it->second;
    severities[i] = static_cast<std::uint8_t>(issue.severity);
  }
  std::string out = "CHK1";
  // The tag and three counts take 16 bytes, keeping what follows aligned; the single-byte
  // severities must therefore come after the offsets.
  append(out, std::vector<std::uint32_t>{u32(n), u32(offsets.size() - 1), u32(text.size())});
  append(out, columns);
  append(out, offsets);
  append(out, severities);
  out += text;
  return out;
}

}  // namespace tornivex::validator

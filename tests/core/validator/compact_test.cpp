/*
 * Checks the binary form of findings byte by byte: a tag, three counts, number columns, message
 * offsets, severities and message text.
 */
#include "validator/compact.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace tornivex::validator {
namespace {

// Copies the bytes because a position in a string need not be aligned for a 32-bit read; the value
// is read in the machine's byte order.
std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// Three findings, two with the same message: the columns, the message table
// with each message once, the severities, then the messages' bytes.
TEST(CompactFindings, ColumnsAndEachMessageOnce) {
  const std::vector<ValidationIssue> issues{
      {4, 0, 0, Severity::Error, "Bloc IF non fermé", "E1"},
      {7, 2, 5, Severity::Warning, "Avance (F) non définie", "W001"},
      {9, 3, 4, Severity::Info, "Bloc IF non fermé", "E1"},
  };
  const std::string bytes = to_compact(issues);
  const std::string first = "Bloc IF non fermé";
  const std::string second = "Avance (F) non définie";
  // Tag and counts take 16 bytes, four columns of three numbers 48, three offsets 12, and
  // severities one byte each.
  ASSERT_EQ(bytes.size(), 16 + 16 * 3 + 4 * 3 + 3 + first.size() + second.size());
  EXPECT_EQ(bytes.substr(0, 4), "CHK1");
  // Counts first, then lines, start columns, end columns, message indexes 0, 1, 0, and offsets;
  // the last offset is the end of the text.
  const std::vector<std::uint32_t> numbers{3, 2, static_cast<std::uint32_t>(first.size() + second.size()),
                                           4, 7, 9, 0, 2, 3, 0, 5, 4, 0, 1, 0,
                                           0, static_cast<std::uint32_t>(first.size()),
                                           static_cast<std::uint32_t>(first.size() + second.size())};
  for (std::size_t k = 0; k < numbers.size(); ++k) EXPECT_EQ(u32_at(bytes, 4 + 4 * k), numbers[k]) << k;
  const std::size_t severities = 4 + 4 * numbers.size();
  // The explicit length keeps the leading zero byte.
  EXPECT_EQ(bytes.substr(severities, 3), std::string("\0\1\2", 3));
  EXPECT_EQ(bytes.substr(severities + 3), first + second);
}

TEST(CompactFindings, NoFinding) {
  // Even an empty table has its closing offset, hence 16 zero bytes after the tag.
  EXPECT_EQ(to_compact({}), std::string("CHK1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20));
}

}  // namespace
}  // namespace tornivex::validator

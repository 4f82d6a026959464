#pragma once

// The line model shared by the parsers, the dialect detection and the
// renumbering: lines cut at line feeds, characters as Unicode scalar values.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/utf8.h"
#include "parser/limites.h"
#include "parser/token.h"

namespace tornivex::parser {

// Calls `f(line)` for each line of `source`, cut at line feeds, until `f`
// answers false (when it answers at all). A carriage return before a line
// feed belongs to the terminator; a lone one stays in the line. A final line
// feed adds no empty line; an empty text has none.
template <class F>
void for_each_line(std::string_view source, F&& f) {
  auto call = [&](std::string_view line) {
    if constexpr (std::is_same_v<decltype(f(line)), bool>) {
      return f(line);
    } else {
      f(line);
      return true;
    }
  };
  std::size_t start = 0;
  while (start < source.size()) {
    std::size_t lf = source.find('\n', start);
    if (lf == std::string_view::npos) {
      call(source.substr(start));
      return;
    }
    std::size_t end = lf;
    if (end > start && source[end - 1] == '\r') --end;
    if (!call(source.substr(start, end - start))) return;
    start = lf + 1;
  }
}

// The number of lines for_each_line gives.
std::size_t count_lines(std::string_view source);

// White space and trimming, shared with the rest of the core.
using utf8::is_blank;
using utf8::is_white_space;
using utf8::trim;
using utf8::trim_start;

// Past the end of a line.
inline constexpr char32_t kEnd = 0x110000;

// One character read from UTF-8; a byte that starts no valid sequence is read
// as one character U+FFFD of one byte.
struct Decoded {
  char32_t c;
  std::uint32_t length;
};
inline Decoded decode_utf8(const char* p, const char* end) {
  const auto b0 = static_cast<unsigned char>(*p);
  if (b0 < 0x80) return {b0, 1};  // most characters of a program, kept apart from the rest
  const utf8::Caractere c = utf8::decoder(p, end);
  return c.valide ? Decoded{c.point, c.longueur} : Decoded{utf8::kRemplacement, 1};
}

inline bool is_ascii_letter(char32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

// The characters of one line, indexed by column: an ASCII line is read in
// place, any other is decoded once into code points and byte offsets.
class LineChars {
 public:
  void assign(std::string_view line);
  bool ascii() const { return ascii_; }
  std::size_t size() const { return size_; }
  // The character at column i, kEnd past the end.
  char32_t operator[](std::size_t i) const {
    if (i >= size_) return kEnd;
    return ascii_ ? static_cast<unsigned char>(line_[i]) : chars_[i];
  }
  // The byte offset of column i (the line's length for i == size()).
  std::size_t byte(std::size_t i) const { return ascii_ ? i : offsets_[i]; }
  std::string_view text(std::size_t from, std::size_t to) const {
    return line_.substr(byte(from), byte(to) - byte(from));
  }
  std::string_view line() const { return line_; }
  const char32_t* decoded() const { return chars_.data(); }

 private:
  std::string_view line_;
  bool ascii_ = true;
  std::size_t size_ = 0;
  std::vector<char32_t> chars_;
  std::vector<std::size_t> offsets_;
};

// Column access specialised for the tokenizers' loops: an ASCII line reads
// its bytes, any other line its decoded characters.
struct AsciiColumns {
  const char* p;
  std::size_t n;
  explicit AsciiColumns(const LineChars& c) : p(c.line().data()), n(c.size()) {}
  std::size_t size() const { return n; }
  char32_t operator[](std::size_t i) const { return i < n ? static_cast<unsigned char>(p[i]) : kEnd; }
};
struct DecodedColumns {
  const char32_t* p;
  std::size_t n;
  explicit DecodedColumns(const LineChars& c) : p(c.decoded()), n(c.size()) {}
  std::size_t size() const { return n; }
  char32_t operator[](std::size_t i) const { return i < n ? p[i] : kEnd; }
};

// The end of the number that starts at column i: ASCII digits, then "." and
// the digits after it.
template <class Columns>
std::size_t scan_number(const Columns& c, std::size_t i) {
  while (is_ascii_digit(c[i])) ++i;
  if (c[i] == '.') {
    ++i;
    while (is_ascii_digit(c[i])) ++i;
  }
  return i;
}

// An entry of a tokenizer's table of names (in capitals).
struct NamedKind {
  std::string_view name;
  TokenKind kind;
};

// A token as a tokenizer finds it: its kind and its columns.
struct RawToken {
  TokenKind kind;
  std::size_t from;
  std::size_t to;
};

// Where a tokenizer puts what it finds: add(kind, from column, to column).
// Tokens past `room` are not kept: a line of millions of words stops
// costing memory once the program is known to be refused.
struct RawTokens {
  std::vector<RawToken>& out;
  std::size_t room = SIZE_MAX;
  void add(TokenKind kind, std::size_t from, std::size_t to) {
    if (out.size() < room) out.push_back({kind, from, to});
  }
};

// The value of the digits after the first character of a block-number
// token, absent beyond 32 bits.
std::optional<std::uint32_t> block_number_value(std::string_view text);

// Builds the tokens of a block with their texts and spans, and its
// is_skip and block_number.
class BlockTokens {
 public:
  BlockTokens(const LineChars& chars, ParsedBlock& block) : chars_(chars), block_(block) {}
  void add(TokenKind kind, std::size_t from, std::size_t to) {
    if (block_.tokens.empty()) block_.is_skip = kind == TokenKind::BlockSkip;
    Token& token = block_.tokens.emplace_back();
    token.kind = kind;
    const std::string_view text = chars_.text(from, to);
    token.text.assign(text.data(), text.size());
    token.span = Span{block_.line_number, from, to};
    if (kind == TokenKind::BlockNumber && !numbered_) {
      numbered_ = true;
      block_.block_number = block_number_value(text);
    }
  }

 private:
  const LineChars& chars_;
  ParsedBlock& block_;
  bool numbered_ = false;
};

// One block per line of `source`, blank lines holding no tokens.
// `tokenize(chars, sink)` reads one line into a RawTokens sink. Past
// kMaxSourceWords tokens the parse stops and says so.
template <class Tokenize>
ParseResult parse_lines(std::string_view source, Tokenize tokenize) {
  ParseResult result;
  result.total_lines = count_lines(source);
  result.blocks.resize(result.total_lines);
  LineChars chars;
  std::vector<RawToken> found;
  RawTokens scratch{found};
  std::uint64_t number = 0;
  std::size_t words = 0;
  for_each_line(source, [&](std::string_view line) {
    ParsedBlock& block = result.blocks[number];
    block.line_number = ++number;
    block.raw_text.assign(line);
    if (is_blank(line)) return true;
    chars.assign(line);
    // The tokens are gathered first so that the block's list is sized once.
    found.clear();
    scratch.room = kMaxSourceWords - words + 1;
    tokenize(chars, scratch);
    words += found.size();
    if (words > kMaxSourceWords) {
      result.beyond_word_limit = true;
      return false;
    }
    block.tokens.reserve(found.size());
    BlockTokens sink(chars, block);
    for (const RawToken& t : found) sink.add(t.kind, t.from, t.to);
    return true;
  });
  return result;
}

}  // namespace tornivex::parser

/*
 * Splits lines of Fanuc code into typed tokens and brings single codes to one canonical spelling.
 * Each line is read once from left to right by FanucLine, which hands tokens to a sink and carries
 * two flags along: whether the block has really begun and whether the last token was a value.
 * These flags settle the characters that are ambiguous alone, such as "/", "-", N and O.
 * tokenize_fanuc and parse_fanuc share this scanner and differ only in the sink.
 */
#include "parser/fanuc.h"

#include <array>

#include "core/ascii.h"
#include "parser/fanuc_tokens.h"

namespace tornivex::parser {

namespace {

// Function names, then keywords, then operator words, in the order they are
// tried. A name matches only a run of exactly its letters, and no name is in
// two lists, so the order decides nothing.
constexpr std::array<NamedKind, 33> kWords{{
    {"ATAN", TokenKind::Function}, {"ACOS", TokenKind::Function}, {"ASIN", TokenKind::Function},
    {"SQRT", TokenKind::Function}, {"ROUND", TokenKind::Function}, {"SIN", TokenKind::Function},
    {"COS", TokenKind::Function},  {"TAN", TokenKind::Function},   {"ABS", TokenKind::Function},
    {"FIX", TokenKind::Function},  {"FUP", TokenKind::Function},   {"BIN", TokenKind::Function},
    {"BCD", TokenKind::Function},  {"EXP", TokenKind::Function},   {"LN", TokenKind::Function},
    {"POW", TokenKind::Function},  {"ADP", TokenKind::Function},   {"WHILE", TokenKind::Keyword},
    {"GOTO", TokenKind::Keyword},  {"THEN", TokenKind::Keyword},   {"END", TokenKind::Keyword},
    {"IF", TokenKind::Keyword},    {"DO", TokenKind::Keyword},     {"AND", TokenKind::Operator},
    {"XOR", TokenKind::Operator},  {"MOD", TokenKind::Operator},   {"EQ", TokenKind::Operator},
    {"NE", TokenKind::Operator},   {"GT", TokenKind::Operator},    {"LT", TokenKind::Operator},
    {"GE", TokenKind::Operator},   {"LE", TokenKind::Operator},    {"OR", TokenKind::Operator},
}};

// Counts 0x1A as a blank, so it is skipped instead of becoming an Unknown token.
bool is_fanuc_space(char32_t c) { return c == 0x1A || is_white_space(c); }

// Expects an upper-case letter. The letters listed give an Axis token; I, J, K, R and F are not
// among them and become Address.
bool is_axis_letter(char upper) {
  switch (upper) {
    case 'A': case 'B': case 'C': case 'H': case 'U': case 'V': case 'W': case 'X': case 'Y': case 'Z':
      return true;
    default:
      return false;
  }
}

// Columns is the way characters are read and Out the token sink. Both are template parameters, so
// the choice is made once per line and not at each character.
template <class Columns, class Out>
class FanucLine {
 public:
  FanucLine(const LineChars& chars, Out& out) : c_(chars), out_(out) {}

  // Each branch moves i forward by at least one column, so the loop ends. The digit scans do not
  // compare with n: they need c_ to give a non-digit one column past the end.
  void run() {
    const std::size_t n = c_.size();
    std::size_t i = 0;
    while (i < n) {
      const char32_t ch = c_[i];
      // Blanks leave both flags alone, so in "#1 -5" the minus is still an operator.
      if (is_fanuc_space(ch)) {
        ++i;
        continue;
      }
      switch (ch) {
        case '#': {
          std::size_t j = i + 1;
          while (is_ascii_digit(c_[j])) ++j;
          i = emit(TokenKind::Variable, i, j);
          continue;
        }
        case '%':
        case ';':
          // Leaves block_start_ as it was, so the N10 of "%N10" is still a block number.
          i = emit_keeping_start(TokenKind::Punctuation, i, i + 1);
          continue;
        case '(': {
          std::size_t j = i + 1;
          while (j < n && c_[j] != ')') ++j;
          // An unclosed comment runs to the end of the line.
          i = emit_keeping_start(TokenKind::Comment, i, j < n ? j + 1 : n);
          continue;
        }
        case ',':
        case '[':
        case ']':
          i = emit(TokenKind::Punctuation, i, i + 1);
          continue;
        case '=':
          i = emit(TokenKind::Assignment, i, i + 1);
          continue;
        case '/':
          if (block_start_) {
            // Takes at most one digit, as in "/2". The block start is kept, so N10 in "/2 N10" is
            // still a block number.
            i = emit_keeping_start(TokenKind::BlockSkip, i, is_ascii_digit(c_[i + 1]) ? i + 2 : i + 1);
            continue;
          }
          i = emit(TokenKind::Operator, i, i + 1);
          continue;
        case '+':
        case '-':
          // "X-5" gives the number -5, while "#1-5" gives an operator and then 5. In "-#1" no
          // digit follows, so the sign is an operator too.
          if ((is_ascii_digit(c_[i + 1]) || c_[i + 1] == '.') && !after_value_) {
            i = emit(TokenKind::NumericValue, i, scan_number(c_, i + 1));
            continue;
          }
          i = emit(TokenKind::Operator, i, i + 1);
          continue;
        case '*':
          i = emit(TokenKind::Operator, i, i + 1);
          continue;
        default:
          break;
      }
      if (is_ascii_letter(ch)) {
        i = word(i);
      } else if (is_ascii_digit(ch) || ch == '.') {
        i = emit(TokenKind::NumericValue, i, scan_number(c_, i));
      } else {
        i = emit(TokenKind::Unknown, i, i + 1);
      }
    }
  }

 private:
  std::size_t emit(TokenKind kind, std::size_t from, std::size_t to) {
    block_start_ = false;
    return emit_keeping_start(kind, from, to);
  }
  std::size_t emit_keeping_start(TokenKind kind, std::size_t from, std::size_t to) {
    out_.add(kind, from, to);
    // A sign after a number, a variable or "]" is an operator.
    after_value_ = kind == TokenKind::NumericValue || kind == TokenKind::Variable ||
                   (kind == TokenKind::Punctuation && c_[from] == ']');
    return to;
  }

  std::size_t word(std::size_t i) {
    // Names have two to five letters; a longer run of letters names nothing.
    char upper[6];
    // Collects up to six letters: the sixth only proves that the run is too long for a name.
    std::size_t run = 0;
    while (run < 6 && is_ascii_letter(c_[i + run])) {
      upper[run] = ascii::upper(c_[i + run]);
      ++run;
    }
    if (run >= 2 && run <= 5) {
      const std::string_view letters(upper, run);
      for (const NamedKind& w : kWords)
        if (w.name == letters) return emit(w.kind, i, i + run);
    }
    // Without a name only the first letter is used up and the rest is read again: "XSIN" gives the
    // axis X, then the function SIN.
    const char letter = upper[0];
    if (is_axis_letter(letter)) return emit(TokenKind::Axis, i, i + 1);
    std::size_t j = i + 1;
    while (is_ascii_digit(c_[j])) ++j;
    if (j == i + 1) return emit(TokenKind::Address, i, i + 1);
    switch (letter) {
      case 'G':
        // A G code carries one decimal place: "G12.1".
        if (c_[j] == '.' && is_ascii_digit(c_[j + 1])) j += 2;
        return emit(TokenKind::GCode, i, j);
      case 'M':
        return emit(TokenKind::MCode, i, j);
      case 'N':
        // The kind is chosen before emit clears block_start_. Elsewhere in the block N keeps its
        // digits but becomes an Address, unlike F200, which is split into F and 200.
        return emit(block_start_ ? TokenKind::BlockNumber : TokenKind::Address, i, j);
      case 'O':
        return emit(block_start_ ? TokenKind::Label : TokenKind::Address, i, j);
      default:
        return emit(TokenKind::Address, i, i + 1);
    }
  }

  const Columns c_;
  Out& out_;
  bool block_start_ = true;
  bool after_value_ = false;
};

template <class Out>
void tokenize(const LineChars& chars, Out& out) {
  if (chars.ascii())
    FanucLine<AsciiColumns, Out>(chars, out).run();
  else
    FanucLine<DecodedColumns, Out>(chars, out).run();
}

}  // namespace

void tokenize_fanuc(const LineChars& chars, std::vector<RawToken>& out, std::size_t room) {
  RawTokens sink{out, room};
  tokenize(chars, sink);
}

ParseResult parse_fanuc(std::string_view source) {
  return parse_lines(source, [](const LineChars& chars, auto& out) { tokenize(chars, out); });
}

// Examples: "g01" gives "G1", "G00" gives "G0", "G054.10" gives "G54.10". An integer part that is
// empty or all zeros becomes "0", and decimals are kept as written.
std::string normalize_code(std::string_view code) {
  if (code.empty()) return {};
  const std::string upper = ascii::upper(code);
  // The first character may take several UTF-8 bytes, so it is cut by its decoded length and never
  // split.
  const std::size_t first = decode_utf8(upper.data(), upper.data() + upper.size()).length;
  std::string_view rest = std::string_view(upper).substr(first);
  std::string_view integer = rest;
  std::string_view decimal;
  const std::size_t dot = rest.find('.');
  if (dot != std::string_view::npos) {
    integer = rest.substr(0, dot);
    decimal = rest.substr(dot + 1);
  }
  const std::size_t nonzero = integer.find_first_not_of('0');
  integer = nonzero == std::string_view::npos ? std::string_view("0") : integer.substr(nonzero);
  std::string out(upper, 0, first);
  out += integer;
  if (dot != std::string_view::npos) {
    out += '.';
    out += decimal;
  }
  return out;
}

}  // namespace tornivex::parser

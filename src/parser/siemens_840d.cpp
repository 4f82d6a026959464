/*
 * Cuts each line of a program into typed tokens in one pass from left to right. parse_lines
 * supplies the lines and the sink, tokenize picks the column reader that suits the line, and run
 * chooses by the current character, leaving words to identifier. identifier looks names up in a
 * table that is sorted at compile time. Each token goes out through add, which also keeps the
 * state that tells a subtraction from a sign. Nothing is refused: what fits no rule becomes an
 * Unknown token.
 */
#include "parser/siemens_840d.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/ascii.h"
#include "parser/lignes.h"

namespace tornivex::parser {

namespace {

// Cycles, functions and keywords; none is in two lists.
constexpr std::array<NamedKind, 150> kNames{{
    {"CYCLE81", TokenKind::Cycle},  {"CYCLE82", TokenKind::Cycle},  {"CYCLE83", TokenKind::Cycle},
    {"CYCLE84", TokenKind::Cycle},  {"CYCLE85", TokenKind::Cycle},  {"CYCLE86", TokenKind::Cycle},
    {"CYCLE87", TokenKind::Cycle},  {"CYCLE88", TokenKind::Cycle},  {"CYCLE89", TokenKind::Cycle},
    {"CYCLE71", TokenKind::Cycle},  {"CYCLE72", TokenKind::Cycle},  {"CYCLE76", TokenKind::Cycle},
    {"CYCLE77", TokenKind::Cycle},  {"CYCLE90", TokenKind::Cycle},  {"CYCLE93", TokenKind::Cycle},
    {"CYCLE94", TokenKind::Cycle},  {"CYCLE95", TokenKind::Cycle},  {"CYCLE96", TokenKind::Cycle},
    {"CYCLE97", TokenKind::Cycle},  {"CYCLE98", TokenKind::Cycle},  {"CYCLE800", TokenKind::Cycle},
    {"CYCLE801", TokenKind::Cycle}, {"CYCLE832", TokenKind::Cycle}, {"CYCLE840", TokenKind::Cycle},
    {"POCKET3", TokenKind::Cycle},  {"POCKET4", TokenKind::Cycle},  {"SLOT1", TokenKind::Cycle},
    {"SLOT2", TokenKind::Cycle},    {"LONGHOLE", TokenKind::Cycle}, {"HOLES1", TokenKind::Cycle},
    {"HOLES2", TokenKind::Cycle},

    {"SIN", TokenKind::Function},      {"COS", TokenKind::Function},      {"TAN", TokenKind::Function},
    {"ASIN", TokenKind::Function},     {"ACOS", TokenKind::Function},     {"ATAN2", TokenKind::Function},
    {"SQRT", TokenKind::Function},     {"ABS", TokenKind::Function},      {"POT", TokenKind::Function},
    {"TRUNC", TokenKind::Function},    {"ROUND", TokenKind::Function},    {"LN", TokenKind::Function},
    {"EXP", TokenKind::Function},      {"MINVAL", TokenKind::Function},   {"MAXVAL", TokenKind::Function},
    {"BOUND", TokenKind::Function},    {"STRLEN", TokenKind::Function},   {"SPRINT", TokenKind::Function},
    {"SUBSTR", TokenKind::Function},   {"MINDEX", TokenKind::Function},   {"ISNUMBER", TokenKind::Function},
    {"NUMBER", TokenKind::Function},   {"AXNAME", TokenKind::Function},   {"AXSTRING", TokenKind::Function},
    {"TOUPPER", TokenKind::Function},  {"TOLOWER", TokenKind::Function},  {"CTRANS", TokenKind::Function},
    {"CROT", TokenKind::Function},     {"CMIRROR", TokenKind::Function},  {"CSCALE", TokenKind::Function},

    {"IF", TokenKind::Keyword},       {"ELSE", TokenKind::Keyword},     {"ELSIF", TokenKind::Keyword},
    {"ENDIF", TokenKind::Keyword},    {"WHILE", TokenKind::Keyword},    {"ENDWHILE", TokenKind::Keyword},
    {"FOR", TokenKind::Keyword},      {"TO", TokenKind::Keyword},       {"ENDFOR", TokenKind::Keyword},
    {"LOOP", TokenKind::Keyword},     {"ENDLOOP", TokenKind::Keyword},  {"REPEAT", TokenKind::Keyword},
    {"UNTIL", TokenKind::Keyword},    {"GOTO", TokenKind::Keyword},     {"GOTOF", TokenKind::Keyword},
    {"GOTOB", TokenKind::Keyword},    {"PROC", TokenKind::Keyword},     {"DEF", TokenKind::Keyword},
    {"INT", TokenKind::Keyword},      {"REAL", TokenKind::Keyword},     {"BOOL", TokenKind::Keyword},
    {"CHAR", TokenKind::Keyword},     {"STRING", TokenKind::Keyword},   {"AXIS", TokenKind::Keyword},
    {"CALL", TokenKind::Keyword},     {"PCALL", TokenKind::Keyword},    {"MCALL", TokenKind::Keyword},
    {"EXTERN", TokenKind::Keyword},   {"RET", TokenKind::Keyword},      {"SAVE", TokenKind::Keyword},
    {"DISPLOF", TokenKind::Keyword},  {"DISPLON", TokenKind::Keyword},  {"SBLOF", TokenKind::Keyword},
    {"SBLON", TokenKind::Keyword},    {"MSG", TokenKind::Keyword},      {"STOPRE", TokenKind::Keyword},
    {"SUPA", TokenKind::Keyword},     {"TRANS", TokenKind::Keyword},    {"ATRANS", TokenKind::Keyword},
    {"ROT", TokenKind::Keyword},      {"AROT", TokenKind::Keyword},     {"SCALE", TokenKind::Keyword},
    {"ASCALE", TokenKind::Keyword},   {"MIRROR", TokenKind::Keyword},   {"AMIRROR", TokenKind::Keyword},
    {"WHEN", TokenKind::Keyword},     {"WHENEVER", TokenKind::Keyword}, {"DO", TokenKind::Keyword},
    {"CANCEL", TokenKind::Keyword},   {"AC", TokenKind::Keyword},       {"IC", TokenKind::Keyword},
    {"DC", TokenKind::Keyword},       {"ACP", TokenKind::Keyword},      {"ACN", TokenKind::Keyword},
    {"SET", TokenKind::Keyword},      {"REP", TokenKind::Keyword},      {"TRUE", TokenKind::Keyword},
    {"FALSE", TokenKind::Keyword},    {"INITIAL", TokenKind::Keyword},  {"VAR", TokenKind::Keyword},
    {"NCK", TokenKind::Keyword},      {"CHAN", TokenKind::Keyword},     {"CASE", TokenKind::Keyword},
    {"OF", TokenKind::Keyword},       {"DEFAULT", TokenKind::Keyword},  {"ENDCASE", TokenKind::Keyword},
    {"NOT", TokenKind::Operator},     {"AND", TokenKind::Operator},     {"OR", TokenKind::Operator},
    {"XOR", TokenKind::Operator},     {"B_AND", TokenKind::Operator},   {"B_OR", TokenKind::Operator},
    {"B_NOT", TokenKind::Operator},   {"B_XOR", TokenKind::Operator},   {"CFC", TokenKind::Keyword},
    {"CFTCP", TokenKind::Keyword},    {"CFIN", TokenKind::Keyword},     {"BRISK", TokenKind::Keyword},
    {"SOFT", TokenKind::Keyword},     {"DRIVE", TokenKind::Keyword},    {"COMPON", TokenKind::Keyword},
    {"COMPOF", TokenKind::Keyword},   {"COMPCAD", TokenKind::Keyword},  {"COMPCURV", TokenKind::Keyword},
    {"FGROUP", TokenKind::Keyword},   {"FLIN", TokenKind::Keyword},     {"FCUB", TokenKind::Keyword},
    {"LIMS", TokenKind::Keyword},     {"REPOSA", TokenKind::Keyword},
}};
// Bounds the lookup in identifier. It must cover the longest entry of kNames, such as CYCLE800,
// and cannot pass 8, the number of bytes in a packed key.
constexpr std::size_t kLongestName = 8;

// A name of up to eight characters packed into one integer, one byte each.
constexpr std::uint64_t pack(std::string_view name) {
  std::uint64_t key = 0;
  // "TO" gives 0x544F. No name holds a zero byte, so two different names of up to eight characters
  // never share a key.
  for (char c : name) key = (key << 8) | static_cast<unsigned char>(c);
  return key;
}

struct PackedName {
  std::uint64_t key;
  TokenKind kind;
};

// The names by packed key, for a binary search on integers.
constexpr auto kPackedNames = [] {
  std::array<PackedName, kNames.size()> packed{};
  for (std::size_t k = 0; k < kNames.size(); ++k) packed[k] = {pack(kNames[k].name), kNames[k].kind};
  // find_name needs this order. It is the order of the integers, not of the alphabet: "TO"
  // (0x544F) comes before "ABS" (0x414253).
  std::sort(packed.begin(), packed.end(), [](const PackedName& a, const PackedName& b) { return a.key < b.key; });
  return packed;
}();

// The kind of a cycle, function or keyword by its packed capitals.
std::optional<TokenKind> find_name(std::uint64_t key) {
  // lower_bound gives the first key that is not below the one sought. That may be the end or
  // another name, hence both tests after it.
  auto it = std::lower_bound(kPackedNames.begin(), kPackedNames.end(), key,
                             [](const PackedName& n, std::uint64_t k) { return n.key < k; });
  if (it != kPackedNames.end() && it->key == key) return it->kind;
  return std::nullopt;
}

// The class of a letter: Axis, Address, or Unknown for neither.
TokenKind letter_class(char upper) {
  // Expects a capital. E, G, M, N, O, R and the underscore reach the default; identifier deals
  // with G, M, R and the leading N before it asks here.
  switch (upper) {
    case 'A': case 'B': case 'C': case 'U': case 'V': case 'W': case 'X': case 'Y': case 'Z':
      return TokenKind::Axis;
    case 'D': case 'F': case 'H': case 'I': case 'J': case 'K': case 'L': case 'P': case 'Q': case 'S': case 'T':
      return TokenKind::Address;
    default:
      return TokenKind::Unknown;
  }
}

// Other white space, such as a no-break space, is not skipped by run and becomes an Unknown token.
bool is_siemens_space(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
// False for kEnd, which is what stops the scanning loops at the end of a line without a bounds
// test.
bool is_identifier_char(char32_t c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_'; }

// Reads one line and is then done with: the flags start as for a fresh block and run_end_ is a
// column of that line. Columns is a template parameter so that the choice between bytes and
// decoded characters is made once per line, not at each character.
template <class Columns, class Out>
class SiemensLine {
 public:
  SiemensLine(const LineChars& chars, Out& out) : c_(chars), out_(out) {}

  void run() {
    const std::size_t n = c_.size();
    std::size_t i = 0;
    while (i < n) {
      const char32_t ch = c_[i];
      // On the last column this reads kEnd, which equals none of the characters tested below.
      const char32_t next = c_[i + 1];
      if (is_siemens_space(ch)) {
        ++i;
        continue;
      }
      switch (ch) {
        case ';':
          // The comment takes the rest of the line, whatever it holds, so the scan ends here.
          emit(TokenKind::Comment, i, n);
          return;
        case '/':
          if (block_start_) {
            // Uses add, not emit, so that the block still counts as unstarted: in "/N10 G1" the
            // N10 after the slash is read as a block number.
            i = add(TokenKind::BlockSkip, i, i + 1);
            continue;
          }
          i = emit(TokenKind::Operator, i, i + 1);
          continue;
        case '(': case ')': case ',': case '[': case ']':
          i = emit(TokenKind::Punctuation, i, i + 1);
          continue;
        case '*': case '+':
          i = emit(TokenKind::Operator, i, i + 1);
          continue;
        case '<':
          i = emit(TokenKind::Operator, i, next == '=' || next == '>' ? i + 2 : i + 1);
          continue;
        case '>':
          i = emit(TokenKind::Operator, i, next == '=' ? i + 2 : i + 1);
          continue;
        case '=':
          i = next == '=' ? emit(TokenKind::Operator, i, i + 2) : emit(TokenKind::Assignment, i, i + 1);
          continue;
        case '"': {
          // A semicolon between the quotes is passed over here and starts no comment. Without a
          // closing quote the literal runs to the end of the line.
          std::size_t j = i + 1;
          while (j < n && c_[j] != '"') ++j;
          i = emit(TokenKind::StringLiteral, i, j < n ? j + 1 : n);
          continue;
        }
        case '$': {
          // The index belongs to the variable: "$AA_IM[X]" is one token. A space or a comma ends
          // it.
          std::size_t j = i + 1;
          while (is_identifier_char(c_[j]) || c_[j] == '[' || c_[j] == ']') ++j;
          i = emit(TokenKind::Variable, i, j);
          continue;
        }
        case '-':
          // In "X-5" the minus follows an axis letter, so "-5" is one number; in "R1-5" it follows
          // a variable and becomes an operator before "5". Blanks emit nothing and so leave
          // after_value_ alone: "R1 -5" is read as a subtraction too.
          if (!after_value_ && (is_ascii_digit(next) || next == '.')) {
            i = emit(TokenKind::NumericValue, i, scan_number(c_, i + 1));
            continue;
          }
          i = emit(TokenKind::Operator, i, i + 1);
          continue;
        default:
          break;
      }
      // A point needs a digit after it to start a number: ".5" is one, a lone "." falls to Unknown
      // below.
      if (is_ascii_digit(ch) || (ch == '.' && is_ascii_digit(next))) {
        i = emit(TokenKind::NumericValue, i, scan_number(c_, i));
      } else if (is_ascii_letter(ch) || ch == '_') {
        i = identifier(i);
      } else {
        // Takes one column, so the loop moves on whatever the character is.
        i = emit(TokenKind::Unknown, i, i + 1);
      }
    }
  }

 private:
  // Adds a token that ends the start of the block. After it a "/" is a division and an N with
  // digits is no longer a block number. Returns the column where the scan goes on.
  std::size_t emit(TokenKind kind, std::size_t from, std::size_t to) {
    block_start_ = false;
    return add(kind, from, to);
  }
  std::size_t add(TokenKind kind, std::size_t from, std::size_t to) {
    out_.add(kind, from, to);
    // "-" after a number, a variable, ")" or "]" is a subtraction.
    after_value_ = kind == TokenKind::NumericValue || kind == TokenKind::Variable ||
                   (kind == TokenKind::Punctuation && (c_[from] == ')' || c_[from] == ']'));
    return to;
  }

  // True when the characters from..to-1 are all ASCII digits (and there is one).
  bool digits_only(std::size_t from, std::size_t to) const {
    // An empty range answers false, so that a bare "N" or "G" does not pass for a numbered word.
    if (from >= to) return false;
    for (std::size_t k = from; k < to; ++k)
      if (!is_ascii_digit(c_[k])) return false;
    return true;
  }

  // Classes the word at column i and returns the column after its token. The tests go from the
  // most specific to the least: label, block number, name of the table, R, M or G with digits,
  // then a single letter with its value. The label comes first, so "N100:" is a label even at the
  // start of a block.
  std::size_t identifier(std::size_t i) {
    // A letter token resumes inside a run of identifier characters, which
    // still ends where the whole run ends: remember that end.
    if (i >= run_end_) {
      // In "X100Y20" the run ends at column 7. X is emitted alone, run reads 100, and the call for
      // Y at column 4 finds the end already known. Scanning again at each letter would make a long
      // line of joined words cost the square of its length.
      run_end_ = i + 1;
      while (is_identifier_char(c_[run_end_])) ++run_end_;
    }
    const std::size_t end = run_end_;
    const std::size_t length = end - i;
    const char first = ascii::upper(c_[i]);
    if (c_[end] == ':') return emit(TokenKind::Label, i, end + 1);
    const bool number_after_letter = digits_only(i + 1, end);
    if (block_start_ && first == 'N' && number_after_letter) return emit(TokenKind::BlockNumber, i, end);
    // A ninth character would push the first one out of the key, and "XCYCLE800" would then be
    // found as CYCLE800.
    if (length <= kLongestName) {
      std::uint64_t key = 0;
      // Packed as pack does, but in capitals, so that "goto" finds GOTO. Both must keep the same
      // byte order.
      for (std::size_t k = 0; k < length; ++k) key = (key << 8) | static_cast<unsigned char>(ascii::upper(c_[i + k]));
      if (const auto kind = find_name(key)) return emit(*kind, i, end);
    }
    if (number_after_letter) {
      if (first == 'R') return emit(TokenKind::Variable, i, end);
      if (first == 'M') return emit(TokenKind::MCode, i, end);
      if (first == 'G') return emit(TokenKind::GCode, i, end);
    }
    const TokenKind letter = letter_class(first);
    if (letter != TokenKind::Unknown) {
      // Only the letter is taken; run reads the digits next as a number of their own. "X100" gives
      // an Axis "X" and a NumericValue "100".
      if (length >= 2 && is_ascii_digit(c_[i + 1])) return emit(letter, i, i + 1);
      const char32_t after = c_[i + 1];
      // The run stops before a sign or a point, so "X-5" and "Z.5" arrive here as a single letter.
      // In "X=5" the letter falls through to Unknown.
      if (length == 1 && (after == '+' || after == '-' || after == '.')) return emit(letter, i, i + 1);
    }
    // A name outside the table stays whole: "PART_A" begins with an address letter, yet gives one
    // token.
    return emit(TokenKind::Unknown, i, end);
  }

  // Holds a pointer into the characters of the line, so the LineChars and its text must outlive
  // this object.
  const Columns c_;
  Out& out_;
  bool block_start_ = true;
  bool after_value_ = false;
  // The column after the current run of identifier characters; 0 makes the first word of the line
  // scan its own.
  std::size_t run_end_ = 0;
};

template <class Out>
void tokenize(const LineChars& chars, Out& out) {
  // The choice must follow ascii(): for an ASCII line LineChars::assign leaves its decoded list
  // untouched, and DecodedColumns would read the characters of an earlier line.
  if (chars.ascii())
    SiemensLine<AsciiColumns, Out>(chars, out).run();
  else
    SiemensLine<DecodedColumns, Out>(chars, out).run();
}

}  // namespace

ParseResult parse_siemens_840d(std::string_view source) {
  // A program past the word limit still gives a result, with beyond_word_limit set for the caller
  // to test.
  return parse_lines(source, [](const LineChars& chars, auto& out) { tokenize(chars, out); });
}

std::string_view code_digits(std::string_view code) {
  // substr(1) throws on an empty text.
  if (code.empty()) return code;
  // Drops the first character without looking at it. The last digit is kept, so "G01" gives "1"
  // and "G00" gives "0". The answer is a view into the caller's text and lives no longer than it.
  std::string_view digits = code.substr(1);
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  return digits;
}

}  // namespace tornivex::parser

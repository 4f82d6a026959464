#include "parser/renumerotation.h"

#include <re2/re2.h>
#include <unicode/uchar.h>

#include <charconv>
#include <string>
#include <vector>

#include "core/ascii.h"
#include "parser/bande.h"
#include "parser/fanuc.h"
#include "parser/fanuc_tokens.h"
#include "parser/lignes.h"
#include "parser/limites.h"

namespace tornivex::parser {

namespace {

// Unicode White_Space, and Unicode decimal digits.
#define TORNIVEX_WS "[\\t\\n\\x0B\\f\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}]"
#define TORNIVEX_DIGIT "\\p{Nd}"

// The expressions of both operations. A jump also needs a word boundary on
// each side, which for_each_jump checks with Unicode word characters.
struct Expressions {
  RE2 skip{"(?i)^" TORNIVEX_WS "*(;|%|DEF" TORNIVEX_WS "|PROC" TORNIVEX_WS ")"};
  RE2 number{"(?i)^" TORNIVEX_WS "*N(" TORNIVEX_DIGIT "+)"};
  RE2 strip{"(?i)^(" TORNIVEX_WS "*)N" TORNIVEX_DIGIT "+" TORNIVEX_WS "*"};
  RE2 jump{"(?i)(GOTO[FBC]?" TORNIVEX_WS "+)N(" TORNIVEX_DIGIT "+)"};
  RE2 has_number{"(?i)^" TORNIVEX_WS "*N" TORNIVEX_DIGIT "+(" TORNIVEX_WS "|$)"};
  RE2 remove{"(?m)^(" TORNIVEX_WS "*)N" TORNIVEX_DIGIT "+" TORNIVEX_WS "?"};
};

#undef TORNIVEX_WS
#undef TORNIVEX_DIGIT

// Compiled once, on first use; matching through a const RE2 is safe from
// several threads at once.
const Expressions& expressions() {
  static const Expressions compiled;
  return compiled;
}

using Map = std::unordered_map<std::uint64_t, std::uint32_t>;

std::string_view view(const re2::StringPiece& p) { return std::string_view(p.data(), p.size()); }

// ASCII digits as an unsigned 64-bit number; empty when any other character
// stands there or the value does not fit.
std::optional<std::uint64_t> read_number(std::string_view digits) {
  std::uint64_t value = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// A word character: letters, marks, decimal digits, connector punctuation
// and the joiners.
bool is_word_char(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c) || is_ascii_digit(c) || c == '_';
  const auto type = u_charType(static_cast<UChar32>(c));
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) || type == U_NON_SPACING_MARK ||
         type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK || type == U_DECIMAL_DIGIT_NUMBER ||
         type == U_CONNECTOR_PUNCTUATION || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_JOIN_CONTROL);
}

bool word_before(std::string_view text, std::size_t at) {
  if (at == 0) return false;
  std::size_t start = at - 1;
  while (start > 0 && at - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  Decoded d = decode_utf8(text.data() + start, text.data() + at);
  if (start + d.length != at) return false;  // a stray byte
  return is_word_char(d.c);
}

bool word_after(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  return is_word_char(decode_utf8(text.data() + at, text.data() + text.size()).c);
}

// Calls `f(keyword_and_blanks, digits)` for each jump "GOTO… N…" standing
// between word boundaries, in order, and returns the text with each jump
// replaced by what `f` answers (nothing kept as it was when f answers empty).
template <class F>
std::string for_each_jump(const RE2& jump, std::string_view text, F f) {
  std::string out;
  std::size_t copied = 0;
  std::size_t from = 0;
  re2::StringPiece groups[3];
  const re2::StringPiece whole(text.data(), text.size());
  while (from < text.size() && jump.Match(whole, from, text.size(), RE2::UNANCHORED, groups, 3)) {
    const std::size_t start = static_cast<std::size_t>(groups[0].data() - text.data());
    const std::size_t end = start + groups[0].size();
    // The digits take the whole run, so the boundary after them is only
    // found after the whole run.
    if (word_before(text, start) || word_after(text, end)) {
      from = start + 1;
      continue;
    }
    std::optional<std::string> replacement = f(view(groups[1]), view(groups[2]));
    if (replacement) {
      out.append(text, copied, start - copied);
      out += *replacement;
      copied = end;
    }
    from = end;
  }
  if (copied == 0) return std::string(text);
  out.append(text, copied);
  return out;
}

// A place in a line that names a block by its bare number: the digits of a
// Fanuc "GOTO 100", of P and Q in a G70 to G73 block, of P after M99.
struct Reference {
  std::size_t from;  // bytes
  std::size_t to;
  std::uint64_t number;
};

bool is_word(const LineChars& c, const RawToken& t, std::string_view upper) {
  if (t.to - t.from != upper.size()) return false;
  for (std::size_t k = 0; k < upper.size(); ++k)
    if (ascii::upper(c[t.from + k]) != upper[k]) return false;
  return true;
}

// Reads a line with the Fanuc tokenizer and lists the bare block numbers it
// names. Comments name nothing. A line of more than kMaxSourceWords words
// is not read: too_dense() says so, and the operation is refused.
class FanucReferences {
 public:
  const std::vector<Reference>& of(std::string_view line) {
    found_.clear();
    // Most lines name nothing: look for the letters first.
    if (line.find_first_of("GgMmPp") == std::string_view::npos) return found_;
    chars_.assign(line);
    tokens_.clear();
    tokenize_fanuc(chars_, tokens_, kMaxSourceWords + 1);
    if (tokens_.size() > kMaxSourceWords) {
      too_dense_ = true;
      return found_;
    }
    bool contour_cycle = false;
    bool return_jump = false;
    for (const RawToken& t : tokens_) {
      if (t.kind == TokenKind::GCode) {
        const std::string code = normalize_code(chars_.text(t.from, t.to));
        contour_cycle |= code == "G70" || code == "G71" || code == "G72" || code == "G73";
      } else if (t.kind == TokenKind::MCode) {
        return_jump |= normalize_code(chars_.text(t.from, t.to)) == "M99";
      }
    }
    for (std::size_t k = 0; k + 1 < tokens_.size(); ++k) {
      const RawToken& word = tokens_[k];
      const RawToken& value = tokens_[k + 1];
      if (value.kind != TokenKind::NumericValue) continue;
      bool names_block = false;
      if (word.kind == TokenKind::Keyword) {
        names_block = is_word(chars_, word, "GOTO");
      } else if (word.kind == TokenKind::Address) {
        names_block = ((contour_cycle || return_jump) && is_word(chars_, word, "P")) ||
                      (contour_cycle && is_word(chars_, word, "Q"));
      }
      if (!names_block) continue;
      const std::size_t from = chars_.byte(value.from);
      const std::size_t to = chars_.byte(value.to);
      if (auto number = read_number(line.substr(from, to - from))) found_.push_back({from, to, *number});
    }
    return found_;
  }

  bool too_dense() const { return too_dense_; }

 private:
  bool too_dense_ = false;
  LineChars chars_;
  std::vector<RawToken> tokens_;
  std::vector<Reference> found_;
};

// Reads whether a line, without its outer white space, is a Fanuc
// program-number line ("O1000", "O1000 (TITRE)") or holds only comments:
// neither takes an N number, which would turn the O into an address and
// number a block that holds nothing.
class FanucHeadings {
 public:
  bool unnumbered(std::string_view trimmed) {
    if (trimmed.empty() || (trimmed[0] != 'O' && trimmed[0] != 'o' && trimmed[0] != '(')) return false;
    chars_.assign(trimmed);
    tokens_.clear();
    tokenize_fanuc(chars_, tokens_, kMaxSourceWords + 1);
    if (tokens_.size() > kMaxSourceWords) return false;
    bool comment = false;
    for (const RawToken& t : tokens_) {
      if (t.kind == TokenKind::Comment) {
        comment = true;
      } else if (t.kind != TokenKind::Punctuation || chars_[t.from] != ';') {
        return t.kind == TokenKind::Label;
      }
    }
    return comment;
  }

 private:
  LineChars chars_;
  std::vector<RawToken> tokens_;
};

bool starts_with_semicolon(std::string_view line) {
  const std::string_view t = trim(line);
  return !t.empty() && t.front() == ';';
}

// The length in bytes of the white space at the start of `line`.
std::size_t leading_space(std::string_view line) { return line.size() - trim_start(line).size(); }

re2::StringPiece piece(std::string_view s) { return re2::StringPiece(s.data(), s.size()); }

void collect_targets(const RE2& jump, std::string_view text, std::unordered_set<std::uint64_t>& targets) {
  for_each_jump(jump, text, [&](std::string_view, std::string_view digits) -> std::optional<std::string> {
    if (auto number = read_number(digits)) targets.insert(*number);
    return std::nullopt;
  });
}

std::string replace_jumps(const RE2& jump, std::string_view line, const Map& map) {
  return for_each_jump(jump, line, [&](std::string_view keyword, std::string_view digits) -> std::optional<std::string> {
    auto number = read_number(digits);
    if (!number) return std::nullopt;
    auto found = map.find(*number);
    if (found == map.end()) return std::nullopt;
    std::string replacement(keyword);
    replacement += 'N';
    replacement += std::to_string(found->second);
    return replacement;
  });
}

// The line with its bare Fanuc references pointed at their new numbers.
std::string replace_fanuc_references(FanucReferences& fanuc, std::string line, const Map& map) {
  const std::vector<Reference>& found = fanuc.of(line);
  if (found.empty()) return line;
  std::string out;
  std::size_t copied = 0;
  for (const Reference& r : found) {
    auto target = map.find(r.number);
    if (target == map.end()) continue;
    out.append(line, copied, r.from - copied);
    out += std::to_string(target->second);
    copied = r.to;
  }
  if (copied == 0) return line;
  out.append(line, copied);
  return out;
}

// The lines joined with line feeds, with a final one when the source ends
// with a line ending, so that the last byte of a file is kept.
std::string join(const std::vector<std::string>& lines, std::string_view source) {
  std::size_t size = lines.size() + 1;
  for (const std::string& l : lines) size += l.size();
  std::string out;
  out.reserve(size);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k) out += '\n';
    out += lines[k];
  }
  if (!source.empty() && source.back() == '\n') out += '\n';
  return out;
}

constexpr std::uint64_t kLargestNumber = 0xFFFFFFFFull;

}  // namespace

std::unordered_set<std::uint64_t> collect_goto_targets(std::string_view text) {
  std::unordered_set<std::uint64_t> targets;
  collect_targets(expressions().jump, text, targets);
  return targets;
}

std::string replace_goto_target(std::string_view line, const Map& map) {
  return replace_jumps(expressions().jump, line, map);
}

Result<std::string> renumber_lines(std::string_view source, std::uint32_t start, std::uint32_t step) {
  if (Status size = check_source_size(source); !size) return error(size.error());
  const std::uint64_t increment = step == 0 ? 10 : step;
  std::uint64_t running = start == 0 ? 10 : start;
  const Expressions& re = expressions();
  const std::size_t line_count = count_lines(source);
  Map map;
  map.reserve(line_count);
  std::vector<std::string> lines;
  lines.reserve(line_count);
  std::optional<Error> failure;
  FanucHeadings headings;
  // A leader before the first "%" is no block: the control skips it.
  const std::size_t leader = leader_lines(source);
  for_each_line(source, [&](std::string_view line) {
    const std::string_view t = trim(line);
    if (lines.size() < leader || t.empty() || RE2::PartialMatch(piece(t), re.skip) || headings.unnumbered(t)) {
      lines.emplace_back(line);
      return true;
    }
    if (running > kLargestNumber) {
      failure = error("numéro de bloc trop grand : la ligne " + std::to_string(lines.size() + 1) + " recevrait N" +
                      std::to_string(running) + ", au-delà de 4294967295");
      return false;
    }
    const std::string number = std::to_string(running);
    re2::StringPiece digits;
    if (RE2::PartialMatch(piece(line), re.number, &digits))
      if (auto old = read_number(view(digits))) map.try_emplace(*old, static_cast<std::uint32_t>(running));
    re2::StringPiece strip[2];
    std::size_t lead;
    std::size_t rest;
    if (re.strip.Match(piece(line), 0, line.size(), RE2::ANCHOR_START, strip, 2)) {
      lead = strip[1].size();
      rest = strip[0].size();
    } else {
      lead = leading_space(line);
      rest = lead;
    }
    std::string out;
    out.reserve(line.size() + number.size() + 2);
    out.append(line.substr(0, lead));
    out += 'N';
    out += number;
    out += ' ';
    out.append(line.substr(rest));
    lines.push_back(std::move(out));
    running += increment;
    return true;
  });
  if (failure) return *failure;
  FanucReferences fanuc;
  for (std::size_t k = leader; k < lines.size(); ++k) {
    std::string& line = lines[k];
    if (starts_with_semicolon(line)) continue;
    line = replace_fanuc_references(fanuc, replace_jumps(re.jump, line, map), map);
    if (fanuc.too_dense()) return error(std::string(kTooManyWords));
  }
  return join(lines, source);
}

Result<std::string> remove_line_numbers(std::string_view source) {
  if (Status size = check_source_size(source); !size) return error(size.error());
  const Expressions& re = expressions();
  std::unordered_set<std::uint64_t> targets;
  collect_targets(re.jump, source, targets);
  FanucReferences fanuc;
  for_each_line(source, [&](std::string_view line) {
    for (const Reference& r : fanuc.of(line)) targets.insert(r.number);
    return !fanuc.too_dense();
  });
  if (fanuc.too_dense()) return error(std::string(kTooManyWords));
  std::vector<std::string> lines;
  lines.reserve(count_lines(source));
  for_each_line(source, [&](std::string_view line) {
    const std::string_view t = trim(line);
    re2::StringPiece digits;
    if (RE2::PartialMatch(piece(t), re.number, &digits)) {
      auto number = read_number(view(digits));
      if (number && targets.count(*number)) {
        lines.emplace_back(line);
        return;
      }
    }
    re2::StringPiece removed[2];
    if (!RE2::PartialMatch(piece(t), re.has_number) ||
        !re.remove.Match(piece(line), 0, line.size(), RE2::UNANCHORED, removed, 2)) {
      lines.emplace_back(line);
      return;
    }
    const std::size_t start = static_cast<std::size_t>(removed[0].data() - line.data());
    std::string out(line.substr(0, start));
    out.append(view(removed[1]));
    out.append(line.substr(start + removed[0].size()));
    lines.push_back(std::move(out));
  });
  return join(lines, source);
}

}  // namespace tornivex::parser

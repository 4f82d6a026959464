/*
 * Guesses a program's dialect by adding up points line by line: each line is trimmed, put in upper
 * case and given to fanuc_score and siemens_score, and the higher total wins. The helpers find
 * words by looking at the neighbouring characters, so that a letter inside a longer name does not
 * count. resolve_dialect tries an explicit name before falling back on this scoring.
 */
#include "parser/dialecte.h"

#include <array>
#include <charconv>

#include "core/ascii.h"
#include "parser/lignes.h"

namespace tornivex::parser {

std::string_view written_name(Dialect d) { return d == Dialect::Fanuc ? "fanuc" : "siemens840d"; }

namespace {

bool letter_at(std::string_view s, std::size_t i) { return i < s.size() && is_ascii_letter(static_cast<unsigned char>(s[i])); }
bool digit_at(std::string_view s, std::size_t i) { return i < s.size() && is_ascii_digit(static_cast<unsigned char>(s[i])); }

// Returns the index of the first non-digit from `i` on, or `i` itself when there is no digit;
// callers compare the two to tell whether a number is present.
std::size_t digits_from(std::string_view s, std::size_t i) {
  while (digit_at(s, i)) ++i;
  return i;
}

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// Whether some `letter` not after an ASCII letter satisfies `follows(index after it)`.
template <class Follows>
bool any_word(std::string_view u, char letter, Follows follows) {
  for (std::size_t i = u.find(letter); i != std::string_view::npos; i = u.find(letter, i + 1)) {
    if (i > 0 && letter_at(u, i - 1)) continue;
    if (follows(i + 1)) return true;
  }
  return false;
}

// A parenthesised comment block, after any block skips and N number.
bool is_comment_block(std::string_view u) {
  // For "/N10 (ROUGHING);" the slash, the number and the final semicolon are removed in turn, and
  // what is left begins and ends with a parenthesis.
  std::string_view r = u;
  while (!r.empty() && r.front() == '/') r.remove_prefix(1);
  if (r.size() >= 2 && r.front() == 'N' && digit_at(r, 1)) {
    r = trim_start(r.substr(digits_from(r, 1)));
  }
  if (r.empty() || r.front() != '(') return false;
  while (!r.empty() && r.back() == ';') r.remove_suffix(1);
  return !r.empty() && r.back() == ')';
}

// `t` is the trimmed line and `u` the same in upper case. Neither may be empty, since front and
// back are read without a check; score_dialect skips blank lines first.
unsigned fanuc_score(std::string_view t, std::string_view u) {
  unsigned f = 0;
  if (t == "%") f += 2;
  if (u.size() >= 2 && u[0] == 'O' && digit_at(u, 1)) f += 4;
  for (std::size_t i = u.find('#'); i != std::string_view::npos; i = u.find('#', i + 1)) {
    if (i + 1 < u.size() && (u[i + 1] == '[' || digit_at(u, i + 1))) {
      f += 3;
      // One variable is enough: a line full of them still adds only 3.
      break;
    }
  }
  // Exactly four digits: "T0101" counts, "T1" and "T12345" do not.
  if (any_word(u, 'T', [&](std::size_t j) { return digits_from(u, j) - j == 4; })) f += 3;
  if (contains(u, "M98") && contains(u, "P")) f += 2;
  if (contains(u, ",C") || contains(u, ",R")) f += 2;
  if (is_comment_block(u)) f += 2;
  // A single semicolon closing the line is an end of block: "G0 X10;" gives Fanuc 1 point. In "G0
  // X10 ;ROUGH" text follows it, so siemens_score gives 2 instead.
  if (u.back() == ';' && u.front() != ';' && u.find(';') == u.size() - 1) f += 1;
  if (contains(u, "IF[") || contains(u, "IF [") || contains(u, "WHILE[") || contains(u, "WHILE [")) f += 3;
  // Inch and metric input: the 840D has no G20 or G21.
  if (has_g_word(u, "G20") || has_g_word(u, "G21")) f += 3;
  // A subprogram's end: the 840D ends one with M17 or RET.
  if (has_g_word(u, "M99")) f += 2;
  for (std::string_view code : {"G98", "G99", "G71", "G72", "G73", "G76"})
    if (has_g_word(u, code)) f += 1;
  // U and W count when a number seems to follow; both on one line still add a single point.
  auto incremental = [&](std::size_t j) { return j < u.size() && (digit_at(u, j) || u[j] == '-' || u[j] == '.'); };
  if (any_word(u, 'U', incremental) || any_word(u, 'W', incremental)) f += 1;
  return f;
}

constexpr std::array<std::string_view, 20> kSiemensMarkers{
    "CYCLE", "DIAMON", "DIAMOF", "DIAM90", "GOTOF", "GOTOB", "ENDIF", "ENDWHILE", "MSG(", "DEF ",
    "PROC ", "LIMS",  "$P_",    "$AC_",   "$TC_",  "TRANS", "MCALL", "SUPA",     "CHF=", "RND=",
};

bool r_assignment(std::string_view u) {
  for (std::size_t i = u.find('R'); i != std::string_view::npos; i = u.find('R', i + 1)) {
    // The R must start a word: in "X10R2=5" it follows a digit and is passed over.
    if (i > 0 && (letter_at(u, i - 1) || digit_at(u, i - 1))) continue;
    std::size_t j = digits_from(u, i + 1);
    if (j == i + 1) continue;
    // The equals sign separates an assignment such as "R1 = 5" from a plain radius such as "R5".
    const std::string_view after = trim_start(u.substr(j));
    if (!after.empty() && after.front() == '=') return true;
  }
  return false;
}

unsigned siemens_score(std::string_view u) {
  unsigned s = 0;
  if (std::size_t semicolon = u.find(';'); semicolon != std::string_view::npos && !trim(u.substr(semicolon + 1)).empty())
    s += 2;
  if (contains(u, "T=\"") || contains(u, "T =\"")) s += 4;
  // Markers are sought anywhere in the line and each different one found adds 3, so a single line
  // can weigh heavily.
  for (std::string_view marker : kSiemensMarkers)
    if (contains(u, marker)) s += 3;
  if (r_assignment(u)) s += 3;
  if (has_g_word(u, "M17")) s += 2;
  if (has_g_word(u, "G95") || has_g_word(u, "G94")) s += 1;
  return s;
}

bool program_extension(const std::optional<std::string>& chemin) {
  if (!chemin) return false;
  // Only the text after the last dot counts, in any case: "part.mpf" matches, a path without a dot
  // does not.
  const std::size_t dot = chemin->rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = ascii::upper(std::string_view(*chemin).substr(dot + 1));
  return extension == "MPF" || extension == "SPF";
}

}  // namespace

bool has_g_word(std::string_view line, std::string_view code) {
  if (code.empty()) return false;
  std::uint32_t wanted = 0;
  const char* digits = code.data() + 1;
  // The whole rest of `code` must be read as a number, otherwise nothing can match.
  if (std::from_chars(digits, code.data() + code.size(), wanted).ptr != code.data() + code.size()) return false;
  const char letter = code[0];
  // The letter is compared as written, so both arguments must be in the same case; the scoring
  // passes upper case.
  for (std::size_t i = line.find(letter); i != std::string_view::npos; i = line.find(letter, i + 1)) {
    if (i > 0 && letter_at(line, i - 1)) continue;
    const std::size_t end = digits_from(line, i + 1);
    // Refuses a letter without digits and a decimal code: "G71.1" is not "G71".
    if (end == i + 1 || (end < line.size() && line[end] == '.')) continue;
    std::uint32_t value = 0;
    auto [ptr, ec] = std::from_chars(line.data() + i + 1, line.data() + end, value);
    // Numbers are compared, not text: "G098" matches "G98" but "G980" does not. A run of digits
    // too long for 32 bits is passed over.
    if (ec == std::errc() && value == wanted) return true;
  }
  return false;
}

Dialect score_dialect(std::string_view source, const std::optional<std::string>& chemin) {
  unsigned f = 0;
  // The file extension is a head start, not a decision: 6 Fanuc points against no other Siemens
  // point still win.
  unsigned s = program_extension(chemin) ? 5 : 0;
  std::size_t counted = 0;
  for_each_line(source, [&](std::string_view line) {
    // Blank lines use up the limit too, as they are counted before being skipped.
    if (++counted > 400) return false;
    const std::string_view t = trim(line);
    if (t.empty()) return true;
    const std::string upper = ascii::upper(t);
    f += fanuc_score(t, upper);
    s += siemens_score(upper);
    return true;
  });
  return f > s ? Dialect::Fanuc : Dialect::Siemens840d;
}

Dialect detect_dialect(std::string_view source, const std::optional<std::string>& chemin) {
  return score_dialect(source, chemin);
}

Dialect resolve_dialect(const std::optional<std::string>& dialect, std::string_view source,
                        const std::optional<std::string>& chemin) {
  if (dialect) {
    const std::string name = ascii::lower(trim(*dialect));
    if (name == "fanuc") return Dialect::Fanuc;
    if (name == "siemens" || name == "siemens840d") return Dialect::Siemens840d;
  }
  return score_dialect(source, chemin);
}

CodeSystem parse_code_system(const std::optional<std::string>& systeme) {
  if (!systeme) return CodeSystem::A;
  const std::string name = ascii::upper(trim(*systeme));
  if (name == "C") return CodeSystem::C;
  if (name == "B") return CodeSystem::B;
  return CodeSystem::A;
}

}  // namespace tornivex::parser

#include "ipc/corps_json.h"

#include "core/texte.h"

namespace tornivex::ipc {

namespace {

constexpr std::string_view kLoneSurrogate =
    "Le texte « {} » contient à la ligne {} une moitié isolée de paire UTF-16 (U+{}), qu'aucun texte UTF-8 ne peut "
    "contenir : supprimez ou retapez ce caractère";

// The value of the four hex digits at `i`, or -1.
int hex4(std::string_view s, std::size_t i) {
  if (i + 4 > s.size()) return -1;
  int v = 0;
  for (std::size_t k = i; k < i + 4; ++k) {
    const char c = s[k];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') d = (c | 0x20) - 'a' + 10;
    else return -1;
    v = v * 16 + d;
  }
  return v;
}

bool is_high(int v) { return v >= 0xD800 && v <= 0xDBFF; }
bool is_low(int v) { return v >= 0xDC00 && v <= 0xDFFF; }

// Whether some "\u" escape of the body may name a surrogate (a cheap test
// that skips the rewriting for nearly every body).
bool may_hold_surrogate(std::string_view body) {
  for (std::size_t i = body.find("\\u"); i != std::string_view::npos; i = body.find("\\u", i + 1))
    if (i + 2 < body.size() && (body[i + 2] | 0x20) == 'd') return true;
  return false;
}

// The body with each lone surrogate escape replaced by "\ufffd", listing
// where they stood. Outside strings the text is copied as it is: the JSON
// reader judges it afterwards.
std::string mend(std::string_view body, std::vector<LoneSurrogate>& replaced) {
  std::string out;
  out.reserve(body.size());
  std::size_t depth = 0;
  bool in_string = false;
  bool expect_key = false;  // the next string at depth 1 names an argument
  bool is_key = false;
  std::string key;      // the argument whose value is being read
  std::string reading;  // the key being read
  std::uint64_t line = 1;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (!in_string) {
      out += c;
      switch (c) {
        case '{': expect_key = ++depth == 1; break;
        case '[': ++depth; break;
        case '}': case ']': if (depth) --depth; break;
        case ',': expect_key = depth == 1; break;
        case '"':
          in_string = true;
          is_key = depth == 1 && expect_key;
          expect_key = false;
          reading.clear();
          line = 1;
          break;
        default: break;
      }
      continue;
    }
    if (c == '"') {
      in_string = false;
      if (is_key) key = reading;
      out += c;
      continue;
    }
    if (c != '\\' || i + 1 >= body.size()) {
      out += c;
      if (is_key) reading += c;
      continue;
    }
    const char next = body[i + 1];
    const int unit = next == 'u' ? hex4(body, i + 2) : -1;
    if (unit < 0) {
      if (next == 'n') ++line;
      out.append(body, i, 2);
      ++i;
      continue;
    }
    if (is_high(unit) && i + 12 <= body.size() && body.substr(i + 6, 2) == "\\u" && is_low(hex4(body, i + 8))) {
      out.append(body, i, 12);  // a whole pair
      i += 11;
      continue;
    }
    if (is_high(unit) || is_low(unit)) {
      out += "\\ufffd";
      replaced.push_back({key, line, static_cast<std::uint16_t>(unit)});
    } else {
      if (unit == '\n') ++line;
      out.append(body, i, 6);
    }
    i += 5;
  }
  return out;
}

std::string hex_text(std::uint16_t unit) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int k = 3; k >= 0; --k, unit >>= 4) text[k] = kDigits[unit & 0xF];
  return text;
}

}  // namespace

bool read_json_body(std::string_view body, nlohmann::json& value, std::vector<LoneSurrogate>& replaced) {
  replaced.clear();
  if (!may_hold_surrogate(body)) {
    value = nlohmann::json::parse(body, nullptr, false);
  } else {
    value = nlohmann::json::parse(mend(body, replaced), nullptr, false);
  }
  return !value.is_discarded();
}

std::optional<std::string> lone_surrogate_refusal(const std::vector<LoneSurrogate>& replaced, std::string_view key) {
  for (const LoneSurrogate& s : replaced)
    if (s.key == key) return texte::fill(kLoneSurrogate, {s.key, std::to_string(s.line), hex_text(s.unit)});
  return std::nullopt;
}

}  // namespace tornivex::ipc

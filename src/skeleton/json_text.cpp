/*
 * Reads JSON text by recursive descent into a `nlohmann::json` tree, and notes beside it the byte
 * range of each value and the keys that an object repeats. `parse_located` runs one `Parser`,
 * whose `value` looks at the next byte and hands over to the reader for that kind; `object` and
 * `array` call `value` again for what they hold. The readers share one cursor and one JSON
 * pointer, which names the value under way. The first failure becomes a message with line and
 * column through `at_position`, and false then travels up to the top.
 */
#include "skeleton/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace tornivex::skeleton {

namespace {

using Json = nlohmann::json;

// Counted in open brackets: the top object or array is at depth 1, so 128 nested ones pass and the
// 129th is refused. The readers call themselves for each level, so this also bounds the stack.
constexpr int kDepthLimit = 128;

// One instance serves one reading, as the cursor, pointer and message are not reset. It owns
// neither the text nor `out`, so both must outlive it.
class Parser {
 public:
  Parser(std::string_view text, LocatedJson& out) : text_(text), out_(out) {}

  bool parse() {
    skip_space();
    // The pointer is still empty here, so the span of the top value is stored under "".
    if (!value(out_.value, 0)) return false;
    skip_space();
    if (pos_ < text_.size()) return fail(pos_, "trailing characters");
    return true;
  }

  std::string message;

 private:
  bool fail(std::size_t offset, std::string_view what) {
    message = at_position(text_, offset, what);
    return false;
  }
  bool eof(std::string_view what) { return fail(text_.size(), what); }

  void skip_space() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  // White space must be skipped and `pointer_` extended before the call, since the span starts at
  // the cursor and is filed under that pointer.
  bool value(Json& out, int depth) {
    if (pos_ >= text_.size()) return eof("EOF while parsing a value");
    const std::size_t start = pos_;
    bool ok;
    switch (text_[pos_]) {
      case '{': ok = object(out, depth + 1); break;
      case '[': ok = array(out, depth + 1); break;
      case '"': {
        std::string s;
        ok = string(s);
        out = std::move(s);
        break;
      }
      case 't': ok = literal("true", out, Json(true)); break;
      case 'f': ok = literal("false", out, Json(false)); break;
      case 'n': ok = literal("null", out, Json(nullptr)); break;
      default:
        if (text_[pos_] == '-' || (text_[pos_] >= '0' && text_[pos_] <= '9'))
          ok = number(out);
        else
          return fail(pos_, "expected value");
    }
    // The readers stop just past their value, so its last byte is at `pos_ - 1`: `true` at offset
    // 5 gets {5, 8}. For a repeated key the later span replaces the earlier one, as the later
    // value does.
    if (ok) out_.spans[pointer_] = {start, pos_ - 1};
    return ok;
  }

  // A word cut short by the end of the text is told apart from a wrong one, which is reported at
  // its first wrong byte. What follows the word is left to the caller.
  bool literal(std::string_view word, Json& out, Json v) {
    for (char c : word) {
      if (pos_ >= text_.size()) return eof("EOF while parsing a value");
      if (text_[pos_] != c) return fail(pos_, "expected ident");
      ++pos_;
    }
    out = std::move(v);
    return true;
  }

  bool digits() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  // The grammar is walked first and the bytes converted afterwards, because `from_chars` alone
  // would take forms that JSON forbids, such as `.5` or `inf`.
  bool number(Json& out) {
    const std::size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    if (pos_ >= text_.size()) return eof("EOF while parsing a value");
    // A leading zero stands alone: of `012` just the 0 is taken, and the caller then refuses the
    // 1.
    if (text_[pos_] == '0') {
      ++pos_;
    } else if (!digits()) {
      return fail(pos_, "invalid number");
    }
    bool whole = true;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      whole = false;
      if (!digits()) return fail(pos_, "invalid number");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      whole = false;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) return fail(pos_, "invalid number");
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    // Unsigned reading keeps integers exact up to 18446744073709551615; one more overflows and
    // falls through to the float below. `1.0` and `1e2` are floats from the start.
    if (whole) {
      if (*first == '-') {
        std::int64_t n;
        if (std::from_chars(first, last, n).ec == std::errc()) {
          out = n;
          return true;
        }
      } else {
        std::uint64_t n;
        if (std::from_chars(first, last, n).ec == std::errc()) {
          out = n;
          return true;
        }
      }
    }
    // Integers beyond 64 bits are read as floats.
    double d;
    if (std::from_chars(first, last, d).ec != std::errc() || !std::isfinite(d))
      return fail(start, "number out of range");
    out = d;
    return true;
  }

  // Continuation bytes carry six bits each. For 0xE9, the shift by 6 leaves 3 and gives 0xC3, and
  // the low bits 0x29 give 0xA9.
  static void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  // Takes exactly four digits from the cursor, in either case: `00e9` builds 0, 0, 14, 233.
  bool hex4(char32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      if (pos_ >= text_.size()) return eof("EOF while parsing a string");
      const char c = text_[pos_];
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        return fail(pos_, "invalid escape");
      value = value * 16 + digit;
      ++pos_;
    }
    return true;
  }

  // The text is valid UTF-8 (checked by the caller), so bytes above 0x7F
  // are copied as they come.
  bool string(std::string& out) {
    ++pos_;  // opening quote
    while (true) {
      if (pos_ >= text_.size()) return eof("EOF while parsing a string");
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      // Without the cast, a signed `char` above 0x7F would be negative and pass for a control
      // character.
      if (static_cast<unsigned char>(c) < 0x20)
        return fail(pos_, "control character (\\u0000-\\u001F) found while parsing a string");
      if (c != '\\') {
        out += c;
        ++pos_;
        continue;
      }
      ++pos_;
      if (pos_ >= text_.size()) return eof("EOF while parsing a string");
      const char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          // The cursor is already past the `u`, so two back is the backslash.
          const std::size_t escape = pos_ - 2;
          char32_t unit;
          if (!hex4(unit)) return false;
          if (unit >= 0xDC00 && unit <= 0xDFFF) return fail(escape, "lone leading surrogate in hex escape");
          // A high surrogate must be followed at once by an escaped low one. For D83D and DE00:
          // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            char32_t low;
            if (text_.substr(pos_, 2) != "\\u") return fail(pos_, "unexpected end of hex escape");
            pos_ += 2;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail(pos_ - 1, "lone leading surrogate in hex escape");
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, unit);
          break;
        }
        default: return fail(pos_ - 1, "invalid escape");
      }
    }
  }

  bool object(Json& out, int depth) {
    if (depth > kDepthLimit) return fail(pos_, "recursion limit exceeded");
    ++pos_;
    out = Json::object();
    skip_space();
    // Handled before the loop, so that a `}` found there in place of a key can come only after a
    // comma.
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return true;
    }
    while (true) {
      skip_space();
      if (pos_ >= text_.size()) return eof("EOF while parsing an object");
      if (text_[pos_] != '"') return fail(pos_, text_[pos_] == '}' ? "trailing comma" : "key must be a string");
      std::string key;
      if (!string(key)) return false;
      const std::size_t key_close = pos_ - 1;
      skip_space();
      if (pos_ >= text_.size()) return eof("EOF while parsing an object");
      if (text_[pos_] != ':') return fail(pos_, "expected `:`");
      ++pos_;
      skip_space();
      // The old length is enough to take the segment off again. A failure returns without doing
      // so, as the reading ends there.
      const std::size_t mark = pointer_.size();
      append_pointer(pointer_, key);
      Json member;
      if (!value(member, depth)) return false;
      pointer_.resize(mark);
      // `emplace` leaves an existing entry alone and says so; the assignment below then lets the
      // later value win. `{"a":1,"a":2}` keeps 2 and lists `a` with offset 9, the closing quote of
      // the second key.
      auto [it, inserted] = out.emplace(key, Json());
      if (!inserted) out_.repeated[pointer_].emplace_back(key, key_close);
      it.value() = std::move(member);
      skip_space();
      if (pos_ >= text_.size()) return eof("EOF while parsing an object");
      if (text_[pos_] == '}') {
        ++pos_;
        return true;
      }
      if (text_[pos_] != ',') return fail(pos_, "expected `,` or `}`");
      ++pos_;
    }
  }

  bool array(Json& out, int depth) {
    if (depth > kDepthLimit) return fail(pos_, "recursion limit exceeded");
    ++pos_;
    out = Json::array();
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return true;
    }
    while (true) {
      skip_space();
      if (pos_ < text_.size() && text_[pos_] == ']') return fail(pos_, "trailing comma");
      const std::size_t mark = pointer_.size();
      pointer_ += '/';
      // The count of elements stored so far is the index of the one about to be read.
      pointer_ += std::to_string(out.size());
      Json element;
      if (!value(element, depth)) return false;
      pointer_.resize(mark);
      out.push_back(std::move(element));
      skip_space();
      if (pos_ >= text_.size()) return eof("EOF while parsing a list");
      if (text_[pos_] == ']') {
        ++pos_;
        return true;
      }
      if (text_[pos_] != ',') return fail(pos_, "expected `,` or `]`");
      ++pos_;
    }
  }

  std::string_view text_;
  LocatedJson& out_;
  std::size_t pos_ = 0;
  std::string pointer_;
};

}  // namespace

std::string at_position(std::string_view text, std::size_t offset, std::string_view message) {
  std::uint64_t line = 1;
  std::size_t line_start = 0;
  const std::size_t end = std::min(offset, text.size());
  for (std::size_t i = 0; i < end; ++i)
    if (text[i] == '\n') ++line, line_start = i + 1;
  // Columns count from 1; the end of the text stands just after its last byte.
  const std::uint64_t column = offset < text.size() ? offset - line_start + 1 : end - line_start;
  return std::string(message) + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// Without the escapes a key "a/b" would share its pointer with a member "b" inside "a". The key
// "a/b~c" is appended as "/a~1b~0c".
void append_pointer(std::string& pointer, std::string_view key) {
  pointer += '/';
  for (char c : key) {
    if (c == '~')
      pointer += "~0";
    else if (c == '/')
      pointer += "~1";
    else
      pointer += c;
  }
}

// On failure the partly filled tree and spans are dropped and just the message is returned. The
// offsets in the result count in `text`, so keep it for later messages.
Result<LocatedJson> parse_located(std::string_view text) {
  LocatedJson out;
  Parser parser(text, out);
  if (!parser.parse()) return error(parser.message);
  return out;
}

}  // namespace tornivex::skeleton

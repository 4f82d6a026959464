#include "json/writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tornivex::json {

void Writer::key(std::string_view name) {
  separate();
  append_string(out_, name);
  out_ += ':';
}

void Writer::null() {
  separate();
  out_ += "null";
}

void Writer::value(bool b) {
  separate();
  out_ += b ? "true" : "false";
}

void Writer::append_integer(std::uint64_t n) {
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  out_.append(buf, end);
}

void Writer::append_integer(std::int64_t n) {
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  out_.append(buf, end);
}

void Writer::value(double d) {
  separate();
  append_double(out_, d);
}

void Writer::value(std::string_view text) {
  separate();
  append_string(out_, text);
}

void Writer::value(const Point& p) {
  begin_array();
  for (double c : p) value(c);
  end_array();
}

// The layout follows the Ryu printer's rules: plain decimals while the
// decimal point lies within 16 digits of the first digit (and down to
// 0.00001), scientific notation ("1e20", "1.5e-7") beyond.
void append_double(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  // Shortest round-trip digits, as d.ddddde±x.
  char sci[32];
  char* end = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific).ptr;
  const char* p = sci;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  char digits[20];
  int n = 0;
  const char* e = std::find(p, static_cast<const char*>(end), 'e');
  for (const char* q = p; q < e; ++q)
    if (*q != '.') digits[n++] = *q;
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);

  const int kk = exponent + 1;  // position of the decimal point after the first digit
  if (n <= kk && kk <= 16) {
    out.append(digits, n);
    out.append(kk - n, '0');
    out += ".0";
  } else if (0 < kk && kk <= 16) {
    out.append(digits, kk);
    out += '.';
    out.append(digits + kk, n - kk);
  } else if (-5 < kk && kk <= 0) {
    out += "0.";
    out.append(-kk, '0');
    out.append(digits, n);
  } else {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits + 1, n - 1);
    }
    out += 'e';
    char buf[8];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, kk - 1).ptr);
  }
}

void append_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the pending stretch that needs no escape
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    out += '\\';
    switch (c) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '\b': out += 'b'; break;
      case '\t': out += 't'; break;
      case '\n': out += 'n'; break;
      case '\f': out += 'f'; break;
      case '\r': out += 'r'; break;
      default:
        out += "u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

}  // namespace tornivex::json

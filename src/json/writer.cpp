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

namespace {

// The values a program mostly holds: at most six decimals and below 1e9. At
// this size only one integer m can read back as a·10^6 (15 significant digits
// at most), so when m·10^-6 reads back exactly as a, m without its trailing
// zeros holds the shortest digits, written plain as the general case writes
// every value from 1e-5 to 1e16. Nothing when `a` is not of that kind.
char* write_short_decimal(char* p, double d) {
  const double a = std::fabs(d);
  const double m = std::nearbyint(a * 1e6);
  if (a < 1e-5 || a >= 1e9 || m / 1e6 != a) return nullptr;
  char digits[24];
  auto n = static_cast<std::size_t>(
      std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(m)).ptr - digits);
  std::size_t decimals = 6;
  while (decimals > 0 && digits[n - 1] == '0') {
    --n;
    --decimals;
  }
  if (d < 0) *p++ = '-';
  if (decimals == 0) {
    p = std::copy(digits, digits + n, p);
    *p++ = '.';
    *p++ = '0';
  } else if (n > decimals) {
    p = std::copy(digits, digits + n - decimals, p);
    *p++ = '.';
    p = std::copy(digits + n - decimals, digits + n, p);
  } else {
    *p++ = '0';
    *p++ = '.';
    p = std::fill_n(p, decimals - n, '0');
    p = std::copy(digits, digits + n, p);
  }
  return p;
}

}  // namespace

// The layout follows the Ryu printer's rules: plain decimals while the
// decimal point lies within 16 digits of the first digit (and down to
// 0.00001), scientific notation ("1e20", "1.5e-7") beyond.
char* write_double(char* out, double d) {
  if (!std::isfinite(d)) return std::copy_n("null", 4, out);
  if (d == 0) return std::signbit(d) ? std::copy_n("-0.0", 4, out) : std::copy_n("0.0", 3, out);
  if (char* end = write_short_decimal(out, d)) return end;

  // Shortest round-trip digits, as d.ddddde±x.
  char sci[32];
  char* end = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific).ptr;
  const char* p = sci;
  if (*p == '-') {
    *out++ = '-';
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
    out = std::copy_n(digits, n, out);
    out = std::fill_n(out, kk - n, '0');
    out = std::copy_n(".0", 2, out);
  } else if (0 < kk && kk <= 16) {
    out = std::copy_n(digits, kk, out);
    *out++ = '.';
    out = std::copy_n(digits + kk, n - kk, out);
  } else if (-5 < kk && kk <= 0) {
    out = std::copy_n("0.", 2, out);
    out = std::fill_n(out, -kk, '0');
    out = std::copy_n(digits, n, out);
  } else {
    *out++ = digits[0];
    if (n > 1) {
      *out++ = '.';
      out = std::copy_n(digits + 1, n - 1, out);
    }
    *out++ = 'e';
    out = std::to_chars(out, out + 8, kk - 1).ptr;
  }
  return out;
}

void append_double(std::string& out, double d) {
  char buf[kMaxDoubleText];
  out.append(buf, write_double(buf, d));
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

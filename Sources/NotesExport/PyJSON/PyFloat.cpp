#include "PyFloat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace ombel {

namespace {

// Long enough for "%.1f" of the largest double (309 integer digits) and for any shortest form.
constexpr std::size_t bufferSize = 400;

}  // namespace

double roundedToOneDecimal(double value) {
  if (!std::isfinite(value)) return value;
  const double magnitude = std::fabs(value);
  if (magnitude >= 0x1p52) return value;  // every double from 2^52 up is a whole number

  // The tenths of "%.1f": std::to_chars is locale-independent and, like glibc's printf, rounds the
  // exact binary value with ties to even. Below 2^52 they are fewer than 2^56.
  char buffer[bufferSize];
  const auto formatted = std::to_chars(buffer, buffer + bufferSize, magnitude, std::chars_format::fixed, 1);
  std::uint64_t tenths = 0;
  for (const char* digit = buffer; digit != formatted.ptr; ++digit)
    if (*digit != '.') tenths = tenths * 10 + static_cast<std::uint64_t>(*digit - '0');

  // The double nearest to tenths / 10, as strtod reads the text back. Up to 2^53 tenths both
  // operands are exact and the one division rounds correctly. Above, the result lies in
  // [2^49, 2^52], where doubles are 1/8, 1/4 or 1/2 apart: no fraction k/10 comes within 1/80 of a
  // midpoint between two of them, so the exact whole part plus the nearly exact k/10 rounds as the
  // exact sum does.
  const double rounded = tenths <= (std::uint64_t{1} << 53)
                             ? static_cast<double>(tenths) / 10
                             : static_cast<double>(tenths / 10) + static_cast<double>(tenths % 10) / 10;
  return std::copysign(rounded, value);  // "-0.0" reads back as -0.0
}

void appendPyFloatRepr(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  // The shortest round-trip digits in the form "-d.ddde+XX"; Python's repr places them by its own
  // rule, which differs from the shortest-text choice of std::to_chars.
  char buffer[bufferSize];
  const auto formatted = std::to_chars(buffer, buffer + bufferSize, value, std::chars_format::scientific);
  std::string_view text(buffer, formatted.ptr - buffer);
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  const std::size_t exponentAt = text.find('e');
  int exponent = 0;
  std::from_chars(text.data() + exponentAt + 1 + (text[exponentAt + 1] == '+'), text.data() + text.size(),
                  exponent);
  std::string digits(text.substr(0, exponentAt));
  if (digits.size() > 1) digits.erase(1, 1);  // the point after the first digit

  const int pointAt = exponent + 1;  // digits before the decimal point
  if (pointAt <= -4 || pointAt > 16) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exponent < 0 ? "e-" : "e+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  } else if (pointAt <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-pointAt), '0');
    out += digits;
  } else if (static_cast<std::size_t>(pointAt) >= digits.size()) {
    out += digits;
    out.append(pointAt - digits.size(), '0');
    out += ".0";
  } else {
    out.append(digits, 0, pointAt);
    out += '.';
    out.append(digits, pointAt);
  }
}

}  // namespace ombel

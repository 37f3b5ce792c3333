#include "PyFloat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace ombel {

namespace {

// Long enough for "%.1f" of the largest double (309 integer digits) and for any shortest form.
constexpr std::size_t bufferSize = 400;

}  // namespace

double roundedToOneDecimal(double value) {
  if (!std::isfinite(value)) return value;
  // std::to_chars is locale-independent and, like glibc's printf, rounds the exact binary value
  // with ties to even.
  char buffer[bufferSize];
  const auto formatted = std::to_chars(buffer, buffer + bufferSize, value, std::chars_format::fixed, 1);
  double rounded = 0;
  std::from_chars(buffer, formatted.ptr, rounded);
  return rounded;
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

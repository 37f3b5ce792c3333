// The float rules of the JSON writer: rounding to one decimal place and Python's repr of a float.
#pragma once

#include <string>

namespace ombel {

// The double that "%.1f" of `value` reads back as, formatted in the POSIX locale whatever the
// process locale is; NaN and the infinities come back unchanged.
double roundedToOneDecimal(double value);

// Appends repr(value) as Python 3 writes it: the shortest round-trip digits, fixed notation with at
// least one digit after the point for exponents from -4 to 15, exponent notation ("1e+16") outside;
// "nan", "inf" and "-inf" for the non-finite values.
void appendPyFloatRepr(std::string& out, double value);

}  // namespace ombel

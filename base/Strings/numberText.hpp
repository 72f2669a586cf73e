#pragma once

#include "base/Strings/rString.hpp"

// The "%g" text of a number (six significant digits, trailing zeros dropped, at least
// two exponent digits, "inf", "nan" with their signs), made by our own formatter, so
// that both builds write the same characters whatever the C library and its locale.
RString FormatGeneral(double value);

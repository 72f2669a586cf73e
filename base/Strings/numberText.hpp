#pragma once

#include "base/Strings/rString.hpp"

#include <cstdint>

// The "%g" text of a number (six significant digits, trailing zeros dropped, at least
// two exponent digits, "inf", "nan" with their signs), made by our own formatter, so
// that both builds write the same characters whatever the C library and its locale.
RString FormatGeneral(double value);
// The same text into a buffer, ended by a zero; answers its length. For the writers of
// long texts, which take a number's text without a string of its own.
int32_t FormatGeneral(double value, char (&text)[32]);

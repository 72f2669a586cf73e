#pragma once

// The decimal number at the start of a text after blanks, as the C library's atof reads
// one, but only in the decimal form: hexadecimal forms, "inf" and "nan" are not numbers
// here, so both builds read the same value from a file. 0 when the text does not begin
// with a number.
double LeadingDecimal(const char *text);

// The same, also giving the end of the number read (the text itself when there is none),
// so that a reader can go on after it.
double LeadingDecimal(const char *text, const char **end);

#pragma once
// Zero-terminated texts in byte streams, as command records and macro files hold names.

#include <cstdint>
#include <iosfwd>
#include <string>

// Writes the text and its zero byte (a null text as the empty one).
void WriteStreamString(const char *text, std::ostream &out);
// Reads up to and including a zero byte, at most size - 1 characters into the buffer,
// which is always terminated; the rest of a longer text is read and dropped. A stream
// that ends before the zero byte is left failed.
void ReadStreamString(int32_t size, std::istream &in, char *buffer);
// The same into a string of at most maxLength characters; false when the stream failed.
bool ReadStreamString(std::istream &in, int32_t maxLength, std::string &out);

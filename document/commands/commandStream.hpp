#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

class CICommand;

// A command stream (the ".act" files) holds records one after another with no header,
// count or terminator: each record is the type id (32-bit little-endian) followed by the
// command's own data as its Save writes it.

// Writes a marked command as one record (an action marker gives none; nor does a
// command of type id 0) and clears its mark. A command that is not marked is left alone.
void WriteMarkedCommand(CICommand *command, std::ostream &out);
// Writes the marked commands from first on, up to and including the first action
// marker met.
void SaveMarkedCommands(CICommand *first, std::ostream &out);
// Writes the marked commands from first to the chain's end.
void SaveAllMarkedCommands(CICommand *first, std::ostream &out);

// How many bytes remain to be read; INT64_MAX when the stream cannot tell, and 0 for a
// failed stream. Loaders bound the counts they read by it.
int64_t StreamBytesLeft(std::istream &in);

// The zero-terminated texts of records (names of selections, paths): the text and its
// zero byte.
void WriteStreamString(const char *text, std::ostream &out);
// Reads up to and including a zero byte, at most size - 1 characters into the buffer,
// which is always terminated; the rest of a longer text is read and dropped. A stream
// that ends before the zero byte is left failed, so the record reads as damaged.
void ReadStreamString(int32_t size, std::istream &in, char *buffer);
// The same into a string of at most maxLength characters; false when the stream failed.
bool ReadStreamString(std::istream &in, int32_t maxLength, std::string &out);

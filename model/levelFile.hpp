#pragma once

#include "model/objectData.hpp"

#include <cstdint>
#include <iosfwd>
#include <string>

// Tag headers of a level's tag list. The variable form is the byte 1, the name and a
// zero; the fixed form is the name in a 64-byte field padded with zeros (cut to 64).
// Both end with the u32 payload size. Names longer than ModelIo::MaxNameLength are
// cut, so that every header written reads back.
void WriteTagHeader(std::ostream &out, const char *name, uint32_t size, bool fixedName);
// Reads a header of either form, told apart by its first byte; false when the stream
// failed or ended, or the name is longer than a reader accepts.
bool ReadTagHeader(std::istream &in, std::string &name, uint32_t &size);
// A 64-byte name of the old tag block, cut at its first zero.
bool ReadTagName64(std::istream &in, std::string &name);
// Passes over tags until one whose name equals name without regard to case; true with
// its payload size and the stream at its payload, false once the stream failed or ended.
bool FindTag(std::istream &in, const char *name, uint32_t &size);

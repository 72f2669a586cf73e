#pragma once
// What the main frame checks in messages that other threads and other programs send it,
// before it acts on them. Any program on the desktop can find the frame and send it
// these messages, so nothing in them is trusted.

#include <cstddef>
#include <cstdint>
#include <string>

// The file name of a material request: the shared section holds a u32 byte length and
// that many bytes of data, which must hold a zero byte and a non-empty name before it.
// False (path untouched) when the section is too small for its length, the name is
// empty or it has no terminating zero within the data.
bool MaterialRequestPath(const uint8_t *section, size_t sectionSize, std::string &path);
// A material request names a ".qvmat" file (any case) with a name before the extension.
bool IsMaterialRequestName(const char *text);

// The status light shows four states (idle, update requested, model being written,
// viewer not connected); other values are ignored.
inline bool IsStatusLightState(uint64_t state) { return state <= 3; }

// The entries of a stored short-cut table: 6-byte accelerator records; a size that is
// not a whole number of records, or none, gives 0 (the default table stays).
int32_t StoredAcceleratorCount(size_t bytes);

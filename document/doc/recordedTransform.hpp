#pragma once
// The recorded transform file (".trn"): exactly 64 bytes, the 16 floats of the matrix as
// 32-bit IEEE values, little-endian, row by row (X axis, Y axis, Z axis, translation), no
// header.

#include <cstddef>

inline constexpr size_t RecordedTransformSize = 64;

// The matrix of a file's bytes: false, leaving the matrix as it was, unless the bytes are
// exactly 64 and every value is finite.
bool ParseRecordedTransform(const void *data, size_t size, float matrix[4][4]);
void FormatRecordedTransform(const float matrix[4][4], char bytes[RecordedTransformSize]);

// Reads a file; false, leaving the matrix as it was, when it cannot be read or its bytes
// do not parse.
bool ReadRecordedTransform(const char *path, float matrix[4][4]);
// Writes a temporary file beside the path and then gives it the path's name, so that a
// failed write leaves an older file as it was. False when the file cannot be written.
bool WriteRecordedTransform(const char *path, const float matrix[4][4]);

// Reading and writing the recorded transform file.
#include "document/doc/recordedTransform.hpp"

#include "model/binaryStream.hpp"
#include "platform/fileIo.hpp"

#include <cmath>
#include <string>

// Converts a 4 by 4 matrix to and from a file of sixteen 4-byte floats, row by row, so value 6
// lies at byte 24 and is matrix[1][2]. Reading accepts only the exact size and finite numbers, and
// fills the caller's matrix after all sixteen have passed, so a failure leaves it untouched.
bool ParseRecordedTransform(const void *data, size_t size, float matrix[4][4])
{
  if (size != RecordedTransformSize) return false;
  const char *bytes = static_cast<const char *>(data);
  float values[16];
  for (int32_t i = 0; i < 16; ++i)
  {
    values[i] = ModelIo::LoadF32(bytes + 4 * i);
    if (!std::isfinite(values[i])) return false;
  }
  for (int32_t i = 0; i < 16; ++i) matrix[i / 4][i % 4] = values[i];
  return true;
}

void FormatRecordedTransform(const float matrix[4][4], char bytes[RecordedTransformSize])
{
  for (int32_t i = 0; i < 16; ++i) ModelIo::StoreF32(bytes + 4 * i, matrix[i / 4][i % 4]);
}

bool ReadRecordedTransform(const char *path, float matrix[4][4])
{
  Platform::FileHandle file = Platform::OpenFileRead(path);
  if (file == Platform::InvalidFile) return false;
  // One byte more than the form holds tells a longer file from a whole one.
  char bytes[RecordedTransformSize + 1];
  int64_t got = Platform::ReadFileAt(file, 0, bytes, sizeof bytes);
  Platform::CloseFile(file);
  // The sign is tested before the cast, since a negative result would become a huge size.
  return got >= 0 && ParseRecordedTransform(bytes, size_t(got), matrix);
}

bool WriteRecordedTransform(const char *path, const float matrix[4][4])
{
  char bytes[RecordedTransformSize];
  FormatRecordedTransform(matrix, bytes);
  // The data goes to a file beside the target, which is itself replaced only once the new one is
  // complete.
  std::string temporary = std::string(path) + ".tmp";
  Platform::FileHandle file = Platform::OpenFileWrite(temporary.c_str());
  if (file == Platform::InvalidFile) return false;
  bool ok = Platform::WriteFileData(file, bytes, sizeof bytes) == int64_t(sizeof bytes) && Platform::FlushFile(file);
  // Closing comes first in the expression so that it also runs after a failed write, and the move
  // needs the file closed.
  ok = Platform::CloseFile(file) && ok;
  ok = ok && Platform::MoveFileOver(temporary.c_str(), path);
  if (!ok) Platform::RemoveFileAt(temporary.c_str());
  return ok;
}

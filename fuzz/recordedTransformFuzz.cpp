// Reads arbitrary bytes as a recorded transform file: only exactly 64 bytes of finite
// values are taken, the matrix is left alone otherwise, and what is taken writes back to
// the same bytes.
#include "document/doc/recordedTransform.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  float matrix[4][4];
  for (int32_t i = 0; i < 16; ++i) matrix[i / 4][i % 4] = 7;
  bool taken = ParseRecordedTransform(data, size, matrix);
  if (!taken)
  {
    // A whole-sized file is refused only for a value that is not finite.
    bool finite = size == RecordedTransformSize;
    for (size_t i = 0; finite && i < 16; ++i)
    {
      float v;
      std::memcpy(&v, data + 4 * i, 4);
      finite = std::isfinite(v);
    }
    if (finite) std::abort();
    for (int32_t i = 0; i < 16; ++i)
      if (matrix[i / 4][i % 4] != 7) std::abort();
    return 0;
  }
  if (size != RecordedTransformSize) std::abort();
  char bytes[RecordedTransformSize];
  FormatRecordedTransform(matrix, bytes);
  if (std::memcmp(bytes, data, RecordedTransformSize) != 0) std::abort();
  return 0;
}

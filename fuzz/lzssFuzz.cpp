// Feeds arbitrary bytes to every LZSS decoder: none may crash, and they must agree on
// whether the block is sound and on its bytes. A sound block must also survive a
// round trip through the encoder.
#include "base/QStream/lzss.hpp"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 2) return 0;
  // The first two bytes choose the unpacked size, up to 64 KiB.
  QFileSize n = QFileSize(data[0]) | QFileSize(data[1]) << 8;
  data += 2;
  size -= 2;

  std::vector<unsigned char> memory(n), stream(n);
  bool memoryOk = LzssDecode(data, size, memory.data(), n);
  QIStrStream in(data, QFileSize(size));
  bool streamOk = LzssDecode(in, stream.data(), n);
  QIStrStream in2(data, QFileSize(size));
  QOStrStream out;
  bool toStreamOk = LzssDecode(in2, out, n);
  QIStrStream in3(data, QFileSize(size));
  LzssSkip(in3, n);

  if (memoryOk != streamOk || memoryOk != toStreamOk) std::abort();
  if (!memoryOk) return 0;
  if (memory != stream || out.GetWrittenSize() != n || (n != 0 && std::memcmp(out.GetData(), memory.data(), n) != 0))
    std::abort();

  static LzssEncoder encoder;
  QOStrStream coded;
  encoder.Encode(coded, memory.data(), n);
  std::vector<unsigned char> again(n);
  if (!LzssDecode(coded.GetData(), coded.GetWrittenSize(), again.data(), n) || again != memory) std::abort();
  return 0;
}

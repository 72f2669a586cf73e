// Reads arbitrary bytes through the serialiser's load operations in an order the data
// itself chooses: truncated strings, compact integers and compressed blocks must end as
// errors, never as a crash or an endless loop.
#include "base/QStream/serializeBin.hpp"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  QIStrStream in(data, QFileSize(size));
  SerializeBinStream load(&in);
  load.CheckSignature();
  std::vector<unsigned char> block;
  for (int steps = 0; steps < 1000 && !in.Eof(); ++steps)
  {
    int op = in.Get();
    if (op < 0) break;
    uint32_t value = 0;
    switch (op % 8)
    {
    case 0: load.TransferCompact(value); break;
    case 1:
    {
      BankedRString text;
      load.TransferString(text);
      RString plain;
      load.TransferString(plain);
      break;
    }
    case 2: load.LoadInt(); break;
    case 3:
    case 4:
    {
      // A compressed block of a size the data gives, at most 64 KiB.
      load.TransferCompact(value);
      value &= 0xFFFF;
      block.resize(value);
      if (op % 8 == 3) load.TransferBinary(block.data(), value, true);
      else load.SkipCompressed(value, true);
      break;
    }
    case 5:
      load.TransferCompact(value);
      load.Skip(value);
      break;
    case 6:
    {
      char item = 0;
      load.Transfer(item);
      break;
    }
    case 7: load.SeekG(load.TellG()); break;
    }
    // An error ends nothing but this item: the next one reads on.
    load.SetError(SerializeBinStream::EOK);
  }
  return 0;
}

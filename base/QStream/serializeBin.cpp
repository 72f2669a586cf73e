#include "base/QStream/serializeBin.hpp"

#include "base/QStream/lzss.hpp"
#include "platform/perThread.hpp"

#include <algorithm>
#include <memory>

namespace
{
// Loaded strings collect here; the first 4096 bytes need no heap.
class TextCollector
{
  char _local[4096];
  AutoArray<char> _more;
  int32_t _length = 0;

public:
  void Add(char c)
  {
    if (_length < int32_t(sizeof(_local))) _local[_length] = c;
    else
    {
      if (_more.Size() == 0)
        for (char k : _local) _more.Add(k);
      _more.Add(c);
    }
    ++_length;
  }
  RString Text() const
  {
    return _length <= int32_t(sizeof(_local)) ? RString(_local, _length) : RString(_more.Data(), _length);
  }
};
} // namespace

void SerializeBinStream::TransferCompact(uint32_t &value)
{
  if (_out)
  {
    uint32_t v = value;
    while (v >= 0x80)
    {
      _out->Put(char((v & 0x7F) | 0x80));
      v >>= 7;
    }
    _out->Put(char(v));
    return;
  }
  value = 0;
  if (_error != EOK) return;
  uint32_t result = 0;
  // At most the 5 bytes a 32-bit value takes; a value whose last byte is missing is
  // damaged data, not an endless run of high bits.
  for (int shift = 0; shift < 35; shift += 7)
  {
    int c = _in->Get();
    if (c < 0)
    {
      _error = LSStructure;
      return;
    }
    result |= uint32_t(c & 0x7F) << (shift & 31);
    if (!(c & 0x80))
    {
      value = result;
      return;
    }
  }
  _error = LSStructure;
}

bool SerializeBinStream::TransferText(const char *saved, int32_t length, RString &loaded, bool stopAtFF)
{
  if (_out)
  {
    _out->Write(saved, QFileSize(length + 1));
    return true;
  }
  TextCollector collected;
  for (;;)
  {
    int c = _in->Get();
    if (c == 0 || (stopAtFF && (c < 0 || c == 0xFF))) break;
    if (c < 0) return false;
    collected.Add(char(c));
  }
  loaded = collected.Text();
  return true;
}

void SerializeBinStream::TransferString(BankedRString &text)
{
  RString loaded;
  if (!TransferText(text.Data(), text.GetLength(), loaded, false))
  {
    // The data ends inside the text: damaged data, not a reason to stop.
    _error = LSStructure;
    text = BankedRString();
  }
  else if (_in) text = BankedRString(loaded);
}

void SerializeBinStream::TransferString(RString &text)
{
  RString loaded;
  TransferText(text.Data(), text.GetLength(), loaded, true);
  if (_in) text = loaded;
}

int32_t SerializeBinStream::LoadInt()
{
  DiagAssert(_in);
  int32_t value = 0;
  _in->Read(&value, 4);
  return value;
}

void SerializeBinStream::SaveInt(int32_t value)
{
  DiagAssert(_out);
  _out->Write(&value, 4);
}

void SerializeBinStream::SaveByte(uint8_t value)
{
  DiagAssert(_out);
  _out->Put(char(value));
}

QFileSize SerializeBinStream::TellG() const
{
  if (!_in)
  {
    DiagFatal("File is not readable");
    return 0;
  }
  return _in->tellg();
}

QFileSize SerializeBinStream::TellP() const
{
  if (!_out)
  {
    DiagFatal("File is not writeable");
    return 0;
  }
  return _out->TellP();
}

void SerializeBinStream::SeekG(QFileSize pos)
{
  if (!_in)
  {
    DiagFatal("Cannot SeekG on output stream");
    return;
  }
  _in->SeekG(pos);
}

void SerializeBinStream::SeekP(QFileSize pos)
{
  if (!_out)
  {
    DiagFatal("Cannot SeekP on input stream");
    return;
  }
  _out->SeekP(pos);
}

void SerializeBinStream::PreRead()
{
  if (_in) _in->PreReadSequential(1024);
}

QFileSize SerializeBinStream::ReserveOffset()
{
  DiagAssert(_out);
  QFileSize pos = TellP();
  SaveInt(-1);
  return pos;
}

void SerializeBinStream::PatchOffset(QFileSize placeholder)
{
  WriteIntAt(placeholder, int32_t(TellP()));
}

void SerializeBinStream::WriteIntAt(QFileSize pos, int32_t value)
{
  QFileSize back = TellP();
  SeekP(pos);
  SaveInt(value);
  SeekP(back);
}

bool SerializeBinStream::CheckSignature()
{
  uint32_t value = Signature;
  if (_out)
  {
    _out->Write(&value, 4);
    _version = int32_t(value);
    return true;
  }
  QFileSize got = _in->Read(&value, 4);
  _version = int32_t(value);
  // An empty or cut file leaves the preset in place: that is no signature, and a file
  // without one must not pass as a good one.
  return got == 4 && value == Signature;
}

void SerializeBinStream::TransferBinary(void *data, QFileSize n, bool compressed)
{
  if (!compressed) Transfer(data, n);
  else if (_out) SaveCompressed(data, n);
  else LoadCompressed(data, n);
}

void SerializeBinStream::SaveCompressed(const void *data, QFileSize n)
{
  DiagAssert(_out);
  if (n < MinCompressed)
  {
    _out->Write(data, n);
    return;
  }
  // The encoder's state is large; one per thread serves every block. Late in a thread's
  // exit there is none left, and a passing one does.
  LzssEncoder *encoder = Platform::PerThread<LzssEncoder>();
  std::unique_ptr<LzssEncoder> passing;
  if (!encoder) encoder = (passing = std::make_unique<LzssEncoder>()).get();
  encoder->Encode(*_out, data, n);
}

void SerializeBinStream::SaveCompressedFrom(const QOStream &memory, bool compressed)
{
  if (compressed) SaveCompressed(memory.GetData(), memory.GetWrittenSize());
  else _out->Write(memory.GetData(), memory.GetWrittenSize());
}

void SerializeBinStream::LoadCompressed(void *data, QFileSize n)
{
  DiagAssert(_in);
  if (n < MinCompressed)
  {
    _in->Read(data, n);
    return;
  }
  if (!LzssDecode(*_in, data, n)) _error = LSBadFile;
}

void SerializeBinStream::Skip(QFileSize n)
{
  DiagAssert(_in);
  _in->SeekG(QFileSize(std::min<uint64_t>(uint64_t(_in->tellg()) + n, 0xFFFFFFFFu)));
}

void SerializeBinStream::SkipCompressed(QFileSize n, bool compressed)
{
  DiagAssert(_in);
  if (compressed && n >= MinCompressed)
  {
    if (!LzssSkip(*_in, n)) _error = LSBadFile;
  }
  else Skip(n);
}

#include "base/QStream/lzss.hpp"

#include "base/Debugging/perfLog.hpp"

#include <cstring>

namespace
{
constexpr int RingSize = 4096;
constexpr int RingStart = RingSize - 18;

// Compressed bytes from memory; -1 past the end.
struct MemorySource
{
  const unsigned char *at;
  const unsigned char *end;
  int Next() { return at < end ? *at++ : -1; }
};

// Compressed bytes from a stream; -1 at its end.
struct StreamSource
{
  QIStream &in;
  int Next() { return in.Get(); }
};

uint32_t SumOf(const unsigned char *bytes, QFileSize n)
{
  uint32_t sum = 0;
  for (QFileSize i = 0; i < n; ++i) sum += bytes[i];
  return sum;
}

// Reads the next item: 1 for a literal (its byte in b0), 0 for a match (its two bytes),
// -1 when the data ends. The flag byte of each group is read as its first item needs it.
template <class Source>
int NextItem(Source &source, unsigned &flags, int &b0, int &b1)
{
  flags >>= 1;
  if (!(flags & 0x100))
  {
    int c = source.Next();
    if (c < 0) return -1;
    flags = unsigned(c) | 0xFF00;
  }
  b0 = source.Next();
  if (b0 < 0) return -1;
  if (flags & 1) return 1;
  b1 = source.Next();
  return b1 < 0 ? -1 : 0;
}

template <class Source>
bool ReadSum(Source &source, uint32_t *sum)
{
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
  {
    int c = source.Next();
    if (c < 0) return false;
    value |= uint32_t(c) << (8 * i);
  }
  *sum = value;
  return true;
}

// Decodes straight into the destination: the window is the output itself, and a match
// that reaches back before the first byte finds the window's initial content there
// (spaces, and zeros in the 18 places the first bytes will take).
template <class Source>
bool DecodeToMemory(Source &source, unsigned char *out, QFileSize n)
{
  QFileSize k = 0;
  unsigned flags = 0;
  while (k < n)
  {
    int b0, b1 = 0;
    int item = NextItem(source, flags, b0, b1);
    if (item < 0) return false;
    if (item == 1)
    {
      out[k++] = (unsigned char)b0;
      continue;
    }
    QFileSize length = QFileSize(b1 & 0x0F) + 3;
    if (n - k < length) return false;
    QFileSize distance = QFileSize(b0) | (QFileSize(b1 & 0xF0) << 4);
    if (distance == 0) distance = RingSize;
    unsigned char *to = out + k;
    if (distance <= k)
    {
      const unsigned char *from = to - distance;
      if (distance >= 18 && n - k >= 18)
      {
        // Fixed-size copies of the longest match: the bytes past this match are written
        // again by the items that follow.
        std::memcpy(to, from, 16);
        std::memcpy(to + 16, from + 16, 2);
      }
      else if (distance >= length) std::memcpy(to, from, length);
      else
        for (QFileSize j = 0; j < length; ++j) to[j] = from[j];
    }
    else
    {
      for (QFileSize j = 0; j < length; ++j)
      {
        int64_t at = int64_t(k) + j - distance;
        to[j] = at >= 0 ? out[at] : (RingStart + at >= 0 ? ' ' : 0);
      }
    }
    k += length;
  }
  uint32_t sum;
  if (!ReadSum(source, &sum)) return false;
  return sum == SumOf(out, n);
}

// Decodes through a ring, handing each byte to the sink. Without `checkOverflow` a
// match is taken whole even where it passes the end, as the skipping decoder does.
template <class Sink>
bool DecodeThroughRing(QIStream &in, QFileSize n, bool checkOverflow, Sink sink)
{
  unsigned char ring[RingSize];
  std::memset(ring, ' ', RingStart);
  std::memset(ring + RingStart, 0, RingSize - RingStart);
  StreamSource source{in};
  unsigned r = RingStart;
  uint32_t sum = 0;
  unsigned flags = 0;
  int64_t remaining = n;
  while (remaining > 0)
  {
    int b0, b1 = 0;
    int item = NextItem(source, flags, b0, b1);
    if (item < 0) return false;
    if (item == 1)
    {
      unsigned char c = (unsigned char)b0;
      sink(c);
      ring[r] = c;
      r = (r + 1) & (RingSize - 1);
      sum += c;
      --remaining;
      continue;
    }
    int length = (b1 & 0x0F) + 3;
    if (checkOverflow && remaining < length) return false;
    unsigned i = r - (unsigned(b0) | (unsigned(b1 & 0xF0) << 4));
    for (int j = 0; j < length; ++j)
    {
      unsigned char c = ring[i & (RingSize - 1)];
      sink(c);
      ring[r] = c;
      r = (r + 1) & (RingSize - 1);
      ++i;
      sum += c;
    }
    remaining -= length;
  }
  uint32_t stored;
  if (!ReadSum(source, &stored)) return false;
  return stored == sum;
}
// Adds a successful decode's time to the decoder's "ssDec" counter, while that counter
// is timed; otherwise it costs one test.
class DecodeTiming
{
  PerfCounter &_counter;
  bool _timed;
  int64_t _start;

public:
  explicit DecodeTiming(PerfCounter &counter)
      : _counter(counter), _timed(counter.IsTimed()), _start(_timed ? PerfTimerTicks() : 0)
  {
  }
  bool Done(bool decoded)
  {
    if (decoded && _timed) _counter.Add(int32_t((PerfTimerTicks() - _start) >> 4));
    return decoded;
  }
};

#define LZSS_DECODE_COUNTER(name) static PerfCounter name(GPerfTiming, "ssDec", "other", PerfTimerScale())
} // namespace

bool LzssDecode(const void *source, size_t sourceSize, void *destination, QFileSize n)
{
  if (n < 1) return true;
  LZSS_DECODE_COUNTER(counter);
  DecodeTiming timing(counter);
  const unsigned char *bytes = static_cast<const unsigned char *>(source);
  MemorySource from{bytes, bytes + sourceSize};
  return timing.Done(DecodeToMemory(from, static_cast<unsigned char *>(destination), n));
}

bool LzssDecode(QIStream &in, void *destination, QFileSize n)
{
  if (n < 1) return true;
  if (in.Fail()) return false;
  LZSS_DECODE_COUNTER(counter);
  DecodeTiming timing(counter);
  StreamSource from{in};
  return timing.Done(DecodeToMemory(from, static_cast<unsigned char *>(destination), n) && !in.Fail());
}

bool LzssDecode(QIStream &in, QOStream &out, QFileSize n)
{
  if (n < 1) return true;
  if (in.Fail()) return false;
  LZSS_DECODE_COUNTER(counter);
  DecodeTiming timing(counter);
  return timing.Done(DecodeThroughRing(in, n, true, [&out](unsigned char c) { out.Put(char(c)); }) && !in.Fail());
}

bool LzssSkip(QIStream &in, QFileSize n)
{
  if (n < 1) return true;
  if (in.Fail()) return false;
  LZSS_DECODE_COUNTER(counter);
  DecodeTiming timing(counter);
  return timing.Done(DecodeThroughRing(in, n, false, [](unsigned char) {}) && !in.Fail());
}

void LzssEncoder::InitTree()
{
  for (int i = N + 1; i <= N + 256; ++i) _right[i] = Nil;
  for (int i = 0; i < N; ++i) _parent[i] = Nil;
}

void LzssEncoder::InsertNode(int r)
{
  int cmp = 1;
  const unsigned char *key = &_text[r];
  int p = N + 1 + key[0];
  _right[r] = _left[r] = Nil;
  _matchLength = 0;
  for (;;)
  {
    if (cmp >= 0)
    {
      if (_right[p] != Nil) p = _right[p];
      else
      {
        _right[p] = r;
        _parent[r] = p;
        return;
      }
    }
    else
    {
      if (_left[p] != Nil) p = _left[p];
      else
      {
        _left[p] = r;
        _parent[r] = p;
        return;
      }
    }
    int i;
    for (i = 1; i < F; ++i)
      if ((cmp = key[i] - _text[p + i]) != 0) break;
    if (i > _matchLength)
    {
      _matchPosition = p;
      if ((_matchLength = i) >= F) break;
    }
  }
  // An equal string: the new position takes the old one's place in the tree.
  _parent[r] = _parent[p];
  _left[r] = _left[p];
  _right[r] = _right[p];
  _parent[_left[p]] = r;
  _parent[_right[p]] = r;
  if (_right[_parent[p]] == p) _right[_parent[p]] = r;
  else _left[_parent[p]] = r;
  _parent[p] = Nil;
}

void LzssEncoder::DeleteNode(int p)
{
  if (_parent[p] == Nil) return;
  int q;
  if (_right[p] == Nil) q = _left[p];
  else if (_left[p] == Nil) q = _right[p];
  else
  {
    q = _left[p];
    if (_right[q] != Nil)
    {
      do q = _right[q];
      while (_right[q] != Nil);
      _right[_parent[q]] = _left[q];
      _parent[_left[q]] = _parent[q];
      _left[q] = _left[p];
      _parent[_left[p]] = q;
    }
    _right[q] = _right[p];
    _parent[_right[p]] = q;
  }
  _parent[q] = _parent[p];
  if (_right[_parent[p]] == p) _right[_parent[p]] = q;
  else _left[_parent[p]] = q;
  _parent[p] = Nil;
}

void LzssEncoder::Encode(QOStream &out, QIStream &in)
{
  QFileSize origLen = in.Rest();
  if (origLen == 0) return;
  InitTree();
  std::memset(_text, ' ', N - F);
  // Places the input has not reached yet hold zeros, so the same input always gives the
  // same matches whatever an earlier block left in the state.
  std::memset(_text + N - F, 0, F);
  std::memset(_text + N, ' ', F - 1);
  _matchPosition = 0;
  _matchLength = 0;

  int s = 0;
  int r = N - F;
  uint32_t checksum = 0;
  unsigned char code[17];
  code[0] = 0;
  int codePtr = 1;
  unsigned mask = 1;

  int len = 0;
  for (; len < F; ++len)
  {
    int c = in.Get();
    if (c < 0) break;
    _text[r + len] = (unsigned char)c;
    checksum += unsigned(c);
  }
  QFileSize textSize = QFileSize(len);
  DiagAssert(textSize != 0);
  for (int i = 1; i <= F; ++i) InsertNode(r - i);
  InsertNode(r);
  do
  {
    if (_matchLength > len) _matchLength = len;
    if (_matchLength <= Threshold)
    {
      _matchLength = 1;
      code[0] |= (unsigned char)mask;
      code[codePtr++] = _text[r];
    }
    else
    {
      unsigned distance = unsigned(r - _matchPosition) & (N - 1);
      code[codePtr++] = (unsigned char)(distance & 0xFF);
      code[codePtr++] = (unsigned char)(((distance >> 4) & 0xF0) | unsigned(_matchLength - (Threshold + 1)));
    }
    mask <<= 1;
    if (mask == 0x100)
    {
      out.Write(code, QFileSize(codePtr));
      code[0] = 0;
      codePtr = 1;
      mask = 1;
    }
    int last = _matchLength;
    int i = 0;
    for (; i < last; ++i)
    {
      int c = in.Get();
      if (c < 0) break;
      DeleteNode(s);
      checksum += unsigned(c);
      _text[s] = (unsigned char)c;
      if (s < F - 1) _text[s + N] = (unsigned char)c;
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      InsertNode(r);
    }
    textSize += QFileSize(i);
    while (i++ < last)
    {
      DeleteNode(s);
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      if (--len) InsertNode(r);
    }
  } while (len > 0);
  DiagAssert(textSize == origLen);
  if (codePtr > 1) out.Write(code, QFileSize(codePtr));
  unsigned char sum[4] = {(unsigned char)checksum, (unsigned char)(checksum >> 8), (unsigned char)(checksum >> 16),
                          (unsigned char)(checksum >> 24)};
  out.Write(sum, 4);
  DiagAssert(in.tellg() == origLen);
}

void LzssEncoder::Encode(QOStream &out, const void *data, QFileSize count)
{
  QIStrStream in(data, count);
  Encode(out, in);
}

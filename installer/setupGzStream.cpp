// The gzip reading stream over another input stream.
#include "installer/setupGzStream.hpp"

#include <zlib.h>

#include <cstring>
#include <vector>

struct QIGzStream::State
{
  enum Mode
  {
    Start,    // nothing read yet
    Inflate,  // inside a member's deflate data
    Direct,   // not gzip data: passed through
    End,
    Error
  };

  std::unique_ptr<QIStream> inner;
  z_stream z{};
  bool zReady = false;
  std::vector<unsigned char> input = std::vector<unsigned char>(InputSize);
  Mode mode = Start;
  uLong crc = 0;
  uint64_t produced = 0;

  // Refills the input when it is used up; false at the end of the inner data or on its
  // read error (which turns the stream to Error).
  bool Fill()
  {
    if (z.avail_in > 0) return true;
    QFileSize got = inner->Read(input.data(), InputSize);
    if (inner->GetError() != LSOK)
    {
      mode = Error;
      return false;
    }
    z.next_in = input.data();
    z.avail_in = got;
    return got > 0;
  }

  // The next input byte, or -1.
  int NextByte()
  {
    if (!Fill()) return -1;
    --z.avail_in;
    return *z.next_in++;
  }

  bool Skip(uint32_t n)
  {
    for (; n > 0; --n)
      if (NextByte() < 0) return false;
    return true;
  }

  bool SkipText()
  {
    for (int c; (c = NextByte()) != 0;)
      if (c < 0) return false;
    return true;
  }

  // The rest of a member header after its magic; false (mode Error) when it is bad.
  bool ReadHeader()
  {
    int method = NextByte();
    int flags = NextByte();
    bool good = method == 8 && flags >= 0 && (flags & 0xE0) == 0 && Skip(6);
    if (good && (flags & 4))
    {
      int low = NextByte(), high = NextByte();
      good = low >= 0 && high >= 0 && Skip(uint32_t(low | (high << 8)));
    }
    if (good && (flags & 8)) good = SkipText();
    if (good && (flags & 16)) good = SkipText();
    if (good && (flags & 2)) good = Skip(2);
    if (good) good = inflateReset(&z) == Z_OK;
    mode = good ? Inflate : Error;
    crc = crc32(0, nullptr, 0);
    return good;
  }

  // After a member's data: its check, then the next member or the end.
  void EndMember()
  {
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i)
    {
      int c = NextByte();
      if (c < 0)
      {
        mode = Error;
        return;
      }
      stored |= uint32_t(c) << (8 * i);
    }
    if (stored != uint32_t(crc) || !Skip(4))
    {
      mode = Error;
      return;
    }
    int first = NextByte();
    if (first < 0)
    {
      mode = mode == Error ? Error : End;
      return;
    }
    int second = first == 0x1F ? NextByte() : -1;
    if (mode == Error) return;
    if (second == 0x8B)
      ReadHeader();
    else
      mode = End;
  }

  // Inflates or copies up to size bytes into out.
  uint32_t Produce(unsigned char *out, uint32_t size)
  {
    uint32_t done = 0;
    while (done < size)
    {
      if (mode == Start)
      {
        int first = NextByte();
        if (first < 0)
        {
          if (mode != Error) mode = End;
          break;
        }
        int second = first == 0x1F ? NextByte() : -1;
        if (mode == Error) break;
        if (first == 0x1F && second == 0x8B)
        {
          if (!ReadHeader()) break;
          continue;
        }
        mode = Direct;
        out[done++] = static_cast<unsigned char>(first);
        if (second >= 0)
        {
          // Not gzip: give the second byte back to the input.
          --z.next_in;
          ++z.avail_in;
        }
        continue;
      }
      if (mode == Direct)
      {
        if (!Fill())
        {
          if (mode != Error) mode = End;
          break;
        }
        uint32_t n = std::min(z.avail_in, size - done);
        std::memcpy(out + done, z.next_in, n);
        z.next_in += n;
        z.avail_in -= n;
        done += n;
        continue;
      }
      if (mode != Inflate) break;
      if (!Fill())
      {
        // The data end inside a member.
        mode = Error;
        break;
      }
      z.next_out = out + done;
      z.avail_out = size - done;
      int result = inflate(&z, Z_NO_FLUSH);
      uint32_t made = (size - done) - z.avail_out;
      crc = crc32(crc, out + done, made);
      done += made;
      if (result == Z_STREAM_END)
        EndMember();
      else if (result != Z_OK && result != Z_BUF_ERROR)
        mode = Error;
    }
    return done;
  }
};

QIGzStream::QIGzStream(std::unique_ptr<QIStream> inner) : _state(std::make_unique<State>())
{
  _state->inner = std::move(inner);
  _state->zReady = inflateInit2(&_state->z, -15) == Z_OK;
  if (!_state->zReady || !_state->inner) _state->mode = State::Error;
}

QIGzStream::~QIGzStream()
{
  ReleaseWindow();
  if (_state->zReady) inflateEnd(&_state->z);
}

QIStreamWindow QIGzStream::ReadBuffer(QIStreamWindow &buf, QFileSize pos)
{
  State &s = *_state;
  buf._buffer.Free();
  // Only forward, one window after the other; positions stay within 32 bits.
  if (pos != s.produced) return QIStreamWindow::Empty(pos, LSBadFile);
  if (s.mode == State::End) return QIStreamWindow::Empty(pos);
  const uint64_t room = 0xFFFFFFFEu - s.produced;
  if (s.mode == State::Error || room == 0) return QIStreamWindow::Empty(pos, LSBadFile);
  Ref<QIStreamBuffer> out = new QIStreamBuffer(WindowSize);
  uint32_t made = s.Produce(reinterpret_cast<unsigned char *>(out->Data()), uint32_t(std::min<uint64_t>(WindowSize, room)));
  if (made == 0) return QIStreamWindow::Empty(pos, s.mode == State::Error ? LSBadFile : LSOK);
  s.produced += made;
  return QIStreamWindow(out.GetRef(), pos, made);
}

// The IOStream value: its shared input and output handles, the look-ahead buffer with
// the bytes it reads ahead, and the reading and consuming rules the commands share.
#include "script/Services/ioStream.hpp"

#include "platform/perThread.hpp"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

StreamInput::~StreamInput()
{
  // The look-ahead may outlive its input; clearing its link keeps its destructor from calling into
  // a destroyed object.
  if (_borrower) _borrower->_lender = nullptr;
}

// Before anyone but the borrower uses the input, the bytes it read ahead but did not keep go back.
// With 100 bytes buffered and 10 kept, 90 return. A null reader settles with whoever borrowed.
void StreamInput::SettleFor(const StreamLookAhead *reader)
{
  if (!_borrower || _borrower == reader) return;
  StreamLookAhead *borrower = _borrower;
  _borrower = nullptr;
  borrower->_lender = nullptr;
  int64_t count = borrower->_end - borrower->_kept;
  if (count <= 0) return;
  PutBack(borrower->_data.data() + borrower->_kept, count);
  borrower->_end = borrower->_kept;
  borrower->Sync();
}

void StreamInput::PutBack(const unsigned char *bytes, int64_t count)
{
  // Bytes already pending come later in the data than those returned, so the returned ones go in
  // front. Seeking back instead would deliver them after the pending ones.
  if (_stream->IsPositioned() && _pending.empty()) _stream->Seek(-count, 1);
  else _pending.insert(0, reinterpret_cast<const char *>(bytes), size_t(count));
}

ArchiveStream &StreamInput::Settled()
{
  SettleFor(nullptr);
  return *_stream;
}

// One call serves either pending bytes or the stream, so fewer bytes than max do not mean the end.
int64_t StreamInput::ReadAhead(StreamLookAhead *reader, unsigned char *buffer, int64_t max)
{
  SettleFor(reader);
  if (_stream->GetError() != ArchiveOk || max <= 0) return 0;
  int64_t got;
  if (!_pending.empty())
  {
    got = std::min<int64_t>(max, int64_t(_pending.size()));
    std::memcpy(buffer, _pending.data(), size_t(got));
    _pending.erase(0, size_t(got));
  }
  else got = _stream->ReadAvailable(buffer, max);
  if (got > 0 && reader)
  {
    // From here on the reader holds bytes that are still the input's next ones, and the two links
    // let either side settle or detach.
    _borrower = reader;
    reader->_lender = this;
  }
  return got;
}

int64_t StreamInput::Read(StreamLookAhead *reader, char *buffer, int64_t n)
{
  int64_t done = 0;
  while (done < n)
  {
    int64_t got = ReadAhead(reader, reinterpret_cast<unsigned char *>(buffer) + done, n - done);
    if (got <= 0) break;
    done += got;
  }
  return done;
}

void StreamInput::Skip(StreamLookAhead *reader, int64_t n)
{
  SettleFor(reader);
  if (_stream->GetError() != ArchiveOk || n <= 0) return;
  int64_t fromPending = std::min<int64_t>(n, int64_t(_pending.size()));
  _pending.erase(0, size_t(fromPending));
  // Skipping 10 with 4 pending drops those 4 and passes 6 on to the stream.
  if (n > fromPending) _stream->Skip(n - fromPending);
}

ArchiveStream &StreamOutput::Settled()
{
  // When both directions share one file position, reading ahead has moved it too far. Settling the
  // input first makes a write land where the reader really stands.
  if (_sharesPosition) _sharesPosition->Settled();
  return *_stream;
}

StreamLookAhead::~StreamLookAhead()
{
  if (_lender) _lender->SettleFor(nullptr);
}

// Makes the byte at index, counted from _start, available. The bytes from _start to _kept belong
// to this look-ahead, those from _kept to _end were only read ahead.
bool StreamLookAhead::Fill(StreamInput *input, int64_t index)
{
  while (_end - _start <= index)
  {
    if (!input)
    {
      _kept = _end;
      return false;
    }
    if (int64_t(_data.size()) - _end < Block)
    {
      // Room at the back: move the bytes to the front when at least half the buffer is
      // consumed, otherwise grow it.
      int64_t live = _end - _start;
      // With _start 3000 and _end 4000, the 1000 live bytes move to the front. _kept must be
      // shifted before _start is cleared.
      if (_start > 0 && _start >= live)
      {
        std::memmove(_data.data(), _data.data() + _start, size_t(live));
        _kept -= _start;
        _end = live;
        _start = 0;
      }
      if (int64_t(_data.size()) - _end < Block) _data.resize(std::max<size_t>(_data.size() * 2, size_t(_end + Block)));
    }
    int64_t got = input->ReadAhead(this, _data.data() + _end, int64_t(_data.size()) - _end);
    // Needed even when nothing was read, as the move or growth above may have changed the buffer.
    Sync();
    if (got <= 0)
    {
      // The reads that found the end took everything before it.
      _kept = _end;
      return false;
    }
    _end += got;
    Sync();
  }
  return true;
}

// A peeked byte becomes kept, so it is not returned when another reader comes. Past the end the
// answer is 0, just as for a real zero byte.
unsigned char StreamLookAhead::Peek(StreamInput *input, int64_t index)
{
  if (index >= _end - _start && !Fill(input, index)) return 0;
  if (_start + index >= _kept) _kept = _start + index + 1;
  return _data[size_t(_start + index)];
}

// Unlike Peek this keeps nothing; MatchFront takes the looked-at bytes after the match.
unsigned char StreamLookAhead::Fetch(int64_t index)
{
  return Fill(_source, index) ? _data[size_t(_start + index)] : 0;
}

void StreamLookAhead::Take(int64_t count)
{
  int64_t upTo = _start + std::min(count, _end - _start);
  if (upTo > _kept) _kept = upTo;
}

// n must not be negative. The result counts copied bytes, so without a destination the part
// skipped in the input is not included.
int64_t StreamLookAhead::Consume(StreamInput *input, char *destination, int64_t n)
{
  // Held bytes, then those read ahead (the input's next ones), then the input itself.
  int64_t buffered = std::min(n, _end - _start);
  if (destination) std::memcpy(destination, _data.data() + _start, size_t(buffered));
  _start += buffered;
  if (_kept < _start) _kept = _start;
  int64_t copied = buffered;
  // A drained buffer starts again at the front, so Fill has the whole room without moving
  // anything.
  if (_start == _end) _start = _kept = _end = 0;
  Sync();
  int64_t rest = n - buffered;
  if (rest > 0 && input)
  {
    if (destination) copied += input->Read(this, destination + buffered, rest);
    else input->Skip(this, rest);
  }
  return copied;
}

// Returns the offset from _start, or -1. For "ab" in "xaab" the hit at 1 fails on the second "a",
// and the one at 2 matches.
int64_t StreamLookAhead::Find(StreamInput *input, const char *text, int64_t length)
{
  if (length <= 0) return 0;
  const unsigned char first = static_cast<unsigned char>(text[0]);
  for (int64_t at = 0;; ++at)
  {
    // Scan the buffered bytes for the first byte, then compare the rest.
    if (at >= _end - _start && !Fill(input, at)) return -1;
    // Fetched anew each turn, because Fill and Peek may move or enlarge the buffer; at is an
    // offset and stays valid.
    const unsigned char *from = _data.data() + _start;
    const void *hit = std::memchr(from + at, first, size_t(_end - _start - at));
    if (!hit)
    {
      // The loop's increment then lands on the first byte not yet buffered, which makes Fill read
      // more.
      at = _end - _start - 1;
      Take(at + 1);
      continue;
    }
    at = static_cast<const unsigned char *>(hit) - from;
    int64_t same = 1;
    while (same < length && Peek(input, at + same) == static_cast<unsigned char>(text[same])) ++same;
    Take(at + 1);
    if (same == length) return at;
    if (input && input->GetError() != ArchiveOk) return -1;
  }
}

namespace
{
// The offset of the first carriage return, line feed or zero byte among the count bytes,
// or the count; sixteen bytes at a time.
int64_t LineStopIn(const unsigned char *bytes, int64_t count)
{
  int64_t at = 0;
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
  for (; at + 16 <= count; at += 16)
  {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
    __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)),
                                _mm_cmpeq_epi8(block, zero));
    // Bit i of the mask stands for byte i, so the lowest set bit is the first stop: a mask of 0x24
    // gives 2.
    if (int mask = _mm_movemask_epi8(hits)) return at + __builtin_ctz(unsigned(mask));
  }
  for (; at < count; ++at)
    if (bytes[at] == '\r' || bytes[at] == '\n' || bytes[at] == 0) return at;
  return count;
}
} // namespace

// For "ab\r\n" this returns 2 and keeps three bytes. Without a stop it returns the number of bytes
// up to the end. Each turn goes on where the last one ended.
int64_t StreamLookAhead::FindLineStop(StreamInput *input)
{
  for (int64_t at = 0;;)
  {
    int64_t found = LineStopIn(_data.data() + _start + at, _end - _start - at);
    at += found;
    if (at < _end - _start)
    {
      Take(at + 1);
      return at;
    }
    if (!Fill(input, at)) return _end - _start;
  }
}

GdIOStream::GdIOStream(ArchiveStreamPair &pair, bool sharedPosition) : _name(pair.name.c_str())
{
  // The input has to exist first, since the output may be given a reference to it.
  if (pair.input) _input = new StreamInput(std::move(pair.input));
  if (pair.output) _output = new StreamOutput(std::move(pair.output), sharedPosition ? _input.GetRef() : nullptr);
}

GameData *GdIOStream::Clone() const
{
  GdIOStream *copy = new GdIOStream;
  copy->_input = _input;
  copy->_output = _output;
  copy->_name = _name;
  // Copies share this buffer, so consuming through one advances the other. A copy made before the
  // buffer exists gets its own later, and the shared input settles between the two.
  copy->_lookAhead = _lookAhead;
  copy->_examined = _examined;
  return copy;
}

RString GdIOStream::GetText() const
{
  int64_t held = _lookAhead ? _lookAhead->Held() : 0;
  if (held <= 0) return _name;
  const char *bytes = reinterpret_cast<const char *>(_lookAhead->Front());
  // Each part ends early at a zero byte.
  auto part = [](const char *from, int64_t count) { return std::string(from, ::strnlen(from, size_t(count))); };
  int64_t examined = std::min<int64_t>({_examined, held, 255});
  // With "abcd" held and 2 bytes examined, the text is the name followed by "(ab)cd" in quotes.
  std::string text = _name.Data();
  text += " \"(";
  text += part(bytes, examined);
  text += ')';
  text += part(bytes + examined, std::min<int64_t>(held - examined, 255));
  text += '"';
  return RString(text.c_str());
}

bool GdIOStream::IsEqualTo(const GameData *other) const
{
  const GdIOStream *stream = static_cast<const GdIOStream *>(other);
  return stream->_input.GetRef() == _input.GetRef() && stream->_output.GetRef() == _output.GetRef();
}

StreamLookAhead &GdIOStream::LookAhead()
{
  if (!_lookAhead) _lookAhead = new StreamLookAhead;
  return *_lookAhead;
}

unsigned char GdIOStream::Peek(int64_t index)
{
  if (_examined < index + 1) _examined = index + 1;
  return LookAhead().Peek(_input.GetRef(), index);
}

int64_t GdIOStream::Consume(char *destination, int64_t n)
{
  // Zero or less counts from the examined bytes: with 5 examined, 0 consumes all 5 and -1 consumes
  // 4, leaving 1 examined.
  if (n <= 0) n = std::max<int64_t>(_examined + n, 0);
  _examined = std::max<int64_t>(_examined - n, 0);
  if (_lookAhead) return _lookAhead->Consume(_input.GetRef(), destination, n);
  if (!_input || n == 0) return 0;
  if (destination) return _input->Read(nullptr, destination, n);
  _input->Skip(nullptr, n);
  return 0;
}

bool GdIOStream::MatchFront(const RegExpProgram *program, int32_t &error)
{
  // One matcher per thread keeps its stacks' room from test to test; late in a thread's
  // end a fresh one serves.
  RegExpMatcher *kept = Platform::PerThread<RegExpMatcher>();
  std::unique_ptr<RegExpMatcher> fresh(kept ? nullptr : new RegExpMatcher);
  RegExpMatcher &matcher = kept ? *kept : *fresh;
  StreamLookAhead &lookAhead = LookAhead();
  lookAhead.ResetLooked();
  lookAhead.SetSource(_input.GetRef());
  bool matched = matcher.Match(program, 0, &lookAhead, RegExpAnchored);
  lookAhead.SetSource(nullptr);
  error = matcher.GetError();
  int64_t looked = lookAhead.GetLooked();
  lookAhead.Take(looked);
  // After a match, Consume with 0 takes exactly the matched text; after a failure, everything the
  // matcher looked at.
  _examined = matched ? matcher.GetLength() : looked;
  return matched;
}

GameData *CreateIOStreamData()
{
  return new GdIOStream;
}

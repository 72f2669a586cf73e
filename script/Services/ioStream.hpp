#pragma once
// The script value IOStream: a byte stream to read and one to write, with a look-ahead
// buffer through which the stream commands test the coming bytes before they consume
// them.
//
// The look-ahead takes bytes from the input in blocks of what the input has ready, not
// one read per byte. The bytes it holds beyond those the commands looked at are still
// the input's: they go back to it (by a seek, or into the input's put-back bytes where
// there are no positions) before anyone else reads the input or uses its position, and
// before the output of a file, which shares one position with the input, is written or
// moved. So every command gives what byte-by-byte reads would give.

#include "script/Evaluator/gameValue.hpp"
#include "script/Services/archiveStream.hpp"
#include "script/Services/regExp.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr GameType GameIOStream = 0x4000;

class StreamLookAhead;

// The shared handle of an input stream: every value that reads the stream holds it, and
// the last one destroys the stream.
class StreamInput : public MultiThread::SmartRefCount
{
public:
  explicit StreamInput(std::unique_ptr<ArchiveStream> stream) : _stream(std::move(stream)) {}
  ~StreamInput() override;

  int32_t GetError() const { return _stream->GetError(); }
  // The stream with every byte read ahead given back, for its position or its next bytes.
  ArchiveStream &Settled();
  // What the input has ready, at most max bytes, for the look-ahead: 0 at the end or on
  // an error. Bytes the reader does not take stay the input's.
  int64_t ReadAhead(StreamLookAhead *reader, unsigned char *buffer, int64_t max);
  // Reads n bytes (fewer at the end) for the reader; the count read.
  int64_t Read(StreamLookAhead *reader, char *buffer, int64_t n);
  // Moves n bytes forward for the reader (ArchiveStream::Skip).
  void Skip(StreamLookAhead *reader, int64_t n);

private:
  friend class StreamLookAhead;
  // Gives the borrower's bytes back unless the reader is the borrower.
  void SettleFor(const StreamLookAhead *reader);
  void PutBack(const unsigned char *bytes, int64_t count);

  std::unique_ptr<ArchiveStream> _stream;
  // The look-ahead that may hold bytes read ahead from this input.
  StreamLookAhead *_borrower = nullptr;
  // Bytes given back to an input without positions, read before the stream's own.
  std::string _pending;
};

// The shared handle of an output stream. The output of a file shares its position with
// the file's input, whose bytes read ahead go back before every write and move.
class StreamOutput : public MultiThread::SmartRefCount
{
public:
  StreamOutput(std::unique_ptr<ArchiveStream> stream, StreamInput *sharesPosition)
      : _stream(std::move(stream)), _sharesPosition(sharesPosition)
  {
  }
  ArchiveStream &Settled();
  // The stream without settling: for what does not touch the position.
  ArchiveStream &Stream() { return *_stream; }

private:
  std::unique_ptr<ArchiveStream> _stream;
  Ref<StreamInput> _sharesPosition;
};

// The look-ahead buffer: bytes [_start, _kept) of _data were taken from the input and
// not yet consumed; [_kept, _end) were read ahead and are still the input's. The matcher
// reads it as a RegExpSource from _start on.
class StreamLookAhead : public MultiThread::SmartRefCount, public RegExpSource
{
public:
  // Bytes read from the input at a time.
  static constexpr int64_t Block = 65536;

  ~StreamLookAhead() override;

  // The bytes taken from the input and not yet consumed.
  int64_t Held() const { return _kept - _start; }
  const unsigned char *Front() const { return _data.data() + _start; }
  // The byte at the index from the front, taken from the input when needed; 0 past the
  // end of the input or at a zero byte.
  unsigned char Peek(StreamInput *input, int64_t index);
  // Takes the bytes a match looked at (up to the count) from the input.
  void Take(int64_t count);
  // Consumes n bytes: held ones first, then the input's (read into the destination when
  // there is one, else skipped). The count copied to the destination.
  int64_t Consume(StreamInput *input, char *destination, int64_t n);
  // The input the matcher reads through Fetch during one match.
  void SetSource(StreamInput *input) { _source = input; }
  // The index of the first occurrence of the text at or after the front, read as far as
  // needed; -1 when the input ends first.
  int64_t Find(StreamInput *input, const char *text, int64_t length);
  // The index of the first carriage return, line feed or zero byte at or after the
  // front, read as far as needed, and taken up to it; at the end of the input, the count
  // of the bytes before it.
  int64_t FindLineStop(StreamInput *input);

protected:
  unsigned char Fetch(int64_t index) override;

private:
  friend class StreamInput;
  // Reads until the byte at the index is buffered; false (all read so far taken) when the
  // input ends or fails first.
  bool Fill(StreamInput *input, int64_t index);
  void Sync()
  {
    _bytes = _data.data() + _start;
    _count = _end - _start;
  }

  std::vector<unsigned char> _data;
  int64_t _start = 0;
  int64_t _kept = 0;
  int64_t _end = 0;
  StreamInput *_lender = nullptr;
  StreamInput *_source = nullptr;
};

class GdIOStream : public GameData
{
public:
  GdIOStream() = default;
  GdIOStream(ArchiveStreamPair &pair, bool sharedPosition);

  Ref<StreamInput> _input;
  Ref<StreamOutput> _output;
  RString _name;
  Ref<StreamLookAhead> _lookAhead;
  // Bytes at the front the last test looked at.
  int64_t _examined = 0;

  GameType GetType() const override { return GameIOStream; }
  GameData *Clone() const override;
  RString GetText() const override;
  bool IsEqualTo(const GameData *other) const override;
  const char *GetTypeName() const override { return "IOStream"; }

  // The input's error; 0 without an input.
  int32_t InputError() const { return _input ? _input->GetError() : ArchiveOk; }
  // The look-ahead rule: the byte at the index from the front, raising the examined
  // length to cover it; 0 past the end.
  unsigned char Peek(int64_t index);
  // Consumes n bytes, or (examined length + n) when n <= 0, never below 0; the examined
  // length drops by the count. The count copied to the destination.
  int64_t Consume(char *destination, int64_t n);
  // Matches the program at the front with every alternative held there: true on a
  // match, whose length becomes the examined length; otherwise the examined length is
  // what the matcher looked at. The matcher's error number, or 0, goes to error.
  bool MatchFront(const RegExpProgram *program, int32_t &error);
  StreamLookAhead &LookAhead();
};

GameData *CreateIOStreamData();

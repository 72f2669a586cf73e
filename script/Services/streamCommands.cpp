// The stream commands that open, read, write and move IOStream values, and the table of
// the stream group with the file, process and formatting commands.
#include "script/Services/streamCommands.hpp"

#include "script/Evaluator/coreHandlers.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Services/ioStream.hpp"
#include "script/Services/scriptServices.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{
// The cast is unchecked: the operand type in the operator table, or ArgumentsAre for array
// elements, must have established that the value is an IOStream.
GdIOStream &StreamOf(const GameValue &value)
{
  return *static_cast<GdIOStream *>(value.GetData());
}

// A nil that still has the stream type. The open commands return it on failure, so a script tests
// the result for nil; only wrong argument types raise an error as well.
GameValue NilStream()
{
  return GameValue(CreateNil(GameIOStream));
}

GameValue NewStream(ArchiveStreamPair &pair, bool sharedPosition = false)
{
  return GameValue(new GdIOStream(pair, sharedPosition));
}

// Whether the argument is an array of exactly these element types; a TYPE error
// otherwise.
bool ArgumentsAre(GameState *state, const GameValue &argument, std::initializer_list<GameType> types)
{
  const GameArrayType &items = argument.GetArray();
  bool fits = items.Size() == int32_t(types.size());
  int32_t i = 0;
  // Once fits is false the array is no longer indexed, so an array shorter than the type list is
  // not read past its end.
  for (GameType type : types)
    if (fits && items[i++].GetType() != type) fits = false;
  if (!fits) state->SetError(EvalType);
  return fits;
}

// A time-out in milliseconds: rounded, negative ones as 0, at most 32 bits.
uint32_t ToTimeout(float value)
{
  // Clamped while still 64 bits wide: -1 becomes 0, where a direct conversion to 32 bits would
  // give 4294967295.
  return uint32_t(std::clamp<int64_t>(StreamCommands::ToInteger(value), 0, 0xFFFFFFFF));
}
} // namespace

namespace StreamCommands
{
// Converting a NaN or an out-of-range float to an integer is undefined in C++, so these cases are
// settled first. The bound 9.2e18 lies just under 2^63, about 9.22e18. In the default rounding
// mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int64_t ToInteger(float value)
{
  if (std::isnan(value)) return 0;
  if (value >= 9.2e18f) return INT64_MAX;
  if (value <= -9.2e18f) return INT64_MIN;
  return int64_t(std::nearbyint(value));
}

GameValue OpenStandardIO(GameState *)
{
  ArchiveStreamPair pair;
  pair.input.reset(new ArchiveStreamConsoleIn);
  pair.output.reset(new ArchiveStreamConsoleOut);
  pair.name = "Standard";
  return NewStream(pair);
}

GameValue OpenErrorIO(GameState *)
{
  ArchiveStreamPair pair;
  pair.input.reset(new ArchiveStreamConsoleIn);
  pair.output.reset(new ArchiveStreamConsoleError);
  pair.name = "Standard+Error";
  return NewStream(pair);
}

GameValue OpenFile(GameState *state, const GameValue &argument)
{
  if (!ArgumentsAre(state, argument, {GameString, GameScalar})) return NilStream();
  const GameArrayType &items = argument.GetArray();
  int64_t mode = ToInteger(items[1].GetScalar());
  ArchiveStreamPair pair;
  // The mode is clamped before it is narrowed, so 300 arrives as 5 and -7 as -1. Without the
  // clamp, 4294967296 would wrap to mode 0.
  if (!OpenFilePair(items[0].GetString().Data(), int32_t(std::clamp<int64_t>(mode, -1, 5)), pair)) return NilStream();
  // The two handles share one file position.
  return NewStream(pair, true);
}

GameValue OpenNetworkStream(GameState *state, const GameValue &argument)
{
  if (!ArgumentsAre(state, argument, {GameString, GameScalar})) return NilStream();
  const GameArrayType &items = argument.GetArray();
  ArchiveStreamPair pair;
  if (!OpenClientConnection(items[0].GetString().Data(), ToTimeout(items[1].GetScalar()), pair)) return NilStream();
  return NewStream(pair);
}

GameValue OpenNetworkServer(GameState *state, const GameValue &argument)
{
  // [port, time-out] and, to take clients on one local address only, [port, time-out,
  // address].
  const GameArrayType &items = argument.GetArray();
  // Only the size picks the form. An array of any size other than three is checked against the
  // two-element form, so a wrong size ends in the TYPE error there.
  bool withAddress = items.Size() == 3;
  bool fits = withAddress ? ArgumentsAre(state, argument, {GameScalar, GameScalar, GameString})
                          : ArgumentsAre(state, argument, {GameScalar, GameScalar});
  if (!fits) return NilStream();
  int64_t port = ToInteger(items[0].GetScalar());
  uint32_t bindAddress = 0;
  // Checked before the cast to 16 bits, which would turn 65536 into port 0. A bad port or an
  // address that does not resolve gives nil without a script error.
  if (port < 0 || port > 65535) return NilStream();
  if (withAddress && !Platform::ResolveHost(items[2].GetString().Data(), &bindAddress)) return NilStream();
  ArchiveStreamPair pair;
  if (!OpenServerConnection(uint16_t(port), ToTimeout(items[1].GetScalar()), bindAddress, pair)) return NilStream();
  return NewStream(pair);
}

GameValue OpenMemoryStream(GameState *, const GameValue &argument)
{
  RString text = argument.GetString();
  ArchiveStreamPair pair;
  pair.input.reset(new ArchiveStreamMemoryIn(text.Data(), text.GetLength()));
  // Input and output are separate objects: what is written here does not turn up in the input, and
  // getBuffer is the way to fetch it.
  pair.output.reset(new ArchiveStreamMemoryOut);
  pair.name = "MemoryStream";
  return NewStream(pair);
}

GameValue OpenHybridStream(GameState *state, const GameValue &argument)
{
  if (!ArgumentsAre(state, argument, {GameIOStream, GameIOStream})) return NilStream();
  const GameArrayType &items = argument.GetArray();
  // Starts without sides of its own and takes the input of the first stream and the output of the
  // second. The other two sides are not used, and a side that is missing in its source stays
  // missing here.
  GdIOStream *hybrid = new GdIOStream;
  hybrid->_input = StreamOf(items[0])._input;
  hybrid->_output = StreamOf(items[1])._output;
  return GameValue(hybrid);
}

GameValue ShellCmdOpenPipe(GameState *, const GameValue &argument)
{
  ArchiveStreamPair pair;
  if (!OpenChildPipes(argument.GetString().Data(), pair)) return NilStream();
  return NewStream(pair);
}

// Returns the left operand so that writes can be chained, as in s << "a" << "b". A stream without
// output, or an empty text, makes this a no-op, and the outcome of the write is not reported to
// the script.
GameValue Write(GameState *, const GameValue &left, const GameValue &right)
{
  GdIOStream &stream = StreamOf(left);
  RString text = right.GetString();
  if (stream._output && text.GetLength() > 0)
    stream._output->Settled().DataExchange(const_cast<char *>(text.Data()), text.GetLength());
  return left;
}

GameValue Get(GameState *, const GameValue &left, const GameValue &right)
{
  GdIOStream &stream = StreamOf(left);
  int64_t n = ToInteger(right.GetScalar());
  // Zero and negative counts are relative to what the last scan examined. With _examined at 10, a
  // count of 0 takes 10 bytes, -2 takes 8 and -12 is held at 0.
  if (n <= 0) n = std::max<int64_t>(stream._examined + n, 0);
  // A script text holds at most MaxStringLength bytes; the buffer grows with what
  // arrives, so a large count on a short input costs nothing.
  n = std::min<int64_t>(n, MaxStringLength);
  std::vector<char> text;
  constexpr int64_t Piece = int64_t(1) << 20;
  // This left is the number of bytes still wanted and hides the stream operand of the same name. A
  // request for 2.5 MiB is made as pieces of 1, 1 and 0.5 MiB.
  for (int64_t left = n; left > 0;)
  {
    int64_t ask = std::min(left, Piece);
    size_t at = text.size();
    text.resize(at + size_t(ask));
    int64_t got = stream.Consume(text.data() + at, ask);
    // Trims the piece to what arrived, which relies on Consume returning a count from 0 to ask.
    text.resize(at + size_t(got));
    left -= ask;
    if (got < ask)
    {
      // The end of the input: consume what was asked, as one call would have.
      if (left > 0) stream.Consume(nullptr, left);
      break;
    }
  }
  return GameValue(RString(text.data(), int32_t(text.size())));
}

GameValue Ignore(GameState *, const GameValue &left, const GameValue &right)
{
  // The null buffer discards the bytes. As no text is built, the count is not capped at
  // MaxStringLength as in Get, and negative counts are passed on unchanged.
  StreamOf(left).Consume(nullptr, ToInteger(right.GetScalar()));
  return left;
}

GameValue SeekOutput(GameState *, const GameValue &left, const GameValue &right)
{
  GdIOStream &stream = StreamOf(left);
  // Origin 0 makes the offset absolute. On a stream from openFile this moves the reading position
  // too, so scripts that mix reading and writing must seek again before switching.
  if (stream._output) stream._output->Settled().Seek(ToInteger(right.GetScalar()), 0);
  return GameValue();
}

GameValue SeekInput(GameState *, const GameValue &left, const GameValue &right)
{
  GdIOStream &stream = StreamOf(left);
  if (stream._input) stream._input->Settled().Seek(ToInteger(right.GetScalar()), 0);
  return GameValue();
}

GameValue GetBuffer(GameState *, const GameValue &argument)
{
  GdIOStream &stream = StreamOf(argument);
  // The pointer form of dynamic_cast gives null for other kinds of stream, so one test below
  // covers both a missing output and one that is not in memory.
  auto *memory = stream._output ? dynamic_cast<ArchiveStreamMemoryOut *>(&stream._output->Stream()) : nullptr;
  // A nil text, not an empty one, so a script can tell a stream without a buffer from a buffer
  // with nothing written yet.
  if (!memory || !memory->IsGrowing()) return GameValue(CreateNil(GameString));
  return GameValue(RString(memory->Data(), int32_t(std::min<int64_t>(memory->Length(), MaxStringLength))));
}

GameValue Eof(GameState *, const GameValue &argument)
{
  // Both ways of running out count as the end: nothing was left to read, or fewer bytes came than
  // were asked for.
  int32_t error = StreamOf(argument).InputError();
  return GameValue(error == ArchiveNothingRead || error == ArchiveShortRead);
}

GameValue Failed(GameState *, const GameValue &argument)
{
  int32_t error = StreamOf(argument).InputError();
  // Leaves out the two end codes that Eof reports, so eof and "!" are not both true for the same
  // error. A reading loop has to test both to stop on the end and on a real failure.
  return GameValue(error != ArchiveOk && error != ArchiveNothingRead && error != ArchiveShortRead);
}

GameValue TellInput(GameState *, const GameValue &argument)
{
  GdIOStream &stream = StreamOf(argument);
  // Positions become floats, which hold every whole number only up to 16777216; 16777217 comes
  // back as 16777216. The value -1 marks a stream without input.
  return GameValue(float(stream._input ? stream._input->Settled().Tell() : -1));
}

GameValue TellOutput(GameState *, const GameValue &argument)
{
  GdIOStream &stream = StreamOf(argument);
  return GameValue(float(stream._output ? stream._output->Settled().Tell() : -1));
}

GameValue FileSize(GameState *, const GameValue &argument)
{
  // The input's own position is kept and restored (for a file it is the output's too).
  GdIOStream &stream = StreamOf(argument);
  if (!stream._input) return GameValue(-1.0f);
  ArchiveStream &input = stream._input->Settled();
  int64_t at = input.Tell();
  // Origin 2 seeks from the end, so the position read next is the size. The old position must be
  // saved before this and restored after it, or the next read would start at the end.
  input.Seek(0, 2);
  int64_t size = input.Tell();
  input.Seek(at, 0);
  return GameValue(float(size));
}
} // namespace StreamCommands

// The tables are built on the first registration, after the string bank they name their
// entries in, and live as long as the program.
void RegisterStreamCommands(GameState &state)
{
  using namespace StreamCommands;
  constexpr GameType Scalar = GameScalar;
  constexpr GameType Bool = GameBool;
  constexpr GameType Array = GameArray;
  constexpr GameType String = GameString;
  constexpr GameType Stream = GameIOStream;
  state.AddType(Stream, "IOStream", CreateIOStreamData, "IOStream");
  // The two "inForm" entries share a name and differ in the type of the left operand, a number or
  // a text.
  static const BinaryOperatorEntry binary[] = {
      {Stream, "<<", 4, Write, Stream, String},
      {Bool, "exploreFor", 4, ExploreFor, Stream, String},
      {Bool, "skipUntil", 4, SkipUntil, Stream, String},
      {String, "get", 4, Get, Stream, Scalar},
      {Stream, "ignore", 4, Ignore, Stream, Scalar},
      {Bool, "testXMLTag", 4, TestXMLTag, Stream, String},
      {GameNothing, "seekOutput", 4, SeekOutput, Stream, Scalar},
      {GameNothing, "seekInput", 4, SeekInput, Stream, Scalar},
      {String, "inForm", 5, NumberInForm, Scalar, String},
      {String, "inForm", 5, TextInForm, String, String},
      {Bool, "copyFileTo", 4, CopyFileTo, String, String},
      {Bool, "shell", 4, Shell, String, String},
      {Bool, "renameFileTo", 4, RenameFileTo, String, String},
  };
  // The asserted counts match those given in scriptServices.hpp, so adding or removing an entry
  // means updating both.
  static_assert(std::size(binary) == 13);
  // The operand types listed here are what lets handlers call StreamOf or GetString without
  // checking. Array commands get only the promise of an array and must test its elements
  // themselves, as ArgumentsAre does.
  static const UnaryOperatorEntry unary[] = {
      {Stream, "openFile", OpenFile, Array},
      {Stream, "openNetworkStream", OpenNetworkStream, Array},
      {Stream, "openNetworkServer", OpenNetworkServer, Array},
      {Stream, "openMemoryStream", OpenMemoryStream, String},
      {Stream, "openHybridStream", OpenHybridStream, Array},
      {Stream, "eatWS", EatWS, Stream},
      {Stream, "eatWSEOL", EatWSEOL, Stream},
      {Bool, "testNumber", TestNumber, Stream},
      {Bool, "testNumberInt", TestNumberInt, Stream},
      {Bool, "testIdentifier", TestIdentifier, Stream},
      {Array, "getXMLTag", GetXMLTag, Stream},
      {Bool, "eof", Eof, Stream},
      {Bool, "!", Failed, Stream},
      {Stream, "shellCmdOpenPipe", ShellCmdOpenPipe, String},
      {String, "getLine", GetLine, Stream},
      {String, "getBuffer", GetBuffer, Stream},
      {Scalar, "tellInput", TellInput, Stream},
      {Scalar, "tellOuput", TellOutput, Stream},
      {Scalar, "fileSize", FileSize, Stream},
      {Bool, "deleteFile", DeleteFile, String},
      {String, "backupFile", BackupFile, String},
      {Bool, "createFolder", CreateFolder, String},
      {Bool, "createFolderEx", CreateFolderEx, String},
      {Scalar, "shellCmd", ShellCmd, String},
      {Scalar, "shellCmdNoWait", ShellCmdNoWait, String},
      {Bool, "SetCD", SetCD, String},
  };
  static_assert(std::size(unary) == 26);
  static const NularOperatorEntry nular[] = {
      {Stream, "openStandardIO", OpenStandardIO}, {Stream, "openErrorIO", OpenErrorIO},
      {String, "eoln", Eoln},                     {String, "homeFolder", HomeFolder},
      {String, "hostingApp", HostingApp},         {String, "GetCD", GetCD},
  };
  static_assert(std::size(nular) == 6);
  state.AddBinaryOperators(int32_t(std::size(binary)), binary);
  state.AddUnaryOperators(int32_t(std::size(unary)), unary);
  state.AddNularOperators(int32_t(std::size(nular)), nular);
}

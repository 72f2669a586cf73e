// Runs a short list of stream commands over a memory stream of the input's bytes: tests,
// "get", "ignore", "getLine", "eatWS", "skipUntil" and the XML tag commands, through the
// commands' own functions. Nothing may crash or hang; the look-ahead never holds more
// than the input; "get" never gives more than it was asked or more than there is.
//
// Input: the first byte is the count of operations (up to 15), then one byte per
// operation (the low 4 bits choose the command, the high 4 bits its argument), then the
// stream's bytes.
#include "fuzz/paramFuzzSupport.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Services/ioStream.hpp"
#include "script/Services/scriptServices.hpp"
#include "script/Services/streamCommands.hpp"

#include <iterator>

namespace
{
const char *const Patterns[] = {"[0-9]+", "x|y", "[^\r\n]*", "(ab)*c", "[a-z]+[0-9]?", "\\<", "a*a*a*b", ""};
const char *const Texts[] = {"<", "\n", "ab", "</item>", "  ", "\r\n", "x", "item"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;
  if (size == 0) return 0;
  size_t count = data[0] & 15;
  if (count + 1 > size) count = size - 1;
  const uint8_t *operations = data + 1;
  const char *bytes = reinterpret_cast<const char *>(data + 1 + count);
  int64_t length = int64_t(size - 1 - count);

  using namespace StreamCommands;
  GameState state;
  RegisterStreamCommands(state);
  GameVarSpace scope;
  state.BeginContext(&scope);
  GameValue stream = OpenMemoryStream(&state, GameValue(RString(bytes, int32_t(length))));
  GdIOStream &value = *static_cast<GdIOStream *>(stream.GetData());
  for (size_t i = 0; i < count; ++i)
  {
    uint8_t choice = operations[i] & 15, argument = operations[i] >> 4;
    GameValue text(Texts[argument % std::size(Texts)]);
    GameValue number(float(int(argument) - 4));
    switch (choice)
    {
    case 0: TestNumber(&state, stream); break;
    case 1: TestNumberInt(&state, stream); break;
    case 2: TestIdentifier(&state, stream); break;
    case 3: ExploreFor(&state, stream, GameValue(Patterns[argument % std::size(Patterns)])); break;
    case 4:
    {
      int64_t examined = value._examined;
      RString got = Get(&state, stream, number).GetString();
      int64_t asked = argument > 4 ? argument - 4 : examined + (int(argument) - 4);
      if (got.GetLength() > (asked > 0 ? asked : 0) || got.GetLength() > length) __builtin_trap();
      break;
    }
    case 5: Ignore(&state, stream, number); break;
    case 6: GetLine(&state, stream); break;
    case 7: EatWS(&state, stream); break;
    case 8: EatWSEOL(&state, stream); break;
    case 9: SkipUntil(&state, stream, text); break;
    case 10: TestXMLTag(&state, stream, text); break;
    case 11: GetXMLTag(&state, stream); break;
    case 12: TellInput(&state, stream); break;
    case 13: FileSize(&state, stream); break;
    case 14: stream.GetText(); break;
    default: Eof(&state, stream); break;
    }
    state.SetError(0);
    if (value._lookAhead && value._lookAhead->Held() > length) __builtin_trap();
  }
  state.EndContext();
  return 0;
}

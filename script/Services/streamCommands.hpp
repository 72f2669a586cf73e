#pragma once
// The handlers of the stream commands and of the file, process and formatting commands
// that share their tables. The table is in streamCommands.cpp; the tests and scans of the
// look-ahead in streamScan.cpp; the file, process and formatting commands in
// fileCommands.cpp.

#include "script/Evaluator/gameValue.hpp"

#include <cstdint>
#include <string>

class GameState;

namespace StreamCommands
{
// A number argument rounded to the nearest integer (halves to even); NaN is 0, numbers
// beyond the range of 64 bits stop at its ends.
int64_t ToInteger(float value);

// Opening.
GameValue OpenStandardIO(GameState *state);
GameValue OpenErrorIO(GameState *state);
GameValue OpenFile(GameState *state, const GameValue &argument);
GameValue OpenNetworkStream(GameState *state, const GameValue &argument);
GameValue OpenNetworkServer(GameState *state, const GameValue &argument);
GameValue OpenMemoryStream(GameState *state, const GameValue &argument);
GameValue OpenHybridStream(GameState *state, const GameValue &argument);
GameValue ShellCmdOpenPipe(GameState *state, const GameValue &argument);

// Reading, writing and positions.
GameValue Write(GameState *state, const GameValue &left, const GameValue &right);
GameValue Get(GameState *state, const GameValue &left, const GameValue &right);
GameValue Ignore(GameState *state, const GameValue &left, const GameValue &right);
GameValue SeekOutput(GameState *state, const GameValue &left, const GameValue &right);
GameValue SeekInput(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetLine(GameState *state, const GameValue &argument);
GameValue GetBuffer(GameState *state, const GameValue &argument);
GameValue Eof(GameState *state, const GameValue &argument);
GameValue Failed(GameState *state, const GameValue &argument);
GameValue TellInput(GameState *state, const GameValue &argument);
GameValue TellOutput(GameState *state, const GameValue &argument);
GameValue FileSize(GameState *state, const GameValue &argument);

// Tests and scans of the front (streamScan.cpp).
GameValue ExploreFor(GameState *state, const GameValue &left, const GameValue &right);
GameValue SkipUntil(GameState *state, const GameValue &left, const GameValue &right);
GameValue TestXMLTag(GameState *state, const GameValue &left, const GameValue &right);
GameValue EatWS(GameState *state, const GameValue &argument);
GameValue EatWSEOL(GameState *state, const GameValue &argument);
GameValue TestNumber(GameState *state, const GameValue &argument);
GameValue TestNumberInt(GameState *state, const GameValue &argument);
GameValue TestIdentifier(GameState *state, const GameValue &argument);
GameValue GetXMLTag(GameState *state, const GameValue &argument);

// Files, processes and formatting (fileCommands.cpp).
GameValue Eoln(GameState *state);
GameValue HomeFolder(GameState *state);
GameValue HostingApp(GameState *state);
GameValue GetCD(GameState *state);
GameValue NumberInForm(GameState *state, const GameValue &left, const GameValue &right);
GameValue TextInForm(GameState *state, const GameValue &left, const GameValue &right);
GameValue CopyFileTo(GameState *state, const GameValue &left, const GameValue &right);
GameValue Shell(GameState *state, const GameValue &left, const GameValue &right);
GameValue RenameFileTo(GameState *state, const GameValue &left, const GameValue &right);
GameValue DeleteFile(GameState *state, const GameValue &argument);
GameValue BackupFile(GameState *state, const GameValue &argument);
GameValue CreateFolder(GameState *state, const GameValue &argument);
GameValue CreateFolderEx(GameState *state, const GameValue &argument);
GameValue ShellCmd(GameState *state, const GameValue &argument);
GameValue ShellCmdNoWait(GameState *state, const GameValue &argument);
GameValue SetCD(GameState *state, const GameValue &argument);

// The C format of "inForm" for a number ('f') or a text ('s'): flags of "-+ #0", a width
// and an optional precision, each at most 4096. False for anything else: no letters,
// no "*", nothing empty.
bool InFormFormat(const char *format, char conversion, std::string &printfFormat, int32_t &width, int32_t &precision);
} // namespace StreamCommands

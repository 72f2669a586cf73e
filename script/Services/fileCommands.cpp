// The file, process and formatting commands of the stream tables: files and folders,
// the current folder, the program's own path, child processes and shell verbs, and
// numbers and texts formatted by a C format.
#include "platform/fileIo.hpp"
#include "platform/process.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Services/streamCommands.hpp"

#include <cstdio>
#include <string>

namespace
{
bool IsFolder(const char *path)
{
  uint32_t attributes = Platform::GetFileAttributesOf(path);
  return attributes != 0xFFFFFFFFu && (attributes & 0x10) != 0;
}

// Formats with the validated C format; the format takes exactly one argument.
template <class Value>
std::string Formatted(const std::string &format, Value value)
{
  int length = std::snprintf(nullptr, 0, format.c_str(), value);
  if (length < 0) return {};
  std::string text(size_t(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format.c_str(), value);
  text.resize(size_t(length));
  return text;
}

GameValue InvalidFormat(GameState *state)
{
  state->SetError(EvalForeign, "Invalid format specified");
  return GameValue(CreateNil(GameString));
}
} // namespace

namespace StreamCommands
{
bool InFormFormat(const char *format, char conversion, std::string &printfFormat, int32_t &width, int32_t &precision)
{
  // [-+ #0]* [digits] [. [digits]] with a digit somewhere: the flags, the width and the
  // precision of a C format, no more. A "*" or a "$" would make the format read
  // arguments that are not there, so only this grammar is handed on.
  const char *p = format;
  bool digit = false;
  while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') digit |= *p++ == '0';
  // Each number may be absent (0); a number of more than 4096 is refused.
  auto number = [&digit](const char *&at, int32_t &value) {
    value = 0;
    for (; *at >= '0' && *at <= '9'; ++at)
    {
      digit = true;
      if ((value = value * 10 + (*at - '0')) > 4096) return false;
    }
    return true;
  };
  if (!number(p, width)) return false;
  precision = -1;
  if (*p == '.')
  {
    ++p;
    if (!number(p, precision)) return false;
  }
  if (*p || !digit) return false;
  printfFormat = std::string("%") + format + conversion;
  return true;
}

GameValue Eoln(GameState *)
{
  return GameValue("\r\n");
}

GameValue HomeFolder(GameState *)
{
  std::string path = Platform::GetExecutablePath();
  return GameValue(path.substr(0, path.rfind('\\') + 1).c_str());
}

GameValue HostingApp(GameState *)
{
  return GameValue(Platform::GetExecutablePath().c_str());
}

GameValue GetCD(GameState *)
{
  return GameValue(Platform::GetCurrentFolder().c_str());
}

GameValue NumberInForm(GameState *state, const GameValue &left, const GameValue &right)
{
  std::string format;
  int32_t width, precision;
  if (!InFormFormat(right.GetString().Data(), 'f', format, width, precision)) return InvalidFormat(state);
  return GameValue(Formatted(format, double(left.GetScalar())).c_str());
}

GameValue TextInForm(GameState *state, const GameValue &left, const GameValue &right)
{
  std::string format;
  int32_t width, precision;
  if (!InFormFormat(right.GetString().Data(), 's', format, width, precision)) return InvalidFormat(state);
  return GameValue(Formatted(format, left.GetString().Data()).c_str());
}

GameValue CopyFileTo(GameState *, const GameValue &left, const GameValue &right)
{
  return GameValue(Platform::CopyFileNew(left.GetString().Data(), right.GetString().Data()));
}

GameValue Shell(GameState *, const GameValue &left, const GameValue &right)
{
  return GameValue(Platform::ShellExecuteVerb(left.GetString().Data(), right.GetString().Data()));
}

GameValue RenameFileTo(GameState *, const GameValue &left, const GameValue &right)
{
  return GameValue(Platform::RenameFileNew(left.GetString().Data(), right.GetString().Data()));
}

GameValue DeleteFile(GameState *, const GameValue &argument)
{
  return GameValue(Platform::DeleteFileAt(argument.GetString().Data()));
}

GameValue BackupFile(GameState *, const GameValue &argument)
{
  std::string path = argument.GetString().Data();
  std::string backup = path + ".bak";
  uint32_t attributes = Platform::GetFileAttributesOf(path.c_str());
  if (attributes == 0xFFFFFFFFu) return GameValue(backup.c_str());
  // Read-only: not writable.
  if (attributes & 1) return GameValue("");
  if (Platform::GetFileAttributesOf(backup.c_str()) != 0xFFFFFFFFu && !Platform::DeleteFileAt(backup.c_str()))
    return GameValue("");
  if (!Platform::RenameFileNew(path.c_str(), backup.c_str())) return GameValue("");
  return GameValue(backup.c_str());
}

GameValue CreateFolder(GameState *, const GameValue &argument)
{
  return GameValue(Platform::CreateFolderAt(argument.GetString().Data()));
}

GameValue CreateFolderEx(GameState *, const GameValue &argument)
{
  std::string path = argument.GetString().Data();
  // Every level from the first one on, then the whole path; a level that exists or
  // cannot be made is passed over. The answer is whether the folder is there now.
  for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
    if (at > 0) Platform::CreateFolderAt(path.substr(0, at).c_str());
  Platform::CreateFolderAt(path.c_str());
  return GameValue(IsFolder(path.c_str()));
}

GameValue ShellCmd(GameState *, const GameValue &argument)
{
  return GameValue(float(Platform::RunProcess(argument.GetString().Data(), true)));
}

GameValue ShellCmdNoWait(GameState *, const GameValue &argument)
{
  return GameValue(float(Platform::RunProcess(argument.GetString().Data(), false)));
}

GameValue SetCD(GameState *, const GameValue &argument)
{
  return GameValue(Platform::SetCurrentFolder(argument.GetString().Data()));
}
} // namespace StreamCommands

// Command-line parsing and the registration of the document's file type.
#include "classlib/commandLine.hpp"

#include "classlib/docTemplate.hpp"

#include <cstring>

void CCommandLineInfo::ParseParam(const char *param, bool, bool)
{
  // The first argument names the file; later ones are left to the program.
  if (_fileName.IsEmpty() && param && *param)
  {
    _fileName = param;
    _shellCommand = FileOpen;
  }
}

std::vector<std::string> SplitCommandLine(const char *cmdLine)
{
  std::vector<std::string> args;
  if (!cmdLine)
    return args;
  const char *c = cmdLine;
  for (;;)
  {
    while (*c == ' ' || *c == '\t')
      ++c;
    if (!*c)
      break;
    std::string arg;
    bool quoted = false;
    for (; *c && (quoted || (*c != ' ' && *c != '\t')); ++c)
    {
      if (*c == '"')
        quoted = !quoted;
      else
        arg += *c;
    }
    args.push_back(arg);
  }
  return args;
}

namespace
{
bool SetKeyValue(const std::string &key, const char *name, const std::string &value)
{
  HKEY handle = nullptr;
  std::string path = "Software\\Classes\\" + key;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG result = ::RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                                 DWORD(value.size() + 1));
  ::RegCloseKey(handle);
  return result == ERROR_SUCCESS;
}
} // namespace

bool RegisterShellFileTypes(const CSingleDocTemplate &docTemplate, const char *programPath, bool withIcon)
{
  CString ext, typeId, typeName;
  if (!docTemplate.GetDocString(ext, CSingleDocTemplate::FilterExt) ||
      !docTemplate.GetDocString(typeId, CSingleDocTemplate::RegFileTypeId) || !programPath || !*programPath)
    return false;
  // A registry type is a key name: a path separator in it would write elsewhere.
  for (const char *c = typeId; *c; ++c)
    if (*c == '\\' || *c == '/')
      return false;
  const char *extText = ext;
  if (extText[0] != '.' || std::strpbrk(extText, "\\/"))
    return false;
  if (!docTemplate.GetDocString(typeName, CSingleDocTemplate::RegFileTypeName))
    typeName = typeId;
  std::string type(static_cast<const char *>(typeId));
  // The program's path is quoted so that blanks in it do not split the command.
  std::string program = std::string("\"") + programPath + "\"";
  bool ok = SetKeyValue(type, nullptr, std::string(static_cast<const char *>(typeName)));
  ok = ok && SetKeyValue(type + "\\shell\\open\\command", nullptr, program + " \"%1\"");
  if (withIcon)
    ok = ok && SetKeyValue(type + "\\DefaultIcon", nullptr, std::string(programPath) + ",0");
  ok = ok && SetKeyValue(std::string(extText), nullptr, type);
  return ok;
}

#pragma once
// The command line and the shell. ParseCommandLine hands each argument after the
// program's name to CCommandLineInfo::ParseParam as a plain parameter — never as a
// switch, so "-x.mrk" and "/x.mrk" are file names too — with the last-argument flag on
// the final one. The default keeps the first as the file to open; a program overrides
// ParseParam to read more. ProcessShellCommand then makes a new document or opens the
// file.
//
// File-type registration writes the document type under HKCU\Software\Classes (the
// user's own classes, which a standard user may write and the shell reads first):
// ".ext" names the type, the type has its readable name, the program's icon and the
// open command "<program>" "%1".

#include "classlib/windowsHeader.hpp"
#include "base/Strings/cString.hpp"

#include <string>
#include <vector>

class CSingleDocTemplate;

class CCommandLineInfo
{
public:
  enum ShellCommand
  {
    FileNew,
    FileOpen,
    FileNothing,
  };
  ShellCommand _shellCommand = FileNew;
  CString _fileName;

  virtual ~CCommandLineInfo() = default;
  // One argument; flag is always false (see above).
  virtual void ParseParam(const char *param, bool flag, bool last);
};

// The arguments of a command line: separated by blanks, a double-quoted part may hold
// blanks, the quotes themselves are dropped.
std::vector<std::string> SplitCommandLine(const char *cmdLine);

// Writes the registration of the template's file type for the program at programPath;
// with withIcon the type shows the program's first icon. False when the template has no
// extension or registry type, or a key could not be written.
bool RegisterShellFileTypes(const CSingleDocTemplate &docTemplate, const char *programPath, bool withIcon);

#pragma once
// The command line of a script menu item that runs as a program of its own. The item's
// file is the program; its command line holds the program's options and "%1" for the
// document's path. Paths go in double quotes, so that blanks in them never split an
// argument and a document's name never reads as an option, and the program is started by
// its path, never by a word of the line.

#include <string>

struct ExternalCommand
{
  // The item's file: the program to start.
  std::string _program;
  // What the program gets: its quoted path, the item's leading options, then the rest of
  // the item's line with "%1" replaced by the quoted document path, then the quoted log
  // path when there is one. An empty item line gives the quoted document path alone.
  std::string _commandLine;
};

// Blanks are the characters 1 to 32; an option is a word that begins with a minus sign.
// logPath may be empty (no output log).
ExternalCommand BuildExternalCommand(const std::string &itemLine, const std::string &programPath,
                                     const std::string &documentPath, const std::string &logPath);

// A path in double quotes (a path holds no double quote).
std::string QuotedPath(const std::string &path);

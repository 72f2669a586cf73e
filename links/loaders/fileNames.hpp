// The file-name helpers beside the loaders: a path split into its parts, and a file name
// made plain ASCII for outside libraries that take no other.
#pragma once

#include <cstddef>
#include <string>

// A path as drive ("X:"), folder (up to and with the last backslash, drive included), name
// and extension (from the name's last dot). The parts start from the current folder with
// the name "*.*"; the given path replaces the folder when it has one, and the name and
// extension when it names a file.
class PathParts {
public:
  PathParts(const char* path, const char* currentFolder);

  const std::string& Drive() const { return _drive; }
  const std::string& Folder() const { return _folder; }
  const std::string& Name() const { return _name; }
  const std::string& Extension() const { return _extension; }
  // Folder, name and extension.
  std::string FullPath() const { return _folder + _name + _extension; }
  // Replaces the extension (from the name's last dot), or appends it.
  void ChangeExtension(const char* extension) { _extension = extension ? extension : ""; }

private:
  void Take(const std::string& path, bool file);

  std::string _drive, _folder, _name, _extension;
};

enum class AsciiNameResult { Unchanged = 0, Changed = 1, TooLong = -1 };

// Writes the path to output (capacity bytes, terminator included) with its file name (after
// the last backslash) rewritten: '.', ':' and '\' are kept and restart a count; other
// characters are dropped once 20 were kept since the last restart; '&' is always dropped;
// a blank or a character above 127 becomes its plain letter (code page 1250's Czech letters)
// or '_'. TooLong leaves output empty (when it has room for that).
AsciiNameResult FileNameToAscii(const char* path, char* output, size_t capacity);

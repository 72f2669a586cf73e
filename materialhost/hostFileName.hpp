#pragma once
// The file name the material editor host takes from its command line.

#include <functional>
#include <string>

// The command text after the program's name, as the entry receives it: the name is that
// text; one that begins with a double quote loses its first and its last character (the
// closing quote, or whatever stands last when it lacks one). No text gives the empty name.
std::string PigmoraFileName(const char *commandText);

// The same rule over the wide command text.
std::u16string PigmoraFileNameWide(const char16_t *commandText);

// The text after the program's name in a whole wide command line, as the entry's command
// text holds it: the program's name ends at its closing quote when it begins with one, else
// at the first blank or tab; the blanks and tabs after it are skipped.
std::u16string CommandTextAfterProgram(const char16_t *commandLine);

// Converts a wide text into the system code page; false when a character has no form there.
using ToCodePage = std::function<bool(const std::u16string &text, std::string &out)>;
// Another form of a path (its full, short or long form); false when there is none.
using PathOf = std::function<bool(const std::u16string &path, std::u16string &other)>;
// The short (8.3) form of an existing path; false when there is none.
using ShortPathOf = PathOf;

// The name from the command line as every process reads it alike: a running editor or host
// has a current folder of its own, so a relative name becomes the full path it names here,
// and a short form written on the command line becomes the file's own long name. The empty
// name stays empty; a name without a full form, or a file without a long one, stays as it
// came.
std::u16string PigmoraFullFileName(const std::u16string &name, const PathOf &fullPathOf, const PathOf &longPathOf);

// The single-byte name handed to the plug-in and the peers for the wide name from the command
// line: the name itself when the code page says it whole; else its short form, which names the
// same file, when the code page says that; else the name as the code page says it.
std::string PigmoraPluginFileName(const std::u16string &name, const ToCodePage &toCodePage,
                                  const ShortPathOf &shortPathOf);

// The small text services every part of the installer uses: localised texts with their
// escapes, "%1"/"%2" formatting, the message box, the language of the user, resources and
// the loading of the localisation table.
#pragma once

#include "installer/setupString.hpp"

#include <cstdint>
#include <functional>

// The process-wide values of the installer's texts.
struct SetupTextState
{
  // "English", "German", ...: the column of the localisation table.
  const char *languageName = "English";
  // ".german", ..., empty for English; replaces "%L" in finish-action paths.
  WString languageSuffix;
  // The 'A' line's value; replaces "%0" in message texts.
  WString applicationName;
  // The localised title, the caption of every message box.
  WString title;
  // Message boxes and prompts shown so far: a tick of the copy page ends after a step
  // that showed one.
  uint32_t windowsShown = 0;
  // Runs just before a message box or prompt opens, while the copy page is up: the page
  // then shows where the installation stands behind the window, even when the window
  // comes within the tick that copied the first files.
  std::function<void()> beforeWindow;
};
SetupTextState &SetupTexts();
// A message box or prompt is about to open: counted, and the page behind it brought up to
// date.
void NoteWindowOpening();

struct SetupLanguage
{
  const char *name;
  const char *suffix;
};
// The language of a language id by its primary language (the id with 0x3FF).
SetupLanguage LanguageFromLangId(uint16_t langId);

// The text of an identifier from the localisation table, escapes resolved, as wide text;
// the identifier followed by " ... not localized!" when the text is empty or no table,
// the game's nor setup's own English one, has the identifier.
WString LocalizeSetupText(WStringView id);
// Resolves \" \' \\ \n \r \t; a backslash before any other character stays with it.
std::string ResolveTextEscapes(std::string_view text);

// Every "%1" becomes a (and "%2" b); a '%' before anything else stays. One pass, so an
// argument's own "%2" stays as it is.
WString FormatSetupText(WStringView text, WStringView a);
WString FormatSetupText(WStringView text, WStringView a, WStringView b);

// A message box with "%0" replaced by the application name, the title as caption.
int32_t SetupMessageBox(const WString &text, uint32_t style);
// "SETUP_STR_ERR_FILE_NOT_FOUND" or "SETUP_STR_ERR_FILE_READ" with the path, error icon;
// result (when not null) becomes 1.
void ReportMissingFile(const WString &path, int32_t *result);
void ReportReadError(const WString &path, int32_t *result);
// Whether the file exists; when not and report is set, the missing-file report.
bool SetupFileExists(const WString &path, bool report, int32_t *result);

// A raw-data resource by name (upper-cased) from the source module when not empty, else
// from the program.
bool FindSetupResource(const WString &sourceModule, WStringView name, const void *&data, uint32_t &size);

// The folder setup reads its own files from (setup.dat, setup.csv, setup.crc, pictures,
// plain sources, data parts), with a trailing backslash: the current folder (at most 260
// characters) when setup.dat is embedded or lies there; otherwise the program's own
// folder when setup.dat lies there, so that setup started from a console in another
// folder finds the files beside it; otherwise the current folder.
WString FindSetupSourceFolder(const WString &sourceModule);
// The folder of setup's own program file, with a trailing backslash; empty when its path
// has no folder.
WString SetupProgramFolder();

// Picks the language from the user's language id and loads the localisation table
// "global": setup.csv of the source folder (above) when it exists, else a copy of the
// resource "SETUP.CSV" in the temporary folder (deleted after loading). Below it the
// installer's own English texts, which stand in for every id the game's table lacks, or
// for all of them when there is no table (the result is then false), so that no message
// shows a table's key in place of its text.
bool LoadSetupLocalisation(const WString &sourceModule);

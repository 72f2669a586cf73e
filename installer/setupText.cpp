// Localised texts, formatting, message boxes, the user's language and resources.
#include "installer/setupText.hpp"

#include "installer/Stringtable/stringtable.hpp"
#include "installer/setupFileSystem.hpp"
#include "installer/setupPlatform.hpp"

// Turns table identifiers into the wide texts setup shows and puts them into message boxes, around
// one process-wide state built on the first call here. LoadSetupLocalisation has to come first: it
// sets the language, loads the built-in English texts and then the table found beside setup.dat or
// in the source module. From then on a message passes through LocalizeSetupText, FormatSetupText
// for its arguments, and SetupMessageBox, which fills in the application name. The folder search
// used for the table also serves setup's other files.
SetupTextState &SetupTexts()
{
  static SetupTextState state;
  return state;
}

SetupLanguage LanguageFromLangId(uint16_t langId)
{
  // The low ten bits drop the regional variant: 0x0C07 and 0x0407 both give 7, so both select
  // German.
  switch (langId & 0x3FF)
  {
  case 5: return {"Czech", ".czech"};
  case 7: return {"German", ".german"};
  case 10: return {"Spanish", ".spanish"};
  case 12: return {"French", ".french"};
  case 16: return {"Italian", ".italian"};
  case 21: return {"Polish", ".polish"};
  case 25: return {"Russian", ".russian"};
  default: return {"English", ""};
  }
}

std::string ResolveTextEscapes(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
  {
    char c = text[i];
    // A backslash that ends the text has no partner to read, so it is kept as an ordinary
    // character.
    if (c != '\\' || i + 1 >= text.size())
    {
      out += c;
      continue;
    }
    char next = text[++i];
    switch (next)
    {
    case '"':
    case '\'':
    case '\\': out += next; break;
    case 'n': out += '\n'; break;
    case 'r': out += '\r'; break;
    case 't': out += '\t'; break;
    // Both characters stay, so "\d" comes out unchanged, while "\n" in an unescaped path would
    // turn into a line break.
    default:
      out += '\\';
      out += next;
    }
  }
  return out;
}

WString LocalizeSetupText(WStringView id)
{
  std::string key = WideToUtf8(id);
  RString text = LocalizeString(key.c_str());
  if (text.IsEmpty()) return WString(id) + u" ... not localized!";
  // Escapes can be resolved on the UTF-8 bytes before widening, because a backslash byte never
  // occurs inside a multi-byte sequence.
  return Utf8ToWide(ResolveTextEscapes(text.Data()));
}

namespace
{
WString FormatArguments(WStringView text, WStringView a, WStringView b, bool two)
{
  WString out;
  out.reserve(text.size() + a.size());
  for (size_t i = 0; i < text.size(); ++i)
  {
    // A '%' at the very end fails the length test and is copied like any other character.
    if (text[i] == u'%' && i + 1 < text.size())
    {
      if (text[i + 1] == u'1')
      {
        out += a;
        // Steps over the digit, and the loop's own increment then moves past it. Only one digit is
        // read, so "%10" gives the argument followed by "0".
        ++i;
        continue;
      }
      // With a single argument "%2" is left in the text instead of being replaced by an empty b.
      if (two && text[i + 1] == u'2')
      {
        out += b;
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}
} // namespace

WString FormatSetupText(WStringView text, WStringView a)
{
  return FormatArguments(text, a, {}, false);
}

WString FormatSetupText(WStringView text, WStringView a, WStringView b)
{
  return FormatArguments(text, a, b, true);
}

void NoteWindowOpening()
{
  SetupTextState &state = SetupTexts();
  ++state.windowsShown;
  // The callback is optional, and calling an empty std::function would throw. The count is already
  // raised when it runs.
  if (state.beforeWindow) state.beforeWindow();
}

int32_t SetupMessageBox(const WString &text, uint32_t style)
{
  // Must come before the box opens: ShowMessageBox gets its text only after the page behind it has
  // been refreshed.
  NoteWindowOpening();
  SetupTextState &state = SetupTexts();
  return SetupPlatform().ShowMessageBox(ReplaceAll(text, u"%0", state.applicationName), state.title, style);
}

void ReportMissingFile(const WString &path, int32_t *result)
{
  SetupMessageBox(FormatSetupText(LocalizeSetupText(u"SETUP_STR_ERR_FILE_NOT_FOUND"), path), SetupMbIconError);
  if (result) *result = 1;
}

void ReportReadError(const WString &path, int32_t *result)
{
  SetupMessageBox(FormatSetupText(LocalizeSetupText(u"SETUP_STR_ERR_FILE_READ"), path), SetupMbIconError);
  if (result) *result = 1;
}

bool SetupFileExists(const WString &path, bool report, int32_t *result)
{
  // The result is left untouched here, and also when report is false, so a caller that reads it
  // must set it beforehand.
  if (SetupFileSystem().FileExists(path)) return true;
  if (report) ReportMissingFile(path, result);
  return false;
}

bool FindSetupResource(const WString &sourceModule, WStringView name, const void *&data, uint32_t &size)
{
  return SetupPlatform().FindResourceData(sourceModule, UpperAscii(name), data, size);
}

WString FindSetupSourceFolder(const WString &sourceModule)
{
  constexpr size_t maxPathChars = 260;
  ISetupFileSystem &files = SetupFileSystem();
  WString current = files.GetCurrentFolder();
  // The cut comes before the backslash is added, so the returned folder can be 261 characters
  // long.
  if (current.size() > maxPathChars) current.resize(maxPathChars);
  current = AddTrailingBackslash(current);
  const void *data;
  uint32_t size;
  // Only the presence of setup.dat matters here; data and size are not used. An embedded one
  // settles it without a look at the disk.
  if (FindSetupResource(sourceModule, u"setup.dat", data, size) || files.FileExists(current + u"setup.dat"))
    return current;
  const WString own = SetupProgramFolder();
  // Without the empty test the bare name "setup.dat" would be looked up, which is relative to the
  // current folder and not to the program's.
  return !own.empty() && files.FileExists(own + u"setup.dat") ? own : current;
}

WString SetupProgramFolder()
{
  const WString program = SetupPlatform().GetProgramPath();
  const size_t slash = program.find_last_of(u"\\/");
  // The separator is kept: for "C:\Disc\setup.exe" the slash is at 7, and the first 8 characters
  // give "C:\Disc\".
  return slash == WString::npos ? WString() : program.substr(0, slash + 1);
}

namespace
{
// The texts setup shows when no table can be read at all: plain English, each message
// naming its file, rather than the table's keys.
const char SetupEnglishTexts[] = R"(LANGUAGE,English
SETUP_STR_APP_NAME,Setup
SETUP_WIZARD_ALL_USERS_TITLE,Welcome to %0
SETUP_WIZARD_WELCOME_MESSAGE,This wizard installs %0 on your computer.
SETUP_WIZARD_ALL_USERS,Install for all users of this computer
SETUP_WIZARD_INFO_TITLE,About %0
SETUP_WIZARD_DIR_TITLE,Install folder
SETUP_WIZARD_DIR_MESSAGE,Install %0 into this folder:
SETUP_WIZARD_DIR_CHANGE,Change...
SETUP_WIZARD_DIR_SPACE_AVAILABLE,"Space available: %.2f GB, space required: %.2f GB"
SETUP_WIZARD_DRX_TITLE,DirectX
SETUP_WIZARD_DRX_MESSAGE1,%0 needs DirectX.
SETUP_WIZARD_DRX_MESSAGE2,Version found:
SETUP_WIZARD_DRX_SETUP,Install DirectX
SETUP_WIZARD_STP_TITLE,Installing %0
SETUP_WIZARD_STP_MESSAGE,Copying files...
SETUP_WIZARD_STP_SOURCE,From:
SETUP_WIZARD_STP_DESTINATION,To:
SETUP_RESULTOK_TITLE,%0 is installed
SETUP_RESULTOK_MESSAGE,%0 has been installed.
SETUP_RESULTOK_OK,OK
SETUP_INSERT_CDROM,Please insert the disc
SETUP_DIALOG_CANCEL,Cancel
SETUP_STR_CANCEL_SETUP_VERIFY,Do you really want to cancel the installation of %0?
SETUP_STR_PLEASE_SELECT_DIRECTORY,Please choose a folder.
SETUP_STR_NOT_ENOUGH_SPACE,There is not enough free space on this drive.
SETUP_STR_DIRECTX_NOT_FOUND,not found
SETUP_STR_NO_ACCESS,You may not install programs on this computer.
SETUP_STR_RESULT_DIRECTX_ERROR,DirectX could not be installed.
SETUP_STR_RESULT_RESTART,The computer must be restarted to finish the installation. Restart it now?
SETUP_STR_RESULT_INTERERR,The installation failed: a file could not be read.
SETUP_STR_RESULT_CANCELUSER,The installation was cancelled.
SETUP_STR_RESULT_ERROR,The installation failed.
SETUP_STR_ERR_FILE_CRC,The file %1 is damaged.
SETUP_STR_ERR_FILE_READ,The file %1 is missing or cannot be read.
SETUP_STR_ERR_FILE_WRITE,The file %1 cannot be written.
SETUP_STR_ERR_CREATE_FILE,The file %1 cannot be made.
SETUP_STR_BIN_FILE_NOT_FOUND,The data file %1 is missing.
SETUP_STR_ERR_FILE_NOT_FOUND,The file %1 is missing.
SETUP_STR_UNABLE_CREATE_PATH,The folder of %1 cannot be made.
SETUP_STR_OPEN_AL_ERROR_PATH,The OpenAL installer is missing.
SETUP_STR_OPEN_AL_ERROR,OpenAL could not be installed.
SETUP_STR_OPEN_AL_REBOOT,The computer must be restarted to finish the installation of OpenAL.
SETUP_STR_OPEN_AL_ACCESS_DENIED,You may not install OpenAL on this computer.
)";

// Below the game's table: an id the game's table lacks (an older table, a text added
// since) shows setup's own English text rather than the id.
void LoadEnglishTexts()
{
  // The texts are English whatever the user's language: their column is read as such.
  const RString language = GetStringtableLanguage();
  SetStringtableLanguage("English");
  // The size leaves out the literal's terminating null, which would otherwise be read as part of
  // the table.
  QIStrStream in(SetupEnglishTexts, QFileSize(sizeof(SetupEnglishTexts) - 1));
  GetStringtable().Load("setup English", in, -1, true);
  // Has to be restored before LoadTable runs, or the game's table would be read in its English
  // column too.
  SetStringtableLanguage(language.Data());
}

bool LoadTable(const WString &sourceModule)
{
  ISetupFileSystem &files = SetupFileSystem();
  const WString table = FindSetupSourceFolder(sourceModule) + u"setup.csv";
  // A setup.csv on disk wins over the embedded one, so the texts can be replaced without touching
  // the module.
  if (files.FileExists(table))
  {
    LoadStringtable("global", WideToUtf8(table).c_str(), 0, true);
    return true;
  }
  const void *data;
  uint32_t size;
  if (!FindSetupResource(sourceModule, u"SETUP.CSV", data, size)) return false;
  WString temp;
  if (!SetupPlatform().GetTempFolder(temp)) return false;
  // LoadStringtable is given a path, so the resource's bytes go through a temporary file, which is
  // removed once the table has been loaded.
  WString copy = AddTrailingBackslash(temp) + u"__localizeSetup.csv";
  if (!files.WriteWholeFile(copy, data, size)) return false;
  LoadStringtable("global", WideToUtf8(copy).c_str(), 0, true);
  files.RemoveFile(copy);
  return true;
}
} // namespace

bool LoadSetupLocalisation(const WString &sourceModule)
{
  SetupLanguage language = LanguageFromLangId(SetupPlatform().GetUserDefaultLanguageId());
  // The name points to a string literal, so it stays valid after the local language is gone.
  SetupTexts().languageName = language.name;
  // Comes before both loads: LoadEnglishTexts saves this setting and puts it back, and LoadTable
  // then reads the table with it.
  SetStringtableLanguage(language.name);
  LoadEnglishTexts();
  return LoadTable(sourceModule);
}

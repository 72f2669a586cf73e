// Loading and parsing the install script setup.dat into the setup object.
#include "installer/setupObject.hpp"

#include "base/Debugging/diag.hpp"
#include "base/Strings/rString.hpp"
#include "installer/setupFileSystem.hpp"
#include "installer/setupPlatform.hpp"
#include "installer/setupText.hpp"

namespace
{
bool IsPlaceholderChar(char16_t c)
{
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Fields from index on, joined again with ':'.
WString Rest(const std::vector<WString> &fields, size_t from)
{
  // A start past the last field gives an empty string, so callers may ask for a tail that the line
  // does not have.
  WString out;
  for (size_t i = from; i < fields.size(); ++i)
  {
    if (i > from) out += u':';
    out += fields[i];
  }
  return out;
}

// Past the end it returns a null character, which equals no letter, so callers can test a position
// without checking the length first.
char16_t CharAt(const WString &text, size_t i)
{
  return i < text.size() ? text[i] : char16_t(0);
}
} // namespace

// One pass from left to right. Text put in for a placeholder is not scanned again, so a '$' or
// "%0" inside it stays as it is. The name after '$' is the longest run of allowed characters:
// "$NAME_2x" asks for NAME_2x, not NAME. A '$' with no such character after it is copied
// unchanged.
WString CSetupObject::ExpandPlaceholders(WStringView text, bool applicationName)
{
  WString out;
  for (size_t i = 0; i < text.size();)
  {
    if (text[i] == u'$')
    {
      size_t end = i + 1;
      while (end < text.size() && IsPlaceholderChar(text[end])) ++end;
      if (end > i + 1)
      {
        out += LocalizeSetupText(text.substr(i + 1, end - i - 1));
        i = end;
        continue;
      }
    }
    if (applicationName && text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u'0')
    {
      out += SetupTexts().applicationName;
      i += 2;
      continue;
    }
    out += text[i++];
  }
  return out;
}

// Cuts first and expands afterwards, so a ':' in a localised text never makes a further field.
// There is at least one field even for an empty line, which is why ParseLine may read f[0]
// unchecked. "F:a.txt:" gives three fields, the last one empty.
std::vector<WString> CSetupObject::SplitLine(WStringView line)
{
  std::vector<WString> fields;
  for (;;)
  {
    size_t colon = line.find(u':');
    fields.push_back(ExpandPlaceholders(line.substr(0, colon)));
    if (colon == WStringView::npos) break;
    line.remove_prefix(colon + 1);
  }
  return fields;
}

bool CSetupObject::Prepare()
{
  SetupTexts().languageSuffix = Utf8ToWide(LanguageFromLangId(SetupPlatform().GetUserDefaultLanguageId()).suffix);
  // The current folder first; setup started from another folder finds its files beside it.
  _sourceFolder = FindSetupSourceFolder(_sourceModule);
  _dataFolder = _sourceFolder;
  _scriptPath = _sourceFolder + u"setup.dat";
  // LoadScript reports its failure and sets _result itself; ParseScript only leaves _parseError,
  // which is shown below.
  if (!LoadScript()) return false;
  if (!ParseScript())
  {
    // The user learns which line is wrong and why, not only that the installation failed.
    if (!_parseError.empty()) SetupMessageBox(_parseError, SetupMbIconError);
    _result = 3;
    return false;
  }
  _directXNeeded = 1;
  _directXVersion = _directXRevision = 0;
  // A failed probe counts as version 0 with revision 0, whatever it may have written to the two
  // fields before it failed.
  if (!SetupPlatform().QueryDirectXVersion(_sourceFolder + u"DirectX\\dsetup.dll", _directXVersion, _directXRevision))
    _directXVersion = _directXRevision = 0;
  return true;
}

bool CSetupObject::LoadScript()
{
  std::string bytes;
  const void *data;
  uint32_t size;
  // An embedded script wins over a file of the same name; the file is looked for only when the
  // resource is missing.
  if (FindSetupResource(_sourceModule, u"setup.dat", data, size))
    bytes.assign(static_cast<const char *>(data), size);
  else if (!SetupFileSystem().FileExists(_scriptPath))
  {
    // Both places setup looked in are named: the current folder alone would send the user
    // to the wrong one when setup was started from elsewhere.
    WString text = FormatSetupText(LocalizeSetupText(u"SETUP_STR_ERR_FILE_READ"), _scriptPath);
    const WString own = SetupProgramFolder();
    if (!own.empty() && UpperAscii(own) != UpperAscii(_sourceFolder))
      text += u"\n\nsetup.dat is neither in the current folder " + _sourceFolder + u" nor in the folder of setup, " +
              own + u".";
    SetupMessageBox(text, SetupMbIconError);
    _result = 1;
    return false;
  }
  else if (!SetupFileSystem().ReadWholeFile(_scriptPath, bytes, MaxScriptBytes))
  {
    ReportReadError(_scriptPath, &_result);
    return false;
  }

  size_t at = 0;
  // A byte order mark left in place would become the first character of the first line and hide
  // its command letter.
  if (bytes.size() > 2)
  {
    // The cast is needed where char is signed: there a byte of 0x80 or above would be negative and
    // never equal 0xFF or 0xEF.
    auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF))
      at = 2;
    else if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF)
      at = 3;
  }

  _scriptLines.clear();
  _scriptFields.clear();
  _scriptLineNumbers.clear();
  _overlongLine = 0;
  int32_t number = 0;
  while (at < bytes.size())
  {
    // Only CR LF ends a line; a lone LF stays inside it. The last line may lack its CR LF and then
    // runs to the end of the data.
    size_t end = bytes.find("\r\n", at);
    size_t next = end == std::string::npos ? bytes.size() : end + 2;
    if (end == std::string::npos) end = bytes.size();
    ++number;
    if (end - at > MaxScriptLine)
    {
      // Only the first such line is remembered. Loading goes on, and ParseScript then refuses the
      // script before it carries out a single line.
      if (!_overlongLine) _overlongLine = number;
    }
    else if (end > at)
    {
      _scriptLines.push_back(Utf8ToWide(std::string_view(bytes).substr(at, end - at)));
      _scriptLineNumbers.push_back(number);
    }
    at = next;
  }
  for (WString &line : _scriptLines)
  {
    // The fields must be cut from the raw line before the line itself is expanded. The expanded
    // line stays in _scriptLines, from which the finish actions are taken.
    _scriptFields.push_back(SplitLine(line));
    line = ExpandPlaceholders(line);
  }
  return true;
}

bool CSetupObject::Fail(size_t index, const char *reason)
{
  return Fail(index, Utf8ToWide(reason));
}

bool CSetupObject::Fail(size_t index, const WString &reason)
{
  int32_t number = index < _scriptLineNumbers.size() ? _scriptLineNumbers[index] : 0;
  _parseError = Utf8ToWide(Format("setup.dat line %d: ", number).Data()) + reason;
  DiagWarning("%s", WideToUtf8(_parseError).c_str());
  return false;
}

// Needs the fields LoadScript stored. Lines take effect in the order of the script, because many
// depend on state that earlier ones set: the open logs, the current disc and the install folder.
// The first line that fails ends the parse, and what the lines before it did stays in the object.
bool CSetupObject::ParseScript()
{
  _totalBytes = 0;
  _parseError.clear();
  if (_overlongLine)
  {
    _scriptLineNumbers.assign(1, _overlongLine);
    return Fail(0, "the line is longer than 999 bytes");
  }
  for (size_t i = 0; i < _scriptFields.size(); ++i)
    if (!ParseLine(i)) return false;

  // The current disc matters only while lines are read; each item keeps its own pointer in _disc.
  _currentCd = nullptr;
  // The application's registry changes (product key, file types, firewall, Game Explorer)
  // go to the logs that were open at the 'A' line. A script that names the application
  // before it declares a log, or after closing them, would leave those changes out of
  // every log and behind after the uninstall: they then go to every log.
  if (_applicationLogs.empty())
    for (const auto &log : _logFiles) _applicationLogs.push_back(log->_name);
  // The CRC lines are given to items only now, when every line has added its files. A folder on a
  // disc is still a single queued item at this point, so its files are not among them.
  ReadCrcList();
  ApplyCrcList(0, _fileItems.size());
  SetPictureThresholds();
  // A missing 'L' line and one that gives 0 look the same here, and both are refused.
  if (_totalBytes == 0)
  {
    _parseError = u"setup.dat: no total size of the installation ('L' line)";
    DiagWarning("%s", WideToUtf8(_parseError).c_str());
    return false;
  }
  return true;
}

// Carries out one stored line. Only the first character of the first field selects the command, in
// either case; 'D' and 'S' read further letters of that field as options. False stops the whole
// parse, so a line that is merely skipped returns true.
bool CSetupObject::ParseLine(size_t index)
{
  const std::vector<WString> &f = _scriptFields[index];
  const size_t n = f.size();
  const char16_t letter = ToUpperAscii(CharAt(f[0], 0));
  // Lines not recognised, and lines with fewer fields than their kind needs, are
  // skipped; in debug mode they are shown.
  auto unknown = [&] {
    if (_debug)
      SetupMessageBox(ReplaceAll(u"Warning: The following setup.dat line was not recognized as command\n\n%s", u"%s",
                                 Rest(f, 0)),
                      SetupMbOk);
    return true;
  };
  auto contained = [&](const WString &path) { return IsContainedRelativePath(path); };
  // Why a name of the line is refused, naming it.
  auto outside = [&](const char *what, const WString &path, const char *folder) {
    return Fail(index, Utf8ToWide(what) + u" \"" + path + u"\" would leave the " + Utf8ToWide(folder) +
                         u" folder: a name in the script is relative and holds no \"..\", drive or root.");
  };

  switch (letter)
  {
  case u';': return true;
  case u'/':
    if (n < 2 || CharAt(f[1], 0) != u'/') return unknown();
    return true;
  case u'A':
    if (n < 2) return unknown();
    // A name may contain ':'; joining the remaining fields restores it. The other commands do the
    // same with their last value.
    SetupTexts().applicationName = Rest(f, 1);
    // The names are copied, so a log opened or closed by a later 'U' line does not change this
    // list.
    _applicationLogs.insert(_applicationLogs.end(), _activeLogs.begin(), _activeLogs.end());
    SetupTexts().title = ReplaceAll(SetupTexts().title, u"%0", SetupTexts().applicationName);
    return true;
  case u'C':
  {
    if (n < 4) return Fail(index, "a disc line needs a label, a check file and a folder");
    auto disc = std::make_unique<CCdRom>();
    disc->_volumeLabel = f[1];
    disc->_checkFile = f[2];
    disc->_folder = Rest(f, 3);
    if (!contained(disc->_checkFile) || !contained(disc->_folder))
      return Fail(index, "a disc's check file and folder must lie on the disc");
    // Items keep this plain pointer. It stays valid while _cdRoms grows because the vector moves
    // only the owning pointers, not the discs.
    _currentCd = disc.get();
    _cdRoms.push_back(std::move(disc));
    return true;
  }
  case u'D':
  {
    if (n < 3) return unknown();
    WString target = Rest(f, 2);
    if (!contained(f[1])) return outside("the folder", f[1], "source");
    if (!contained(target)) return outside("the folder", target, "install");
    // "DN" records the files in no log. This second letter counts only as a capital.
    const SetupStringList *logs = CharAt(f[0], 1) == u'N' ? nullptr : &_activeLogs;
    // Without a disc the source folder is at hand, so the walk adds one item per file now. A disc
    // may not be in the drive yet, so its folder becomes one queued item instead.
    if (!_currentCd)
    {
      // Starting at the end appends the files, which keeps the items in script order.
      size_t position = _fileItems.size();
      if (!WalkFolder(logs, _sourceFolder, f[1], target, nullptr, position))
        return Fail(index, "a file of the folder would leave the install folder");
      return true;
    }
    auto item = std::make_unique<CSetupFileItem>(logs);
    item->_source = f[1];
    item->_target = std::move(target);
    item->_disc = _currentCd;
    item->_folder = true;
    _fileItems.push_back(std::move(item));
    return true;
  }
  case u'E':
  case u'O':
  case u'W':
    // The line is kept whole and is not checked here; lines past the limit are dropped without an
    // error.
    if (_finishActions.size() < MaxFinishActions) _finishActions.push_back(_scriptLines[index]);
    return true;
  case u'F':
  case u'X':
  {
    if (n < 3) return unknown();
    // 'F' and 'X' differ only in this: the file of an 'X' line is recorded in no uninstall log.
    auto item = std::make_unique<CSetupFileItem>(letter == u'F' ? &_activeLogs : nullptr);
    item->_source = f[1];
    item->_target = Rest(f, 2);
    if (!contained(item->_source)) return outside("the file", item->_source, "source");
    if (!contained(item->_target)) return outside("the file", item->_target, "install");
    item->_part = FindBankEntry(f[1]);
    item->_disc = _currentCd;
    _fileItems.push_back(std::move(item));
    return true;
  }
  case u'G':
    if (n < 2) return unknown();
    _programGroup = Rest(f, 1);
    return true;
  case u'J':
    if (n < 2) return unknown();
    _browseSubfolder = Rest(f, 1);
    return true;
  case u'R':
    if (n < 2) return unknown();
    _productKey = Rest(f, 1);
    return true;
  case u'I': return ParseInstallFolder(index);
  case u'L':
    if (n < 2) return unknown();
    if (!ParseCInteger64(f[1], _totalBytes)) return Fail(index, "the total size is not a number");
    return true;
  case u'P':
  {
    if (n < 3) return unknown();
    if (!contained(f[1])) return Fail(index, "the picture would leave the source folder");
    auto picture = std::make_unique<CPictureItem>();
    picture->_path = _sourceFolder + f[1];
    picture->_weight = ParseLeadingFloat(Rest(f, 2));
    // This has to come before LoadPicture, which looks in the work folder first. Repeated calls
    // for further pictures do no harm, since the data are extracted once.
    ExtractEmbeddedData();
    picture->LoadPicture(_workFolder);
    _pictures.push_back(std::move(picture));
    return true;
  }
  case u'Q':
    if (n < 3) return unknown();
    // Checked here because ParseCommandWord returns nothing and so cannot refuse the script.
    if (EqualNoCase(f[1], u"runapp") && !contained(Rest(f, 2)))
      return outside("the program", Rest(f, 2), "install");
    ParseCommandWord(index);
    return true;
  case u'S':
  {
    if (n < 3) return unknown();
    const char16_t second = ToUpperAscii(CharAt(f[0], 1));
    const bool arguments = second == u'A';
    // The letters after 'S' combine: "S" is a start menu link, "SD" a desktop link, "SA" a start
    // menu link with arguments and "SAD" a desktop link with arguments.
    const bool desktop = arguments ? ToUpperAscii(CharAt(f[0], 2)) == u'D' : second == u'D';
    auto item = std::make_unique<CSetupFileItem>(&_activeLogs);
    item->_source = f[1];
    if (arguments)
    {
      // Arguments take exactly one field and so cannot hold a ':'; "SAD:Play:-w:bin\game.exe"
      // gives the name Play, the arguments -w and the target bin\game.exe.
      item->_arguments = f[2];
      item->_target = Rest(f, 3);
    }
    else
      item->_target = Rest(f, 2);
    // The name becomes a file name of its own when the link is made (separators turn into
    // blanks), so only the target is a path.
    if (!contained(item->_target)) return outside("the shortcut's target", item->_target, "install");
    (desktop ? _desktopShortcuts : _startMenuShortcuts).push_back(std::move(item));
    return true;
  }
  case u'U': return ParseLogLine(index);
  default: return unknown();
  }
}

// Sets _installFolder from a registry value when the line names one that can be read, else from
// the kind of folder and the path. Fields the line lacks count as empty, so the registry part may
// be left out.
bool CSetupObject::ParseInstallFolder(size_t index)
{
  const std::vector<WString> &f = _scriptFields[index];
  auto field = [&](size_t i) { return i < f.size() ? f[i] : WString(); };
  const WString kind = field(1);
  const bool drivePath = kind == u"N";
  const WString path = drivePath ? field(2) + u":" + field(3) : field(2);
  // The ':' of a drive path was cut by SplitLine, so kind N takes one field more.
  // "I:N:C:\Games:Software\X:Path:Sub" has C and \Games in fields 2 and 3, joined again to
  // C:\Games, and the key in field 4; with the other kinds the key is field 3.
  const size_t triple = drivePath ? 4 : 3;
  const WString key = field(triple), valueName = field(triple + 1), subfolder = field(triple + 2);
  ISetupPlatform &platform = SetupPlatform();

  WString value;
  // A folder found in the registry wins over the one the line spells out. With the value D:\Games
  // and the subfolder Sub the result is D:\Games\Sub.
  if (!key.empty() && !valueName.empty() &&
      platform.ReadRegistryString(RegistryRoot::LocalMachine, key, valueName, MaxPathChars, value))
  {
    _installFolder = RemoveTrailingSeparator(AddTrailingBackslash(value) + subfolder);
    return true;
  }

  auto expand = [&](const WString &text, bool trim) {
    WString expanded;
    // On failure _installFolder keeps its former value and the caller ends the parse.
    if (!platform.ExpandEnvironment(text, MaxPathChars, expanded)) return false;
    _installFolder = trim ? RemoveTrailingSeparator(expanded) : expanded;
    return true;
  };
  // The fallbacks contain %userprofile%, so the result must still go through expand.
  auto shellFolder = [&](const char16_t *name, const char16_t *fallback) {
    WString folder;
    if (!platform.ReadRegistryString(RegistryRoot::CurrentUser,
                                     u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", name,
                                     MaxPathChars, folder))
      folder = fallback;
    return folder + u"\\" + path;
  };

  // The named kinds are compared without regard to case, N only as a capital. A kind that is not
  // known takes the path literally, with no environment variables expanded, and cannot fail.
  bool done = true;
  if (EqualNoCase(kind, u"documents"))
    done = expand(shellFolder(u"Personal", u"%userprofile%\\My Documents"), true);
  else if (EqualNoCase(kind, u"desktop"))
    done = expand(shellFolder(u"Desktop", u"%userprofile%\\Desktop"), true);
  else if (EqualNoCase(kind, u"temp") || EqualNoCase(kind, u"tmp"))
    done = expand(u"%temp%\\" + path, true);
  else if (EqualNoCase(kind, u"S") || EqualNoCase(kind, u"programs") || EqualNoCase(kind, u"programfiles"))
    done = expand(u"%ProgramFiles%\\" + path, true);
  else if (drivePath)
    done = expand(path, false);
  else
    _installFolder = path;
  if (!done) return Fail(index, "the install folder is longer than 260 characters");
  return true;
}

// Words and values that are not known are ignored and leave the setting as it was. When a word is
// repeated, a setting takes the last valid value, while words that fill a list add to it.
void CSetupObject::ParseCommandWord(size_t index)
{
  const std::vector<WString> &f = _scriptFields[index];
  const WString &word = f[1];
  // The value is joined again because some words need its colons: RegistryRecord::Parse cuts it by
  // its own rules.
  const WString value = Rest(f, 2);
  if (EqualNoCase(word, u"directx"))
  {
    if (EqualNoCase(value, u"silent"))
      _directXMode = 1;
    else if (EqualNoCase(value, u"no"))
      _directXMode = 2;
    else if (EqualNoCase(value, u"dialog"))
      _directXMode = 0;
  }
  else if (EqualNoCase(word, u"gameexplorer"))
    _gameDefinition = value;
  else if (EqualNoCase(word, u"geplaytask"))
    _gePlayTasks.push_back(value);
  else if (EqualNoCase(word, u"gesupporttask"))
    _geSupportTasks.push_back(value);
  else if (EqualNoCase(word, u"filetype"))
    _fileTypes.push_back(value);
  else if (EqualNoCase(word, u"registry"))
  {
    RegistryRecord record;
    // A record that does not parse is dropped, and the script goes on.
    if (record.Parse(value)) _registryLines.push_back(std::move(record));
  }
  else if (EqualNoCase(word, u"testVolumeLabel"))
  {
    if (EqualNoCase(value, u"no"))
      _testVolumeLabel = false;
    else if (EqualNoCase(value, u"yes"))
      _testVolumeLabel = true;
  }
  else if (EqualNoCase(word, u"openAL"))
  {
    if (EqualNoCase(value, u"no"))
      _installOpenAL = false;
    else if (EqualNoCase(value, u"silent"))
      _installOpenAL = true;
  }
  else if (EqualNoCase(word, u"firewall"))
    _firewallApps.push_back(value);
  else if (EqualNoCase(word, u"info"))
  {
    // This and "allusers" below search for the word anywhere in the value, in lower case only, and
    // work one way: no later line can turn the choice back.
    if (value.find(u"yes") != WString::npos) _showInfoPage = true;
  }
  else if (EqualNoCase(word, u"allusers"))
  {
    if (value.find(u"no") != WString::npos) _allUsersChoice = false;
  }
  else if (EqualNoCase(word, u"runapp"))
  {
    // The program is also an ordinary file to be copied, recorded in no log. For
    // tools\patch.exe.gz the item's source keeps the .gz, while its target and the entry in
    // _runApps are tools\patch.exe. ParseLine has already checked that the path stays inside the
    // install folder.
    auto item = std::make_unique<CSetupFileItem>(nullptr);
    item->_source = value;
    item->_target = RemoveGzExtension(value);
    item->_part = FindBankEntry(value);
    item->_disc = _currentCd;
    // Must come before the next line, which moves the item away.
    _runApps.push_back(item->_target);
    _fileItems.push_back(std::move(item));
  }
}

// The name must match exactly, case included. When no log has it the entry is dropped without a
// word.
void CSetupObject::AddLogEntry(const WString &logName, char16_t kind, WStringView text)
{
  for (auto &log : _logFiles)
    if (log->_name == logName)
    {
      log->AddEntry(kind, text);
      return;
    }
}

// Keeps _activeLogs as a stack: a declaration opens a log on top of those already open, and 'N'
// closes the one opened last. Files and shortcuts that later lines add are recorded in every log
// open at that point. A line that fits none of the forms is ignored.
bool CSetupObject::ParseLogLine(size_t index)
{
  const std::vector<WString> &f = _scriptFields[index];
  const size_t n = f.size();
  const WString value = Rest(f, 1);
  const char16_t first = n >= 2 ? ToUpperAscii(CharAt(f[1], 0)) : char16_t(0);
  // Tested before the other forms, so "protect" anywhere after the first field, even within a
  // name, makes it this kind of line.
  if (value.find(u"protect") != WString::npos)
  {
    for (const WString &log : _activeLogs) AddLogEntry(log, u'Q', u"protect");
  }
  else if (first == u'N')
  {
    // With no log open an extra 'N' does nothing.
    if (!_activeLogs.empty()) _activeLogs.pop_back();
  }
  else if (first == u'P')
  {
    const WString text = Rest(f, 2);
    const bool folder = n >= 3 && CharAt(f[2], 0) == u'P';
    // These entries go to the logs noted at the 'A' line, not to those open now, so an 'A' line
    // has to come first. The "M:" entry takes the install folder as it is at this moment; an 'I'
    // line further down does not change it.
    for (const WString &log : _applicationLogs)
    {
      AddLogEntry(log, u'P', text);
      if (folder) AddLogEntry(log, u'P', u"M:" + _installFolder);
    }
  }
  else if (n >= 5)
  {
    // The log is named after the program: "U:D:bin\Game.exe:ID:My Game" gives the log
    // bin\Game.log, the product ID and the display name My Game.
    size_t dot = f[2].rfind(u'.');
    WString name = (dot == WString::npos ? f[2] : f[2].substr(0, dot)) + u".log";
    if (!IsContainedRelativePath(name)) return Fail(index, "the log would leave the install folder");
    // Pushed before the list is copied into the log below, so that the log names itself among the
    // logs its own file is recorded in.
    _activeLogs.push_back(name);
    auto log = std::make_unique<CSetupLogFileItem>();
    log->_logs = _activeLogs;
    log->_name = std::move(name);
    log->_program = f[2];
    log->_productId = f[3];
    log->_displayName = Rest(f, 4);
    log->_inInstallFolder = CharAt(f[1], 0) == u'D';
    _logFiles.push_back(std::move(log));
  }
  return true;
}

WString CSetupObject::AppendBrowseSubfolder(WStringView path) const
{
  WString folder(path);
  // The empty test must come first, since back() is undefined for an empty string.
  if (folder.empty() || (folder.back() != u'\\' && folder.back() != u'/')) folder += u'\\';
  return folder + _browseSubfolder;
}

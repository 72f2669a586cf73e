// The install state machine: checks and preparation, the wizard, the copy of every file
// item, the post-copy tasks, the result with its rollback or finish actions, the end.
#include "installer/setupObject.hpp"

#include "base/Debugging/diag.hpp"
#include "installer/WindowsFirewall/setupFirewall.hpp"
#include "installer/setupFileSystem.hpp"
#include "installer/setupPackedData.hpp"
#include "installer/setupPlatform.hpp"
#include "installer/setupText.hpp"

namespace
{
constexpr int32_t StateEnd = 999;
constexpr int32_t StateResult = 100;

int32_t Message(const char16_t *id, uint32_t style)
{
  return SetupMessageBox(LocalizeSetupText(id), style);
}

// Whether the full path lies below the folder: compared as the system compares names,
// after "." and ".." steps are resolved.
WString NormalPath(WStringView path)
{
  std::vector<WString> parts;
  size_t start = 0;
  while (start <= path.size())
  {
    size_t end = path.find_first_of(u"\\/", start);
    if (end == WStringView::npos) end = path.size();
    WString part = UpperAscii(path.substr(start, end - start));
    if (part == u"..")
    {
      if (!parts.empty()) parts.pop_back();
    }
    else if (!part.empty() && part != u".")
      parts.push_back(std::move(part));
    start = end + 1;
  }
  WString out;
  for (const WString &part : parts) out += part + u"\\";
  return out;
}
} // namespace

bool CSetupObject::InstallPath(const WString &relative, WString &full, bool folderItself)
{
  const WString folder = AddTrailingBackslash(_installFolder);
  full = folder + relative;
  const WString inside = NormalPath(folder), joined = NormalPath(full);
  if (IsContainedRelativePath(relative) && joined.compare(0, inside.size(), inside) == 0 &&
      (joined.size() > inside.size() || folderItself))
    return true;
  DiagWarning("'%s' would leave the install folder", WideToUtf8(relative).c_str());
  SetupMessageBox(u"\"" + relative + u"\" cannot be installed: it would leave the install folder " + folder +
                    u" (a name of the installation is relative and holds no \"..\", drive or root).",
                  SetupMbIconError);
  _result = 3;
  return false;
}

bool CSetupObject::Advance()
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(_tickBudgetMs);
  const uint32_t shown = SetupTexts().windowsShown;
  _state = Step(_state);
  // More files in the same tick while its time lasts: a tick of the copy page would
  // otherwise cap the copy at ten files a second. A step that showed a window ends it.
  while (_state == 11 && SetupTexts().windowsShown == shown && std::chrono::steady_clock::now() < deadline)
  {
    if (!WaitForCopy(deadline)) break;
    _state = Step(_state);
  }
  return _state != StateEnd;
}

int32_t CSetupObject::Step(int32_t state)
{
  ISetupPlatform &platform = SetupPlatform();
  switch (state)
  {
  case 0:
    if (!platform.CanWriteMachineFiles())
    {
      Message(u"SETUP_STR_NO_ACCESS", SetupMbIconError);
      _result = 3;
      return StateResult;
    }
    if (((platform.GetPhysicalMemoryBytes() + 0xFFFFF) >> 20) < 64 &&
        Message(u"SETUP_STR_NOT_ENOUGH_SPACE", SetupMbYesNo | SetupMbIconQuestion) != SetupIdYes)
    {
      _result = 2;
      return StateResult;
    }
    if (!Prepare()) return StateResult;
    return 1;
  case 1:
    ExtractEmbeddedData();
    if (!SetupUi().RunWizard(*this)) _result = 2;
    return StateResult;
  case 10:
  {
    std::lock_guard<std::mutex> hold(_lock);
    _bytesDone = 0;
    return 11;
  }
  case 11: return CopyNextItem();
  case 12:
    StopCopy();
    ReportUnmatchedCrcLines();
    return 20;
  case 20:
    if (_directXMode == 1 || (_directXMode == 0 && _directXNeeded != 0)) InstallDirectX();
    return 25;
  case 25:
    if (_installOpenAL) InstallOpenAL();
    return 28;
  case 28: RegisterFirewallApps(); return 30;
  case 30: CreateStartMenuShortcuts(); return 40;
  case 40: WriteRegistryEntries(); return 45;
  case 45: RegisterGameExplorer(); return 48;
  case 48: RunInstallPrograms(); return 50;
  case 50:
    // An installation whose log could not be written could never be removed: it fails,
    // and the rollback leaves the machine, an earlier installation's log with it, as it was.
    if (!WriteUninstallLogs() && (_result < 1 || _result > 3)) _result = 3;
    return StateResult;
  case StateResult: return ShowResult();
  case StateEnd: return StateEnd;
  default: return StateResult;
  }
}

int32_t CSetupObject::CopyNextItem()
{
  if (IsCopying()) return 11;
  WString error;
  if (GetCopyError(error))
  {
    SetupMessageBox(error, SetupMbIconError);
    _result = 3;
    return StateResult;
  }
  if (_fileItems.empty()) return 12;
  std::unique_ptr<CSetupFileItem> item = std::move(_fileItems.front());
  _fileItems.pop_front();
  if (!item) return 11;

  if (item->_disc != _currentCd)
  {
    // Files of the source folder never ask for a disc.
    if (item->_disc && !FindCdDrive(*item->_disc, _testVolumeLabel, _cdRoot))
    {
      NoteWindowOpening();
      if (SetupUi().PromptForDisc(*this, *item->_disc, _cdRoot) != SetupIdOk)
      {
        _result = 3;
        return StateResult;
      }
    }
    _currentCd = item->_disc;
  }

  if (item->_folder)
  {
    const WString base = _currentCd ? AddTrailingBackslash(_cdRoot) + _currentCd->_folder : _sourceFolder;
    size_t position = 0;
    if (!WalkFolder(&item->_logs, base, item->_source, item->_target, item->_disc, position))
    {
      _result = 3;
      return StateResult;
    }
    ApplyCrcList(0, position);
    // An empty folder leaves the next queued item, which may be of another disc, to the
    // next step.
    if (position == 0) return 11;
    item = std::move(_fileItems.front());
    _fileItems.pop_front();
    if (!item) return 11;
  }

  WString target;
  if (!InstallPath(item->_target, target)) return StateResult;
  if (!StartCopy(item->_logs, target, item->_source, item->_expectedCrc, item->_hasCrc, *item))
  {
    _result = 3;
    return StateResult;
  }
  return 11;
}

int32_t CSetupObject::ShowResult()
{
  // A copy still running (the wizard was cancelled during it) ends before anything is
  // undone, so the worker and the rollback never meet on one file.
  StopCopy();
  int32_t result = _result;
  const bool failed = result >= 1 && result <= 3;
  if (result == -2)
  {
    Message(u"SETUP_STR_RESULT_DIRECTX_ERROR", SetupMbIconExclamation);
    _result = result = 0;
  }
  switch (result)
  {
  case -1:
    if (Message(u"SETUP_STR_RESULT_RESTART", SetupMbYesNo | SetupMbIconQuestion) == SetupIdYes)
      SetupPlatform().RestartSystem();
    break;
  case 1:
  case 2:
  case 3:
    Message(result == 1 ? u"SETUP_STR_RESULT_INTERERR"
            : result == 2 ? u"SETUP_STR_RESULT_CANCELUSER"
                          : u"SETUP_STR_RESULT_ERROR",
            SetupMbIconExclamation);
    Rollback();
    RestoreReplaced();
    RestoreRegistryValues();
    for (const WString &program : _addedFirewallApps) RemoveFirewallApplication(program);
    _addedFirewallApps.clear();
    break;
  default:
    SetupUi().ShowResult(*this);
    RunFinishActions();
    break;
  }
  // A run that did not fail no longer needs the files of the installation it replaced,
  // the finish actions' (desktop shortcuts) among them. One that could not be deleted was
  // added to the logs, which are written again.
  if (!failed && DropReplaced()) WriteUninstallLogs();
  if (!_workFolder.empty() && _workFolderCreated) DeleteFolderTree(_workFolder);
  return StateEnd;
}

void CSetupObject::RunFinishActions()
{
  for (size_t i = 0; i < _finishActions.size() && i < MaxFinishActions; ++i)
    if (_finishActionChecked[i] == 1) RunFinishAction(SetupFinishAction::Parse(_finishActions[i]));
}

void CSetupObject::RunFinishAction(const SetupFinishAction &action)
{
  ISetupPlatform &platform = SetupPlatform();
  ISetupFileSystem &files = SetupFileSystem();
  const char16_t base = ToUpperAscii(action.base);
  const WString folder = base == u'D' ? AddTrailingBackslash(_installFolder)
                         : base == u'S' ? AddTrailingBackslash(_sourceFolder)
                                        : WString();
  WString full = folder + action.path;
  if (base != u'A' && full.find(u"%L") != WString::npos)
  {
    const WString language = ReplaceAll(full, u"%L", SetupTexts().languageSuffix);
    const WString plain = ReplaceAll(full, u"%L", u"");
    full = files.FileExists(language) ? language : files.FileExists(plain) ? plain : language;
  }
  uint32_t exitCode = 0;
  switch (ToUpperAscii(action.kind))
  {
  case u'W': platform.StartProcess(full, WString(), WString(), true, exitCode); break;
  case u'O': platform.ShellOpen(full, folder); break;
  case u'E':
    if (base == u'A')
    {
      if (EqualNoCase(action.path, u"createdesktop"))
      {
        const size_t first = _madeLinks.size();
        CreateDesktopShortcuts();
        // A shortcut no written log names would stay after the uninstall: it goes again.
        if (!WriteUninstallLogs())
          for (size_t i = first; i < _madeLinks.size(); ++i) files.RemoveFile(_madeLinks[i]);
      }
      break;
    }
    {
      files.SetCurrentFolder(folder);
      const size_t blank = action.path.find(u' ');
      const WString program = folder + action.path.substr(0, blank);
      const WString arguments = blank == WString::npos ? WString() : action.path.substr(blank + 1);
      platform.StartProcess(program, u"\"" + program + u"\" " + arguments, folder, false, exitCode);
    }
    break;
  default: break;
  }
}

// The pages of the setup wizard: welcome and all-users choice, information text, install
// folder with its browser and free space, DirectX version, and the copy page that drives
// the install state machine on its timer.
#include "installer/app/setupWizard.hpp"

#include "classlib/dataExchange.hpp"
#include "classlib/wideText.hpp"
#include "installer/Stringtable/stringtable.hpp"
#include "installer/app/res/setupResource.h"
#include "installer/app/setupWindowText.hpp"
#include "installer/setupObject.hpp"
#include "installer/setupPackedData.hpp"
#include "installer/setupPlatform.hpp"
#include "installer/setupText.hpp"
#include "installer/setupWizardText.hpp"

#include <mmsystem.h>
#include <shlobj.h>

namespace
{
// A control's rectangle in the page's client coordinates.
RECT ControlRect(HWND page, int id)
{
  RECT rect = {};
  ::GetWindowRect(::GetDlgItem(page, id), &rect);
  ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&rect), 2);
  return rect;
}

// The page's picture stretched to its frame: from the work folder, else from the source
// folder; shown in the bitmap static, which takes the frame's place. Null (nothing shown)
// when neither loads; the page deletes the bitmap it got.
HBITMAP ShowPagePicture(HWND page, CSetupObject &setup, int frameId, int pictureId, const char16_t *workName,
                        const char16_t *sourceName)
{
  const RECT frame = ControlRect(page, frameId);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  if (!setup._dataExtracted) setup.ExtractEmbeddedData();
  auto load = [&](const WString &path) {
    return static_cast<HBITMAP>(::LoadImageW(nullptr, WideOf(path), IMAGE_BITMAP, width, height, LR_LOADFROMFILE));
  };
  const WString work = MakeTempWorkFolder(SetupTexts().applicationName);
  HBITMAP bitmap = work.empty() ? nullptr : load(work + workName);
  if (!bitmap) bitmap = load(setup._sourceFolder + sourceName);
  if (!bitmap) return nullptr;
  HWND picture = ::GetDlgItem(page, pictureId);
  ::SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap));
  ::MoveWindow(picture, frame.left, frame.top, width, height, TRUE);
  return bitmap;
}

void DeletePicture(HBITMAP &picture)
{
  if (picture) ::DeleteObject(picture);
  picture = nullptr;
}
} // namespace

// The welcome page.

CWizardPageAllUsers::CWizardPageAllUsers() : CSetupWizardPage(IDD_SETUP_WIZARD_ALL_USERS) {}

CWizardPageAllUsers::~CWizardPageAllUsers() { DeletePicture(_picture); }

void CWizardPageAllUsers::DoDataExchange(CDataExchange *dx)
{
  int allUsers = _setup->_allUsers ? BST_CHECKED : BST_UNCHECKED;
  DDX_Check(dx, IDC_ALL_USERS, allUsers);
  if (dx->_save) _setup->_allUsers = allUsers == BST_CHECKED;
}

BOOL CWizardPageAllUsers::OnInitDialog()
{
  CSetupWizardPage::OnInitDialog();
  // Hidden, the box keeps the choice as it was.
  if (!_setup->_allUsersChoice) ::ShowWindow(::GetDlgItem(_hWnd, IDC_ALL_USERS), SW_HIDE);
  DeletePicture(_picture);
  _picture = ShowPagePicture(_hWnd, *_setup, IDC_WELCOME_FRAME, IDC_WELCOME_PICTURE, u"\\data\\setupWelcome.bmp",
                             u"data\\setupWelcome.bmp");
  return TRUE;
}

// The information page.

CWizardPageInfo::CWizardPageInfo() : CSetupWizardPage(IDD_SETUP_WIZARD_INFO) {}

BOOL CWizardPageInfo::OnInitDialog()
{
  std::string bytes = _setup->ReadDataText(u"data\\info", false);
  bytes.resize(std::min(bytes.size(), bytes.find('\0')));
  const WString text = Utf8ToWide(bytes);
  _text.assign(WideOf(text), text.size());
  return CSetupWizardPage::OnInitDialog();
}

void CWizardPageInfo::DoDataExchange(CDataExchange *dx) { DDX_Text(dx, IDC_INFO_TEXT, _text); }

// The folder page.

VX_MESSAGES(CWizardPageDir, CSetupWizardPage, Msg::Control(BN_CLICKED, IDC_DIR_CHANGE, &CWizardPageDir::OnBrowse))

CWizardPageDir::CWizardPageDir() : CSetupWizardPage(IDD_SETUP_WIZARD_DIR) { _folderEdit.SetWide(); }

CWizardPageDir::~CWizardPageDir() { DeletePicture(_picture); }

void CWizardPageDir::DoDataExchange(CDataExchange *dx)
{
  DDX_Control(dx, IDC_DIR_EDIT, _folderEdit);
  DDX_Text(dx, IDC_DIR_EDIT, _folderText);
  DDV_MaxChars(dx, _folderText, int(CSetupObject::MaxPathChars));
  DDX_Text(dx, IDC_DIR_SPACE, _spaceText);
}

BOOL CWizardPageDir::OnInitDialog()
{
  const WString folder = RemoveTrailingSeparator(_setup->_installFolder);
  _folderText.assign(WideOf(folder), folder.size());
  UpdateSpaceText();
  CSetupWizardPage::OnInitDialog();
  DeletePicture(_picture);
  _picture = ShowPagePicture(_hWnd, *_setup, IDC_DIR_FRAME, IDC_DIR_PICTURE, u"\\setup.bmp", u"setup.bmp");
  return TRUE;
}

BOOL CWizardPageDir::OnSetActive()
{
  UpdateSpaceText();
  // The first activation follows the initialisation, which filled the controls.
  if (_firstActivation)
    _firstActivation = false;
  else
    UpdateData(FALSE);
  return TRUE;
}

void CWizardPageDir::UpdateSpaceText()
{
  uint64_t available = 0;
  if (!SetupPlatform().GetFreeBytes(FromWide(_folderText), available))
  {
    // The volume may be missing or unreadable: the line says what the system says.
    _spaceText = WideOf(SystemErrorText(::GetLastError()));
    return;
  }
  const RString format = LocalizeString("SETUP_WIZARD_DIR_SPACE_AVAILABLE");
  _spaceText = WideOf(FormatSpaceText(format.Data(), AvailableGigabytes(available),
                                      RequiredGigabytes(_setup->_totalBytes)));
}

LRESULT CWizardPageDir::OnWizardNext()
{
  if (CSetupWizardPage::OnWizardNext() == -1 || !UpdateData(TRUE)) return -1;
  if (_folderText.empty())
  {
    SetupMessageBox(LocalizeSetupText(u"SETUP_STR_PLEASE_SELECT_DIRECTORY"), SetupMbIconExclamation);
    return -1;
  }
  // A folder no Windows path can be (typing after the default text gives
  // "C:\Program Files\GameC:\Games") is refused here, before anything is made.
  const WString typed = FromWide(_folderText);
  const WString problem = InstallFolderProblem(typed);
  if (!problem.empty())
  {
    SetupMessageBox(InstallFolderMessage(typed, problem), SetupMbIconExclamation);
    return -1;
  }
  _setup->_installFolder = AddTrailingBackslash(typed);
  uint64_t available = 0;
  if (!SetupPlatform().GetFreeBytes(_setup->_installFolder, available))
  {
    // Nothing is known of the drive: the user is told which folder and why, and picks
    // another. The folder makes the box wide enough for its caption too.
    const WString error = SystemErrorText(::GetLastError());
    _spaceText = WideOf(error);
    UpdateData(FALSE);
    SetupMessageBox(u"The drive of the folder \"" + typed + u"\" cannot be read:\n" + error, SetupMbIconExclamation);
    return -1;
  }
  if (available >= uint64_t(std::max<int64_t>(RequiredInstallBytes(_setup->_totalBytes), 0))) return 0;
  SetupMessageBox(LocalizeSetupText(u"SETUP_STR_NOT_ENOUGH_SPACE"), SetupMbIconExclamation);
  return -1;
}

int CALLBACK CWizardPageDir::BrowseCallback(HWND window, UINT message, LPARAM lParam, LPARAM data)
{
  auto *page = reinterpret_cast<CWizardPageDir *>(data);
  if (message == BFFM_INITIALIZED)
  {
    ::SendMessageW(window, BFFM_SETSELECTIONW, TRUE, LPARAM(page->_folderText.c_str()));
    ::SendMessageW(window, BFFM_SETSTATUSTEXTW, 0, LPARAM(page->_folderText.c_str()));
  }
  else if (message == BFFM_SELCHANGED)
  {
    wchar_t path[MAX_PATH] = {};
    if (::SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path))
      ::SendMessageW(window, BFFM_SETSTATUSTEXTW, 0,
                     LPARAM(WideOf(page->_setup->AppendBrowseSubfolder(FromWide(path)))));
  }
  return 0;
}

void CWizardPageDir::OnBrowse()
{
  _folderText = _folderEdit.GetWindowTextWide();
  const HRESULT com = ::CoInitialize(nullptr);
  BROWSEINFOW browse = {};
  browse.hwndOwner = _hWnd;
  browse.ulFlags = BIF_STATUSTEXT;
  browse.lpfn = &BrowseCallback;
  browse.lParam = reinterpret_cast<LPARAM>(this);
  if (PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&browse))
  {
    wchar_t path[MAX_PATH] = {};
    if (::SHGetPathFromIDListW(chosen, path))
    {
      const WString folder = _setup->AppendBrowseSubfolder(FromWide(path));
      _folderText.assign(WideOf(folder), folder.size());
    }
    ::CoTaskMemFree(chosen);
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  UpdateSpaceText();
  UpdateData(FALSE);
}

// The DirectX page.

CWizardPageDrX::CWizardPageDrX() : CSetupWizardPage(IDD_SETUP_WIZARD_DRX) {}

void CWizardPageDrX::DoDataExchange(CDataExchange *dx)
{
  int needed = _setup->_directXNeeded ? BST_CHECKED : BST_UNCHECKED;
  DDX_Check(dx, IDC_DRX_SETUP, needed);
  if (dx->_save) _setup->_directXNeeded = needed == BST_CHECKED ? 1 : 0;
}

BOOL CWizardPageDrX::OnInitDialog()
{
  CSetupWizardPage::OnInitDialog();
  const WString text = DirectXVersionText(_setup->_directXVersion, _setup->_directXRevision,
                                          LocalizeSetupText(u"SETUP_STR_DIRECTX_NOT_FOUND"));
  ::SetDlgItemTextW(_hWnd, IDC_DRX_DETECT, WideOf(text));
  return TRUE;
}

// The copy page.

VX_MESSAGES(CWizardPageSetup, CSetupWizardPage,
  Msg::Timer(&CWizardPageSetup::OnTimer),
  Msg::Destroy(&CWizardPageSetup::OnDestroy))

CWizardPageSetup::CWizardPageSetup() : CSetupWizardPage(IDD_SETUP_WIZARD_STP)
{
  _progress.SetWide();
  _picture.SetWide();
}

void CWizardPageSetup::DoDataExchange(CDataExchange *dx)
{
  DDX_Control(dx, IDC_STP_PROGRESS, _progress);
  DDX_Control(dx, IDC_STP_PICTURE, _picture);
}

BOOL CWizardPageSetup::OnInitDialog()
{
  CSetupWizardPage::OnInitDialog();
  _progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  _progress.SendMessage(PBM_SETPOS, 0);
  ::SetDlgItemTextW(_hWnd, IDC_STP_COPY_FROM, L"");
  ::SetDlgItemTextW(_hWnd, IDC_STP_COPY_TO, L"");
  PlaySetupSound();
  // Reaching this page starts the installation.
  _setup->_state = 10;
  _nextPicture = 0;
  // A message box or the disc prompt may open within a tick, before the tick shows what it
  // copied: the page is brought up to date first, so that it does not stand blank behind
  // the window.
  SetupTexts().beforeWindow = [this] {
    ShowCopyState();
    ::RedrawWindow(_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  };
  SetTimer(kTimerId, kTimerPeriodMs);
  return TRUE;
}

void CWizardPageSetup::PlaySetupSound()
{
  if (!_setup->_dataExtracted) _setup->ExtractEmbeddedData();
  const WString work = MakeTempWorkFolder(SetupTexts().applicationName);
  WString sound = work.empty() ? WString() : work + u"\\data\\setup.wav";
  if (sound.empty() || !SetupFileExists(sound, false, nullptr))
  {
    sound = _setup->_sourceFolder + u"data\\setup.wav";
    if (!SetupFileExists(sound, false, nullptr)) return;
  }
  ::PlaySoundW(WideOf(sound), nullptr, SND_ASYNC | SND_FILENAME);
}

void CWizardPageSetup::OnTimer(UINT_PTR id)
{
  if (id != kTimerId)
  {
    Default();
    return;
  }
  if (_busy) return;
  _busy = true;
  _pictureChangedThisTick = false;
  Tick();
  _busy = false;
}

void CWizardPageSetup::Tick()
{
  CSetupObject &setup = *_setup;
  // Advance itself runs further copy steps while the tick's time budget lasts.
  if (!setup.Advance() || setup._state == 100)
  {
    KillTimer(kTimerId);
    setup.StopCopy();
    GetSheet()->EndDialog(kWizardFinish);
    return;
  }
  ShowCopyState();
}

void CWizardPageSetup::ShowCopyState()
{
  CSetupObject &setup = *_setup;
  // The copy's progress from its first block on, and the tasks after it as the bar's last
  // step: a small installation copies all it has within one tick.
  if (!_hWnd || setup._state < 11) return;
  int64_t bytesDone;
  WString source, target;
  {
    std::lock_guard<std::mutex> hold(setup._lock);
    bytesDone = setup._bytesDone;
    source = setup._currentSource;
    target = setup._currentTarget;
  }
  _progress.SendMessage(PBM_SETPOS, WPARAM(CopyPageProgress(setup._state, bytesDone, setup._totalBytes)));
  auto show = [this](int id, const WString &path, std::wstring &last) {
    const std::wstring text(WideOf(path), path.size());
    if (text == last) return;
    ::SetDlgItemTextW(_hWnd, id, (L" " + text).c_str());
    last = text;
  };
  show(IDC_STP_COPY_FROM, source, _lastSource);
  show(IDC_STP_COPY_TO, target, _lastTarget);

  // At most one picture changes per tick.
  if (_pictureChangedThisTick || _nextPicture >= int(setup._pictures.size())) return;
  CPictureItem &picture = *setup._pictures[size_t(_nextPicture)];
  if (bytesDone < picture._threshold) return;
  if (picture._bitmap)
  {
    const RECT frame = ControlRect(_hWnd, IDC_STP_FRAME);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    if (HANDLE copy = ::CopyImage(picture._bitmap, IMAGE_BITMAP, width, height, LR_COPYDELETEORG))
      picture._bitmap = copy;
    _picture.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, LPARAM(picture._bitmap));
    _picture.MoveWindow(frame.left, frame.top, width, height);
  }
  ++_nextPicture;
  _pictureChangedThisTick = true;
}

void CWizardPageSetup::StopTicks()
{
  _busy = true;
  if (_hWnd) KillTimer(kTimerId);
}

void CWizardPageSetup::OnDestroy()
{
  SetupTexts().beforeWindow = nullptr;
  ::PlaySoundW(nullptr, nullptr, 0);
  KillTimer(kTimerId);
}

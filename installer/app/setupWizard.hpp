// The setup wizard: a wizard sheet of up to five pages (welcome with the all-users choice,
// information text, install folder, DirectX, copying). The first pages only collect the
// user's choices into the setup object; the copy page, always the last, runs the install
// state machine from state 10 on a 100 ms timer and ends the wizard itself with Finish
// once the machine reaches its result state. The wizard has no Finish button, and its
// texts are the localisation table's, put in place of the templates' "$" placeholders.
#pragma once

#include "classlib/propertySheet.hpp"
#include "installer/setupString.hpp"

#include <string>

class CSetupObject;

// The result of a wizard that ended with Finish, the id of the sheet's Finish button.
constexpr INT_PTR kWizardFinish = 12325;

// A wizard page of the setup object; each page gets the object before the sheet runs.
class CSetupWizardPage : public CPropertyPage
{
public:
  explicit CSetupWizardPage(UINT templateId) : CPropertyPage(templateId) {}
  CSetupObject *_setup = nullptr;
};

// 141: the welcome picture and the all-users box (shown only when the script offers it).
class CWizardPageAllUsers : public CSetupWizardPage
{
public:
  CWizardPageAllUsers();
  ~CWizardPageAllUsers() override;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange *dx) override;

private:
  HBITMAP _picture = nullptr;
};

// 143: the information text of the data file "data\info".
class CWizardPageInfo : public CSetupWizardPage
{
public:
  CWizardPageInfo();
  std::wstring _text;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange *dx) override;
};

// 106: the install folder, its browser and the free space of its drive.
class CWizardPageDir : public CSetupWizardPage
{
public:
  CWizardPageDir();
  ~CWizardPageDir() override;

  VX_DECLARE_MESSAGES();

  // The free-space line of the folder text's volume: the table's format with the
  // available and the required gigabytes, or the system's text when it cannot be read.
  void UpdateSpaceText();

  CWnd _folderEdit;
  // At most 260 characters.
  std::wstring _folderText;
  std::wstring _spaceText;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange *dx) override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  void OnBrowse();

private:
  static int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM lParam, LPARAM data);
  HBITMAP _picture = nullptr;
  bool _firstActivation = true;
};

// 108: the DirectX version found and the box that asks for its installation.
class CWizardPageDrX : public CSetupWizardPage
{
public:
  CWizardPageDrX();

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange *dx) override;
};

// 110: the copy page that runs the installation.
class CWizardPageSetup : public CSetupWizardPage
{
public:
  CWizardPageSetup();

  VX_DECLARE_MESSAGES();

  static constexpr UINT_PTR kTimerId = 100;
  static constexpr UINT kTimerPeriodMs = 100;

  CWnd _progress;
  CWnd _picture;
  std::wstring _lastSource;
  std::wstring _lastTarget;
  int _nextPicture = 0;
  // A picture changed in the tick now running: a window opened within the tick brings the
  // page up to date before it, and the tick's own update after it must not change another.
  bool _pictureChangedThisTick = false;
  // A tick that arrives while a step of the state machine still runs (inside a message
  // box or the disc prompt it opened) does nothing.
  bool _busy = false;

  // No tick runs any more: the user chose to stop the installation.
  void StopTicks();

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange *dx) override;
  void OnTimer(UINT_PTR id);
  void OnDestroy();

private:
  void Tick();
  // The progress, the two lines and the next due picture as the installation stands.
  void ShowCopyState();
  void PlaySetupSound();
};

class CSetupWizardDlg : public CPropertySheet
{
public:
  CSetupWizardDlg(CSetupObject &setup, CWnd *parent);

  VX_DECLARE_MESSAGES();

  CSetupObject &_setup;
  CWizardPageAllUsers _allUsersPage;
  CWizardPageInfo _infoPage;
  CWizardPageDir _dirPage;
  CWizardPageDrX _directXPage;
  CWizardPageSetup _copyPage;

protected:
  void OnInitDialog() override;
  void OnBack();
  void OnNext();
  void OnCancel();
  // "Stop installing?" with the installation held while it is asked; true on Yes.
  bool AskToStop();
  LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
};

// Runs the wizard modally on the setup object; true when it ended with Finish.
bool RunSetupWizard(CSetupObject &setup);

// Posts the sheet its wizard buttons (Next, with Back after the first page; none on the
// last page), then localises the texts of the sheet and its pages.
void UpdateWizardButtons(CPropertySheet &sheet);

#pragma once
// Every open and save dialog of the editor: the platform's explorer-style file dialog
// with one button added to its horizontal tool bar. The button drops down a menu of the
// most recent folders; choosing one moves the dialog there. Confirming a file puts its
// folder first in the history. While no history is set, the dialog is a plain one.

#include "classlib/fileDialog.hpp"

// The folder history the application keeps for the file dialogs.
class IFileDlgHistory
{
public:
  // Puts the folder first; at most 20 distinct folders are kept.
  virtual void AddFolder(const char *folder) = 0;
  // The folder at the index (0: the most recent), null past the last.
  virtual const char *GetFolder(int index) = 0;
  // The tool-bar button's picture and the mark beside each menu entry.
  virtual HBITMAP GetButtonBitmap1() = 0;
  virtual HBITMAP GetButtonBitmap2() = 0;

protected:
  ~IFileDlgHistory() = default;
};

class CFileDialogEx : public CFileDialog
{
public:
  static constexpr UINT FolderButtonCommand = 8598;
  static constexpr UINT FirstFolderCommand = 1000;

  CFileDialogEx(bool open, const char *defaultExtension = nullptr, const char *fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char *filter = nullptr,
                CWnd *parent = nullptr);

  // Shows the folder menu under the tool bar's first button.
  virtual void ShowFolderHistoryMenu();
  // Moves the dialog into the folder, leaving its file name empty.
  void GoToFolder(const char *folder);
  // The tool bar that received the folder button, null when none did.
  HWND GetHistoryToolBar() const { return _toolBar; }

  // Set by the application at the start of its initialisation.
  static IFileDlgHistory *_history;

protected:
  void OnInitDone() override;
  BOOL OnFileNameOK() override;

private:
  // Takes the dialog frame's commands, so that the button's command reaches the menu.
  class SubclassDlg : public CWnd
  {
  public:
    CFileDialogEx *_dialog = nullptr;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  };
  SubclassDlg _subclass;
  HWND _toolBar = nullptr;
};

#pragma once
// The window half of script dialogs: the dialog's controls as child windows, the dialog
// procedure and the timer procedure. Only the window half's units include this.

#include "script/Dialogs/dialogBinding.hpp"

#include <windows.h>

// The message a script dialog answers with 1, so that another window can tell it is one.
inline constexpr UINT ScriptDialogQuery = 0xA359;
// List-view bursts use timers of their own on the dialog window, with this bit above the
// control id, so that they never meet a script's timer (ids below 2^31).
inline constexpr UINT_PTR ListViewBurstTimer = UINT_PTR(0x80000000u);

class WinDialogControls final : public IScriptDialogControls
{
  HWND _dialog;

public:
  explicit WinDialogControls(HWND dialog) : _dialog(dialog) {}

  RString ControlClass(int32_t id) override;
  uint32_t GetStyle(int32_t id) override;
  RString GetText(int32_t id) override;
  void SetText(int32_t id, const char *text) override;
  bool IsChecked(int32_t id) override;
  void SetChecked(int32_t id, bool checked) override;
  void ClearItems(int32_t id) override;
  void AddItem(int32_t id, const char *text) override;
  void SetCurrentItem(int32_t id, int32_t index) override;
  int32_t GetCurrentItem(int32_t id) override;
  void SetItemSelected(int32_t id, int32_t index, bool selected) override;
  void ClearItemSelection(int32_t id) override;
  std::vector<int32_t> GetSelectedItems(int32_t id) override;
  void SetTrackRange(int32_t id, int32_t steps) override;
  void SetTrackTic(int32_t id, int32_t position) override;
  void SetTrackPosition(int32_t id, int32_t position) override;
  int32_t GetTrackPosition(int32_t id) override;
  void SetProgressPosition(int32_t id, int32_t position) override;
  int32_t GetListViewWidth(int32_t id) override;
  void InsertColumn(int32_t id, int32_t index, const char *title, int32_t width, int32_t align) override;
  void SetListViewStyle(int32_t id, uint32_t extendedStyle, bool singleSelection) override;
  int32_t GetRowCount(int32_t id) override;
  void InsertRow(int32_t id, int32_t row) override;
  void DeleteRow(int32_t id, int32_t row) override;
  void SetCell(int32_t id, int32_t row, int32_t column, const char *text) override;
  void SetRowSelected(int32_t id, int32_t row, bool selected) override;
  void ClearRowSelection(int32_t id) override;
  std::vector<int32_t> GetSelectedRows(int32_t id) override;
  std::vector<int32_t> GetChildIds() override;

private:
  HWND Item(int32_t id) const { return GetDlgItem(_dialog, id); }
  bool IsComboBox(HWND item) const;
};

// The dialog's records, from the window's user data once the dialog is initialised.
ScriptDialogState *ScriptDialogOf(HWND dialog);
INT_PTR CALLBACK ScriptDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VOID CALLBACK ScriptDialogTimerProc(HWND dialog, UINT message, UINT_PTR timer, DWORD time);
// Asks every running handler to stop and ends the modal loop with the code.
void EndScriptDialog(HWND dialog, ScriptDialogState &state, int32_t code);
// Builds nothing: runs the dialog of the template modally, owned by the owner; the code
// that ended it, -1 when the platform could not create it.
int32_t RunScriptDialog(const std::vector<uint8_t> &dialogTemplate, HWND owner, ScriptDialogState &state);

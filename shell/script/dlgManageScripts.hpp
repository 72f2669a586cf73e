#pragma once
// The script menu manager (template 425, "Manage scripts"): the Automation menu's scripts,
// programs, separators and folders as a tree the user arranges, and the form of one
// script. The frame owns one for the program's life: it loads the list at start, builds it
// into its menu, runs the dialog for Manage Scripts and rebuilds and saves after OK.
// The rules without windows are ScriptMenu's (scriptMenuItem, scriptMenuBuild,
// scriptMenuTree).

#include "classlib/dialog.hpp"
#include "shell/script/scriptMenuBuild.hpp"
#include "shell/script/scriptMenuItem.hpp"

#include <memory>
#include <vector>

// Where a test takes the frame's run of a chosen entry; null lets the frame run it.
using ScriptMenuRunner = void (*)(const ScriptMenuItem &item);
extern ScriptMenuRunner GScriptMenuRunner;

class DlgManageScripts : public CDialog
{
public:
  static constexpr UINT TemplateId = 425;
  // "Script options": the frame runs the script in its options mode with the dialog as
  // the parent of the script's windows.
  using OptionsCallback = void (*)(const char *path, void *context, HWND dialog);

  explicit DlgManageScripts(CWnd *parent = nullptr);
  ~DlgManageScripts() override;

  // The list from the profile ("Scripts"/"MenuItems"), replacing the one held; a missing
  // value leaves it empty.
  void LoadMenuItems();
  // False when the profile could not be written.
  bool SaveMenuItems() const;
  // Fills the menu from the record at index, removing its entries from position on first
  // (-1: none); the index of the last record consumed.
  int32_t BuildMenu(HMENU menu, int32_t base, int32_t index, int32_t position);
  const ScriptMenuItem *FindMenuItem(int32_t command) const;

  void SetOptionsCallback(OptionsCallback callback, void *context)
  {
    _optionsCallback = callback;
    _optionsContext = context;
  }
  ScriptMenuList &Items() { return _items; }
  // The pictures the tree shows (the frame's; not owned).
  void SetTreeImages(HIMAGELIST images) { _treeImages = images; }

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *result) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;
  BOOL PreTranslateMessage(MSG *msg) override;

private:
  HWND Tree() const { return ::GetDlgItem(_hWnd, 1408); }
  HTREEITEM Insert(const char *label, HTREEITEM parent, HTREEITEM after, const ScriptMenuItem *record);
  ScriptMenuItem *RecordOf(HTREEITEM item) const;
  void Fill();
  void Clear();
  ScriptMenuItem ReadForm(const ScriptMenuItem &base) const;
  void LoadForm(const ScriptMenuItem &record);
  void EnableForm();
  void EnableCommands();
  void AskPrompt(int checkId, UINT stringId, std::string &prompt);

  void OnBrowse();
  void OnAddAsNew();
  void OnSave();
  void OnEditItem();
  void OnDelete();
  void OnNewFolder();
  void OnAddFolder();
  void OnEditScript();
  void OnAboutScript();
  void OnScriptOptions();

  void BeginDrag(HTREEITEM item);
  void Drag(POINT client);
  void Drop(POINT client);
  void EndDrag();
  HTREEITEM MoveSubtree(HTREEITEM item, HTREEITEM parent, HTREEITEM after);

  ScriptMenuList _items;
  // The records the tree items carry; they move with their items and go when the dialog
  // closes.
  std::vector<std::unique_ptr<ScriptMenuItem>> _records;
  std::string _inputPrompt;
  std::string _outputPrompt;
  HTREEITEM _dragged = nullptr;
  OptionsCallback _optionsCallback = nullptr;
  void *_optionsContext = nullptr;
  HIMAGELIST _treeImages = nullptr;
};

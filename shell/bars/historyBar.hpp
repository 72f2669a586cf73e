#pragma once
// The history bar: one line per action of the command history, the current step
// highlighted and the undone steps grey; a click moves the model to that step. Its
// context menu clears the history, records the following actions into an action file
// (".act"), stops the recording, replays an action file (Open Action, or one of at most
// 100 of the current folder listed at the menu's end) and deletes one. The interpreter
// fills the list through IHistoryView after every change of the history.

#include "shell/bars/sideBar.hpp"

#include "document/commands/comIntPorts.hpp"
#include "classlib/controls.hpp"

#include <string>
#include <vector>

class CHistoryBar;
class CMenu;

// The bar's owner-drawn list: the list box takes its WM_DRAWITEM back (reflection), and
// hands the line to the bar, which knows the current step.
class CHistoryList : public CListBox
{
public:
  CHistoryBar *_bar = nullptr;
  void DrawItem(DRAWITEMSTRUCT *item) override;
};

class CHistoryBar : public CSideBar, public IHistoryView
{
public:
  static constexpr UINT TemplateId = 155;
  static constexpr int MaxListedActions = 100;

  VX_DECLARE_MESSAGES();

  bool Create(CFrameWnd *frame);

  void SetLines(const Line *lines, int32_t count, int32_t selectedStep) override;
  void SelectStep(int32_t step) override;

  // The context menu as it is shown: menu 161 with the listed action files appended (ids
  // 1, 2, ...; their full paths in files) and the recording items greyed as they apply.
  void BuildMenu(CMenu &menu, std::vector<std::string> &files) const;
  // What a command of the menu does (an id from 1 to the files' count runs that file).
  void RunMenuCommand(UINT id, const std::vector<std::string> &files);
  // Ends a recording in progress, writing its commands (the editor is closing).
  void StopRecording();

  CHistoryList _list;

protected:
  void OnDestroy();
  void OnContextMenu(CWnd *window, POINT point);
  void OnSelectionChange();
  void OnDrawItem(int id, DRAWITEMSTRUCT *item);
  void OnMeasureItem(int id, MEASUREITEMSTRUCT *item);

private:
  friend class CHistoryList;
  void StartRecording();
  void PlayAction(const char *path);
  void DeleteAction();
  int LineHeight() const;
};

#pragma once
// Dialogs. A CDialog runs modal (DoModal returns the code EndDialog gave, which may be
// any value, e.g. 1263) or modeless (Create, then DestroyWindow or OnCancel), from a
// template of the resources or one built in memory (DialogTemplate).
//
// A modal dialog belongs to the top-level window of its parent (without one, to the
// active window or the program's main window) and opens centred over it, unless the
// caller placed it (SetInitialPosition).
//
// A derived dialog sets its controls in OnInitDialog (after the base, which fills them
// from its members through DoDataExchange), reads them back in OnOK (UpdateData), and
// binds its controls' notifications through its message map. A caller may place the
// dialog before it is shown; a dialog may cancel itself when it loses activation (small
// popups) and may lay out anchored controls when resized, never below its minimum size.
//
// While answers are scripted (testSeams.hpp), DoModal returns the answer queued for its
// template id without showing anything; without one it answers 0, or shows the dialog
// for the test to drive when the script says so.

#include "classlib/windowsHeader.hpp"
#include "classlib/window.hpp"

#include <vector>

class CDataExchange;

class CDialog : public CWnd
{
public:
  explicit CDialog(UINT templateId = 0, CWnd *parent = nullptr);
  // A dialog from a template in memory; the id keys scripted answers (0: none).
  CDialog(const DLGTEMPLATE *memoryTemplate, UINT answerId, CWnd *parent);

  VX_DECLARE_MESSAGES();

  // Runs the dialog until EndDialog; -1 when it could not be made.
  virtual INT_PTR DoModal();
  // Modeless: shown as its template says; false when it could not be made.
  BOOL Create(UINT templateId, CWnd *parent = nullptr);
  BOOL CreateIndirect(const DLGTEMPLATE *memoryTemplate, CWnd *parent = nullptr);
  // Ends a modal dialog with the code; hides and destroys a modeless one.
  void EndDialog(INT_PTR result);
  UINT GetTemplateId() const { return _templateId; }
  bool IsModal() const { return _modal; }

  // Copies members to controls (save false) or controls to members (save true); false
  // when a field failed (its control then has the focus and the user was told).
  BOOL UpdateData(BOOL save = TRUE);

  // The top-left corner (screen coordinates) the dialog takes when it is shown.
  void SetInitialPosition(int x, int y);
  // Sends IDCANCEL to itself when another window takes the activation.
  void SetCancelOnDeactivate(bool cancel) { _cancelOnDeactivate = cancel; }
  // Edges of a control that follow the dialog's right and bottom edges when it is sized.
  enum Anchor : UINT
  {
    kMoveX = 1,    // left and right edges move with the right edge
    kMoveY = 2,    // top and bottom edges move with the bottom edge
    kGrowX = 4,    // right edge moves with the right edge
    kGrowY = 8,    // bottom edge moves with the bottom edge
  };
  void AddAnchor(int controlId, UINT anchor);
  // The smallest window size (pixels); by default the size at initialisation when any
  // control is anchored.
  void SetMinimumSize(int cx, int cy) { _minSize = {cx, cy}; }

protected:
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange *dx);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;

  CWnd *_parent;

private:
  struct Anchored
  {
    int id;
    UINT anchor;
    RECT start;  // client coordinates at initialisation
  };
  void LayOut(int cx, int cy);
  UINT _templateId;
  const DLGTEMPLATE *_memoryTemplate = nullptr;
  bool _modal = false;
  bool _cancelOnDeactivate = false;
  bool _hasPosition = false;
  bool _ending = false;
  POINT _position{0, 0};
  SIZE _minSize{0, 0};
  SIZE _startClient{0, 0};
  std::vector<Anchored> _anchors;
};

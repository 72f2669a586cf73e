#pragma once
// The four small bars: the cursor's coordinates, where the user may type the pin's
// (CPtInfoBar, "Coordinates"); the distance and direction from the pin to the cursor or
// to the selection's centre (CMeasureBar, "Measuring"); the number of extrude segments
// (CExtrudeStepsBar, "Extrude"); and the hierarchy's tree, which stays empty
// (CHierarchyDlg, "Hierarchy").

#include "shell/bars/sideBar.hpp"

class CMenu;
class Vector3P;
class ObjectData;

// The centre of the level's points (the active level of the document's model when null),
// or of its selected points only: the origin when none is counted.
Vector3P GetSelectionCenter(const ObjectData *level, bool selectedOnly);

class CPtInfoBar : public CSideBar
{
public:
  static constexpr UINT TemplateId = 152;

  VX_DECLARE_MESSAGES();

  bool Create(CFrameWnd *frame);
  // A key other than Tab and Shift marks the fields typed in; the dialog manager moves
  // between them.
  BOOL PreTranslateMessage(MSG *msg) override;
  // The text typed into a field for the pin's coordinate (0 X, 1 Y, 2 Z): the number it
  // starts with, or with "*" the pin moves by it. A text without a number only beeps.
  void ApplyText(int axis, const char *text);

  bool _typed = false;
  // How often a typed text was refused (each with a beep).
  int _beeps = 0;

protected:
  void OnXKillFocus() { FieldLostFocus(0); }
  void OnYKillFocus() { FieldLostFocus(1); }
  void OnZKillFocus() { FieldLostFocus(2); }

private:
  // A field typed in applies its text; after Z the view takes the focus.
  void FieldLostFocus(int axis);
};

class CMeasureBar : public CSideBar
{
public:
  static constexpr UINT TemplateId = 204;

  VX_DECLARE_MESSAGES();

  bool Create(CFrameWnd *frame);
  bool IsShown() const { return IsWindowVisible() != FALSE; }
  // The values from the pin to the cursor, or to the centre of the selected points.
  void Update(const Vector3P &cursor, const Vector3P &pin);
  void OnUpdateCmdUI(CFrameWnd *target, bool disableIfNoHandler) override;
};

class CExtrudeStepsBar : public CSideBar
{
public:
  static constexpr UINT TemplateId = 190;

  VX_DECLARE_MESSAGES();

  bool Create(CFrameWnd *frame);
  // The segments the extrude commands make: the field's number as typed (0 for none).
  int32_t GetSegments() const;

protected:
  void OnSpin(NMHDR *header, LRESULT *result);
  void OnSize(UINT type, int cx, int cy);

private:
  SIZE _laidOut = {0, 0};
};

class CHierarchyDlg : public CSideBar
{
public:
  static constexpr UINT TemplateId = 242;

  VX_DECLARE_MESSAGES();

  bool Create(CFrameWnd *frame);
  // Menu 243 as a right click builds it (and discards it, showing nothing).
  void BuildMenu(CMenu &menu) const;

protected:
  void OnRightClick(NMHDR *header, LRESULT *result);
};

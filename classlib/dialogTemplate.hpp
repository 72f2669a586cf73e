#pragma once
// Dialog templates built in memory, for dialogs whose controls are known only at run
// time (script dialogs). Sizes are in dialog units, as in the resource script; the
// finished template lives as long as the builder and is passed to CDialog.
//
//   DialogTemplate layout("Options", 0, 0, 180, 60);
//   layout.AddControl("STATIC", "Name:", 100, 8, 8, 40, 10, SS_LEFT);
//   layout.AddControl("EDIT", "", 101, 50, 6, 120, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
//   layout.AddControl("BUTTON", "OK", IDOK, 65, 40, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
//   CDialog dialog(layout.Get(), 0, parent);

#include "classlib/windowsHeader.hpp"

#include <cstdint>
#include <vector>

class DialogTemplate
{
public:
  // A popup with a caption and the system menu, in the dialog font (8 point
  // "MS Shell Dlg") unless SetFont chooses another before the first control.
  DialogTemplate(const char *caption, short x, short y, short cx, short cy,
                 DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
  void SetFont(WORD pointSize, const char *face);
  // Adds a control of a window class (predefined or registered); WS_CHILD and
  // WS_VISIBLE are always added.
  void AddControl(const char *className, const char *text, WORD id, short x, short y, short cx, short cy,
                  DWORD style, DWORD exStyle = 0);
  // The finished template; valid until the builder changes or goes.
  const DLGTEMPLATE *Get();
  WORD GetControlCount() const { return WORD(_controls.size()); }

private:
  struct Control
  {
    std::vector<WORD> words;  // DLGITEMTEMPLATE and its texts, DWORD aligned
  };
  static void AppendText(std::vector<WORD> &words, const char *text);
  std::vector<Control> _controls;
  std::vector<WORD> _image;
  std::vector<DWORD> _aligned;  // the image copied to DWORD alignment
  DWORD _style;
  short _box[4];
  WORD _pointSize = 8;
  const char *_caption;
  const char *_face = "MS Shell Dlg";
};

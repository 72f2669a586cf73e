#pragma once
// The two small dialogs of the document's source-control commands.
//
// CDlgSccCheckInOut (template 422, "Check In/Check Out"): the check-in comment, "Keep
// Checked Out" (off) and "Also check in materials, textures and proxies" (on); the two
// check boxes can be used only when the caller sets _enableChecks (the check-in does).
//
// DlgGetLatestVer (template 453): the modeless question that starts "Get Latest
// Version". Its button counts down ten seconds on the timer clock ("Get Latest Version
// = 9 s", ...) and presses itself at 0; pressing it posts the command (33391) to the
// target window. It deletes itself when closed.

#include "document/doc/docIds.h"
#include "classlib/dialog.hpp"
#include "base/Strings/cString.hpp"

class CDlgSccCheckInOut : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_SCC_CHECK_IN_OUT;
  explicit CDlgSccCheckInOut(CWnd *parent = nullptr) : CDialog(TemplateId, parent) {}

  CString _comment;
  BOOL _keepCheckedOut = FALSE;
  BOOL _withDependencies = TRUE;
  bool _enableChecks = false;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange *dx) override;
};

class DlgGetLatestVer : public CDialog
{
public:
  static constexpr UINT TemplateId = IDD_SCC_GET_LATEST;
  static constexpr UINT_PTR TimerId = 1;
  static constexpr int Seconds = 10;

  // Made with new; shown by Open, it deletes itself when its window goes.
  DlgGetLatestVer(HWND target, UINT command = ID_SCC_GET_LATEST) : _target(target), _command(command) {}
  VX_DECLARE_MESSAGES();
  // Shows the question over the parent; false (and the object deleted) when it could
  // not be made.
  bool Open(CWnd *parent);
  int GetCountdown() const { return _countdown; }

  void OnTimer(UINT_PTR id);
  LRESULT OnRaise(WPARAM, LPARAM);
  // Posted to itself when made: the loader shows the question while it opens the model,
  // before the frame comes to the front, so it raises itself once the loader is done.
  static constexpr UINT MsgRaise = WM_APP + 0x453;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override { delete this; }

private:
  HWND _target;
  UINT _command;
  CString _caption;
  int _countdown = Seconds;
};

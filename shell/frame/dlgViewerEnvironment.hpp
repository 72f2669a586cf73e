#pragma once
// The viewer environment editor (template 420, "Viewer environment editor"): a modeless
// window that reads the external viewer's environment every second (timer 1000 on the
// timer clock) and sends each change the user makes at once through the viewer link.
// While it is open the viewer's clock stays where the dialog shows it. Named presets of
// overcast, fog, the third value and the time of day are kept as 16-byte binary values
// in the profile section "ExternalViewer/Presets". Enter does nothing; closing destroys
// the window, leaving the viewer as the user set it.
#include "links/viewer/externalViewer_win.hpp"

#include "classlib/dialog.hpp"
#include "base/Strings/cString.hpp"

class CDlgViewerEnvironment : public CDialog
{
  VX_DECLARE_MESSAGES();

public:
  static constexpr const char *PresetSection = "ExternalViewer/Presets";
  static constexpr UINT_PTR RefreshTimer = 1000;

  CDlgViewerEnvironment();

  // Makes the window when it does not exist, shows it and brings it to the top.
  bool Open(Viewer::IExternalViewer &viewer, CWnd *owner);
  bool IsOpen() const { return _hWnd != nullptr; }

  // Reads the viewer's environment into the controls (the timer's work).
  void Refresh();
  // The record as last read from or sent to the viewer.
  const Viewer::EnvironmentValues &Values() const { return _values; }

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  void OnTimer(UINT_PTR id);
  void OnHScroll(UINT code, UINT position, CWnd *bar);
  void OnDrawItem(int id, DRAWITEMSTRUCT *item);
  void OnThirdOn();
  void OnOvercastEdit();
  void OnFogEdit();
  void OnThirdEdit();
  void OnTimePicked(NMHDR *, LRESULT *result);
  void OnPresetChosen();
  void OnPresetTyped();
  void OnSavePreset();
  void OnDeletePreset();

  // An edit's typed number moved to its track bar and sent; only while the user types in it.
  void TakeEdit(int editId, int barId, Viewer::EnvironmentItem item);
  // Sends a change of the time of day; on success the dialog takes the viewer's time.
  void SendTimeChange(int32_t change);
  void ApplyPreset(const char *name);
  void FillPresets();
  int TrackPos(int id) const;
  void SetEditNumber(int id, int32_t value);
  bool HasFocus(int id) const;
  CString PresetName() const;

  Viewer::IExternalViewer *_viewer = nullptr;
  Viewer::EnvironmentValues _values;
};

// The main frame's macro commands: recording, playing once, loading and saving, and the
// repeated playback once per level or per animation phase.
// Before the Windows headers, whose macros clash with names of the maths library.
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"

#include "shell/frame/mainFrame.hpp"

#include "shell/app/morphek2App.hpp"
#include "shell/frame/macroLevelCommands.hpp"
#include "shell/res/resource.h"

#include "base/Strings/stringRes.hpp"
#include "classlib/cmdUI.hpp"
#include "classlib/resources.hpp"

namespace
{
enum : UINT
{
  IdsMacroFilter = 466,
  IdsMacroLoaded = 467,
  IdsMacroNotLoaded = 468,
  IdsMacroSaved = 469,
  IdsMacroNotSaved = 470,
  IdsUnsavedModel = 471,
  IdsActionAtLod = 10117,
  IdsActionAnimation = 10118,
};
} // namespace

void CMainFrame::OnRecordMacro()
{
  if (_macro.IsRecording())
    _macro.StopRecording();
  else
    _macro.StartRecording();
}

void CMainFrame::OnUpdateRecordMacro(CCmdUI *ui) { ui->SetCheck(_macro.IsRecording() ? 1 : 0); }

void CMainFrame::OnPlayMacroOnce()
{
  if (!_macro.IsPlaying())
    _macro.StartPlayback();
}

void CMainFrame::OnUpdateMacroCanPlay(CCmdUI *ui) { ui->Enable(_macro.CanPlay()); }

void CMainFrame::OnLoadMacro()
{
  CString filter;
  filter.LoadString(IdsMacroFilter);
  CFileDialogEx dialog(true, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
  if (dialog.DoModal() != IDOK)
    return;
  if (_macro.LoadMacro(dialog.GetPathName()))
    ShowMessageBox(IdsMacroLoaded, MB_OK | MB_ICONINFORMATION);
  else
    ShowMessageBox(IdsMacroNotLoaded, MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::OnSaveMacro()
{
  CString filter;
  filter.LoadString(IdsMacroFilter);
  CFileDialogEx dialog(false, "mvx", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, filter, this);
  if (dialog.DoModal() != IDOK)
    return;
  if (_macro.SaveMacro(dialog.GetPathName()))
    ShowMessageBox(IdsMacroSaved, MB_OK | MB_ICONINFORMATION);
  else
    ShowMessageBox(IdsMacroNotSaved, MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::OnPlayMacroRepeated(UINT id)
{
  LODObject *model = GDocument ? GDocument->GetModel() : nullptr;
  if (!model || !GComInt || !_macro.CanPlay())
    return;
  // 1.
  if (model->IsDirty() && ShowMessageBox(IdsUnsavedModel, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // 2.
  bool phases = id == MacroRepeat::EachAnimation;
  const ObjectData *active = model->Active();
  int32_t count = phases ? (active ? active->NAnimations() : 0) : model->NLevels();
  // 3. The loop pumps messages: the frame may be closed meanwhile, and then nothing of it
  // is touched again.
  HWND self = _hWnd;
  for (int32_t i = 0; i < count; ++i)
  {
    if (!phases && !MacroRepeat::PlaysLevel(int32_t(id), model->Resolution(i)))
      continue;
    if (GComInt->BeginAction(GStringRes.Get(phases ? IdsActionAnimation : IdsActionAtLod)) != 0)
      break;
    CICommand *change = phases ? static_cast<CICommand *>(new CIChangeAnim(i)) : new CIChangeLod(i);
    if (GComInt->Execute(change) != 0)
      break;
    GDocument->RefreshAll();
    _macro.StartPlayback();
    while (_macro.IsPlaying())
    {
      bool more = theApp.PumpMessage() != FALSE;
      if (CWnd::FromHandlePermanent(self) != this)
      {
        if (!more)
          ::PostQuitMessage(theApp.GetQuitCode());
        return;
      }
      if (!more)
      {
        // The user or the system ends the editor: the playback ends, and the quit goes
        // back into the queue for the loop that owns it.
        _macro.StopPlayback();
        ::PostQuitMessage(theApp.GetQuitCode());
        _quitDuringPlayback = true;
        return;
      }
    }
    // A playback stopped before its last event ends the whole command.
    if (size_t(_macro.GetPlayPosition()) < _macro._events.size())
      break;
  }
}

// The main frame's side bars: their creation, refills from the document's model, the
// animation locks the transforms read, and the model library's hooks set at start-up.
// The document's headers first: the model's headers come before the Windows headers.
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "model/proxy.hpp"
#include "model/rtm.hpp"

#include "shell/frame/mainFrame.hpp"

#include "shell/res/resource.h"

#include "classlib/resources.hpp"
#include "base/Strings/stringRes.hpp"

namespace
{
// A named selection of the matrix export without points that fix its frame.
void TellBoneWithoutPoints(const char *name)
{
  ShowMessageBox(FormatNumbered(387, name), MB_OK | MB_ICONWARNING);
}

bool IsGeometryResolution(float resolution)
{
  return (resolution > 1e12f && resolution < 1e14f) || (resolution > -1e14f && resolution < -1e12f);
}
} // namespace

void CMainFrame::SetModelHooks()
{
  SetProxyPrefix(GStringRes.Get(246));
  BoneWarningHook = &TellBoneWithoutPoints;
}

void CMainFrame::CreateSideBars()
{
  _bars._namedProperties.Create(this);
  _bars._lods.Create(this);
  _bars._selections.Create(this);
  _bars._history.Create(this);
  _bars._position.Create(this);
  _bars._animations.Create(this);
  _bars._mass.Create(this);
  _bars._extrude.Create(this);
  _bars._measuring.Create(this);
  _bars._hierarchy.Create(this);
  _bars._resources.Create(this);
  // The texture library lists its folder once every bar exists (command 103).
  if (_bars._textures.Create(this))
    PostMessage(WM_COMMAND, ID_RESCAN_TEXTURES, 0);
  _console.Create(this);
}

void CMainFrame::OnRescanTextures()
{
  if (_bars._textures._hWnd)
    _bars._textures.Rescan();
}

void CMainFrame::UpdateBars(int32_t which)
{
  LODObject *model = GDocument ? GDocument->GetModel() : nullptr;
  if (!model || model->NLevels() == 0)
    return;
  if (which <= 0)
    _bars._lods.FillList(model);
  if (which < 2)
  {
    _bars._selections.FillList(model);
    _bars._namedProperties.FillList(model);
    _bars._animations.FillList(model->Active(), float(model->ActiveIndex()));
    // A model loaded or made lists its textures at once; after edits the list follows a
    // second later. Level 2 (a change of masses) leaves the texture bars alone.
    UpdateTextureBars(which > 0, which <= 0);
  }
  bool geometry = IsGeometryResolution(model->Resolution(model->ActiveIndex()));
  if (_bars._mass._hWnd)
    _bars._mass.Refresh(geometry ? model->Active() : nullptr);
}

void CMainFrame::UpdateTextureBars(bool delayed, bool newRoot)
{
  if (_bars._textures._hWnd)
    _bars._textures.LoadObjectTextures(true, delayed);
  if (newRoot)
    _bars._resources.SetRootFolder(static_cast<const char *>(GDocument->GetPathName()));
  _bars._resources.RefreshForObject();
  _bars._resources.RefreshForLevel();
}

void CMainFrame::ResetBars()
{
  _bars._animations.ResetLocks();
  _bars._selections.ResetGroups();
}

void CMainFrame::GetLockWeights(std::vector<float> &weights)
{
  int32_t count = 0;
  const float *values = _bars._animations.GetLockWeights(count);
  weights.assign(values, values + (values ? count : 0));
}

void CMainFrame::OnRedefineAnimation() { _bars._animations.OnRedefine(); }

void CMainFrame::FinishRecording() { _bars._history.StopRecording(); }

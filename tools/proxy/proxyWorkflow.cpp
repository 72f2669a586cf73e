// The proxy workflows: moving a named selection out into a proxy model and extracting it.
#include "tools/proxy/proxyWorkflow.hpp"

#include "base/Debugging/diag.hpp"
#include "base/Strings/asciiCase.hpp"
#include "document/commands/comInt.hpp"
#include "document/drawing/proxyCache.hpp"
#include "document/handlers/lodCommands.hpp"
#include "document/handlers/mergeCommands.hpp"
#include "document/handlers/namedSelCommands.hpp"
#include "model/lodObject.hpp"
#include "model/proxy.hpp"
#include "platform/fileIo.hpp"
#include "tools/proxy/proxyTools.hpp"
#include "tools/selUse.hpp"

#include <cstring>
#include <memory>

namespace
{
constexpr int32_t DetachFaces = 14;
constexpr int32_t DeleteSelection = 15;

// The workflows' use of the selection is a step of their own action: merged into a
// selection step before it (as a run of uses merges), it would take that action's name
// and undo with it.
class ActionSelUse final : public CISelUse
{
public:
  explicit ActionSelUse(const char *name) : CISelUse(name, Replace) {}
  bool CanMergeWith(const CICommand *) const override { return false; }
};
} // namespace

bool MakeFoldersOf(const char *path)
{
  std::string text = path ? path : "";
  size_t end = text.find_last_of('\\');
  if (end == std::string::npos) return true;
  // Past the drive ("C:\") or the server and share of a network path.
  size_t at = text.size() > 2 && text[1] == ':' ? 3 : 0;
  if (text.compare(0, 2, "\\\\") == 0)
  {
    at = text.find('\\', 2);
    at = at == std::string::npos ? end : text.find('\\', at + 1);
  }
  else if (at == 0 && !text.empty() && text[0] == '\\')
    at = 1;
  while (at != std::string::npos && at <= end)
  {
    size_t next = text.find('\\', at);
    if (next == std::string::npos || next > end) break;
    std::string folder = text.substr(0, next);
    if (!folder.empty() && !Platform::TestFileAccess(folder.c_str(), 0) && !Platform::CreateFolderAt(folder.c_str()))
      return false;
    at = next + 1;
  }
  return true;
}

bool ProxyWorkflow::Run(CICommand *command) const
{
  if (!command) return false;
  return interp->Execute(command) == 0;
}

bool ProxyWorkflow::MoveSelectionToProxy(LODObject &model, bool allLevels, const char *selection, const char *path,
                                         const Vector3P *centre) const
{
  if (!interp || !selection || !path || !simpleCommand) return false;
  if (Platform::TestFileAccess(path, 6) && !(confirmOverwrite && confirmOverwrite(path))) return false;
  if (guard && guard->Check(path, 0) != RoCheckGoOn) return false;
  // The folders are made only now that nothing refused the file.
  if (!MakeFoldersOf(path)) return false;
  if (!WriteProxyFile(model, allLevels, selection, centre, path)) return false;

  if (interp->BeginAction("Move Selection To Proxy") != 0) return false;
  int32_t opened = interp->GetStepCount();
  float transform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  if (centre)
    for (int k = 0; k < 3; ++k) transform[3][k] = (*centre)[k];
  std::string stored = ProxyPathWithoutDrive(path);
  float active = model.Resolution(model.ActiveIndex());
  bool done = true;
  for (int32_t i = 0; i < model.NLevels() && done; ++i)
  {
    if (allLevels ? false : i != model.ActiveIndex()) continue;
    if (model.Level(i)->FindNamedSel(selection) < 0) continue;
    float resolution = model.Resolution(i);
    done = (!allLevels || Run(new CILodSetActive(resolution))) && Run(new ActionSelUse(selection)) &&
           Run(simpleCommand(DetachFaces)) && Run(simpleCommand(DeleteSelection)) &&
           Run(new CICreateProxy(transform, stored.c_str())) && Run(new CIDeleteSelection(selection));
  }
  if (done && allLevels) done = Run(new CILodSetActive(active));
  // A failing command has rolled the action back already; any other failure undoes it.
  if (!done && interp->GetStepCount() == opened) interp->Undo();
  return done;
}

bool ProxyWorkflow::InsertProxyContent(ObjectData copy, LODObject &model, const char *selection) const
{
  ObjectData *level = model.Active();
  if (!level || !simpleCommand) return false;
  const NamedSelection *proxy = level->GetNamedSelByName(selection);
  if (!proxy) return false;
  int32_t face = level->FirstSelectedFace(proxy);
  if (face < 0) return false;
  // The frame of the triangle as the proxy was placed: the corner, the short leg as its
  // direction and the long leg as its up.
  Matrix4P placement;
  FaceT(level, face).GetProxyTransform(placement, true);
  for (int32_t i = 0; i < copy.NPoints(); ++i) copy.Point(i).SetPosition(placement * copy.Point(i).Position());
  size_t prefix = std::strlen(GetProxyPrefix());
  std::string part = std::strlen(selection) > prefix ? selection + prefix : "";
  return Run(new CIMerge(std::make_unique<ObjectData>(std::move(copy)), part.c_str())) &&
         Run(new ActionSelUse(selection)) && Run(simpleCommand(DeleteSelection)) &&
         Run(new CIDeleteSelection(selection));
}

bool ProxyWorkflow::ExtractProxy(const char *selection, LODObject &model, float resolution) const
{
  if (!interp || !cache || !IsExtractableProxyName(selection)) return false;
  const char *name = selection + std::strlen(GetProxyPrefix());
  while (*name == ' ') ++name;
  // A model outside the data root is read all the same; the log says where from.
  std::string path = cache->MakePath(name), root = cache->GetRoot();
  if (!root.empty() && CompareNoCaseAscii(path.substr(0, root.size()).c_str(), root.c_str()) != 0)
    DiagLog("Proxy model outside the data root: %s", path.c_str());
  ObjectData *source = cache->GetLevel(name, resolution);
  if (!source) return false;
  return InsertProxyContent(*source, model, selection);
}

bool ProxyWorkflow::ExtractProxyAllLods(const char *selection, LODObject &model) const
{
  if (!interp) return false;
  float active = model.Resolution(model.ActiveIndex());
  for (int32_t i = 0; i < model.NLevels(); ++i)
  {
    if (model.Level(i)->FindNamedSel(selection) < 0) continue;
    if (!Run(new CILodSetActive(model.Resolution(i)))) return false;
    if (!ExtractProxy(selection, model, model.Resolution(model.ActiveIndex()))) return false;
  }
  return Run(new CILodSetActive(active));
}

// Proxy creation and extraction.
#include "tools/proxy/proxyTools.hpp"

#include "document/commands/commandStream.hpp"
#include "document/handlers/localAxisCommand.hpp"
#include "model/binaryStream.hpp"
#include "model/lodObject.hpp"
#include "model/proxy.hpp"
#include "platform/fileIo.hpp"

#include <cmath>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>

// Places proxy triangles on a level and builds the model files that proxies name. The command
// keeps a transform and a path, and reads them back in the order it saved them. For a file,
// WriteProxyFile has BuildProxyModel gather the levels, which in turn has
// CopyNamedSelectionToLevel fill each one; the source model is only read. The remaining functions
// work on paths and names alone.
CICreateProxy::CICreateProxy(const float transform[4][4], const char *path) : _path(path ? path : "")
{
  std::memcpy(_transform, transform, sizeof _transform);
}

int32_t CICreateProxy::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return 1;
  return level->CreateProxyFromMatrix(FrameToPlacement(_transform), _path.c_str()) ? 0 : 1;
}

void CICreateProxy::Save(std::ostream &out) const
{
  for (const auto &row : _transform)
    for (float v : row) ModelIo::PutF32(out, v);
  WriteStreamString(_path.c_str(), out);
}

CICommand *CICreateProxy::CreateFromStream(std::istream &in)
{
  float transform[4][4];
  // An infinite or NaN element ends the reading here, before a command is created.
  for (auto &row : transform)
    for (float &v : row)
      if (!ModelIo::GetF32(in, v) || !std::isfinite(v)) return nullptr;
  char path[256];
  ReadStreamString(256, in, path);
  if (in.fail()) return nullptr;
  return new CICreateProxy(transform, path);
}

std::string ProposeProxyPath(const char *documentPath, const char *selection)
{
  std::string folder = documentPath ? documentPath : "";
  size_t slash = folder.find_last_of('\\');
  // Without a backslash the whole text goes, leaving a relative path: "a.p3d" and "wheel" give
  // "data\wheel\wheel.p3d".
  folder.erase(slash == std::string::npos ? 0 : slash + 1);
  std::string name = selection ? selection : "";
  return folder + "data\\" + name + "\\" + name + ".p3d";
}

std::string ProxyPathWithoutDrive(const char *path)
{
  std::string text = path ? path : "";
  // The backslash after the drive stays: "C:\data\a.p3d" becomes "\data\a.p3d".
  if (text.size() >= 2 && text[1] == ':') text.erase(0, 2);
  return text;
}

void CopyNamedSelectionToLevel(const Vector3P *centre, const char *name, const ObjectData &source,
                               ObjectData &target)
{
  // Cropping is done on a full copy, as the source level has to stay whole.
  ObjectData copy(source);
  copy.UseNamedSel(name, 0);
  copy.CropSelection();
  copy.DeleteNamedSel(name);
  // The centre becomes the origin of the proxy model: with centre (10, 0, 5) the point (11, 0, 5)
  // moves to (1, 0, 0).
  if (centre)
    for (int32_t i = 0; i < copy.NPoints(); ++i) copy.Point(i).SetPosition(copy.Point(i).Position() - *centre);
  target.Merge(copy, nullptr);
  target.SetNamedProp("autocenter", "0");
  target.ClearSelection();
}

namespace
{
// Adds an empty level at the resolution: its index, -1 when the stack is full.
int32_t AddEmptyLevel(LODObject &model, float resolution)
{
  auto level = std::make_unique<ObjectData>();
  int32_t index = model.InsertLevel(level.get(), resolution);
  // Once an index came back the model owns the level; without the release it would be deleted
  // twice. On failure the unique_ptr still frees it.
  if (index >= 0) (void)level.release();
  return index;
}
} // namespace

bool BuildProxyModel(const LODObject &model, bool allLevels, const char *name, const Vector3P *centre,
                     LODObject &out)
{
  out.LODObjectEmpty();
  AddEmptyLevel(out, -999);
  bool copied = false;
  for (int32_t i = 0; i < model.NLevels(); ++i)
  {
    if (!allLevels && i != model.ActiveIndex()) continue;
    const ObjectData &source = *model.Level(i);
    if (source.FindNamedSel(name) < 0) continue;
    float resolution = allLevels ? model.Resolution(i) : 0;
    // Source levels of equal resolution share one target level, and the later one is merged into
    // it.
    int32_t target = out.FindLevelExact(resolution);
    if (target < 0) target = AddEmptyLevel(out, resolution);
    if (target < 0) return false;
    CopyNamedSelectionToLevel(centre, name, source, *out.Level(target));
    copied = true;
  }
  // The level at -999 is a placeholder. It goes once another level stands beside it, and stays
  // when nothing was copied.
  if (out.NLevels() > 1 && out.Resolution(0) < -100) out.DeleteLevel(0);
  return copied;
}

bool WriteProxyFile(const LODObject &model, bool allLevels, const char *name, const Vector3P *centre,
                    const char *path)
{
  LODObject proxy;
  if (!BuildProxyModel(model, allLevels, name, centre, proxy)) return false;
  std::string temporary = std::string(path) + ".$$$";
  // The move is tried only after Save returned 0; if either fails, the temporary file is removed.
  if (LODObject::Save(temporary.c_str(), proxy, true) != 0 || !Platform::MoveFileOver(temporary.c_str(), path))
  {
    Platform::RemoveFileAt(temporary.c_str());
    return false;
  }
  return true;
}

bool IsExtractableProxyName(const char *name)
{
  if (!name || !IsProxyName(name)) return false;
  const char *rest = name + std::strlen(GetProxyPrefix());
  while (*rest == ' ') ++rest;
  const char *dot = std::strrchr(rest, '.');
  // A name without a dot is refused, and so is "proxy:wheel.p3d", while "proxy:wheel.01" passes.
  if (!dot) return false;
  for (const char *c = dot + 1; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  return true;
}

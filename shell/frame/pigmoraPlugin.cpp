// The material editor bridge: binding, the preview objects, and the calls the editor makes
// on the material editor.
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "model/faceT.hpp"

#include "shell/frame/pigmoraPlugin.hpp"

#include "geometry/topology/sharpEdges.hpp"
#include "tools/shape/primitive.hpp"

#include <algorithm>
#include <memory>

namespace
{
// Every face gets the texture and the material that are given.
void Dress(ObjectData &level, const char *texture, const char *material)
{
  // A null texture or material leaves that part of the face as it was, so a loaded preview can
  // keep its own while a caller replaces only the other.
  for (int32_t i = 0; i < level.NFaces(); ++i)
  {
    FaceT face(&level, i);
    if (texture)
      face.SetTexture(RString(texture));
    if (material)
      face.SetMaterial(RString(material));
  }
}

uint32_t Segments(int64_t count)
{
  // The count is 64 bits wide so that callers can multiply before clamping. With segments at
  // 300000000, ten times that is 3000000000, which an int32_t cannot hold but which is cut to
  // MaxSegments here.
  return uint32_t(std::clamp<int64_t>(count, PrimitiveParams::MinSegments, PrimitiveParams::MaxSegments));
}
} // namespace

void CPigmoraPlugin::Bind(IVuzPluginSide *editor)
{
  // The editor is borrowed and not deleted here, so it must stay alive until another Bind replaces
  // it. With null bound, the calls below do nothing or report failure.
  _editor = editor;
  if (_editor)
    _editor->SetAppSide(this);
}

ObjectData *CPigmoraPlugin::CreatePrimitivePreview(int32_t kind, int32_t segments, float size, const char *texture,
                                                   const char *material)
{
  PrimitiveParams params;
  params.sizeX = params.sizeY = params.sizeZ = size;
  // This is the count for every axis unless the kind overrides it below. The sphere raises X and Y
  // tenfold, the cylinder X alone.
  params.segmentsX = params.segmentsY = params.segmentsZ = Segments(segments);
  switch (kind)
  {
  case PreviewSphere:
    params.kind = PrimitiveSphere;
    params.segmentsX = Segments(int64_t(segments) * 10);
    params.segmentsY = Segments(int64_t(segments) * 10);
    break;
  case PreviewBox: params.kind = PrimitiveBox; break;
  case PreviewPlane: params.kind = PrimitivePlane; break;
  case PreviewCylinder:
    params.kind = PrimitiveCylinder;
    // Only X shrinks to a fifth: size 2 gives sizeX 0.4, while sizeY and sizeZ stay 2.
    params.sizeX = 0.2f * size;
    params.segmentsX = Segments(int64_t(segments) * 10);
    break;
  default: return nullptr;
  }
  // A size the primitive cannot be built at gives no preview rather than a broken mesh.
  if (!(size >= 0 && size <= PrimitiveParams::MaxSize))
    return nullptr;
  // The unique_ptr frees the level if a later step throws; release at the end passes ownership to
  // the caller.
  auto level = std::make_unique<ObjectData>();
  G3dMatrix identity;
  g3dMatrixIdentity(identity);
  CreatePrimitive(*level, params, identity);
  Dress(*level, texture, material);
  // 45 degrees, as the material editor's previews have always been cut.
  AutoSharpEdges(*level, 0.785399f);
  level->RecalcNormals();
  return level.release();
}

ObjectData *CPigmoraPlugin::LoadPreviewModel(const char *path, const char *texture, const char *material)
{
  LODObject model;
  // The order of the tests matters: the path is checked before Load uses it, and the active level
  // is asked for only after a successful load.
  if (!path || LODObject::Load(model, path) < 0 || !model.Active())
    return nullptr;
  // A copy is needed because the model, with its levels, is destroyed when this method returns.
  auto level = std::make_unique<ObjectData>(*model.Active());
  Dress(*level, texture, material);
  level->RecalcNormals();
  level->ClearSelection();
  return level.release();
}

// Takes back what the two preview methods released. The levels were allocated in this module, so
// they are deleted here and not in the plug-in, whose heap may be a different one.
void CPigmoraPlugin::FreePreviewModel(ObjectData *level) { delete level; }

void CPigmoraPlugin::OpenMaterial(const char *path)
{
  if (_editor)
    _editor->OpenMaterial(path);
}

bool CPigmoraPlugin::CreateMaterial(const char *folder) { return _editor && _editor->CreateMaterial(folder); }

const char *CPigmoraPlugin::CreatedMaterial() const
{
  // No editor and an editor that returns null both end as an empty string, so callers need no null
  // test.
  const char *path = _editor ? _editor->GetCreatedMaterial() : nullptr;
  return path ? path : "";
}

void CPigmoraPlugin::BeforeViewerUpdate(const ObjectData *source, ObjectData *prepared)
{
  if (_editor)
    _editor->BeforeViewerUpdate(source, prepared);
}

// Texture merge.
#include "tools/mapping/texMerge.hpp"

#include "document/commands/comInt.hpp"
#include "geometry/texmerge/texMergeInfo.hpp"
#include "model/lodObject.hpp"

// Runs the merge once and keeps a copy of the resulting model; later calls of Execute copy it back
// before any file is touched.
CITexMerge::CITexMerge(const char *file, const char *textureRoot)
    : _file(file ? file : ""), _root(textureRoot ? textureRoot : "")
{
  _recordable = false;
}

CITexMerge::~CITexMerge() = default;

int32_t CITexMerge::Execute(LODObject *model)
{
  if (_merged)
  {
    *model = *_merged;
    if (GComInt) GComInt->SetTextureListsStale(true);
    return 0;
  }
  TexMergeInfo info;
  if (info.LoadConfig(_file.c_str()) != 0) return LoadFailed;
  // Both passes run before the test, since joining the calls with || would skip the materials once
  // faces had changed.
  bool faces = info.MergeTexturesOfLODs(*model);
  bool materials = info.MergeMaterialsOfLODs(*model, _root.c_str());
  if (!faces && !materials) return NothingChanged;
  if (GComInt) GComInt->SetTextureListsStale(true);
  _merged = std::make_unique<LODObject>(*model);
  return 0;
}

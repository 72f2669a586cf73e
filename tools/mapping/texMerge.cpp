// Texture merge.
#include "tools/mapping/texMerge.hpp"

#include "document/commands/comInt.hpp"
#include "geometry/texmerge/texMergeInfo.hpp"
#include "model/lodObject.hpp"

CITexMerge::CITexMerge(const char *file, const char *textureRoot)
    : _file(file ? file : ""), _root(textureRoot ? textureRoot : "")
{
  _recordable = false;
}

int32_t CITexMerge::Execute(LODObject *model)
{
  TexMergeInfo info;
  if (info.LoadConfig(_file.c_str()) != 0) return LoadFailed;
  bool faces = info.MergeTexturesOfLODs(*model);
  bool materials = info.MergeMaterialsOfLODs(*model, _root.c_str());
  if (!faces && !materials) return NothingChanged;
  if (GComInt) GComInt->SetTextureListsStale(true);
  return 0;
}

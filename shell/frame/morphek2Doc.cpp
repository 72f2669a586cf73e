// The editor's document: the model file it opened.
#include "model/lodObject.hpp"
#include "model/objectData.hpp"

#include "shell/frame/morphek2Doc.hpp"

#include "platform/classlib/resources.hpp"

#include <string>

// Reads a model file into a local list of figures, one entry per level, and replaces the
// document's own list only once the read has succeeded. Both a new and an opened document then
// tell the views to update.
VX_IMPLEMENT_DYNCREATE(CMorphek2Doc)

BOOL CMorphek2Doc::OnNewDocument()
{
  if (!CDocument::OnNewDocument())
    return FALSE;
  _levels = {{0.0f, 0, 0}};
  UpdateAllViews(nullptr);
  return TRUE;
}

BOOL CMorphek2Doc::OnOpenDocument(const char *path)
{
  std::vector<LevelSummary> levels;
  {
    // The model lives only in this block and is freed before the views update; just the copied
    // numbers outlast it.
    LODObject model;
    if (LODObject::Load(model, path) < 0)
    {
      std::string text = std::string("Unable to read the model \"") + path + "\".";
      ShowMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
      return FALSE;
    }
    for (int32_t i = 0; i < model.NLevels(); ++i)
      levels.push_back({model.Resolution(i), model.Level(i)->NPoints(), model.Level(i)->NFaces()});
  }
  CDocument::OnOpenDocument(path);
  _levels = std::move(levels);
  UpdateAllViews(nullptr);
  return TRUE;
}

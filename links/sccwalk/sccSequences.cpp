// "Get Latest Version" over the dependencies, and "Save and Check In" after the save.
#include "links/sccwalk/sccSequences.hpp"

#include "links/scc/sccFunctions.hpp"
#include "links/scc/sccWalk.hpp"
#include "links/sccwalk/sccNames.hpp"
#include "base/Common/pathname.hpp"

namespace
{
// Gets the list and then the textures its materials name (those controlled and not
// checked out). A walk stopped half-way gets nothing more: false.
bool GetWithMaterials(const SccWalkContext &context, const SccFileList &list)
{
  if (!list.complete)
    return false;
  if (list.paths.empty())
    return true;
  std::vector<const char *> texts = list.Texts();
  // The result tells whether the walk was stopped, not whether the provider succeeded: a failed
  // get is reported, its materials are skipped, and true lets the caller go on to its next stage.
  if (!ReportSccError(context.project->GetFiles(texts.data(), int32_t(texts.size()))))
    return true;
  // Materials are read after the get, so the texture names come from the files as the get left
  // them on disk.
  SccFileList materials = CollectMaterialDependencies(context, list.paths, false);
  if (!materials.complete)
    return false;
  if (materials.paths.empty())
    return true;
  std::vector<const char *> more = materials.Texts();
  ReportSccError(context.project->GetFiles(more.data(), int32_t(more.size())));
  return true;
}
} // namespace

bool GetLatestDependencies(const SccWalkContext &context, const LODObject &model)
{
  SccFunctions *project = context.project;
  if (!SccWalkContinue(project))
    return false;
  if (!GetWithMaterials(context, CollectModelDependencies(context, model, false)))
    return false;

  if (!SccWalkContinue(project))
    return false;
  for (ISccDependencyPlugin *plugin : context.plugins)
    plugin->OnGetLatestVersion();

  if (!SccWalkContinue(project))
    return false;
  StringSetNoCase names;
  if (!CollectProxyDependencies(context, model, names))
    return false;
  SccFileList proxies;
  for (int32_t i = 0; i < names.Size(); ++i)
  {
    // Names arrive as the proxy files spell them; one that gives no path under the texture root is
    // dropped before the provider sees it.
    std::string path = SccDependencyPath(context.textureRoot, names.At(i).Data());
    if (path.empty())
      continue;
    int32_t status = project->GetStatus(path.c_str());
    // A file the user has out may hold edits, so it is left alone. A status of -1 counts as not
    // controlled and is skipped too.
    if (SccStatusHas(status, SccStatusControlled) && !SccStatusHas(status, SccStatusOutByUser))
      proxies.paths.push_back(path);
  }
  return GetWithMaterials(context, proxies);
}

void CheckInDependencies(const SccWalkContext &context, const LODObject &model, const char *comment)
{
  // Clears a stop request left by an earlier walk, which would otherwise end this one early.
  // GetLatestDependencies does not clear it and returns false while it is set.
  SccWalkAbort.store(false);
  SccFileList files = CollectModelDependencies(context, model, true);
  SccFileList materials = CollectMaterialDependencies(context, files.paths, true);
  // A walk stopped half-way leaves the files it did not reach alone.
  if (!files.complete || !materials.complete)
    return;
  // Insert answers true for a new name, so a texture named by both a face and a material is kept
  // once, in its first place and spelling.
  StringSetNoCase seen;
  std::vector<std::string> merged;
  for (const std::vector<std::string> *part : {&files.paths, &materials.paths})
    for (const std::string &path : *part)
      if (seen.Insert(RString(path.c_str())))
        merged.push_back(path);
  if (merged.empty())
    return;
  // The pointers lead into the strings of merged, which must not change until the last provider
  // call below.
  std::vector<const char *> texts;
  for (const std::string &path : merged)
    texts.push_back(path.c_str());
  std::vector<int32_t> status(merged.size(), -1);
  if (!ReportSccError(context.project->QueryInfoFiles(texts.data(), int32_t(texts.size()), status.data())))
    return;
  std::vector<const char *> adds, checkIns;
  // status[i] belongs to texts[i]. A word still at -1 goes to the adds; a file controlled but not
  // checked out goes to neither list.
  for (size_t i = 0; i < merged.size(); ++i)
  {
    if (!SccStatusHas(status[i], SccStatusControlled))
      adds.push_back(texts[i]);
    else if (SccStatusHas(status[i], SccStatusCheckedOut))
      checkIns.push_back(texts[i]);
  }
  if (!adds.empty())
    ReportSccError(context.project->AddFiles(adds.data(), int32_t(adds.size()), comment));
  if (!checkIns.empty())
    ReportSccError(context.project->CheckInFiles(checkIns.data(), int32_t(checkIns.size()), comment));
}

std::string SccDependencyComment(const char *path, const std::string &comment)
{
  std::string text = Pathname::GetFileNamePart(path ? path : "");
  if (!comment.empty())
    text += ": " + comment;
  return text;
}

bool CheckInDocument(const SccWalkContext &context, const LODObject &model, const SccCheckInChoice &choice)
{
  SccFunctions *project = context.project;
  const char *path = context.documentPath.c_str();
  if (!project->IsControlled(path) && !ReportSccError(project->Add(path, nullptr)))
    return false;
  if (!ReportSccError(project->CheckIn(path, choice.comment.c_str())))
    return true;
  if (choice.keepCheckedOut)
    ReportSccError(project->CheckOut(path, nullptr));
  // The temporary comment text lives until the call returns.
  if (choice.withDependencies)
    CheckInDependencies(context, model, SccDependencyComment(path, choice.comment).c_str());
  return true;
}

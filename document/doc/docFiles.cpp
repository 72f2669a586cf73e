// Saving through a backup copy and the file questions of the document's roads.
#include "document/doc/docFiles.hpp"

#include "model/lodObject.hpp"
#include "base/Common/pathname.hpp"
#include "platform/fileIo.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

// Fits the ModelWriter signature that SaveWithBackup calls, where 0 means success; this writer
// needs no context.
int32_t WriteModelFile(const char *path, const LODObject &model, void *)
{
  return LODObject::Save(path, model, true);
}

namespace
{
// The pointer returned must lie inside path, because the subtraction gives the length to keep.
// With ".backup", "house.p3d" becomes "house.backup".
std::string WithExtension(const char *path, const char *extension)
{
  const char *dot = Pathname::GetExtensionFromPath(path);
  std::string result(path, size_t(dot - path));
  return result + extension;
}
} // namespace

std::string BackupPathOf(const char *path) { return WithExtension(path, ".backup"); }

std::string RedoCopyPathOf(const char *path) { return WithExtension(path, ".redo.p3d"); }

// Finds a selection name that no level of the model uses yet. For a file part "x" it tries "-x",
// then "-x2", "-x3" and so on.
std::string MergeSelectionName(const LODObject &model, const char *path)
{
  std::string file = Pathname::GetFileNamePart(path);
  auto taken = [&model](const std::string &name) {
    for (int32_t i = 0; i < model.NLevels(); ++i)
      if (model.Level(i)->FindNamedSel(name.c_str()) >= 0) return true;
    return false;
  };
  std::string name = "-" + file;
  // A model has at most 32 levels of 2048 selections each: the count ends.
  for (int32_t n = 2; taken(name); ++n) name = "-" + file + std::to_string(n);
  return name;
}

bool FileExistsAt(const char *path) { return Platform::TestFileAccess(path, 0); }

// Renames the old file to the backup, writes the new one, and deletes the backup only after
// success. On failure ok is not set and detail holds the message for the user.
SaveOutcome SaveWithBackup(const char *path, const LODObject &model, ModelWriter writer, void *context)
{
  SaveOutcome outcome;
  std::string backup = BackupPathOf(path);
  bool backedUp = false;
  if (FileExistsAt(path))
  {
    if (FileExistsAt(backup.c_str()))
    {
      outcome.detail = "The file \"" + backup + "\" is in the way; it may hold the only good copy of the model.";
      return outcome;
    }
    if (!Platform::MoveFileOver(path, backup.c_str()))
    {
      outcome.detail = "\"" + std::string(path) + "\" could not be renamed to \"" + backup + "\".";
      return outcome;
    }
    backedUp = true;
  }
  // A writer that reports 0 but leaves no file has failed too, so both are checked.
  if (writer(path, model, context) != 0 || !FileExistsAt(path))
  {
    // What the writer left is no model; it goes before the old file comes back.
    if (FileExistsAt(path))
      Platform::RemoveFileAt(path);
    if (backedUp && !Platform::MoveFileOver(backup.c_str(), path))
      outcome.detail = "The model could not be written, and the old file could not be restored: it is kept as \"" +
                       backup + "\".";
    else
      outcome.detail = "The model could not be written to \"" + std::string(path) + "\".";
    return outcome;
  }
  // A backup left here would make the next save of this path refuse at the check above.
  if (backedUp)
    Platform::RemoveFileAt(backup.c_str());
  outcome.ok = true;
  return outcome;
}

// True if a was written later than b, or if b's time can't be read. b is asked first, so two
// missing files also give true; equal times give false.
bool IsFileNewer(const char *a, const char *b)
{
  auto writeTime = [](const char *path, uint64_t &seconds) {
    Platform::FileHandle file = Platform::OpenFileRead(path);
    if (file == Platform::InvalidFile)
      return false;
    bool ok = Platform::GetFileWriteTime(file, &seconds);
    Platform::CloseFile(file);
    return ok;
  };
  uint64_t timeA = 0, timeB = 0;
  if (!writeTime(b, timeB))
    return true;
  return writeTime(a, timeA) && timeA > timeB;
}

// Gives 0 for a file that can't be opened or measured, just as for an empty one. Larger sizes are
// capped: 3 GB returns 2147483647.
int32_t FileSizeOfPath(const char *path)
{
  Platform::FileHandle file = Platform::OpenFileRead(path);
  if (file == Platform::InvalidFile)
    return 0;
  uint64_t size = Platform::GetFileSizeOf(file);
  Platform::CloseFile(file);
  if (size == UINT64_MAX)
    return 0;
  return int32_t(std::min<uint64_t>(size, INT_MAX));
}

// Looks in folder, then in each parent. From "C:\data\models\" it tries "C:\data\models",
// "C:\data" and "C:", and returns an empty string if none has the file.
std::string FindFileUpwards(const char *fileName, const char *folder)
{
  std::string directory = folder;
  while (!directory.empty() && (directory.back() == '\\' || directory.back() == '/'))
    directory.pop_back();
  for (;;)
  {
    std::string candidate = directory + "\\" + fileName;
    if (FileExistsAt(candidate.c_str()))
      return candidate;
    // Each round cuts off at least the last separator, so the directory keeps shrinking and the
    // loop ends.
    size_t cut = directory.find_last_of("\\/");
    if (cut == std::string::npos)
      return {};
    directory.resize(cut);
  }
}

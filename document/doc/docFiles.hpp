#pragma once
// The file work of the document's roads: saving over a model file through its ".backup"
// copy, and the small file questions the roads ask. Paths are in the Windows form on
// both builds.

#include <cstdint>
#include <string>

class LODObject;

// Writes the model to the path: 0 when written, anything else when not.
using ModelWriter = int32_t (*)(const char *path, const LODObject &model, void *context);
// The model file writer in the current body form, with no extra data behind the levels.
int32_t WriteModelFile(const char *path, const LODObject &model, void *context);

// The path with its extension replaced by ".backup" (house.p3d: house.backup).
std::string BackupPathOf(const char *path);
// The path with its extension replaced by ".redo.p3d", the redo copy of a model file.
std::string RedoCopyPathOf(const char *path);

struct SaveOutcome
{
  bool ok = false;
  // What went wrong, in a sentence the user can act on (empty when ok).
  std::string detail;
};

// Saves over the path so that a failure never costs the old file: the old file becomes
// the backup, the writer writes, and then the backup goes. When the write fails (or
// leaves no file), the partial file is removed and the backup takes its name again;
// when even that fails, the detail names the backup, which then holds the old file. A
// backup left by an earlier save that ended abruptly may be the only good copy, so it
// is never replaced: the save is refused and the detail names it.
SaveOutcome SaveWithBackup(const char *path, const LODObject &model, ModelWriter writer = WriteModelFile,
                           void *context = nullptr);

// The named selection Merge As Selection gives the part merged from the path: "-" and the
// file's name with its extension, followed by 2, 3 and so on while some level of the
// model already has a selection of that name.
std::string MergeSelectionName(const LODObject &model, const char *path);

bool FileExistsAt(const char *path);
// True when b does not exist or a was written later than b.
bool IsFileNewer(const char *a, const char *b);
// The size in bytes, 0 when the file cannot be opened (clamped to the int range).
int32_t FileSizeOfPath(const char *path);
// The file name (with extension) looked for in the folder and then in each folder above
// it up to the root; the full path of the first hit, empty when there is none.
std::string FindFileUpwards(const char *fileName, const char *folder);

// A source-control provider of our own for the tests: all 31 entry points over a depot
// that is a plain folder. A project's local folder mirrors the depot; a file is
// controlled while the depot holds it. Get copies depot to local and makes the copy
// read-only, Checkout brings a newer depot file and makes the local one writable, Checkin
// copies back and makes it read-only again, Uncheckout restores the depot's file. What is
// checked out or removed is kept in the depot's ".stub-state" file, so that every
// context and process sees the same depot.
//
// The environment steers it, read at every call:
//   VX_SCC_STUB_DEPOT    the depot folder (required for any file operation)
//   VX_SCC_STUB_JOURNAL  a file every call appends a line to: "Name|files|comment|options"
//                        (files relative to the project's folder, joined by ',')
//   VX_SCC_STUB_FAIL     "Name=code": that entry point answers the code and does nothing
//   VX_SCC_STUB_MESSAGE  "type:text": SccOpenProject reports the text through the callback
//   VX_SCC_STUB_HISTORY  the code SccHistory answers (5 asks the caller to reload)
//   VX_SCC_STUB_PICK     what SccGetProjPath answers: "cancel" (2), or "project|local" to
//                        choose; unset keeps the presets
// Built twice: scc-stub.dll, and scc-stub-nowill.dll without SccWillCreateSccFile.
#include "links/scc/sccProviderApi.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// C linkage keeps the exported names unmangled, so a caller can bind them by the plain names.
#define STUB_EXPORT extern "C" __declspec(dllexport)

namespace
{
// Codes of this provider.
constexpr int32_t NotControlled = -11;
constexpr int32_t NotCheckedOut = -12;
constexpr int32_t AlreadyCheckedOut = -13;
constexpr int32_t LocalMissing = -14;
constexpr int32_t AlreadyControlled = -15;
constexpr int32_t CopyFailed = -16;
constexpr int32_t NoProject = -1;

// One is allocated by each successful SccInitialize, travels through the caller as a void pointer
// and is freed by SccUninitialize. It holds nothing about the depot's files: that state is reread
// from disk on each call that needs it.
struct Context
{
  // Stored with backslashes and no trailing one, as SccOpenProject passes it through Slashes.
  // While it is empty, RelativeOf puts every name outside the project.
  char local[SccPathLength] = {};
  bool open = false;
  SccTextOutputFn output = nullptr;
};

std::string Env(const char *name)
{
  char value[4096];
  // On success the length excludes the closing zero; when the buffer is too small it is the size
  // needed, which is at least sizeof value. Testing for both ends therefore treats an unset
  // variable and one of 4096 or more characters alike, as an empty string.
  DWORD length = ::GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// Folds A to Z only, whatever the locale; other bytes stay as they are. The state's keys go
// through this, so lookups there ignore case as the file system does.
std::string Lower(std::string text)
{
  for (char &c : text)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return text;
}

std::string Slashes(std::string text)
{
  for (char &c : text)
    if (c == '/')
      c = '\\';
  // The limit of three keeps a drive root whole: "C:/" becomes "C:\", while "C:/work/" becomes
  // "C:\work".
  while (text.size() > 3 && text.back() == '\\')
    text.pop_back();
  return text;
}

// The name relative to the project's folder; empty when it lies outside.
std::string RelativeOf(const Context *context, const char *name)
{
  if (!context || !name)
    return {};
  std::string local = Slashes(context->local), path = Slashes(name);
  // The length test comes first because it guards the index in the last test. That last test keeps
  // sibling folders out: with the folder "C:\work", the name "c:/Work/a/b.txt" gives "a\b.txt",
  // but "C:\workshop\b.txt" has an 's' where the separator must be. The folder itself also gives
  // an empty result.
  if (local.empty() || path.size() <= local.size() + 1 || Lower(path.substr(0, local.size())) != Lower(local) ||
      path[local.size()] != '\\')
    return {};
  // The caller's spelling is kept, so code that looks the name up in State must apply Lower first.
  return path.substr(local.size() + 1);
}

std::string DepotPath(const std::string &relative) { return Slashes(Env("VX_SCC_STUB_DEPOT")) + "\\" + relative; }

// The reverse of RelativeOf: it puts a relative name back below the project's folder.
std::string LocalPath(const Context *context, const std::string &relative)
{
  return Slashes(context->local) + "\\" + relative;
}

// Builds one line such as "SccGet|a.txt,b\c.txt||0". A null comment or a null name list leaves its
// field empty, but the bars are still written, so the fields keep their positions.
void Journal(const char *function, const Context *context, int32_t count, const char **names, const char *comment,
             long long options)
{
  std::string journal = Env("VX_SCC_STUB_JOURNAL");
  if (journal.empty())
    return;
  std::string line = function;
  line += '|';
  for (int32_t i = 0; i < count && names; ++i)
  {
    // A name outside the project, or any name when the context is null, is written in full as it
    // was given. A null entry is written as nothing but keeps its comma, so a, null, b gives
    // "a,,b".
    std::string relative = RelativeOf(context, names[i]);
    line += (i ? "," : "") + (relative.empty() ? std::string(names[i] ? names[i] : "") : relative);
  }
  line += '|';
  line += comment ? comment : "";
  line += '|' + std::to_string(options) + "\n";
  // The file is opened and closed for each line, so a test can read the journal between calls and
  // other processes can append to it too.
  if (FILE *file = std::fopen(journal.c_str(), "ab"))
  {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
  }
}

// The code the switch asks this entry point to fail with, or 0.
int32_t Failure(const char *function)
{
  // The name must match in full: "SccGet=-5" makes SccGet answer -5 and leaves SccGetProjPath
  // alone. A code of 0, or one without digits, means no failure.
  std::string fail = Env("VX_SCC_STUB_FAIL");
  size_t equals = fail.find('=');
  if (equals == std::string::npos || fail.substr(0, equals) != function)
    return 0;
  return int32_t(std::strtol(fail.c_str() + equals + 1, nullptr, 10));
}

// The depot's state: what is checked out ('O') and what was removed ('D').
struct State
{
  // Both sets hold relative names in lower case. A name should not be in both: SccRemove takes it
  // out of the first, and SccCheckout refuses one that is in the second.
  std::set<std::string> out, deleted;

  static std::string File() { return DepotPath(".stub-state"); }
  // Adds to the sets without clearing them, so it is meant for a fresh State. A missing file
  // leaves both empty, which is how a new depot starts.
  void Load()
  {
    if (FILE *file = std::fopen(File().c_str(), "rb"))
    {
      char line[1024];
      while (std::fgets(line, sizeof line, file))
      {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
          text.pop_back();
        // Needs the letter, the space and at least one character of name: "O a.txt" gives "a.txt".
        // Other lines are skipped.
        if (text.size() > 2 && text[0] == 'O')
          out.insert(text.substr(2));
        else if (text.size() > 2 && text[0] == 'D')
          deleted.insert(text.substr(2));
      }
      std::fclose(file);
    }
  }
  // Rewrites the whole file from the sets, so whatever was not loaded first is lost. The sets are
  // sorted, which makes the order of the lines depend on the names alone.
  void Save() const
  {
    if (FILE *file = std::fopen(File().c_str(), "wb"))
    {
      for (const std::string &name : out)
        std::fprintf(file, "O %s\n", name.c_str());
      for (const std::string &name : deleted)
        std::fprintf(file, "D %s\n", name.c_str());
      std::fclose(file);
    }
  }
};

// True for folders as well as files.
bool Exists(const std::string &path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Still true for a removed file, because SccRemove only marks it and leaves it in the depot.
// Callers to which that matters also look in state.deleted.
bool InDepot(const std::string &relative) { return Exists(DepotPath(relative)); }

// Replaces all the settable attributes, not just the read-only one. A failure is ignored, and Copy
// relies on this when its target does not exist yet.
void SetReadOnly(const std::string &path, bool readOnly)
{
  ::SetFileAttributesA(path.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
}

void MakeFolders(const std::string &path)
{
  // The search starts behind the "C:\" of a drive path, and the last part is never created because
  // no backslash follows it: "C:\depot\a\b.txt" makes "C:\depot" and then "C:\depot\a". Creating a
  // folder that exists fails, which does no harm here.
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
    ::CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
}

bool Copy(const std::string &from, const std::string &to, bool readOnly)
{
  MakeFolders(to);
  // CopyFileA refuses to overwrite a read-only file, and read-only is just what an earlier get
  // leaves behind.
  SetReadOnly(to, false);
  if (!::CopyFileA(from.c_str(), to.c_str(), FALSE))
    return false;
  // CopyFileA carries the source's attributes over, so the wanted state is set explicitly in both
  // directions.
  SetReadOnly(to, readOnly);
  return true;
}

// Gives the time as one 64-bit number so that two files compare directly. A missing file gives 0
// and so counts as older than any real one.
uint64_t WriteTime(const std::string &path)
{
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
    return 0;
  return (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// Reads in binary, so line ends count in a comparison. A file that can't be opened looks the same
// as an empty one, which is why SccCheckin tests for existence first.
std::string Contents(const std::string &path)
{
  std::string bytes;
  if (FILE *file = std::fopen(path.c_str(), "rb"))
  {
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
      bytes.append(buffer, got);
    std::fclose(file);
  }
  return bytes;
}

// Every file of the depot folder (relative names), with its subfolders when asked.
void DepotFiles(const std::string &relativeFolder, bool recursive, std::vector<std::string> &files)
{
  WIN32_FIND_DATAA found;
  // The prefix makes the found names relative to the depot's root at every depth: inside "a" the
  // file "b.txt" is added as "a\b.txt". A folder that does not exist adds nothing.
  std::string prefix = relativeFolder.empty() ? "" : relativeFolder + "\\";
  HANDLE search = ::FindFirstFileA(DepotPath(prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return;
  do
  {
    std::string name = found.cFileName;
    // Following "." or ".." would recurse without end, and the state file is the stub's own
    // bookkeeping, which a get must not deliver.
    if (name == "." || name == ".." || name == ".stub-state")
      continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    {
      if (recursive)
        DepotFiles(prefix + name, true, files);
    }
    else
      files.push_back(prefix + name);
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
}

// Expects a name relative to the project. Files marked as removed are refused here, since
// DepotFiles still lists them.
int32_t GetOne(const Context *context, const State &state, const std::string &relative)
{
  if (!InDepot(relative) || state.deleted.count(Lower(relative)))
    return NotControlled;
  if (state.out.count(Lower(relative)))
    return 0;  // the user's own edits are not overwritten
  return Copy(DepotPath(relative), LocalPath(context, relative), true) ? 0 : CopyFailed;
}

// Runs the action for every name; the first failure is the answer, the others still run.
template <class Action>
int32_t ForEach(Context *context, int32_t count, const char **names, Action action)
{
  // The actions use the project pointer without testing it; this check is what allows that.
  if (!context || !context->open)
    return NoProject;
  State state;
  // Loaded once for the whole call, so each name sees what the earlier ones changed: the same file
  // twice in one SccCheckout is checked out the first time and answers AlreadyCheckedOut the
  // second.
  state.Load();
  int32_t first = 0;
  for (int32_t i = 0; i < count; ++i)
  {
    std::string relative = RelativeOf(context, names[i]);
    int32_t code = relative.empty() ? NotControlled : action(state, relative);
    // With the codes 0, -12, -14 the answer is -12, and the third name has still been processed.
    if (code != 0 && first == 0)
      first = code;
  }
  // Saved even when some names failed, so the changes of those that succeeded are kept.
  state.Save();
  return first;
}

// Cuts the text to fit and always ends it with a zero: "abcdef" into a size of 4 leaves "abc". The
// size must be at least 1, as size - 1 would wrap around otherwise.
void CopyText(char *target, const std::string &text, size_t size)
{
  size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(target, text.data(), length);
  target[length] = '\0';
}
} // namespace

// Journals before it returns the forced code, so a call made to fail still leaves its line. It
// contains a return, so it must stand in the entry point itself, ahead of any work that a forced
// failure has to prevent.
#define STUB_FAIL(name, context, count, names, comment, options) \
  do \
  { \
    int32_t failure_ = Failure(name); \
    Journal(name, static_cast<const Context *>(context), count, names, comment, options); \
    if (failure_ != 0) \
      return failure_; \
  } while (false)

STUB_EXPORT int32_t SccGetVersion(void) { return 0x00010002; }

STUB_EXPORT int32_t SccInitialize(void **context, void *, const char *caller, char *providerName,
                                  int32_t *capabilities, char *auxPathLabel, int32_t *checkoutCommentLength,
                                  int32_t *commentLength)
{
  // The caller's name is journalled in place of a file. A forced failure returns here, before a
  // context is allocated or any output is written.
  STUB_FAIL("SccInitialize", nullptr, 1, &caller, nullptr, 0);
  *context = new Context;
  // The caller's buffers must hold as many bytes as these constants say, counting the closing
  // zero.
  CopyText(providerName, "Vorlix test depot", SccProviderNameLength);
  CopyText(auxPathLabel, "Depot:", SccAuxLabelLength);
  *capabilities = 0;
  *checkoutCommentLength = 60;
  *commentLength = 60;
  return 0;
}

STUB_EXPORT int32_t SccUninitialize(void *context)
{
  // Journals directly instead of through STUB_FAIL, so a forced code can't keep the context from
  // being freed. The line has to be written before the delete, because Journal reads the context.
  Journal("SccUninitialize", static_cast<Context *>(context), 0, nullptr, nullptr, 0);
  delete static_cast<Context *>(context);
  return 0;
}

STUB_EXPORT int32_t SccOpenProject(void *context, void *, char *user, char *projectName, const char *localPath,
                                   char *auxPath, const char *comment, SccTextOutputFn textOutput, int32_t flags)
{
  auto *project = static_cast<Context *>(context);
  const char *texts[4] = {projectName, localPath, auxPath, user};
  // The null context makes the journal show the four texts exactly as passed, not shortened
  // against a folder that an earlier open left behind.
  STUB_FAIL("SccOpenProject", nullptr, 4, texts, comment, flags);
  if (!project || !localPath || !*localPath)
    return NoProject;
  // Normalised once here, so that RelativeOf and LocalPath find exactly one separator between the
  // folder and a name.
  CopyText(project->local, Slashes(localPath), SccPathLength);
  project->open = true;
  project->output = textOutput;
  std::string message = Env("VX_SCC_STUB_MESSAGE");
  // "2:hello" calls back with the text "hello" and the type 2, since strtoul stops at the colon.
  // Without a colon nothing is reported.
  size_t colon = message.find(':');
  if (textOutput && colon != std::string::npos)
    textOutput(message.c_str() + colon + 1, uint32_t(std::strtoul(message.c_str(), nullptr, 10)));
  return 0;
}

STUB_EXPORT int32_t SccCloseProject(void *context)
{
  STUB_FAIL("SccCloseProject", context, 0, nullptr, nullptr, 0);
  // From here on ForEach, the folder branch of SccGet and SccQueryInfo answer NoProject until the
  // next SccOpenProject.
  if (auto *project = static_cast<Context *>(context))
    project->open = false;
  return 0;
}

STUB_EXPORT int32_t SccGetProjPath(void *context, void *, char *user, char *projectName, char *localPath,
                                   char *auxPath, int32_t allowChangePath, int32_t *newProject)
{
  const char *texts[4] = {projectName, localPath, auxPath, user};
  // Packs two flags into the journal's single number: a path that may change counts 2 and a new
  // project 1, so both together give 3.
  STUB_FAIL("SccGetProjPath", context, 4, texts, nullptr, allowChangePath * 2 + (newProject ? *newProject : 0));
  std::string pick = Env("VX_SCC_STUB_PICK");
  // Returns before any of the caller's buffers is touched.
  if (pick == "cancel")
    return 2;
  // "Game|C:\work" puts "Game" in the project name and "C:\work" in the local path, with the
  // depot's folder as the auxiliary path. All three buffers must hold SccPathLength bytes.
  size_t bar = pick.find('|');
  if (bar != std::string::npos)
  {
    CopyText(projectName, pick.substr(0, bar), SccPathLength);
    CopyText(localPath, pick.substr(bar + 1), SccPathLength);
    CopyText(auxPath, Env("VX_SCC_STUB_DEPOT"), SccPathLength);
  }
  if (newProject)
    *newProject = 0;
  return 0;
}

STUB_EXPORT int32_t SccGet(void *context, void *, int32_t count, const char **names, int32_t options, void *)
{
  STUB_FAIL("SccGet", context, count, names, nullptr, options);
  auto *project = static_cast<Context *>(context);
  // With this option the names are folders, and the files to fetch come from the depot's listing
  // rather than from the caller.
  if (options & SccGetFolder)
  {
    if (!project || !project->open)
      return NoProject;
    State state;
    state.Load();
    for (int32_t i = 0; i < count; ++i)
    {
      std::string folder = Slashes(names[i]);
      // RelativeOf gives an empty name both for the project's own folder and for one outside it,
      // so the own folder is recognised first. For it the empty name is right and stands for the
      // depot's root.
      std::string relative = Lower(folder) == Lower(Slashes(project->local)) ? "" : RelativeOf(project, folder.c_str());
      // A folder outside the project ends the call; the folders before it have been fetched
      // already.
      if (relative.empty() && Lower(folder) != Lower(Slashes(project->local)))
        return NotControlled;
      std::vector<std::string> files;
      DepotFiles(relative, (options & SccGetRecursive) != 0, files);
      // The codes of single files are dropped, because a listed file that was removed would
      // otherwise turn the whole get into a failure. Nothing changes the state, so it is not
      // saved.
      for (const std::string &file : files)
        GetOne(project, state, file);
    }
    return 0;
  }
  return ForEach(project, count, names,
                 [&](State &state, const std::string &relative) { return GetOne(project, state, relative); });
}

STUB_EXPORT int32_t SccCheckout(void *context, void *, int32_t count, const char **names, const char *comment,
                                int32_t options, void *)
{
  STUB_FAIL("SccCheckout", context, count, names, comment, options);
  auto *project = static_cast<Context *>(context);
  return ForEach(project, count, names, [&](State &state, const std::string &relative) {
    std::string key = Lower(relative);
    if (!InDepot(relative) || state.deleted.count(key))
      return NotControlled;
    if (state.out.count(key))
      return AlreadyCheckedOut;
    std::string local = LocalPath(project, relative), depot = DepotPath(relative);
    // CopyFileA keeps the write time, so a local file fresh from a get is as old as the depot's
    // and is left alone. A local file newer than the depot's also stays, with whatever edits it
    // has.
    if ((!Exists(local) || WriteTime(depot) > WriteTime(local)) && !Copy(depot, local, false))
      return CopyFailed;
    // Needed for the case in which no copy was made and the file is still read-only from the get.
    SetReadOnly(local, false);
    state.out.insert(key);
    return 0;
  });
}

STUB_EXPORT int32_t SccUncheckout(void *context, void *, int32_t count, const char **names, int32_t options, void *)
{
  STUB_FAIL("SccUncheckout", context, count, names, nullptr, options);
  auto *project = static_cast<Context *>(context);
  return ForEach(project, count, names, [&](State &state, const std::string &relative) {
    std::string key = Lower(relative);
    if (!state.out.count(key))
      return NotCheckedOut;
    // The mark is erased only after this copy succeeds, so a file that could not be restored stays
    // checked out and can be tried again.
    if (!Copy(DepotPath(relative), LocalPath(project, relative), true))
      return CopyFailed;
    state.out.erase(key);
    return 0;
  });
}

STUB_EXPORT int32_t SccCheckin(void *context, void *, int32_t count, const char **names, const char *comment,
                               int32_t options, void *)
{
  STUB_FAIL("SccCheckin", context, count, names, comment, options);
  auto *project = static_cast<Context *>(context);
  return ForEach(project, count, names, [&](State &state, const std::string &relative) {
    std::string key = Lower(relative), local = LocalPath(project, relative), depot = DepotPath(relative);
    // A file that is not checked out passes only if it is byte for byte the depot's; an edited one
    // answers NotCheckedOut and the depot stays unchanged.
    if (!state.out.count(key))
    {
      // Nothing to check in when the file is the depot's own.
      bool same = InDepot(relative) && !state.deleted.count(key) && Exists(local) && Contents(local) == Contents(depot);
      return same ? 0 : NotCheckedOut;
    }
    // The depot's copy is left writable; read-only marks just the local file as not checked out.
    if (!Copy(local, depot, false))
      return CopyFailed;
    SetReadOnly(local, true);
    state.out.erase(key);
    return 0;
  });
}

STUB_EXPORT int32_t SccAdd(void *context, void *, int32_t count, const char **names, const char *comment,
                           int32_t *options, void *)
{
  // Here the options are an array with one entry per file, so the journal gets their sum: 1, 0 and
  // 4 are written as 5. A null array counts as 0.
  long long sum = 0;
  for (int32_t i = 0; i < count && options; ++i)
    sum += options[i];
  STUB_FAIL("SccAdd", context, count, names, comment, sum);
  auto *project = static_cast<Context *>(context);
  return ForEach(project, count, names, [&](State &state, const std::string &relative) {
    std::string key = Lower(relative), local = LocalPath(project, relative);
    if (!Exists(local))
      return LocalMissing;
    // A file that was removed may be added again although it still lies in the depot; the copy
    // below then overwrites the old one and the removal mark goes.
    if (InDepot(relative) && !state.deleted.count(key))
      return AlreadyControlled;
    if (!Copy(local, DepotPath(relative), false))
      return CopyFailed;
    SetReadOnly(local, true);
    state.deleted.erase(key);
    return 0;
  });
}

STUB_EXPORT int32_t SccRemove(void *context, void *, int32_t count, const char **names, const char *comment,
                              int32_t options, void *)
{
  STUB_FAIL("SccRemove", context, count, names, comment, options);
  return ForEach(static_cast<Context *>(context), count, names, [&](State &state, const std::string &relative) {
    if (!InDepot(relative))
      return NotControlled;
    // Only the mark is set. The depot's file stays, which lets SccQueryInfo report it as deleted,
    // and the local file is not touched. Removing it a second time also answers 0.
    state.deleted.insert(Lower(relative));
    state.out.erase(Lower(relative));
    return 0;
  });
}

STUB_EXPORT int32_t SccRename(void *context, void *, const char *oldName, const char *newName)
{
  const char *names[2] = {oldName, newName};
  STUB_FAIL("SccRename", context, 2, names, nullptr, 0);
  auto *project = static_cast<Context *>(context);
  std::string from = RelativeOf(project, oldName), to = RelativeOf(project, newName);
  if (from.empty() || to.empty() || !InDepot(from))
    return NotControlled;
  // MoveFileA does not create folders, so those of the new name must exist in the depot first.
  MakeFolders(DepotPath(to));
  // MoveFileA fails when the new name is taken, and the local file is then left alone. The result
  // of the local move is ignored, so a file that was never fetched is renamed in the depot alone.
  if (!::MoveFileA(DepotPath(from).c_str(), DepotPath(to).c_str()))
    return CopyFailed;
  ::MoveFileA(LocalPath(project, from).c_str(), LocalPath(project, to).c_str());
  return 0;
}

STUB_EXPORT int32_t SccDiff(void *context, void *, const char *name, int32_t flags, void *)
{
  STUB_FAIL("SccDiff", context, 1, &name, nullptr, flags);
  return 0;
}

STUB_EXPORT int32_t SccHistory(void *context, void *, int32_t count, const char **names, int32_t options, void *)
{
  STUB_FAIL("SccHistory", context, count, names, nullptr, options);
  // An unset variable has no digits, for which strtol gives 0, the plain success.
  return int32_t(std::strtol(Env("VX_SCC_STUB_HISTORY").c_str(), nullptr, 10));
}

STUB_EXPORT int32_t SccProperties(void *context, void *, const char *name)
{
  STUB_FAIL("SccProperties", context, 1, &name, nullptr, 0);
  return 0;
}

STUB_EXPORT int32_t SccQueryInfo(void *context, int32_t count, const char **names, int32_t *status)
{
  STUB_FAIL("SccQueryInfo", context, count, names, nullptr, 0);
  auto *project = static_cast<Context *>(context);
  if (!project || !project->open)
    return NoProject;
  State state;
  state.Load();
  for (int32_t i = 0; i < count; ++i)
  {
    std::string relative = RelativeOf(project, names[i]);
    // Zero is the answer for a name outside the project or one the depot does not hold.
    int32_t word = 0;
    if (!relative.empty() && InDepot(relative))
    {
      word = SccStatusControlled;
      // The deleted flag is added to the controlled one and does not replace it.
      if (state.deleted.count(Lower(relative)))
        word |= SccStatusDeleted;
      if (state.out.count(Lower(relative)))
        word |= SccStatusCheckedOut | SccStatusOutByUser;
    }
    status[i] = word;
  }
  return 0;
}

STUB_EXPORT int32_t SccDirQueryInfo(void *context, int32_t count, const char **names, int32_t *status)
{
  STUB_FAIL("SccDirQueryInfo", context, count, names, nullptr, 0);
  auto *project = static_cast<Context *>(context);
  for (int32_t i = 0; i < count; ++i)
  {
    std::string relative = RelativeOf(project, names[i]);
    // An empty relative name makes this look at the depot folder itself, which is a directory. The
    // test for an empty name below is what keeps outside names, and the project's own folder, from
    // being reported as controlled.
    DWORD attributes = ::GetFileAttributesA(DepotPath(relative).c_str());
    status[i] = !relative.empty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                    ? SccStatusControlled
                    : 0;
  }
  return 0;
}

// The entry points the editor binds but never calls.
STUB_EXPORT int32_t SccBeginBatch(void) { return 0; }
STUB_EXPORT int32_t SccEndBatch(void) { return 0; }
STUB_EXPORT int32_t SccDirDiff(void *context, void *, const char *name, int32_t flags, void *)
{
  STUB_FAIL("SccDirDiff", context, 1, &name, nullptr, flags);
  return 0;
}
STUB_EXPORT int32_t SccPopulateList(void *, int32_t, int32_t, const char **, void *, void *, int32_t *, int32_t)
{
  return 0;
}
STUB_EXPORT int32_t SccGetEvents(void *, char *, int32_t *, int32_t *eventsRemaining)
{
  if (eventsRemaining)
    *eventsRemaining = 0;
  return 0;
}
STUB_EXPORT int32_t SccRunScc(void *, void *, int32_t, const char **) { return 0; }
STUB_EXPORT int32_t SccGetCommandOptions(void *, void *, int32_t, void **) { return 0; }
// Reports an empty list; nothing is allocated, so the caller has nothing to free.
STUB_EXPORT int32_t SccAddFromScc(void *, void *, int32_t *count, char ***names)
{
  if (count)
    *count = 0;
  if (names)
    *names = nullptr;
  return 0;
}
STUB_EXPORT int32_t SccSetOption(void *, int32_t, intptr_t) { return 0; }
STUB_EXPORT int32_t SccCreateSubProject(void *, void *, char *, const char *, const char *, char *, char *) { return 0; }
STUB_EXPORT int32_t SccGetParentProjectPath(void *, void *, char *, const char *, char *, char *) { return 0; }
STUB_EXPORT int32_t SccIsMultiCheckoutEnabled(void *, int32_t *enabled)
{
  if (enabled)
    *enabled = 0;
  return 0;
}
#ifndef VX_STUB_WITHOUT_WILLCREATE
// Answers 0 for every name. The build with VX_STUB_WITHOUT_WILLCREATE lacks this function, so that
// binding a provider without it can be tested.
STUB_EXPORT int32_t SccWillCreateSccFile(void *, int32_t count, const char **, int32_t *results)
{
  for (int32_t i = 0; i < count && results; ++i)
    results[i] = 0;
  return 0;
}
#endif

// Every entry point has the prototype the editor calls it with.
#include <type_traits>
// STUB_SAME(SccGet) compares the function's pointer type with SccGetFn *. The types must be
// identical, so a changed parameter or return type stops the build instead of corrupting a call at
// run time.
#define STUB_SAME(name) static_assert(std::is_same_v<decltype(&name), name##Fn *>, #name)
STUB_SAME(SccGetVersion);
STUB_SAME(SccInitialize);
STUB_SAME(SccUninitialize);
STUB_SAME(SccOpenProject);
STUB_SAME(SccCloseProject);
STUB_SAME(SccGetProjPath);
STUB_SAME(SccGet);
STUB_SAME(SccCheckout);
STUB_SAME(SccUncheckout);
STUB_SAME(SccCheckin);
STUB_SAME(SccAdd);
STUB_SAME(SccRemove);
STUB_SAME(SccBeginBatch);
STUB_SAME(SccEndBatch);
STUB_SAME(SccRename);
STUB_SAME(SccDiff);
STUB_SAME(SccDirDiff);
STUB_SAME(SccHistory);
STUB_SAME(SccProperties);
STUB_SAME(SccQueryInfo);
STUB_SAME(SccDirQueryInfo);
STUB_SAME(SccPopulateList);
STUB_SAME(SccGetEvents);
STUB_SAME(SccRunScc);
STUB_SAME(SccGetCommandOptions);
STUB_SAME(SccAddFromScc);
STUB_SAME(SccSetOption);
STUB_SAME(SccCreateSubProject);
STUB_SAME(SccGetParentProjectPath);
STUB_SAME(SccIsMultiCheckoutEnabled);
#ifndef VX_STUB_WITHOUT_WILLCREATE
STUB_SAME(SccWillCreateSccFile);
#endif

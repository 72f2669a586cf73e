#pragma once
// The read-only file guard. Before the editor writes a file (and the document before it
// loads one) it asks the guard: a file that exists and cannot be written is shown in a
// warning that offers, as the caller's flags allow, to save under another name, to get
// the latest version, to check the file out through source control, or to show the file
// in the shell's explorer; the answer is a small result code. The decisions live here,
// portable; WinROCheck (winROCheck_win.hpp) adds the warning's dialog.

#include "links/scc/fileFacts.hpp"

#include <cstdint>

class SccFunctions;

enum RoCheckFlags : int32_t
{
  RoCheckNoSaveAs = 1,      // "Save As..." is disabled
  RoCheckNoExplore = 2,     // "Explore file..." is disabled
  RoCheckGetLatest = 4,     // "Save As..." becomes "Get Latest", usable with source control only
  RoCheckCompareTime = 8,   // the file's last write is compared before and after the dialog
};

enum RoCheckResult : int32_t
{
  RoCheckGoOn = 0,              // missing, writable, or made writable without change (checked out)
  RoCheckStillReadOnly = 1,     // "Ok" or the dialog closed, the file still read-only
  RoCheckSaveAs = 2,            // "Save As..."
  RoCheckGetLatestSame = 3,     // "Get Latest", the file did not change
  RoCheckChangedWritable = 4,   // writable now and changed (flag 8)
  RoCheckGetLatestChanged = 5,  // "Get Latest" and the file changed (flag 8)
};

// The guard's interface: Check (path, flags) gives a result of RoCheckResult. The
// source-control project it offers the check-out through may be null.
class IROCheck
{
public:
  virtual int32_t Check(const char *path, int32_t flags) = 0;
  SccFunctions *_project = nullptr;

protected:
  ~IROCheck() = default;
};

// How the warning ended.
enum class RoDialogEnd
{
  Failed,   // it could not be shown
  Accepted, // "Save As..." or "Get Latest"
  Closed,   // "Ok", the close box, or a successful check-out
};

// The result once the warning ended: from the flags, the end, whether the file changed
// (flag 8 and two different write times) and the file's state afterwards. Failed is 1.
int32_t RoCheckResultOf(int32_t flags, RoDialogEnd end, bool changed, bool existsAfter, bool writableAfter);

// Which buttons of the warning can be used, for the flags and what source control knows
// of the file (a project exists, is open and reports the file as controlled).
struct RoCheckButtons
{
  bool saveAs;        // "Save As..." (or "Get Latest")
  bool saveAsIsGetLatest;
  bool explore;
  bool checkOut;
};
RoCheckButtons RoCheckButtonsFor(int32_t flags, SccFunctions *project, const char *path);

// The warning's "Check Out": the latest version, then the check-out (no comment); 0 when
// both succeeded, else the provider's first failing code (-1 without a project).
int32_t RoCheckOutFile(SccFunctions *project, const char *path);

// The guard without its dialog: the steps of Check around RunDialog. While the dialog
// runs, the guard's project is the thread's (RoCheckThreadProject), from where the
// dialog takes it.
class ROCheckCore : public IROCheck
{
public:
  int32_t Check(const char *path, int32_t flags) override;
  IFileFacts *_files = &SystemFileFacts();

protected:
  ~ROCheckCore() = default;
  // Shows the warning for the file until the user ends it.
  virtual RoDialogEnd RunDialog(const char *path, int32_t flags) = 0;
};

// The project of the guard whose dialog runs on this thread, null when none runs.
SccFunctions *RoCheckThreadProject();

#pragma once
// The read-only guard with its warning (Windows): a modal dialog built in memory,
// "Read only warning", that names the file and offers "Explore file...", "Check Out",
// "Save As..." (or "Get Latest") and "Ok". The application owns one (its parent window,
// icon and project set at the end of start-up); scripts and plug-ins make their own for
// a call. While answers are scripted (classlib/testSeams.hpp) the warning answers the
// result queued for WinROCheck::AnswerId.

#include "links/rocheck/roCheck.hpp"
#include "classlib/windowsHeader.hpp"

class WinROCheck : public ROCheckCore
{
public:
  // The key of the warning's scripted answers: IDOK chooses "Save As..." (or
  // "Get Latest"), IDCANCEL "Ok".
  static constexpr UINT AnswerId = 0x524F;
  // The warning's controls.
  static constexpr int IdExplore = 1001;
  static constexpr int IdPath = 1002;
  static constexpr int IdIcon = 1003;
  static constexpr int IdCheckOut = 1004;

  WinROCheck() = default;
  virtual ~WinROCheck() = default;

  // The warning's parent (null: the active window), its icon (null: the system's
  // warning icon) and the module the warning belongs to (null: the program).
  HWND _window = nullptr;
  HICON _icon = nullptr;
  HINSTANCE _module = nullptr;

protected:
  RoDialogEnd RunDialog(const char *path, int32_t flags) override;
};

// How the guard starts the shell's explorer: the command line in, true when the program
// started (and became idle or 30 s passed). Tests put their own in GRoLauncher.
class IRoLauncher
{
public:
  virtual bool Launch(const char *commandLine) = 0;

protected:
  ~IRoLauncher() = default;
};
// Null: the system's explorer is started.
extern IRoLauncher *GRoLauncher;

// Shows the file in the shell's explorer: the command line "explorer.exe /select," and
// the path in double quotes, with the wait cursor; "Failed create process" as a warning
// titled with the program's file name when it does not start.
void ExploreFile(const char *path, HWND window);

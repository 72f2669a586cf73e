#pragma once
// Opening a file with the shell's default action (a help page in the browser, a folder in
// the file explorer). One process-wide object, which tests replace to see what the
// editor asks the shell to open.

class IShellOpen
{
public:
  // False when the shell could not open the file.
  virtual bool Open(const char *path) = 0;

protected:
  ~IShellOpen() = default;
};

// The object in force: the one installed last, else the shell's own; never null.
IShellOpen *GetShellOpen();
// Installs an object (null puts the shell's own back) and returns the one in force before.
IShellOpen *SetShellOpen(IShellOpen *opener);

#pragma once

#include <cstdint>

// The small interfaces through which the command interpreter reaches the user interface
// and the time: the window side of the editor implements them (a list box, a posted
// WM_COMMAND, a message box, the tick counter); tests give their own. None is owned by
// the interpreter, so none is deleted through these interfaces.

// Message boxes of the commands and the interpreter. One process-wide object, since a
// command writing itself to a stream has no interpreter at hand.
class IMessageBox
{
public:
  enum Kind
  {
    // An OK button only.
    Plain,
    // An OK button and the error icon.
    Failure,
    // An OK button and the information icon: a note that nothing went wrong in the data.
    Information
  };
  virtual void ShowMessage(const char *text, Kind kind) = 0;

protected:
  ~IMessageBox() = default;
};

// The object in force: the one installed last, else the default, which writes the text
// to the log as a warning; never null.
IMessageBox *GetMessageBox();
// Installs an object (null puts the default back) and returns the one in force before.
IMessageBox *SetMessageBox(IMessageBox *box);

// The history list: one line per action, each with its step number as item data.
class IHistoryView
{
public:
  struct Line
  {
    const char *text;
    int32_t step;
  };
  // Replaces every line and selects the line of the step (none when no line has it);
  // drawn once, after the whole list is in place.
  virtual void SetLines(const Line *lines, int32_t count, int32_t selectedStep) = 0;
  // Selects the line whose item data is the step.
  virtual void SelectStep(int32_t step) = 0;

protected:
  ~IHistoryView() = default;
};

// The change notice: the main frame gets the command id as a posted WM_COMMAND.
class IChangeNotice
{
public:
  virtual void PostChangeNotice(int32_t command) = 0;

protected:
  ~IChangeNotice() = default;
};

// A millisecond tick counter; only differences are used.
class IClock
{
public:
  virtual int64_t TickMs() = 0;

protected:
  ~IClock() = default;
};

// The system's monotonic clock.
IClock *SystemClock();

// The main window's status line, written and shown at once, for commands that say what
// they are doing. Optional: without one nothing is shown.
class IStatusLine
{
public:
  virtual void ShowStatusNow(const char *text) = 0;

protected:
  ~IStatusLine() = default;
};

// The object in force, null when none is installed.
IStatusLine *GetStatusLine();
// Installs an object (null removes it) and returns the one in force before.
IStatusLine *SetStatusLine(IStatusLine *line);

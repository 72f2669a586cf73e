// The macro recorder's events and their file (".mvx"): configuration text holding one
// class "Morphek2Macro" with one class per event ("_000000", "_000001", ...), in order.
// Portable: the recorder and player (macroRecorder_win) fill and read the events.
//
// A load takes the events only when the whole file is valid; a file that does not parse,
// lacks the class or holds one invalid event leaves the events as they were. A save
// writes a temporary file beside the target and renames it over the target, so that a
// failed write never leaves a half-written macro in place of a good one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MacroEvent
{
  enum Kind : int32_t
  {
    Keyboard = 0,
    Mouse = 1,
  };
  int32_t kind = Mouse;
  // How the target window is found again: its path of child indices below a top-level
  // window ("T" for the top level itself), that window's title and class, whether it is
  // the editor's main frame.
  std::string path;
  std::string topName;
  std::string topClass;
  bool isMainFrame = false;
  bool hasFocus = false;
  // The target differs from the previous mouse event's target.
  bool hwndChange = false;
  bool capture = false;
  int32_t control = 0;
  int32_t winSize[2] = {};
  // Mouse: the cursor on the screen; keyboard: the centre of the target's client area.
  int32_t screenPoint[2] = {};
  // Mouse: the point in the target's client; keyboard: the virtual key and the key
  // message's flags word (repeat count, scan code, extended key, released).
  int32_t x = 0;
  int32_t y = 0;
  int32_t buttons = 0;
  int32_t message = 0;

  int32_t VirtualKey() const { return x; }
  uint32_t KeyFlags() const { return uint32_t(y); }
  bool IsKeyUp() const { return (KeyFlags() & 0x80000000u) != 0; }
};

// The macro as configuration text (line ends CR LF).
std::string MacroToText(const std::vector<MacroEvent> &events);
// Reads the events of a macro text; false, and events unchanged, unless all are valid.
[[nodiscard]] bool MacroFromText(const char *text, size_t size, std::vector<MacroEvent> &events);

// The file forms of the two (paths in the Windows form).
[[nodiscard]] bool SaveMacroFile(const char *path, const std::vector<MacroEvent> &events);
[[nodiscard]] bool LoadMacroFile(const char *path, std::vector<MacroEvent> &events);

// The key codes (0-255) whose last event among the first count events (all for -1 or a
// count past the end) is a key press with no release after it, each with the index of
// that press: the keys a stopped playback still holds down, in key order.
std::vector<std::pair<int32_t, int32_t>> HeldKeys(const std::vector<MacroEvent> &events, int32_t count);

#pragma once
// The macro recorder and player. Recording watches the messages the user-interface
// thread takes (a thread hook) and keeps each mouse and key message with a description of
// its target window: a path of child indices below a top-level window, that window's
// title and class, the control id and the client size, so that a click still finds its
// control after the windows moved. Playback injects the same input again, one event per
// step, from the thread's idle hook and a 1 ms timer on the main frame; Shift+Esc stops
// it, the cursor goes back and every key the macro still holds is released.
//
// Only the editor's own windows are played into: an event whose target, or the window
// under its point, belongs to another program stops playback with string 371, after the
// held keys are released. Idle, recording and playing exclude each other. The events
// stay after recording and playback, to be played again or saved.
//
// One object per process (the main frame owns it); its hooks and timer name it through
// a process-wide pointer while they are active.

#include "shell/app/macroFile.hpp"

#include "classlib/windowsHeader.hpp"

#include <cstdint>
#include <string>
#include <vector>

class CMacroRecordPlayback
{
public:
  static constexpr UINT_PTR PlaybackTimer = 9894;
  // Posted to the frame at every step, to keep its queue moving; nothing handles it.
  static constexpr UINT KeepAliveMessage = 0xA5E2;
  static constexpr int32_t StringTargetMissing = 371;
  static constexpr int32_t StringLostFocus = 372;

  CMacroRecordPlayback() = default;
  ~CMacroRecordPlayback();
  CMacroRecordPlayback(const CMacroRecordPlayback &) = delete;
  CMacroRecordPlayback &operator=(const CMacroRecordPlayback &) = delete;

  // The main frame: the owner of the playback timer, the window of "ismainfrm".
  void SetMainFrame(HWND frame) { _frame = frame; }

  // Nothing while playing. Starting empties the events.
  void StartRecording();
  void StopRecording();
  bool IsRecording() const { return _recordHook != nullptr; }

  void StartPlayback();
  // The end of playback: hooks and timer gone, the cursor back, held keys released.
  void StopPlayback();
  bool IsPlaying() const { return _playing; }
  // The index of the next event to play.
  int32_t GetPlayPosition() const { return _next; }
  // Not recording, at least one event, not playing.
  bool CanPlay() const { return !IsRecording() && !_events.empty() && !_playing; }

  [[nodiscard]] bool SaveMacro(const char *path) const { return SaveMacroFile(path, _events); }
  // The events are replaced only by a whole valid file.
  [[nodiscard]] bool LoadMacro(const char *path) { return LoadMacroFile(path, _events); }

  // One step of playback (the hook and the timer run it; steps do not nest).
  void Step();

  std::vector<MacroEvent> _events;

  // The description of a window as an event keeps it.
  void DescribeTarget(HWND target, MacroEvent &event) const;
  // The window an event's description names now; null when none is found.
  HWND ResolveTarget(const MacroEvent &event) const;

private:
  static LRESULT CALLBACK RecordHook(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK IdleHook(int code, WPARAM wParam, LPARAM lParam);
  static void CALLBACK TimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

  void Record(const MSG &message);
  void PlayKey(const MacroEvent &event, bool forceUp = false) const;
  // False stops playback.
  bool PlayMouse(const MacroEvent &event);
  // Releases the keys held by the first count events (-1: all).
  void ReleaseKeys(int32_t count) const;
  // The target is refused (another program's window): keys released, the user told.
  void RefuseTarget();

  HWND _frame = nullptr;
  HHOOK _recordHook = nullptr;
  HHOOK _idleHook = nullptr;
  bool _playing = false;
  bool _inStep = false;
  int32_t _next = 0;
  POINT _savedCursor{0, 0};
  POINT _lastPress{-1000, -1000};
  bool _slowed = false;
  DWORD _pauseUntil = 0;
  bool _paused = false;
  struct KeyMessage
  {
    WPARAM key;
    UINT message;
    LONG time;
  };
  KeyMessage _lastKey{0, 0, 0};
  bool _hasLastKey = false;
  HWND _previousTarget = nullptr;
  int32_t _previousButtons = 0;

  static inline CMacroRecordPlayback *_active = nullptr;
};

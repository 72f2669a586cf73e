#pragma once
// The transient message window: a small borderless dialog (template 247) that shows one
// text for five seconds, opening over the first half second and closing over the last
// one. One object lives for the program's run (GMessageWnd); its window is made on the
// first message and destroyed when the time is up or on Esc. A new message while it is
// shown replaces the text and starts the timing again.
//
// Its clock is the process's timer clock, so a test can step through the animation.

#include "classlib/dialog.hpp"

#include <cstdint>
#include <string>

class CMessageWnd : public CDialog
{
  VX_DECLARE_MESSAGES();

public:
  static constexpr uint32_t DurationMs = 5000;
  static constexpr uint32_t SlideMs = 500;
  static constexpr UINT_PTR AnimationTimer = 1;

  CMessageWnd();
  ~CMessageWnd() override;

  void ShowMessage(const char *text);
  // The height the window has a milliseconds after its start within a run of duration
  // milliseconds; -1 when the time is up.
  static int32_t HeightAt(int32_t elapsed, int32_t duration, int32_t fullHeight);

  const std::string &GetText() const { return _text; }
  int32_t GetFullHeight() const { return _fullHeight; }

  void OnTimer(UINT_PTR id);

protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  // Esc: the window goes at once.
  void OnCancel() override;

private:
  void Restart();
  std::string _text;
  uint32_t _start = 0;
  uint32_t _duration = DurationMs;
  int32_t _fullWidth = 0, _fullHeight = 0;
};

// The program's one message window (start-up step 12).
extern CMessageWnd GMessageWnd;

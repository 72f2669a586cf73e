// The script console bar: the pipes behind the process's standard handles, the reader
// and writer threads, and the edit control that shows output and takes input.
#include "shell/script/scriptConsoleBar.hpp"

#include "shell/app/appUtil_win.hpp"
#include "shell/script/consoleTrim.hpp"

#include "classlib/frameWnd.hpp"
#include "classlib/resources.hpp"

#include <cstring>
#include <memory>

namespace
{
enum : UINT
{
  IdsTitle = 500,
  IdsInputBusy = 442,
};

// Marks the length of a posted copy, which the bar frees after appending it.
constexpr WPARAM PostedCopy = WPARAM(1) << 31;
// How long the bar waits for its reader once the output pipe is closed.
constexpr DWORD ReaderEndWaitMs = 2000;

struct ReaderContext
{
  HANDLE pipe;
  HWND bar;
};
} // namespace

VX_MESSAGES(CScriptConsoleEdit, CWnd,
  Msg::Key(WM_KEYDOWN, &CScriptConsoleEdit::OnKeyDown),
  Msg::Key(WM_CHAR, &CScriptConsoleEdit::OnChar))

void CScriptConsoleEdit::OnKeyDown(UINT key, UINT, UINT)
{
  if (key == VK_RETURN && _bar && _bar->IsScriptRunning() && _bar->SendInput())
  {
    _swallowReturn = true;
    return;
  }
  Default();
}

void CScriptConsoleEdit::OnChar(UINT key, UINT, UINT)
{
  if (key == '\r' && _swallowReturn)
  {
    _swallowReturn = false;
    return;
  }
  Default();
}

VX_MESSAGES(CScriptConsoleBar, CSideBar,
  Msg::Message(CScriptConsoleBar::MsgAppendOutput, &CScriptConsoleBar::OnAppendOutput),
  Msg::Destroy(&CScriptConsoleBar::OnDestroy))

void (*CScriptConsoleBar::s_writerHook)(WriterStage) = nullptr;

CScriptConsoleBar::CScriptConsoleBar()
{
  _fillControl = EditId;
}

CScriptConsoleBar::~CScriptConsoleBar()
{
  // A writer that has not run yet finds the pipe closed and its lock still alive.
  RestoreStdHandles();
  if (_font) ::DeleteObject(_font);
}

bool CScriptConsoleBar::Create(CFrameWnd *frame)
{
  // The hidden bar's edit control must not keep the focus the template gives it.
  HWND focus = ::GetFocus();
  if (!CreateBar(frame, TemplateId, kBarAlignRight | kBarBorderLeft, BarId, IdsTitle))
    return false;
  if (::GetFocus() != focus)
    ::SetFocus(focus);
  // Hidden from the start: the frame's first layouts place the other bars as without it.
  ShowWindow(SW_HIDE);
  _edit._bar = this;
  _edit.SubclassDlgItem(EditId, this);
  ::SendMessageA(_edit._hWnd, EM_SETLIMITTEXT, EditLimit, 0);
  // The starting font is the template's, so that the font dialog opens on it.
  if (HFONT current = reinterpret_cast<HFONT>(::SendMessageA(_edit._hWnd, WM_GETFONT, 0, 0)))
    ::GetObjectA(current, sizeof _logFont, &_logFont);
  LoadBarSize(*this, 0, 0);
  RedirectStdHandles();
  return true;
}

void CScriptConsoleBar::RedirectStdHandles()
{
  if (_outputRead || _input->write)
    return;
  HANDLE inputWrite = nullptr;
  if (::CreatePipe(&_inputRead, &inputWrite, nullptr, 0))
  {
    ::SetStdHandle(STD_INPUT_HANDLE, _inputRead);
    ::EnterCriticalSection(&_input->lock);
    _input->write = inputWrite;
    ::LeaveCriticalSection(&_input->lock);
  }
  else
    _inputRead = nullptr;
  if (!::CreatePipe(&_outputRead, &_outputWrite, nullptr, 0))
  {
    _outputRead = _outputWrite = nullptr;
    return;
  }
  ::SetStdHandle(STD_OUTPUT_HANDLE, _outputWrite);
  ::SetStdHandle(STD_ERROR_HANDLE, _outputWrite);
  auto *context = new ReaderContext{_outputRead, _hWnd};
  _reader = ::CreateThread(nullptr, 0, ReaderThread, context, 0, nullptr);
  if (!_reader)
    delete context;
}

void CScriptConsoleBar::RestoreStdHandles()
{
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
  {
    HANDLE current = ::GetStdHandle(which);
    if (current && (current == _inputRead || current == _input->write || current == _outputRead ||
                    current == _outputWrite))
      ::SetStdHandle(which, nullptr);
  }
  CloseReader();
  // The read end first: a writer blocked on a full pipe fails then and lets the lock go.
  if (_inputRead) ::CloseHandle(_inputRead);
  _inputRead = nullptr;
  ::EnterCriticalSection(&_input->lock);
  if (_input->write) ::CloseHandle(_input->write);
  _input->write = nullptr;
  ::LeaveCriticalSection(&_input->lock);
}

void CScriptConsoleBar::CloseReader()
{
  // Without a writer left the reader's read ends; one kept by a program that inherited
  // it is cut short.
  if (_outputWrite) ::CloseHandle(_outputWrite);
  _outputWrite = nullptr;
  if (_reader)
  {
    if (::WaitForSingleObject(_reader, ReaderEndWaitMs) != WAIT_OBJECT_0)
    {
      ::CancelSynchronousIo(_reader);
      ::WaitForSingleObject(_reader, ReaderEndWaitMs);
    }
    ::CloseHandle(_reader);
    _reader = nullptr;
  }
  if (_outputRead) ::CloseHandle(_outputRead);
  _outputRead = nullptr;
}

DWORD WINAPI CScriptConsoleBar::ReaderThread(void *parameter)
{
  std::unique_ptr<ReaderContext> context(static_cast<ReaderContext *>(parameter));
  char buffer[ReadChunk + 1];
  for (;;)
  {
    DWORD read = 0;
    if (!::ReadFile(context->pipe, buffer, ReadChunk, &read, nullptr) || read == 0)
      return 0;
    buffer[read] = 0;
    DWORD_PTR answer = 0;
    if (::SendMessageTimeoutA(context->bar, MsgAppendOutput, read, reinterpret_cast<LPARAM>(buffer),
                              SMTO_BLOCK | SMTO_ABORTIFHUNG, SendTimeoutMs, &answer))
      continue;
    // The window is busy: a copy waits in its queue.
    char *copy = new char[read + 1];
    std::memcpy(copy, buffer, read + 1);
    if (!::PostMessageA(context->bar, MsgAppendOutput, read | PostedCopy, reinterpret_cast<LPARAM>(copy)))
      delete[] copy;
  }
}

void CScriptConsoleBar::WriteOutput(const char *text, size_t length)
{
  if (!_hWnd || !length)
    return;
  if (::GetWindowThreadProcessId(_hWnd, nullptr) == ::GetCurrentThreadId())
  {
    AppendText(text, length);
    return;
  }
  // The copy is the bar's to release, as a posted copy of the reader's is.
  char *copy = new char[length + 1];
  std::memcpy(copy, text, length);
  copy[length] = 0;
  if (!::PostMessageA(_hWnd, MsgAppendOutput, WPARAM(length) | PostedCopy, reinterpret_cast<LPARAM>(copy)))
    delete[] copy;
}

LRESULT CScriptConsoleBar::OnAppendOutput(WPARAM length, LPARAM text)
{
  const char *chars = reinterpret_cast<const char *>(text);
  bool posted = (length & PostedCopy) != 0;
  length &= ~PostedCopy;
  if (chars)
    AppendText(chars, length);
  if (posted)
    delete[] chars;
  return 0;
}

std::string CScriptConsoleBar::GetText() const
{
  if (!_edit._hWnd)
    return {};
  std::string text(size_t(::GetWindowTextLengthA(_edit._hWnd)), '\0');
  int got = ::GetWindowTextA(_edit._hWnd, text.data(), int(text.size() + 1));
  text.resize(size_t(got > 0 ? got : 0));
  return text;
}

void CScriptConsoleBar::AppendText(const char *text, size_t length)
{
  if (!_edit._hWnd)
    return;
  ConsoleTrim trim = PlanConsoleTrim(GetText(), length);
  if (trim._dropFromText)
  {
    ::SendMessageA(_edit._hWnd, EM_SETSEL, 0, LPARAM(trim._dropFromText));
    ::SendMessageA(_edit._hWnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  }
  std::string incoming(text + (trim._dropFromIncoming < length ? trim._dropFromIncoming : length),
                       text + length);
  int end = ::GetWindowTextLengthA(_edit._hWnd);
  ::SendMessageA(_edit._hWnd, EM_SETSEL, WPARAM(end), LPARAM(end));
  ::SendMessageA(_edit._hWnd, EM_SCROLLCARET, 0, 0);
  ::SendMessageA(_edit._hWnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(incoming.c_str()));
  if (_running && !IsWindowVisible())
    if (CFrameWnd *frame = GetDockingFrame())
      frame->ShowControlBar(this, TRUE, FALSE);
  _inputMark = size_t(::GetWindowTextLengthA(_edit._hWnd));
}

bool CScriptConsoleBar::SendInput()
{
  if (!::TryEnterCriticalSection(&_input->lock))
  {
    ShowMessageBox(IdsInputBusy, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  DWORD start = 0, end = 0;
  ::SendMessageA(_edit._hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  std::string text = GetText();
  size_t from = start, to = end;
  if (start == end)
  {
    if (start < _inputMark)
    {
      // Enter on an earlier line sends that whole line again.
      LRESULT line = ::SendMessageA(_edit._hWnd, EM_LINEFROMCHAR, start, 0);
      LRESULT lineStart = ::SendMessageA(_edit._hWnd, EM_LINEINDEX, WPARAM(line), 0);
      LRESULT lineLength = ::SendMessageA(_edit._hWnd, EM_LINELENGTH, WPARAM(lineStart), 0);
      from = size_t(lineStart);
      to = from + size_t(lineLength);
    }
    else
    {
      from = _inputMark;
      to = text.size();
    }
  }
  from = from < text.size() ? from : text.size();
  to = to < text.size() ? to : text.size();
  std::string line = from < to ? text.substr(from, to - from) : std::string();
  if (line.empty() || line.back() != '\n')
    line += "\r\n";
  // Lines not yet taken by a writer stay ahead of this one: a second Enter before the first
  // writer runs neither drops the first line nor sends the second twice.
  _input->pending += line;
  AppendText("\r\n", 2);
  // The writer takes the lock once this thread lets it go, and holds it while it writes.
  auto *share = new std::shared_ptr<ConsoleInput>(_input);
  if (HANDLE writer = ::CreateThread(nullptr, 0, WriterThread, share, 0, nullptr))
    ::CloseHandle(writer);
  else
    delete share;
  ::LeaveCriticalSection(&_input->lock);
  return true;
}

DWORD WINAPI CScriptConsoleBar::WriterThread(void *parameter)
{
  std::unique_ptr<std::shared_ptr<ConsoleInput>> share(static_cast<std::shared_ptr<ConsoleInput> *>(parameter));
  ConsoleInput &input = **share;
  if (s_writerHook) s_writerHook(WriterStage::Starting);
  ::EnterCriticalSection(&input.lock);
  // Everything waiting goes, in the order typed; a later writer finds it sent already.
  std::string pending;
  pending.swap(input.pending);
  DWORD written = 0;
  if (input.write && !pending.empty())
    ::WriteFile(input.write, pending.data(), DWORD(pending.size()), &written, nullptr);
  ::LeaveCriticalSection(&input.lock);
  if (s_writerHook) s_writerHook(WriterStage::Done);
  return 0;
}

void CScriptConsoleBar::SetScriptRunning(bool running)
{
  if (_running && !running && _inputRead)
  {
    // What the script left unread would be the next script's first input.
    for (;;)
    {
      DWORD available = 0;
      if (!::PeekNamedPipe(_inputRead, nullptr, 0, nullptr, &available, nullptr) || available == 0)
        break;
      char buffer[4096];
      DWORD read = 0;
      if (!::ReadFile(_inputRead, buffer, available < sizeof buffer ? available : DWORD(sizeof buffer), &read,
                      nullptr))
        break;
      ::Sleep(DrainPauseMs);
    }
  }
  _running = running;
}

void CScriptConsoleBar::SetConsoleFont(const LOGFONTA &font)
{
  if (_edit._hWnd)
    ::SendMessageA(_edit._hWnd, WM_SETFONT, 0, FALSE);
  if (_font)
    ::DeleteObject(_font);
  _font = ::CreateFontIndirectA(&font);
  _logFont = font;
  if (_edit._hWnd)
  {
    ::SendMessageA(_edit._hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(_font), FALSE);
    ::InvalidateRect(_edit._hWnd, nullptr, TRUE);
  }
}

void CScriptConsoleBar::OnDestroy()
{
  RestoreStdHandles();
  if (_edit._hWnd)
    _edit.UnsubclassWindow();
  CSideBar::OnDestroy();
}

#pragma once
// The window wrapper. A CWnd owns the window it created or subclassed; its message map
// receives the window's messages through one window procedure shared by every class.
//
// Each thread keeps its own map from window handle to owning object: the object is
// entered when its window is created or attached, and taken out when the window is
// destroyed (WM_NCDESTROY) or detached. FromHandle of a window no object owns gives a
// temporary wrapper that never enters the map and never destroys the window; the
// temporaries of a thread are freed when its message loop is idle.
//
// No exception leaves a window procedure: one that reaches it is logged and the
// message answered with its default.

#include "classlib/windowsHeader.hpp"
#include "classlib/cmdTarget.hpp"

#include <string>

class CWnd : public CCmdTarget
{
public:
  HWND _hWnd = nullptr;

  CWnd() = default;
  // Destroys a window the object still owns (its map entry goes with it).
  ~CWnd() override;

  VX_DECLARE_MESSAGES();

  // Handle and object.
  HWND GetSafeHwnd() const { return _hWnd; }
  operator HWND() const { return _hWnd; }
  static CWnd *FromHandle(HWND window);           // owner or temporary wrapper; null for null
  static CWnd *FromHandlePermanent(HWND window);  // owner in this thread's map, else null
  static size_t GetMappedCount();                 // windows of this thread that have an owner
  static void DeleteTempMap();                    // frees this thread's temporary wrappers
  static void ReleaseThreadMaps();                // at a thread's end: frees its maps when no window is owned

  BOOL Attach(HWND window);  // enters an existing window in the map without subclassing
  HWND Detach();
  // Takes over an existing window's messages (a control made by a template); the old
  // procedure answers what the map leaves.
  BOOL SubclassWindow(HWND window);
  BOOL SubclassDlgItem(UINT id, CWnd *parent);
  HWND UnsubclassWindow();

  // Creation from a window class. The class must have been registered (RegisterClass or
  // the predefined controls); classes registered through RegisterWndClass use the
  // layer's window procedure directly, others are subclassed.
  virtual BOOL CreateEx(DWORD exStyle, const char *className, const char *title, DWORD style, const RECT &rect,
                        CWnd *parent, UINT id, void *param = nullptr);
  BOOL Create(const char *className, const char *title, DWORD style, const RECT &rect, CWnd *parent, UINT id);
  // Creation of a modeless dialog from a dialog template of the resources.
  BOOL CreateFromTemplate(UINT templateId, CWnd *parent);
  virtual BOOL DestroyWindow();
  // Registers (once) a window class served by the layer's window procedure.
  static const char *RegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                      HICON icon = nullptr);

  // Thin wrappers named after their Win32 calls.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL ShowWindow(int show) const { return ::ShowWindow(_hWnd, show); }
  BOOL UpdateWindow() const { return ::UpdateWindow(_hWnd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) const { return ::EnableWindow(_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(_hWnd); }
  void SetWindowText(const char *text) const { ::SetWindowTextA(_hWnd, text); }
  void SetWindowText(const wchar_t *text) const { ::SetWindowTextW(_hWnd, text); }
  // The window's text as wide text (any window; a single-byte one's is converted).
  std::wstring GetWindowTextWide() const;
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(_hWnd); }
  CWnd *GetDlgItem(int id) const { return FromHandle(::GetDlgItem(_hWnd, id)); }
  CWnd *GetParent() const { return FromHandle(::GetParent(_hWnd)); }
  void GetClientRect(RECT *rect) const { ::GetClientRect(_hWnd, rect); }
  void GetWindowRect(RECT *rect) const { ::GetWindowRect(_hWnd, rect); }
  BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) const;
  // Restored position, minimised and maximised state: what a program saves and restores.
  BOOL GetWindowPlacement(WINDOWPLACEMENT *placement) const
  {
    placement->length = sizeof *placement;
    return ::GetWindowPlacement(_hWnd, placement);
  }
  BOOL SetWindowPlacement(const WINDOWPLACEMENT *placement) const { return ::SetWindowPlacement(_hWnd, placement); }
  void Invalidate(BOOL erase = TRUE) const { ::InvalidateRect(_hWnd, nullptr, erase); }
  CWnd *SetFocus() const { return FromHandle(::SetFocus(_hWnd)); }
  HMENU GetMenu() const { return ::GetMenu(_hWnd); }
  void DragAcceptFiles(BOOL accept = TRUE) const { ::DragAcceptFiles(_hWnd, accept); }
  BOOL SetForegroundWindow() const { return ::SetForegroundWindow(_hWnd); }
  // Timers go through the process's timer clock, so a test can drive them.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC callback = nullptr) const;
  BOOL KillTimer(UINT_PTR id) const;
  BOOL RegisterHotKey(int id, UINT modifiers, UINT key) const { return ::RegisterHotKey(_hWnd, id, modifiers, key); }
  BOOL UnregisterHotKey(int id) const { return ::UnregisterHotKey(_hWnd, id); }
  // A message box owned by this window; scripted answers apply (see testSeams.hpp).
  int MessageBox(const char *text, const char *caption = nullptr, UINT type = MB_OK) const;

  // Hooks.
  // Called for each message the thread's loop takes for this window or its children,
  // before it is dispatched; true when the message was handled.
  virtual BOOL PreTranslateMessage(MSG *msg);
  // Offers the message to the map; true (with the result) when an entry handled it.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
  // The whole handling of one message: the map, then the default.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // WM_COMMAND: a control's notification goes to the map's control entries; a menu or
  // accelerator command (no control) is dropped when its update handler disables it and
  // is otherwise routed through OnCmdMsg.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *result);
  // A control's own handling of what it sent its parent (WM_COMMAND, WM_NOTIFY,
  // WM_CTLCOLOR*, WM_DRAWITEM, WM_MEASUREITEM): the parent offers it to the control's
  // object first; true (with the result) keeps it from the parent's map.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
  // After the window is gone and its map entry removed; frames and views delete
  // themselves here.
  virtual void PostNcDestroy() {}
  // The previous procedure of a subclassed window, or DefWindowProc.
  LRESULT Default();
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // True for windows that the dialog manager runs (modeless dialogs, dialog bars): the
  // thread's loop lets IsDialogMessage navigate them.
  bool IsDialogWindow() const { return _isDialog; }

  // Wide objects (the installer's windows) run their dialogs and sheets through the W forms
  // of Win32, so that their windows are Unicode windows and show any text; a window a wide
  // object subclasses stays a Unicode window, and its default handling is the W one. The
  // editor's objects stay single-byte, the default. Set before the window is made.
  void SetWide(bool wide = true) { _wide = wide; }
  bool IsWide() const { return _wide; }

  // The procedure every window of the layer is served by.
  static LRESULT CALLBACK StandardWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
  // Creates a modeless dialog (returns non-zero on success) or runs a modal one (returns
  // its result, -1 when it could not be made) from a template of the resources (name)
  // or one in memory, served by this object.
  INT_PTR RunDialog(const char *name, const DLGTEMPLATE *memory, HWND parent, bool modal);

  WNDPROC _superProc = nullptr;  // procedure of a subclassed window
  bool _isDialog = false;
  bool _wide = false;

  // The dialog procedure of every dialog the layer serves (pages call it once attached).
  static INT_PTR CALLBACK StandardDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
  const MSG *_currentMsg = nullptr;  // the message being handled, for Default
  static LRESULT CallWindowProcGuarded(CWnd *owner, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       bool *handled);
  static CWnd *OwnerOf(HWND window);
  void EnterMap(HWND window);
  void LeaveMap();
  friend class CWinThread;
};

#pragma once
// Message maps: a static table of entries per class, walked from the class towards its
// bases, that binds window messages, commands, control notifications and update requests
// to member functions.
//
// A class declares its map with VX_DECLARE_MESSAGES() and defines it in its unit:
//
//   VX_MESSAGES(CMainFrame, CFrameWnd,
//     Msg::Create(&CMainFrame::OnCreate),
//     Msg::Timer(&CMainFrame::OnTimer),
//     Msg::Command(57601, &CMainFrame::OnFileOpen),
//     Msg::UpdateUI(57601, &CMainFrame::OnUpdateFileOpen),
//     Msg::Message(0xA000, &CMainFrame::OnViewerPackage))
//
// Entries are searched in table order, the class's own table before its base's; the
// first that matches wins. Handlers take the cracked arguments of their message.

#include "classlib/windowsHeader.hpp"

#include <cstdint>

class CCmdTarget;
class CWnd;
class CCmdUI;

// How a handler's arguments are cracked from the message, and what it returns.
enum class MsgSig : uint8_t
{
  End,
  Void,           // void ()                          commands, control notifications, plain messages
  VoidId,         // void (UINT id)                   command ranges
  BoolId,         // BOOL (UINT id)                   extended commands: false routes on
  UpdateUI,       // void (CCmdUI *)                  update requests
  Notify,         // void (NMHDR *, LRESULT *)        WM_NOTIFY codes
  WParamLParam,   // LRESULT (WPARAM, LPARAM)         fixed-number custom messages
  Create,         // int (CREATESTRUCTA *)            WM_CREATE: -1 stops creation
  Size,           // void (UINT type, int cx, int cy) WM_SIZE
  Move,           // void (int x, int y)              WM_MOVE
  Activate,       // void (UINT state, CWnd *other, BOOL minimized)
  Focus,          // void (CWnd *other)               WM_SETFOCUS, WM_KILLFOCUS
  SetCursor,      // BOOL (CWnd *, UINT hitTest, UINT message)
  Key,            // void (UINT key, UINT repeat, UINT flags)
  Mouse,          // void (UINT flags, POINT point)   buttons, double clicks, move
  Wheel,          // BOOL (UINT flags, short delta, POINT point)
  Timer,          // void (UINT_PTR id)
  HotKey,         // void (UINT id, UINT modifiers, UINT key)
  InitMenuPopup,  // void (HMENU popup, UINT index, BOOL systemMenu)
  QueryEndSession,// BOOL ()
  EndSession,     // void (BOOL ending)
  DropFiles,      // void (HDROP)
  ContextMenu,    // void (CWnd *window, POINT point)
  Scroll,         // void (UINT code, UINT position, CWnd *scrollBar)
  DrawItem,       // void (int id, DRAWITEMSTRUCT *)
  MeasureItem,    // void (int id, MEASUREITEMSTRUCT *)
};

// Every handler is kept as a pointer to a member of CCmdTarget without arguments and
// converted back to its real form, named by the signature, when it is called.
using MsgHandler = void (CCmdTarget::*)();

// Converts between member-function pointer types; a pointer converted back to its own
// type is the original one, which is the only use made of it.
template <class To, class From> To MemberCast(From fn)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
  return reinterpret_cast<To>(fn);
#pragma GCC diagnostic pop
}

struct MessageEntry
{
  UINT message = 0;     // window message; WM_COMMAND and WM_NOTIFY for those entries
  UINT code = 0;        // notification code of WM_COMMAND or WM_NOTIFY entries; kUpdateCode for update entries
  UINT firstId = 0;     // control or command id range (both 0: any)
  UINT lastId = 0;
  MsgSig sig = MsgSig::End;
  MsgHandler handler = nullptr;
};

struct MessageMap
{
  const MessageMap *(*base)();  // null at the root
  const MessageEntry *entries;  // ends with an entry whose sig is End
};

// The code under which update entries sit in a map; no control sends it.
constexpr UINT kUpdateCode = 0xFFFFFFFFu;

// Finds the first entry of the map or its bases for the message, code and id.
const MessageEntry *FindMessageEntry(const MessageMap *map, UINT message, UINT code, UINT id);

// Builders of map entries; the handler's class is deduced from the member pointer.
namespace Msg
{
// The member is first converted to a member of CCmdTarget with its own signature (which
// adjusts for the base's place in the class), then kept in the common form; it is
// converted back to exactly that signature before it is called.
template <class T, class R, class... A> MsgHandler Cast(R (T::*fn)(A...))
{
  return MemberCast<MsgHandler>(static_cast<R (CCmdTarget::*)(A...)>(fn));
}

template <class T> MessageEntry Command(UINT id, void (T::*fn)()) { return {WM_COMMAND, 0, id, id, MsgSig::Void, Cast(fn)}; }
template <class T> MessageEntry CommandRange(UINT first, UINT last, void (T::*fn)(UINT)) { return {WM_COMMAND, 0, first, last, MsgSig::VoidId, Cast(fn)}; }
template <class T> MessageEntry CommandEx(UINT id, BOOL (T::*fn)(UINT)) { return {WM_COMMAND, 0, id, id, MsgSig::BoolId, Cast(fn)}; }
template <class T> MessageEntry CommandExRange(UINT first, UINT last, BOOL (T::*fn)(UINT)) { return {WM_COMMAND, 0, first, last, MsgSig::BoolId, Cast(fn)}; }
template <class T> MessageEntry UpdateUI(UINT id, void (T::*fn)(CCmdUI *)) { return {WM_COMMAND, kUpdateCode, id, id, MsgSig::UpdateUI, Cast(fn)}; }
template <class T> MessageEntry UpdateUIRange(UINT first, UINT last, void (T::*fn)(CCmdUI *)) { return {WM_COMMAND, kUpdateCode, first, last, MsgSig::UpdateUI, Cast(fn)}; }
// A control's WM_COMMAND notification (BN_CLICKED, CBN_SELCHANGE, EN_CHANGE, LBN_DBLCLK, ...).
template <class T> MessageEntry Control(UINT code, UINT id, void (T::*fn)()) { return {WM_COMMAND, code, id, id, MsgSig::Void, Cast(fn)}; }
// A control's WM_NOTIFY code (LVN_*, NM_*, UDN_DELTAPOS, ...).
template <class T> MessageEntry Notify(UINT code, UINT id, void (T::*fn)(NMHDR *, LRESULT *)) { return {WM_NOTIFY, code, id, id, MsgSig::Notify, Cast(fn)}; }
template <class T> MessageEntry NotifyRange(UINT code, UINT first, UINT last, void (T::*fn)(NMHDR *, LRESULT *)) { return {WM_NOTIFY, code, first, last, MsgSig::Notify, Cast(fn)}; }
// Any message by number, with its raw parameters.
template <class T> MessageEntry Message(UINT message, LRESULT (T::*fn)(WPARAM, LPARAM)) { return {message, 0, 0, 0, MsgSig::WParamLParam, Cast(fn)}; }

template <class T> MessageEntry Create(int (T::*fn)(CREATESTRUCTA *)) { return {WM_CREATE, 0, 0, 0, MsgSig::Create, Cast(fn)}; }
template <class T> MessageEntry Destroy(void (T::*fn)()) { return {WM_DESTROY, 0, 0, 0, MsgSig::Void, Cast(fn)}; }
template <class T> MessageEntry Close(void (T::*fn)()) { return {WM_CLOSE, 0, 0, 0, MsgSig::Void, Cast(fn)}; }
template <class T> MessageEntry Paint(void (T::*fn)()) { return {WM_PAINT, 0, 0, 0, MsgSig::Void, Cast(fn)}; }
template <class T> MessageEntry Size(void (T::*fn)(UINT, int, int)) { return {WM_SIZE, 0, 0, 0, MsgSig::Size, Cast(fn)}; }
template <class T> MessageEntry Move(void (T::*fn)(int, int)) { return {WM_MOVE, 0, 0, 0, MsgSig::Move, Cast(fn)}; }
template <class T> MessageEntry Activate(void (T::*fn)(UINT, CWnd *, BOOL)) { return {WM_ACTIVATE, 0, 0, 0, MsgSig::Activate, Cast(fn)}; }
template <class T> MessageEntry SetFocus(void (T::*fn)(CWnd *)) { return {WM_SETFOCUS, 0, 0, 0, MsgSig::Focus, Cast(fn)}; }
template <class T> MessageEntry KillFocus(void (T::*fn)(CWnd *)) { return {WM_KILLFOCUS, 0, 0, 0, MsgSig::Focus, Cast(fn)}; }
template <class T> MessageEntry SetCursor(BOOL (T::*fn)(CWnd *, UINT, UINT)) { return {WM_SETCURSOR, 0, 0, 0, MsgSig::SetCursor, Cast(fn)}; }
// WM_KEYDOWN, WM_KEYUP, WM_CHAR and their system forms.
template <class T> MessageEntry Key(UINT message, void (T::*fn)(UINT, UINT, UINT)) { return {message, 0, 0, 0, MsgSig::Key, Cast(fn)}; }
// WM_LBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDBLCLK, WM_MOUSEMOVE and the other mouse messages.
template <class T> MessageEntry Mouse(UINT message, void (T::*fn)(UINT, POINT)) { return {message, 0, 0, 0, MsgSig::Mouse, Cast(fn)}; }
template <class T> MessageEntry MouseWheel(BOOL (T::*fn)(UINT, short, POINT)) { return {WM_MOUSEWHEEL, 0, 0, 0, MsgSig::Wheel, Cast(fn)}; }
template <class T> MessageEntry Timer(void (T::*fn)(UINT_PTR)) { return {WM_TIMER, 0, 0, 0, MsgSig::Timer, Cast(fn)}; }
template <class T> MessageEntry HotKey(void (T::*fn)(UINT, UINT, UINT)) { return {WM_HOTKEY, 0, 0, 0, MsgSig::HotKey, Cast(fn)}; }
template <class T> MessageEntry InitMenuPopup(void (T::*fn)(HMENU, UINT, BOOL)) { return {WM_INITMENUPOPUP, 0, 0, 0, MsgSig::InitMenuPopup, Cast(fn)}; }
template <class T> MessageEntry QueryEndSession(BOOL (T::*fn)()) { return {WM_QUERYENDSESSION, 0, 0, 0, MsgSig::QueryEndSession, Cast(fn)}; }
template <class T> MessageEntry EndSession(void (T::*fn)(BOOL)) { return {WM_ENDSESSION, 0, 0, 0, MsgSig::EndSession, Cast(fn)}; }
template <class T> MessageEntry DropFiles(void (T::*fn)(HDROP)) { return {WM_DROPFILES, 0, 0, 0, MsgSig::DropFiles, Cast(fn)}; }
template <class T> MessageEntry ContextMenu(void (T::*fn)(CWnd *, POINT)) { return {WM_CONTEXTMENU, 0, 0, 0, MsgSig::ContextMenu, Cast(fn)}; }
template <class T> MessageEntry HScroll(void (T::*fn)(UINT, UINT, CWnd *)) { return {WM_HSCROLL, 0, 0, 0, MsgSig::Scroll, Cast(fn)}; }
template <class T> MessageEntry VScroll(void (T::*fn)(UINT, UINT, CWnd *)) { return {WM_VSCROLL, 0, 0, 0, MsgSig::Scroll, Cast(fn)}; }
template <class T> MessageEntry DrawItem(void (T::*fn)(int, DRAWITEMSTRUCT *)) { return {WM_DRAWITEM, 0, 0, 0, MsgSig::DrawItem, Cast(fn)}; }
template <class T> MessageEntry MeasureItem(void (T::*fn)(int, MEASUREITEMSTRUCT *)) { return {WM_MEASUREITEM, 0, 0, 0, MsgSig::MeasureItem, Cast(fn)}; }
} // namespace Msg

// In the class: declares the map of the class.
#define VX_DECLARE_MESSAGES()                 \
public:                                       \
  static const MessageMap *ClassMessages();   \
  const MessageMap *GetMessageMap() const override

// In the unit: defines the map of CLASS, whose base class is BASE, from its entries.
#define VX_MESSAGES(CLASS, BASE, ...)                                                   \
  const MessageMap *CLASS::ClassMessages()                                              \
  {                                                                                     \
    static const MessageEntry entries[] = {__VA_ARGS__, MessageEntry{}};                \
    static const MessageMap map{&BASE::ClassMessages, entries};                         \
    return &map;                                                                        \
  }                                                                                     \
  const MessageMap *CLASS::GetMessageMap() const { return ClassMessages(); }

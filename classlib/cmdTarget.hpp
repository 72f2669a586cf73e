#pragma once
// The command target: an object with a message map that commands and update requests
// are routed to. Windows, the application, documents and views are command targets; a
// target that knows others (a frame knows its view, a view its document) overrides
// OnCmdMsg to offer a command to them in its order before or after itself.

#include "classlib/windowsHeader.hpp"
#include "classlib/messageMap.hpp"

// What is routed: a command to carry out, or a request to update its user interface.
enum class CmdCode : UINT
{
  Command = 0,
  UpdateUI = kUpdateCode,
};

// Filled by a probe: which target and entry would handle the command.
struct CmdHandlerInfo
{
  CCmdTarget *target = nullptr;
  const MessageEntry *entry = nullptr;
};

class CCmdTarget
{
public:
  CCmdTarget() = default;
  virtual ~CCmdTarget() = default;
  CCmdTarget(const CCmdTarget &) = delete;
  CCmdTarget &operator=(const CCmdTarget &) = delete;

  static const MessageMap *ClassMessages();
  virtual const MessageMap *GetMessageMap() const;

  // Offers a command (code Command; extra unused) or an update request (code UpdateUI;
  // extra is the CCmdUI) to this target's map. With info set nothing is called: the
  // handler that would run is reported. True when handled.
  virtual BOOL OnCmdMsg(UINT id, CmdCode code, void *extra, CmdHandlerInfo *info);

  // Carries out or probes a command on this target and everything OnCmdMsg routes it to.
  // A disabled command (its update handler disabled it) is dropped when checkEnabled is
  // set, the guard for menu and accelerator commands; true when a handler ran.
  bool RouteCommand(UINT id, bool checkEnabled);
  bool HasCommandHandler(UINT id);

protected:
  // Calls the handler of a command-map entry (Command, range, extended or update forms).
  BOOL DispatchCmd(const MessageEntry *entry, UINT id, CmdCode code, void *extra);
};

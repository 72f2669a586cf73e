// Command dispatch through a target's message map, and the probe and guard built on it.
#include "classlib/cmdTarget.hpp"

#include "classlib/cmdUI.hpp"

// Finds the entry for a command or update request in a target's message map and calls its handler
// with the arguments the entry's signature names. OnCmdMsg is the common way in: HasCommandHandler
// passes it an info to learn who would answer, while RouteCommand can first probe the update
// handler and then run the command.
const MessageMap *CCmdTarget::ClassMessages()
{
  static const MessageEntry entries[] = {MessageEntry{}};
  static const MessageMap map{nullptr, entries};
  return &map;
}

const MessageMap *CCmdTarget::GetMessageMap() const { return ClassMessages(); }

BOOL CCmdTarget::DispatchCmd(const MessageEntry *entry, UINT id, CmdCode code, void *extra)
{
  switch (entry->sig)
  {
  case MsgSig::Void:
    (this->*entry->handler)();
    return TRUE;
  case MsgSig::VoidId:
    (this->*MemberCast<void (CCmdTarget::*)(UINT)>(entry->handler))(id);
    return TRUE;
  case MsgSig::BoolId:
    // An extended handler that answers false lets the command route on.
    return (this->*MemberCast<BOOL (CCmdTarget::*)(UINT)>(entry->handler))(id);
  case MsgSig::UpdateUI:
  {
    auto *ui = static_cast<CCmdUI *>(extra);
    // Cleared before the call, so only this handler's ContinueRouting counts; it turns the answer
    // to FALSE, and the request goes on as if unhandled.
    ui->_continueRouting = false;
    (this->*MemberCast<void (CCmdTarget::*)(CCmdUI *)>(entry->handler))(ui);
    return !ui->_continueRouting;
  }
  default:
    (void)code;
    return FALSE;
  }
}

BOOL CCmdTarget::OnCmdMsg(UINT id, CmdCode code, void *extra, CmdHandlerInfo *info)
{
  const MessageEntry *entry = FindMessageEntry(GetMessageMap(), WM_COMMAND, UINT(code), id);
  if (!entry)
    return FALSE;
  if (info)
  {
    info->target = this;
    info->entry = entry;
    return TRUE;
  }
  return DispatchCmd(entry, id, code, extra);
}

bool CCmdTarget::HasCommandHandler(UINT id)
{
  CmdHandlerInfo info;
  return OnCmdMsg(id, CmdCode::Command, nullptr, &info) != FALSE;
}

bool CCmdTarget::RouteCommand(UINT id, bool checkEnabled)
{
  if (checkEnabled)
  {
    CProbeCmdUI probe;
    probe._id = id;
    // With false, a command without an update handler keeps the probe's initial enabled state and
    // is still offered below.
    probe.DoUpdate(this, false);
    if (!probe._enabled)
      return false;
  }
  return OnCmdMsg(id, CmdCode::Command, nullptr, nullptr) != FALSE;
}

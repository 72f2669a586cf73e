// The command base and the action marker: chain runs, chain cutting and deletion.
#include "document/commands/command.hpp"

#include "document/commands/comIntPorts.hpp"
#include "model/lodObject.hpp"

#include <cxxabi.h>
#include <cstdlib>
#include <new>
#include <typeinfo>

CICommand::~CICommand()
{
  // Each command deletes only itself here: the rest is unlinked first and deleted in
  // this loop, whatever the length of the chain.
  CICommand *rest = _next;
  _next = nullptr;
  while (rest)
  {
    CICommand *after = rest->_next;
    rest->_next = nullptr;
    delete rest;
    rest = after;
  }
}

int32_t CICommand::ExecuteGuarded(LODObject *model)
{
  // Memory that runs out inside a command ends that command, not the program: the
  // interpreter gives the model back as it was before the command.
  try
  {
    return Execute(model);
  }
  catch (const std::bad_alloc &)
  {
    GetMessageBox()->ShowMessage("Not enough memory to finish the command; the model is left as it was.",
                                 IMessageBox::Plain);
    return -1;
  }
}

int32_t CICommand::RunChain(CICommand *first, LODObject *model, int32_t markersToPass, CICommand **last)
{
  CICommand *command = first;
  while (command)
  {
    if (command->IsActionMarker())
    {
      if (markersToPass <= 0 || !command->_next)
      {
        if (last) *last = command;
        return 0;
      }
      --markersToPass;
    }
    else
    {
      if (last) *last = command;
      int32_t result = command->ExecuteGuarded(model);
      if (result != 0) return result;
    }
    command = command->_next;
  }
  return 0;
}

int32_t CICommand::ExecuteChain(LODObject *model, int32_t markersToPass, CICommand **last)
{
  return RunChain(this, model, markersToPass, last);
}

CICommand *CICommand::DeleteUntilMarker()
{
  while (_next && !_next->IsActionMarker())
  {
    CICommand *doomed = _next;
    _next = doomed->DetachNext();
    delete doomed;
  }
  return _next;
}

int32_t CICommand::Execute(LODObject *) { return 0; }

CICommand *CICommand::DetachNext()
{
  CICommand *next = _next;
  _next = nullptr;
  return next;
}

void CICommand::Save(std::ostream &) const
{
  GetMessageBox()->ShowMessage("Aptempt to record abstract command", IMessageBox::Plain);
}

bool CICommand::CanMergeWith(const CICommand *) const { return false; }

void CICommand::LinkNext(CICommand *next)
{
  delete _next;
  _next = next;
}

std::string CICommand::JournalName() const
{
  const char *mangled = typeid(*this).name();
  int status = 0;
  char *plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = "class ";
  name += status == 0 && plain ? plain : mangled;
  std::free(plain);
  return name;
}

CIBeginAction::CIBeginAction(std::string name) : _name(std::move(name)) { _marksModelChanged = false; }

CIBeginAction::~CIBeginAction()
{
  // The snapshot first, then the rest of the chain (the base destructor).
  _snapshot.reset();
}

int32_t CIBeginAction::ExecuteChain(LODObject *model, int32_t markersToPass, CICommand **last)
{
  return RunChain(this, model, markersToPass, last);
}

CICommand *CIBeginAction::DeleteUntilMarker() { return _next; }

void CIBeginAction::Save(std::ostream &) const {}

void CIBeginAction::TakeSnapshot(const LODObject &model) { _snapshot = std::make_unique<LODObject>(model); }

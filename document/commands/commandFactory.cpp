// The command factory's registration table and the reading of one stream record.
#include "document/commands/commandFactory.hpp"

#include "document/commands/command.hpp"
#include "model/binaryStream.hpp"

#include <istream>

// Loaders sit in a fixed array of which the first _count entries are in use, and lookup is a
// linear search by id. ReadCommand takes four bytes as the id, asks the process-wide table for the
// loader and lets it consume the rest of the record. A repeated id is refused, so a loader must be
// unregistered before it is replaced.
bool CommandFactory::Register(int32_t id, CommandCreator create)
{
  if (id <= 0 || !create || Find(id) || _count >= Capacity) return false;
  _entries[_count++] = Entry{id, create};
  return true;
}

void CommandFactory::Unregister(int32_t id)
{
  for (int32_t i = 0; i < _count; ++i)
    if (_entries[i].id == id)
    {
      // The last entry fills the gap: removing index 0 of three moves index 2 there.
      _entries[i] = _entries[--_count];
      return;
    }
}

CommandCreator CommandFactory::Find(int32_t id) const
{
  for (int32_t i = 0; i < _count; ++i)
    if (_entries[i].id == id) return _entries[i].create;
  return nullptr;
}

namespace
{
constinit CommandFactory GCommandFactory;
} // namespace

CommandFactory *GetCommandFactory() { return &GCommandFactory; }

CommandRead ReadCommand(std::istream &in, std::unique_ptr<CICommand> &command, int32_t &typeId)
{
  command.reset();
  typeId = -1;
  if (!in) return CommandRead::Damaged;
  char bytes[4];
  in.read(bytes, 4);
  std::streamsize got = in.gcount();
  // No bytes at all is the clean end; one to three bytes are a cut id.
  if (got == 0 && in.eof()) return CommandRead::End;
  if (got != 4) return CommandRead::Damaged;
  typeId = int32_t(ModelIo::LoadU32(bytes));
  CommandCreator create = GetCommandFactory()->Find(typeId);
  if (!create) return CommandRead::UnknownId;
  command.reset(create(in));
  if (!command || in.fail())
  {
    command.reset();
    return CommandRead::Damaged;
  }
  return CommandRead::Command;
}

CICommand *CreateCommandFromStream(std::istream &in)
{
  std::unique_ptr<CICommand> command;
  int32_t typeId;
  ReadCommand(in, command, typeId);
  return command.release();
}

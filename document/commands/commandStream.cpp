// Writing recorded commands to a command stream, and the bound on record counts.
#include "document/commands/commandStream.hpp"

#include "document/commands/command.hpp"
#include "model/binaryStream.hpp"

#include <cstring>
#include <istream>
#include <limits>
#include <ostream>

// The writers walk a chain of commands and turn each marked one into a record, clearing the mark
// so that a later pass does not write it again. The readers serve the loaders of such records: one
// bounds a count by the bytes left, the others take zero-terminated texts and always consume the
// whole text, so that the next field starts at the right byte.
void WriteMarkedCommand(CICommand *command, std::ostream &out)
{
  if (!command->IsMarked()) return;
  if (!command->IsActionMarker())
  {
    int32_t id = command->GetMacroTypeId();
    if (id != 0)
    {
      ModelIo::PutU32(out, uint32_t(id));
      command->Save(out);
    }
  }
  command->SetMarked(false);
}

void SaveMarkedCommands(CICommand *first, std::ostream &out)
{
  for (CICommand *command = first; command; command = command->Next())
  {
    WriteMarkedCommand(command, out);
    // Tested after the write, so the marker loses its mark too.
    if (command->IsActionMarker()) break;
  }
}

void SaveAllMarkedCommands(CICommand *first, std::ostream &out)
{
  for (CICommand *command = first; command; command = command->Next()) WriteMarkedCommand(command, out);
}

int64_t StreamBytesLeft(std::istream &in)
{
  if (!in) return 0;
  std::streampos here = in.tellg();
  if (here == std::streampos(-1)) return std::numeric_limits<int64_t>::max();
  in.seekg(0, std::ios::end);
  std::streampos end = in.tellg();
  in.seekg(here);
  if (end == std::streampos(-1) || !in)
  {
    // The failed seek set the error state; clearing it lets the loader read on.
    in.clear();
    in.seekg(here);
    return std::numeric_limits<int64_t>::max();
  }
  return int64_t(end - here);
}

void WriteStreamString(const char *text, std::ostream &out)
{
  const char *value = text ? text : "";
  out.write(value, std::streamsize(std::strlen(value) + 1));
}

void ReadStreamString(int32_t size, std::istream &in, char *buffer)
{
  if (size <= 0) return;
  int32_t count = 0;
  for (;;)
  {
    int c = in.get();
    if (c == std::char_traits<char>::eof() || c == 0) break;
    // With size 4, "abcdef" leaves "abc" in the buffer, and the last byte is kept for the zero.
    if (count < size - 1) buffer[count++] = char(c);
  }
  buffer[count] = 0;
}

bool ReadStreamString(std::istream &in, int32_t maxLength, std::string &out)
{
  out.clear();
  for (;;)
  {
    int c = in.get();
    if (c == std::char_traits<char>::eof()) return false;
    if (c == 0) return true;
    if (int32_t(out.size()) < maxLength) out += char(c);
  }
}

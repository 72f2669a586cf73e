// The interpreter's side of command streams: recording, and the replay of a stream as
// one action.
#include "document/commands/comInt.hpp"

#include "base/Strings/stringRes.hpp"
#include "document/commands/comIntPorts.hpp"
#include "document/commands/commandFactory.hpp"
#include "document/commands/commandStream.hpp"
#include "base/Strings/cString.hpp"

#include <istream>
#include <ostream>
#include <vector>

// A recording lasts as long as _recordStream holds a stream. Installing a new one first ends the
// running recording, and the stream that StopRecording returns is destroyed there because nobody
// takes it. Playback works in two passes: the records become command objects first, then these run
// in stream order inside one BeginAction step.
void CComInt::SetRecordStream(std::unique_ptr<std::ostream> stream)
{
  StopRecording();
  _recordStream = std::move(stream);
}

std::unique_ptr<std::ostream> CComInt::StopRecording()
{
  if (!_recordStream) return nullptr;
  // This comes before the move, while _recordStream is still set.
  WriteAllMarked();
  std::unique_ptr<std::ostream> stream = std::move(_recordStream);
  FillHistoryList();
  return stream;
}

int32_t CComInt::PlayActionStream(std::istream &in)
{
  // Read the whole stream before anything runs: a damaged file changes nothing.
  std::vector<std::unique_ptr<CICommand>> commands;
  for (;;)
  {
    std::unique_ptr<CICommand> command;
    int32_t typeId;
    CommandRead read = ReadCommand(in, command, typeId);
    if (read == CommandRead::End) break;
    // Records carry no length, so after an unknown id the start of the next one cannot be found.
    if (read != CommandRead::Command)
    {
      GetMessageBox()->ShowMessage(FormatResourceString(210, typeId), IMessageBox::Plain);
      return -1;
    }
    commands.push_back(std::move(command));
  }

  CString name;
  name.LoadString(209);
  if (int32_t result = BeginAction(name)) return result;
  for (std::unique_ptr<CICommand> &command : commands)
  {
    // Taken before release() empties the pointer, since the message below needs it.
    int32_t typeId = command->GetMacroTypeId();
    if (int32_t result = Execute(command.release()))
    {
      GetMessageBox()->ShowMessage(FormatResourceString(210, typeId), IMessageBox::Plain);
      return result;
    }
  }
  return 0;
}

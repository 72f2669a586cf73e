// The other program of the cross-process clipboard tests. It puts a block on the real
// clipboard and stays alive until the test has read it, because the clipboard's content
// goes with the last program of the session.
//
//   clipboard_peer copy <ready event> <done event>     copies the sample's selected part
//   clipboard_peer damaged <ready event> <done event>  puts the first half of such a block
//
// Exit code 0 when the block was placed and the test said it was done, 1 when placing
// failed, 2 for a wrong command line, 3 when the test never said it was done.
#include "clipboardSample.hpp"
#include "platform/clipboard.hpp"

#include <windows.h>

#include <cstring>
#include <sstream>
#include <string>

namespace
{
bool PutHalfBlock(uint32_t format)
{
  ObjectData level;
  MakeClipboardSample(level);
  std::ostringstream out(std::ios::out | std::ios::binary);
  if (level.SaveBody(out, true) < 0 || level.SaveTags(out, false, true, false) < 0) return false;
  std::string block = out.str();
  return Platform::PutClipboardBlock(format, block.data(), block.size() / 2);
}
} // namespace

int main(int argc, char **argv)
{
  if (argc != 4) return 2;
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
  HANDLE done = OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
  if (!ready || !done) return 2;
  uint32_t format = Platform::RegisterClipboardFormatName(ModelPartsFormatName);
  bool placed = false;
  if (std::strcmp(argv[1], "copy") == 0)
  {
    ObjectData level;
    MakeClipboardSample(level);
    placed = level.CopySelectionToClipboard(format);
  }
  else if (std::strcmp(argv[1], "damaged") == 0)
    placed = PutHalfBlock(format);
  else
    return 2;
  SetEvent(ready);
  if (!placed) return 1;
  return WaitForSingleObject(done, 60000) == WAIT_OBJECT_0 ? 0 : 3;
}

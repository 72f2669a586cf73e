/*
 * Keeps one block of bytes and its format id in the memory of the process. A name gets its id from
 * its place in a list that only grows, a put replaces the block held, and reads and queries
 * compare ids. The functions share one object and hold its lock for the whole call.
 */
#include "platform/clipboard.hpp"

#include <mutex>
#include <string>
#include <vector>

// One clipboard for the whole process. Format ids are handed out from 0xC000 upwards,
// the range the system uses for formats registered by name.
namespace
{
constexpr uint32_t FirstRegisteredFormat = 0xC000;
constexpr uint32_t LastRegisteredFormat = 0xFFFF;

struct Clipboard
{
  std::mutex lock;
  std::vector<std::string> names;
  // 0 means that the clipboard is empty; reads and queries for format 0 are refused for that
  // reason.
  uint32_t format = 0;
  std::string block;
  Platform::ClipboardPut failNext = Platform::ClipboardPut::Done;
};

// Registered names compare as the system compares them: ASCII letters without case.
bool SameFormatName(const std::string &a, const char *b)
{
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
  {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  // Both names must end together: "Text" matches "TEXT" but not "Text2", where the loop stops with
  // '2' still unread.
  return i == a.size() && !b[i];
}

Clipboard &TheClipboard()
{
  static Clipboard clipboard;
  return clipboard;
}
} // namespace

uint32_t Platform::RegisterClipboardFormatName(const char *name)
{
  if (!name || !*name) return 0;
  Clipboard &clipboard = TheClipboard();
  std::lock_guard<std::mutex> hold(clipboard.lock);
  // The id is the index plus 0xC000, so the third name has 0xC002. Names are not removed, which
  // keeps ids valid once handed out.
  for (size_t i = 0; i < clipboard.names.size(); ++i)
    if (SameFormatName(clipboard.names[i], name)) return FirstRegisteredFormat + uint32_t(i);
  // The difference is 0x3FFF, so a new name is refused once 0x4000 are held and the last id given
  // is 0xFFFF.
  if (clipboard.names.size() > LastRegisteredFormat - FirstRegisteredFormat) return 0;
  clipboard.names.emplace_back(name);
  return FirstRegisteredFormat + uint32_t(clipboard.names.size() - 1);
}

bool Platform::PutClipboardBlock(uint32_t format, const void *data, size_t size)
{
  return PutClipboardBlockStep(format, data, size) == ClipboardPut::Done;
}

void Platform::FailNextClipboardPut(ClipboardPut step)
{
  Clipboard &clipboard = TheClipboard();
  std::lock_guard<std::mutex> hold(clipboard.lock);
  clipboard.failNext = step;
}

Platform::ClipboardPut Platform::PutClipboardBlockStep(uint32_t format, const void *data, size_t size)
{
  Clipboard &clipboard = TheClipboard();
  std::lock_guard<std::mutex> hold(clipboard.lock);
  ClipboardPut fail = clipboard.failNext;
  // Cleared before any return, so that a requested failure hits one put only.
  clipboard.failNext = ClipboardPut::Done;
  // A clipboard that cannot be opened keeps what it holds.
  if (fail == ClipboardPut::OpenFailed) return fail;
  clipboard.format = 0;
  clipboard.block.clear();
  if (fail != ClipboardPut::Done) return fail;
  // By now the old block is gone, so a put refused here leaves the clipboard empty.
  if (size == 0 || format == 0) return ClipboardPut::SetFailed;
  clipboard.block.assign(static_cast<const char *>(data), size);
  clipboard.format = format;
  return ClipboardPut::Done;
}

bool Platform::ReadClipboardBlock(uint32_t format, ClipboardBlockReader read, void *context)
{
  Clipboard &clipboard = TheClipboard();
  std::lock_guard<std::mutex> hold(clipboard.lock);
  if (format == 0 || clipboard.format != format) return false;
  // The reader runs under the lock, which is not recursive, so it must not call these clipboard
  // functions. The bytes may change once it returns.
  return read(clipboard.block.data(), clipboard.block.size(), context);
}

bool Platform::ClipboardHasFormat(uint32_t format)
{
  Clipboard &clipboard = TheClipboard();
  std::lock_guard<std::mutex> hold(clipboard.lock);
  return format != 0 && clipboard.format == format;
}

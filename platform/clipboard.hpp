#pragma once

#include <cstddef>
#include <cstdint>

// The system clipboard, holding one block of bytes under a format that programs register
// by name. On Windows this is the real clipboard, shared by every process of the
// session; elsewhere a stand-in that lives in the process, so the portable operations
// above it can be tested there.
namespace Platform
{
// The id of the format of that name, registered now when no program has registered it
// yet; names compare without regard to case. 0 when the name cannot be registered.
uint32_t RegisterClipboardFormatName(const char *name);

// Empties the clipboard and hands it one block of exactly size bytes under format; the
// clipboard owns the block from then on. False when the clipboard cannot be opened, the
// block cannot be allocated (also for size 0) or the clipboard refuses it.
bool PutClipboardBlock(uint32_t format, const void *data, size_t size);

// The same, telling where it stopped: the clipboard could not be opened (another program
// holds it), not emptied, or it refused the block (or the block could not be made).
enum class ClipboardPut
{
  Done,
  OpenFailed,
  EmptyFailed,
  SetFailed
};
ClipboardPut PutClipboardBlockStep(uint32_t format, const void *data, size_t size);

// For the callers' tests: the next put of this process stops at the step given, as a
// clipboard another program holds, or one that refuses, would make it.
void FailNextClipboardPut(ClipboardPut step);

// Receives the bytes of a block while the clipboard holds it open.
using ClipboardBlockReader = bool (*)(const void *data, size_t size, void *context);

// Calls read with the clipboard's block of format and returns what read returned. The
// size is the one the system reports for the block, which may exceed what was put there.
// False, without calling read, when the clipboard cannot be opened, holds no block of
// format or the block cannot be locked.
bool ReadClipboardBlock(uint32_t format, ClipboardBlockReader read, void *context);

// Whether the clipboard offers a block of format (its formats enumerated); false when it
// cannot be opened.
bool ClipboardHasFormat(uint32_t format);
} // namespace Platform

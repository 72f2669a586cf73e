// The UV editor's records on the system clipboard, under the format registered by the
// name "Morphek2UVEditor_UVObjects": Copy's block out, Paste's records back.
#pragma once

#include "tools/uv/uvRecord.hpp"

#include <cstdint>

// The format's id, registered on first use.
uint32_t UVClipboardFormat();
#include "platform/clipboard.hpp"

// Puts the records with a non-zero mask on the clipboard: where it stopped.
Platform::ClipboardPut CopyUVRecords(const UVRecords &records);
// The message of a failed step ("OpenClipboard failed", "EmptyClipboard failed",
// "SetClipboardData failed"); null for Done.
const char *UVCopyFailureText(Platform::ClipboardPut step);
// Whether the clipboard offers the format (Paste's enabling).
bool UVPasteAvailable();
// The clipboard's records that can land on a level of faceCount faces (ReadUVClipboardBlock's
// checks); false, with out empty, when the clipboard holds no readable block of the format.
bool PasteUVRecords(int32_t faceCount, UVRecords &out);

// Copy and Paste of UV records through the platform's clipboard.
#include "tools/uv/uvClipboard.hpp"

#include "platform/clipboard.hpp"

// Copy packs the records into one block and puts it on the clipboard under a registered format;
// paste checks for that same format and unpacks the block. The format is registered on first use
// and the number kept.
uint32_t UVClipboardFormat()
{
  static const uint32_t format = Platform::RegisterClipboardFormatName("Morphek2UVEditor_UVObjects");
  return format;
}

Platform::ClipboardPut CopyUVRecords(const UVRecords &records)
{
  std::vector<uint8_t> block = MakeUVClipboardBlock(records);
  return Platform::PutClipboardBlockStep(UVClipboardFormat(), block.data(), block.size());
}

const char *UVCopyFailureText(Platform::ClipboardPut step)
{
  switch (step)
  {
  case Platform::ClipboardPut::OpenFailed: return "OpenClipboard failed";
  case Platform::ClipboardPut::EmptyFailed: return "EmptyClipboard failed";
  case Platform::ClipboardPut::SetFailed: return "SetClipboardData failed";
  // Other steps, success among them, have no failure text.
  default: return nullptr;
  }
}

bool UVPasteAvailable() { return Platform::ClipboardHasFormat(UVClipboardFormat()); }

namespace
{
struct PasteTarget
{
  int32_t faceCount;
  UVRecords *out;
};
} // namespace

bool PasteUVRecords(int32_t faceCount, UVRecords &out)
{
  // Cleared first, so no earlier records survive a failed paste.
  out.clear();
  PasteTarget target{faceCount, &out};
  return Platform::ReadClipboardBlock(
      UVClipboardFormat(),
      [](const void *data, size_t size, void *context) {
        // The callback captures nothing; the face count and output arrive through the context
        // pointer.
        auto *t = static_cast<PasteTarget *>(context);
        return ReadUVClipboardBlock(static_cast<const uint8_t *>(data), size, t->faceCount, *t->out);
      },
      &target);
}

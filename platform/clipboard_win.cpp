/*
 * Puts and reads one block on the clipboard that Windows shares between programs. Each function
 * that opens the clipboard closes it again before it returns. A put opens, empties and sets in
 * that order, and its result names the step where it stopped.
 */
#include "platform/clipboard.hpp"

#include <windows.h>

#include <atomic>

#include <cstring>

namespace
{
BOOL CALLBACK TakeFirstWindow(HWND window, LPARAM found)
{
  *reinterpret_cast<HWND *>(found) = window;
  // FALSE ends the enumeration at the first window. For a thread without windows this is not
  // called, and the caller's null stays.
  return FALSE;
}
} // namespace

uint32_t Platform::RegisterClipboardFormatName(const char *name)
{
  return RegisterClipboardFormatA(name);
}

bool Platform::PutClipboardBlock(uint32_t format, const void *data, size_t size)
{
  return PutClipboardBlockStep(format, data, size) == ClipboardPut::Done;
}

namespace
{
std::atomic<Platform::ClipboardPut> GFailNextPut{Platform::ClipboardPut::Done};
} // namespace

void Platform::FailNextClipboardPut(ClipboardPut step) { GFailNextPut = step; }

Platform::ClipboardPut Platform::PutClipboardBlockStep(uint32_t format, const void *data, size_t size)
{
  // Reads and clears the request in one step, so of two threads putting at once only one gets the
  // failure.
  const ClipboardPut fail = GFailNextPut.exchange(ClipboardPut::Done);
  // The clipboard is opened with a window of this thread; a thread without one gets a
  // hidden window for the length of the call.
  HWND window = nullptr;
  // With a null window, EmptyClipboard would leave the clipboard without an owner and
  // SetClipboardData would then fail.
  EnumThreadWindows(GetCurrentThreadId(), TakeFirstWindow, reinterpret_cast<LPARAM>(&window));
  HWND helper = nullptr;
  if (!window)
    window = helper = CreateWindowExA(0, "STATIC", "Morphek2@ClipboardHelperWindow", 0, 0, 0, 0, 0, nullptr,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);

  // The result names the step about to be tried, so a failure at any point leaves the right value.
  ClipboardPut result = ClipboardPut::OpenFailed;
  if (fail != ClipboardPut::OpenFailed && OpenClipboard(window))
  {
    result = ClipboardPut::EmptyFailed;
    if (fail != ClipboardPut::EmptyFailed && EmptyClipboard())
    {
      bool handedOver = false;
      // A block of 0 bytes would be a discarded one, which cannot be locked.
      if (HGLOBAL block = size ? GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, size) : nullptr)
      {
        if (void *bytes = GlobalLock(block))
        {
          std::memcpy(bytes, data, size);
          GlobalUnlock(block);
          handedOver = fail != ClipboardPut::SetFailed && SetClipboardData(format, block) != nullptr;
        }
        // After a successful SetClipboardData the system owns the block and it must not be freed
        // here; a refused one is still ours.
        if (!handedOver) GlobalFree(block);
      }
      result = handedOver ? ClipboardPut::Done : ClipboardPut::SetFailed;
    }
    CloseClipboard();
  }
  if (helper) DestroyWindow(helper);
  return result;
}

bool Platform::ReadClipboardBlock(uint32_t format, ClipboardBlockReader read, void *context)
{
  if (!OpenClipboard(nullptr)) return false;
  bool result = false;
  // The handle stays the clipboard's property, so it is unlocked after reading but not freed.
  if (HANDLE block = GetClipboardData(format))
  {
    if (const void *bytes = GlobalLock(block))
    {
      result = read(bytes, GlobalSize(block), context);
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return result;
}

bool Platform::ClipboardHasFormat(uint32_t format)
{
  if (format == 0 || !OpenClipboard(nullptr)) return false;
  bool offered = false;
  // 0 starts the enumeration, each format then asks for the one after it, and a returned 0 marks
  // the end.
  for (UINT f = EnumClipboardFormats(0); f && !offered; f = EnumClipboardFormats(f)) offered = f == format;
  CloseClipboard();
  return offered;
}

// The texture library's thumbnails.
#include "document/texdraw/textureImage.hpp"
#include "tools/texlib/texLibrary.hpp"

#include "shell/bars/texPreview.hpp"

#include "shell/res/resource.h"

#include "classlib/gdiObject.hpp"
#include "classlib/resources.hpp"

// Thumbnails are decoded on demand into memory device contexts, while the slot table decides which
// slot an entry holds and which one is given up. Find takes the whole path: a hit returns the kept
// context, a miss either declines with the bare name or frees a slot and fills it again. The
// handle arrays and the slot table share one index, so they have to change together.
CTexPreviewData::~CTexPreviewData() { Clear(); }

void CTexPreviewData::SetFolder(const std::string &folder)
{
  Clear();
  _folder = folder;
}

// A bitmap cannot be deleted while a context holds it, so the old one is selected back first. An
// empty slot passes through unchanged.
void CTexPreviewData::Free(int32_t slot)
{
  if (_dcs[slot])
  {
    ::SelectObject(_dcs[slot], _oldBitmaps[slot]);
    ::DeleteDC(_dcs[slot]);
  }
  if (_bitmaps[slot]) ::DeleteObject(_bitmaps[slot]);
  _dcs[slot] = nullptr, _bitmaps[slot] = nullptr, _oldBitmaps[slot] = nullptr;
}

void CTexPreviewData::Clear()
{
  for (int32_t slot = 0; slot < ThumbnailSlots::SlotCount; ++slot) Free(slot);
  _slots.Clear();
}

HDC CTexPreviewData::Find(const TexLibEntry *entry, bool mayLoad, HDC compatible, std::string &line)
{
  int32_t slot = _slots.Find(entry);
  if (slot >= 0)
  {
    _slots.Touch(slot);
    line = _slots.Line(slot);
    return _dcs[slot];
  }
  if (!mayLoad)
  {
    line = entry->name;
    return nullptr;
  }
  slot = _slots.ChooseVictim();
  Free(slot);
  ++_loads;
  std::unique_ptr<TexImage> image = LoadTexImage(JoinLibraryPath(_folder, entry->name).c_str());
  _dcs[slot] = ::CreateCompatibleDC(compatible);
  if (image && image->width > 0 && image->height > 0)
  {
    _bitmaps[slot] = ::CreateCompatibleBitmap(compatible, 128, 128);
    _oldBitmaps[slot] = ::SelectObject(_dcs[slot], _bitmaps[slot]);
    ::PatBlt(_dcs[slot], 0, 0, 128, 128, WHITENESS);
    BITMAPINFO info = TopDownBitmapInfo32(image->width, image->height);
    ::SetStretchBltMode(_dcs[slot], HALFTONE);
    ::StretchDIBits(_dcs[slot], 0, 0, 48, 48, 0, 0, image->width, image->height, image->pixels.data(), &info,
                    DIB_RGB_COLORS, SRCCOPY);
    _slots.Fill(slot, entry, image->width, image->height, image->format.c_str());
  }
  else
  {
    _bitmaps[slot] = LoadBitmapResource(IDB_TEXLIB_UNKNOWN);
    _oldBitmaps[slot] = ::SelectObject(_dcs[slot], _bitmaps[slot]);
    // The failure fills the slot too, so an unreadable file is not decoded again at each drawing.
    _slots.Fill(slot, entry, 0, 0, "???");
  }
  line = _slots.Line(slot);
  return _dcs[slot];
}

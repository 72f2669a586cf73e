#pragma once
// The texture library's thumbnails: 32 pictures of 128 x 128 pixels, each in a memory
// device context, chosen by ThumbnailSlots. A picture is decoded only when the caller
// allows it (no input waiting); one that cannot be read shows bitmap 135 and "???".

#include "classlib/windowsHeader.hpp"
#include "tools/texlib/thumbnailSlots.hpp"

#include <string>

class CTexPreviewData
{
public:
  CTexPreviewData() = default;
  virtual ~CTexPreviewData();
  CTexPreviewData(const CTexPreviewData &) = delete;
  CTexPreviewData &operator=(const CTexPreviewData &) = delete;

  // Empties the cache; the folder the names lie in.
  void SetFolder(const std::string &folder);
  void Clear();
  // The device context showing the entry's thumbnail at (0, 0, 48, 48) and the line to draw
  // beside it; null (the line the name alone) when the entry is not cached and loading is
  // not allowed.
  HDC Find(const TexLibEntry *entry, bool mayLoad, HDC compatible, std::string &line);
  int32_t Loads() const { return _loads; }

private:
  void Free(int32_t slot);

  ThumbnailSlots _slots;
  HBITMAP _bitmaps[ThumbnailSlots::SlotCount] = {};
  HDC _dcs[ThumbnailSlots::SlotCount] = {};
  HGDIOBJ _oldBitmaps[ThumbnailSlots::SlotCount] = {};
  std::string _folder;
  int32_t _loads = 0;
};

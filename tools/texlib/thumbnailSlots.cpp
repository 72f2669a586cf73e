// The thumbnail cache's slots and their choice.
#include "tools/texlib/thumbnailSlots.hpp"

#include "tools/texlib/texLibrary.hpp"

// Tracks which entry each picture slot shows and ranks the slots by a rising counter that Fill and
// Touch draw from, so the smallest stamp marks the slot unused for longest. A null entry is never
// found, although empty slots hold a null key.
int32_t ThumbnailSlots::Find(const TexLibEntry *entry) const
{
  for (int32_t i = 0; entry && i < SlotCount; ++i)
    if (_slots[i].key == entry) return i;
  return -1;
}

int32_t ThumbnailSlots::ChooseVictim() const
{
  int32_t emptySlot = -1, oldest = 0;
  for (int32_t i = 0; i < SlotCount; ++i)
  {
    // Slot 0 may be empty while it stands as oldest, so any filled slot displaces it. With all
    // slots filled, stamps beginning 5, 3, 9 move oldest from 0 to 1.
    if (!_slots[i].key) emptySlot = i;
    else if (_slots[i].stamp < _slots[oldest].stamp || !_slots[oldest].key) oldest = i;
  }
  return emptySlot >= 0 ? emptySlot : oldest;
}

void ThumbnailSlots::Fill(int32_t slot, const TexLibEntry *entry, int32_t width, int32_t height, const char *format)
{
  Slot &s = _slots[slot];
  s.key = entry;
  s.width = width, s.height = height;
  s.format = format ? format : "";
  s.stamp = _counter++;
}

void ThumbnailSlots::Clear()
{
  for (Slot &slot : _slots) slot = Slot{};
}

std::string ThumbnailSlots::Line(int32_t slot) const
{
  const Slot &s = _slots[slot];
  std::string line = s.key ? s.key->name : "";
  line += ' ';
  line += std::to_string(s.width) + 'x' + std::to_string(s.height) + ' ' + s.format;
  return line;
}

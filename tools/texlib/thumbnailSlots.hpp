// The thumbnail cache's bookkeeping without its bitmaps: 32 slots, each with the entry it
// shows, a use stamp and the picture's size and format; the slot chosen for a new picture
// and the line drawn beside a thumbnail. The bar's CTexPreviewData keeps one bitmap per slot.
#pragma once

#include <cstdint>
#include <string>

struct TexLibEntry;

class ThumbnailSlots
{
public:
  static constexpr int32_t SlotCount = 32;

  struct Slot
  {
    const TexLibEntry *key = nullptr;
    uint32_t stamp = 0;
    int32_t width = 0, height = 0;
    std::string format;
  };

  // The slot that shows the entry, -1 when none does.
  int32_t Find(const TexLibEntry *entry) const;
  // The slot a new picture goes to: the last empty slot when there is one, else the one
  // with the smallest stamp (the first of equal ones).
  int32_t ChooseVictim() const;
  // The entry is shown by the slot from now on (a size of 0 x 0 and the format "???" for
  // a picture that could not be read); it takes the next stamp.
  void Fill(int32_t slot, const TexLibEntry *entry, int32_t width, int32_t height, const char *format);
  // A use of the slot: it takes the next stamp.
  void Touch(int32_t slot) { _slots[slot].stamp = _counter++; }
  // Every slot empty (the stamps go on).
  void Clear();
  const Slot &At(int32_t slot) const { return _slots[slot]; }

  // "%s %dx%d %s": the name, the size and the format of the slot's picture.
  std::string Line(int32_t slot) const;

private:
  Slot _slots[SlotCount];
  uint32_t _counter = 0;
};

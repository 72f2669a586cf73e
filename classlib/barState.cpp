// The saved bar arrangement: a little-endian record of every bar's place, checked whole
// before it is applied.
#include "classlib/barState.hpp"

#include "classlib/profile.hpp"

#include <algorithm>
#include <set>

namespace
{
// "VXBS", version, count; per bar id, flags, place, row, offset, floating corner and
// size; a check of everything before it.
constexpr uint8_t kMagic[4] = {'V', 'X', 'B', 'S'};
// DecodeBarState refuses other versions, so a change of the layout needs a new number here.
constexpr uint16_t kVersion = 1;
constexpr size_t kHeaderSize = 8;
// Id 4, flags 1, place 1, row 2, offset 4, corner 8 and size 8 bytes make 28. A record of two bars
// thus takes 8 + 2 * 28 + 4 = 68 bytes. Encoder, decoder and this number must change together.
constexpr size_t kBarSize = 28;
constexpr size_t kCheckSize = 4;
constexpr uint32_t kMaxBars = 1024;
constexpr int32_t kMaxCoordinate = 1 << 20;
const char *const kValueName = "BarState";

void PutU16(std::vector<uint8_t> &out, uint32_t value)
{
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

void PutU32(std::vector<uint8_t> &out, uint32_t value)
{
  // The low half goes first: 0x01020304 is stored as 04 03 02 01, whatever the byte order of the
  // machine.
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

uint32_t GetU16(const uint8_t *at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8; }
uint32_t GetU32(const uint8_t *at) { return GetU16(at) | GetU16(at + 2) << 16; }

// FNV-1a over the record's bytes.
uint32_t Check(const uint8_t *data, size_t size)
{
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i)
    hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }
} // namespace

std::vector<uint8_t> EncodeBarState(const std::vector<CDockSite::BarPlace> &places)
{
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  PutU16(out, kVersion);
  PutU16(out, uint32_t(places.size()));
  for (const CDockSite::BarPlace &place : places)
  {
    PutU32(out, place.id);
    out.push_back(place.visible ? 1 : 0);
    out.push_back(uint8_t(place.place));
    PutU16(out, uint32_t(place.row));
    PutU32(out, uint32_t(place.pos));
    // Negative corners survive the unsigned cast: -5 is stored as 0xFFFFFFFB, and the decoder's
    // cast to int32_t gives -5 again.
    PutU32(out, uint32_t(place.floatPos.x));
    PutU32(out, uint32_t(place.floatPos.y));
    PutU32(out, uint32_t(place.floatSize.cx));
    PutU32(out, uint32_t(place.floatSize.cy));
  }
  // Must come last, as it covers the bytes written so far.
  PutU32(out, Check(out.data(), out.size()));
  return out;
}

bool DecodeBarState(const std::vector<uint8_t> &bytes, std::vector<CDockSite::BarPlace> &places)
{
  // The caller's list is emptied first and filled only at the very end, so a refused record leaves
  // it empty.
  places.clear();
  // The size test comes first because the others read the header. The least length, 12 bytes, is a
  // record of no bars.
  if (bytes.size() < kHeaderSize + kCheckSize || !std::equal(kMagic, kMagic + 4, bytes.begin()) ||
      GetU16(&bytes[4]) != kVersion)
    return false;
  uint32_t count = GetU16(&bytes[6]);
  // Once the length matches the count exactly, the reads in the loop below stay inside the record.
  if (count > kMaxBars || bytes.size() != kHeaderSize + count * kBarSize + kCheckSize ||
      GetU32(&bytes[bytes.size() - kCheckSize]) != Check(bytes.data(), bytes.size() - kCheckSize))
    return false;
  std::vector<CDockSite::BarPlace> read;
  std::set<UINT> ids;
  for (uint32_t i = 0; i < count; ++i)
  {
    const uint8_t *at = &bytes[kHeaderSize + i * kBarSize];
    CDockSite::BarPlace place;
    place.id = GetU32(at);
    uint8_t flags = at[4], where = at[5];
    place.visible = (flags & 1) != 0;
    place.row = int(GetU16(at + 6));
    place.pos = int32_t(GetU32(at + 8));
    place.floatPos = {int32_t(GetU32(at + 12)), int32_t(GetU32(at + 16))};
    place.floatSize = {int32_t(GetU32(at + 20)), int32_t(GetU32(at + 24))};
    bool placeKnown = where <= uint8_t(DockSide::Right) || where == uint8_t(DockSide::None) ||
                      where == uint8_t(DockSide::Floating);
    // One bad bar refuses the whole record. The insert fails on a repeated id, and a flag bit
    // other than the lowest is refused: flags 3 leaves 2 after the mask. Rows end at 1023.
    if (place.id == 0 || !ids.insert(place.id).second || (flags & ~1u) || !placeKnown || place.row >= int(kMaxBars) ||
        !InRange(place.pos, 0, kMaxCoordinate) || !InRange(place.floatPos.x, -kMaxCoordinate, kMaxCoordinate) ||
        !InRange(place.floatPos.y, -kMaxCoordinate, kMaxCoordinate) ||
        !InRange(place.floatSize.cx, 0, kMaxCoordinate) || !InRange(place.floatSize.cy, 0, kMaxCoordinate))
      return false;
    // Cast only now that the byte is known to name a place.
    place.place = DockSide(where);
    read.push_back(place);
  }
  places = std::move(read);
  return true;
}

bool SaveBarState(const CDockSite &site, const ProfileStore &profile, const char *section)
{
  std::vector<uint8_t> bytes = EncodeBarState(site.GetPlaces());
  return profile.WriteProfileBinary(section, kValueName, bytes.data(), UINT(bytes.size())) != FALSE;
}

bool LoadBarState(CDockSite &site, const ProfileStore &profile, const char *section)
{
  std::vector<uint8_t> bytes;
  std::vector<CDockSite::BarPlace> places;
  // The decoder runs only when the value was read, and the site is touched only after both
  // succeed.
  if (!profile.GetProfileBinary(section, kValueName, bytes) || !DecodeBarState(bytes, places))
    return false;
  site.ApplyPlaces(places);
  return true;
}

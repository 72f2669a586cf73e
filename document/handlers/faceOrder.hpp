// The face order of a level: the engine draws faces in list order, so the selected faces
// move to the start or the end of the list, or next to the alpha face that follows (or
// precedes) them.
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>
#include <vector>

struct FaceRecord;

// The command ids of the Faces menu; each is also the mode of CIMoveFaces.
enum FaceOrderMode : int32_t
{
  FaceOrderTop = 33141,
  FaceOrderBottom = 33142,
  FaceOrderNextAlpha = 33143,
  FaceOrderPrevAlpha = 33144
};

// A face whose texture name holds ".paa" (exact case, anywhere); no texture is no alpha.
bool IsAlphaFace(const FaceRecord &face);

// The new order of the faces of a level as the old index of each new slot, for the
// selected-face flags (one per face) and the alpha test of each face. The selected faces
// keep their order among themselves, and so do the others:
// - top: the unselected faces, then the selected ones (the selected end the list);
// - bottom: the selected faces, then the unselected ones;
// - next alpha: each run of selected faces lands right behind the first alpha face that
//   follows it, or at the end of the list;
// - previous alpha: the mirror image, right ahead of the first alpha face before it, or
//   at the start.
// Any other mode keeps the order.
std::vector<int32_t> FaceOrderMap(int32_t mode, const std::vector<uint8_t> &selected, const std::vector<uint8_t> &alpha);

// Moves the selected faces of the active level as its mode says. Every face is written
// once at its new slot with its UVs of every set; the current selection flags exactly the
// moved faces, and the locked, hidden and named selections follow their faces. Points
// stay. Execute always gives 0.
class CIMoveFaces : public CICommand
{
public:
  static constexpr int32_t TypeId = 31;

  explicit CIMoveFaces(int32_t mode) : _mode(mode) {}

  int32_t Execute(LODObject *model) override;
  // The mode, 32-bit little-endian.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

  int32_t GetMode() const { return _mode; }

private:
  int32_t _mode;
};

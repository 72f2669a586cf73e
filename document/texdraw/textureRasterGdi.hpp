// The background image rasteriser's target over a Windows device context (windows build
// only): each row goes to the device in one StretchDIBits call. It brings in the system
// headers: include it after the math headers.
#pragma once

#include "classlib/dc.hpp"
#include "document/texdraw/textureRaster.hpp"

class GdiTextureRowTarget : public ITextureRowTarget
{
public:
  explicit GdiTextureRowTarget(HDC dc) : _dc(dc) {}
  void GetClipBox(int32_t &left, int32_t &top, int32_t &right, int32_t &bottom) const override;
  void PutRow(const TextureRow &row) override;

private:
  HDC _dc;
};

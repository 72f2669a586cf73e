// 2D drawing through the renderer driver.
#include "links/loaders/g3dDraw2D.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {
// Draws 2D shapes and text through the renderer driver's entry points, taking colour, clip, depth
// and font from the context passed in. Reset has to come first, because clamping and the default
// context rest on the screen size and depth range it reads; a driver without the settings entry
// gives 0 for them. Lines and quads are the two basic shapes, and frames, blits, glyphs and text
// are built from them. Begin and End nest, so a whole text saves and restores the driver's state
// once.
int32_t Setting(const G3dDriver& driver, int32_t id) {
  return driver.IsBound(G3dSlotQuerySettingInt) ? driver.Entry<int32_t (*)(int32_t)>(G3dSlotQuerySettingInt)(id) : 0;
}
} // namespace

void G3dDraw2D::Reset() {
  _width = std::max(0, Setting(_driver, 1));
  _height = std::max(0, Setting(_driver, 2));
  _near = float(Setting(_driver, 9));
  _far = float(Setting(_driver, 10));
  _default = G3dContext2D{};
  // Needs the screen size read above, and has to follow the fresh context, which would wipe the
  // clip window and depth.
  ResetClip(_default);
  _default.depth = _near;
}

void G3dDraw2D::Begin() {
  // The count rises on nested calls too, so that each End has its match; only the outermost call
  // touches the driver.
  if (_nesting++ != 0) return;
  _savedTarget = _driver.Entry<int32_t (*)(int32_t)>(G3dSlotSetRenderTarget)(0);
  _savedCull = _driver.Entry<int32_t (*)(int32_t)>(G3dSlotSetCullMode)(0);
}

void G3dDraw2D::End() {
  // An End without a Begin is ignored and keeps the count from going below zero.
  if (_nesting <= 0 || --_nesting != 0) return;
  _driver.Entry<int32_t (*)(int32_t)>(G3dSlotSetRenderTarget)(_savedTarget);
  _driver.Entry<int32_t (*)(int32_t)>(G3dSlotSetCullMode)(_savedCull);
}

void G3dDraw2D::SetClip(G3dContext2D& c, float left, float top, float right, float bottom) const {
  auto clamp = [](float v, int32_t limit) { return std::clamp(v, 0.0f, float(limit)); };
  c.clipLeft = clamp(left, _width);
  // The right edge is never left of the left one: on a screen 640 wide, left 500 and right 300
  // give an empty window from 500 to 500.
  c.clipRight = std::max(c.clipLeft, clamp(right, _width));
  c.clipTop = clamp(top, _height);
  c.clipBottom = std::max(c.clipTop, clamp(bottom, _height));
}

void G3dDraw2D::ResetClip(G3dContext2D& c) const { SetClip(c, 0, 0, float(_width), float(_height)); }

void G3dDraw2D::SetDepth(G3dContext2D& c, float at) const { c.depth = _near + at * (_far - _near); }

void G3dDraw2D::SetRotation(G3dContext2D& c, float radians) {
  c.angle = radians;
  float cs = std::cos(radians), sn = std::sin(radians);
  c.rotation[0] = cs;
  c.rotation[1] = -sn;
  c.rotation[2] = sn;
  c.rotation[3] = cs;
}

// Rebuilds the matrix from the summed angle instead of multiplying matrices, so angle and rotation
// stay in step.
void G3dDraw2D::AddRotation(G3dContext2D& c, float radians) { SetRotation(c, c.angle + radians); }

void G3dDraw2D::SetFont(G3dContext2D& c, const G3dFont* font) {
  // The context only points to the font, which must outlive its use; the height is copied, so
  // without a font LineHeight is 0.
  c.font = font;
  c.fontHeight = font ? font->height : 0;
}

// Sent before each primitive, so calls with different contexts can be mixed. The casts drop the
// fraction of each edge.
void G3dDraw2D::Clip(const G3dContext2D& c) {
  _driver.Entry<void (*)(int32_t, int32_t, int32_t, int32_t)>(G3dSlotClipWindow)(
    int32_t(c.clipLeft), int32_t(c.clipTop), int32_t(c.clipRight), int32_t(c.clipBottom));
}

void G3dDraw2D::Draw(int32_t kind, const G3dVertex2D* vertices, int32_t count, uint32_t texture) {
  _driver.Entry<void (*)(uint32_t)>(G3dSlotSelectTexture)(texture);
  _driver.Entry<void (*)(int32_t, const G3dVertex2D*, int32_t)>(G3dSlotDrawPrimitive)(kind, vertices, count);
}

void G3dDraw2D::DrawLine(const G3dContext2D& c, float x0, float y0, float x1, float y1) {
  Begin();
  Clip(c);
  G3dVertex2D v[2] = {{x0, y0, c.depth, c.color, 0, 0}, {x1, y1, c.depth, c.color, 0, 0}};
  Draw(G3dLines, v, 2, 0);
  End();
}

void G3dDraw2D::FillClip(const G3dContext2D& c) {
  const float xy[8] = {c.clipLeft, c.clipTop, c.clipRight, c.clipTop, c.clipRight, c.clipBottom, c.clipLeft, c.clipBottom};
  const float uv[8] = {};
  DrawQuad(c, 0, xy, uv);
}

void G3dDraw2D::DrawQuad(const G3dContext2D& c, uint32_t texture, const float xy[8], const float uv[8]) {
  Begin();
  Clip(c);
  G3dVertex2D v[4];
  for (int i = 0; i < 4; ++i) v[i] = {xy[2 * i], xy[2 * i + 1], c.depth, c.color, uv[2 * i], uv[2 * i + 1]};
  Draw(G3dQuad, v, 4, texture);
  End();
}

void G3dDraw2D::FrameRect(const G3dContext2D& c, float left, float top, float right, float bottom) {
  // This outer pair holds the saved state across all four lines.
  Begin();
  DrawLine(c, left, top, right, top);
  DrawLine(c, right, top, right, bottom);
  DrawLine(c, right, bottom, left, bottom);
  DrawLine(c, left, bottom, left, top);
  End();
}

void G3dDraw2D::Blit(const G3dContext2D& c, uint32_t texture, float x, float y) {
  int32_t w = 0, h = 0;
  // A texture the driver does not know, or one without a size, draws nothing.
  if (_driver.Entry<int32_t (*)(uint32_t, int32_t*, int32_t*)>(G3dSlotGetTexInfo)(texture, &w, &h) != 0 || w <= 0 ||
      h <= 0)
    return;
  const float xy[8] = {x, y, x + float(w), y, x + float(w), y + float(h), x, y + float(h)};
  const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  DrawQuad(c, texture, xy, uv);
}

float G3dDraw2D::GlyphWidth(const G3dContext2D& c, uint8_t glyph) const {
  if (!c.font) return 0;
  const G3dFont::Glyph& g = c.font->glyphs[glyph];
  // Texture coordinates are fractions of the whole texture: 0.25 to 0.5 of a 64-pixel texture at
  // scale 2 is 32 pixels.
  return (g.right - g.left) * float(g.textureWidth) * c.textScale;
}

float G3dDraw2D::TextWidth(const G3dContext2D& c, const char* text) const {
  float widest = 0, line = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\n') {
      line = 0;
      continue;
    }
    line += GlyphWidth(c, uint8_t(*p));
    widest = std::max(widest, line);
  }
  return widest;
}

void G3dDraw2D::GlyphAt(const G3dContext2D& c, uint8_t glyph, float x, float y, uint32_t color) {
  const G3dFont::Glyph& g = c.font->glyphs[glyph];
  float w = GlyphWidth(c, glyph), h = (g.bottom - g.top) * float(g.textureHeight) * c.textScale;
  const float corner[8] = {0, 0, w, 0, w, h, 0, h};
  float xy[8];
  for (int i = 0; i < 4; ++i) {
    // The corners turn about the glyph's top left, which stays at x, y.
    xy[2 * i] = x + c.rotation[0] * corner[2 * i] + c.rotation[1] * corner[2 * i + 1];
    xy[2 * i + 1] = y + c.rotation[2] * corner[2 * i] + c.rotation[3] * corner[2 * i + 1];
  }
  const float uv[8] = {g.left, g.top, g.right, g.top, g.right, g.bottom, g.left, g.bottom};
  G3dContext2D tinted = c;
  tinted.color = color;
  DrawQuad(tinted, g.texture, xy, uv);
}

void G3dDraw2D::DrawGlyph(G3dContext2D& c, uint8_t glyph) {
  if (!c.font) return;
  Begin();
  // The shadow goes first so that the glyph lies over it.
  if (c.shadowX != 0 || c.shadowY != 0) GlyphAt(c, glyph, c.textX + c.shadowX, c.textY + c.shadowY, c.shadowColor);
  GlyphAt(c, glyph, c.textX, c.textY, c.color);
  float w = GlyphWidth(c, glyph);
  // Moves along the rotated baseline: unrotated, only textX grows by the width; at a quarter turn,
  // textY does.
  c.textX += c.rotation[0] * w;
  c.textY += c.rotation[2] * w;
  End();
}

std::vector<std::string> G3dDraw2D::LayOut(const G3dContext2D& c, const char* text) const {
  std::vector<std::string> lines;
  uint32_t align = c.flags & G3dAlignMask;
  // Left-aligned text has the space from the text position to the clip edge; centred and
  // right-aligned text is measured against the whole clip width, wherever the position is.
  float room = align == G3dAlignLeft ? c.clipRight - c.textX : c.clipRight - c.clipLeft;
  std::string_view all(text ? text : "");
  size_t start = 0;
  for (;;) {
    size_t newline = all.find('\n', start);
    std::string_view rest = all.substr(start, newline == std::string_view::npos ? newline : newline - start);
    // Greedy: the longest head up to a blank that fits; a word wider than the room stands
    // alone on its line.
    do {
      float width = 0;
      size_t cut = rest.size(), lastBlank = std::string_view::npos;
      for (size_t i = 0; i < rest.size(); ++i) {
        width += GlyphWidth(c, uint8_t(rest[i]));
        // With glyphs 10 wide and room for 45, "ab cd ef" passes the limit at 'd' and breaks at
        // the blank before it, giving "ab", then "cd" and "ef".
        if (width > room && lastBlank != std::string_view::npos) {
          cut = lastBlank;
          break;
        }
        if (rest[i] == ' ') lastBlank = i;
      }
      lines.emplace_back(rest.substr(0, cut));
      // The blank at the break is dropped. The loop body runs at least once, so an empty line
      // still yields an entry and keeps its height.
      rest.remove_prefix(cut < rest.size() ? cut + 1 : cut);
    } while (!rest.empty());
    if (newline == std::string_view::npos) break;
    start = newline + 1;
  }
  return lines;
}

void G3dDraw2D::DrawText(G3dContext2D& c, const char* text) {
  if (!c.font) return;
  Begin();
  float startX = c.textX, y = c.textY;
  uint32_t align = c.flags & G3dAlignMask;
  for (const std::string& line : LayOut(c, text)) {
    float width = TextWidth(c, line.c_str());
    // The text position is the line's left end, middle or right end: at 100 with width 40, the
    // line starts at 100, 80 or 60.
    c.textX = align == G3dAlignCenter ? startX - width / 2 : align == G3dAlignRight ? startX - width : startX;
    // DrawGlyph moves both coordinates under a rotation, so each line sets them again; lines step
    // straight down whatever the angle.
    c.textY = y;
    for (char glyph : line) DrawGlyph(c, uint8_t(glyph));
    y += LineHeight(c);
  }
  c.textX = startX;
  c.textY = y;
  End();
}

// Simple 2D drawing through the renderer driver: lines, filled and framed rectangles,
// textured quads, texture blits and text in a G3DFONT font, each in a drawing context (clip
// window, colour, depth, rotation, font, text position and layout). One default context
// exists; others start as copies of it.
//
// The driver's calls, with the signatures our drivers export:
//   int32_t g3dSetRenderTarget(int32_t target)   the previous target (0 = the screen)
//   int32_t g3dSetCullMode(int32_t mode)         the previous mode (0 = none)
//   void    g3dClipWindow(int32_t left, int32_t top, int32_t right, int32_t bottom)
//   void    g3dtSelectTexture(uint32_t id)        0 = untextured
//   int32_t g3dtGetTexInfo(uint32_t id, int32_t* width, int32_t* height)   0 = known
//   void    g3dDrawPrimitive(int32_t kind, const G3dVertex2D* vertices, int32_t count)
#pragma once

#include "links/loaders/g3dDriver.hpp"

#include <cstdint>
#include <string>
#include <vector>

// A font in memory: the glyphs' texture coordinates with registered texture ids, and the
// size in pixels each glyph's whole texture has.
struct G3dFont {
  struct Glyph {
    float left, top, right, bottom;
    uint32_t texture;
    int32_t textureWidth, textureHeight;
  };
  Glyph glyphs[256];
  int32_t height = 0; // of the last raster read
};

// One vertex as the driver takes it: screen position and depth, colour, texture position.
struct G3dVertex2D {
  float x, y, z;
  uint32_t argb;
  float u, v;
};
static_assert(sizeof(G3dVertex2D) == 24, "the driver's vertex layout");

enum G3dPrimitive : int32_t {
  G3dLines = 1, // pairs of vertices
  G3dQuad = 2,  // four vertices, a fan
};

// Text alignment flags: horizontal position of each line against the text position.
enum G3dTextFlags : uint32_t {
  G3dAlignLeft = 0,
  G3dAlignCenter = 1,
  G3dAlignRight = 2,
  G3dAlignMask = 3,
};

struct G3dContext2D {
  float clipLeft = 0, clipRight = 0, clipTop = 0, clipBottom = 0;
  uint32_t color = 0xFF000000;
  float depth = 0;
  float textX = 0, textY = 0;
  float angle = 0;
  float rotation[4] = {1, 0, 0, 1}; // x' = r0 x + r1 y, y' = r2 x + r3 y
  const G3dFont* font = nullptr;
  int32_t fontHeight = 0;
  float textScale = 1;
  float shadowX = 0, shadowY = 0;
  uint32_t shadowColor = 0xFF000000;
  uint32_t flags = G3dAlignLeft;
};

class G3dDraw2D {
public:
  explicit G3dDraw2D(const G3dDriver& driver) : _driver(driver) {}

  // The default context from the driver's screen size and depth range (settings 1, 2, 9
  // and 10): the whole screen, black, at the near depth.
  void Reset();
  G3dContext2D& Default() { return _default; }
  G3dContext2D NewContext() const { return _default; }
  int32_t ScreenWidth() const { return _width; }
  int32_t ScreenHeight() const { return _height; }

  // The first Begin saves render target and cull mode (the screen, no culling while
  // drawing); the last End puts them back. Every drawing call is inside its own pair.
  void Begin();
  void End();
  int32_t Nesting() const { return _nesting; }

  // Clamped to the screen; an empty rectangle stays empty.
  void SetClip(G3dContext2D& c, float left, float top, float right, float bottom) const;
  void ResetClip(G3dContext2D& c) const;
  // 0 the near depth, 1 the far depth.
  void SetDepth(G3dContext2D& c, float at) const;
  static void SetRotation(G3dContext2D& c, float radians);
  static void AddRotation(G3dContext2D& c, float radians);
  static void SetFont(G3dContext2D& c, const G3dFont* font);

  void DrawLine(const G3dContext2D& c, float x0, float y0, float x1, float y1);
  void FillClip(const G3dContext2D& c);
  // The texture over the quad (corners clockwise from top left) with their coordinates.
  void DrawQuad(const G3dContext2D& c, uint32_t texture, const float xy[8], const float uv[8]);
  void FrameRect(const G3dContext2D& c, float left, float top, float right, float bottom);
  // The whole texture at its size, its top left corner at the position.
  void Blit(const G3dContext2D& c, uint32_t texture, float x, float y);

  // Width of a glyph or a text in pixels at the context's scale (0 without a font); a
  // text's width is its widest line.
  float GlyphWidth(const G3dContext2D& c, uint8_t glyph) const;
  float TextWidth(const G3dContext2D& c, const char* text) const;
  float LineHeight(const G3dContext2D& c) const { return float(c.fontHeight) * c.textScale; }
  // The glyph at the text position, which moves on by its width along the rotation.
  void DrawGlyph(G3dContext2D& c, uint8_t glyph);
  // Lines at '\n'; a line too wide for the clip window breaks at its last blank that
  // fits. Each line placed by the alignment flags; a shadow first when it has an offset.
  // The text position ends at the start of the line below the text.
  void DrawText(G3dContext2D& c, const char* text);
  // The lines DrawText makes of the text.
  std::vector<std::string> LayOut(const G3dContext2D& c, const char* text) const;

private:
  void Clip(const G3dContext2D& c);
  void Draw(int32_t kind, const G3dVertex2D* vertices, int32_t count, uint32_t texture);
  void GlyphAt(const G3dContext2D& c, uint8_t glyph, float x, float y, uint32_t color);

  const G3dDriver& _driver;
  G3dContext2D _default;
  int32_t _width = 0, _height = 0;
  float _near = 0, _far = 1;
  int32_t _nesting = 0;
  int32_t _savedTarget = 0, _savedCull = 0;
};

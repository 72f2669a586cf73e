// The background images of a view: CTextureMapping, a texture placed on a screen
// quadrilateral whose corners are tied to texture coordinates, and CTexMapList, the five
// images of one view. The view (shell/view) owns the list and edits the images with the
// mouse, the keyboard and its menu; the arithmetic it uses on top of these lives in
// backgroundImages.hpp.
//
// The corners are window pixels (floats), the texture coordinates whole texture pixels;
// the model positions of the corners are kept for the view, so that an image follows the
// camera. A drag (a corner drag or a rotation) is pending until EndDrag: its outline
// follows PreviewCorners while the corners stay.
//
// Image files are read through a loader that the editor installs (InstallTextureImageLoader
// of document/drawing, over the raster image library); without one LoadTexture loads
// nothing and the caller tells the user. SetImageSize gives a mapping an image's size
// without pixels, which everything but drawing the texture needs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TexPoint
{
  float x = 0, y = 0;
};

// A homogeneous model point.
struct TexPoint4
{
  float x = 0, y = 0, z = 0, w = 1;
};

// The pixels of a background image: rows top first, each pixel an "ARGB8888" value
// (alpha in the top byte); an "RGB888" image is opaque whatever its top bytes hold.
struct TexImage
{
  int32_t width = 0, height = 0;
  std::string format = "ARGB8888";
  std::vector<uint32_t> pixels;

  // 4 for "ARGB8888", 3 for "RGB888", 0 for any other format.
  int32_t BytesPerPixel() const;
  // The texel at a column and row, each taken modulo the size (negative values wrap to
  // the end).
  uint32_t Texel(int32_t column, int32_t row) const;
};

// Reads an image file into "ARGB8888" pixels; none when it cannot be read.
using TexImageLoader = std::unique_ptr<TexImage> (*)(const char *path);

// Blends every pixel over the checker of 8 x 8 squares (grey 128 where bit 3 of the row and
// of the column differ, else 112): each colour c := (c x a + g x (255 - a)) >> 8, alpha kept.
void BlendOverChecker(TexImage &image);

class CTextureMapping
{
public:
  // The loader LoadTexture reads files with (null: none); whether there is one.
  static void SetImageLoader(TexImageLoader loader);
  static bool CanLoadImages();

  // The handles of an image: none, the corners 0 to 3, or the whole image.
  enum Handle : int32_t
  {
    NoHandle = -1,
    WholeImage = 5,
  };
  enum DragMode : int32_t
  {
    DragNone = 0,
    DragCorner = 1,
    DragRotate = 2,
  };

  // Corners (10, 10), (20, 10), (20, 20), (10, 20), no image, no flag, no drag.
  CTextureMapping();
  virtual ~CTextureMapping() = default;

  TexPoint _corners[4];
  TexPoint _referenceCorners[4];
  int32_t _u[4] = {};
  int32_t _v[4] = {};
  // The image's size; 0 x 0 while there is none.
  int32_t _imageWidth = 0, _imageHeight = 0;
  std::string _name;
  int32_t _anchorX = 0, _anchorY = 0;
  int32_t _dragMode = DragNone;
  // The dragged corner, or the angle in hundredths of a degree.
  int32_t _dragValue = 0;
  TexPoint4 _positions[4];
  TexPoint4 _referencePositions[4];
  // The view's selected handle.
  int32_t _handle = NoHandle;
  bool _gray = false;
  bool _hidden = false;
  bool _showTransparent = false;
  bool _fast = false;
  // The too-large message was shown since the last drawing that succeeded.
  bool _tooLargeShown = false;
  // The pixels, when an image was loaded or set (SetImageSize keeps only a size).
  std::unique_ptr<TexImage> _image;

  bool HasImage() const { return _imageWidth > 0 && _imageHeight > 0; }
  // Takes an image of that size (0 x 0: none); with one, the texture coordinates become
  // its extent: u (0, W', W', 0), v (0, 0, H', H'), W' and H' the size times 0.999999,
  // rounded.
  void SetImageSize(int32_t width, int32_t height);
  // The texture coordinates of the image's extent, as after loading; without an image
  // nothing changes.
  void ResetTextureCoordinates();
  // Takes the image (none: no image) with its size and texture coordinates and hands the
  // previous one back.
  std::unique_ptr<TexImage> SetImage(std::unique_ptr<TexImage> image);
  // Loads the image file, blends it over the checker and keeps it under the name. False
  // when it was not loaded: the image is gone and the name stays.
  bool LoadTexture(const char *path, const char *name);
  // The image and its name are released.
  void ReleaseTexture();

  void SetCorner(int32_t i, float x, float y);
  // Moves the corner opposite i so that the quadrilateral stays a parallelogram: it
  // becomes m + (m - corner i), m the middle of the two neighbours of i.
  void KeepParallelogram(int32_t i);
  // Every corner moves by the point minus the drag anchor; the anchor follows.
  void MoveBy(int32_t x, int32_t y);
  void SetDragAnchor(int32_t x, int32_t y) { _anchorX = x, _anchorY = y; }
  void Offset(float dx, float dy);
  // The keyboard's stretch: the first corner right of and below the centre (corner 2
  // when none is) dragged by (dx, dy), rounded, and the drag finished.
  void StretchCorner(float dx, float dy);
  // Pending drags: the corner i to the point (every corner scaled about the opposite
  // one), or a turn by the angle (degrees) about the point.
  void BeginCornerDrag(int32_t x, int32_t y, int32_t corner);
  void BeginRotate(int32_t x, int32_t y, float degrees);
  // The corners as a pending drag shows them (whole pixels).
  void PreviewCorners(int32_t x[4], int32_t y[4]) const;
  // The corners take the preview; the drag ends.
  void EndDrag();
  // The mean of the corners, truncated to whole pixels.
  void GetCentre(int32_t &x, int32_t &y) const;

  // The nearest finite corner when it lies within 4 pixels in x and in y, else -1 (also
  // when corner 0 is not finite).
  int32_t HitCorner(int32_t x, int32_t y) const;
  // Whether the point lies inside the quadrilateral (a point on an edge does not).
  bool HitTest(int32_t x, int32_t y) const;

  // The corners and positions copied to the reference, and swapped back with it (an undo
  // of the last edit that can itself be undone).
  void StoreReference();
  void RestoreReference();

  // Texture coordinates. The mirrors need an image (u := W - u, v := H - v). Turning to
  // the left gives corners 0 to 3 the coordinates of corners 1, 2, 3, 0; to the right
  // those of corners 3, 0, 1, 2.
  void MirrorU();
  void MirrorV();
  void RotateUVLeft();
  void RotateUVRight();
  // With an image: corners 0 and 1 stay; corners 3 and 2 lie on the edge 0-1 turned a
  // quarter turn, scaled by height / width.
  void CorrectAspect();

  // Places the image so that the face's first three vertices (screen points s, texture
  // coordinates u, v relative to the image) show their texture: the unit square of
  // texture space goes to the corners, and with an image its extent to the texture
  // coordinates. False, and nothing changes, when the three texture points are on one line.
  bool SetFromFace(const TexPoint s[3], const float u[3], const float v[3]);
  // The texture coordinates (relative to the image) of a screen point through the
  // quadrilateral. False without an image or when edges 0-1 and 3-2 both have no length.
  bool MapPoint(float x, float y, float &u, float &v) const;
};

// The five images of a view. A new image takes the slot created longest ago (a free one
// first); the list deletes its images.
class CTexMapList
{
public:
  static constexpr int32_t SlotCount = 5;

  CTexMapList() = default;
  virtual ~CTexMapList();
  CTexMapList(const CTexMapList &) = delete;
  CTexMapList &operator=(const CTexMapList &) = delete;

  // A new image in the slot with the smallest creation stamp (free slots have 0; the
  // first of equal ones); the image it held is deleted.
  CTextureMapping *NewMapping();
  // Deletes the image and frees its slot.
  void Remove(CTextureMapping *mapping);
  // Going round the slots from the one after the last found (one index for the whole
  // program), the first image that contains the point; null when none does.
  CTextureMapping *FindNextHit(int32_t x, int32_t y);
  bool HitAny(int32_t x, int32_t y) const;
  int32_t Count() const;
  // The next filled slot's image after the given one's slot (the first for null); null
  // past the last slot or for an image not in the list.
  CTextureMapping *GetNext(const CTextureMapping *mapping) const;
  void SetFastDraw(bool fast);
  CTextureMapping *At(int32_t slot) const { return _slots[slot]; }
  // The slot of the image, -1 when it is not in the list.
  int32_t SlotOf(const CTextureMapping *mapping) const;

private:
  CTextureMapping *_slots[SlotCount] = {};
  int32_t _stamps[SlotCount] = {};
  int32_t _counter = 0;
  static inline int32_t _lastFound = 0;
};

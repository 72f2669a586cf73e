// The background images of a view: corners, texture coordinates, pending drags, hit
// tests, the mapping from a face and back to texture coordinates, and the list of five.
#include "document/view/textureMapping.hpp"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace
{
// Keeps the background images of a view as quadrilaterals on the screen whose four corners carry
// texture coordinates, and owns up to five of them in a list. Setting an image sets its size, and
// the size resets the texture coordinates, so edits of those coordinates have to come afterwards.
// A drag takes two steps: a Begin call records mode, anchor and value, PreviewCorners works out
// the outline from the unchanged corners, and EndDrag writes it back. Corners run round the
// outline, so i and i + 2 are opposite and & 3 wraps an index. The image loader and the last slot
// found are shared by the whole program.
constexpr double Pi = 3.14159265358979323846;

// One loader serves all mappings; while it is null, LoadTexture drops the present image and
// returns false.
TexImageLoader GImageLoader = nullptr;

// Halves go up, for negative values too: 2.5 gives 3 and -2.5 gives -2, so a shift by whole pixels
// does not change the rounding.
int32_t RoundPixel(float value) { return int32_t(std::floor(value + 0.5f)); }

// Where the lines through a along da and through b along db meet; false when they run
// (nearly) parallel.
bool Intersect(TexPoint a, TexPoint da, TexPoint b, TexPoint db, TexPoint &at)
{
  // The cross product is zero for parallel directions but also grows with their lengths, so very
  // short directions fall under the limit as well.
  float cross = da.x * db.y - da.y * db.x;
  if (std::fabs(cross) < 0.00001f)
    return false;
  // Crossing a + t da = b + s db with db removes s. With a = (0, 0), da = (1, 0), b = (3, -1), db
  // = (0, 1), cross is 1 and t is 3, so the lines meet at (3, 0).
  float t = ((b.x - a.x) * db.y - (b.y - a.y) * db.x) / cross;
  at = TexPoint{a.x + da.x * t, a.y + da.y * t};
  return true;
}

TexPoint Minus(TexPoint a, TexPoint b) { return TexPoint{a.x - b.x, a.y - b.y}; }

// The position of q along a to b, on the axis where b - a is longer; 0 for a = b.
float PositionAlong(TexPoint a, TexPoint b, TexPoint q)
{
  // The point q is taken to lie on the line already, so either axis would give the same fraction;
  // the longer one avoids a tiny divisor. For a = (0, 0), b = (2, 8), q = (1, 4) the y axis gives
  // 4 / 8 = 0.5. The result is not limited to 0 to 1.
  float dx = b.x - a.x, dy = b.y - a.y;
  if (std::fabs(dy) > std::fabs(dx))
    return (q.y - a.y) / dy;
  return dx != 0 ? (q.x - a.x) / dx : 0.0f;
}
} // namespace

int32_t TexImage::BytesPerPixel() const
{
  return format == "ARGB8888" ? 4 : format == "RGB888" ? 3 : 0;
}

uint32_t TexImage::Texel(int32_t column, int32_t row) const
{
  // The remainder keeps the sign of the dividend: with width 4, column -1 gives -1 and the
  // correction makes it 3. The image must not be empty, as a zero size cannot divide.
  int32_t c = column % width, r = row % height;
  if (c < 0) c += width;
  if (r < 0) r += height;
  uint32_t texel = pixels[size_t(r) * size_t(width) + size_t(c)];
  return BytesPerPixel() == 3 ? texel | 0xFF000000u : texel;
}

void BlendOverChecker(TexImage &image)
{
  for (int32_t r = 0; r < image.height; ++r)
  {
    uint32_t *row = image.pixels.data() + size_t(r) * size_t(image.width);
    for (int32_t c = 0; c < image.width; ++c)
    {
      uint32_t p = row[c], a = p >> 24, g = ((r ^ c) & 8) ? 128 : 112;
      // Alpha is carried over while each colour byte is mixed: 200 with alpha 128 over grey 112
      // gives (200 * 128 + 112 * 128) >> 8 = 156.
      uint32_t out = p & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8)
        // The checker weighs 256 - alpha, so that a fully transparent texel shows its grey
        // exactly (255 - alpha would give 111 and 127); opaque texels come out alike.
        out |= ((((p >> shift) & 0xFF) * a + g * (256 - a)) >> 8) << shift;
      row[c] = out;
    }
  }
}

void CTextureMapping::SetImageLoader(TexImageLoader loader) { GImageLoader = loader; }

bool CTextureMapping::CanLoadImages() { return GImageLoader != nullptr; }

CTextureMapping::CTextureMapping()
{
  const float start[4][2] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  for (int i = 0; i < 4; ++i)
    _corners[i] = TexPoint{start[i][0], start[i][1]};
  // With the reference equal to the corners, a RestoreReference before the first StoreReference
  // brings back this starting square rather than zeros.
  for (int i = 0; i < 4; ++i)
    _referenceCorners[i] = _corners[i];
}

void CTextureMapping::SetImageSize(int32_t width, int32_t height)
{
  // One bad dimension clears both, so a half-set size cannot occur here.
  if (width <= 0 || height <= 0)
    width = height = 0;
  // Pixels of another size no longer belong to the mapping.
  if (_image && (_image->width != width || _image->height != height))
    _image.reset();
  // The size is stored first because the reset reads it. With a size of 0 x 0 the reset does
  // nothing, so the old texture coordinates outlive a removed image.
  _imageWidth = width, _imageHeight = height;
  ResetTextureCoordinates();
}

void CTextureMapping::ResetTextureCoordinates()
{
  if (!HasImage())
    return;
  // The factor shows only in huge images: 1024 becomes 1023.998976 and rounds back to 1024, and it
  // takes more than half a million pixels to come out one less.
  int32_t w = int32_t(std::lround(double(_imageWidth) * 0.999999));
  int32_t h = int32_t(std::lround(double(_imageHeight) * 0.999999));
  const int32_t u[4] = {0, w, w, 0}, v[4] = {0, 0, h, h};
  for (int i = 0; i < 4; ++i)
    _u[i] = u[i], _v[i] = v[i];
}

std::unique_ptr<TexImage> CTextureMapping::SetImage(std::unique_ptr<TexImage> image)
{
  // A pixel count that does not fit the size is treated as no image, since Texel indexes by width
  // and height without a bounds check.
  if (image && (image->width <= 0 || image->height <= 0 ||
                image->pixels.size() != size_t(image->width) * size_t(image->height)))
    image.reset();
  // The swap has to come before SetImageSize, which compares the stored pixels with the new size
  // and would drop the old ones. Afterwards the argument holds the previous image for the caller.
  std::swap(image, _image);
  SetImageSize(_image ? _image->width : 0, _image ? _image->height : 0);
  return image;
}

bool CTextureMapping::LoadTexture(const char *path, const char *name)
{
  std::unique_ptr<TexImage> image = GImageLoader && path ? GImageLoader(path) : nullptr;
  if (!image)
  {
    SetImage(nullptr);
    return false;
  }
  // The blend rewrites the pixels in place, so it is done once per loaded image; a second pass
  // would mix the checker in again.
  if (image->BytesPerPixel() == 4) BlendOverChecker(*image);
  SetImage(std::move(image));
  if (!_image) return false;
  _name = name ? name : "";
  return true;
}

void CTextureMapping::ReleaseTexture()
{
  SetImage(nullptr);
  _name.clear();
}

void CTextureMapping::SetCorner(int32_t i, float x, float y)
{
  if (i >= 0 && i < 4)
    _corners[i] = TexPoint{x, y};
}

void CTextureMapping::KeepParallelogram(int32_t i)
{
  if (i < 0 || i >= 4)
    return;
  // The sum of the two neighbours minus corner i is the opposite corner: with neighbours (20, 10)
  // and (10, 20), corner 0 at (5, 5) puts corner 2 at (25, 25).
  const TexPoint &a = _corners[(i + 1) & 3], &b = _corners[(i + 3) & 3], &p = _corners[i];
  _corners[(i + 2) & 3] = TexPoint{a.x + b.x - p.x, a.y + b.y - p.y};
}

void CTextureMapping::MoveBy(int32_t x, int32_t y)
{
  Offset(float(x - _anchorX), float(y - _anchorY));
  // Moving the anchor along makes each call add only its own step: from anchor 100, calls with 103
  // and 105 move by 3 and then 2.
  _anchorX = x, _anchorY = y;
}

void CTextureMapping::Offset(float dx, float dy)
{
  for (TexPoint &c : _corners)
    c.x += dx, c.y += dy;
}

// Runs a complete corner drag in one call, so the other corners scale and round as they do with
// the mouse. It replaces a pending drag and its anchor.
void CTextureMapping::StretchCorner(float dx, float dy)
{
  int32_t cx, cy;
  GetCentre(cx, cy);
  int32_t corner = 2;
  for (int32_t i = 0; i < 4; ++i)
    if (_corners[i].x > float(cx) && _corners[i].y > float(cy))
    {
      corner = i;
      break;
    }
  BeginCornerDrag(RoundPixel(_corners[corner].x + dx), RoundPixel(_corners[corner].y + dy), corner);
  EndDrag();
}

void CTextureMapping::BeginCornerDrag(int32_t x, int32_t y, int32_t corner)
{
  _dragMode = DragCorner;
  _anchorX = x, _anchorY = y;
  _dragValue = corner & 3;
}

void CTextureMapping::BeginRotate(int32_t x, int32_t y, float degrees)
{
  _dragMode = DragRotate;
  _anchorX = x, _anchorY = y;
  // The fraction beyond hundredths is cut off; PreviewCorners divides by 100 again.
  _dragValue = int32_t(degrees * 100);
}

void CTextureMapping::PreviewCorners(int32_t x[4], int32_t y[4]) const
{
  // The drag works on rounded corners. Without a drag the rounded corners are the result, so
  // EndDrag then merely rounds them.
  for (int i = 0; i < 4; ++i)
    x[i] = RoundPixel(_corners[i].x), y[i] = RoundPixel(_corners[i].y);
  if (_dragMode == DragCorner)
  {
    // Scaled about the opposite corner so that the dragged one lands on the anchor; an
    // axis on which the two coincide is left as it is.
    int32_t dragged = _dragValue & 3, opposite = (dragged + 2) & 3;
    // Both corners are read before the loop, which overwrites these same array elements as it
    // goes.
    double ox = x[opposite], oy = y[opposite];
    double cx = x[dragged], cy = y[dragged];
    for (int i = 0; i < 4; ++i)
    {
      // With the opposite corner at 10, the dragged one at 20 and the anchor at 40, the factor is
      // 3: a corner at 15 goes to 25 and the dragged one to 40. An anchor beyond the opposite
      // corner makes the factor negative and mirrors the outline.
      if (cx != ox)
        x[i] = int32_t(std::floor(ox + (_anchorX - ox) / (cx - ox) * (x[i] - ox) + 0.5));
      if (cy != oy)
        y[i] = int32_t(std::floor(oy + (_anchorY - oy) / (cy - oy) * (y[i] - oy) + 0.5));
    }
  }
  else if (_dragMode == DragRotate)
  {
    // Window y grows downward, so a positive angle turns clockwise on the screen: at 90 degrees a
    // point 10 right of the anchor goes to 10 below it.
    double t = _dragValue / 100.0 * Pi / 180.0, c = std::cos(t), s = std::sin(t);
    for (int i = 0; i < 4; ++i)
    {
      double dx = x[i] - _anchorX, dy = y[i] - _anchorY;
      x[i] = int32_t(std::floor(c * dx - s * dy + _anchorX + 0.5));
      y[i] = int32_t(std::floor(s * dx + c * dy + _anchorY + 0.5));
    }
  }
}

void CTextureMapping::EndDrag()
{
  int32_t x[4], y[4];
  PreviewCorners(x, y);
  for (int i = 0; i < 4; ++i)
    _corners[i] = TexPoint{float(x[i]), float(y[i])};
  // Cleared last, because PreviewCorners reads the mode to know what to apply.
  _dragMode = DragNone;
}

void CTextureMapping::GetCentre(int32_t &x, int32_t &y) const
{
  float sx = 0, sy = 0;
  for (const TexPoint &c : _corners)
    sx += c.x, sy += c.y;
  x = int32_t(sx * 0.25f), y = int32_t(sy * 0.25f);
}

int32_t CTextureMapping::HitCorner(int32_t x, int32_t y) const
{
  auto finite = [](const TexPoint &p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  if (!finite(_corners[0]))
    return -1;
  int32_t best = -1;
  int64_t bestDistance = 0;
  for (int32_t i = 0; i < 4; ++i)
  {
    // For a cursor within a window, the limit keeps the differences near 1e9 and the sum of their
    // squares near 2e18, which fits int64_t.
    if (!finite(_corners[i]) || std::fabs(_corners[i].x) > 1e9f || std::fabs(_corners[i].y) > 1e9f)
      continue;
    int64_t dx = int64_t(_corners[i].x - float(x)), dy = int64_t(_corners[i].y - float(y));
    int64_t distance = dx * dx + dy * dy;
    if (best < 0 || distance < bestDistance)
      best = i, bestDistance = distance;
  }
  if (best < 0)
    return -1;
  // The nearest corner is chosen first and then tested against a square box. The conversion cuts
  // the fraction, so a corner 4.9 pixels away still counts as 4.
  int64_t dx = int64_t(_corners[best].x - float(x)), dy = int64_t(_corners[best].y - float(y));
  return std::llabs(dx) <= 4 && std::llabs(dy) <= 4 ? best : -1;
}

bool CTextureMapping::HitTest(int32_t x, int32_t y) const
{
  // The point must lie on the same side of all four edges, whichever way the corners run round.
  // For the starting square and (15, 15) the first edge gives 10 * 5 - 0 * 5 = 50, and the other
  // three give 50 too.
  int sign = 0;
  for (int i = 0; i < 4; ++i)
  {
    const TexPoint &a = _corners[i], &b = _corners[(i + 1) & 3];
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
      return false;
    // An edge shorter than a pixel on both axes truncates to nothing and gives side 0, so a
    // collapsed outline contains no point.
    double dx = std::trunc(double(b.x) - a.x), dy = std::trunc(double(b.y) - a.y);
    double side = std::trunc(dx * (y - double(a.y))) - std::trunc(dy * (x - double(a.x)));
    int s = side > 0 ? 1 : side < 0 ? -1 : 0;
    if (s == 0 || (sign != 0 && s != sign))
      return false;
    sign = s;
  }
  return true;
}

void CTextureMapping::StoreReference()
{
  for (int i = 0; i < 4; ++i)
    _referenceCorners[i] = _corners[i], _referencePositions[i] = _positions[i];
}

void CTextureMapping::RestoreReference()
{
  for (int i = 0; i < 4; ++i)
  {
    // Only corners and positions are exchanged; mirrored or turned texture coordinates stay as
    // they are.
    std::swap(_corners[i], _referenceCorners[i]);
    std::swap(_positions[i], _referencePositions[i]);
  }
}

void CTextureMapping::MirrorU()
{
  // Without an image the size is 0 and the coordinates would change sign. With width 100, (0, 100,
  // 100, 0) becomes (100, 0, 0, 100), and a second call undoes it.
  if (HasImage())
    for (int32_t &u : _u)
      u = _imageWidth - u;
}

void CTextureMapping::MirrorV()
{
  if (HasImage())
    for (int32_t &v : _v)
      v = _imageHeight - v;
}

void CTextureMapping::RotateUVLeft()
{
  // Corner 0 is saved because the loop overwrites it first; going upward, each source is read
  // before it is replaced.
  int32_t u = _u[0], v = _v[0];
  for (int i = 0; i < 3; ++i)
    _u[i] = _u[i + 1], _v[i] = _v[i + 1];
  _u[3] = u, _v[3] = v;
}

void CTextureMapping::RotateUVRight()
{
  int32_t u = _u[3], v = _v[3];
  // Going downward here matters: upward, the pair of corner 0 would be copied into every corner.
  for (int i = 3; i > 0; --i)
    _u[i] = _u[i - 1], _v[i] = _v[i - 1];
  _u[0] = u, _v[0] = v;
}

void CTextureMapping::CorrectAspect()
{
  if (!HasImage())
    return;
  float e = float(_imageHeight) / float(_imageWidth);
  TexPoint d = Minus(_corners[1], _corners[0]);
  // A quarter turn takes (dx, dy) to (-dy, dx). For an edge (100, 0) and an image 200 wide and 100
  // high, e is 0.5 and turn is (0, 50), so corner 3 lies 50 pixels below corner 0.
  TexPoint turn{-d.y * e, d.x * e};
  _corners[3] = TexPoint{_corners[0].x + turn.x, _corners[0].y + turn.y};
  _corners[2] = TexPoint{_corners[1].x + turn.x, _corners[1].y + turn.y};
}

bool CTextureMapping::SetFromFace(const TexPoint s[3], const float u[3], const float v[3])
{
  // A maps the face's parameters (a, b) to texture space, B the same parameters to the
  // screen: the corners are B(inverse(A)(corner of the unit square)).
  double a00 = double(u[1]) - u[0], a01 = double(v[1]) - v[0];
  double a10 = double(u[2]) - u[0], a11 = double(v[2]) - v[0];
  double det = a00 * a11 - a01 * a10;
  // A NaN passes the first comparison, so the second test is needed to reject it.
  if (std::fabs(det) < 1e-12 || !std::isfinite(det))
    return false;
  const double square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Collected aside and copied once all four are finite, so a failure leaves the mapping
  // unchanged.
  TexPoint corners[4];
  for (int i = 0; i < 4; ++i)
  {
    // (p - t0) = (a, b) A, solved for the row vector (a, b).
    double px = square[i][0] - u[0], py = square[i][1] - v[0];
    // With texture points (0, 0), (0.5, 0), (0, 0.5), det is 0.25 and the square's corner (1, 1)
    // gives a = b = 2: two lengths along each of the face's screen edges from s[0].
    double a = (px * a11 - py * a10) / det;
    double b = (py * a00 - px * a01) / det;
    corners[i] = TexPoint{float(s[0].x + a * (double(s[1].x) - s[0].x) + b * (double(s[2].x) - s[0].x)),
                          float(s[0].y + a * (double(s[1].y) - s[0].y) + b * (double(s[2].y) - s[0].y))};
    if (!std::isfinite(corners[i].x) || !std::isfinite(corners[i].y))
      return false;
  }
  for (int i = 0; i < 4; ++i)
    _corners[i] = corners[i];
  if (HasImage())
  {
    const int32_t uu[4] = {0, _imageWidth, _imageWidth, 0}, vv[4] = {0, 0, _imageHeight, _imageHeight};
    for (int i = 0; i < 4; ++i)
      _u[i] = uu[i], _v[i] = vv[i];
  }
  return true;
}

bool CTextureMapping::MapPoint(float x, float y, float &u, float &v) const
{
  if (!HasImage())
    return false;
  const TexPoint *c = _corners;
  TexPoint p{x, y}, vanishing;
  // The line through p and the meeting point of edges 0-1 and 3-2 is cut with edges 1-2 and 3-0;
  // the coordinates are interpolated along those two edges and then between the cuts.
  TexPoint d01 = Minus(c[1], c[0]), d32 = Minus(c[2], c[3]);
  if (!Intersect(c[0], d01, c[3], d32, vanishing))
  {
    bool zero01 = d01.x == 0 && d01.y == 0, zero32 = d32.x == 0 && d32.y == 0;
    if (zero01 && zero32)
      return false;
    // The line through p runs along those edges.
    TexPoint along = zero01 ? d32 : Minus(c[0], c[1]);
    // Parallel edges have no meeting point, so a second point in their direction stands in for it.
    vanishing = TexPoint{p.x + along.x, p.y + along.y};
  }
  TexPoint through = Minus(vanishing, p);
  TexPoint q1, q2;
  // If the line runs parallel to the edge, its first corner is taken and the position along it
  // becomes 0.
  if (!Intersect(p, through, c[1], Minus(c[2], c[1]), q1))
    q1 = c[1];
  if (!Intersect(p, through, c[3], Minus(c[0], c[3]), q2))
    q2 = c[3];
  // For the starting square, a 100 x 100 image and p = (12, 15), the cuts are (20, 15) and (10,
  // 15), so t1 = t2 = 0.5 and t3 = 0.8. That gives u = (100 - 80) / 100 = 0.2 and v = 0.5.
  float t1 = PositionAlong(c[1], c[2], q1), t2 = PositionAlong(c[3], c[0], q2), t3 = PositionAlong(q1, q2, p);
  float u1 = _u[1] + t1 * float(_u[2] - _u[1]), v1 = _v[1] + t1 * float(_v[2] - _v[1]);
  float u2 = _u[3] + t2 * float(_u[0] - _u[3]), v2 = _v[3] + t2 * float(_v[0] - _v[3]);
  u = (u1 + t3 * (u2 - u1)) / float(_imageWidth);
  v = (v1 + t3 * (v2 - v1)) / float(_imageHeight);
  return std::isfinite(u) && std::isfinite(v);
}

// ---------------------------------------------------------------------------------------

CTexMapList::~CTexMapList()
{
  for (CTextureMapping *&mapping : _slots)
  {
    delete mapping;
    mapping = nullptr;
  }
}

CTextureMapping *CTexMapList::NewMapping()
{
  int32_t slot = 0;
  for (int32_t i = 1; i < SlotCount; ++i)
    if (_stamps[i] < _stamps[slot])
      slot = i;
  // Pointers still held to the evicted image are invalid from here on.
  delete _slots[slot];
  _slots[slot] = new CTextureMapping;
  // Stamps start at 1, so a free slot with its 0 is taken before a filled one.
  _stamps[slot] = ++_counter;
  return _slots[slot];
}

void CTexMapList::Remove(CTextureMapping *mapping)
{
  int32_t slot = SlotOf(mapping);
  if (slot >= 0)
    _slots[slot] = nullptr, _stamps[slot] = 0;
  // An image that is not in the list is deleted too, and null does nothing.
  delete mapping;
}

int32_t CTexMapList::SlotOf(const CTextureMapping *mapping) const
{
  for (int32_t i = 0; mapping && i < SlotCount; ++i)
    if (_slots[i] == mapping)
      return i;
  return -1;
}

CTextureMapping *CTexMapList::FindNextHit(int32_t x, int32_t y)
{
  for (int32_t step = 1; step <= SlotCount; ++step)
  {
    // After slot 3 the order is 4, 0, 1, 2, 3. The last found slot comes last, so overlapping
    // images take turns and a single one is found again.
    int32_t slot = (_lastFound + step) % SlotCount;
    if (_slots[slot] && _slots[slot]->HitTest(x, y))
    {
      _lastFound = slot;
      return _slots[slot];
    }
  }
  return nullptr;
}

bool CTexMapList::HitAny(int32_t x, int32_t y) const
{
  for (const CTextureMapping *mapping : _slots)
    if (mapping && mapping->HitTest(x, y))
      return true;
  return false;
}

int32_t CTexMapList::Count() const
{
  int32_t count = 0;
  for (const CTextureMapping *mapping : _slots)
    count += mapping != nullptr;
  return count;
}

CTextureMapping *CTexMapList::GetNext(const CTextureMapping *mapping) const
{
  // To walk the list, start with null and pass each result back in. Fetch the next image before
  // removing the current one, which has no slot afterwards.
  int32_t from = 0;
  if (mapping)
  {
    int32_t slot = SlotOf(mapping);
    if (slot < 0)
      return nullptr;
    from = slot + 1;
  }
  for (int32_t i = from; i < SlotCount; ++i)
    if (_slots[i])
      return _slots[i];
  return nullptr;
}

// Images created later start with the flag off until this is called again.
void CTexMapList::SetFastDraw(bool fast)
{
  for (CTextureMapping *mapping : _slots)
    if (mapping)
      mapping->_fast = fast;
}

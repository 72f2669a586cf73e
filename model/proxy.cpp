/*
 * Stores placed models in a level as ordinary geometry and reads them back. CreateProxy adds a
 * triangle with a named selection over it, and GetProxyTransform recovers the placement from the
 * triangle's side lengths, so the two must agree on the proportions of the legs. MakeProxyName and
 * ProxyNameToPath convert between a model path and a selection name, and the searches over the
 * named selections recognise a proxy by IsProxyName alone. These share one prefix buffer: changing
 * it once proxies exist can leave their names unrecognised.
 */
#include "model/proxy.hpp"

#include "base/Strings/asciiCase.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace
{
constexpr size_t PrefixCapacity = 64;
// Set once at start-up, before any proxy operation.
constinit char GProxyPrefix[PrefixCapacity] = "proxy:";

// Three digits keep the suffix at four characters, which the size sums in MakeProxyName and
// SaveProxySelection count on.
constexpr int32_t MaxProxyIndex = 999;
} // namespace

const char *GetProxyPrefix() { return GProxyPrefix; }

// A prefix longer than 63 characters is cut to fit the buffer with its zero; null gives an empty
// prefix, with which IsProxyName accepts every name.
void SetProxyPrefix(const char *prefix)
{
  std::snprintf(GProxyPrefix, sizeof GProxyPrefix, "%s", prefix ? prefix : "");
}

bool IsProxyName(const char *name)
{
  // A name shorter than the prefix stops at its own zero, which differs from the prefix character
  // there, so nothing past its end is read.
  for (const char *p = GProxyPrefix; *p; ++p, ++name)
    if (ToLowerAscii(*p) != ToLowerAscii(*name)) return false;
  return true;
}

int32_t MakeProxyName(const char *path, char out[], int32_t index, int32_t size)
{
  if (index < 0 || index > MaxProxyIndex) return 0;
  size_t prefix = std::strlen(GProxyPrefix);
  // A path with directories gets a leading backslash unless it has one: "a\b.p3d" becomes
  // "proxy:\a\b.001", while a bare "b.p3d" becomes "proxy:b.001".
  size_t slash = std::strchr(path, '\\') && path[0] != '\\' ? 1 : 0;
  size_t stem = size_t(Pathname::GetExtensionFromPath(path) - path);
  // strlen(path) + 3 leaves room for ".NNN" and the zero only in place of an extension
  // of two or more characters; a path without one needs the exact count.
  size_t need = std::max(prefix + slash + std::strlen(path) + 3, prefix + slash + stem + 5);
  // The size asked for can exceed the exact one: "b.p3d" needs max(6 + 0 + 5 + 3, 6 + 0 + 1 + 5) =
  // 14, though "proxy:b.001" takes 12 with its zero. Callers should not take the result for the
  // string's length.
  if (need > size_t(std::max(size, 0))) return int32_t(need);
  std::snprintf(out, need, "%s%s%.*s.%03d", GProxyPrefix, slash ? "\\" : "", int(stem), path, int(index));
  return int32_t(need);
}

void ProxyNameToPath(char out[], const char *name)
{
  const char *path = IsProxyName(name) ? name + std::strlen(GProxyPrefix) : name;
  // memmove lets out and name be the same buffer, where the path shifts down over the prefix.
  std::memmove(out, path, std::strlen(path) + 1);
  if (char *dot = std::strrchr(out, '.')) *dot = 0;
}

void ProxyNameToPathname(const char *name, const Pathname &base, Pathname &out)
{
  std::string path(std::strlen(name) + 1, '\0');
  ProxyNameToPath(path.data(), name);
  out = Pathname(path.c_str(), base);
}

void FaceT::GetProxyTransform(Matrix4P &out, bool noScale) const
{
  // A face of fewer than three vertices encodes no direction: the proxy stands unturned
  // at its first vertex (at the origin when it has none).
  if (N() < 3)
  {
    out.SetIdentity();
    out.SetPosition(N() > 0 ? Position(0) : Vector3P(0, 0, 0));
    return;
  }
  // The corners are relabelled until ab <= ac <= bc, whatever order the face lists them in. Then a
  // is the corner opposite the longest side, the short leg a-b gives the direction and the scale,
  // and the long leg a-c gives up. For CreateProxy's unscaled triangle the squares start as 4, 1
  // and 5; the first exchange makes them 1, 4 and 5, and the scale is 1.
  Vector3P a = Position(0), b = Position(1), c = Position(2);
  float ab = (b - a).SquareSize(), ac = (c - a).SquareSize(), bc = (c - b).SquareSize();
  // Only strict comparisons exchange, so legs of equal length keep the vertex order.
  if (ac < ab) std::swap(b, c), std::swap(ab, ac);
  if (bc < ab) std::swap(a, c), std::swap(ab, bc);
  if (bc < ac) std::swap(a, b), std::swap(ac, bc);
  Matrix3P orientation;
  orientation.SetDirectionAndUp(b - a, c - a);
  if (!noScale) orientation.ScaleInPlace(std::sqrt(ab));
  out.SetOrientation(orientation);
  out.SetPosition(a);
}

// With a null out it only counts, so a caller can size its array first and call again. The
// pointers are borrowed: _namedSel keeps the selections.
int32_t ObjectData::EnumProxies(NamedSelection **out)
{
  int32_t n = 0;
  for (auto &named : _namedSel)
    if (named && IsProxyName(named->Name()))
    {
      if (out) out[n] = named.get();
      ++n;
    }
  return n;
}

int32_t ObjectData::EnumProxies(const NamedSelection **out) const
{
  int32_t n = 0;
  for (const auto &named : _namedSel)
    if (named && IsProxyName(named->Name()))
    {
      if (out) out[n] = named.get();
      ++n;
    }
  return n;
}

bool ObjectData::SaveProxySelection(const char *path, const Selection *sel)
{
  // The 6 covers a possible leading backslash, ".NNN" and the zero, the worst case being a path
  // without an extension.
  int32_t size = int32_t(std::strlen(path) + std::strlen(GProxyPrefix) + 6);
  std::string name(size_t(size), '\0');
  // Every index of the path may be taken: MakeProxyName knows no name after 999.
  for (int32_t index = 1; index <= MaxProxyIndex; ++index)
  {
    if (MakeProxyName(path, name.data(), index, size) > size) return false;
    // The first free index wins, so a number released by a deleted proxy is used again.
    if (FindNamedSel(name.c_str()) < 0) return SaveNamedSel(name.c_str(), sel);
  }
  return false;
}

bool ObjectData::CreateProxy(const char *path, const Vector3P *position, const Matrix3P *orientation)
{
  int32_t face = NewFace();
  int32_t first = ReservePoints(3);
  FaceRecord &record = _faces[face];
  record.n = 3;
  for (int32_t k = 0; k < 3; ++k) record.vs[k] = FaceVertex{first + k, 0};

  Vector3P origin = position ? *position : VZeroP;
  Vector3P up = orientation ? orientation->Up() : Vector3P(0, 1, 0);
  Vector3P direction = orientation ? orientation->Direction() : Vector3P(0, 0, 1);
  _points[first] = PointRecord(origin, PointProxy);
  // The up leg is twice the direction leg, so the sides measure 1, 2 and the root of 5. Legs of
  // equal length would leave GetProxyTransform unable to tell direction from up.
  _points[first + 1] = PointRecord(origin + up * 2, PointProxy);
  _points[first + 2] = PointRecord(origin + direction, PointProxy);
  // The new vertices name normal 0, so one must exist.
  if (_normals.Size() == 0) NewNormal();

  Selection sel(this);
  for (int32_t k = 0; k < 3; ++k) sel.SetPointSelected(first + k, true);
  sel.SetFaceFlag(face, 1);
  if (!SaveProxySelection(path, &sel)) return false;
  UseSelection(0, sel);
  return true;
}

bool ObjectData::CreateProxyFromMatrix(const Matrix4P &m, const char *path)
{
  return CreateProxy(path, &m.Position(), &m.Orientation());
}

// The scale lengthens both legs alike: at 3 they measure 3 and 6, and GetProxyTransform reads back
// the root of 9.
bool ObjectData::CreateProxyAtScale(const Vector3P &position, const char *path, float scale)
{
  Matrix3P orientation;
  orientation.SetScale(scale, scale, scale);
  return CreateProxy(path, &position, &orientation);
}

void ObjectData::EnumProxyFiles(const char *root, const ObjectData &level, BTree<ProxyFileItem> &collector)
{
  for (const auto &named : level._namedSel)
  {
    if (!named || !IsProxyName(named->Name())) continue;
    std::string path(std::strlen(named->Name()) + 1, '\0');
    ProxyNameToPath(path.data(), named->Name());
    // Drops the bytes after the shortened path's zero; otherwise ".p3d" would be appended behind
    // an embedded zero and lost to c_str().
    path.resize(std::strlen(path.c_str()));
    if (root)
    {
      // One leading backslash is dropped because root is expected to bring its own separator:
      // "C:\data\" and "\a\b" give "C:\data\a\b.p3d".
      size_t skip = path.compare(0, 1, "\\") == 0 ? 1 : 0;
      path = std::string(root) + path.substr(skip) + ".p3d";
    }
    ProxyFileItem item;
    item.path = RString(path.c_str());
    collector.Insert(item);
  }
}

int32_t ObjectData::FirstFaceOfNamedSel(const char *name) const
{
  int32_t slot = FindNamedSel(name);
  return slot < 0 ? -1 : FirstSelectedFace(_namedSel[slot].get());
}

int32_t ObjectData::FirstSelectedFace(const Selection *sel) const
{
  if (!sel) return -1;
  for (int32_t f = 0; f < NFaces(); ++f)
    if (sel->FaceSelected(f)) return f;
  return -1;
}

// Adds to what out already holds, taking only the lowest-numbered face of each proxy selection; a
// proxy without faces adds none.
void ObjectData::SelectAllProxies(Selection &out) const
{
  for (const auto &named : _namedSel)
  {
    if (!named || !IsProxyName(named->Name())) continue;
    int32_t face = FirstSelectedFace(named.get());
    if (face >= 0) out.SetFaceFlag(face, 1);
  }
  out.SelectPointsFromFaces();
}

NamedSelection *ObjectData::GetShownProxies()
{
  NamedSelection *shown = GetNamedSelByName(ShownProxiesName);
  if (shown) shown->Validate();
  return shown;
}

void ObjectData::ShowSelectedProxies(bool show)
{
  // Works on a copy, since the stored selection is deleted before the new one is saved under the
  // same name.
  Selection shown(this);
  if (const NamedSelection *old = GetNamedSelByName(ShownProxiesName))
  {
    shown.Weights() = old->Weights();
    shown.FaceFlags() = old->FaceFlags();
    shown.Validate();
  }
  if (show)
  {
    AutoArray<const NamedSelection *> proxies;
    proxies.Resize(EnumProxies(static_cast<const NamedSelection **>(nullptr)));
    EnumProxies(proxies.Data());
    for (int32_t f = 0; f < NFaces(); ++f)
    {
      if (!_selected.FaceSelected(f)) continue;
      bool inProxy = std::any_of(proxies.begin(), proxies.end(),
                                 [f](const NamedSelection *proxy) { return proxy->FaceSelected(f); });
      if (!inProxy) continue;
      shown.SetFaceFlag(f, 1);
      const FaceRecord &face = _faces[f];
      for (int32_t k = 0; k < face.n; ++k) shown.SetPointSelected(face.vs[k].point, true);
    }
  }
  else
  {
    // Hiding needs no proxy test: clearing a face that was not shown changes nothing. Points are
    // cleared by their own selection, not through the selected faces.
    for (int32_t f = 0; f < NFaces(); ++f)
      if (_selected.FaceSelected(f)) shown.SetFaceFlag(f, 0);
    for (int32_t p = 0; p < NPoints(); ++p)
      if (_selected.PointSelected(p)) shown.SetPointWeight(p, 0);
  }
  DeleteNamedSel(ShownProxiesName);
  SaveNamedSel(ShownProxiesName, &shown);
}

// When several proxies hold the face, the one in the lowest slot is returned.
NamedSelection *ObjectData::FindProxyOfFace(int32_t face, bool onlyShown)
{
  if (onlyShown)
  {
    const NamedSelection *shown = GetNamedSelByName(ShownProxiesName);
    if (!shown || !shown->FaceSelected(face)) return nullptr;
  }
  for (auto &named : _namedSel)
    if (named && IsProxyName(named->Name()) && named->FaceSelected(face)) return named.get();
  return nullptr;
}

/*
 * Gives one face a single interface over two kinds of storage: a record inside a level, reached by
 * level and index, or a detached record taken from a shared pool. Reads and writes of points,
 * normals and flags go through Rec(), which prefers the detached record while there is one, so
 * binding to a level has to give that record back first. Texture coordinates take a separate path:
 * the level's UV sets when attached, id-keyed slots when detached. Vertex moves, geometry tests
 * and repairs are built on those accessors and so serve both kinds. Positions come from the
 * level's points even for a detached face, so a level must be bound before they are asked for.
 */
#include "model/faceT.hpp"
#include "model/pointJoins.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

// Detached records and their pool.

void DetachedFace::Init()
{
  // A record from the pool still holds its last user's data, so everything but _next is reset
  // here; the pool itself looks after that link.
  face = FaceRecord();
  for (auto &slot : _uv)
    for (auto &pair : slot) pair = UVPair{0, 0};
  for (auto &id : _uvIds) id = -1;
  for (bool &used : _uvUsed) used = false;
  _activeId = 0;
}

namespace
{
// Ids from files may be negative: their home slot is still one of the 11.
int32_t HomeSlot(int32_t id)
{
  // The remainder keeps the sign of id: -3 % 11 is -3, which becomes slot 8.
  int32_t home = id % DetachedFace::UVSlots;
  return home < 0 ? home + DetachedFace::UVSlots : home;
}
} // namespace

// Looks through all 11 slots instead of stopping at a free one, and trusts _uvUsed before the id,
// since -1 can be a stored id as well as the mark of a free slot.
int32_t DetachedFace::FindSlot(int32_t id) const
{
  int32_t home = HomeSlot(id);
  for (int32_t k = 0; k < UVSlots; ++k)
  {
    int32_t slot = (home + k) % UVSlots;
    if (_uvUsed[slot] && _uvIds[slot] == id) return slot;
  }
  return -1;
}

// With id 3 in slot 3, id 14 also has home 3 and gets slot 4 if that is free. When all 11 are
// taken, the home slot changes its id but keeps the old pairs until the caller writes new ones.
int32_t DetachedFace::ClaimSlot(int32_t id)
{
  int32_t home = HomeSlot(id);
  int32_t firstFree = -1;
  for (int32_t k = 0; k < UVSlots; ++k)
  {
    int32_t slot = (home + k) % UVSlots;
    if (_uvUsed[slot] && _uvIds[slot] == id) return slot;
    // The free slot is only remembered, because the id itself may still turn up further along the
    // probe.
    if (!_uvUsed[slot] && firstFree < 0) firstFree = slot;
  }
  int32_t slot = firstFree >= 0 ? firstFree : home;
  _uvIds[slot] = id;
  _uvUsed[slot] = true;
  return slot;
}

// The lock covers just the unlinking. From then on the record belongs to this caller alone, so it
// is allocated or reset without holding up other threads.
DetachedFace *FacePool::Alloc()
{
  DetachedFace *face;
  {
    std::lock_guard<std::mutex> hold(_lock);
    face = _free;
    if (face) _free = face->_next;
  }
  if (!face) face = new DetachedFace;
  face->Init();
  face->_next = nullptr;
  return face;
}

// Keeps or deletes by a countdown: with _keep at 0 the record is deleted and the count set to 10,
// so the next ten releases are kept for reuse and the one after them is deleted again.
void FacePool::Free(DetachedFace *face)
{
  // The names are let go before the record is queued, so a waiting record does not keep texture or
  // material texts alive.
  face->face.texture.Release();
  face->face.material.Release();
  {
    std::lock_guard<std::mutex> hold(_lock);
    if (_keep > 0)
    {
      face->_next = _free;
      _free = face;
      --_keep;
      return;
    }
    _keep = 10;
  }
  delete face;
}

// Takes the whole list in one step under the lock and deletes it outside. The link has to be read
// before its record is deleted.
void FacePool::Clear()
{
  DetachedFace *list;
  {
    std::lock_guard<std::mutex> hold(_lock);
    list = std::exchange(_free, nullptr);
  }
  while (DetachedFace *face = list)
  {
    list = face->_next;
    delete face;
  }
}

// Binding.

FaceT::FaceT(const FaceT &source) { *this = source; }

// The result is a detached copy even when the source is attached, so changing it leaves the
// source's level alone. A face that already has a level keeps it; otherwise it takes the source's.
// The source must be detached or bound to a valid face.
FaceT &FaceT::operator=(const FaceT &source)
{
  // Releasing first would hand back the very record that is about to be copied.
  if (this == &source) return *this;
  Release();
  if (!_object) _object = source._object;
  _index = -1;
  _detached = GFacePool.Alloc();
  if (source._detached)
  {
    // The assignment copies the whole struct, pool link included, so this record's own link is
    // kept aside and put back.
    DetachedFace *next = _detached->_next;
    *_detached = *source._detached;
    _detached->_next = next;
  }
  else
  {
    LoadFrom(*source._object, source._index);
  }
  return *this;
}

FaceT::~FaceT()
{
  Release();
  _index = -1;
}

void FaceT::Release()
{
  if (!_detached) return;
  GFacePool.Free(_detached);
  _detached = nullptr;
}

void FaceT::InitDetached(ObjectData *level)
{
  Release();
  _object = level;
  _index = -1;
  _detached = GFacePool.Alloc();
}

// The detached record must go first: while it exists, Rec() would go on using it instead of the
// level's face.
void FaceT::Attach(ObjectData *level, int32_t index)
{
  Release();
  _object = level;
  _index = index;
}

// Unlike Attach, this does not release a detached record; the caller must not have one. The level
// grows by one face.
void FaceT::AttachNew(ObjectData *level)
{
  DiagAssert(!_detached);
  _object = level;
  _index = level->NewFace();
}

// Needs a detached record in place. Slots are claimed on top of those already in use, and a level
// with more than 11 sets makes later ids take over home slots.
void FaceT::LoadFrom(const ObjectData &level, int32_t index)
{
  _detached->face = level._faces[index];
  for (const auto &set : level._uvSets)
  {
    int32_t slot = _detached->ClaimSlot(set->GetId());
    for (int32_t j = 0; j < 4; ++j) _detached->_uv[slot][j] = set->GetUV(j, index);
  }
}

// Texture coordinates.

UVPair FaceT::GetUV(int32_t i) const
{
  // Even a read may claim a slot for the active id; in a freshly reset record its pairs are 0, 0.
  if (_detached) return _detached->_uv[_detached->ClaimSlot(_detached->_activeId)][i];
  const UVSet *set = _object->GetActiveUVSet();
  return set ? set->GetUV(i, _index) : UVPair{0, 0};
}

void FaceT::SetUV(int32_t i, float u, float v)
{
  if (_detached)
  {
    _detached->_uv[_detached->ClaimSlot(_detached->_activeId)][i] = UVPair{u, v};
    return;
  }
  UVSet *set = _object->GetActiveUVSet();
  // A write needs somewhere to go, so a level without an active set gets one here, while GetUV
  // just answers 0, 0.
  if (!set) set = _object->AddUVSet(-1);
  set->SetUV(i, _index, UVPair{u, v});
}

void FaceT::SetU(int32_t i, float u) { SetUV(i, u, GetV(i)); }
void FaceT::SetV(int32_t i, float v) { SetUV(i, GetU(i), v); }

// Vertex moves.

void FaceT::GetVertexData(int32_t i, VertexData &data) const
{
  data.point = GetPoint(i);
  data.normal = GetNormal(i);
  // The caller may pass a record that was used before; its old pairs must not mix with the new
  // ones.
  data.uvs.Resize(0);
  if (_detached)
  {
    for (int32_t slot = 0; slot < DetachedFace::UVSlots; ++slot)
      if (_detached->_uvUsed[slot])
      {
        const UVPair &pair = _detached->_uv[slot][i];
        data.uvs.Add(VertexUV{_detached->_uvIds[slot], pair.u, pair.v});
      }
    return;
  }
  for (const auto &set : _object->_uvSets)
  {
    UVPair pair = set->GetUV(i, _index);
    data.uvs.Add(VertexUV{set->GetId(), pair.u, pair.v});
  }
}

// Coordinates are matched by set id, not by position. An id the face lacks gets a slot or a new
// set, and sets the data does not mention keep their old pair.
void FaceT::SetVertexData(const VertexData &data, int32_t i)
{
  SetPoint(i, data.point);
  SetNormal(i, data.normal);
  for (const VertexUV &uv : data.uvs)
  {
    if (_detached)
    {
      _detached->_uv[_detached->ClaimSlot(uv.id)][i] = UVPair{uv.u, uv.v};
      continue;
    }
    _object->UVSetOfId(uv.id)->SetUV(i, _index, UVPair{uv.u, uv.v});
  }
}

// Vertex i is the destination and j the source, as in CopyVertexTo, where i belongs to the other
// face.
void FaceT::CopyVertex(int32_t i, int32_t j)
{
  VertexData data;
  GetVertexData(j, data);
  SetVertexData(data, i);
}

void FaceT::CopyVertexTo(FaceT &other, int32_t i, int32_t j) const
{
  VertexData data;
  GetVertexData(j, data);
  other.SetVertexData(data, i);
}

void FaceT::SwapVertices(int32_t i, int32_t j)
{
  // A face of a level whose sets have distinct ids swaps in place: each set's two pairs
  // change places, as the general form below leaves them. Sets that share an id (a file
  // may hold such) keep the general form's order of writes.
  if (!_detached)
  {
    const auto &sets = _object->_uvSets;
    bool distinct = true;
    for (int32_t s = 1; distinct && s < sets.Size(); ++s)
      for (int32_t t = 0; distinct && t < s; ++t) distinct = sets[s]->GetId() != sets[t]->GetId();
    if (distinct)
    {
      FaceRecord &face = Rec();
      std::swap(face.vs[i].point, face.vs[j].point);
      std::swap(face.vs[i].normal, face.vs[j].normal);
      for (const auto &set : sets)
      {
        const UVPair first = set->GetUV(i, _index), second = set->GetUV(j, _index);
        set->SetUV(i, _index, second);
        set->SetUV(j, _index, first);
      }
      return;
    }
  }
  // Both vertices are read in full before either is written, otherwise the second would receive
  // its own data back.
  VertexData a, b;
  GetVertexData(i, a);
  GetVertexData(j, b);
  SetVertexData(b, i);
  SetVertexData(a, j);
}

// Turns the winding round, which flips the side the normal points to: 0 1 2 3 becomes 3 2 1 0, and
// 0 1 2 becomes 2 1 0 with the middle vertex in place.
void FaceT::Reverse()
{
  if (N() == 4)
  {
    SwapVertices(0, 3);
    SwapVertices(1, 2);
  }
  else if (N() == 3)
  {
    SwapVertices(0, 2);
  }
  else if (N() == 2)
  {
    SwapVertices(0, 1);
  }
}

void FaceT::RotateTriangleLeft()
{
  // A quad turns its first three vertices and keeps the fourth; a line or a single
  // point has no third vertex to take the place of its second.
  if (N() < 3) return;
  // A B C becomes B A C, then B C A.
  SwapVertices(0, 1);
  SwapVertices(1, 2);
}

int32_t FaceT::VertexDataSize() const
{
  if (_detached) return DetachedVertexDataSize;
  // Point, normal and the closing word take 12 bytes together and each set another 12, so two sets
  // need 36.
  return 12 * (_object->NUVSets() + 1);
}

namespace
{
// Which pair the next quad flip swaps. One per thread, not one for the process as the
// face pool is: the viewer's thread and scripts flip quads beside the user interface,
// and a command that flips quads puts back the toggle it saw before each re-run, which
// another thread's flips must not move meanwhile.
thread_local bool GQuadFlipToggle = false;
} // namespace

bool FaceT::QuadFlipToggle() { return GQuadFlipToggle; }
void FaceT::SetQuadFlipToggle(bool toggle) { GQuadFlipToggle = toggle; }

// From a false toggle, repeated calls turn A B C D into A B D C, A D B C, A D C B, A C D B, A C B
// D and back to A B C D. Each call depends on the toggle the last one left on this thread.
void FaceT::AlternateQuadFlip()
{
  if (N() != 4) return;
  bool was = GQuadFlipToggle;
  GQuadFlipToggle = !was;
  if (!was)
    SwapVertices(2, 3);
  else
    SwapVertices(1, 2);
}

// Picks the vertex order with the shortest outline, which is the one whose edges do not cross in a
// flat convex quad. The trials run on a detached copy, so the level's face changes only in the
// last loop.
void FaceT::FixQuadOrder()
{
  if (N() != 4) return;
  FaceT copy(*this);
  float best = 1e20f;
  int32_t bestFlips = 0;
  for (int32_t k = 0; k < 4; ++k)
  {
    float perimeter = copy.Perimeter();
    if (perimeter < best) best = perimeter, bestFlips = k;
    // Four trial flips leave the toggle as it was found, so the flips made on the real face below
    // repeat the same sequence. The first three orders already cover the three different outlines
    // of four points; the fourth is the first one backwards.
    copy.AlternateQuadFlip();
  }
  for (int32_t k = 0; k < bestFlips; ++k) AlternateQuadFlip();
}

// Scores how the level's faces run along this face's edges: +1 for the opposite direction, as in a
// consistent surface, -1 for the same one. Each edge scans the whole level.
void FaceT::OrientToNeighbours()
{
  int32_t n = N();
  int32_t s = 0;
  for (int32_t j = 0; j < n; ++j)
  {
    int32_t b = GetPoint((j + n - 1) % n), c = GetPoint(j);
    for (int32_t f = 0; f < _object->NFaces(); ++f)
    {
      FaceT face(_object, f);
      bool backward = face.ContainsEdge(c, b), forward = face.ContainsEdge(b, c);
      if (backward && !forward) ++s;
      if (forward && !backward) --s;
    }
  }
  // A face of the level meets itself in the scan and adds -n. Reversing would turn s into -(s +
  // 2n), so the smaller size wins. For a triangle with three well-wound neighbours s is 0 and it
  // stays; with three wound the other way s is -6, reversing gives 0, and it is turned.
  if (std::abs(s + 2 * n) < std::abs(s)) Reverse();
}

// Topology.

bool FaceT::ContainsNormal(int32_t k) const
{
  for (int32_t i = 0; i < N(); ++i)
    if (GetNormal(i) == k) return true;
  return false;
}

int32_t FaceT::FindPoint(int32_t p) const
{
  for (int32_t i = 0; i < N(); ++i)
    if (GetPoint(i) == p) return i;
  return -1;
}

// The edge has a direction, a followed by b, with the last vertex leading to the first: face 5 7 9
// contains 5 to 7 and 9 to 5, but not 7 to 5.
bool FaceT::ContainsEdge(int32_t a, int32_t b) const
{
  int32_t n = N();
  for (int32_t i = 0; i < n; ++i)
    if (GetPoint(i) == b && GetPoint((i + n - 1) % n) == a) return true;
  return false;
}

// Looks for the other face's edges run backwards, so two faces that pass along their common edge
// in the same direction are not neighbours here.
bool FaceT::IsNeighbour(const FaceT &other) const
{
  int32_t n = other.N();
  for (int32_t i = 0; i < n; ++i)
    if (ContainsEdge(other.GetPoint(i), other.GetPoint((i + n - 1) % n))) return true;
  return false;
}

// The edge is returned in this face's direction; a and b are left untouched when there is none.
bool FaceT::FindSharedEdge(const FaceT &other, int32_t &a, int32_t &b) const
{
  int32_t n = N();
  for (int32_t i = 0; i < n; ++i)
  {
    int32_t from = GetPoint((i + n - 1) % n), to = GetPoint(i);
    if (other.ContainsEdge(to, from))
    {
      a = from, b = to;
      return true;
    }
  }
  return false;
}

// The faces run the edge in opposite directions, so iPrev shares its point with k, and i with
// kPrev. For 1 2 3 and 3 2 4 the result is i = 2, iPrev = 1, kPrev = 0, k = 1. Only the first
// match is reported.
bool FaceT::FindSharedEdgeVertices(const FaceT &other, int32_t &i, int32_t &iPrev, int32_t &kPrev, int32_t &k) const
{
  int32_t n = N(), m = other.N();
  for (int32_t a = 0; a < n; ++a)
  {
    int32_t aPrev = (a + n - 1) % n;
    int32_t p = GetPoint(aPrev), q = GetPoint(a);
    for (int32_t b = 0; b < m; ++b)
    {
      int32_t bPrev = (b + m - 1) % m;
      if (other.GetPoint(bPrev) == q && other.GetPoint(b) == p)
      {
        i = a, iPrev = aPrev, kPrev = bPrev, k = b;
        return true;
      }
    }
  }
  return false;
}

// The weights are indexed by point, not by vertex, so the array must reach the highest point index
// the face uses.
int32_t FaceT::SumWeights(const uint8_t *weights) const
{
  int32_t sum = 0;
  for (int32_t i = 0; i < N(); ++i) sum += weights[GetPoint(i)];
  return sum;
}

// Geometry.

namespace
{
// Adds the cross product at each corner, so a bent quad gets a blend of its corners' directions.
// The result is not of unit length: a triangle gives the same vector three times, six times its
// area in all. Fewer than three vertices give zero.
template <class PositionOf>
Vector3P RawNormal(int32_t n, PositionOf position)
{
  Vector3P sum(0, 0, 0);
  for (int32_t j = 0; j < n; ++j)
  {
    const Vector3P &p = position((j + n - 1) % n), &c = position(j), &q = position((j + 1) % n);
    sum += (c - p).CrossProduct(q - p);
  }
  return sum;
}
} // namespace

void FaceT::CalculateRawNormal(Vector3P &out) const
{
  out = RawNormal(N(), [this](int32_t i) -> const Vector3P & { return Position(i); });
}

void FaceT::CalculateNormal(Vector3P &out) const
{
  CalculateRawNormal(out);
  out.Normalize();
}

void FaceT::CalculateNormalInPhase(Vector3P &out, const AnimationPhase &phase) const
{
  out = RawNormal(N(), [this, &phase](int32_t i) -> const Vector3P & {
    int32_t point = GetPoint(i);
    // A phase may hold fewer positions than the level has points; the rest use their position in
    // the level.
    return point < phase.Size() ? phase[point] : Position(i);
  });
  out.Normalize();
}

void FaceT::CalculateNormalAtVertex(Vector3P &out, int32_t j) const { CalculateCornerNormal(*_object, Rec(), j, out); }

// The plain result is as long as twice the area of the corner's triangle, so large corners weigh
// more when summed. With PointAngleWeighted on the point, the length is the corner's angle
// instead, about 1.57 for a right angle, whatever the edge lengths.
void CalculateCornerNormal(const ObjectData &level, const FaceRecord &face, int32_t j, Vector3P &out)
{
  int32_t n = face.n;
  // A line or a point spans no corner: no normal, and no angle to weigh it by.
  if (n < 3)
  {
    out = Vector3P(0, 0, 0);
    return;
  }
  auto position = [&](int32_t k) -> const Vector3P & { return level.Point(face.vs[k].point).Position(); };
  const Vector3P &c = position(j);
  Vector3P toNext = position((j + 1) % n) - c, toPrev = position((j + n - 1) % n) - c;
  out = toNext.CrossProduct(toPrev);
  if (level.Point(face.vs[j].point).flags & PointAngleWeighted)
  {
    // Rounding can carry the cosine of nearly parallel edges just past 1, where acos would give
    // NaN.
    float cosine = std::clamp(toNext.CosAngle(toPrev), -1.0f, 1.0f);
    out = out.Normalized() * std::acos(cosine);
  }
}

float FaceT::CalculateArea() const
{
  int32_t n = N();
  float sum = 0;
  for (int32_t j = 0; j < n; ++j)
  {
    const Vector3P &p = Position((j + n - 1) % n), &c = Position(j), &q = Position((j + 1) % n);
    sum += (c - p).CrossProduct(q - p).Size();
  }
  return sum * (1.0f / 6.0f);
}

// The outline is closed, so a two-vertex line counts its length twice.
float FaceT::Perimeter() const
{
  int32_t n = N();
  float sum = 0;
  for (int32_t j = 0; j < n; ++j) sum += (Position((j + 1) % n) - Position(j)).Size();
  return sum;
}

bool FaceT::IsPlanar() const
{
  int32_t n = N();
  Vector3P normal;
  CalculateNormal(normal);
  for (int32_t j = 0; j < n; ++j)
  {
    const Vector3P &p = Position((j + n - 1) % n), &c = Position(j), &q = Position((j + 1) % n);
    Vector3P corner = (c - p).CrossProduct(q - p).Normalized();
    // Both vectors have unit length, so a squared distance of 0.01 allows a corner to lean about
    // 5.7 degrees from the face's normal.
    if ((corner - normal).SquareSize() > 0.01f) return false;
  }
  return true;
}

bool PointInFrontOfPlane(const Vector3P &point, const Vector3P &normal, float d)
{
  float v = normal.Dot(point) + d;
  // The normal need not be of unit length: v grows with it, and comparing squares against its
  // squared length allows 0.001 units behind the plane at any scale.
  return v >= 0 || v * v < 1e-6f * normal.SquareSize();
}

// Here the tolerance applies to v itself, so a longer normal narrows it: with a normal of length
// 10, points count as on the plane only within 0.000001 units.
int32_t PointPlaneSide(const Vector3P &point, const Vector3P &normal, float d)
{
  float v = normal.Dot(point) + d;
  if (v > 0.00001f) return 1;
  if (v < -0.00001f) return -1;
  return 0;
}

void FaceT::Plane(Vector3P &normal, float &d) const
{
  CalculateRawNormal(normal);
  d = N() > 0 ? -normal.Dot(Position(0)) : 0;
}

bool FaceT::IsPointInFront(const Vector3P &point) const
{
  Vector3P normal;
  float d;
  Plane(normal, d);
  return PointInFrontOfPlane(point, normal, d);
}

bool FaceT::IsFaceInFront(const FaceT &other) const
{
  Vector3P normal;
  float d;
  Plane(normal, d);
  for (int32_t i = 0; i < other.N(); ++i)
    if (!PointInFrontOfPlane(other.Position(i), normal, d)) return false;
  return true;
}

// Returns 1 when the vertices reach only in front, 0 when only behind, and 2 when they lie on both
// sides or all within the tolerance.
int32_t FaceT::SideOfPlane(const Vector3P &normal, float d) const
{
  bool front = false, back = false;
  for (int32_t i = 0; i < N(); ++i)
  {
    int32_t side = PointPlaneSide(Position(i), normal, d);
    if (side > 0) front = true;
    if (side < 0) back = true;
  }
  if (front && !back) return 1;
  if (back && !front) return 0;
  return 2;
}

// Tells where the other face lies relative to this face's plane, not the reverse.
int32_t FaceT::SideOfFace(const FaceT &other) const
{
  Vector3P normal;
  float d;
  Plane(normal, d);
  return other.SideOfPlane(normal, d);
}

// When both views agree the answer is 3 (each behind the other), 4 (each in front) or 5 (neither
// decided). Otherwise 1 means the other face is in front and 0 that it is behind. This face's
// plane decides first; if it gives 2, the other's view is inverted, so b = 0 yields 1.
int32_t FaceT::Relation(const FaceT &other) const
{
  int32_t a = SideOfFace(other), b = other.SideOfFace(*this);
  if (a == b) return a + 3;
  if (a == 0) return 0;
  if (a == 1) return 1;
  return b == 0 ? 1 : 0;
}

// True means the face is sound, perhaps after a repair; false means it is degenerate. A negative
// tolerance turns off the distance test and leaves only equal point indices and distances that are
// not finite.
bool FaceT::CheckDegenerate(bool repair, float tolerance)
{
  if (N() != 3 && N() != 4) return false;
  Vector3P normal;
  CalculateNormal(normal);
  if (normal.SquareSize() < 0.00001f || !normal.IsFinite()) return false;
  for (int32_t j = 0; j < N(); ++j)
  {
    for (int32_t l = j + 1; l < N();)
    {
      float distance2 = (Position(l) - Position(j)).SquareSize();
      bool bad = GetPoint(j) == GetPoint(l) || (tolerance >= 0 && distance2 <= tolerance * tolerance) ||
                 !std::isfinite(distance2);
      if (!bad)
      {
        ++l;
        continue;
      }
      bool neighbours = l == j + 1 || (j == 0 && l == 3);
      if (!repair || N() != 4 || !neighbours) return false;
      // Dropping vertex l closes the gap with whole vertices, normals and coordinates included: 5
      // 7 7 9 becomes 5 7 9. Only a quad can lose a vertex, so a second bad pair fails, and the
      // face then stays a triangle.
      for (int32_t m = l; m < 3; ++m) CopyVertex(m, m + 1);
      SetN(3);
      // Vertex l is now the old next one: the pair is checked again.
    }
  }
  return true;
}

bool PointJoins::RemoveRepeatedPointIndices(int32_t *points, int32_t &n)
{
  // In 5 7 5 9 no two neighbours are equal, so the loop below would accept it; this test is what
  // refuses it.
  if (n == 4 && (points[2] == points[0] || points[3] == points[1])) return false;
  for (int32_t i = 0; i < n;)
  {
    // A single vertex repeats nothing.
    if (n < 2) return true;
    if (points[i] != points[(i + n - 1) % n])
    {
      ++i;
      continue;
    }
    if (n < 4) return false;
    // The index i stays where it is, because the entry moved into its place has not been compared
    // yet.
    for (int32_t m = i; m < n - 1; ++m) points[m] = points[m + 1];
    --n;
  }
  return true;
}

// The result is written back even on failure: 5 5 7 7 ends as the triangle 5 7 7 and returns
// false.
bool FaceT::RemoveRepeatedPoints()
{
  int32_t n = std::min(N(), 4), points[4];
  for (int32_t k = 0; k < n; ++k) points[k] = GetPoint(k);
  bool kept = PointJoins::RemoveRepeatedPointIndices(points, n);
  for (int32_t k = 0; k < n; ++k) SetPoint(k, points[k]);
  SetN(n);
  return kept;
}

// Texture-coordinate queries.

bool FaceT::HasDistinctUVs() const
{
  if (N() < 2) return false;
  UVPair first = GetUV(0);
  for (int32_t i = 1; i < N(); ++i)
  {
    UVPair pair = GetUV(i);
    if (std::fabs(pair.u - first.u) > 1e-10f || std::fabs(pair.v - first.v) > 1e-10f) return true;
  }
  return false;
}

bool FaceT::HasMatchingUVsOnSharedEdge(const FaceT &other) const
{
  int32_t i, iPrev, kPrev, k;
  if (!FindSharedEdgeVertices(other, i, iPrev, kPrev, k)) return false;
  // The pairs are compared crosswise, since the shared edge runs the other way in the other face.
  auto near = [](UVPair a, UVPair b) { return std::fabs(a.u - b.u) < 0.01f && std::fabs(a.v - b.v) < 0.01f; };
  return near(GetUV(iPrev), other.GetUV(k)) && near(GetUV(i), other.GetUV(kPrev));
}

// Moves the other face's coordinates so they meet this face's on the shared edge, provided both
// ends differ by the same, nearly whole offset. With 0.25 here and 2.25 there, du1 is -2 and is
// added to every vertex of the other face. A whole shift leaves a repeating texture looking the
// same.
bool FaceT::AlignNeighbourUVs(FaceT &other) const
{
  int32_t i, iPrev, kPrev, k;
  if (!FindSharedEdgeVertices(other, i, iPrev, kPrev, k)) return false;
  UVPair a1 = GetUV(iPrev), b1 = other.GetUV(k), a2 = GetUV(i), b2 = other.GetUV(kPrev);
  float du1 = a1.u - b1.u, dv1 = a1.v - b1.v, du2 = a2.u - b2.u, dv2 = a2.v - b2.v;
  if (std::fabs(du1 - du2) > 0.01f || std::fabs(dv1 - dv2) > 0.01f) return false;
  auto nearWhole = [](float x) {
    x = std::fabs(x);
    // Checks both directions, so 1.995 and 2.005 both count as 2.
    return x - std::floor(x) <= 0.01f || std::ceil(x) - x <= 0.01f;
  };
  if (!nearWhole(du1) || !nearWhole(dv1)) return false;
  for (int32_t j = 0; j < other.N(); ++j)
  {
    other.SetU(j, other.GetU(j) + du1);
    other.SetV(j, other.GetV(j) + dv1);
  }
  return true;
}

// Copying into a level.

namespace
{
// Writes the coordinates of every set of the source level's face into the set of the
// same id of the target level's face, creating sets that are missing. Goes set by set,
// so no set is lost however many the source has.
void CopyLevelUVs(const ObjectData &source, int32_t from, ObjectData &target, int32_t to)
{
  for (int32_t s = 0; s < source.NUVSets(); ++s)
  {
    const UVSet *set = source.GetUVSetAt(s);
    UVSet *into = target.UVSetOfId(set->GetId());
    UVPair pairs[4];
    for (int32_t j = 0; j < 4; ++j) set->GetUV(pairs[j], j, from);
    for (int32_t j = 0; j < 4; ++j) into->SetUV(j, to, pairs[j]);
  }
}
} // namespace

// Point and normal indices are copied as plain numbers, so they must mean the same in the target
// level, where face to must already exist.
void CopyFaceBetweenLevels(const ObjectData &source, int32_t from, ObjectData &target, int32_t to)
{
  if (&source == &target && from == to) return;
  target.Face(to) = source.Face(from);
  CopyLevelUVs(source, from, target, to);
}

void FaceT::CopyFaceToIndex(int32_t i) const
{
  if (!_detached)
  {
    CopyFaceBetweenLevels(*_object, _index, *_object, i);
    return;
  }
  FaceRecord &target = _object->Face(i);
  target = _detached->face;
  // Sets of the level that the record has no slot for keep the coordinates they had at this face.
  for (int32_t slot = 0; slot < DetachedFace::UVSlots; ++slot)
  {
    if (!_detached->_uvUsed[slot]) continue;
    UVSet *set = _object->UVSetOfId(_detached->_uvIds[slot]);
    for (int32_t j = 0; j < target.n && j < 4; ++j) set->SetUV(j, i, _detached->_uv[slot][j]);
  }
}

// The destination keeps its own kind and binding; only its content changes. Which route is taken
// depends on which of the two faces is detached and on whether they share a level.
void FaceT::CopyFaceTo(FaceT &other) const
{
  if (_detached && other._detached)
  {
    DetachedFace *next = other._detached->_next;
    *other._detached = *_detached;
    other._detached->_next = next;
    return;
  }
  if (!_detached && other._detached)
  {
    other.LoadFrom(*_object, _index);
    return;
  }
  if (!_detached && _object == other._object)
  {
    CopyFaceToIndex(other._index);
    return;
  }
  if (!_detached)
  {
    CopyFaceBetweenLevels(*_object, _index, *other._object, other._index);
    return;
  }
  // A detached face into a face of a level: the same as writing it at that index.
  FaceT into(*this);
  // The copy is detached, so it can be pointed at the other level without disturbing this face.
  into._object = other._object;
  into.CopyFaceToIndex(other._index);
}

bool IsFaceUsableForNormals(const FaceRecord &face)
{
  // Lines and points have no surface to take a normal from.
  if (face.n < 3) return false;
  // A quad passes even with a repeated point, as 5 7 7 9 still spans a triangle.
  if (face.n != 3) return true;
  int32_t a = face.vs[0].point, b = face.vs[1].point, c = face.vs[2].point;
  return a != b && b != c && a != c;
}

bool IsFaceUsableForNormals(const FaceT &face) { return IsFaceUsableForNormals(face.Rec()); }

#pragma once

#include "model/objectData.hpp"

#include <cstdint>
#include <mutex>

// A face record with texture coordinates of its own for up to 11 UV sets. A set id s
// lives in slot s mod 11 or, when another id holds that slot, in the next free slot
// after it (wrapping after 10).
struct DetachedFace
{
  static constexpr int32_t UVSlots = 11;

  FaceRecord face;
  UVPair _uv[UVSlots][4];
  // A free slot holds the id -1, but a file may store any id, -1 included: whether a
  // slot is taken is kept beside the id, so that no stored set loses its coordinates.
  int32_t _uvIds[UVSlots];
  bool _uvUsed[UVSlots];
  int32_t _activeId = 0;
  DetachedFace *_next = nullptr;

  void Init();
  // The slot that holds the id, -1 when it is absent.
  int32_t FindSlot(int32_t id) const;
  // The slot that holds the id, claiming one when it is absent: the first free slot
  // met from the home slot on, or the home slot itself when all are taken.
  int32_t ClaimSlot(int32_t id);
};

// Released detached records wait here for reuse. Threads that build faces at the same
// time (the user interface, the viewer's working thread, scripts) share the process's
// pool, so taking and giving back run under the pool's own lock.
class FacePool
{
  std::mutex _lock;
  DetachedFace *_free = nullptr;
  int32_t _keep = 0;

public:
  FacePool() = default;
  ~FacePool() { Clear(); }
  FacePool(const FacePool &) = delete;
  FacePool &operator=(const FacePool &) = delete;

  DetachedFace *Alloc();
  void Free(DetachedFace *face);
  void Clear();
};
// The process's pool, built among the program's start-up steps (model/startupStep88.inl);
// its records are freed when the program ends.
extern FacePool GFacePool;

// One texture coordinate pair of a vertex in the set with that id.
struct VertexUV
{
  int32_t id;
  float u, v;
};

// Everything a vertex carries: point, normal and its coordinates in every UV set. The
// sets of a common level fit in the record itself, so that moving a vertex within a face
// (a swap, a turn) touches no heap; more sets, whose number comes from files and is not
// bounded, go to the heap.
struct VertexData
{
  int32_t point = 0;
  int32_t normal = 0;
  AutoArray<VertexUV, MemAllocLocal<VertexUV, 32>> uvs;
};

// Reads and changes one face: attached to a face of a level, or detached with a record
// of its own whose indices refer to the points of its level.
class FaceT
{
  DetachedFace *_detached = nullptr;
  ObjectData *_object = nullptr;
  int32_t _index = -1;

public:
  // A detached face's vertex buffer: 100 words, room for every slot's triple.
  static constexpr int32_t DetachedVertexDataSize = 400;

  FaceT() = default;
  FaceT(ObjectData *level, int32_t index) { Attach(level, index); }
  FaceT(const FaceT &source);
  FaceT &operator=(const FaceT &source);
  ~FaceT();

  void InitDetached(ObjectData *level);
  void Attach(ObjectData *level, int32_t index);
  void AttachNew(ObjectData *level);

  bool IsDetached() const { return _detached != nullptr; }
  ObjectData *GetObject() const { return _object; }
  int32_t GetIndex() const { return _index; }

  int32_t N() const { return Rec().n; }
  void SetN(int32_t n) { Rec().n = n; }
  int32_t GetPoint(int32_t i) const { return Rec().vs[i].point; }
  void SetPoint(int32_t i, int32_t point) { Rec().vs[i].point = point; }
  int32_t GetNormal(int32_t i) const { return Rec().vs[i].normal; }
  void SetNormal(int32_t i, int32_t normal) { Rec().vs[i].normal = normal; }
  uint32_t GetFlags() const { return Rec().flags; }
  void SetFlags(uint32_t flags) { Rec().flags = flags; }
  void SetFlagsMasked(uint32_t mask, uint32_t value) { Rec().flags = (Rec().flags & ~mask) ^ value; }
  RString GetTexture() const { return Rec().texture.GetRString(); }
  RString GetMaterial() const { return Rec().material.GetRString(); }
  void SetTexture(const RString &name) { Rec().texture.SetBanked(name); }
  void SetMaterial(const RString &name) { Rec().material.SetBanked(name); }

  // Coordinates of vertex i in the accessor's set: the level's active set when attached,
  // the slot of the active id when detached.
  float GetU(int32_t i) const { return GetUV(i).u; }
  float GetV(int32_t i) const { return GetUV(i).v; }
  UVPair GetUV(int32_t i) const;
  void SetU(int32_t i, float u);
  void SetV(int32_t i, float v);
  void SetUV(int32_t i, float u, float v);

  void GetVertexData(int32_t i, VertexData &data) const;
  void SetVertexData(const VertexData &data, int32_t i);
  void CopyVertex(int32_t i, int32_t j);
  void CopyVertexTo(FaceT &other, int32_t i, int32_t j) const;
  void SwapVertices(int32_t i, int32_t j);
  void Reverse();
  void RotateTriangleLeft();
  // The size in bytes of a vertex's data as a buffer of 32-bit words (point, normal, a
  // triple of id, u and v per set, a closing -1): a detached face's fixed buffer, or
  // enough for every set of an attached face's level.
  int32_t VertexDataSize() const;
  void AlternateQuadFlip();
  void FixQuadOrder();
  // The flip toggle AlternateQuadFlip alternates on (one per thread): a command that
  // flips quads keeps it from its first run and puts it back before each re-run, so
  // undo, redo and replay flip the same way.
  static bool QuadFlipToggle();
  static void SetQuadFlipToggle(bool toggle);
  void OrientToNeighbours();

  bool ContainsPoint(int32_t p) const { return FindPoint(p) >= 0; }
  bool ContainsNormal(int32_t k) const;
  int32_t FindPoint(int32_t p) const;
  bool ContainsEdge(int32_t a, int32_t b) const;
  bool IsNeighbour(const FaceT &other) const;
  bool FindSharedEdge(const FaceT &other, int32_t &a, int32_t &b) const;
  bool FindSharedEdgeVertices(const FaceT &other, int32_t &i, int32_t &iPrev, int32_t &kPrev, int32_t &k) const;
  int32_t SumWeights(const uint8_t *weights) const;

  const Vector3P &Position(int32_t i) const { return _object->Point(GetPoint(i)).Position(); }
  void CalculateRawNormal(Vector3P &out) const;
  void CalculateNormal(Vector3P &out) const;
  void CalculateNormalInPhase(Vector3P &out, const AnimationPhase &phase) const;
  void CalculateNormalAtVertex(Vector3P &out, int32_t j) const;
  float CalculateArea() const;
  float Perimeter() const;
  bool IsPlanar() const;
  // The transform a proxy triangle encodes (proxy.cpp): the corner opposite the longest
  // edge is the position, the shortest leg gives the direction and its length the scale
  // (left out when noScale is set), the other leg the up side.
  void GetProxyTransform(Matrix4P &out, bool noScale) const;
  bool IsPointInFront(const Vector3P &point) const;
  bool IsFaceInFront(const FaceT &other) const;
  int32_t SideOfPlane(const Vector3P &normal, float d) const;
  int32_t SideOfFace(const FaceT &other) const;
  int32_t Relation(const FaceT &other) const;
  bool CheckDegenerate(bool repair, float tolerance);
  bool RemoveRepeatedPoints();

  bool HasDistinctUVs() const;
  bool HasMatchingUVsOnSharedEdge(const FaceT &other) const;
  bool AlignNeighbourUVs(FaceT &other) const;

  void CopyFaceToIndex(int32_t i) const;
  void CopyFaceTo(FaceT &other) const;

  FaceRecord &Rec() { return _detached ? _detached->face : _object->_faces[_index]; }
  const FaceRecord &Rec() const { return _detached ? _detached->face : _object->_faces[_index]; }

private:
  void Release();
  // Loads this detached record from face index of level, with every set of the level.
  void LoadFrom(const ObjectData &level, int32_t index);
  // The raw normal and plane offset d = -(n . P0) of this face.
  void Plane(Vector3P &normal, float &d) const;
};

// Face from of the source level becomes face to of the target: record and the
// coordinates of every set of the source, each into the target's set of the same id
// (created when missing).
void CopyFaceBetweenLevels(const ObjectData &source, int32_t from, ObjectData &target, int32_t to);

bool PointInFrontOfPlane(const Vector3P &point, const Vector3P &normal, float d);
int32_t PointPlaneSide(const Vector3P &point, const Vector3P &normal, float d);

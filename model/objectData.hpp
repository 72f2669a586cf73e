#pragma once

#include "base/Containers/autoArray.hpp"
#include "base/Math/math3dP.hpp"
#include "base/Strings/bankedRString.hpp"
#include "base/Types/refCount.hpp"
#include "model/edges.hpp"
#include "model/selection.hpp"
#include "model/uvSet.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class FaceT;
class ObjectData;
namespace ModelIo
{
class FaceNameCache;
} // namespace ModelIo
template <class Type>
class BTree;
struct ProxyFileItem;

// Point flag bits this library reads; the other bits belong to the editing tools and
// are carried unchanged.
constexpr uint32_t PointProxy = 0x1000000;
constexpr uint32_t PointKeepNormal = 0x2000000;
constexpr uint32_t PointAngleWeighted = 0x4000000;

// Face flag bits that choose how a face's normals are built.
constexpr uint32_t FaceNormalModeMask = 0x3000A7;
constexpr uint32_t FaceNormalToMidpoint = 0x20;
constexpr uint32_t FaceNormalFromOrigin = 0x80;
constexpr uint32_t FaceNormalFlat = 0x200000;
constexpr uint32_t FaceNormalReversed = 0x100000;

struct PointRecord : Vector3P
{
  uint32_t flags = 0;

  PointRecord() = default;
  PointRecord(const Vector3P &position, uint32_t f = 0) : Vector3P(position), flags(f) {}
  const Vector3P &Position() const { return *this; }
  void SetPosition(const Vector3P &position) { static_cast<Vector3P &>(*this) = position; }
};
static_assert(sizeof(PointRecord) == 16, "a point is stored as x, y, z and flags");

struct FaceVertex
{
  int32_t point = 0;
  int32_t normal = 0;
};

struct FaceRecord
{
  LockedRString texture;
  LockedRString material;
  int32_t n = 0;
  FaceVertex vs[4];
  uint32_t flags = 0;

  FaceRecord() = default;
  FaceRecord(const FaceRecord &source) = default;
  // Most faces of a level share their names: an equal name is not assigned again, which
  // saves the shared-string lock when faces move inside a level.
  FaceRecord &operator=(const FaceRecord &source)
  {
    if (texture != source.texture) texture = source.texture;
    if (material != source.material) material = source.material;
    n = source.n;
    for (int32_t k = 0; k < 4; ++k) vs[k] = source.vs[k];
    flags = source.flags;
    return *this;
  }
};

// A property is two fixed fields of 64 bytes; a text of 64 or more characters fills its
// field without a terminating zero. Each field is followed here by one more zero byte,
// so readers always get a terminated text of at most 64 characters.
struct NamedProperty
{
  static constexpr int32_t FieldSize = 64;
  char name[FieldSize + 1];
  char value[FieldSize + 1];
};

struct SharpEdge
{
  int32_t a, b;
  bool operator<(const SharpEdge &o) const { return a < o.a || (a == o.a && b < o.b); }
  bool operator==(const SharpEdge &o) const { return a == o.a && b == o.b; }
};

// A value per point of one level.
template <class Type>
class PointAttrib : public RefCount
{
protected:
  ObjectData *_owner = nullptr;
  AutoArray<Type> _values;

public:
  explicit PointAttrib(ObjectData *owner = nullptr) : _owner(owner) {}
  PointAttrib(const PointAttrib &source) = default;
  PointAttrib &operator=(const PointAttrib &source) = default;

  ObjectData *GetOwner() const { return _owner; }
  void SetOwner(ObjectData *owner) { _owner = owner; }
  // The larger of the owner's point count and n (n = -1: exactly the point count);
  // new values are zero.
  void Validate(int32_t n = -1);
  int32_t Size() const { return _values.Size(); }
  Type &operator[](int32_t i) { return _values[i]; }
  const Type &operator[](int32_t i) const { return _values[i]; }
  void RemovePoint(int32_t i) { _values.Delete(i); }
  // Value i moves to newIndex[i] for every value.
  void Permute(const int32_t *newIndex);
  AutoArray<Type> &Values() { return _values; }
  const AutoArray<Type> &Values() const { return _values; }

  // The file form: the values of every point as they lie in memory, little-endian
  // (levelTags.cpp). Write validates first; Read validates to at least n and reads n
  // values, false when the stream ended early.
  void Write(ModelIo::ByteWriter &out);
  bool Read(ModelIo::ByteReader &in, int32_t n);
};

// A position per point plus a time.
class AnimationPhase : public PointAttrib<Vector3P>
{
  float _time = 0;

public:
  explicit AnimationPhase(ObjectData *owner = nullptr) : PointAttrib<Vector3P>(owner) {}
  // Same owner and time; positions sized to the owner's point count.
  AnimationPhase(const AnimationPhase &source);
  AnimationPhase &operator=(const AnimationPhase &) = delete;

  float GetTime() const { return _time; }
  void SetTime(float time) { _time = time; }
  void Redefine(ObjectData *level);
  void ApplyTo(ObjectData *level);
  // Sized to the owner's point count (new positions zero); when the counts agree and are
  // not zero, the owner's current positions are copied in.
  void SetFromPoints();
};

// One editable level of a model: points, normals, faces of up to four vertices (three
// or four make a surface; files also carry lines and points, kept as they are) and
// everything kept per point and per face.
class ObjectData
{
public:
  static constexpr int32_t MaxNamedSel = 2048;
  static constexpr int32_t MaxNamedProp = 128;

private:
  friend class FaceT;
  friend class AnimationPhase;

  AutoArray<PointRecord> _points;
  AutoArray<Vector3P> _normals;
  AutoArray<FaceRecord> _faces;
  AutoArray<std::unique_ptr<UVSet>> _uvSets;
  bool _dirty = false;
  Selection _selected;
  Selection _hidden;
  Selection _locked;
  std::unique_ptr<NamedSelection> _namedSel[MaxNamedSel];
  // One past the last slot that has held a named selection since the slots were last
  // emptied: every walk over the level's selections stops there, so that appending a
  // point or a face does not look at all 2048 slots.
  int32_t _namedSelEnd = 0;
  std::unique_ptr<NamedProperty> _namedProp[MaxNamedProp];
  PointAttrib<float> _mass;
  // The level's file gave it a mass tag: it is written back whoever saves the level.
  bool _massFromFile = false;
  AutoArray<Ref<AnimationPhase>> _phases;
  AutoArray<SharpEdge> _sharpEdges;
  int32_t _currentPhase = -1;
  UVSet *_activeUVSet = nullptr;

public:
  ObjectData();
  ObjectData(const ObjectData &source);
  ObjectData &operator=(const ObjectData &source);
  ~ObjectData();

  void DoConstruct();
  void DoDestruct();
  void DoCopy(const ObjectData &source);
  static void CopyWithPhase(const ObjectData &source, ObjectData &target, int32_t phase);

  // Points, normals, faces.
  int32_t NPoints() const { return _points.Size(); }
  int32_t NFaces() const { return _faces.Size(); }
  int32_t NNormals() const { return _normals.Size(); }
  PointRecord &Point(int32_t i) { return _points[i]; }
  const PointRecord &Point(int32_t i) const { return _points[i]; }
  Vector3P &Normal(int32_t i) { return _normals[i]; }
  const Vector3P &Normal(int32_t i) const { return _normals[i]; }
  FaceRecord &Face(int32_t i) { return _faces[i]; }
  const FaceRecord &Face(int32_t i) const { return _faces[i]; }
  int32_t ReservePoints(int32_t n);
  // Room for pointCount points and faceCount faces (and their pairs in every UV set)
  // without adding any: a reader that knows its counts then fills the level without
  // moving it again.
  void ReserveCapacity(int32_t pointCount, int32_t faceCount);
  // Whether the level can take a command's whole result of points and faces more, asked
  // before anything is allocated, so that a refused command leaves the level as it was:
  // false, with the reason in `why` (the result named by `whose`, "The primitive's"),
  // when the counts would pass what a level can number, or when the new records (in every
  // selection, UV set and phase) would need more than availableBytes; 0 is the memory at
  // hand (Platform::AvailableMemory; a system that cannot tell sets no limit).
  [[nodiscard]] bool GrowthFits(int64_t points, int64_t faces, const char *whose, std::string &why,
                                uint64_t availableBytes = 0) const;
  PointRecord *NewPoint();
  int32_t ReserveFaces(int32_t n);
  int32_t NewFace() { return ReserveFaces(1); }
  Vector3P *NewNormal();
  int32_t AddNormal(const Vector3P &v) { return _normals.Add(v); }
  // Appends n normals for the caller to fill, in room made once; returns the first's index.
  int32_t ReserveNormals(int32_t n)
  {
    int32_t c = _normals.Size();
    if (_normals.MaxSize() < c + n) _normals.Realloc(c + n);
    _normals.Resize(c + n);
    return c;
  }

  // Named properties, names compared without case.
  const char *GetNamedProp(const char *name) const;
  bool SetNamedProp(const char *name, const char *value);
  bool DeleteNamedProp(const char *name);
  bool RenameNamedProp(const char *oldName, const char *newName);
  const char *GetNamedPropName(int32_t i) const;
  const char *GetNamedPropValue(int32_t i) const;

  // Mass.
  PointAttrib<float> &Mass() { return _mass; }
  const PointAttrib<float> &Mass() const { return _mass; }
  // True when the level's file carried mass, which its file form then keeps even where
  // the stack's writer asks for none; cleared where mass is dropped on purpose.
  bool HasMassFromFile() const { return _massFromFile; }
  void SetMassFromFile(bool fromFile) { _massFromFile = fromFile; }
  void SetSelectionMass(double total, bool keepTotal);
  double GetSelectedMass() const;
  double GetTotalMass() const;
  double GetMaxMass() const;
  void GetMassCentre(Vector3P &out, bool selectedOnly) const;

  // Animation phases.
  int32_t NAnimations() const { return _phases.Size(); }
  AnimationPhase *GetAnimation(int32_t i) const { return _phases[i].GetRef(); }
  int32_t CurrentAnimation() const { return _currentPhase; }
  int32_t NearestAnimation(float time) const;
  int32_t AnimationIndex(float time) const;
  bool AddAnimation(const AnimationPhase &phase);
  // The same in constant time for a phase later than the last one (by at least the 0.0001
  // that tells two times apart), for readers that add phases in time order to sorted
  // phases: a copy of source's positions at time; false, adding nothing, for any other time.
  bool AppendAnimation(const AnimationPhase &source, float time);
  bool SortAnimations();
  bool ChangeAnimationTime(float from, float to);
  bool DeleteAnimation(float time);
  void DeleteAllAnimations();
  void RedefineAnimation(int32_t i);
  void UseAnimation(int32_t i);

  // Sharp edges, sorted by (a, b) with a < b.
  int32_t NSharpEdges() const { return _sharpEdges.Size(); }
  const SharpEdge &GetSharpEdge(int32_t i) const { return _sharpEdges[i]; }
  bool EnumSharpEdges(int32_t &cursor, int32_t &a, int32_t &b) const;
  int32_t FindSharpEdge(int32_t a, int32_t b) const;
  void AddSharpEdge(int32_t a, int32_t b);
  // The same as AddSharpEdge for each pair in turn, in one sort (a linear merge when the
  // pairs come sorted): for the mesh tools that add thousands at once.
  void AddSharpEdges(const SharpEdge *edges, int32_t n);
  void RemoveSharpEdgeAB(int32_t a, int32_t b);
  void RemoveSharpEdge(int32_t i) { _sharpEdges.Delete(i); }
  void RemoveAllSharpEdges() { _sharpEdges.Clear(); }
  void SortSharpEdges();
  // The sharp edges as a point table: b in the list of a for every edge {a, b}, once, in
  // the order of the list. False when the memory for the table could not be had.
  bool GetSharpEdges(CEdges &table) const;

  bool IsDirty() const { return _dirty; }
  void ClearDirty() { _dirty = false; }
  void SetDirty() { _dirty = true; }

  // Selections.
  Selection *GetSelection() { return &_selected; }
  Selection *GetHidden() { return &_hidden; }
  Selection *GetLocked() { return &_locked; }
  const Selection *GetSelection() const { return &_selected; }
  const Selection *GetHidden() const { return &_hidden; }
  const Selection *GetLocked() const { return &_locked; }
  bool SaveNamedSel(const char *name, const Selection *sel = nullptr);
  bool UseNamedSel(const char *name, int32_t mode);
  void UseSelection(int32_t mode, const Selection &sel);
  bool DeleteNamedSel(const char *name);
  bool RenameNamedSel(const char *oldName, const char *newName);
  int32_t FindNamedSel(const char *name) const;
  const char *NamedSelName(int32_t i) const;
  NamedSelection *GetNamedSel(int32_t i) { return _namedSel[i].get(); }
  const NamedSelection *GetNamedSelConst(int32_t i) const { return _namedSel[i].get(); }
  NamedSelection *GetNamedSelByName(const char *name);
  void DeleteEmptyNamedSelections();

  int32_t CountSelectedPoints() const;
  int32_t CountSelectedFaces() const;
  int32_t SingleSelectedFace() const;
  void ClearSelection() { _selected.Clear(); }
  void SelectFacesFromPoints();
  void SelectPointsFromFaces();
  void DeselectPointsOfUnselectedFaces();
  void SelectOnlyPointsOfFaces();
  void SelectConnected(uint8_t *visited, const CEdges &table, int32_t start, bool select);
  // Bits 12 to 15 (the colour group) of every face selected in the current selection
  // become group (0 to 15); the other bits stay.
  void SetColorGroup(int32_t group);

  // UV sets.
  int32_t NUVSets() const { return _uvSets.Size(); }
  UVSet *GetUVSetAt(int32_t i) const { return _uvSets[i].get(); }
  UVSet *GetUVSet(int32_t id) const;
  UVSet *AddUVSet(int32_t id);
  // The set of exactly that id, appended when missing: the set a copied face's
  // coordinates go to. Unlike AddUVSet, a negative id (a file may store one) is an id
  // like any other here, not a request for the first free one.
  UVSet *UVSetOfId(int32_t id);
  bool DeleteUVSet(int32_t id);
  bool SetActiveUVSet(int32_t id);
  UVSet *GetActiveUVSet() const { return _activeUVSet; }
  void SortUVSets();

  // Editing operations.
  void DeletePoint(int32_t p);
  void DeleteFace(int32_t f);
  void DeleteNormal(int32_t k);
  bool SelectionDelete(Selection *sel = nullptr);
  bool SelectionDeleteFaces(const Selection *sel = nullptr);
  void PermutePoints(const int32_t *newIndex);
  bool Merge(const ObjectData &source, const char *name = nullptr);
  bool MergePoints(bool selectedOnly, const Selection *sel, double distance);
  bool DetachSelectedFaces();
  void Triangulate(bool all);
  void Squarize();
  void PinCull(const Vector3P &location);
  void SelectByFacePlane(const FaceT &face);

  // The file form of the level (levelFile.cpp, levelTags.cpp): a body of points,
  // normals and faces, then a tag list of everything else. Results: 0 done, -1 failed
  // (a damaged stream, or data the form does not allow); LoadTags gives 1 when the
  // stream ends where the tag list would begin.
  int32_t SaveBody(std::ostream &out, bool p3dm) const;
  int32_t SaveTags(std::ostream &out, bool forViewer, bool writeMass, bool fixedNames);
  int32_t SaveBinary(std::ostream &out, bool p3dm, bool forViewer, bool writeMass);
  int32_t Save(const char *path, bool p3dm, bool forViewer);
  int32_t LoadBinaryBody(std::istream &in);
  int32_t LoadTags(std::istream &in);
  int32_t LoadBinary(std::istream &in);
  int32_t Load(const char *path);
  // The same over the buffered reader and writer (model/byteStream.hpp), for readers
  // and writers of several levels in a row; names met in one load are banked once.
  void SaveBody(ModelIo::ByteWriter &out, bool p3dm) const;
  int32_t SaveTags(ModelIo::ByteWriter &out, bool forViewer, bool writeMass, bool fixedNames);
  int32_t SaveBinary(ModelIo::ByteWriter &out, bool p3dm, bool forViewer, bool writeMass);
  int32_t LoadBinaryBody(ModelIo::ByteReader &in, ModelIo::FaceNameCache &names);
  int32_t LoadTags(ModelIo::ByteReader &in);
  int32_t LoadBinary(ModelIo::ByteReader &in, ModelIo::FaceNameCache &names);
  // Makes current the phase at time 0, else the first phase, and shows its positions.
  void UseDefaultAnimation();

  // Normals.
  void RecalcNormals();
  using FaceFilter = bool (*)(const ObjectData &level, int32_t face);
  // False, with the graph emptied, when the graph would need more memory than the limit
  // (0: FaceGraphMemoryLimit) or than the system could give: faces stacked on one edge
  // each list all the others. Nothing is allocated for a graph that cannot fit.
  [[nodiscard]] bool BuildFaceGraph(CEdges &graph, const CEdges &sharp, FaceFilter filter, uint64_t memoryLimit = 0) const;
  static uint64_t FaceGraphMemoryLimit();
  // What a command tells when it could not have the face graph it needs.
  static constexpr const char *FaceGraphRefused =
      "Too many faces share an edge: the face graph of the level needs more memory than is free.";

  // Whole-animation operations (animation.cpp) and RTM animations (rtm.cpp). Phases
  // timed below -0.001 lie outside the animation and are left alone.
  void AutoTime(bool endAtOne);
  void MirrorAnimation();
  void HalfRateAnimation();
  void SoftenAnimation(float keepX, float keepY, float keepZ, bool towardCurrent, float range, bool falloff,
                       bool cyclic);
  Vector3P ComputeAnimationStep(const char *selection) const;
  void RemoveAnimationStep(const Vector3P &step);
  void NormalizeCenter(bool alongX, bool alongZ, const char *selection);
  // 0 when written; -1 when the file could not be written; -2, touching no file, when
  // the level has fewer than two phases.
  int32_t ExportRTM(const char *path, float zStep, float xStep);
  // 0 when the animation was replaced; -1, leaving the level as it was, when the file
  // cannot be read or is not a whole RTM animation.
  int32_t ImportRTM(const char *path);

  // Proxies (proxy.cpp).
  int32_t EnumProxies(NamedSelection **out = nullptr);
  int32_t EnumProxies(const NamedSelection **out) const;
  bool SaveProxySelection(const char *path, const Selection *sel = nullptr);
  bool CreateProxy(const char *path, const Vector3P *position = nullptr, const Matrix3P *orientation = nullptr);
  bool CreateProxyFromMatrix(const Matrix4P &m, const char *path);
  bool CreateProxyAtScale(const Vector3P &position, const char *path, float scale);
  static void EnumProxyFiles(const char *root, const ObjectData &level, BTree<ProxyFileItem> &collector);
  int32_t FirstFaceOfNamedSel(const char *name) const;
  int32_t FirstSelectedFace(const Selection *sel) const;
  void SelectAllProxies(Selection &out) const;
  NamedSelection *GetShownProxies();
  void ShowSelectedProxies(bool show);
  NamedSelection *FindProxyOfFace(int32_t face, bool onlyShown);

  // Copy, cut and paste through the system clipboard: the copied part travels as a level
  // of its own in its binary file form, under a format the application registers.
  // A copy of source with phase applied and no phases kept; with -1, phases as they are.
  ObjectData(const ObjectData &source, int32_t phase);
  // Keeps only what sel (the current selection when null) marks, and the points of the
  // faces it marks.
  void CropSelection(const Selection *sel = nullptr);
  bool CopySelectionToClipboard(uint32_t format);
  bool CutSelectionToClipboard(uint32_t format);
  bool SaveToClipboard(uint32_t format);
  // A block that does not read as a whole level is refused: false, and the level stays
  // as it was.
  bool LoadFromClipboard(uint32_t format);
  bool PasteFromClipboard(uint32_t format);
  // Reads a block as the clipboard holds it (the size may exceed the data), with the
  // same refusal.
  bool LoadClipboardBlock(const void *data, size_t size);

private:
  void ValidatePhases();
  // A new empty set of this id and owner at the end of the list.
  UVSet *AppendUVSet(int32_t id);
  // Deletes the faces flagged in gone (one flag per face) in one pass, leaving the level
  // as DeleteFace on each of them from the highest would.
  void DeleteFacesFlagged(const AutoArray<bool> &gone);
  int32_t LoadOldTags(ModelIo::ByteReader &in);
  // The current, hidden and locked selections, then every named selection.
  template <class Action>
  void ForEachSelection(Action &&action)
  {
    action(_selected);
    action(_hidden);
    action(_locked);
    for (int32_t i = 0; i < _namedSelEnd; ++i)
      if (_namedSel[i]) action(static_cast<Selection &>(*_namedSel[i]));
  }
  // Called for every slot that receives a named selection.
  void NoteNamedSlot(int32_t slot) { _namedSelEnd = std::max(_namedSelEnd, slot + 1); }
};

// False for a line, a point, and a triangle two of whose vertices carry the same point.
bool IsFaceUsableForNormals(const FaceT &face);
bool IsFaceUsableForNormals(const FaceRecord &face);
// The normal of corner j of a face whose points are the level's: the cross product of the
// corner's edges to the next and the previous corner, made unit and weighed by the corner's
// angle when its point asks for that; zero for a line or a point.
void CalculateCornerNormal(const ObjectData &level, const FaceRecord &face, int32_t j, Vector3P &out);

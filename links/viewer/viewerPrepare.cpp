/*
 * Turns the active level of one level stack into a reduced, renamed copy in another, leaving the
 * first unchanged. PrepareModel checks that both stacks have an active level and hands them to a
 * Preparation, whose Run takes its steps in a fixed order. Crop and SkipProxies strike faces out
 * of a face map, Remap numbers what is left and fills the copy, and the selection and phase steps
 * translate indices through the finished maps. Markers, ground, further levels and the centring
 * point come last because they add to the filled copy. The maps live in per-thread tables that
 * keep their memory between runs.
 */
#include "links/viewer/viewerPrepare.hpp"

#include "base/Strings/asciiCase.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Viewer
{
namespace
{
// Special levels are known by their resolution. The land contact and memory values are looked up
// exactly, while the shadow value is the start of a range that ends below 20000.
constexpr float LandContactResolution = 2e15f;
constexpr float MemoryResolution = 1e15f;
constexpr float ShadowResolution = 10000.0f;

const char *Extension(const char *name)
{
  // Only dots after the last slash of either kind count, so "data.v1\wall" has no extension and
  // gives null, while "data\wall.old.paa" gives ".paa", dot included.
  const char *file = name;
  for (const char *p = name; *p; ++p)
    if (*p == '\\' || *p == '/') file = p + 1;
  return std::strrchr(file, '.');
}

bool HasExtension(const char *name, const char *ext)
{
  const char *own = Extension(name);
  return own && CompareNoCaseAscii(own, ext) == 0;
}

// Whether a name can stay, remembered for the last name met: the faces of a level mostly
// share a few names, which are then checked once per run.
class NameFilter
{
  bool (*_test)(const char *);
  // Names are compared by the address of their shared text, not by content. A name tested here has
  // to outlive the filter, or its address could return with another text and get the old answer.
  const void *_last = nullptr;
  bool _lastResult = true;

public:
  explicit NameFilter(bool (*test)(const char *)) : _test(test) {}
  bool Keep(const LockedRString &name)
  {
    // No name is not an unsupported name; FaceNames decides later what a face without texture and
    // material gets.
    if (name.IsEmpty()) return true;
    if (name.GetRef() != _last)
    {
      _last = name.GetRef();
      _lastResult = _test(name.Data());
    }
    return _lastResult;
  }
};

// Makes level the active level of the stack again after levels were inserted around it.
void KeepActive(LODObject &stack, const ObjectData *level)
{
  // The level is searched by address because an insertion before it moves its index. If it is not
  // in the stack, the active level stays as it is.
  for (int32_t i = 0; i < stack.NLevels(); ++i)
    if (stack.Level(i) == level)
    {
      stack.SetActive(i);
      return;
    }
}

void AddLevelKeepingActive(LODObject &copy, const ObjectData &level, float resolution)
{
  const ObjectData *active = copy.Active();
  copy.AddLevel(level, resolution);
  KeepActive(copy, active);
}

// The unit square's corners, vertex by vertex, of the wireframe look.
void SetUnitSquare(ObjectData &level, int32_t face)
{
  static constexpr float U[4] = {0, 0, 1, 1};
  static constexpr float V[4] = {0, 1, 1, 0};
  FaceT accessor(&level, face);
  // A triangle takes the first three corners, (0,0), (0,1) and (1,1); a quad adds (1,0). A face
  // that states more than four corners is held to the four there are.
  int32_t n = std::min(level.Face(face).n, 4);
  for (int32_t k = 0; k < n; ++k) accessor.SetUV(k, U[k], V[k]);
}

// Starts as a single point at the origin, and Take only ever grows it. A caller that wants the
// origin left out sets both corners to its first point beforehand, as GroundBox does.
struct Box
{
  Vector3P min{0, 0, 0}, max{0, 0, 0};
  Vector3P Mid() const { return Vector3P((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f); }
  void Take(const Vector3P &p)
  {
    min = Vector3P(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max = Vector3P(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
  }
};

// The preparation's tables, kept by each thread that prepares between its runs: the link
// prepares the model after every edit, and fresh pages for these tables cost more than the
// work done in them.
struct Tables
{
  std::vector<int32_t> pointMap, faceMap, order;
  std::vector<uint8_t> used;
};

Tables &ThreadTables()
{
  // One set per thread needs no lock, but two preparations must not overlap on the same thread:
  // the second would overwrite the maps of the first.
  thread_local Tables tables;
  return tables;
}

bool Finite(const Vector3P &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One run over one pair of stacks. The references to both active levels (_a read, _b filled) are
// bound in the constructor, so both must exist before it is called, and the object is meant for a
// single Run.
class Preparation
{
  const ExternalViewerConfig &_config;
  const LODObject &_source;
  LODObject &_copy;
  const ObjectData &_a;
  ObjectData &_b;
  PrepareStepLog _log;
  void *_logContext;
  // Polarity: 1 acts on the selected part, 0 (Invert Selection) on the rest.
  bool _p;
  // Set by Crop from the faces alone and read again by FaceNames. With only points selected it
  // stays false, and neither cropping nor masking takes place.
  bool _hasSelection = false;
  // The tables live on the heap: a level of a million faces would not fit a thread's stack.
  // A face the crop, the hidden faces or the proxies leave out is -1 in the face map.
  Tables &_tables = ThreadTables();
  // Indexed by the source's point and face numbers, giving those of the copy. They point into the
  // tables, so the two vectors must not be resized after Run has set them.
  int32_t *_pointMap = nullptr, *_faceMap = nullptr;

public:
  Preparation(const ExternalViewerConfig &config, const LODObject &source, LODObject &copy, PrepareStepLog log,
              void *context)
    : _config(config), _source(source), _copy(copy), _a(*source.Active()), _b(*copy.Active()), _log(log),
      _logContext(context), _p(!config.Has(InvertSelection))
  {
  }

  void Run()
  {
    Step("head");
    // When all levels are sent, this one needs its real resolution to stand among the others;
    // otherwise the copy's level keeps the resolution it came with.
    if (_config.Has(MultipleLods)) _copy.ChangeResolution(_copy.ActiveIndex(), _source.Resolution(_source.ActiveIndex()));
    // A point starts as not numbered (-1) and a face as kept (0). Remap later replaces the zeros
    // with real face numbers, so until then the face map only says kept or dropped.
    _tables.pointMap.assign(size_t(_a.NPoints()), -1);
    _tables.faceMap.assign(size_t(_a.NFaces()), 0);
    _pointMap = _tables.pointMap.data();
    _faceMap = _tables.faceMap.data();
    Step("crop phase");
    Crop();
    Step("proxy creating phase");
    SkipProxies();
    Step("remaping phase");
    Remap();
    Step("selection remaping phase");
    RemapSelections();
    Step("normalizing normals");
    Normals();
    Step("animations remap");
    Phases();
    // Measured after Phases, so that a chosen phase's positions count, and before Markers, so that
    // what the markers add to the copy cannot shift the ground.
    Box box = GroundBox();
    Step("markers");
    Markers();
    Ground(box);
    Step("handling multiple lods");
    // Has to precede Centre, which measures the box over all the levels the copy ends up with.
    ExtraLevels();
    Step("centering object");
    Centre();
    Step("all done");
  }

private:
  void Step(const char *name)
  {
    if (_log) _log(name, _logContext);
  }

  // With Invert Selection _p is false, so a weight of 0 gives false == false and the unselected
  // element is the one acted on.
  bool OnSelectedSide(uint8_t flagOrWeight) const { return (flagOrWeight != 0) == _p; }

  void Crop()
  {
    const Selection &sel = *_a.GetSelection();
    _hasSelection = false;
    for (int32_t f = 0; f < _a.NFaces() && !_hasSelection; ++f) _hasSelection = sel.FaceSelected(f);
    // Without a selected face nothing is cropped, inverted or not, so the model never vanishes
    // merely because nothing is selected.
    if (_config.selMode == CropSelection && _hasSelection)
      for (int32_t f = 0; f < _a.NFaces(); ++f)
        if (!OnSelectedSide(sel.FaceFlag(f))) _faceMap[f] = -1;
    if (_config.Has(HideHiddenFaces))
    {
      const Selection &hidden = *_a.GetHidden();
      // Hidden faces stay out whichever side the selection commands act on.
      for (int32_t f = 0; f < _a.NFaces(); ++f)
        if (hidden.FaceSelected(f)) _faceMap[f] = -1;
    }
  }

  void SkipProxies()
  {
    if (!_config.Has(HideProxies)) return;
    for (int32_t i = 0; i < ObjectData::MaxNamedSel; ++i)
    {
      const NamedSelection *named = _a.GetNamedSelConst(i);
      if (!named || std::strncmp(named->Name(), "proxy:", 6) != 0) continue;
      // Only the first face of a proxy's selection is dropped; a selection without faces drops
      // none. The prefix is matched with its case.
      int32_t first = _a.FirstSelectedFace(named);
      if (first >= 0) _faceMap[first] = -1;
    }
  }

  // Steps 4 and 5 in two passes: the first numbers the points in the order the kept faces
  // first use them, then the loose ones; the second makes every point and face of the copy
  // at once, so that the copy's arrays and selections grow once, not per element.
  void Remap()
  {
    const int32_t nPoints = _a.NPoints();
    std::vector<int32_t> &order = _tables.order;
    order.clear();
    order.reserve(size_t(nPoints));
    int32_t kept = 0;
    for (int32_t f = 0; f < _a.NFaces(); ++f)
    {
      // A face of a level without points has nothing to point at.
      if (_faceMap[f] < 0 || nPoints == 0)
      {
        _faceMap[f] = -1;
        continue;
      }
      // Kept faces are numbered without gaps: kept, dropped, kept becomes 0, -1, 1.
      _faceMap[f] = kept++;
      const FaceRecord &face = _a.Face(f);
      for (int32_t k = 0; k < std::clamp(face.n, 0, 4); ++k)
      {
        int32_t p = PointOf(face.vs[k].point);
        if (_pointMap[p] < 0)
        {
          _pointMap[p] = int32_t(order.size());
          order.push_back(p);
        }
      }
    }
    // Entries of the order before this count are points of kept faces, those after it loose
    // points; the flag changes below apply to the first group only.
    const size_t facePoints = order.size();
    // Points used only by dropped faces must not pass for loose ones. If a kept face uses 0, 1, 2,
    // a dropped one 1, 2, 3, and point 4 is loose, the order is 0, 1, 2, 4 and point 3 stays at
    // -1, out of the copy.
    const std::vector<uint8_t> &used = UsedPoints();
    for (int32_t p = 0; p < nPoints; ++p)
      if (!used[p])
      {
        _pointMap[p] = int32_t(order.size());
        order.push_back(p);
      }

    const Selection &sel = *_a.GetSelection();
    // The point map is not shifted by this index, unlike the face map below. That relies on the
    // copy's level starting without points, where the index is 0.
    const int32_t firstPoint = _b.ReservePoints(int32_t(order.size()));
    const bool highlight = _config.selMode == Highlight;
    for (size_t i = 0; i < order.size(); ++i)
    {
      PointRecord point = _a.Point(order[i]);
      if (i < facePoints)
      {
        if (highlight)
        {
          // The old bits are cleared first so that just one mark remains. Flags 0x00120043 on the
          // acted side become 0x03, then 0x13, and 0x10 once the low four bits are cleared below.
          point.flags &= ~0x00FF00F0u;
          point.flags |= OnSelectedSide(sel.PointWeight(order[i])) ? 0x10u : 0x20u;
        }
        point.flags &= ~0xFu;
      }
      _b.Point(firstPoint + int32_t(i)) = point;
    }

    // Sets are matched by id, so one the copy already has is not added twice. CopiedSets relies on
    // finding a partner for each source set.
    for (int32_t s = 0; s < _a.NUVSets(); ++s)
      if (!_b.GetUVSet(_a.GetUVSetAt(s)->GetId())) _b.AddUVSet(_a.GetUVSetAt(s)->GetId());
    const int32_t firstFace = _b.ReserveFaces(kept);
    for (int32_t f = 0; f < _a.NFaces(); ++f)
      if (_faceMap[f] >= 0) _faceMap[f] += firstFace;
    FaceNames(sel);
  }

  // A corner pointing outside the level falls back to point 0. That point has to exist, which is
  // why Remap drops all faces of a level without points.
  int32_t PointOf(int32_t p) const { return p < 0 || p >= _a.NPoints() ? 0 : p; }

  // Each kept face with its corners renumbered, its coordinates in every set and its names
  // as the settings have them; the names are settled first so that each is assigned once.
  void FaceNames(const Selection &sel)
  {
    const uint32_t mode = uint32_t(_config.selMode);
    const LockedRString grey(GreyTexture), selectTex(_config.selectTex), selectVuz(_config.selectVuz),
      wframeTex(_config.wframeTex), none;
    NameFilter textures(IsViewerTexture), materials(IsViewerMaterial);
    const bool dropUnsupported = _config.Has(DropUnsupported);
    // Taken after the faces are reserved, as the room each set needs follows from the copy's face
    // count.
    std::vector<std::pair<const UVSet *, UVSet *>> sets = CopiedSets();
    for (int32_t f = 0; f < _a.NFaces(); ++f)
    {
      int32_t g = _faceMap[f];
      if (g < 0) continue;
      const FaceRecord &from = _a.Face(f);
      FaceRecord &face = _b.Face(g);
      face.n = from.n;
      for (int32_t k = 0; k < 4; ++k) face.vs[k] = from.vs[k];
      face.flags = from.flags;
      // Coordinates take four slots per face whatever its corner count: corner 2 of face 3 is at 4
      // * 3 + 2 = 14.
      for (const auto &[source, target] : sets)
        for (int32_t k = 0; k < 4; ++k) target->Coords()[4 * g + k] = source->GetUV(k, f);
      // The corners still hold source indices here. Remap went over the same corners of the kept
      // faces, so each of these points has a number in the map.
      for (int32_t k = 0; k < std::clamp(face.n, 0, 4); ++k) face.vs[k].point = _pointMap[PointOf(face.vs[k].point)];
      // The names are only pointed at while the rules run, and a later rule overrides an earlier
      // one: wireframe, then hiding or dropping, then the selection mask, then the grey fallback.
      // The mask names come after the filters and are therefore not tested by them.
      const LockedRString *texture = &from.texture, *material = &from.material;
      bool square = false;
      if (_config.Has(Wireframe))
      {
        texture = &wframeTex;
        material = &none;
        square = true;
      }
      if (_config.Has(HideTextures))
        texture = &grey;
      else if (dropUnsupported && !textures.Keep(*texture))
        texture = &none;
      if (_config.Has(HideMaterials))
        material = &none;
      else if (dropUnsupported && !materials.Keep(*material))
        material = &none;
      if (_hasSelection && !OnSelectedSide(sel.FaceFlag(f)))
      {
        if (mode == MaskTexture)
          texture = &selectTex;
        else if (mode == MaskMaterial)
          material = &selectVuz;
        else if (mode == MaskWireframe)
        {
          texture = &wframeTex;
          material = &none;
          square = true;
        }
      }
      // A face must not end up with neither name, whichever rule emptied them; it gets the grey
      // texture.
      if (texture->IsEmpty() && material->IsEmpty()) texture = &grey;
      face.texture = *texture;
      face.material = *material;
      // Comes after the source coordinates were copied, which would otherwise overwrite the
      // square.
      if (square) SetUnitSquare(_b, g);
    }
  }

  // Every set of the source beside the copy's set of the same id, that one holding room
  // for the copy's faces.
  std::vector<std::pair<const UVSet *, UVSet *>> CopiedSets()
  {
    std::vector<std::pair<const UVSet *, UVSet *>> sets;
    // Counted in 64 bits, since four times a large face count can pass the 32-bit range.
    const int64_t slots = int64_t(_b.NFaces()) * 4;
    for (int32_t s = 0; s < _a.NUVSets(); ++s)
    {
      const UVSet *source = _a.GetUVSetAt(s);
      UVSet *target = _b.GetUVSet(source->GetId());
      if (target->Size() < slots) target->Validate();
      sets.emplace_back(source, target);
    }
    return sets;
  }

  // Points some face of the source uses, skipped faces included.
  const std::vector<uint8_t> &UsedPoints()
  {
    // The result is the shared table itself: it holds until the next call refills it, so Remap and
    // Markers each ask anew.
    std::vector<uint8_t> &used = _tables.used;
    used.assign(size_t(_a.NPoints()), 0);
    for (int32_t f = 0; f < _a.NFaces(); ++f)
    {
      const FaceRecord &face = _a.Face(f);
      for (int32_t k = 0; k < std::clamp(face.n, 0, 4); ++k)
      {
        int32_t p = face.vs[k].point;
        if (p >= 0 && p < _a.NPoints()) used[p] = 1;
      }
    }
    return used;
  }

  void RemapSelections()
  {
    for (int32_t i = 0; i < ObjectData::MaxNamedSel; ++i)
    {
      const NamedSelection *named = _a.GetNamedSelConst(i);
      if (!named || named->Name()[0] == '.' || named->Name()[0] == '-') continue;
      Selection sel(&_b);
      // The raw setters below write by the copy's indices, so the selection is first brought to
      // the copy's size.
      sel.Validate();
      // Point weights are not carried over: a selected point gets the full 255 however weakly it
      // was selected. Face flags go over unchanged.
      for (int32_t p = 0; p < _a.NPoints(); ++p)
        if (_pointMap[p] >= 0 && named->PointSelected(p)) sel.SetWeightRaw(_pointMap[p], 255);
      for (int32_t f = 0; f < _a.NFaces(); ++f)
        if (_faceMap[f] >= 0) sel.SetFaceFlagRaw(_faceMap[f], named->FaceFlag(f));
      _b.SaveNamedSel(named->Name(), &sel);
    }
  }

  void Normals()
  {
    // Remapping changes only the point index of a corner, so the normals go over whole and in
    // order, those of dropped faces included. A source without normals has them computed from the
    // copy's faces.
    if (_a.NNormals() > 0)
    {
      const int32_t first = _b.ReserveNormals(_a.NNormals());
      std::copy_n(&_a.Normal(0), _a.NNormals(), &_b.Normal(first));
    }
    else
      _b.RecalcNormals();
  }

  void Phases()
  {
    const int32_t count = _a.NAnimations();
    // A valid chosen phase is baked into the point positions and the copy gets no phases at all.
    // With -1 or a number out of range, all phases are carried over instead.
    if (_config.phase != -1 && _config.phase >= 0 && _config.phase < count)
    {
      const AnimationPhase &phase = *_a.GetAnimation(_config.phase);
      for (int32_t p = 0; p < _a.NPoints() && p < phase.Size(); ++p)
        if (_pointMap[p] >= 0) _b.Point(_pointMap[p]).SetPosition(phase[p]);
      return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
      const AnimationPhase &source = *_a.GetAnimation(i);
      AnimationPhase phase(&_b);
      phase.SetTime(source.GetTime());
      phase.Validate(_b.NPoints());
      // A phase may hold fewer points than the level, so both counts bound the loop; points left
      // out of the copy are skipped.
      for (int32_t p = 0; p < _a.NPoints() && p < source.Size(); ++p)
        if (_pointMap[p] >= 0) phase[_pointMap[p]] = source[p];
      _b.AddAnimation(phase);
    }
    int32_t current = _a.CurrentAnimation();
    if (current >= 0 && current < _b.NAnimations()) _b.RedefineAnimation(current);
  }

  Box GroundBox() const
  {
    Box box;
    if (_config.groundPos != GroundBoxCentre && _config.groundPos != GroundLowest) return box;
    if (_b.NPoints() == 0) return box;
    // Starting from a real point keeps the origin out: heights 2 and 5 give a lowest of 2 and a
    // middle of 3.5, not 0 and 2.5.
    box.min = box.max = _b.Point(0).Position();
    for (int32_t p = 1; p < _b.NPoints(); ++p) box.Take(_b.Point(p).Position());
    return box;
  }

  void Markers()
  {
    if (!_config.Has(ShowMarkers) || _config.markerObj.IsEmpty()) return;
    // Points of cropped or hidden faces count as used, so a marker goes only to points that no
    // face of the source has, and of these only to the ones not hidden.
    const std::vector<uint8_t> &used = UsedPoints();
    const Selection &hidden = *_a.GetHidden();
    for (int32_t p = 0; p < _a.NPoints(); ++p)
      if (!used[p] && hidden.PointWeight(p) == 0)
        _b.CreateProxyAtScale(_a.Point(p).Position(), _config.markerObj.Data(), 0.1f);
  }

  void Ground(const Box &box)
  {
    if (_config.groundPos == GroundNone || _config.groundObj.IsEmpty()) return;
    Vector3P at(0, 0, 0);
    switch (_config.groundPos)
    {
    case GroundLandContact:
    {
      // Takes the lowest height among the land contact level's points. Without that level, or with
      // no points in it, the ground stays at the origin.
      int32_t index = _source.FindLevelExact(LandContactResolution);
      const ObjectData *land = index >= 0 ? _source.Level(index) : nullptr;
      if (land && land->NPoints() > 0)
      {
        float low = land->Point(0).y;
        for (int32_t p = 1; p < land->NPoints(); ++p) low = std::min(low, land->Point(p).y);
        at.y = low;
      }
      break;
    }
    case GroundBoxCentre: at = box.Mid(); break;
    case GroundLowest: at.y = box.min.y; break;
    default: break;
    }
    _b.CreateProxyAtScale(at, _config.groundObj.Data(), 0.1f);
  }

  void ExtraLevels()
  {
    const int32_t active = _source.ActiveIndex();
    if (_config.Has(MultipleLods))
    {
      for (int32_t i = 0; i < _source.NLevels(); ++i)
        if (i != active) AddLevelKeepingActive(_copy, *_source.Level(i), _source.Resolution(i));
      return;
    }
    if (_config.Has(ShowShadow))
    {
      int32_t shadow = _source.FindLevel(ShadowResolution);
      float resolution = shadow >= 0 ? _source.Resolution(shadow) : 0;
      // The resolution is tested too, so a level found at 10010 is added as a shadow, while one at
      // 20000 or above is not.
      if (shadow > 0 && shadow != active && resolution >= 10000.0f && resolution < 20000.0f)
        AddLevelKeepingActive(_copy, *_source.Level(shadow), resolution);
    }
    // If the active level is itself the memory level, it is already in the copy and must not be
    // added twice.
    if (_source.Resolution(active) != MemoryResolution)
    {
      int32_t memory = _source.FindLevelExact(MemoryResolution);
      if (memory >= 0) AddLevelKeepingActive(_copy, *_source.Level(memory), MemoryResolution);
    }
  }

  void Centre()
  {
    if (_config.centerMode != CenterPin && _config.centerMode != CenterSelection) return;
    Vector3P target;
    if (_config.centerMode == CenterPin)
      target = Vector3P(_config.centre[0], _config.centre[1], _config.centre[2]);
    else
      _a.GetSelection()->WeightedCenter(target);
    // No pin, or nothing selected: the viewer centres the box itself rather than on a
    // point that is not a number.
    if (!Finite(target)) return;
    Box box;
    for (int32_t i = 0; i < _copy.NLevels(); ++i)
    {
      const ObjectData &level = *_copy.Level(i);
      for (int32_t p = 0; p < level.NPoints(); ++p) box.Take(level.Point(p).Position());
    }
    Vector3P c = box.Mid();
    Vector3P d(target.x - c.x, target.y - c.y, target.z - c.z);
    // The box is stretched on one side by twice the distance, which moves its middle by exactly
    // that distance. From -1 to 3 the middle is 1; for a target of 4, d is 3, the new end is 3 + 6
    // = 9, and (-1 + 9) / 2 = 4. A negative d stretches the low side likewise.
    auto axis = [](float d, float lo, float hi) { return d >= 0 ? hi + 2 * d : lo + 2 * d; };
    Vector3P point(axis(d.x, box.min.x, box.max.x), axis(d.y, box.min.y, box.max.y),
                   axis(d.z, box.min.z, box.max.z));
    // One loose point is enough in any level, because the box spans them all; the first level
    // always exists here.
    ObjectData &first = *_copy.Level(0);
    *first.NewPoint() = PointRecord(point);
  }
};
} // namespace

bool IsViewerTexture(const char *name)
{
  if (name[0] == '#') return true;
  return HasExtension(name, ".paa") || HasExtension(name, ".tga") || HasExtension(name, ".pac");
}

bool IsViewerMaterial(const char *name) { return HasExtension(name, ".qvmat"); }

void PrepareModel(const ExternalViewerConfig &config, const LODObject &source, LODObject &copy, PrepareStepLog log,
                  void *logContext)
{
  if (!source.Active() || !copy.Active()) return;
  Preparation(config, source, copy, log, logContext).Run();
}

float CurrentPhaseTime(const LODObject &model)
{
  const ObjectData *level = model.Active();
  if (!level || level->NAnimations() == 0) return 0;
  int32_t current = level->CurrentAnimation();
  // The current index can lie outside the phases when none is current, so it is tested before use.
  return current >= 0 && current < level->NAnimations() ? level->GetAnimation(current)->GetTime() : 0;
}

} // namespace Viewer

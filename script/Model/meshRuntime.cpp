// callRuntime: the editor's mesh checks, repairs and lists, reached by name. Each routine
// is one operation of the model library or the geometry library on the left level; the
// checks tell what they found through the level's current selection.
#include "base/BTree/bTree.hpp"
#include "base/Strings/asciiCase.hpp"
#include "base/Strings/leadingDecimal.hpp"
#include "geometry/checks/meshChecks.hpp"
#include "geometry/names/textureNames.hpp"
#include "geometry/order/faceSections.hpp"
#include "geometry/order/optimize.hpp"
#include "geometry/topology/closeTopology.hpp"
#include "geometry/topology/convexHull.hpp"
#include "geometry/topology/convexity.hpp"
#include "geometry/topology/faceAdjacency.hpp"
#include "geometry/topology/sharpEdges.hpp"
#include "model/proxy.hpp"
#include "script/Evaluator/gameDataKinds.hpp"
#include "script/Evaluator/valuePool.hpp"
#include "script/Model/modelHandlers.hpp"
#include "script/Model/modelValues.hpp"
#include "script/Model/scriptArgs.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace ModelScript;

namespace
{
// Routines that change the level or its selections; they answer the level value.
struct ChangingRoutine
{
  // Must be lower case: CallRuntime folds the script's text to lower case and then compares it
  // whole, so an entry with a capital could not be reached.
  const char *name;
  // Has no way to report a failure. CallRuntime answers the level value whatever happened inside.
  void (*run)(ObjectData &level);
};

// Searched first, in order, before the other two tables. The lambdas capture nothing, which is
// what lets them convert to the plain function pointers of the entry.
const ChangingRoutine ChangingRoutines[] = {
    {"hidesel", [](ObjectData &l) { *l.GetHidden() += *l.GetSelection(); }},
    {"unhidesel", [](ObjectData &l) { *l.GetHidden() -= *l.GetSelection(); }},
    {"locksel", [](ObjectData &l) { *l.GetLocked() += *l.GetSelection(); }},
    {"unlocksel", [](ObjectData &l) { *l.GetLocked() -= *l.GetSelection(); }},
    {"selhidden",
     [](ObjectData &l) {
       // A reference to the level's own selection, so the assignment below replaces what was
       // selected instead of adding to it. The hidden set itself is left alone.
       Selection &current = *l.GetSelection();
       current = *l.GetHidden();
       // Set after the assignment, so that the selection belongs to this level whatever owner the
       // copied one carried.
       current.SetOwner(&l);
     }},
    {"recalcnorms", [](ObjectData &l) { l.RecalcNormals(); }},
    {"sortanims", [](ObjectData &l) { l.SortAnimations(); }},
    {"squarizesel", [](ObjectData &l) { l.Squarize(); }},
    {"triangulatesel", [](ObjectData &l) { l.Triangulate(false); }},
    {"checkclosed", [](ObjectData &l) { CheckClosed(l); }},
    {"closetopo", [](ObjectData &l) { CloseTopology(l); }},
    {"removecompo", [](ObjectData &l) { RemoveComponents(l); }},
    {"createcompo",
     [](ObjectData &l) {
       // The proxies are gathered in a selection of their own, so this step does not use the
       // level's current selection as scratch space.
       Selection proxies(&l);
       l.SelectAllProxies(proxies);
       CreateComponents(l, &proxies);
     }},
    {"compoconvexhull", [](ObjectData &l) { ComponentConvexHull(l); }},
    {"checkconvexcompo", [](ObjectData &l) { CheckConvexComponents(l); }},
    {"makesharp", [](ObjectData &l) { MakeSharpEdges(l); }},
    {"mirroranim", [](ObjectData &l) { l.MirrorAnimation(); }},
    {"halfrateanim", [](ObjectData &l) { l.HalfRateAnimation(); }},
    {"cropsel", [](ObjectData &l) { l.CropSelection(); }},
    {"optimize", [](ObjectData &l) { Optimize(l); }},
    {"isolatedpts", [](ObjectData &l) { SelectIsolatedPoints(l); }},
    {"chkmapping", [](ObjectData &l) { CheckMapping(l); }},
    {"chkstvects", [](ObjectData &l) { CheckSTVectors(l); }},
    {"chkfaces", [](ObjectData &l) { CheckFaces(l); }},
    {"repairfaces", [](ObjectData &l) { RepairFaces(l); }},
    {"degfaces", [](ObjectData &l) { SelectDegeneratedFaces(l); }},
};

// Changing routines that need the level's face graph: when it cannot be had, the level
// stays as it was and the run gets the error.
struct GraphRoutine
{
  const char *name;
  // False means the face graph could not be had. CallRuntime turns that into the run's error.
  bool (*run)(ObjectData &level);
};

const GraphRoutine GraphRoutines[] = {
    {"checkconvexity", [](ObjectData &l) { return CheckConvexity(l, false); }},
};

// Routines that answer what they compute.
struct AnsweringRoutine
{
  const char *name;
  // Answers the routine's own value, which CallRuntime passes on unchanged; the state is there for
  // making arrays and setting errors.
  GameValue (*run)(GameState *state, ObjectData &level);
};

// Whether the run's values may take an answer of that many arrays and numbers, each in a
// slot of the array that holds it; when not, the run ends with the error of its budget.
// Asked before the answer is made: a graph that fits the memory can still list far more
// numbers than a script may hold.
bool AnswerFits(GameState *state, int64_t arrays, int64_t numbers)
{
  // Sizes are reckoned in 64 bits. Every array is charged one slot on top of its block, the
  // outermost one too, so the sum leans slightly high.
  const int64_t slot = int64_t(sizeof(GameValue));
  return state->ValuesFit(arrays * (ValueMemory::BlockBytes(sizeof(GameDataArray)) + slot) +
                          numbers * (ValueMemory::BlockBytes(sizeof(GameDataScalar)) + slot));
}

// Answers one array per face, in face order, holding the indices of its neighbours. When faces 0
// and 1 list only each other, the answer is [[1],[0]]. A face without neighbours keeps an empty
// array, so that a position in the answer is always the face's index.
GameValue FaceGraph(GameState *state, ObjectData &level)
{
  CEdges graph(level.NFaces());
  // No edges are held out, and the filter below accepts every face, so the graph covers the whole
  // level and not just the selection.
  CEdges noEdges;
  if (!level.BuildFaceGraph(graph, noEdges, [](const ObjectData &, int32_t) { return true; }))
  {
    state->SetError(EvalForeign, ObjectData::FaceGraphRefused);
    return GameValue();
  }
  // A counting pass over the finished graph, made before any script value exists. A negative
  // GetEdge ends a face's list. For the two faces above it finds 2 entries, and the budget is
  // asked for 3 arrays (two rows and the outer one) and 2 numbers.
  int64_t entries = 0;
  for (int32_t f = 0; f < level.NFaces(); ++f)
    for (int32_t k = 0; graph.GetEdge(f, k) >= 0; ++k) ++entries;
  if (!AnswerFits(state, int64_t(level.NFaces()) + 1, entries)) return GameValue();
  GameValue result = NewArray(state);
  GameArrayType &faces = result.GetArray();
  faces.Realloc(level.NFaces());
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    GameValue neighbours = NewArray(state);
    for (int32_t k = 0;; ++k)
    {
      int32_t other = graph.GetEdge(f, k);
      if (other < 0) break;
      neighbours.GetArray().Add(GameValue(float(other)));
    }
    faces.Add(neighbours);
  }
  return result;
}

// Shared by the texture and material lists, which differ only in the kind passed on. A level that
// yields no names gives an empty array, not an empty value.
GameValue NameList(GameState *state, const ObjectData &level, int32_t kind)
{
  TextureNameSet names;
  CollectTextures(level, names, kind);
  AutoArray<RString> list;
  TextureSetToArray(list, names);
  GameValue result = NewArray(state);
  for (const RString &name : list) result.GetArray().Add(GameValue(name));
  return result;
}

GameValue TexList(GameState *state, ObjectData &level) { return NameList(state, level, NameKindTexture); }
GameValue MatList(GameState *state, ObjectData &level) { return NameList(state, level, NameKindMaterial); }

GameValue ProxyList(GameState *state, ObjectData &level)
{
  // The names are read with the editor's prefix, "proxy:" when none was set.
  std::string previous = GetProxyPrefix();
  if (previous.empty()) SetProxyPrefix("proxy:");
  BTree<ProxyFileItem> files;
  ObjectData::EnumProxyFiles("", level, files);
  // The prefix is kept outside the level and would outlast this call, so the empty one is put back
  // as soon as the names are gathered.
  if (previous.empty()) SetProxyPrefix("");
  GameValue result = NewArray(state);
  BTreeIterator<ProxyFileItem> walk(files);
  while (const ProxyFileItem *item = walk.Next()) result.GetArray().Add(GameValue(item->path));
  return result;
}

GameValue SmoothGroups(GameState *state, ObjectData &level)
{
  AutoArray<uint32_t> groups;
  GetSmoothGroups(level, groups);
  // The count is known only once the groups are gathered, so the budget is asked here: one array
  // and one number for each mask.
  if (!AnswerFits(state, 1, groups.Size())) return GameValue();
  GameValue result = NewArray(state);
  GameArrayType &array = result.GetArray();
  array.Realloc(groups.Size());
  for (uint32_t mask : groups) array.Add(GameValue(float(mask)));
  return result;
}

// Builds the same section map as Sections but answers just its size, so it needs no array and
// leaves the state unused.
GameValue CountSections(GameState *, ObjectData &level)
{
  SectionMap sections;
  GetSections(level, sections);
  return GameValue(float(sections.Size()));
}

GameValue Sections(GameState *state, ObjectData &level)
{
  SectionMap map;
  GetSections(level, map);
  // Sized before the call because ListSections writes through a bare pointer. The entries point to
  // sections and do not copy them, so the map has to live until the loop below is done.
  std::vector<const FaceSection *> sections(size_t(map.Size()));
  map.ListSections(sections.data());
  GameValue result = NewArray(state);
  for (const FaceSection *section : sections)
  {
    GameValue entry = NewArray(state);
    // Scripts tell the six fields apart by position alone: texture, material, flags, face count,
    // alpha, run start. Changing the order changes the answer's meaning for them.
    GameArrayType &fields = entry.GetArray();
    char flags[16];
    // Flags go out as lower-case hexadecimal text without a prefix: 0x1A gives "1a" and zero gives
    // "0". A 32-bit value takes at most 8 digits and the terminator, well within the buffer.
    std::snprintf(flags, sizeof flags, "%x", unsigned(section->flags));
    fields.Add(GameValue(section->texture.GetRString()));
    fields.Add(GameValue(section->material.GetRString()));
    fields.Add(GameValue(flags));
    fields.Add(GameValue(float(section->faceCount)));
    fields.Add(GameValue(section->alpha != 0));
    fields.Add(GameValue(float(section->runStart)));
    result.GetArray().Add(entry);
  }
  return result;
}

const AnsweringRoutine AnsweringRoutines[] = {
    {"facegraph", FaceGraph},         {"texlist", TexList},           {"matlist", MatList},
    {"proxylist", ProxyList},         {"smoothgroups", SmoothGroups}, {"countsections", CountSections},
    {"getsections", Sections},
};

// The closing blank is part of the match, so "autosharp" with nothing after it is answered as an
// unknown routine.
constexpr const char AutoSharp[] = "autosharp ";
// sizeof counts the terminator as well: 11 less 1 leaves the 10 characters up to the start of the
// angle.
constexpr size_t AutoSharpLength = sizeof AutoSharp - 1;
} // namespace

namespace ModelCommands
{
// Finds the level, folds the name, tries the three tables and then the one routine that takes an
// argument. Apart from the answering routines, a call on a valid level gives back the left value
// even when an error was set, so failure shows in the state and not in the answer.
GameValue CallRuntime(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  std::string name = right.GetString().Data();
  for (char &c : name) c = ToLowerAscii(c);
  for (const ChangingRoutine &routine : ChangingRoutines)
    if (name == routine.name)
    {
      routine.run(*level);
      return left;
    }
  for (const GraphRoutine &routine : GraphRoutines)
    if (name == routine.name)
    {
      if (!routine.run(*level)) state->SetError(EvalForeign, ObjectData::FaceGraphRefused);
      return left;
    }
  for (const AnsweringRoutine &routine : AnsweringRoutines)
    if (name == routine.name) return routine.run(state, *level);
  // A prefix test, since the angle follows in the same string. A name shorter than the prefix
  // compares unequal without reading past its end.
  if (name.compare(0, AutoSharpLength, AutoSharp) == 0)
  {
    const char *text = name.c_str() + AutoSharpLength;
    const char *end;
    double degrees = LeadingDecimal(text, &end);
    // An end that has not moved means no number was read, and the level is left untouched. Text
    // after a number is not looked at.
    if (end == text)
    {
      state->SetError(EvalForeign, "The angle of autosharp is not a number.");
      return left;
    }
    // AutoSharpEdges is given radians: 60 degrees becomes about 1.0472.
    AutoSharpEdges(*level, float(degrees) * 3.1415927f / 180.0f);
    return left;
  }
  state->SetError(EvalForeign, "Run-time routine has not been found.");
  return left;
}
} // namespace ModelCommands

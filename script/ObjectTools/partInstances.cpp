// Part instance files: glue outlines and connectors, the walk that gathers glued pieces
// into parts, and the reader of the class "PartInstancies".
#include "script/ObjectTools/partInstances.hpp"

#include "base/Debugging/diag.hpp"
#include "config/ParamFile/paramFile.hpp"
#include "model/edges.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "model/planarRegion.hpp"
#include "script/ObjectTools/gridCells.hpp"
#include "script/ObjectTools/paramRead.hpp"
#include "script/ObjectTools/partAssembly.hpp"
#include "script/ObjectTools/replaceFile.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

using namespace ObjectToolsRead;

namespace
{
// Normal tolerance 0.01, same texture, same mapping.
constexpr uint32_t GlueFlags = 146;
// Number of point indexes in the one buffer that CollectGlueOutlines reuses for every region.
constexpr int32_t OutlineCapacity = 1024;
// Squared distance below which two glue points or centroids coincide.
constexpr float Near2 = 0.0001f;

// Names are formatted whole, whatever their length: names cut short would collide.
std::string Numbered(const char *stem, int32_t n) { return stem + std::to_string(n); }

// Two connectors meet when their outlines have the same points, walked in opposite directions, and
// belong to different pieces that are not linked yet. The cheap tests come first and the
// comparison of points last.
bool ConnectorsMeet(const GlueConnector &a, const GlueConnector &b, const PartPieces &pieces)
{
  int32_t n = a.outline.Size();
  if (n < 1 || n != b.outline.Size()) return false;
  if ((a.centroid - b.centroid).SquareSize() > Near2) return false;
  if (a.piece == b.piece) return false;
  // Links are entered on both sides, so looking through a's list is enough. Two pieces that touch
  // along several glue patches are therefore linked once.
  const AutoArray<int32_t> &known = pieces[a.piece].neighbours;
  if (std::find(known.begin(), known.end(), b.piece) != known.end()) return false;
  // Finds the point of b that coincides with a's first one; the first such point is the only start
  // tried.
  int32_t start = -1;
  for (int32_t i = 0; i < n && start < 0; ++i)
    if ((b.outline[i] - a.outline[0]).SquareSize() < Near2) start = i;
  // With n = 4 and start = 1, points 1, 2 and 3 of a are compared with points 0, 3 and 2 of b. The
  // remainder is taken twice because start - k goes below 0.
  if (start < 0) return false;
  // Neighbouring patches run in opposite directions.
  for (int32_t k = 1; k < n; ++k)
    if ((b.outline[((start - k) % n + n) % n] - a.outline[k]).SquareSize() > Near2) return false;
  return true;
}

// Centroids closer than this lie in the same or neighbouring grid cells.
constexpr double CentroidCell = GridCellFor(0.01);
} // namespace

bool CollectGlueOutlines(ObjectData &level, AutoArray<AutoArray<Vector3P>> &outlines, const char *glueTexture,
                         const Selection &selection)
{
  CEdges graph, none;
  // Without the face graph no region can be followed; outlines is then left untouched and the
  // caller decides what that means.
  if (!level.BuildFaceGraph(graph, none, [](const ObjectData &, int32_t) { return true; })) return false;
  // Marks the faces that may still start a region: at first those of the selection, later without
  // the ones already taken into an outline.
  std::vector<uint8_t> working(size_t(level.NFaces()));
  for (int32_t f = 0; f < level.NFaces(); ++f) working[size_t(f)] = selection.FaceSelected(f);
  std::vector<int32_t> outline(OutlineCapacity), faces;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!working[size_t(f)] || !level.Face(f).texture.GetRString().EqualNoCase(glueTexture)) continue;
    faces.clear();
    int32_t length = CollectPlanarRegion(f, level, graph, outline.data(), OutlineCapacity, GlueFlags, nullptr, faces, &working);
    if (length < 0) continue;
    // Taking the whole region off the marks keeps its other faces from giving the same outline
    // again.
    for (int32_t g : faces) working[size_t(g)] = 0;
    AutoArray<Vector3P> &points = outlines[outlines.Add(AutoArray<Vector3P>())];
    // Negative entries are no point indexes and are passed over, so an outline can hold fewer
    // points than length, even none.
    for (int32_t i = 0; i < length; ++i)
      if (outline[size_t(i)] >= 0) points.Add(level.Point(outline[size_t(i)]).Position());
  }
  return true;
}

bool LinkGlueConnectors(const GlueConnector &a, const GlueConnector &b, PartPieces &pieces)
{
  if (!ConnectorsMeet(a, b, pieces)) return false;
  // Both directions are needed: the walk in WritePartInstances follows neighbours from whichever
  // piece it reaches first, and ConnectorsMeet looks only at one side.
  pieces[a.piece].neighbours.Add(b.piece);
  pieces[b.piece].neighbours.Add(a.piece);
  return true;
}

void LinkAllGlueConnectors(const GlueConnectors &connectors, PartPieces &pieces)
{
  // Connectors are filed by the cell of their centroid, so each is compared with those nearby
  // instead of with all. Cells are 0.0125 wide: centroids at x = 0.012 and 0.013 fall into cells 0
  // and 1, which are neighbours and so are still compared.
  std::unordered_map<GridCell, std::vector<int32_t>, GridCellHash> cells;
  std::vector<GridCell> cellOf(static_cast<size_t>(connectors.Size()));
  std::vector<uint8_t> placed(static_cast<size_t>(connectors.Size()));
  // A centroid that is not finite (its points' sum overflowed, or a point is not a number)
  // lies in no cell, yet the centroid test does not part it from others: such a connector
  // is compared with every other one.
  std::vector<int32_t> unplaced;
  for (int32_t i = 0; i < connectors.Size(); ++i)
    if (GridCellOf(connectors[i].centroid, CentroidCell, cellOf[size_t(i)]))
    {
      placed[size_t(i)] = 1;
      cells[cellOf[size_t(i)]].push_back(i);
    }
    else
    {
      unplaced.push_back(i);
    }
  // Collects the partners of connector i with a higher index, so that each pair is tried once,
  // from its lower member.
  std::vector<int32_t> later;
  for (int32_t i = 0; i < connectors.Size(); ++i)
  {
    later.clear();
    if (!placed[size_t(i)])
    {
      for (int32_t j = i + 1; j < connectors.Size(); ++j) later.push_back(j);
    }
    else
    {
      ForEachNeighbourCell(cellOf[size_t(i)], [&](const GridCell &cell) {
        auto found = cells.find(cell);
        if (found == cells.end()) return;
        for (int32_t j : found->second)
          if (j > i) later.push_back(j);
      });
      // Unplaced connectors are in no cell, so adding them here cannot list a partner twice.
      for (int32_t j : unplaced)
        if (j > i) later.push_back(j);
    }
    // Links change what later pairs may link: take them in the pairwise walk's order.
    std::sort(later.begin(), later.end());
    for (int32_t j : later) LinkGlueConnectors(connectors[i], connectors[j], pieces);
  }
}

bool CollectPartPieces(const ParamEntry &file, const char *modelRoot, PartPieces &pieces, GlueConnectors &connectors,
                       std::string *refused)
{
  ParamEntryPtr root = file.FindEntry("XRefInstancies");
  // An input without the class is no failure: it has no pieces, and the result is true.
  if (!root || !IsDefinedClass(*root)) return true;
  bool complete = true;
  int32_t n = ArraySize(*Member(*root, "names"));
  if (n > 0) pieces.Realloc(10 * n);
  ForEachListedClass(*root, "names", [&](const RString &name, const ParamEntry &entry) {
    // The walk over the listed classes cannot be stopped from inside, so after a refusal the
    // remaining calls do nothing.
    if (!complete) return;
    XRefInstanceInfo instance;
    LoadXRefInstance(entry, instance);
    LODObject model;
    if (LODObject::Load(model, PartFileIn(instance.model, modelRoot)) < 0) return;
    // Pieces are the named selections of the level at exactly -1; a model without that level gives
    // none.
    int32_t pieceLevel = model.FindLevelExact(-1);
    if (pieceLevel < 0) return;
    ObjectData &level = *model.Level(pieceLevel);
    for (int32_t slot = 0; slot < ObjectData::MaxNamedSel; ++slot)
    {
      const NamedSelection *selection = level.GetNamedSelConst(slot);
      if (!selection) continue;
      // The index in pieces is the piece's identity: connectors and neighbour lists refer to it,
      // so pieces must not be reordered or removed afterwards. A selection without glue still
      // becomes a piece and ends up as a part of its own.
      int32_t index = pieces.Add(PartPiece());
      pieces[index].index = index;
      pieces[index].instance = name;
      pieces[index].selection = RString(selection->Name());
      AutoArray<AutoArray<Vector3P>> outlines;
      if (!CollectGlueOutlines(level, outlines, GlueTexture, *selection))
      {
        // What was gathered so far stays in pieces and connectors, so a caller that gets false has
        // to discard both, as WritePartInstances does by returning.
        complete = false;
        if (refused) *refused = std::string(ObjectData::FaceGraphRefused) + " (" + instance.model.Data() + ")";
        return;
      }
      for (const AutoArray<Vector3P> &outline : outlines)
      {
        GlueConnector &connector = connectors[connectors.Add(GlueConnector())];
        connector.piece = index;
        Vector3P sum(0, 0, 0);
        for (const Vector3P &p : outline)
        {
          // Outlines are moved from model to building coordinates, since only there can connectors
          // of different instances coincide.
          Vector3P placed = instance.transform * p;
          connector.outline.Add(placed);
          sum = sum + placed;
        }
        // The centroid is the mean of the placed points: x values 0, 0 and 3 give 1. An empty
        // outline is not divided by its zero count, and ConnectorsMeet refuses it anyway.
        if (outline.Size() > 0) connector.centroid = sum * (1.0f / float(outline.Size()));
      }
    }
  });
  return complete;
}

bool WritePartInstances(const char *instanceFile, const char *output, const char *modelRoot, std::string *refused)
{
  PartPieces pieces;
  GlueConnectors connectors;
  {
    ParamFile input;
    std::string why;
    // A file that does not parse gives no pieces.
    if (input.Parse(instanceFile) == 0 && !CollectPartPieces(input, modelRoot, pieces, connectors, &why))
    {
      DiagLog("Part instances not written: %s", why.c_str());
      if (refused) *refused = why;
      return false;
    }
  }
  // All links must exist before the walk below, which takes everything reachable from a piece as
  // one part.
  LinkAllGlueConnectors(connectors, pieces);

  ParamFile file;
  // The input is read again as the base of the output, so its other classes are kept and the part
  // class is added to them. When it does not parse, the output holds only an empty list of parts.
  if (file.Parse(instanceFile) != 0) file.Clear();
  ParamClassPtr root = file.AddClass("PartInstancies");
  ParamEntryPtr names = root->AddArray("names");
  std::vector<uint8_t> visited(size_t(pieces.Size()));
  std::vector<int32_t> list;
  // Each piece not yet in a part starts a new one. With links 0-2 and 2-3 and piece 1 alone, Part0
  // gets pieces 0, 2 and 3 as SubPart0 to SubPart2, and Part1 gets piece 1.
  for (int32_t first = 0; first < pieces.Size(); ++first)
  {
    if (visited[size_t(first)]) continue;
    std::string partName = Numbered("Part", names->GetSize());
    names->AddValue(partName.c_str());
    ParamClassPtr part = root->AddClass(partName.c_str());
    ParamEntryPtr pieceNames = part->AddArray("pieces");
    list.assign(1, first);
    // Marks pieces already queued for this part, so that one reached through several neighbours,
    // or around a ring, is written once.
    std::vector<uint8_t> listed(size_t(pieces.Size()));
    listed[size_t(first)] = 1;
    // The list grows while it is walked, so it is read by index; an iterator would not survive
    // push_back. Pieces come out in order of their distance in links from the first, and the order
    // of neighbours decides the numbering.
    for (size_t at = 0; at < list.size(); ++at)
    {
      const PartPiece &piece = pieces[list[at]];
      std::string pieceName = Numbered("SubPart", pieceNames->GetSize());
      pieceNames->AddValue(pieceName.c_str());
      ParamClassPtr pieceClass = part->AddClass(pieceName.c_str());
      pieceClass->Add("XRefInstance", piece.instance.Data());
      pieceClass->Add("selection", piece.selection.Data());
      for (int32_t neighbour : piece.neighbours)
        if (!listed[size_t(neighbour)])
        {
          listed[size_t(neighbour)] = 1;
          list.push_back(neighbour);
        }
      visited[size_t(list[at])] = 1;
    }
  }
  bool saved = ObjectToolsFiles::ReplaceFile(output, [&](const char *temporary) { return file.Save(temporary) == 0; });
  if (!saved) DiagLog("Part instances not saved: cannot write '%s'", output);
  return saved;
}

void LoadPartInstances(const ParamEntry &file, BreakableParts &out, const XRefInstances &instances)
{
  // Cleared before the class is looked up, so a file without it gives no parts instead of leaving
  // old ones.
  out.Clear();
  ParamEntryPtr root = file.FindEntry("PartInstancies");
  if (!root || !IsDefinedClass(*root)) return;
  ForEachListedClass(*root, "names", [&](const RString &, const ParamEntry &partClass) {
    BreakablePart &part = out[out.Add(BreakablePart())];
    ForEachListedClass(partClass, "pieces", [&](const RString &, const ParamEntry &pieceClass) {
      BreakablePiece &piece = part.pieces[part.pieces.Add(BreakablePiece())];
      RString instance = MemberText(pieceClass, "XRefInstance");
      // The search stops at the first instance of that name. If there is none the index stays
      // negative, which is the mark by which DropUnplacedPieces removes the piece.
      for (int32_t j = 0; j < instances.Size() && piece.instance < 0; ++j)
        if (instances[j].name == instance.Data()) piece.instance = j;
      piece.selection = BankedRString(MemberText(pieceClass, "selection"));
    });
    // The first piece gives the part its frame; IsSamePart may later choose another one to fit a
    // shared file.
    part.referencePiece = 0;
  });
}

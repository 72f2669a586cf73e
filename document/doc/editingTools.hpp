#pragma once
// The editing tools as the document's and the views' items reach them. Each entry is one
// tool: its name and the call the item makes, empty until the tool's own library fills
// it at start-up. An item whose tool is missing shows MissingToolText with the tool's
// name, opens no action and changes nothing. A tool fills its entry once, before the
// editor runs:
//
//   GetEditingTools().splitHole.run = [] { return RunSplitHoleDialog(); };
//
// Tests put fakes in the entries and clear them again.

#include "document/transforms/transformCommands.hpp"
#include "document/view/backgroundImages.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CICommand;
class DocumentCore;
class ObjectData;
class Selection;
struct G3dMatrix;
class Vector3P;
class LODObject;

template <class Signature>
struct ToolEntry
{
  // The tool's name, as the message of a missing tool gives it.
  const char *tool;
  std::function<Signature> run;

  bool IsBuilt() const { return static_cast<bool>(run); }
};

// What the value dialog of Transform 2D shows and answers.
struct Transform2DValue
{
  // The caption: string 205 ("Rotate Points") or 206 ("Scale Points").
  int32_t titleId = 0;
  // 0 rotate (degrees), 1 scale (a factor).
  int32_t mode = 0;
  // In: the value last used; out: the value typed.
  float value = 0;
  // In: the document's pin setting; out: the "Use pin" check box.
  bool usePin = false;
};

// The values of Time Range, kept by the animation list bar for the program's run.
struct TimeRangeValues
{
  float range = 0;
  bool loop = true;
  bool interpolate = true;
};

// The commands of the retopology entry.
enum class RetopologyKind : int32_t
{
  Carve,               // CICarving
  FindNonConvexPoints, // CIFindNonConvexPoints
  CreateConvexVolume,  // CICreateConvexVolume
  MakeConvex,          // CIMakeConvex
  RemovePoints,        // CIDeletePointsTriangulate
};

class IEditingTools
{
public:
  // The parameterless mesh operations (Cut deletes with code 15): a new CISimpleCommand
  // of the code.
  ToolEntry<CICommand *(int32_t code)> simpleCommand{"Simple mesh operations (CISimpleCommand)", {}};
  // Split / Hole: runs the split/hole dialog (one for the program's run) and gives a
  // CISplitHole of its settings; null when cancelled.
  ToolEntry<CICommand *()> splitHole{"Split / Hole (CSplitHoleDlg, CISplitHole)", {}};
  // The retopology commands of the Structure menu and Remove: a new command of the kind.
  ToolEntry<CICommand *(RetopologyKind kind)> retopology{
      "Retopology (CICarving, CICreateConvexVolume, CIMakeConvex, CIDeletePointsTriangulate)", {}};
  // Gizmo Mapping: runs the mapping dialog over the document, whose preview may change
  // the active level (the document puts the level back afterwards), and gives the
  // CIGizmoMap of the document's frame at OK; null when cancelled.
  ToolEntry<CICommand *(DocumentCore &document)> gizmoMapping{"Gizmo Mapping (CGizmoMapDlg, CIGizmoMap)", {}};
  // The value dialog of Rotate and Scale in the view plane, which may preview through
  // the document; false when cancelled.
  ToolEntry<bool(DocumentCore &document, Transform2DValue &value)> transform2DValue{
      "Transform 2D values (CTransform2D)", {}};
  // Move, Rotate, Scale: the transform dialog of params.commandId, which fills the rest of
  // the parameters (its last values of that kind, relative to pin from the document's
  // setting) and may preview through the document; gizmo comes in set while the gizmo is
  // edited and goes out as the dialog's "Gizmo". False when cancelled.
  ToolEntry<bool(DocumentCore &document, TransformParams &params, bool &gizmo)> transformValues{
      "Move, Rotate, Scale (CTransformDlg)", {}};
  // The primitive dialog of the kind's template (295 plane, 296 circle, 297 cylinder, 298
  // box, 299 sphere): the CICreatePrim of its answer at the placement, null when
  // cancelled.
  ToolEntry<CICommand *(int32_t kind, const G3dMatrix &placement)> primitive{"Primitives (CCreatePrimDlg, CICreatePrim)",
                                                                           {}};
  // The bevel dialog over the level with its X, Y and Z switches preset: the CIBevel of
  // its parameters at OK, null when cancelled.
  ToolEntry<CICommand *(ObjectData &level, bool x, bool y, bool z)> bevel{"Bevel (CBevelDlg, CIBevel)", {}};
  // The linear weight dialog with the view's combined matrix over the level; it does its
  // own work.
  ToolEntry<void(const G3dMatrix &view, ObjectData &level)> linearDeform{"Linear Deform (CLinWeightDlg)", {}};
  // The edge turn that the ray (a start and a direction) hits: a new CITurnEdge.
  ToolEntry<CICommand *(const Vector3P &start, const Vector3P &direction)> turnEdge{"Turn Edge (CITurnEdge)", {}};
  // The texel measuring dialog over the level: true when it leaves a selection behind,
  // which it puts in left.
  ToolEntry<bool(ObjectData &level, Selection &left)> texelStatistics{"Texel statistics (CDlgTexelMeasure)", {}};
  // Weight Automation: the dialog over the model and, after OK, the automation it runs on
  // the model in its own action; false when cancelled.
  ToolEntry<bool(LODObject &model)> weightAutomation{"Weight Automation (CWeightAutoDlg)", {}};
  // Background Mapping: a new CIBackgrndMap (type id 16) giving the selected faces of the
  // active level (their records in index order) texture coordinates under the name.
  ToolEntry<CICommand *(const std::vector<BackgrndMapFace> &faces, const char *textureName)> backgroundMapping{
      "Background Mapping (CIBackgrndMap)", {}};

  // Proxy: a new CICreateProxy placing a proxy of the name at the frame (rows, position in
  // the fourth).
  ToolEntry<CICommand *(const float frame[4][4], const char *name)> createProxy{"Proxy (CICreateProxy)", {}};
  // Normalizace animace: the normalization dialog over the model gives a CIToolNormalAnim;
  // null when cancelled.
  ToolEntry<CICommand *(const LODObject &model)> normalizeAnimation{
      "Normalize Animation (CNormAnimDlg, CIToolNormalAnim)", {}};
  // Adaptovani animace: the reference level chosen in "Vyber LOD" gives a
  // CIToolAdaptaceAnimace; null when cancelled.
  ToolEntry<CICommand *(const LODObject &model)> adaptAnimation{
      "Adapt Animation (CVyberLodDlg, CIToolAdaptaceAnimace)", {}};
  // Proxy Level: the modeless slider of the document's proxy level (one at a time).
  ToolEntry<void(DocumentCore &document)> proxyLevel{"Proxy Level (DlgProxyLevel)", {}};

  // The tools of the side bars.
  // The weights dialog over the level (modal; it changes the level itself).
  ToolEntry<void(ObjectData &level)> weights{"Weights (CWeights)", {}};
  // Moves the named selection into a proxy model (asking for its file name beside the
  // document's path), in every level or the active one, placed at the pin when one is
  // given (null: none); false on failure.
  ToolEntry<bool(const char *documentPath, LODObject &model, bool allLevels, const char *selection, const float *pin)>
      moveSelectionToProxy{"Move Selection To Proxy (ExtractProxyAskFileName)", {}};
  // Replaces the proxy of that name in the level (of that resolution) by the model it
  // names, through the interpreter; false when the model cannot be loaded.
  ToolEntry<bool(const char *selection, ObjectData &level, float resolution)> extractProxy{
      "Extract Proxy (IsProxyName)", {}};
  // The same in every level that has the selection; false at the first failure.
  ToolEntry<bool(const char *selection, LODObject &model)> extractProxyAllLevels{
      "Extract Proxy, all levels (ExtractProxyAllLods)", {}};
  // The Time Range dialog over the values; false when cancelled.
  ToolEntry<bool(TimeRangeValues &values)> timeRange{"Time Range (CTimeRangeDlg)", {}};

  // The shape tools.
  // Extrude (shape false) or Shape (true) of the active level's selected faces in the
  // number of segments: a new CIExtrude or CIShape.
  ToolEntry<CICommand *(int32_t segments, bool shape)> extrude{"Extrude and Shape (CIExtrude, CIShape)", {}};
  // The flatten dialog (its pin switch starting from the document's) and the plane of
  // its choice: a new CIFlattenPoints at OK, null when cancelled.
  ToolEntry<CICommand *(DocumentCore &document)> flattenPoints{"Flatten Points (CFlattenPointsDlg, CIFlattenPoints)",
                                                               {}};
  // Unwrap structure from the selected face of the level nearest the pin: a new
  // CISarvikSkinner.
  ToolEntry<CICommand *(const ObjectData &level, const float pin[3])> unwrap{"Unwrap structure (CISarvikSkinner)", {}};
};

// The process-wide entries.
IEditingTools &GetEditingTools();

// What an item whose tool is missing shows.
std::string MissingToolText(const char *tool);

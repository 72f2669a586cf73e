// The UV editor's operations on its records and the level: unwrap, undeform, merge, align,
// snap to near point, delete, and the selection exchanged with the level. Each returns the
// records the window commits as one "Edit UVMap" step (empty when nothing changes).
#pragma once

#include "tools/uv/uvView.hpp"

#include <cstdint>

class ObjectData;
struct G3dMatrix;
class Selection;

// Unfolds, face by face across shared edges, the faces of the level the view does not show,
// starting from the fully selected records (which keep their UVs); shown faces that are not
// fully selected stop the spread. Breaks the view's partial selections first. The result
// holds the seeds and every unfolded face, fully selected, in face order. A face whose shared
// edge has no length in 3D is left as it is and not crossed. When the face graph could not
// be had (ObjectData::BuildFaceGraph), nothing: *refused (when given) is then set and the
// view is left as it was.
UVRecords UnwrapRecords(UVViewState &view, const ObjectData &level, bool *refused = nullptr);
// The same by the literal scan of the candidate list at every step (the reference of the
// grouped choice UnwrapRecords makes).
UVRecords UnwrapRecordsByScan(UVViewState &view, const ObjectData &level);

// One unfolding step: face f's UVs laid onto its neighbour p (whose UVs are given) so that
// the shared edge keeps p's UVs and f's UV shape is similar to its 3D shape. False when the
// faces share no edge or the shared edge has no length.
bool UnfoldFace(const ObjectData &level, int32_t f, const UVFaceRecord &parent, UVFaceRecord &out);

// Every fully selected record with vertex 2 (and for a quad vertex 3) placed so that its UV
// shape is similar to the face's 3D shape, vertices 0 and 1 kept. Faces whose edge 0-1 has
// no length in 3D are left as they are.
UVRecords UndeformRecords(const UVViewState &view, const ObjectData &level);

// Every selected vertex at the mean of the selected vertices; the selected records.
UVRecords MergeRecords(const UVViewState &view);

// The eight Align commands: 0-3 Points Left, Top, Right, Bottom (every selected vertex onto
// that side of the selection's box), 4-7 Objects Left, Top, Right, Bottom (each selected
// record shifted whole until its outermost selected vertex reaches that side).
UVRecords AlignRecords(const UVViewState &view, int32_t variant);

// The pair (selected vertex s, vertex t of an unselected record) nearest in UV, the first of
// equals (s in record order outer, t inner); false when there is none.
bool FindNearestSnapPair(const UVViewState &view, UVPoint &s, UVPoint &t);
// The same by the literal scan of every pair (the reference of the index above).
bool FindNearestSnapPairByScan(const UVViewState &view, UVPoint &s, UVPoint &t);
// Moves the selection by t - s of the nearest pair; false, changing nothing, without a pair.
bool SnapToNearPoint(UVViewState &view);

// Selection to UV: every face flagged in the level's selection, in face order, with its points
// taken through the 3D view's combined transform (row vectors; x, y and z divided by w when
// w is not 1) to that view's window pixels, read as UV editor window pixels and turned into
// UV with the view's inverse map; full masks. Faces whose UVs come out non-finite (a point
// at w = 0) are left out.
UVRecords SelectionToUVRecords(const UVViewState &view, const ObjectData &level, const G3dMatrix &viewTransform);

// For each fully selected record a record of the same face and n, all UVs zero, full mask.
UVRecords DeleteRecords(const UVViewState &view);

// The masks of the view's records from the level's selection: a selected face is fully
// selected, otherwise vertex i is when its point has a weight.
void SelectionFromLevel(UVViewState &view, const ObjectData &level);
// The level selection the view's selection stands for: selected vertices' points at 255,
// fully selected records' faces flagged.
void SelectionToLevel(const UVViewState &view, ObjectData &level, Selection &out);

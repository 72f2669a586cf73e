// Checks and repairs of one mesh level: non-planar quads, faces without a texture
// space, non-affine quad mappings, isolated points and degenerate faces.
//
// The checks leave their verdict in the level's current selection (face flags, then the
// points of the flagged faces with full weight), so the user sees the offending faces
// selected; they overwrite the whole face part of the selection, hidden and locked faces
// included. They show nothing, report nothing and know nothing of undo.
#pragma once

#include "base/Math/math3dP.hpp"
#include "model/objectData.hpp"
#include "model/uvSet.hpp"

// Flags the quads whose two corner-triangle normals (0, 1, 2) and (3, 1, 2) enclose a
// cosine below 0.996, and faces of fewer than three vertices. A zero-length normal
// passes.
void CheckFaces(ObjectData &level);

// Flags the faces for which some corner triangle has no tangent frame (ComputeTangentFrame):
// a triangle tests (0, 1, 2), a quad its corners (2, 3, 0), (3, 0, 1), (0, 1, 2), (1, 2, 3),
// all against the normal of vertex 0. A vertex normal index outside the level's normals
// is read from a file, not trusted: the face's computed normal stands in. Faces of fewer
// than three vertices span no texture space and are flagged.
void CheckSTVectors(ObjectData &level);

// Flags the quads whose u or v is not an affine function of the position over the quad:
// the points (position in the quad's plane, u or v scaled by the square root of the
// area) must lie in one plane (cosine of the two corner normals at least 0.999).
void CheckMapping(ObjectData &level);

// Selects, at full weight, exactly the points that no face uses; no face stays flagged.
void SelectIsolatedPoints(ObjectData &level);

// Clears the selection and selects the faces that FaceT::CheckDegenerate (tolerance
// 0.0001, no repair) refuses, with their points.
void SelectDegeneratedFaces(ObjectData &level);

// Quads with one pair of coincident adjacent corners lose the second corner and become
// triangles; faces that stay degenerate are deleted (points stay; selections, named
// selections and UV sets follow the deletion).
void RepairFaces(ObjectData &level);

// The distance under which two corners of a face count as coincident.
inline constexpr float DegenerateTolerance = 0.0001f;

// The texture-space frame of triangle (a, b, c) with coordinates (ta, tb, tc) about the
// unit normal n: true with the unit vectors s and t (orthonormal, in the plane of n,
// symmetric about the bisector of the directions of growing u and growing v, s on the
// side of growing u); false when the mapping of the triangle is degenerate or the
// bisector is parallel to n.
bool ComputeTangentFrame(const Vector3P &a, const Vector3P &b, const Vector3P &c, UVPair ta, UVPair tb, UVPair tc,
                         const Vector3P &n, Vector3P &s, Vector3P &t);

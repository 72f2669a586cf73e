#pragma once
// Gizmo mapping: the selected faces of the active level take texture coordinates
// projected from the document's gizmo onto a cylinder or a sphere, and one texture.

#include "base/Math/g3dMatrix.hpp"
#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>

// The mapping settings as command records hold them: 280 bytes, little-endian, packed.
struct GizmoMapParams
{
  static constexpr int32_t Bytes = 280;
  static constexpr int32_t TextureBytes = 257;

  float _uFrom = 0, _uTo = 0; // U at projected u = 0 and u = 1
  float _vFrom = 0, _vTo = 0; // V at projected v = 0 and v = 1
  int32_t _projection = 0;    // index of GizmoProjectionNames; any other maps to (0, 0)
  uint8_t _wrapU = 0;         // 1: U continuous across the seam within each face
  uint8_t _wrapV = 0;
  uint8_t _swapUV = 0;        // 1: u and v exchanged before scaling
  char _texture[TextureBytes] = {}; // always terminated at its last byte

  // The name cut to 256 characters.
  void SetTexture(const char *name);
  void ToBytes(char out[Bytes]) const;
  // The last byte of the name is forced to 0, so a record without one still ends there.
  static GizmoMapParams FromBytes(const char in[Bytes]);
};

// The list items of the projections, by index.
extern const char *const GizmoProjectionNames[4];
constexpr int32_t GizmoProjectionCount = 4;

// (u, v) of a gizmo-space point by the projection of that index; (0, 0) for an index out
// of range. Cylinders: z' from -1 to 1 covers v from 1 to 0; the one-singularity sphere
// puts the pole at negative z' in the centre (0.5, 0.5).
void GizmoProject(int32_t projection, float x, float y, float z, float &u, float &v);

// The mapping state of the program's run, shared by every opening of the dialog.
struct GizmoMappingState
{
  // The live bounds uFrom, uTo, vFrom, vTo that the dialog and its preview change.
  float bounds[4] = {0, 1, 0, 1};
  // What OK and Preview stored last; the command copies it.
  GizmoMapParams lastApplied;
  // The projection picked last in the list (the gizmo is drawn as a cylinder for 0 and
  // 1, as a sphere for 2 and 3).
  int32_t lastProjection = 0;
};
GizmoMappingState &GetGizmoMappingState();

// What OK and Preview store: the dialog's choices, the name cut to 256 characters, and
// the live bounds.
void StoreGizmoSettings(GizmoMappingState &state, int32_t projection, bool wrapU, bool wrapV, bool swapUV,
                        const char *texture);
// The four number fields read into the live bounds: a text that does not begin with a
// decimal number, or one beyond the float range, reads as 0.
void ReadGizmoBounds(GizmoMappingState &state, const char *const texts[4]);

class CIGizmoMap : public CICommand
{
public:
  static constexpr int32_t TypeId = 37;
  static constexpr int32_t RecordBytes = 64 + GizmoMapParams::Bytes;

  // Null when the gizmo has no usable inverse (|determinant| below 1e-12, or an inverse
  // that is not finite): a mapping through it would write non-numbers into the faces.
  static CIGizmoMap *Create(const G3dMatrix &gizmo, const GizmoMapParams &params);

  // Projects each point used by a selected face once, sets the faces' coordinates in the
  // active UV set and their texture, wraps and scales per face; marks the texture lists
  // stale; always 0.
  int32_t Execute(LODObject *model) override;
  // The 16 floats of the inverse row by row, then the 280 bytes of the settings.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  // Exactly 344 bytes; null when the stream ends first.
  static CICommand *CreateFromStream(std::istream &in);

  const G3dMatrix &ToGizmo() const { return _toGizmo; }
  const GizmoMapParams &Params() const { return _params; }

private:
  CIGizmoMap(const G3dMatrix &toGizmo, const GizmoMapParams &params) : _toGizmo(toGizmo), _params(params) {}

  G3dMatrix _toGizmo; // model point (x, y, z, 1) as a row vector times this: gizmo space
  GizmoMapParams _params;
};

// The determinant of a 4x4 matrix, in double.
double G3dDeterminant(const G3dMatrix &m);

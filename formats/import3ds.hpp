// 3D Studio import: the file's scene read and evaluated node by node (key tracks,
// parents, pivots), then every object node put into a level of the model, one animation
// phase per frame. Mesh objects that no node names (every object of a file without
// keyframe data) are nodes of their own that leave the object as it stands.
#pragma once

#include "formats/chunk3ds.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class LODObject;
class ObjectData;

// A 4 x 4 matrix stored row by row acting on row vectors: p maps to (p, 1) x M, the
// translation is the fourth row and A x B applies A first.
struct C3dsMatrix
{
  float m[16];
  static C3dsMatrix Identity();
  static C3dsMatrix Scale(float x, float y, float z);
  static C3dsMatrix Translation(float x, float y, float z);
  // The rotation by angle (radians) about a unit axis.
  static C3dsMatrix Rotation(float angle, float x, float y, float z);
  C3dsMatrix operator*(const C3dsMatrix &b) const;
  // The first three components of (x, y, z, 1) x M.
  void Transform(const float in[3], float out[3]) const;
  // The inverse of an affine matrix (fourth column 0, 0, 0, 1); false when singular.
  bool InvertAffine(C3dsMatrix &out) const;
};

// One object node of the keyframe data, or a mesh object without one (no parent, every
// frame the identity).
struct C3dsNode
{
  std::string name;
  // The level the node goes to, and whether its points and faces are saved as a named
  // selection of its name.
  float resolution = 0;
  bool createSelection = false;
  // The named object of the same name, or none.
  const C3dsNamedObject *mesh = nullptr;
  int32_t parent = -1;
  // One matrix per frame of the segment.
  std::vector<C3dsMatrix> frames;
};

// What the import dialog gives the import.
struct Import3dsOptions
{
  // The frames to import; both are set to the segment's first frame with onlyFirstFrame.
  int64_t firstFrame = 0, lastFrame = 0;
  bool onlyFirstFrame = true;
  // The master scale, numerator : denominator.
  uint32_t scaleNumerator = 1, scaleDenominator = 1000;
  bool noMerge = false;
  bool noSquarize = false;
};

// The texture a material's faces get when the textures were converted first: the target
// texture of the conversion entry of the material, none (null) when there is none.
class I3dsTextureLookup
{
public:
  virtual ~I3dsTextureLookup() = default;
  virtual const char *TargetTexture(const char *material) const = 0;
};

class C3dsScene
{
public:
  // Frames one node may hold, and frame matrices of all nodes together: a segment read
  // from a file cannot ask for more memory than this.
  static constexpr int64_t MaxFrames = 65536;
  static constexpr int64_t MaxMatrices = int64_t(1) << 21;
  // The string-table texts of the progress: "Reading 3DS file", "Examining 3DS file" and
  // the stages of each mesh, "Importing mesh %s. ..." with the node's name.
  // What the user is told after stopping the reading or the import.
  static constexpr const char *TextStopped = "The import was stopped: nothing was imported.";
  static constexpr int32_t TextReading = 523;
  static constexpr int32_t TextExamining = 524;
  static constexpr int32_t TextOptimizingPoints = 525;
  static constexpr int32_t TextBuildingFaces = 526;
  static constexpr int32_t TextOptimizingFaces = 527;
  static constexpr int32_t TextBuildingAnimations = 528;

  // Reads the file's tree and evaluates every node: the keyframe nodes in file order, then
  // the mesh objects none of them names. False with the message in error (the scene is
  // then empty); "No objects in 3DS file." when there is neither; an empty error when the
  // user stopped the reading.
  [[nodiscard]] bool Load(const uint8_t *data, size_t size, std::string &error);
  [[nodiscard]] bool LoadFile(const char *path, std::string &error);

  // Imports every node into its level of the model. False, with "Frame range is
  // invalid." in messages and nothing changed, when the range is outside the segment;
  // false, with the model as it was, when the user stopped it (Stopped() tells);
  // otherwise true, with a message for every node that was skipped.
  [[nodiscard]] bool Import(LODObject &model, const Import3dsOptions &options, const I3dsTextureLookup *converted,
                            std::vector<std::string> &messages);

  // The last Load or Import was stopped by the user.
  bool Stopped() const { return _stopped; }

  std::vector<C3dsNode> &Nodes() { return _nodes; }
  uint32_t SegmentFirst() const { return _segFirst; }
  uint32_t SegmentLast() const { return _segLast; }
  int64_t FrameCount() const { return _frameCount; }
  // "%d - %d" of the segment.
  std::string SegmentText() const;
  C3dsMaster &Root() { return _root; }
  // The mesh data chunk (0x3D3D), none before a successful load.
  C3dsChunk *MeshData() const { return _meshData; }

private:
  // The points a node added to a level.
  struct PlacedNode
  {
    ObjectData *level;
    int32_t first, end;
    const C3dsNode *node;
  };
  // Puts one node's geometry into a level (points welded, faces, textures, sharp edges,
  // quads; its points and faces left selected); the message of a skipped node, empty on
  // success.
  std::string ImportNode(ObjectData &level, const C3dsNode &node, const Import3dsOptions &options,
                         const I3dsTextureLookup *converted);
  // Gives the level one phase per frame of the range, the nodes' points at their place.
  void ApplyPhases(ObjectData &level, const std::vector<PlacedNode> &placed, const Import3dsOptions &options) const;
  void Clear();
  void EvaluateTracks(C3dsNode &node, const C3dsChunk &nodeChunk) const;
  // The map file name of the material's texture map, none when it has none.
  const char *MaterialTexture(const char *material) const;

  C3dsMaster _root;
  C3dsChunk *_meshData = nullptr;
  std::vector<C3dsNode> _nodes;
  uint32_t _segFirst = 0, _segLast = 0;
  int64_t _frameCount = 0;
  bool _stopped = false;
  // The first material of each name and its texture map's file name.
  std::unordered_map<std::string, std::string> _materialMaps;
};

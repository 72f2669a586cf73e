// ASF/AMC motion-capture import: the skeleton file read into a bone hierarchy, and the
// motion file applied to a level as bone meshes, a rest phase and one phase per frame.
#pragma once

#include "base/Math/g3dMatrix.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ObjectData;

struct ASFBone
{
  int32_t parent = -1;
  std::string name;
  // For the root: its "position".
  float direction[4] = {0, 0, 0, 0};
  // Three letters from X, Y, Z; zero bytes when unset.
  char axisOrder[4] = {};
  // Up to 10 letters from x, y, z, l in file order.
  char dof[11] = {};
  float length = 0;
  // In the skeleton's angle unit; for the root: its "orientation".
  float axis[4] = {0, 0, 0, 0};
  G3dMatrix cOffset;
  G3dMatrix inverseC;
  G3dMatrix local;
  G3dMatrix global;
  // Whether the bone gets a mesh and is animated (set from the dialog).
  bool import = false;
};

// Usage: LoadSkeleton; let the dialog set the import flags, lengths and SetScale;
// ImportMotion. Bad input never stops the program: failures come back as a message.
class CASFHierarchy
{
public:
  // The table's size; a skeleton with more bones is refused.
  static constexpr int32_t MaxBones = 300;

  CASFHierarchy();
  virtual ~CASFHierarchy() = default;

  // True when the skeleton was read; otherwise message says where reading stopped.
  [[nodiscard]] bool LoadSkeleton(std::string &message, const char *path);
  [[nodiscard]] bool ParseSkeleton(std::string &message, const char *data, size_t size);
  // True when the whole motion was read. A failure in the frames keeps the meshes and the
  // phases written so far and ends the message with "Incomplette data imported!"; a last
  // frame that lacks a bone the frame before it gave (a file cut short) is such a
  // failure, and its phase is not written.
  [[nodiscard]] bool ImportMotion(ObjectData &level, const char *path, std::string &message);
  [[nodiscard]] bool ImportMotionText(ObjectData &level, const char *data, size_t size, std::string &message);

  void SetScale(float scale) { _scale = scale; }
  float Scale() const { return _scale; }
  int32_t GetBoneCount() const { return _boneCount; }
  ASFBone &Bone(int32_t i) { return _bones[size_t(i)]; }
  const ASFBone &Bone(int32_t i) const { return _bones[size_t(i)]; }
  bool Degrees() const { return _degrees; }
  float SamplesPerSecond() const { return _samplesPerSecond; }
  int32_t SampleCount() const { return _sampleCount; }

  // Rest matrices of every bone, then the global matrices (parents before children).
  void ComputePose();

private:
  struct Reader;

  std::vector<ASFBone> _bones;
  int32_t _boneCount = 0;
  float _mass = 1, _length = 1;
  bool _degrees = true;
  bool _localAxes = false;
  std::string _name, _documentation;
  float _version = 0;
  int32_t _rootOrder[6] = {0, 1, 2, 3, 4, 5};
  std::string _asfFile, _asfPath, _smpte;
  float _samplesPerSecond = 1.0f;
  int32_t _sampleCount = -1;
  bool _fullySpecified = false;
  G3dMatrix _exchange;
  float _scale = 1.0f;
  // Bone indices with every parent before its children.
  std::vector<int32_t> _order;

  bool ReadSections(Reader &in);
  bool ReadRoot(Reader &in);
  bool ReadBoneData(Reader &in, std::string &message);
  bool ReadHierarchy(Reader &in, std::string &message);
  void ComputeBoneRest(ASFBone &bone);
  void ComputeGlobals();
  bool ParseMotionHeader(Reader &in);
  // Reads one frame; named receives, per bone, whether the frame gave its values.
  int32_t ReadMotionFrame(Reader &in, std::vector<uint8_t> &named);
  int32_t FindBone(const std::string &name) const;
};

// At most 250 characters of the text from pos, line feeds as CR LF, "..." when more follow.
std::string FormatStreamExcerpt(const char *data, size_t size, size_t pos);

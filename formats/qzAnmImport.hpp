// Import of the animation text format: a skeleton of named bones with translate, orient
// and scale values, then frames of channel values, applied to a level as bone meshes, a
// rest phase and one phase per frame.
#pragma once

#include "base/Math/g3dMatrix.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AnimationPhase;
class ObjectData;

// The matrices are kept as row-vector matrices of the base library (a point is the row
// (x, y, z, 1) times the matrix), the transposes of the format's column-vector ones: a
// column product A x B is stored as B' x A'.
struct QZANMBone
{
  static constexpr int32_t MaxChannels = 9;
  // Channel codes; EndOfChannels ends a shorter list.
  enum Channel : int32_t
  {
    TX, TY, TZ, RX, RY, RZ, SX, SY, SZ, EndOfChannels
  };

  std::string name;
  G3dMatrix local;
  G3dMatrix restOrientation;
  G3dMatrix global;
  // Up to three letters each; values in the order of the letters.
  char orientOrder[4] = {};
  char translateOrder[4] = {};
  char scaleOrder[4] = {};
  float translate[3] = {};
  float orient[3] = {};
  float scale[3] = {};
  int32_t parent = -1;
  int32_t channels[MaxChannels] = {EndOfChannels};
};

// Usage: LoadSkeleton; BuildSkeletonGeometry into a level; then LoadFrame until it gives
// NoMoreFrames, ApplyFrameToPhase after each. Bad input never stops the program.
class CQZANMImport
{
public:
  enum Result : int32_t
  {
    Ok = 0,
    ReadError = -1,
    ExpectJoint = -2,
    ExpectBoneName = -3,
    ExpectEntry = -4,
    ExpectAxisOrder = -5,
    ExpectReal = -6,
    UnknownChannel = -7,
    TooManyBones = -8,
    ExpectInteger = -9,
    UnknownBone = -10,
    ChannelMismatch = -11,
    NoMoreFrames = -12,
    ExpectColon = -13,
    ExpectFrame = -14,
    ParentCycle = -15,
    NotOpened = -16
  };
  static constexpr int32_t MaxBones = 256;

  CQZANMImport() = default;
  virtual ~CQZANMImport() = default;

  // Reads the skeleton from the start of the text (kept for the frames); line gets the
  // line where reading stopped on an error.
  [[nodiscard]] int32_t LoadSkeleton(const char *data, size_t size, int32_t *line = nullptr);
  // The next frame: Ok, NoMoreFrames at the end, or an error.
  [[nodiscard]] int32_t LoadFrame(int32_t *line = nullptr);
  void BuildSkeletonGeometry(ObjectData &level, float scale, bool invertX, bool invertZ);
  void ApplyFrameToPhase(const ObjectData &level, AnimationPhase &phase, float scale, bool invertX, bool invertY,
                         bool invertZ) const;
  static const char *ErrorText(int32_t code);

  int32_t BoneCount() const { return int32_t(_bones.size()); }
  const QZANMBone &Bone(int32_t i) const { return _bones[size_t(i)]; }
  bool HasSteps() const { return _steps; }

private:
  enum Code : int32_t
  {
    KwJoint = 0, KwRoot = 1, KwParent = 2, KwTranslate = 3, KwOrient = 4, KwScale = 5, KwChannels = 6, KwEnd = 7,
    Word = 8, EndOfFile = 9, AxisOrder = 10, KwFrame = 11, KwXStep = 12, KwZStep = 13
  };

  std::vector<QZANMBone> _bones;
  std::vector<std::string> _parentNames;
  std::string _text;
  int32_t _code = EndOfFile;
  bool _steps = false;
  double _xStep = 0, _zStep = 0;
  const char *_data = nullptr;
  size_t _size = 0;
  size_t _pos = 0;

  void ReadToken();
  int32_t ReadSkeleton();
  int32_t ReadBone();
  int32_t ReadBoneBody(QZANMBone &bone, std::string &parentName);
  int32_t SortBones();
  void ComputeBoneLocal(QZANMBone &bone, bool rest);
  void ComputePose(bool rest);
  int32_t ReadFrame();
  int32_t ReadChannelValues(QZANMBone &bone);
  int32_t FindBone(const std::string &name) const;
  // The line of the reading position, from 1.
  int32_t CountLinesTo() const;
};

// What the options dialog gives (the profile's defaults).
struct QZANMImportOptions
{
  float masterScale = 0.01f;
  bool invertX = false;
  bool invertY = false;
  bool invertZ = false;
};

// The whole import into level: the skeleton's meshes merged in, a rest phase at -0.5 and
// phases at 0, 1, 2 ... (a phase already at such a time is replaced). The reader's result
// (Ok when the frames ended at the end of the file); line as LoadSkeleton gives it.
[[nodiscard]] int32_t ImportQZANM(ObjectData &level, const char *data, size_t size, const QZANMImportOptions &options,
                                  int32_t *line = nullptr);

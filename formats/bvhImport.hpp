// BVH motion import: the hierarchy-and-motion parser, which hands what it reads to a
// callback, and the editor's callback that turns it into bone meshes and phases.
#pragma once

#include "base/Math/g3dMatrix.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ObjectData;

struct BVHJoint
{
  // The codes of the channel names, in the order a frame gives their values.
  enum Channel : int32_t
  {
    XPosition = 0,
    YPosition = 1,
    ZPosition = 2,
    XRotation = 3,
    YRotation = 4,
    ZRotation = 5
  };
  static constexpr int32_t MaxChannels = 9;

  std::string name;
  G3dMatrix local;
  G3dMatrix global;
  int32_t channels[MaxChannels] = {};
  float values[MaxChannels] = {};
  int32_t channelCount = 0;
  float offset[4] = {0, 0, 0, 1};
  int32_t parent = -1;
  bool import = true;
  bool endSite = false;
  // Scales the offset and the position channels.
  float lengthFactor = 1.0f;
};

// The callback: step -2 is the setup call (it may set the option flags), -1 the rest pose,
// 0, 1, 2 ... the frames at time step x frame time. 0 continues; any other result ends the
// parse with it (-14 from the setup call only asks for Z on top). The joints may be changed
// by the setup call (import flags, length factors).
using BVHCallback = int32_t (*)(BVHJoint *joints, int32_t count, int32_t step, int32_t frameCount, float time,
                                void *user, int32_t *flags);

// Reads one file. Usage: construct, SetCallback, Load (or LoadFile); a non-zero result is
// shown with ErrorText and the line. Bad input never stops the program; what the callback
// wrote before an error stays.
class CBVHImport
{
public:
  enum Result : int32_t
  {
    Ok = 0,
    ExpectHierarchy = -1,
    ExpectMotion = -2,
    ExpectRoot = -3,
    ExpectOpenBrace = -4,
    ExpectCloseBrace = -5,
    ExpectJointKeyword = -6,
    ExpectFloat = -7,
    IntegerOutOfRange = -8,
    UnknownChannel = -9,
    NoCallback = -10,
    ExpectFrames = -11,
    ExpectTime = -12,
    ExpectSite = -13,
    NeedZTop = -14,
    TooManyJoints = -15,
    NotOpened = -16,
  };
  // Option flags of the setup call.
  enum Flags : int32_t
  {
    FlagZTop = 1,
    FlagInvertX = 2,
    FlagInvertY = 4,
    FlagInvertZ = 8
  };
  // A skeleton holds at most this many joints, End Sites included.
  static constexpr int32_t MaxJoints = 256;

  CBVHImport() = default;
  virtual ~CBVHImport() = default;

  void SetCallback(BVHCallback callback, void *user)
  {
    _callback = callback;
    _user = user;
  }
  // Parses the text; line (optional) gets the line where parsing stopped when it failed.
  [[nodiscard]] int32_t Load(const char *data, size_t size, int32_t *line = nullptr);
  [[nodiscard]] int32_t LoadFile(const char *path, int32_t *line = nullptr);
  static const char *ErrorText(int32_t code);

  int32_t JointCount() const { return int32_t(_joints.size()); }
  const BVHJoint &Joint(int32_t i) const { return _joints[size_t(i)]; }
  int32_t FrameCount() const { return _frameCount; }
  float FrameTime() const { return _frameTime; }
  bool ZTop() const { return _zTop; }

  // The pose of every joint from its offset (and, with channels, its channel values).
  void ComputePose(bool withChannels);

private:
  enum Token : int32_t
  {
    TokHierarchy = 0,
    TokRoot = 1,
    TokOffset = 2,
    TokChannels = 3,
    TokJoint = 4,
    TokFirstChannel = 5,
    TokLastChannel = 10,
    TokMotion = 11,
    TokFrames = 12,
    TokFrame = 13,
    TokTime = 14,
    TokEnd = 15,
    TokSite = 16,
    TokOpen = 17,
    TokClose = 18,
    TokWord = 19,
    TokNumber = 20,
    TokEndOfFile = 21
  };

  std::vector<BVHJoint> _joints;
  bool _zTop = false;
  int32_t _flags = 0;
  BVHCallback _callback = nullptr;
  void *_user = nullptr;
  int32_t _frameCount = 0;
  float _frameTime = 0.04f;
  int32_t _token = TokEndOfFile;
  std::string _text;
  float _number = 0;
  const char *_data = nullptr;
  size_t _size = 0;
  size_t _pos = 0;

  void ReadToken();
  void ReadName();
  int32_t Parse();
  int32_t ReadJoint(int32_t parent, bool endSite);
  int32_t ReadMotion();
};

// What the import dialog gives the editor's callback.
struct BVHImportOptions
{
  float masterScale = 0.1f;
  bool zIsTop = false;
  bool invertX = false;
  bool invertY = false;
  bool invertZ = false;
  // Clears the import flag of every End Site joint.
  bool excludeTerminators = false;
  // Per joint by index (missing entries: imported, 100): whether it is imported, and the
  // percentage that scales the bones to its children.
  std::vector<uint8_t> import;
  std::vector<float> percent;
};

// The user data of BVHImportCallback: the target level and the dialog's answer; a null
// options pointer is a cancelled dialog.
struct BVHImportTarget
{
  ObjectData *level = nullptr;
  const BVHImportOptions *options = nullptr;
  // Filled by the rest-pose step: per joint the points of its named selection.
  std::vector<std::vector<int32_t>> jointPoints;
  int32_t sign[3] = {1, 1, 1};
  int32_t rest = -1;
};

// The editor's callback (user data: a BVHImportTarget).
int32_t BVHImportCallback(BVHJoint *joints, int32_t count, int32_t step, int32_t frameCount, float time, void *user,
                          int32_t *flags);
// Applies the dialog's answer to the joints: import flags and length factors (master
// scale x the parent's percentage / 100).
void BVHApplyOptions(BVHJoint *joints, int32_t count, const BVHImportOptions &options);

// Parses text into level with the options; the parser's result, line as Load gives it.
[[nodiscard]] int32_t ImportBVH(ObjectData &level, const char *data, size_t size, const BVHImportOptions *options,
                                int32_t *line = nullptr);

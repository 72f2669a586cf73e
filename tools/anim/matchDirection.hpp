#pragma once
// Match direction: turns a motion-captured RTM animation so that the character walks in a
// wanted direction. The animation is loaded into the memory level (1e15) and the level
// nearest 0.5; the direction in which a proxy carried by the skeleton points, averaged
// over the frames, is measured in the memory level; the parts of the other level named
// by two selections turn about two centres (about y, then about x) by the angles between
// the measured and the wanted direction; the result is written back as an RTM file, or
// for a preview only loaded into the memory level. The model changes outside the
// command history.

#include "base/Math/math3dP.hpp"

#include <functional>
#include <string>

class LODObject;
class ObjectData;

struct MatchDirectionValues
{
  std::string source;
  std::string refProxy;
  std::string yRotation, yCentre;
  std::string xRotation, xCentre;
  Vector3P direction{0, 0, 0};
  Vector3P proxyVector{1, 0, 0};
  bool createBackup = true;
  bool onlyPreview = true;
};

// The average direction of the proxy vector, read in the proxy frame of the face, over
// the phases 1 to n - 1 of the level (each made current in turn), normalised; (0, 0, 0)
// with fewer than two phases.
Vector3P MeasureProxyDirection(ObjectData &level, int32_t face, const Vector3P &proxyVector);
// The turn about y and the tilt about x (radians) that carry the measured direction to
// the wanted one.
void MatchAngles(const Vector3P &measured, const Vector3P &wanted, float &rotY, float &rotX);

// Runs the match on the model. chooseCentre gives the centre-of-animation selection of a
// level (empty when the user cancelled). The text of the message to show, or the empty
// text when the animation was written (or previewed) and loaded:
// "Invalid object", "Selection has not been found.", or a file that could not be read,
// backed up or written. The source is never left half-written: the animation goes to the
// source name followed by ".$$$" and is renamed over the source only after the backup
// (an older ".bak" is replaced); the ".$$$" file never remains.
std::string MatchDirection(LODObject &model, const MatchDirectionValues &values,
                           const std::function<std::string(const ObjectData &level)> &chooseCentre);

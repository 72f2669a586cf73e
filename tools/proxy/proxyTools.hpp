#pragma once
// Proxies: placing a proxy triangle (CICreateProxy), moving a named selection out into a
// proxy model file with a proxy in its place, and extracting a proxy, that is replacing
// its triangle by the geometry of the model it names. The workflows run every step
// through the command interpreter inside one action, so one undo takes them back.

#include "base/Math/math3dP.hpp"
#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>
#include <string>

class LODObject;
class ObjectData;

// Places a proxy triangle on the active level: the rows of the 4x4 transform (row
// vectors, position in the fourth row) give its directions and position; the new
// "proxy:" named selection of the path becomes the current selection.
class CICreateProxy : public CICommand
{
public:
  static constexpr int32_t TypeId = 34;

  CICreateProxy(const float transform[4][4], const char *path);

  // 0; 1 when every proxy number of the path is taken.
  int32_t Execute(LODObject *model) override;
  // The 64 bytes of the transform, then the path and its zero byte.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  // The transform and a path of at most 255 characters; a transform that is not finite
  // is a damaged record.
  static CICommand *CreateFromStream(std::istream &in);

  const float (&GetTransform() const)[4][4] { return _transform; }
  const std::string &GetPath() const { return _path; }

private:
  float _transform[4][4];
  std::string _path;
};

// The file the user is offered for a selection moved out of the document: the
// document's folder + "data\" + name + "\" + name + ".p3d".
std::string ProposeProxyPath(const char *documentPath, const char *selection);
// The proxy path stored in the model: the path less its drive ("C:").
std::string ProxyPathWithoutDrive(const char *path);

// Copies the part of the source level that the named selection holds into the target
// (less the selection itself, moved by -centre when there is a centre); the target gets
// the named property "autocenter" = "0" and an empty current selection.
void CopyNamedSelectionToLevel(const Vector3P *centre, const char *name, const ObjectData &source,
                               ObjectData &target);
// The proxy model of the selection: one level per source level holding it at the same
// resolution (all levels), or the active level's part at resolution 0. False when no
// level taking part holds the selection.
bool BuildProxyModel(const LODObject &model, bool allLevels, const char *name, const Vector3P *centre,
                     LODObject &out);
// Writes the proxy model beside the path and renames it into place, so that a failure
// leaves no file (and an older file as it was). False when nothing was written.
bool WriteProxyFile(const LODObject &model, bool allLevels, const char *name, const Vector3P *centre,
                    const char *path);

// Whether the name can be extracted: "proxy:" (any case), blanks, and after the last '.'
// digits only.
bool IsExtractableProxyName(const char *name);

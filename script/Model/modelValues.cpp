// The LOD object, mesh level and face values: text forms, equality, creators, and the
// checks by which every command finds the level or face a value names.
#include "script/Model/modelValues.hpp"

#include "model/faceT.hpp"
#include "script/Evaluator/gameState.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// The part after the last backslash.
const char *LastComponent(const char *path)
{
  // The result points into the argument's own characters, so the argument must outlive it. Only
  // backslashes count: "a\b.p3d" gives "b.p3d", "a/b.p3d" stays whole, and a path ending in a
  // backslash gives empty text.
  const char *slash = std::strrchr(path, '\\');
  return slash ? slash + 1 : path;
}
} // namespace

GdLODObject::GdLODObject() : _holder(new LODObjectRef) {}

RString GdLODObject::GetText() const
{
  const char *name = _fileName.IsEmpty() ? "<unnamed>" : LastComponent(_fileName);
  const LODObject &object = Object();
  int32_t active = object.ActiveIndex();
  // An object without levels shows resolution 0, because its active index names no level to ask.
  double resolution = object.NLevels() > 0 ? object.Resolution(active) : 0;
  // The 100 spare characters cover the fixed text, two integers of at most 11 characters each, the
  // %g number and the terminator. The buffer is then cut to the length snprintf reports; a
  // negative result turns into a huge size_t and takes the other branch.
  std::string text(std::strlen(name) + 100, '\0');
  int length = std::snprintf(text.data(), text.size(), "\"%s\" c:%d r:%g n:%d", name, int(active), resolution,
                             int(object.NLevels()));
  text.resize(size_t(length) < text.size() ? size_t(length) : text.size() - 1);
  return RString(text.c_str());
}

bool GdLODObject::IsEqualTo(const GameData *other) const
{
  // The cast is unchecked, so the caller must pass a value of this same type.
  return _holder.GetRef() == &static_cast<const GdLODObject *>(other)->Holder();
}

RString GdObjectData::GetText() const
{
  const ObjectData *level = Level();
  if (!level) return RString("<no level>");
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d/%d", int(level->NPoints()), int(level->NFaces()),
                int(level->NAnimations()));
  return RString(text);
}

bool GdObjectData::IsEqualTo(const GameData *other) const
{
  return _link.SameLevel(static_cast<const GdObjectData *>(other)->_link);
}

ObjectData *GdFaceT::Level() const
{
  // The value keeps an index, not the face itself: with _face 5 it is good while the level has at
  // least 6 faces, and it names whichever face stands at 5 then.
  ObjectData *level = _link.Level();
  return level && _face >= 0 && _face < level->NFaces() ? level : nullptr;
}

RString GdFaceT::GetText() const
{
  const ObjectData *level = Level();
  if (!level) return RString("<no face>");
  const FaceRecord &face = level->Face(_face);
  // The locals must stay until the text is built, since LastComponent returns pointers into them.
  RString texture = face.texture.GetRString();
  RString material = face.material.GetRString();
  std::string text = std::string(LastComponent(texture)).substr(0, 256) + "," +
                     std::string(LastComponent(material)).substr(0, 256);
  return RString(text.c_str());
}

bool GdFaceT::IsEqualTo(const GameData *other) const
{
  const GdFaceT *face = static_cast<const GdFaceT *>(other);
  return _link.SameLevel(face->_link) && _face == face->_face;
}

GameData *CreateLODObjectData() { return new GdLODObject; }

GameData *CreateObjectDataData()
{
  // The Ref keeps the new holder alive until the value's link has taken hold of it. Index 0 is the
  // single empty level of the new object.
  Ref<LODObjectRef> holder = new LODObjectRef;
  return new GdObjectData(holder.GetRef(), 0);
}

GameData *CreateFaceTData() { return new GdFaceT; }

namespace ModelScript
{
ObjectData *LevelOf(GameState *state, const GameValue &value)
{
  ObjectData *level = LevelValueOf(value).Level();
  if (!level) state->SetError(EvalForeign, "Level no longer exists");
  return level;
}

ObjectData *FaceLevelOf(GameState *state, const GameValue &value)
{
  const GdFaceT &face = FaceValueOf(value);
  ObjectData *level = face.Level();
  // Without a holder the value was never bound to a level; with one, the level or the face has
  // gone since.
  if (!level) state->SetError(EvalForeign, face.Link().Holder() ? "Face no longer exists" : "Face belongs to no level");
  return level;
}

GameValue NewLevelValue(LODObjectRef *holder, int32_t index) { return GameValue(new GdObjectData(holder, index)); }

GameValue NewLODObjectValue(LODObjectRef *holder, const Pathname &fileName)
{
  return GameValue(new GdLODObject(holder, fileName));
}
} // namespace ModelScript

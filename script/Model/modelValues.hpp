#pragma once
// The script values of a model: a whole LOD object, one of its mesh levels, and one face
// of a level. Level and face values keep the LOD object alive through its holder and
// find their level again at every command; a level that is gone, or a face index past
// the level's faces, is refused there (error FOREIGN), never used.

#include "base/Common/pathname.hpp"
#include "script/Evaluator/gameValue.hpp"
#include "script/Model/lodObjectRef.hpp"

inline constexpr GameType GameLODObject = 0x100;
inline constexpr GameType GameObjectData = 0x200;
inline constexpr GameType GameFaceT = 0x400;

class GameState;

class GdLODObject : public GameData
{
  Ref<LODObjectRef> _holder;
  // Empty for an object that was never loaded or named.
  Pathname _fileName;

public:
  // Over a new owned object with one empty level at resolution 0, without a file name.
  GdLODObject();
  GdLODObject(LODObjectRef *holder, const Pathname &fileName) : _holder(holder), _fileName(fileName) {}

  LODObjectRef &Holder() const { return *_holder; }
  LODObject &Object() const { return _holder->Object(); }
  const Pathname &FileName() const { return _fileName; }
  void SetFileName(const Pathname &fileName) { _fileName = fileName; }

  GameType GetType() const override { return GameLODObject; }
  // True when the value has no file name.
  bool GetBool() const override { return _fileName.IsEmpty(); }
  // The number of levels.
  float GetScalar() const override { return float(Object().NLevels()); }
  RString GetString() const override { return RString(_fileName); }
  // Shares the holder and copies the file name.
  GameData *Clone() const override { return new GdLODObject(_holder.GetRef(), _fileName); }
  // "\"name\" c:%d r:%g n:%d": the last component of the file name or "<unnamed>", the
  // active index, the active resolution and the number of levels.
  RString GetText() const override;
  // The same holder, whatever the file names.
  bool IsEqualTo(const GameData *other) const override;
  const char *GetTypeName() const override { return "LODObject"; }
};

class GdObjectData : public GameData
{
  LevelLink _link;

public:
  GdObjectData(LODObjectRef *holder, int32_t index) : _link(holder, index) {}
  explicit GdObjectData(const LevelLink &link) : _link(link) {}

  const LevelLink &Link() const { return _link; }
  // Null when the level no longer exists.
  ObjectData *Level() const { return _link.Level(); }

  GameType GetType() const override { return GameObjectData; }
  GameData *Clone() const override { return new GdObjectData(_link); }
  // "points/faces/phases"; "<no level>" when the level is gone.
  RString GetText() const override;
  // The same level of the same holder.
  bool IsEqualTo(const GameData *other) const override;
  const char *GetTypeName() const override { return "ObjectData"; }
};

class GdFaceT : public GameData
{
  LevelLink _link;
  int32_t _face = -1;

public:
  // Bound to no level: what the type's creator makes.
  GdFaceT() = default;
  GdFaceT(const LevelLink &link, int32_t face) : _link(link), _face(face) {}

  const LevelLink &Link() const { return _link; }
  int32_t FaceIndex() const { return _face; }
  // The level when it exists and still has the face; null otherwise.
  ObjectData *Level() const;

  GameType GetType() const override { return GameFaceT; }
  GameData *Clone() const override { return new GdFaceT(_link, _face); }
  // "texture,material", each its last path component, cut to 256 characters; "<no face>"
  // when the face is gone.
  RString GetText() const override;
  // The same face index of the same level.
  bool IsEqualTo(const GameData *other) const override;
  const char *GetTypeName() const override { return "FaceT"; }
};

// The type entries' creators.
GameData *CreateLODObjectData();
GameData *CreateObjectDataData();
GameData *CreateFaceTData();

namespace ModelScript
{
// The operand's value object (the overloads guarantee the type).
inline GdLODObject &LodOf(const GameValue &value) { return *static_cast<GdLODObject *>(value.GetData()); }
inline GdObjectData &LevelValueOf(const GameValue &value) { return *static_cast<GdObjectData *>(value.GetData()); }
inline GdFaceT &FaceValueOf(const GameValue &value) { return *static_cast<GdFaceT *>(value.GetData()); }

// The level an ObjectData value names; null, after error FOREIGN "Level no longer
// exists", when it is gone.
ObjectData *LevelOf(GameState *state, const GameValue &value);
// The level of a FaceT value that still has its face; null after error FOREIGN when the
// value names no level, the level is gone or the index lies past its faces.
ObjectData *FaceLevelOf(GameState *state, const GameValue &value);

GameValue NewLevelValue(LODObjectRef *holder, int32_t index);
GameValue NewLODObjectValue(LODObjectRef *holder, const Pathname &fileName = Pathname());
} // namespace ModelScript

#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

class CICommand;

// Type ids of the command classes: the value of GetMacroTypeId, which begins each record
// of a command stream and by which a command recognises the previous one for merging.
// Ids 10, 24 and 28 are unused; the classes of 32, 33, 43 and 44 are never rebuilt from a
// stream, and every other class (the action marker too) reports -1.
enum MacroTypeId : int32_t
{
  MacroCreatePrim = 1,
  MacroDeleteSelection = 2,
  MacroLodChange = 3,
  MacroLodDelete = 4,
  MacroLodInsert = 5,
  MacroLodSetActive = 6,
  MacroNewFace = 7,
  MacroRenameNamedSel = 8,
  MacroSaveSelection = 9,
  MacroSelOperation = 11,
  MacroSelUse = 12,
  MacroTransformPoints = 13,
  MacroInsertPoint = 14,
  MacroFreeHandTrns = 15,
  MacroBackgrndMap = 16,
  MacroSimpleCommand = 17,
  MacroSetVertexProp = 18,
  MacroSetFaceProp = 19,
  MacroFromMatrices = 20,
  MacroSoftenSelected = 21,
  MacroSetMass = 22,
  MacroMerge = 23,
  MacroExtrude = 25,
  MacroShape = 26,
  MacroSelectByTexture = 27,
  MacroMergeNear = 29,
  MacroSplitHole = 30,
  MacroMoveFaces = 31,
  MacroSelect = 32,
  MacroUseAnimation = 33,
  MacroCreateProxy = 34,
  MacroFlattenPoints = 35,
  MacroToolNormalAnim = 36,
  MacroGizmoMap = 37,
  MacroBevel = 38,
  MacroNormalDirection = 39,
  MacroCarving = 40,
  MacroSelDelEmpty = 41,
  MacroNewPolygon = 42,
  MacroSetActiveUVSet = 43,
  MacroChangeUVMap = 44
};

// A class's stream loader: reads exactly the record its Save writes after the type id
// and returns a new command, or null when the record cannot make one (a count that the
// remaining bytes cannot hold, a value out of range). Records come from outside files:
// a loader sizes nothing by a count it has not checked (StreamBytesLeft).
using CommandCreator = CICommand *(*)(std::istream &in);

// The registration table of the command factory: type id to stream loader. Each command
// library registers its classes at start-up; an id without a loader is never rebuilt.
class CommandFactory
{
public:
  static constexpr int32_t Capacity = 64;

  constexpr CommandFactory() = default;

  // False for an id of 0 or below, an id already registered, or a full table.
  bool Register(int32_t id, CommandCreator create);
  void Unregister(int32_t id);
  // Null when the id has no loader.
  CommandCreator Find(int32_t id) const;

private:
  struct Entry
  {
    int32_t id;
    CommandCreator create;
  };
  Entry _entries[Capacity] = {};
  int32_t _count = 0;
};

// The process-wide table.
CommandFactory *GetCommandFactory();

// How reading one record of a command stream ended.
enum class CommandRead
{
  // A command was rebuilt.
  Command,
  // The stream ended where a record would begin: the clean end.
  End,
  // The type id has no loader.
  UnknownId,
  // The stream ended inside the record, or its loader refused it.
  Damaged
};

// Reads one record; typeId gets its id (-1 when not even that could be read).
CommandRead ReadCommand(std::istream &in, std::unique_ptr<CICommand> &command, int32_t &typeId);
// The factory as the editor's callers see it: a new command, or null for a stream
// already failed, an end, an unknown id or a damaged record.
CICommand *CreateCommandFromStream(std::istream &in);

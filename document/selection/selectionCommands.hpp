// The selection commands: CISelOperation, which hides, locks, selects all, inverts and
// thins the selections of the active level, and CISelect, which puts a whole selection in
// place of the current one.
#pragma once

#include "document/commands/command.hpp"
#include "model/selection.hpp"

#include <cstdint>
#include <iosfwd>

// One rewrite of the active level's selections; the operation and its flag choose it.
//  0 hide (flag true) or unhide (false) the current selection;
//  1 lock or unlock it;
//  2 select everything (true) or nothing (false);
//  3 make the hidden selection the current one;
//  4 invert the current selection;
//  5 thin the face selection so that no two selected faces claim the same points;
//  6 drop the selected triangles and keep only the points of the selected faces.
// Other operations change nothing. Execute returns 0, or -1 without an active level.
class CISelOperation : public CICommand
{
public:
  static constexpr int32_t TypeId = 11;

  enum Operation : int32_t
  {
    HideOrUnhide = 0,
    LockOrUnlock = 1,
    SelectAllOrNone = 2,
    SelectHidden = 3,
    Invert = 4,
    Thin = 5,
    DropTriangles = 6
  };

  // The direction of a thinning walk alternates from one thinning command to the next;
  // it is taken here, when the command is built, and kept in it, so that every replay of
  // the command (undo, redo, trimming of the history) walks the same way. Menu handlers
  // build the command with marksModelChanged false.
  CISelOperation(int32_t operation, bool flag, bool marksModelChanged = true);

  int32_t Execute(LODObject *model) override;
  // The operation (32-bit signed) and the flag byte; the walk direction is not recorded,
  // a loaded command takes the next one at load time.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

  int32_t GetOperation() const { return _operation; }
  bool GetFlag() const { return _flag; }
  bool WalksForward() const { return _forward; }

private:
  int32_t _operation;
  bool _flag;
  bool _forward = true;
};

// Puts its selection in place of the active level's current selection (point weights and
// face flags). Not recordable and never rebuilt from a stream; a selection step makes the
// selection steps just before it meaningless, so it supersedes them in the history.
class CISelect : public CICommand
{
public:
  static constexpr int32_t TypeId = 32;

  explicit CISelect(const Selection &selection);

  int32_t Execute(LODObject *model) override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  // True after a named-selection use, a selection by texture or another CISelect.
  bool CanMergeWith(const CICommand *previous) const override;

  const Selection &GetSelectionHeld() const { return _selection; }

private:
  Selection _selection;
};

// The next walk direction of the thinning operation, and the toggle itself (the tests set
// it to know where a sequence starts).
bool TakeThinDirection();
void SetThinDirection(bool forward);

// Registers the stream loaders of CISelOperation and CISelectByTexture with the process-wide command factory
// (once; later calls change nothing).
void RegisterSelectionCommands();

#pragma once
// Using a named selection: the named selection of the active level becomes the current
// selection (replace), is added to it or is taken from it. The bars, the proxy tools and action files
// run it.

#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>
#include <string>

class CISelUse : public CICommand
{
public:
  static constexpr int32_t TypeId = 12;

  // The combine modes as records hold them; any other value replaces.
  static constexpr int32_t Replace = 0, Add = 1, Subtract = 2;

  // Built by a handler it does not mark the model changed (a selection is no change of
  // the model); one read back from a stream does.
  CISelUse(const char *name, int32_t mode);

  // 0; 1 when the active level has no selection of that name.
  int32_t Execute(LODObject *model) override;
  // The mode (32-bit integer), then the name and its zero byte.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  // A replacing use supersedes a previous use, selection by texture or plain selection
  // (type ids 12, 27, 32).
  bool CanMergeWith(const CICommand *previous) const override;
  // The mode and a name of at most 255 characters (a longer one is cut).
  static CICommand *CreateFromStream(std::istream &in);

  const std::string &GetName() const { return _name; }
  bool Adds() const { return _mode == Add; }
  int32_t GetMode() const { return _mode; }

private:
  std::string _name;
  int32_t _mode;
};

// Selecting the faces that show a texture: the texture library's Ctrl + double-click and
// action files run CISelectByTexture.
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>
#include <string>

// The active level's selection becomes the faces whose texture has the name (case
// ignored; the empty name takes the faces without a texture) and exactly their points.
class CISelectByTexture : public CICommand
{
public:
  static constexpr int32_t TypeId = 27;

  // Made by the library it does not mark the model changed; read from a stream it does.
  explicit CISelectByTexture(const char *name);

  // 0; -1 without an active level.
  int32_t Execute(LODObject *model) override;
  // The name and its zero byte.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  // A name of at most 255 characters (the rest of a longer one is skipped to its zero).
  static CICommand *CreateFromStream(std::istream &in);

  const std::string &GetName() const { return _name; }

private:
  std::string _name;
};

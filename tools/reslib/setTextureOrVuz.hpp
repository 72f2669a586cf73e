// Assigning a texture or a material from the resource library ("Load / Use", dropping a
// file on a view): CISetTextureOrVuz.
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>
#include <string>

// Sets the material (material flag 1) or the texture (0) of every selected face of the
// active level to the name. Never written to a command stream: it has no type id and the
// interpreter refuses it while recording.
class CISetTextureOrVuz : public CICommand
{
public:
  CISetTextureOrVuz(const char *name, int32_t material);

  // 0; -1 without an active level.
  int32_t Execute(LODObject *model) override;

  const std::string &GetName() const { return _name; }
  bool SetsMaterial() const { return _material != 0; }

private:
  std::string _name;
  int32_t _material;
};

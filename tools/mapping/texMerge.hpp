#pragma once
// Texture merge over the whole model: faces whose textures were packed into larger
// textures take the merged texture and remapped coordinates, and the material files
// they use are rewritten under the texture root. Undo restores the model but not the
// material files already written.

#include "document/commands/command.hpp"

#include <cstdint>
#include <memory>
#include <string>

class CITexMerge : public CICommand
{
public:
  static constexpr int32_t LoadFailed = -1;
  static constexpr int32_t NothingChanged = -2;

  // The description file and the texture root (ending with its separator). Never
  // recorded: the interpreter refuses it while a recording runs.
  CITexMerge(const char *file, const char *textureRoot);
  ~CITexMerge() override;

  // 0 when faces or materials changed, LoadFailed when the description cannot be read,
  // NothingChanged when it merges nothing (the interpreter then drops the action). The
  // interpreter executes it again for undo and redo: those give back the model of the
  // first run, without reading the description or writing a material file again.
  int32_t Execute(LODObject *model) override;

  const std::string &GetFile() const { return _file; }

private:
  std::string _file;
  std::string _root;
  std::unique_ptr<LODObject> _merged;
};

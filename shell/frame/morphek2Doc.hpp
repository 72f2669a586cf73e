#pragma once
// The editor's document, as far as start-up and the run command need it: it reads the
// model file given through the model file reader and keeps what the view shows of it
// (each level's resolution, points and faces). Keeping the model itself, saving, the
// history, the viewer and the editing commands are not built yet.

#include "platform/classlib/document.hpp"
#include "platform/classlib/runtimeClass.hpp"

#include <cstdint>
#include <vector>

class CMorphek2Doc : public CDocument
{
  VX_DECLARE_DYNCREATE();

public:
  struct LevelSummary
  {
    float resolution;
    int32_t points;
    int32_t faces;
  };

  // A new document: one empty level.
  BOOL OnNewDocument() override;
  // Reads the model; a file that cannot be read is reported and leaves the document as
  // it was.
  BOOL OnOpenDocument(const char *path) override;
  // Nothing is edited yet, so nothing is ever lost by closing.
  BOOL IsModified() override { return FALSE; }

  const std::vector<LevelSummary> &GetLevels() const { return _levels; }

private:
  std::vector<LevelSummary> _levels{{0.0f, 0, 0}};
};

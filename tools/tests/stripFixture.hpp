#pragma once
// An interpreter over the strip level of levelFixtures.hpp (three quads and a triangle),
// with the tools' commands registered: the fixture of the tool command tests.

#include "tools/toolCommands.hpp"

#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"

class StripToolTest : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    RegisterToolCommands();
    ObjectData &level = Level();
    while (level.NPoints() > 0) level.DeletePoint(level.NPoints() - 1);
    StripLevel(level);
  }
  // After a test's own set-up: the model as it stands is where undo returns to.
  void Ready()
  {
    model.ClearDirty();
    interp.Reset(&model);
  }
  ObjectData &Level() { return *model.Active(); }
};

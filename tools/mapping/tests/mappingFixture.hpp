// The interpreter fixture with an empty active level, the tools' command loaders and the
// interpreter installed as the program's, so that commands can mark the texture lists.
#pragma once

#include "tools/toolCommands.hpp"

#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"
#include "model/faceT.hpp"

class MappingCommandTest : public ComIntTest
{
protected:
  void SetUp() override
  {
    ComIntTest::SetUp();
    RegisterToolCommands();
    while (level().NPoints() > 0) level().DeletePoint(level().NPoints() - 1);
    interp.Reset(&model);
    GComInt = &interp;
  }
  void TearDown() override
  {
    GComInt = nullptr;
    ComIntTest::TearDown();
  }
  // After building the level: the interpreter starts from it.
  void Restart()
  {
    model.ClearDirty();
    interp.Reset(&model);
  }
  ObjectData &level() { return *model.Active(); }
  FaceT Face(int32_t f) { return FaceT(model.Active(), f); }
};

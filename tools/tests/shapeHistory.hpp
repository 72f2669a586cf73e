#pragma once
// The interpreter fixture of the shape tools' record tests: the shape commands registered
// and the model holding one level of the test's making.

#include "tools/shape/shapeCommands.hpp"

#include "document/tests/comIntFixture.hpp"

class ShapeHistory : public ComIntTest
{
protected:
  // Takes the level as the model's only one; the interpreter starts on it.
  void UseLevel(ObjectData *level)
  {
    RegisterShapeCommands();
    model.LODObjectEmpty();
    model.InsertLevel(level, 0);
    interp.Reset(&model);
  }
};

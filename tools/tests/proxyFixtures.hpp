#pragma once
// The model of the proxy tests: levels 0 and 2 hold "wheel" (the strip's lone triangle),
// level 1 does not; level 2 is active.

#include "document/tests/levelFixtures.hpp"

inline void BuildCar(LODObject &model)
{
  ObjectData level;
  StripLevel(level);
  Selection sel(&level);
  SetSel(sel, "........###", "...#");
  level.SaveNamedSel("wheel", &sel);
  model.LODObjectEmpty();
  model.AddLevel(level, 0);
  model.AddLevel(level, 2);
  ObjectData plain;
  StripLevel(plain);
  model.AddLevel(plain, 1);
  model.SetActive(model.FindLevelExact(2));
}

// Random histories of the simple operations that meet the process-wide quad flip toggle
// (Uncross, New Face) among selections and other operations: whatever the toggle is when
// undo, redo or a jump replays them, they repeat the faces of their first run.
#include "tools/simpleCommand.hpp"
#include "tools/toolCommands.hpp"

#include "document/selection/selectionCommands.hpp"
#include "document/tests/historyProperty.hpp"
#include "document/tests/levelFixtures.hpp"
#include "model/faceT.hpp"

#include <gtest/gtest.h>

namespace
{
class SimpleCommandHistory : public HistoryProperty
{
protected:
  void SetUp() override
  {
    HistoryProperty::SetUp();
    RegisterToolCommands();
    ObjectData &level = *model.Active();
    level = ObjectData();
    // A 3 x 3 grid of quads over 16 points, slightly bent so that a flip changes normals.
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 4; ++x)
        level.Point(level.ReservePoints(1)).SetPosition(Vector3P(float(x), float(y), float((x * y) % 3) * 0.25f));
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 3; ++x)
      {
        FaceRecord &face = level.Face(level.NewFace());
        int32_t p = y * 4 + x;
        face.n = 4;
        face.vs[0].point = p, face.vs[1].point = p + 1, face.vs[2].point = p + 5, face.vs[3].point = p + 4;
      }
    level.GetSelection()->Validate();
    level.GetHidden()->Validate();
    level.GetLocked()->Validate();
    level.RecalcNormals();
  }

  CICommand *RandomCommand(std::mt19937 &random) override
  {
    ObjectData &level = *model.Active();
    switch (Pick(random, 6))
    {
    case 0:
    {
      // Three or four random points, or random faces, for the operations that follow.
      Selection sel(&level);
      sel.Validate();
      if (Pick(random, 2))
        for (int32_t k = 0, n = 3 + Pick(random, 2); k < n; ++k) sel.SetPointSelected(Pick(random, level.NPoints()), true);
      else
        for (int32_t f = 0; f < level.NFaces(); ++f) sel.SetFaceFlag(f, uint8_t(Pick(random, 2)));
      return new CISelect(sel);
    }
    case 1:
    case 2: return new CISimpleCommand(CISimpleCommand::Uncross);
    case 3:
    case 4: return new CISimpleCommand(CISimpleCommand::NewFace);
    default: return new CISimpleCommand(Pick(random, 2) ? CISimpleCommand::Reverse : CISimpleCommand::SharpEdges);
    }
  }

  void BeforeReplay(std::mt19937 &random) override { FaceT::SetQuadFlipToggle(Pick(random, 2) != 0); }
};

TEST_F(SimpleCommandHistory, UncrossAndNewFaceReplayTheirFirstRunWhateverTheToggle)
{
  for (uint32_t seed = 1; seed <= 10; ++seed)
  {
    FaceT::SetQuadFlipToggle(seed % 2 != 0);
    CheckRandomHistory(seed);
  }
  FaceT::SetQuadFlipToggle(false);
}
} // namespace

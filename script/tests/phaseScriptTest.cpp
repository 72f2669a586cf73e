// The animation phase commands of mesh levels.
#include "script/tests/modelScriptFixture.hpp"

namespace
{
// GoogleTest constructs the fixture for every test, so each starts with the same three phases and
// with q bound to the quad, whatever an earlier test changed.
class Phases : public ModelScriptTest
{
protected:
  Phases()
  {
    // A quad with phases at 0.2, 0.5 and 3; in phase i every point is moved up by i + 1.
    LODObjectRef &holder = BindLevel("quad", BuildQuad);
    ObjectData &level = *holder.Object().Level(0);
    AddPhase(level, 0.2f, 1);
    AddPhase(level, 0.5f, 2);
    AddPhase(level, 3, 3);
    Run("q = getActiveObject quad");
  }
};

TEST_F(Phases, TimesAndFrames)
{
  // FrameFromTime gives the nearest phase: 0.4 is 0.1 from 0.5 but 0.2 from 0.2, hence frame 1. A
  // time past the end gives the last frame.
  EXPECT_EQ(Text("[countAnimations q, q TimeFromFrame 1, q FrameFromTime 0.4, q FrameFromTime 10]"), "[3,0.5,1,2]");
  EXPECT_EQ(Text("q TimeFromFrame 3"), "<null>");
  EXPECT_EQ(ErrorText(), "frame is out of range");
  // A model without phases has no frame to give; that is a null result and not an error.
  EXPECT_EQ(Text("(getActiveObject newLODObject) FrameFromTime 0"), "<null>");
  EXPECT_EQ(Error(), EvalOK);
}

TEST_F(Phases, PointsOfAPhase)
{
  // Point 2 has height 0 in the quad and is raised by 2 in phase 1.
  EXPECT_EQ(Text("q getAnimPoint [1, 2]"), "[1,2,1]");
  EXPECT_EQ(Text("q setAnimPoint [0, 3, [9,8,7]]; q getAnimPoint [0, 3]"), "[9,8,7]");
  struct Case
  {
    const char *text;
    int32_t error;
  } cases[] = {
      {"q getAnimPoint [3, 0]", EvalForeign}, {"q getAnimPoint [0, 4]", EvalForeign}, {"q getAnimPoint [0]", EvalType},
      {"q setAnimPoint [0, 4, [1,1,1]]", EvalForeign}, {"q setAnimPoint [0, 1, [1,1]]", EvalType},
  };
  for (const Case &c : cases)
  {
    EXPECT_EQ(Text(c.text), "<null>") << c.text;
    EXPECT_EQ(Error(), c.error) << c.text;
  }
  Run("q getAnimPoint [3, 0]");
  EXPECT_EQ(ErrorText(), "Index or frame is out of range");
}

TEST_F(Phases, SetFrameTimeResortsAndRefusesTimesThatAreNoNumber)
{
  // The phase at 3 moves to 0.1 and becomes the first. Its points travel with it, as the height of
  // 3 shows.
  EXPECT_EQ(Text("q setFrameTime [2, 0.1]; [q TimeFromFrame 0, q TimeFromFrame 1, q getAnimPoint [0, 0]]"),
            "[0.1,0.2,[0,3,0]]");
  // The product overflows to infinity. The refused call must leave the time at 0.1, as checked
  // below.
  EXPECT_EQ(Text("q setFrameTime [0, 1e30 * 1e30]"), "<null>");
  EXPECT_EQ(Error(), EvalForeign);
  EXPECT_EQ(Text("q TimeFromFrame 0"), "0.1");
  EXPECT_EQ(Text("q setFrameTime [5, 1]"), "<null>");
  EXPECT_EQ(Error(), EvalForeign);
  EXPECT_EQ(Text("q setFrameTime [0]"), "<null>");
  EXPECT_EQ(Error(), EvalType);
}

TEST_F(Phases, AddAndDeletePhases)
{
  // The new phase at 1 sorts in before 3 and gets index 2. 0.50001 is too close to the existing
  // 0.5 and adds nothing, so the count is 4.
  EXPECT_EQ(Text("[q addAnimFrame 1, q addAnimFrame 0.50001, countAnimations q, q TimeFromFrame 2]"), "[2,<null>,4,1]");
  EXPECT_EQ(Text("q addAnimFrame (1e30 * 1e30)"), "<null>");
  EXPECT_EQ(Error(), EvalForeign);
  EXPECT_EQ(Text("[q deleteAnimFrame 0, countAnimations q, q TimeFromFrame 0]"), "[true,3,0.5]");
  EXPECT_EQ(Text("q deleteAnimFrame 3"), "<null>");
  EXPECT_EQ(Error(), EvalForeign);
  EXPECT_EQ(Text("deleteAllFrames q; countAnimations q"), "0");
}

TEST_F(Phases, TheActiveFrame)
{
  EXPECT_EQ(Text("getActiveFrame q"), "<null>");
  EXPECT_EQ(Text("updateActiveFrame q"), "<null>");
  EXPECT_EQ(ErrorText(), "No active frame");
  // Activating a phase puts its positions into the level's points, so getPoint shows the raised
  // corner.
  EXPECT_EQ(Text("q setActiveFrame 1; [getActiveFrame q, q getPoint 0]"), "[1,[0,2,0]]");
  // Moving a point of the shown phase and storing it.
  EXPECT_EQ(Text("q setPoint [0, [5,5,5]]; updateActiveFrame q; q getAnimPoint [1, 0]"), "[5,5,5]");
  // -1 means no active phase; the stored positions remain.
  EXPECT_EQ(Text("q setActiveFrame -1; [getActiveFrame q, q getAnimPoint [1, 0]]"), "[<null>,[5,5,5]]");
  EXPECT_EQ(Text("q setActiveFrame -2"), "<null>");
  EXPECT_EQ(ErrorText(), "frame is out of range");
}

TEST_F(Phases, CopyFrameTakesPositionsAndTime)
{
  // The first index is the target and the second the source. Two phases may end up with the same
  // time this way.
  EXPECT_EQ(Text("q copyFrame [0, 1]; [q TimeFromFrame 0, q TimeFromFrame 1, q getAnimPoint [0, 0]]"), "[0.5,0.5,[0,2,0]]");
  EXPECT_EQ(Text("q copyFrame [0, 7]"), "<null>");
  EXPECT_EQ(ErrorText(), "One of indices is out of range");
  EXPECT_EQ(Text("q copyFrame [0]"), "<null>");
  EXPECT_EQ(Error(), EvalType);
}

TEST_F(Phases, NormAnimationSpreadsTheTimesFromZeroToOne)
{
  // The times are spaced by index, not scaled: scaling 0.2, 0.5 and 3 would put the middle one
  // near 0.11.
  EXPECT_EQ(Text("normAnimation q; [q TimeFromFrame 0, q TimeFromFrame 1, q TimeFromFrame 2]"), "[0,0.5,1]");
  // A rest pose below the animation stays; a single phase starts it at 0.
  EXPECT_EQ(Text("q deleteAnimFrame 2; q deleteAnimFrame 1; q setFrameTime [0, -0.5]; q addAnimFrame 0.7; normAnimation q; "
                 "[q TimeFromFrame 0, q TimeFromFrame 1]"),
            "[-0.5,0]");
}
} // namespace

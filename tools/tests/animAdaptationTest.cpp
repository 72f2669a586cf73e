// Adaptation and normalization of animations through the interpreter: phases and times
// taken from the reference, selections without weights skipped, the rigid motion of an
// anchor face taken out, degenerate anchors refused, the record of the normalization.
#include "tools/anim/animAdaptation.hpp"
#include "tools/toolCommands.hpp"

#include "document/commands/commandFactory.hpp"
#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

namespace
{
// A phase at the time with one position per point, from a function of the point index.
void AddPhase(ObjectData &level, float time, const std::function<Vector3P(int32_t)> &position)
{
  AnimationPhase phase(&level);
  phase.SetTime(time);
  phase.Validate();
  for (int32_t i = 0; i < level.NPoints(); ++i) phase[i] = position(i);
  // A failed ASSERT returns from this helper, not from the calling test, which runs on with the
  // failure recorded.
  ASSERT_TRUE(level.AddAnimation(phase));
}

// The strings are masks by index, one character per point or face: '#' selects and '.' leaves out,
// so "###..." takes points 0 to 2 of six.
void SaveSel(ObjectData &level, const char *name, const std::string &points, const std::string &faces = "")
{
  Selection sel(&level);
  SetSel(sel, points, faces);
  ASSERT_TRUE(level.SaveNamedSel(name, &sel));
}

void ExpectNear(const Vector3P &a, const Vector3P &b, const char *what)
{
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

class AnimToolTest : public ComIntTest
{
protected:
  void SetUp() override
  {
    // The base set-up goes first because its model is used right after. Points are deleted from
    // the last one down, so no index shifts under the loop.
    ComIntTest::SetUp();
    RegisterToolCommands();
    ObjectData &a = *model.Active();
    while (a.NPoints() > 0) a.DeletePoint(a.NPoints() - 1);
  }
  // A second level at resolution 1 (the reference), built by the caller.
  ObjectData &Reference()
  {
    // A second call finds the level the first one made. Tests keep a reference to the active level
    // across this call, so adding a level must leave it where it is in memory.
    if (model.NLevels() < 2) model.AddLevel(ObjectData(), 1);
    return *model.Level(model.FindLevelExact(1));
  }
  // Tests build their levels directly, past the interpreter, so they call this before the first
  // action to let it start from the finished model.
  void Restart() { interp.Reset(&model); }
};

// The rig: head (points 0, 1) moves along x by t, jaw (points 2, 3) along y by 2t, and
// "blank" has weights only in the reference.
void BuildRig(ObjectData &r, std::initializer_list<float> times)
{
  BuildLevel(r, {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {1, -1, 0}}, {});
  SaveSel(r, "head", "##..");
  SaveSel(r, "jaw", "..##");
  SaveSel(r, "blank", "####");
  SaveSel(r, "ghost", "....");
  for (float t : times)
    AddPhase(r, t, [&](int32_t i) {
      // Each phase is computed from the level's own points, so shifts do not add up from phase to
      // phase: at t = 0.5 point 0 is at (0.5, 0, 0) and point 2 at (0, 0, 0).
      Vector3P p = r.Point(i).Position();
      return i < 2 ? p + Vector3P(t, 0, 0) : p + Vector3P(0, 2 * t, 0);
    });
}
} // namespace

TEST_F(AnimToolTest, AdaptationTakesThePhasesOfTheReferenceAndMovesEachSharedSelection)
{
  ObjectData &a = *model.Active();
  BuildLevel(a, {{0, 5, 0}, {2, 5, 0}, {1, 4, 0}, {0, 3, 0}, {2, 3, 0}, {9, 9, 9}}, {});
  // Head has three points here and two in the reference, so the motion has to come by selection
  // name and not by point index. Point 2 is in both head and jaw.
  SaveSel(a, "head", "###...");
  SaveSel(a, "jaw", "..###.");
  SaveSel(a, "nose", ".....#");
  SaveSel(a, "blank", "......"); // no weighted point here: the pair takes no part
  SaveSel(a, "ghost", ".....#");  // nor in the reference
  for (float t : {0.0f, 0.25f, 0.7f, 2.0f}) AddPhase(a, t, [&](int32_t i) { return a.Point(i).Position(); });
  BuildRig(Reference(), {0.0f, 0.5f, 1.0f});
  Restart();

  ASSERT_EQ(Action("Adaptace animace", {new CIToolAdaptaceAnimace(1)}), 0);
  ASSERT_EQ(a.NAnimations(), 3) << "exactly the reference's phases";
  const float times[] = {0, 0.5f, 1};
  for (int32_t k = 0; k < 3; ++k)
  {
    const AnimationPhase &phase = *a.GetAnimation(k);
    float t = times[k];
    EXPECT_FLOAT_EQ(phase.GetTime(), t);
    ExpectNear(phase[0], Vector3P(t, 5, 0), "head only");
    // Point 2 rests at (1, 4, 0); head gives it (t, 0, 0) and jaw (0, 2t, 0), so at t = 0.5 it is
    // expected at (1.5, 5, 0).
    ExpectNear(phase[2], Vector3P(1 + t, 4 + 2 * t, 0), "head and jaw add up");
    ExpectNear(phase[3], Vector3P(0, 3 + 2 * t, 0), "jaw only");
    ExpectNear(phase[5], Vector3P(9, 9, 9), "a selection without counterpart stays");
  }
  EXPECT_EQ(a.CurrentAnimation(), 0);
  EXPECT_EQ(Reference().CurrentAnimation(), 0);
}

TEST_F(AnimToolTest, AdaptationWithOneReferencePhaseLeavesOnePhaseOfTheCurrentPoints)
{
  ObjectData &a = *model.Active();
  BuildLevel(a, {{0, 5, 0}, {2, 5, 0}}, {});
  SaveSel(a, "head", "##");
  // At 0.3 the reference's head stands 0.3 off its own points, yet the position expected below is
  // the active level's own: a single phase brings its time but no motion.
  BuildRig(Reference(), {0.3f});
  Restart();

  ASSERT_EQ(Action("Adaptace animace", {new CIToolAdaptaceAnimace(1)}), 0);
  ASSERT_EQ(a.NAnimations(), 1);
  EXPECT_FLOAT_EQ(a.GetAnimation(0)->GetTime(), 0.3f);
  EXPECT_EQ((*a.GetAnimation(0))[1], Vector3P(2, 5, 0));
}

TEST_F(AnimToolTest, AdaptationWithoutReferenceAnimationSaysSoAndChangesNothing)
{
  ObjectData &a = *model.Active();
  BuildLevel(a, {{0, 5, 0}}, {});
  AddPhase(a, 0.5f, [](int32_t) { return Vector3P(1, 1, 1); });
  BuildLevel(Reference(), {{0, 0, 0}}, {});
  Restart();
  std::string before = ModelBytes(model);

  EXPECT_EQ(Action("Adaptace animace", {new CIToolAdaptaceAnimace(1)}), -1);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "No animations in reference object");
  EXPECT_EQ(ModelBytes(model), before) << "the failed action is undone";
  EXPECT_FALSE(CIToolAdaptaceAnimace(1).IsRecordable());
}

namespace
{
// A rigid motion per phase: a turn about z by angle k and a shift.
Vector3P Moved(const Vector3P &p, int32_t k)
{
  // The turn is 0.3 k radians. Phase 0 is not the rest pose either: it is shifted by 2 along y, so
  // there is motion to take out of each phase.
  float c = std::cos(0.3f * float(k)), s = std::sin(0.3f * float(k));
  return Vector3P(c * p.x - s * p.y, s * p.x + c * p.y, p.z) + Vector3P(float(k), 2, -float(k));
}

// Rest pose: an anchor triangle (points 0-2, face 0) and two more points.
const Vector3P Rest[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 2, 1}, {-1, 4, 2}};

void BuildMoving(ObjectData &level)
{
  BuildLevel(level, {Rest[0], Rest[1], Rest[2], Rest[3], Rest[4]}, {{0, 1, 2}});
  // The whole level moves as the anchor does, so undoing the anchor's motion must bring points 3
  // and 4 back to rest too.
  SaveSel(level, "anchor", "###..", "#");
  for (int32_t k = 0; k < 4; ++k) AddPhase(level, 0.25f * float(k), [k](int32_t i) { return Moved(Rest[i], k); });
}
} // namespace

TEST_F(AnimToolTest, NormalizationTakesTheAnchorsMotionOutOfEveryPhase)
{
  ObjectData &a = *model.Active();
  BuildMoving(a);
  a.UseAnimation(2);
  ObjectData &r = Reference();
  // The reference holds the anchor triangle alone, at rest and without phases, so the target is
  // its points.
  BuildLevel(r, {Rest[0], Rest[1], Rest[2]}, {{0, 1, 2}});
  SaveSel(r, "anchor", "###", "#");
  Restart();

  ASSERT_EQ(Action("Normalize Animation", {new CIToolNormalAnim(1, "anchor", false)}), 0);
  for (int32_t k = 0; k < 4; ++k)
    for (int32_t i = 0; i < 5; ++i) ExpectNear((*a.GetAnimation(k))[i], Rest[i], "every phase back at rest");
  EXPECT_EQ(a.CurrentAnimation(), 2);
  ExpectNear(a.Point(3).Position(), Rest[3], "the current points are those of the current phase");
}

TEST_F(AnimToolTest, NormalizationOfSelectedPointsOnlyLeavesTheOthers)
{
  ObjectData &a = *model.Active();
  BuildMoving(a);
  SetSel(*a.GetSelection(), "...#.", "");
  ObjectData &r = Reference();
  BuildLevel(r, {Rest[0], Rest[1], Rest[2]}, {{0, 1, 2}});
  SaveSel(r, "anchor", "###", "#");
  Restart();

  ASSERT_EQ(Action("Normalize Animation", {new CIToolNormalAnim(1, "anchor", true)}), 0);
  ExpectNear((*a.GetAnimation(3))[3], Rest[3], "selected");
  ExpectNear((*a.GetAnimation(3))[4], Moved(Rest[4], 3), "not selected");
}

TEST_F(AnimToolTest, NormalizationAgainstItselfLeavesTheCurrentPhase)
{
  ObjectData &a = *model.Active();
  BuildMoving(a);
  // Both sides are the same level here, so the current phase sets the target: phase 1 stays and
  // the others move onto it.
  a.UseAnimation(1);
  Restart();

  ASSERT_EQ(Action("Normalize Animation", {new CIToolNormalAnim(0, "anchor", false)}), 0);
  for (int32_t i = 0; i < 5; ++i) ExpectNear((*a.GetAnimation(1))[i], Moved(Rest[i], 1), "phase 1 unchanged");
  for (int32_t i = 0; i < 5; ++i) ExpectNear((*a.GetAnimation(3))[i], Moved(Rest[i], 1), "phase 3 moved onto phase 1");
}

TEST_F(AnimToolTest, NormalizationFailsForAMissingOrDegenerateAnchor)
{
  ObjectData &a = *model.Active();
  // Points 0 to 2 lie on the x axis, so face 0 has no area and gives no plane to orient by. Face
  // 1, through points 0, 3 and 4, is a proper triangle.
  BuildLevel(a, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {0, 3, 4}});
  SaveSel(a, "line", "###..", "#.");
  SaveSel(a, "good", "#..##", ".#");
  SaveSel(a, "nofaces", "#####", "..");
  AddPhase(a, 0, [&](int32_t i) { return a.Point(i).Position(); });
  Restart();
  std::string before = ModelBytes(model);

  for (const char *name : {"line", "nofaces", "missing"})
  {
    EXPECT_EQ(Action("Normalize Animation", {new CIToolNormalAnim(0, name, false)}), -1) << name;
    EXPECT_EQ(ModelBytes(model), before) << name;
  }
  EXPECT_EQ(Action("Normalize Animation", {new CIToolNormalAnim(0, "good", false)}), 0);
}

TEST_F(AnimToolTest, NormalizationRecordReadsBackAndCutsLongNames)
{
  std::ostringstream out(std::ios::binary);
  CIToolNormalAnim(2.5f, "anchor", true).Save(out);
  // The record is the name with its closing zero, the resolution as a four-byte float and one flag
  // byte. The length 7 keeps the zero in the expected string.
  EXPECT_EQ(out.str(), std::string("anchor\0", 7) + LeF32(2.5f) + std::string(1, '\1'));
  EXPECT_EQ(CIToolNormalAnim(0, "x", false).GetMacroTypeId(), 36);

  std::string longName(300, 'n');
  // Two records, each led by the type number 36, which Save does not write. The reader keeps 255
  // characters of the name but must read on to its zero, or the resolution would come from
  // leftover letters and the second record would start in the wrong place.
  std::istringstream in(Le32(36) + longName + '\0' + LeF32(3) + std::string(1, '\0') + Le32(36) +
                            std::string("b\0", 2) + LeF32(1),
                        std::ios::binary);
  std::unique_ptr<CICommand> first(CreateCommandFromStream(in));
  ASSERT_NE(first, nullptr);
  auto &normal = static_cast<CIToolNormalAnim &>(*first);
  EXPECT_EQ(normal.GetSelection(), std::string(255, 'n'));
  EXPECT_EQ(normal.GetResolution(), 3);
  EXPECT_FALSE(normal.SelectedOnly());
  std::unique_ptr<CICommand> cut(CreateCommandFromStream(in));
  EXPECT_EQ(cut, nullptr) << "a record without its flag byte makes no command";
}

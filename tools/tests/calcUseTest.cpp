// The calculator command on small models through the command interpreter: the points
// pass (selected only, all levels, all phases, pin, transform), the faces pass with wrap,
// the init run, failures that leave the model as it was, and undo and redo.
#include "tools/calc/calcProgram.hpp"
#include "tools/calc/calcUse.hpp"
#include "model/weightFloat.hpp"

#include "document/tests/comIntFixture.hpp"
#include "document/tests/levelFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace
{
G3dMatrix Identity()
{
  // Returned by value so that the call can serve as the default argument of Use.
  G3dMatrix m;
  g3dMatrixIdentity(m);
  return m;
}

class CalcUseTest : public ComIntTest
{
protected:
  void SetUp() override
  {
    // The base class has to run first, because Level() reads the model it provides.
    ComIntTest::SetUp();
    ObjectData &level = Level();
    level.DeleteAllAnimations();
    while (level.NPoints() > 0) level.DeletePoint(level.NPoints() - 1);
    // The expected numbers rest on this layout: points 2 and 3 lie at x = 1, point 4 at x = 2, and
    // point 7 at x = 3, y = 1.
    StripLevel(level);
    // The level was changed directly and not through commands, so the interpreter is set to the
    // new state before the reference bytes are taken. Tests that edit the model themselves repeat
    // this step.
    interp.Reset(&model);
    initial = ModelBytes(model);
    _path = TempFileName("program.clc");
  }
  ObjectData &Level() { return *model.Active(); }
  // Saves the program and runs it as one action.
  int32_t Use(const CalcProgram &program, bool selectedOnly = false, bool allLevels = false, bool allAnimations = false,
              const G3dMatrix &transform = Identity(), const Vector3P &pin = Vector3P(0, 0, 0))
  {
    // The command gets a path and not the program, so the file must exist before it runs. Each
    // call overwrites the same file unless _path is changed.
    EXPECT_TRUE(program.Save(_path.c_str()));
    EXPECT_EQ(interp.BeginAction("Use Calculator"), 0);
    return interp.Execute(new CICalcUse(pin, _path, selectedOnly, allLevels, allAnimations, transform));
  }
  static CalcProgram Points(const char *text)
  {
    CalcProgram program;
    program._points = text;
    return program;
  }
  std::vector<std::string> Messages() const
  {
    // Returning all texts in order lets one comparison check both the wording and that no further
    // message appeared.
    std::vector<std::string> texts;
    for (const RecordingMessageBox::Message &m : messages.messages) texts.push_back(m.text);
    return texts;
  }

  std::string _path;
};

TEST_F(CalcUseTest, SelectedOnlySkipsPointsOfWeightZeroAndWritesWeightsBack)
{
  // One character per point: # is full weight, + a partial one, and points beyond the string get
  // 0. Point 2 still moves a whole unit, from 1 to 2, so weight decides whether a point runs and
  // does not scale its move.
  SetSel(*Level().GetSelection(), "##+", "");
  ASSERT_EQ(Use(Points("vx=vx+1; weight=weight*0.5"), true), 0);
  EXPECT_EQ(Level().Point(0).x, 1);
  EXPECT_EQ(Level().Point(2).x, 2);
  EXPECT_EQ(Level().Point(3).x, 1) << "a point of weight 0 stays";
  EXPECT_EQ(Level().GetSelection()->PointWeight(0), 128) << "127.5 rounds to the even 128";
  EXPECT_EQ(Level().GetSelection()->PointWeight(2), 64);
  EXPECT_EQ(Level().GetSelection()->PointWeight(3), 0);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(CalcUseTest, WithoutSelectedOnlyEveryPointRunsAndUnchangedWeightsStay)
{
  Selection &sel = *Level().GetSelection();
  sel.Validate();
  // The weights differ from point to point and point 0 has weight 0, so a skipped point or a
  // weight written to the wrong index would show.
  for (int32_t i = 0; i < Level().NPoints(); ++i) sel.SetPointWeight(i, uint8_t(i * 23));
  ASSERT_EQ(Use(Points("vy=vy-vx")), 0);
  for (int32_t i = 0; i < Level().NPoints(); ++i) EXPECT_EQ(sel.PointWeight(i), uint8_t(i * 23)) << i;
  EXPECT_EQ(Level().Point(7).y, 1 - 3);
  // A program sees weights as floats while the selection stores bytes. Each byte must survive the
  // way there and back, or running a program that never mentions weight would alter the selection.
  for (int w = 0; w < 256; ++w) EXPECT_EQ(WeightFromFloat(WeightToFloat(uint8_t(w))), w);
  EXPECT_EQ(WeightFromFloat(std::nanf("")), 0);
  // Infinity counts as no number and gives 0, whereas a huge finite value is cut to 255.
  EXPECT_EQ(WeightFromFloat(INFINITY), 0);
  EXPECT_EQ(WeightFromFloat(1e30f), 255);
  EXPECT_EQ(WeightFromFloat(-2), 0);
}

TEST_F(CalcUseTest, AllLevelsRunsOverEveryLevelInIndexOrder)
{
  ObjectData second;
  BuildLevel(second, {{10, 0, 0}}, {});
  model.AddLevel(second, 5);
  interp.Reset(&model);
  // The variables carry over from level to level.
  CalcProgram program = Points("C=C+1; vz=C");
  ASSERT_EQ(Use(program, false, false), 0);
  int32_t other = model.ActiveIndex() == 0 ? 1 : 0;
  EXPECT_EQ(model.Level(other)->Point(0).z, 0) << "only the active level without the flag";
  // C starts from the file's 0 again, not from where the first run stopped, so the first point of
  // level 0 gets 1.
  ASSERT_EQ(Use(program, false, true), 0);
  EXPECT_EQ(model.Level(0)->Point(0).z, 1);
  // C grows by one per point, so level 0 uses 1 to last and the first point of level 1 gets last +
  // 1.
  int32_t last = model.Level(0)->NPoints();
  EXPECT_EQ(model.Level(1)->Point(0).z, float(last + 1));
}

TEST_F(CalcUseTest, AllAnimationsChangesEachPhaseAndAWeightOncePerPass)
{
  for (float time : {0.0f, 0.5f})
  {
    // Both phases start as copies of the points, so a single pass over each must take point 2 from
    // x = 1 to 2.
    AnimationPhase phase(&Level());
    phase.SetFromPoints();
    phase.SetTime(time);
    ASSERT_TRUE(Level().AddAnimation(phase));
  }
  interp.Reset(&model);
  ASSERT_EQ(Use(Points("vx=vx+1; weight=weight+0.1"), false, false, true), 0);
  EXPECT_EQ(Level().Point(2).x, 2);
  EXPECT_EQ((*Level().GetAnimation(0))[2].x, 2);
  EXPECT_EQ((*Level().GetAnimation(1))[2].x, 2);
  uint8_t expected = 0;
  // The weight is rounded to a byte after every pass, and 0.1 is 25.5 steps of 255. The expected
  // value therefore repeats the rounding three times, since adding 0.3 at once could end on
  // another byte.
  for (int pass = 0; pass < 3; ++pass) expected = WeightFromFloat(WeightToFloat(expected) + 0.1f);
  EXPECT_EQ(Level().GetSelection()->PointWeight(2), expected) << "the points and two phases: three passes";
  ASSERT_EQ(Use(Points("vx=vx+1")), 0);
  EXPECT_EQ((*Level().GetAnimation(0))[2].x, 2) << "without the flag the phases stay";
}

TEST_F(CalcUseTest, RelativeToPinAndTheTransformPlaceThePointsTheProgramSees)
{
  CalcProgram program = Points("vx=vx*2");
  Vector3P pin(1, 0, 0);
  ASSERT_EQ(Use(program, false, false, false, Identity(), pin), 0);
  EXPECT_EQ(Level().Point(4).x, 4) << "without the flag the pin is the origin";
  program._relativeToPin = true;
  ASSERT_EQ(Use(program, false, false, false, Identity(), pin), 0);
  EXPECT_EQ(Level().Point(4).x, 7) << "(4 - 1) * 2 + 1";
  G3dMatrix scale;
  g3dMatrixScale(scale, 2, 2, 2);
  // Point 4 goes from 7 to 14 in the scaled space, becomes 15 there and returns as 7.5.
  ASSERT_EQ(Use(Points("vx=vx+1"), false, false, false, scale), 0);
  EXPECT_EQ(Level().Point(4).x, 7.5f) << "one unit in the transformed space is half a unit";
}

TEST_F(CalcUseTest, AProjectiveTransformIsUndoneExactlyEnough)
{
  G3dMatrix perspective, turn, combined;
  g3dMatrixPerspective(perspective, 0.1f, 100, 1.0f);
  g3dMatrixRotationY(turn, 0.3f);
  // The shift by 5 moves the points away from the plane z = 0, where a perspective divide has no
  // result.
  g3dMatrixTranslation(combined, 0, 0, 5);
  g3dMatrixMultiply(turn, combined, combined);
  g3dMatrixMultiply(combined, perspective, combined);
  std::vector<Vector3P> before;
  for (int32_t i = 0; i < Level().NPoints(); ++i) before.push_back(Level().Point(i));
  // The program assigns each coordinate to itself, so any movement comes from the transform and
  // its inverse. Both work in floats, hence a tolerance below and no exact comparison.
  ASSERT_EQ(Use(Points("vx=vx; vy=vy; vz=vz"), false, false, false, combined), 0);
  for (int32_t i = 0; i < Level().NPoints(); ++i)
    EXPECT_NEAR(Level().Point(i).Distance(before[size_t(i)]), 0, 1e-4) << i;
}

TEST_F(CalcUseTest, TheFacesPassSetsTextureCoordinatesAndWraps)
{
  UVSet &uvs = *Level().GetActiveUVSet();
  const float us[4] = {0.9f, 1.1f, 1.1f, 0.9f};
  for (int32_t j = 0; j < 4; ++j) uvs.SetUV(j, 0, UVPair{us[j], 0.25f * float(j)});
  const float other[4] = {0.1f, 0.8f, 2.25f, -0.5f};
  for (int32_t j = 0; j < 4; ++j) uvs.SetUV(j, 1, UVPair{other[j], 3});
  interp.Reset(&model);
  CalcProgram program;
  // Assigning tu to itself leaves the wrap as the only thing that can change a coordinate.
  program._faces = "tu=tu";
  program._wrapU = true;
  ASSERT_EQ(Use(program), 0);
  for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(uvs.GetUV(j, 0).u, us[j]) << "0.9 and 1.1 stay: " << j;
  // 0.1, 0.8, 0.25, 0.5: the largest is 0.8, so 0.1 and 0.25 get 1 added.
  EXPECT_FLOAT_EQ(uvs.GetUV(0, 1).u, 1.1f);
  EXPECT_FLOAT_EQ(uvs.GetUV(1, 1).u, 0.8f);
  EXPECT_FLOAT_EQ(uvs.GetUV(2, 1).u, 1.25f);
  // The -0.5 becomes 0.5 once its whole part is removed. It is only 0.3 below the largest and gets
  // nothing added, while 0.25 is 0.55 below and does.
  EXPECT_FLOAT_EQ(uvs.GetUV(3, 1).u, 0.5f);
  EXPECT_EQ(uvs.GetUV(0, 1).v, 3) << "v is not wrapped without Wrap V";

  SetSel(*Level().GetSelection(), "########", ".#..");
  // The faces program may read the position and weight of the corner's point, but its write to vx
  // is dropped.
  program._faces = "tu=vx*2; tv=weight; vx=100";
  // With wrap left on, the expected tu of 2 would lose its whole part.
  program._wrapU = false;
  ASSERT_EQ(Use(program, true), 0);
  EXPECT_EQ(uvs.GetUV(0, 1).u, 1 * 2) << "face 1's first vertex is point 2 at x = 1";
  EXPECT_EQ(uvs.GetUV(0, 1).v, 1);
  EXPECT_EQ(uvs.GetUV(0, 0).u, us[0]) << "an unselected face stays";
  EXPECT_EQ(Level().Point(2).x, 1) << "the faces pass moves no point";
}

TEST_F(CalcUseTest, TheInitProgramRunsOnceAndVariablesAccumulate)
{
  CalcProgram program = Points("C=C+1; vz=C+A");
  // The init program runs after the saved values are loaded, so A drops from 5 to 0 and adds
  // nothing to z. Point 0 then gets 10 + 1 and point 10, the eleventh, 10 + 11.
  program._init = "C=10; A=vx+tu+weight";
  program._values[0] = 5;
  ASSERT_EQ(Use(program), 0);
  EXPECT_EQ(Level().Point(0).z, 11) << "special variables read 0 in the init program";
  EXPECT_EQ(Level().Point(10).z, 21);
  CalcProgram saved;
  ASSERT_TRUE(saved.Load(_path.c_str()));
  EXPECT_EQ(saved._values[2], 0) << "the command does not write the file";
}

TEST_F(CalcUseTest, FailuresLeaveTheModelAsItWas)
{
  struct Case
  {
    const char *init, *points, *faces;
    const char *message;
  };
  // A null message means failure without a message box. In the first two cases the bad A+ sits in
  // a branch that fails only when it is reached, after points have already been changed. In the
  // while case the points at x = 0 and 1 get through, but point 4 becomes 3 and its loop never
  // ends, so the cap stops it.
  const Case cases[] = {
      {"", "vx=vx+iff(vx>1.5, A+, 0)", "", nullptr},
      {"", "vx=vx+1", "tu=iff(tu>0, A+, 0)", nullptr},
      {"A=1+", "vx=1", "", CalcParseErrorText},
      {"A=#", "vx=1", "", CalcParseErrorText},
      {"", "vx=1;;", "", CalcParseErrorText},
      {"", "vx=1", "tu=(", CalcParseErrorText},
      {"", "vx=vx+1; while(vx>2, 0)", "", CalcLoopCapText},
      {"repeat(1)", "vx=1", "", CalcLoopCapText},
  };
  // Gives face 1 a corner with tu above 0, so that the second case reaches its bad branch after
  // the points pass is done.
  Level().GetActiveUVSet()->SetUV(0, 1, UVPair{1, 1});
  interp.Reset(&model);
  initial = ModelBytes(model);
  for (const Case &c : cases)
  {
    messages.messages.clear();
    CalcProgram program;
    program._init = c.init, program._points = c.points, program._faces = c.faces;
    EXPECT_EQ(Use(program), -1) << c.points;
    EXPECT_EQ(ModelBytes(model), initial) << c.points;
    EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.points;
  }
  messages.messages.clear();
  // Use would save a file first, so the missing one needs a command built by hand.
  EXPECT_EQ(interp.BeginAction("Use Calculator"), 0);
  EXPECT_EQ(interp.Execute(new CICalcUse(Vector3P(0, 0, 0), TempFileName("missing.clc"), false, false, false,
                                         Identity())),
            -1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Unable to load file. Load error."});
  EXPECT_EQ(ModelBytes(model), initial);
}

TEST_F(CalcUseTest, UndoAndRedoRepeatTheResult)
{
  ASSERT_EQ(Use(Points("vx=vx+sin(vy)*3; weight=0.5")), 0);
  std::string after = ModelBytes(model);
  // Without a visible change the undo check below would pass even if undo did nothing.
  ASSERT_NE(after, initial);
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), initial);
  ASSERT_EQ(interp.Redo(), 0);
  EXPECT_EQ(ModelBytes(model), after);
  // This command is never executed; it is only asked whether it can be recorded and which macro
  // type it has.
  CICalcUse command(Vector3P(0, 0, 0), _path, false, false, false, Identity());
  EXPECT_FALSE(command.IsRecordable());
  EXPECT_EQ(command.GetMacroTypeId(), -1);
  // While actions are recorded the interpreter refuses it. (A program of its own: the
  // history runs the first command again, which reads its file again.)
  interp.SetRecordStream(std::make_unique<std::ostringstream>());
  messages.messages.clear();
  _path = TempFileName("other.clc");
  EXPECT_EQ(Use(Points("vx=vx+1")), -1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Action cannot be recorded."});
  // The refusal comes before any point is touched, so the result of the redo is still in place.
  EXPECT_EQ(ModelBytes(model), after);
  interp.StopRecording();
}
} // namespace

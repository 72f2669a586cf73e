// The Matrix type and its commands: construction and composition by the points they move,
// the stack, interpolation, hierarchy, transforms in place, vector arithmetic,
// determinants and equations, and the errors of each.
#include "script/Model/matrixValue.hpp"
#include "script/Model/modelHandlers.hpp"
#include "script/tests/modelScriptFixture.hpp"

#include <cmath>
#include <string>

namespace
{
// Runs short script expressions through the fixture's evaluator and checks the printed result
// together with the error code the run left. Tables of Case rows go through ExpectCases, while
// matrices are mostly judged by where `transform` sends a point, which ExpectPoint compares within
// a tolerance. Script variables live in the fixture's state, so a later call in a test can read
// what an earlier one assigned, and the order of those calls matters. Each error check follows the
// run it belongs to, because the error code and its text describe the latest run.
struct Case
{
  const char *text, *result;
  int32_t error;
};

class Matrices : public ModelScriptTest
{
protected:
  void ExpectCases(std::initializer_list<Case> cases)
  {
    for (const Case &c : cases)
    {
      // Text runs the script and Error reads the code that run left, so these two lines cannot be
      // swapped.
      EXPECT_EQ(Text(c.text), c.result) << c.text;
      EXPECT_EQ(Error(), c.error) << c.text;
    }
  }
  // The components of a point array.
  Vector3P PointOf(const GameValue &value)
  {
    const GameArrayType &array = value.GetArray();
    EXPECT_EQ(array.Size(), 3);
    return Vector3P(array[0].GetScalar(), array[1].GetScalar(), array[2].GetScalar());
  }
  // The tolerance absorbs float rounding: the cosine of 90 degrees computed in floats, for
  // example, is not exactly 0.
  void ExpectPoint(const std::string &text, Vector3P expected, float tolerance = 1e-6f)
  {
    Vector3P got = PointOf(Run(text));
    EXPECT_EQ(Error(), EvalOK) << text;
    EXPECT_NEAR(got.x, expected.x, tolerance) << text;
    EXPECT_NEAR(got.y, expected.y, tolerance) << text;
    EXPECT_NEAR(got.z, expected.z, tolerance) << text;
  }
  // The flag sits on the data object, not on the variable, so an array that already holds the same
  // data sees it as read-only too.
  void MakeReadOnly(const char *name) { state.VarGet(name).GetData()->SetReadOnly(true); }
};

TEST_F(Matrices, ANewMatrixIsNotANumberAndReadsWithSixDecimals)
{
  EXPECT_EQ(Text("typeName (mxMove [0,0,0])"), "\"Matrix\"");
  Matrix4P fresh = ModelScript::MatrixOf(GameValue(CreateMatrixData()));
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(std::isnan(fresh.Element(i))) << i;
  EXPECT_EQ(Text("str mxScale 1"), "\"[1.000000,0.000000,0.000000][0.000000,1.000000,0.000000][0.000000,0.000000,"
                                   "1.000000][0.000000,0.000000,0.000000]\"");
  // 1e30 has no exact float; the nearest one has 31 digits. With sign, point and six decimals that
  // one component takes 39 characters, so the text of a matrix has no small fixed length.
  EXPECT_EQ(Text("str (mxMove [-1e30,0.5,2])"),
            "\"[1.000000,0.000000,0.000000][0.000000,1.000000,0.000000][0.000000,0.000000,1.000000]"
            "[-1000000015047466219876688855040.000000,0.500000,2.000000]\"");
  // `in` compares matrices by their components: a separately built equal matrix is found, and one
  // differing in a single component is not.
  EXPECT_EQ(Text("[mxMove [1,2,3] in [mxMove [1,2,3]], mxMove [1,2,3] in [mxMove [1,2,4]]]"), "[true,false]");
  // Not-a-number is never equal, not even to itself.
  GameValue fresh2(CreateMatrixData());
  EXPECT_FALSE(fresh2.IsEqualTo(fresh2));
}

TEST_F(Matrices, CompositionAppliesTheLeftFactorFirst)
{
  // The origin moves to [1,2,3] and is then doubled to [2,4,6]. With the factors swapped, scaling
  // leaves the origin alone and the move gives [1,2,3].
  ExpectPoint("(mxMove [1,2,3] * mxScale 2) transform [0,0,0]", {2, 4, 6});
  ExpectPoint("(mxScale 2 * mxMove [1,2,3]) transform [0,0,0]", {1, 2, 3});
  ExpectPoint("(mxPivot [1,2,3]) transform [1,2,3]", {0, 0, 0});
  ExpectPoint("(mxUnpivot [1,2,3]) transform [0,0,0]", {1, 2, 3});
  ExpectPoint("(mxScale [1,2,3]) transform [1,1,1]", {1, 2, 3});
  ExpectPoint("([1,0,0] mxPivotScale 2) transform [-1,0,0]", {-1, 0, 0});
  // The left operand is added before the scaling and taken off after it: [0,1,1] becomes [1,1,1],
  // then [2,3,4], then [1,3,4].
  ExpectPoint("([1,0,0] mxPivotScale [2,3,4]) transform [0,1,1]", {1, 3, 4});
  ExpectPoint("(mxRotate [[0,0,1],90]) transform [1,0,0]", {0, 1, 0});
  // The flat form of four numbers is axis and angle in one array. The axis [0,0,2] need not have
  // unit length.
  ExpectPoint("(mxRotate [0,0,2,90]) transform [1,0,0]", {0, 1, 0});
  ExpectPoint("(mxRotate [[1,0,0],90]) transform [0,1,0]", {0, 0, 1});
  // About the pivot [-1,0,0]: the point [-1,0,0] stays, [0,0,0] turns about it.
  ExpectPoint("([1,0,0] mxPivotRotate [[0,0,1],90]) transform [-1,0,0]", {-1, 0, 0});
  // The origin shifts to [1,0,0], turns to [0,1,0] and shifts back to [-1,1,0].
  ExpectPoint("([1,0,0] mxPivotRotate [[0,0,1],90]) transform [0,0,0]", {-1, 1, 0});
  // Unequal scales combined with a rotation make this a test of a general inverse; transposing the
  // axes would not undo it. Rounding adds up over the products, hence the wider tolerance.
  ExpectPoint("(mxInverse (mxMove [1,2,3] * mxRotate [[0,1,0],30] * mxScale [1,2,4])) transform "
              "((mxMove [1,2,3] * mxRotate [[0,1,0],30] * mxScale [1,2,4]) transform [5,6,7])",
              {5, 6, 7}, 1e-5f);
}

TEST_F(Matrices, LoadAndGetAreInverses)
{
  EXPECT_EQ(Text("mxGet mxLoad [[1,2,3],[4,5,6],[7,8,9],[10,11,12]]"), "[[1,2,3],[4,5,6],[7,8,9],[10,11,12]]");
  // The first three vectors are the images of the axes and the fourth is the position, so [1,1,1]
  // gives their sum: x is 1+4+7+10 = 22.
  ExpectPoint("(mxLoad [[1,2,3],[4,5,6],[7,8,9],[10,11,12]]) transform [1,1,1]", {22, 26, 30});
  // The first column that is no vector stops the filling; what was filled stays.
  GameValue partial = ModelCommands::MxLoad(&state, Run("[[1,2,3],[4,5],[7,8,9],[1,1,1]]"));
  EXPECT_EQ(Error(), EvalType);
  EXPECT_EQ(partial.GetText(), RString("[1.000000,2.000000,3.000000][nan,nan,nan][nan,nan,nan][nan,nan,nan]"));
  // With three vectors instead of four nothing is filled, not even the valid ones: the count is
  // settled before the filling starts.
  GameValue empty = ModelCommands::MxLoad(&state, Run("[[1,2,3],[4,5,6],[7,8,9]]"));
  EXPECT_EQ(Error(), EvalType);
  EXPECT_EQ(empty.GetText(), RString("[nan,nan,nan][nan,nan,nan][nan,nan,nan][nan,nan,nan]"));
}

TEST_F(Matrices, TwoVectorsMakeARightHandedFrame)
{
  // The direction becomes the z axis and is made unit. The up vector [0,3,1] loses its part along
  // the direction and becomes [0,1,0], which leaves [1,0,0] for x.
  ExpectPoint("(mxLoadDirUp [[0,0,2],[0,3,1]]) transform [1,0,0]", {1, 0, 0});
  ExpectPoint("(mxLoadDirUp [[0,0,2],[0,3,1]]) transform [0,1,0]", {0, 1, 0});
  const float half = std::sqrt(0.5f);
  ExpectPoint("(mxLoadDirAside [[0,0,1],[1,1,0]]) transform [1,0,0]", {half, half, 0});
  // The y axis is the cross product of z and x: [0,0,1] with [half,half,0] gives [-half,half,0].
  ExpectPoint("(mxLoadDirAside [[0,0,1],[1,1,0]]) transform [0,1,0]", {-half, half, 0});
  ExpectPoint("(mxLoadDirAside [[0,0,1],[1,1,0]]) transform [0,0,1]", {0, 0, 1});
  // Here up comes first and keeps its direction, so it is the direction vector [0,1,1] that is
  // bent to [0,0,1].
  ExpectPoint("(mxLoadUpDir [[0,5,0],[0,1,1]]) transform [0,0,1]", {0, 0, 1});
  ExpectPoint("(mxLoadUpDir [[0,5,0],[0,1,1]]) transform [1,0,0]", {1, 0, 0});
  // mxLoadUpAside takes direction, then up, as scripts have always had it.
  EXPECT_EQ(Text("mxLoadUpAside [[1,0,0],[0,1,0]] in [mxLoadDirUp [[1,0,0],[0,1,0]]]"), "true");
  ExpectCases({
                         {"mxLoadDirUp [[0,0,1]]", "<null>", EvalForeign},
                         {"mxLoadDirUp [1, [0,1,0]]", "<null>", EvalType},
                         {"mxLoadDirUp [[0,0,1], [0,1]]", "<null>", EvalForeign},
                     });
  // The error text belongs to the latest run, so each message needs a run of its own after the
  // table.
  Run("mxLoadDirUp [[0,0,1], [0,1]]");
  EXPECT_EQ(ErrorText(), "Excepted 3-dim vector as parameter 2");
  Run("mxLoadDirUp [[0,0,1]]");
  EXPECT_EQ(ErrorText(), "Excepted 2 parameters (vectors)");
}

TEST_F(Matrices, ShortArgumentsAreTypeErrors)
{
  // Among these, [0,0,90] fits neither form of a rotation: it is not an axis with an angle, nor
  // four numbers.
  for (const char *text : {"mxMove [1,2]", "mxPivot [1]", "mxUnpivot []", "mxScale [1,2]", "mxRotate [[0,0],90]",
                           "mxRotate [0,0,90]", "[1,2] mxPivotScale 2", "[1,2,3] mxPivotScale [2,2]",
                           "[1,2,3] mxPivotRotate [1,90]", "[1,2] ** [1,2,3]"})
  {
    EXPECT_EQ(Text(text), "<null>") << text;
    EXPECT_EQ(Error(), EvalType) << text;
  }
}

TEST_F(Matrices, ASingularOrientationHasNoInverse)
{
  // The first matrix has zero axes; in the second, [2,4,6] is twice [1,2,3]. Both determinants are
  // 0.
  ExpectCases({
                         {"mxInverse (mxScale 0)", "<null>", EvalForeign},
                         {"mxInverse (mxLoad [[1,2,3],[2,4,6],[0,0,1],[0,0,0]])", "<null>", EvalForeign},
                     });
  EXPECT_EQ(ErrorText(), "singular matrix");
}

TEST_F(Matrices, TheStackPushesPopsAndRefusesWhenReadOnly)
{
  // Popping an empty stack is no error: it answers the identity and the count stays 0.
  EXPECT_EQ(Text("_s = []; [mxPop _s in [mxScale 1], count _s]"), "[true,0]");
  EXPECT_EQ(Text("_s = []; _m = mxMove [1,2,3]; _s mxPush _m; _s mxPush (mxScale 2); [count _s, mxTop _s in [mxScale 2]]"),
            "[2,true]");
  // Uses _s and _m as the previous script left them. The elements are evaluated from left to
  // right, so the counts fall from 1 to 0 between the pops.
  EXPECT_EQ(Text("_p = mxPop _s; [_p in [mxScale 2], count _s, mxPop _s in [_m], count _s]"), "[true,1,true,0]");
  // Pushed values are shared, not copied.
  Run("_s = []; _m = mxMove [1,2,3]; _s mxPush _m");
  EXPECT_EQ(state.VarGet("_s").GetArray()[0].GetData(), state.VarGet("_m").GetData());
  // A top that is no matrix reads as the identity but is popped all the same.
  EXPECT_EQ(Text("_s = [1]; [mxTop _s in [mxScale 1], mxPop _s in [mxScale 1], count _s]"), "[true,true,0]");
  Run("_r = []");
  MakeReadOnly("_r");
  // _r is empty, yet popping it is an error and not the identity: the read-only test takes
  // precedence over the answer for an empty stack.
  ExpectCases({{"_r mxPush (mxScale 1)", "<null>", EvalForeign}, {"mxPop _r", "<null>", EvalForeign}});
  EXPECT_EQ(ErrorText(), "Readonly stack");
  EXPECT_EQ(Text("count _r"), "0");
}

TEST_F(Matrices, InterpolationRunsFromTheTopToTheOneBelow)
{
  Run("_s = []; _s mxPush (mxMove [10,0,0]); _s mxPush (mxMove [0,0,0])");
  ExpectPoint("(_s mxInterpolate 0) transform [0,0,0]", {0, 0, 0});
  ExpectPoint("(_s mxInterpolate 1) transform [0,0,0]", {10, 0, 0});
  // The factor weighs the lower matrix: 0.75 * 0 + 0.25 * 10 = 2.5.
  ExpectPoint("(_s mxInterpolate 0.25) transform [0,0,0]", {2.5f, 0, 0});
  // Negative: halfway between two rotations, the axes made unit again.
  Run("_s = []; _s mxPush (mxRotate [[0,0,1],0]); _s mxPush (mxRotate [[0,0,1],90])");
  // The x axes [0,1,0] and [1,0,0] average to [0.5,0.5,0], which a negative factor stretches back
  // to unit length. The positive factor below keeps the shorter average.
  ExpectPoint("(_s mxInterpolate -0.5) transform [1,0,0]", {std::sqrt(0.5f), std::sqrt(0.5f), 0});
  ExpectPoint("(_s mxInterpolate 0.5) transform [1,0,0]", {0.5f, 0.5f, 0});
  // Too few elements and an element of the wrong type are told apart by their codes.
  ExpectCases({
                         {"[mxScale 1] mxInterpolate 0.5", "<null>", EvalForeign},
                         {"[mxScale 1, 2] mxInterpolate 0.5", "<null>", EvalType},
                     });
  Run("[] mxInterpolate 0");
  EXPECT_EQ(ErrorText(), "stack is too small");
}

TEST_F(Matrices, HierarchyComposesEachElementWithItsParentsInput)
{
  // The left array holds the parent index of the matrix at the same place on the right; -1 means
  // no parent.
  Run("_m = [mxMove [1,0,0], mxMove [0,1,0], mxMove [0,0,1], 5, mxScale 2]; "
      "_h = [-1, 0, 1, 0, 3] mxCalculateHierarchy _m");
  EXPECT_EQ(Text("count _h"), "5");
  ExpectPoint("(_h select 0) transform [0,0,0]", {1, 0, 0});
  ExpectPoint("(_h select 1) transform [0,0,0]", {1, 1, 0});
  // One level only: the parent's input matrix, not its result.
  ExpectPoint("(_h select 2) transform [0,0,0]", {0, 1, 1});
  // An element that is no matrix gives a matrix of not-a-number; a parent that is no
  // matrix is no parent.
  EXPECT_TRUE(std::isnan(ModelScript::MatrixOf(state.VarGet("_h").GetArray()[3]).Element(0)));
  // Its parent is element 3, the number 5, so the scaling stands alone.
  ExpectPoint("(_h select 4) transform [1,1,1]", {2, 2, 2});
  // Parents out of range, missing, not numbers or huge: the element's own copy.
  Run("_h = [7, -3, \"x\", 1e12] mxCalculateHierarchy [mxMove [1,0,0], mxMove [2,0,0], mxMove [3,0,0], "
      "mxMove [4,0,0], mxMove [5,0,0]]");
  // The fifth matrix has no entry in the parent array at all. Each move keeps its own distance,
  // from 1 to 5.
  for (int i = 0; i < 5; ++i)
    ExpectPoint("(_h select " + std::to_string(i) + ") transform [0,0,0]", {float(i + 1), 0, 0});
}

TEST_F(Matrices, TransformMakesNewPointsAndTransformFastChangesThemInPlace)
{
  // In a list, entries that are not points of three numbers are dropped from the result, so three
  // entries can give one point.
  ExpectCases({
                         {"(mxMove [1,1,1]) transform [[1,2,3], 5, [1,2]]", "[[2,3,4]]", EvalOK},
                         {"(mxMove [1,1,1]) transform [[0,0,0], [1,1,1]]", "[[1,1,1],[2,2,2]]", EvalOK},
                         {"(mxMove [1,1,1]) transform []", "[]", EvalOK},
                     });
  EXPECT_EQ(Text("_p = [1,2,3]; _q = (mxMove [1,1,1]) transformFast _p; [_p, _q]"), "[[2,3,4],[2,3,4]]");
  // Unlike `transform`, the fast form leaves entries that are not points where they are. _a
  // changes as well because the list shares its data.
  EXPECT_EQ(Text("_a = [0,0,0]; _l = [_a, [1,2], 3]; (mxMove [1,0,0]) transformFast _l; _l"), "[[1,0,0],[1,2],3]");
  EXPECT_EQ(Text("_a"), "[1,0,0]");
  Run("_b = [0,0,0]; _l = [_b]; _r = [0,0,0]");
  MakeReadOnly("_b");
  MakeReadOnly("_r");
  // A read-only point inside a writable list is passed over and the script goes on; a read-only
  // point given directly, as below, is an error.
  EXPECT_EQ(Text("(mxMove [1,0,0]) transformFast _l; _b"), "[0,0,0]");
  ExpectCases({{"(mxMove [1,0,0]) transformFast _r", "<null>", EvalBadVar}});
}

TEST_F(Matrices, VectorArithmetic)
{
  // In sums, differences and distances a missing component counts as zero: 0-30 gives -30. Entries
  // that are not numbers are carried over, and the dot product stops at the shorter vector: 4+10 =
  // 14.
  ExpectCases({
                         {"[1,2] ++ [10,20,\"s\"]", "[11,22,\"s\"]", EvalOK},
                         {"[1,2,\"t\"] ++ [10]", "[11,2,\"t\"]", EvalOK},
                         {"[1,2] -- [10,20,30]", "[-9,-18,-30]", EvalOK},
                         {"[1,2,3] -- [1]", "[0,2,3]", EvalOK},
                         {"[1,2,3] . [4,5]", "14", EvalOK},
                         {"[1,2,3] * 2", "[2,4,6]", EvalOK},
                         {"0.5 * [2,4]", "[1,2]", EvalOK},
                         {"[1,0,0] ** [0,1,0]", "[0,0,1]", EvalOK},
                         {"[1,0,0] angle [0,1,0]", "90", EvalOK},
                         {"[1,0] cosAngle [1,0]", "1", EvalOK},
                         {"[0,0,0] distanceFrom [3,4]", "5", EvalOK},
                         {"[3,4,12] distanceFrom []", "13", EvalOK},
                         {"vectorSize [3,4]", "5", EvalOK},
                         {"vectorSize []", "0", EvalOK},
                     });
  // A zero vector has no angle: the division's own result.
  EXPECT_TRUE(std::isnan(Run("[0,0] cosAngle [1,0]").GetScalar()));
}

TEST_F(Matrices, DeterminantsAndEquations)
{
  // Missing entries of a row count as zero: 1*0 - 2*3 = -6. A singular system answers an empty
  // array without an error, while a right side of the wrong length is a dimension error.
  ExpectCases({
                         {"determinant []", "0", EvalOK},
                         {"determinant [[2]]", "2", EvalOK},
                         {"determinant [[1,2],[3,4]]", "-2", EvalOK},
                         {"determinant [[1,2],[3]]", "-6", EvalOK},
                         {"determinant [[1,2,3],[0,1,4],[5,6,0]]", "1", EvalOK},
                         {"[[1,2],[3,4]] solveEquation [5,6]", "[-4,4.5]", EvalOK},
                         {"[[1,2],[2,4]] solveEquation [5,6]", "[]", EvalOK},
                         {"[] solveEquation []", "[]", EvalOK},
                         {"[[1,2],[3,4]] solveEquation [5]", "<null>", EvalDim},
                     });
  // 257 rows are refused and the 256 below are accepted, which pins the limit from both sides.
  Run("_rows = []; _rows resize 257; determinant _rows");
  EXPECT_EQ(Error(), EvalDim);
  Run("_rows = []; for \"_i\" from 0 to 255 do {_rows set [_i, []]}; _d = determinant _rows");
  EXPECT_EQ(Error(), EvalOK);
  EXPECT_EQ(Text("_d"), "0");
  // A 30 x 30 identity scaled by 2 ends at once: 2^30.
  Run("_rows = []; for \"_i\" from 0 to 29 do {_r = []; for \"_j\" from 0 to 29 do {_r set [_j, "
      "if (_i == _j) then {2} else {0}]}; _rows set [_i, _r]}");
  // 1073741824 is printed with six significant digits.
  EXPECT_EQ(Text("determinant _rows"), "1.07374e+09");
}
} // namespace

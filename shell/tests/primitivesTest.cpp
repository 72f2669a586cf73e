// The view's Create commands in the running editor under Wine, with the cube open: the
// dialog of the kind comes up, its fields are typed in, and OK adds the primitive as one
// undoable "Create Primitive" step; Cancel adds nothing. Leaves shell_primitives.bmp, the
// five primitives side by side.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "document/commands/comInt.hpp"

#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/shapeToolsFixture.hpp"

#include <gtest/gtest.h>

using ShapeToolsTests::Text;

class PrimitivesTest : public CubeDialogTest
{
protected:
  void Create(UINT command, const char *caption, std::function<void(HWND)> fill, int button)
  {
    Drive(command, caption, IDC_PRIM_SEGMENTS_X, std::move(fill), button);
  }
};

TEST_F(PrimitivesTest, BoxSphereAndCylinderAreOneStepEachAtThePin)
{
  struct Case
  {
    UINT command;
    const char *caption;
    const char *segments, *vertical;
    int32_t points, faces;
  } cases[] = {// Two planes of 3 x 2 points, a ring of 6 quads between them.
               {ID_PRIMITIVE_BOX, "Create Box", "2", nullptr, 12, 2 * 2 + 6},
               // The poles and one ring of 6.
               {ID_PRIMITIVE_SPHERE, "Create Sphere", "6", "4", 8, 12},
               // Two circles of a fan of 5 quads, 12 sides.
               {ID_PRIMITIVE_CYLINDER, "Create cylinder", "12", nullptr, 24, 2 * 5 + 12}};
  for (const Case &c : cases)
  {
    int32_t points = Level().NPoints(), faces = Level().NFaces(), steps = GComInt->GetStepCount();
    std::string opened;
    Create(c.command, c.caption, [&](HWND dialog) {
      opened = Text(dialog, IDC_PRIM_SEGMENTS_X);
      ::SetDlgItemTextA(dialog, IDC_PRIM_SEGMENTS_X, c.segments);
      if (c.vertical) ::SetDlgItemTextA(dialog, IDC_PRIM_SEGMENTS_Y, c.vertical);
    }, IDOK);
    EXPECT_EQ(Level().NPoints() - points, c.points) << c.caption;
    EXPECT_EQ(Level().NFaces() - faces, c.faces) << c.caption;
    EXPECT_EQ(GComInt->GetStepCount(), steps + 1) << c.caption;
    EXPECT_EQ(opened, c.command == ID_PRIMITIVE_CYLINDER ? "10" : "1") << "a cylinder opens with 10 segments";
    // The new parts are the selection.
    EXPECT_EQ(Level().CountSelectedPoints(), c.points) << c.caption;
  }
}

TEST_F(PrimitivesTest, CancelAddsNothing)
{
  int32_t points = Level().NPoints(), steps = GComInt->GetStepCount();
  Create(ID_PRIMITIVE_PLANE, "Create Plane", [](HWND) {}, IDCANCEL);
  EXPECT_EQ(Level().NPoints(), points);
  EXPECT_EQ(GComInt->GetStepCount(), steps);
}

// The five primitives side by side, each made at a pin moved along x, then the picture
// shell_primitives.bmp of the editor.
TEST_F(PrimitivesTest, FivePrimitivesSideBySide)
{
  struct Kind
  {
    UINT command;
    const char *caption;
    const char *segments;
  } kinds[] = {{ID_PRIMITIVE_PLANE, "Create Plane", "3"},
               {ID_PRIMITIVE_BOX, "Create Box", "2"},
               {ID_PRIMITIVE_SPHERE, "Create Sphere", "12"},
               {ID_PRIMITIVE_CYLINDER, "Create cylinder", "12"},
               {ID_PRIMITIVE_CIRCLE, "Create Circle", "12"}};
  float x = -4;
  int32_t steps = GComInt->GetStepCount();
  for (const Kind &k : kinds)
  {
    GDocument->_pin[0] = x, GDocument->_pin[1] = 0, GDocument->_pin[2] = 3;
    x += 2;
    Create(k.command, k.caption, [&](HWND dialog) {
      ::SetDlgItemTextA(dialog, IDC_PRIM_SEGMENTS_X, k.segments);
      if (k.command == ID_PRIMITIVE_SPHERE) ::SetDlgItemTextA(dialog, IDC_PRIM_SEGMENTS_Y, "12");
    }, IDOK);
  }
  EXPECT_EQ(GComInt->GetStepCount(), steps + 5);
  _driver.Command(33077);
  ShootFrame("shell_primitives.bmp");
}

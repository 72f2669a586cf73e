// The view's caption: name and lock name, with the phase time when a phase is shown.
#include "shell/view/viewCaption.hpp"

#include <gtest/gtest.h>

TEST(ViewCaption, NameAndLockWithoutAPhase)
{
  EXPECT_EQ(FormatViewCaption("%s %s", "Front", "#X"), "Front #X");
  EXPECT_EQ(FormatViewCaption("%s %s", "Front", ""), "Front ") << "the XY plane has no lock name";
}

TEST(ViewCaption, ThePhaseTimeWithFiveDecimals)
{
  EXPECT_EQ(FormatViewCaption("%s Frame %.5f %s", "3D Preview", "#Z", 0.25f), "3D Preview Frame 0.25000 #Z");
}

TEST(ViewCaption, AFormatOfAnotherShapeGivesTheNameAlone)
{
  EXPECT_EQ(FormatViewCaption("%s %d", "Top", "#Y"), "Top");
  EXPECT_EQ(FormatViewCaption("%s %s %s", "Top", "#Y"), "Top");
  EXPECT_EQ(FormatViewCaption("%s %s", "Top", "#Y", 1.0f), "Top");
  EXPECT_EQ(FormatViewCaption("100%% %s %s", "Top", "#Y"), "100% Top #Y");
}

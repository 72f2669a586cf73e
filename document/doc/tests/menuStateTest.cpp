// The document's menu rules and status text.
#include "document/doc/menuState.hpp"
#include "document/doc/docIds.h"
#include "model/lodObject.hpp"

#include <gtest/gtest.h>

namespace
{
// Faces come before points, so Facts(0, 5) is five selected points and no face. The defaults give
// frame mode 0 and a level of ten faces, and the fields not set here keep the values MenuFacts
// starts with.
MenuFacts Facts(int32_t f, int32_t p, int32_t frameMode = 0, int32_t levelFaces = 10)
{
  MenuFacts facts;
  facts.selectedFaces = f;
  facts.selectedPoints = p;
  facts.frameMode = frameMode;
  facts.levelFaces = levelFaces;
  return facts;
}

TEST(DocumentMenuRules, EnableItemsFromTheSelectionAndTheFrame)
{
  struct Case
  {
    uint32_t id;
    MenuFacts facts;
    bool enabled;
  };
  // Cases of one id sit on both sides of its limit. For 32941, two points are refused, three and
  // four accepted and five refused again, so the rule is a range and not a minimum. 32929 is
  // refused with two faces and accepted with one.
  const Case cases[] = {
      {33085, Facts(0, 5), false},      {33085, Facts(1, 0), true},       {32935, Facts(0, 3), false},
      {33141, Facts(2, 0), true},       {33511, Facts(0, 0), false},      {32903, Facts(0, 0), false},
      {32905, Facts(0, 0, 2), true},    {33092, Facts(0, 1), true},       {33090, Facts(0, 0, 1), false},
      {57634, Facts(3, 0), false},      {57635, Facts(0, 1), true},       {33190, Facts(0, 0, 2), false},
      {32929, Facts(2, 9), false},      {32929, Facts(1, 0), true},       {33513, Facts(0, 0), false},
      {32939, Facts(0, 1), false},      {32940, Facts(0, 2), true},       {32941, Facts(0, 2), false},
      {32941, Facts(0, 3), true},       {32941, Facts(0, 4), true},       {32941, Facts(0, 5), false},
      {32947, Facts(0, 0, 0, 0), false}, {32948, Facts(0, 0, 0, 1), true}, {32949, Facts(0, 2), false},
      {32949, Facts(0, 3), true},       {33200, Facts(5, 5, 1), false},   {33201, Facts(0, 0, 2), true},
  };
  for (const Case &c : cases)
  {
    MenuItemRule rule = DocumentMenuRule(c.id, c.facts);
    // Checked apart from the value: a rule that leaves enabling alone could still hold false in
    // its enabled field and so pass the disabled cases by accident.
    EXPECT_TRUE(rule.setsEnabled) << c.id;
    EXPECT_EQ(rule.enabled, c.enabled) << c.id << " F=" << c.facts.selectedFaces << " P=" << c.facts.selectedPoints
                                       << " frame=" << c.facts.frameMode;
  }
  // Items of no rule are left as the update handlers set them.
  // Unwrap structure among them: with no selected face it still runs, from face -1.
  for (uint32_t id : {uint32_t(ID_FILE_SAVE), 33064u, 32914u, 32850u, 33244u})
    EXPECT_FALSE(DocumentMenuRule(id, Facts(0, 0)).setsEnabled) << id;
}

TEST(DocumentMenuRules, PasteNeedsTheModelClipboardFormat)
{
  MenuFacts facts;
  EXPECT_FALSE(DocumentMenuRule(ID_EDIT_PASTE, facts).enabled);
  facts.clipboardHasModel = true;
  EXPECT_TRUE(DocumentMenuRule(ID_EDIT_PASTE, facts).enabled);
}

TEST(DocumentMenuRules, CheckMarksFollowTheGizmo)
{
  MenuFacts facts;
  EXPECT_TRUE(DocumentMenuRule(33064, facts).setsCheck);
  EXPECT_FALSE(DocumentMenuRule(33064, facts).checked);
  // With the local axis off, frameMode alone decides the mark: mode 1 checks 33198 and mode 2
  // checks 33199.
  facts.frameIsLocalAxis = false;
  facts.frameMode = 1;
  EXPECT_TRUE(DocumentMenuRule(33198, facts).checked);
  EXPECT_FALSE(DocumentMenuRule(33199, facts).checked);
  facts.frameMode = 2;
  EXPECT_TRUE(DocumentMenuRule(33199, facts).checked);
  facts.frameIsLocalAxis = true;
  EXPECT_FALSE(DocumentMenuRule(33198, facts).checked);
}

TEST(DocumentStatusText, CountsTheActiveLevelAndRoundsTheSize)
{
  LODObject model;
  ObjectData *level = model.Active();
  // The points reserved here count as points of the level, hence "Points: 4" in both texts below.
  level->ReservePoints(4);
  level->GetSelection()->SetPointSelected(1, true);
  level->GetSelection()->SetPointSelected(2, true);
  EXPECT_EQ(FormatStatusText(&model, -1, 1535),
            "Points: 4, Faces: 0, Sections: ???, Selected points: 2, Selected faces: 0, Size on disk: 1 KB");
  EXPECT_EQ(FormatStatusText(&model, 3, 1536),
            "Points: 4, Faces: 0, Sections: 3, Selected points: 2, Selected faces: 0, Size on disk: 2 KB");
  EXPECT_EQ(LevelFacts(&model, MenuFacts{}).selectedPoints, 2);
}
} // namespace

TEST(DocumentUVSetPopup, ListsTheSetsByIdAndChecksTheActiveOne)
{
  LODObject model;
  ObjectData *level = model.Active();
  // The sets are added as 7, then 3, so a list in order of insertion would fail the comparison
  // below.
  ASSERT_NE(level->AddUVSet(7), nullptr);
  ASSERT_NE(level->AddUVSet(3), nullptr);
  ASSERT_TRUE(level->SetActiveUVSet(3));
  std::vector<UVSetMenuItem> items = UVSetMenuItems(level);
  // Two sets were added, but a new level already has set 0, which makes three.
  ASSERT_EQ(items.size(), 3u);
  const char *texts[] = {"Activate 0", "Activate 3", "Activate 7"};
  for (uint32_t i = 0; i < 3; ++i)
  {
    // The command follows the position in the list and not the id of the set: set 7 is at index 2
    // and gets ID_UVSET_ACTIVATE_FIRST + 2.
    EXPECT_EQ(items[i].commandId, ID_UVSET_ACTIVATE_FIRST + i);
    EXPECT_EQ(items[i].text, texts[i]);
    EXPECT_EQ(items[i].checked, i == 1) << texts[i];
  }
  // The level keeps the sorted order, so the n-th command activates the n-th set.
  EXPECT_EQ(level->GetUVSetAt(2)->GetId(), 7);
  EXPECT_FALSE(model.IsDirty()) << "listing the sets changes nothing of the model";
  EXPECT_TRUE(UVSetMenuItems(nullptr).empty());
}

TEST(DocumentUVSetPopup, TheHundredAndSecondSetGetsACommandPastTheActivateRange)
{
  LODObject model;
  ObjectData *level = model.Active();
  // Ids 101 down to 1 together with the existing set 0 make 102 sets. Adding them in descending
  // order also makes the list depend on sorting by id.
  for (int32_t id = 101; id >= 1; --id)
    ASSERT_NE(level->AddUVSet(id), nullptr);
  std::vector<UVSetMenuItem> items = UVSetMenuItems(level);
  ASSERT_EQ(items.size(), 102u);
  // Index 100 takes the last command of the range, so the range covers indices 0 to 100, which is
  // 101 sets.
  EXPECT_EQ(items[100].commandId, uint32_t(ID_UVSET_ACTIVATE_LAST));
  EXPECT_EQ(items[101].commandId, uint32_t(ID_UVSET_ACTIVATE_LAST + 1));
  EXPECT_EQ(items[101].text, "Activate 101");
  EXPECT_TRUE(items[0].checked) << "set 0 is active in a new level";
}

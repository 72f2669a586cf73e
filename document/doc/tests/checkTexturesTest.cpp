// Check Textures over a model: the path joined with one backslash, each distinct name
// looked up once however many faces use it and whatever its case, at most 256 listed,
// material before texture; the console text or the "none missing" message. And the
// rules of Freeze Animation and of the UV-set items.
#include "document/doc/checkTextures.hpp"
#include "document/doc/docCore.hpp"
#include "document/doc/menuState.hpp"
#include "document/tests/levelFixtures.hpp"
#include "base/tests/support/testFiles.hpp"
#include "model/faceT.hpp"
#include "model/uvSet.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// A level of n triangles over three points.
void Triangles(ObjectData &level, int32_t n)
{
  // Every face uses the same three points, so the number of faces can grow without the level
  // gaining points.
  BuildLevel(level, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {});
  for (int32_t i = 0; i < n; ++i)
  {
    // The faces are appended one by one; the tests then address them by index from 0 to n - 1.
    FaceRecord &face = level.Face(level.NewFace());
    face.n = 3;
    for (int32_t k = 0; k < 3; ++k) face.vs[k].point = k;
  }
}

// Counts the look-ups; the listed paths exist.
struct Files
{
  std::vector<std::string> present;
  std::map<std::string, int> asked;
  std::function<bool(const std::string &)> Exists()
  {
    // The function holds a pointer to this object, so the Files must outlive it. The look-up is
    // counted before the search, so paths that are not found are counted too.
    return [this](const std::string &path) {
      ++asked[path];
      // The comparison is exact, case and slashes included, so a listed path must be spelled just
      // as the check joins it.
      for (const std::string &p : present)
        if (p == path) return true;
      return false;
    };
  }
};
} // namespace

// Four cases cover a backslash on neither side, on the root, on the name and on both. The fifth
// has an empty root, where a leading backslash would change the meaning of the name.
TEST(CheckTextures, JoinsRootAndNameWithExactlyOneBackslash)
{
  struct Case
  {
    const char *root, *name, *path;
  } cases[] = {{"P:\\data", "tex\\a.paa", "P:\\data\\tex\\a.paa"},
               {"P:\\data\\", "tex\\a.paa", "P:\\data\\tex\\a.paa"},
               {"P:\\data", "\\tex\\a.paa", "P:\\data\\tex\\a.paa"},
               {"P:\\data\\", "\\tex\\a.paa", "P:\\data\\tex\\a.paa"},
               {"", "tex\\a.paa", "tex\\a.paa"}};
  for (const Case &c : cases) EXPECT_EQ(JoinTexturePath(c.root, c.name), c.path) << c.root << " + " << c.name;
}

TEST(CheckTextures, ATextureOfAThousandFacesIsLookedUpAndListedOnce)
{
  LODObject model;
  Triangles(*model.Active(), 1000);
  // Even faces take the upper-case spelling, so face 0 is the first to be met and its spelling is
  // the one expected in the list.
  for (int32_t i = 0; i < 1000; ++i) FaceT(model.Active(), i).SetTexture(i % 2 ? "tex\\wall.paa" : "TEX\\Wall.paa");
  Files files;
  std::vector<std::string> missing = FindMissingTextures(model, "P:\\root", files.Exists());
  EXPECT_EQ(missing, std::vector<std::string>{"TEX\\Wall.paa"}) << "the first spelling stands for both";
  // One key with a count of 1 shows that the other spelling was not looked up either, not merely
  // left out of the list.
  EXPECT_EQ(files.asked.size(), 1u);
  EXPECT_EQ(files.asked.begin()->second, 1);
}

TEST(CheckTextures, ListsMaterialThenTextureInFaceOrderAcrossLevelsSkippingPresentAndEmptyNames)
{
  LODObject model;
  Triangles(*model.Active(), 2);
  ObjectData second;
  Triangles(second, 1);
  FaceT(&second, 0).SetTexture("c.paa");
  model.AddLevel(second, 1);
  // Face 0 gives its material and then its texture, face 1 names a file that exists, and the
  // second level adds c.paa, so three names remain. The faces without a material have the empty
  // name.
  FaceT(model.Level(0), 0).SetMaterial("m.rvmat");
  FaceT(model.Level(0), 0).SetTexture("a.paa");
  FaceT(model.Level(0), 1).SetTexture("here.paa");
  Files files;
  files.present = {"R\\here.paa"};
  EXPECT_EQ(FindMissingTextures(model, "R", files.Exists()), (std::vector<std::string>{"m.rvmat", "a.paa", "c.paa"}));
  EXPECT_EQ(files.asked.count("R\\"), 0u) << "an empty name is not looked up";
}

TEST(CheckTextures, ListsAtMost256Names)
{
  LODObject model;
  Triangles(*model.Active(), 300);
  // The names run from t0 to t299, all different, so only the limit can shorten the list. The
  // first 256 are kept, which makes t255 the last one.
  for (int32_t i = 0; i < 300; ++i) FaceT(model.Active(), i).SetTexture(("t" + std::to_string(i) + ".paa").c_str());
  Files files;
  std::vector<std::string> missing = FindMissingTextures(model, "", files.Exists());
  ASSERT_EQ(missing.size(), MaxMissingTextures);
  EXPECT_EQ(missing.back(), "t255.paa");
}

namespace
{
class ConsoleHost final : public IDocumentHost
{
public:
  // The pointer is into the member, so it stays good only until root is changed. Other options
  // read as empty text.
  const char *GetOption(int32_t id) override { return id == DocumentCore::OptDataRoot ? root.c_str() : ""; }
  void SetOption(int32_t, const char *) override {}
  bool ChooseFile(bool, const char *, const char *, const char *, const char *, std::string &) override { return false; }
  bool DeferLoad(const char *) override { return false; }
  void SetStatusText(const char *) override {}
  void RestartAutosave() override {}
  void BumpUiActivity() override {}
  // Title and text are joined with a bar so that one comparison checks both.
  void ShowConsoleText(const char *title, const char *text) override { shown.push_back(std::string(title) + "|" + text); }
  std::string root;
  std::vector<std::string> shown;
};

class Told final : public IDocumentUi
{
public:
  Answer Ask(int32_t, const char *, Kind) override { return No; }
  // Only the id and the kind are kept; the wording does not matter to the test.
  void Tell(int32_t id, const char *, const char *, Kind kind) override { told.push_back({id, kind}); }
  std::vector<std::pair<int32_t, Kind>> told;
};
} // namespace

TEST(CheckTextures, TheCommandShowsTheMissingNamesInTheConsoleElseSaysNoneAreMissing)
{
  std::string root = TestFolder("vx_check_textures");
  // An empty file is enough, since the check asks for its presence and not for its contents.
  std::FILE *file = std::fopen((root + "/here.paa").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  ConsoleHost host;
  host.root = root;
  Told ui;
  DocumentCore document;
  // The document keeps plain pointers. Host and ui are declared before it and so are destroyed
  // after it.
  document._services.host = &host;
  document._services.ui = &ui;
  Triangles(*document.GetModel()->Active(), 2);
  // Face 1 still has no texture, and an empty name does not count as missing.
  FaceT(document.GetModel()->Active(), 0).SetTexture("here.paa");
  document.CheckTextures();
  EXPECT_TRUE(host.shown.empty());
  ASSERT_EQ(ui.told.size(), 1u);
  EXPECT_EQ(ui.told[0].first, 370);
  EXPECT_EQ(ui.told[0].second, IDocumentUi::Information);

  FaceT(document.GetModel()->Active(), 1).SetTexture("gone.paa");
  FaceT(document.GetModel()->Active(), 1).SetMaterial("gone.rvmat");
  document.CheckTextures();
  // The material comes first although the texture was set first, and each name ends its own line
  // with CR LF.
  EXPECT_EQ(host.shown, std::vector<std::string>{"Missing textures|gone.rvmat\r\ngone.paa\r\n"});
  // Still the one message from the first run: with names to show, the console is used alone.
  EXPECT_EQ(ui.told.size(), 1u);
}

TEST(FreezeAnimation, EnabledWithPhasesAndACurrentOneCheckedWhileFrozenOnAPhaseOfTheLevel)
{
  DocumentCore document;
  ObjectData &level = *document.GetModel()->Active();
  Triangles(level, 1);
  // A phase number is set while the level has none, so the rule has to look at the level's phases
  // as well as at the number.
  document._currentPhase = 0;
  MenuItemRule rule = document.FreezeAnimationRule();
  EXPECT_TRUE(rule.setsEnabled);
  EXPECT_FALSE(rule.enabled) << "no phases";
  AnimationPhase phase(&level);
  phase.Validate();
  level.AddAnimation(phase);
  // The same object is added again with another time, which gives the level phases 0 and 1.
  phase.SetTime(1);
  level.AddAnimation(phase);
  ASSERT_EQ(level.NAnimations(), 2);
  EXPECT_TRUE(document.FreezeAnimationRule().enabled);
  document._currentPhase = -1;
  EXPECT_FALSE(document.FreezeAnimationRule().enabled) << "no current phase";
  document._currentPhase = 1;
  EXPECT_FALSE(document.FreezeAnimationRule().checked);
  document.ToggleFreezeAnimation();
  EXPECT_EQ(document._frozenPhase, 1);
  EXPECT_TRUE(document.FreezeAnimationRule().checked);
  // With two phases the last index is 1, so 2 belongs to no phase of this level.
  document._frozenPhase = 2;
  EXPECT_FALSE(document.FreezeAnimationRule().checked) << "past the level's phases";
  // The toggle goes by the stored number and not by the tick: 2 is released to -1 instead of being
  // replaced by the current phase 1.
  document.ToggleFreezeAnimation();
  EXPECT_EQ(document._frozenPhase, -1);
}

TEST(UVSetRules, DeleteAndChangeIdAreOffWhileSetZeroIsActive)
{
  ObjectData level;
  // The rule accepts a null level and answers with the item off.
  EXPECT_FALSE(UVSetEditRule(nullptr).enabled);
  ASSERT_NE(level.GetActiveUVSet(), nullptr);
  ASSERT_EQ(level.GetActiveUVSet()->GetId(), 0);
  EXPECT_FALSE(UVSetEditRule(&level).enabled);
  // Set 0 still exists after this; it is the active set that decides, so a second set has to be
  // made active too.
  level.AddUVSet(3);
  level.SetActiveUVSet(3);
  EXPECT_TRUE(UVSetEditRule(&level).enabled);
}

// The option that names the source-control project: how it splits and how it opens.
#include "links/scc/sccFunctions.hpp"
#include "links/scc/sccOption.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Records the four texts of the last Open or SelectProjectEx.
class RecordingProject final : public SccFunctions
{
public:
  // Both calls write their texts in the order project, local path, auxiliary path, user, so the
  // expected strings below read in the order of the call and not in that of the option.
  int32_t Open(const char *p, const char *l, const char *a, const char *u) override
  {
    last = "open " + Text(p) + "|" + Text(l) + "|" + Text(a) + "|" + Text(u);
    return code;
  }
  int32_t SelectProjectEx(const char *p, const char *l, const char *a, const char *u) override
  {
    last = "select " + Text(p) + "|" + Text(l) + "|" + Text(a) + "|" + Text(u);
    return code;
  }
  const char *GetUserName() override { return "anna"; }
  const char *GetProjectName() override { return "$/models"; }
  const char *GetAuxPath() override { return "\\\\srv\\db"; }
  // Null and empty must stay apart in the record: null prints as "<null>" and an empty text as
  // nothing.
  static std::string Text(const char *text) { return text ? text : "<null>"; }
  std::string last;
  // Both calls return this code; a test sets it to something other than 0 to play a provider that
  // refuses.
  int32_t code = 0;
};
} // namespace

TEST(SccOption, SplitsAtTheFirstThreeStarsAndMissingPartsAreNull)
{
  // Just the first three stars separate, so a fourth belongs to the local path:
  // "db*anna*$/m*C:\a*b" ends in the part "C:\a*b". A part is null when the star before it is
  // absent, and empty when that star is there with nothing behind it.
  struct Case
  {
    const char *text;
    const char *parts[4];
  } cases[] = {
    {"\\\\srv\\db*anna*$/models*C:\\work", {"\\\\srv\\db", "anna", "$/models", "C:\\work"}},
    {"db*anna*$/m*C:\\a*b", {"db", "anna", "$/m", "C:\\a*b"}},
    {"db*anna", {"db", "anna", nullptr, nullptr}},
    {"db", {"db", nullptr, nullptr, nullptr}},
    {"***", {"", "", "", ""}},
    {"", {"", nullptr, nullptr, nullptr}},
  };
  for (const Case &c : cases)
  {
    SccOptionParts split = SplitSccOption(c.text);
    for (int i = 0; i < 4; ++i)
    {
      if (!c.parts[i])
        EXPECT_EQ(split.Part(i), nullptr) << c.text << " part " << i;
      else
      {
        ASSERT_NE(split.Part(i), nullptr) << c.text << " part " << i;
        EXPECT_STREQ(split.Part(i), c.parts[i]) << c.text << " part " << i;
      }
    }
  }
  EXPECT_EQ(SplitSccOption(nullptr).AuxPath(), nullptr);
}

TEST(SccOption, OpensWithThePartsInTheProjectsOrder)
{
  RecordingProject project;
  EXPECT_TRUE(OpenSccProjectFromOption(&project, "db*anna*$/m*C:\\work", false));
  // The option holds auxiliary path, user, project and local path; the call takes project, local
  // path, auxiliary path and user.
  EXPECT_EQ(project.last, "open $/m|C:\\work|db|anna");
  EXPECT_TRUE(OpenSccProjectFromOption(&project, "db*anna", true));
  EXPECT_EQ(project.last, "select <null>|<null>|db|anna") << "the picker starts from the parts there are";
  project.code = -3;
  EXPECT_FALSE(OpenSccProjectFromOption(&project, "db*anna*$/m*C:\\work", false));
}

TEST(SccOption, NothingToOpenFails)
{
  RecordingProject project;
  EXPECT_FALSE(OpenSccProjectFromOption(nullptr, "db*u*p*l", false));
  EXPECT_FALSE(OpenSccProjectFromOption(&project, "", false)) << "an empty option without the picker";
  EXPECT_TRUE(project.last.empty());
  EXPECT_TRUE(OpenSccProjectFromOption(&project, "", true)) << "the picker may start from nothing";
  // The third text is empty and not null, because splitting "" still gives an empty first part.
  EXPECT_EQ(project.last, "select <null>|<null>||<null>");
}

TEST(SccOption, IsWrittenBackFromTheOpenProject)
{
  RecordingProject project;
  // The last star is written although no local path follows, which is why the text reads back with
  // an empty local path, not a null one.
  EXPECT_EQ(FormatSccOption(project), "\\\\srv\\db*anna*$/models*");
  // The formatted string is a temporary that ends with this statement, so the parts read below
  // must not point into it.
  SccOptionParts again = SplitSccOption(FormatSccOption(project).c_str());
  EXPECT_STREQ(again.ProjectName(), "$/models");
  EXPECT_STREQ(again.LocalPath(), "");
}

// The start-up steps of the configuration and model libraries: their places among the
// base library's steps, their clean-up in the reverse order at exit, and their start
// values. Built twice: with each library's own globals unit, and as a program with one
// globals unit of its own for all three libraries (startupProgramGlobals.cpp).
#include "base/Common/startupStep.hpp"
#include "base/Strings/bankedRString.hpp"
#include "config/ParamArchive/paramArchive.hpp"
#include "config/ParamArchive/paramClassDb.hpp"
#include "config/ParamFile/paramFile.hpp"
#include "config/ParamFile/paramFileCtx.hpp"
#include "config/PreprocC/preproc.hpp"
#include "levelBuilder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using testing::ElementsAreArray;
using testing::HasSubstr;

namespace
{
const std::vector<int32_t> BaseSteps = {1, 2, 3, 4, 44, 54, 56, 81};
const std::vector<int32_t> ConfigSteps = {11, 67, 69, 70, 72, 77};
const std::vector<int32_t> ModelSteps = {88};

std::vector<int32_t> Trace()
{
  std::vector<int32_t> notes;
  for (int32_t i = 0; i < StartupTraceSize(); ++i) notes.push_back(StartupTraceAt(i));
  return notes;
}

std::string CleanUpLine(const std::vector<int32_t> &notes)
{
  std::string line = "clean-up:";
  for (int32_t note : notes) line += " " + std::to_string(note);
  return line + "\n";
}

// Writes the clean-up notes as one line, e.g. "clean-up: -88 -81 ... -1", once every step
// built before main has been cleaned up.
void PrintCleanUpWhenDone(int32_t note)
{
  if (note >= 0) return;
  std::vector<int32_t> notes = Trace();
  std::vector<int32_t> cleanUps;
  for (int32_t entry : notes)
    if (entry < 0) cleanUps.push_back(entry);
  if (2 * cleanUps.size() != notes.size()) return;
  std::fputs(CleanUpLine(cleanUps).c_str(), stderr);
  std::fflush(stderr);
}

// Leaves a detached face record on the free list for the pool's clean-up: the first one
// given back is freed at once, the next ones are kept for reuse.
void KeepFaceRecordsInThePool()
{
  ObjectData level;
  for (int i = 0; i < 3; ++i) AddPoint(level, float(i), 0, 0);
  AddFace(level, {0, 1, 2});
  FaceT attached(&level, 0);
  for (int i = 0; i < 3; ++i) FaceT detached(attached);
}
} // namespace

#ifdef VX_STARTUP_PROGRAM_STEPS
TEST(StartupOrder, TheLibrariesStepsAreBuiltBeforeMainInTheGapsOfTheirNumbers)
{
  EXPECT_THAT(Trace(), ElementsAreArray({1, 2, 3, 4, 11, 44, 52, 54, 56, 67, 69, 70, 72, 77, 81, 88}))
      << "each step once, in step order, and no clean-up yet";
}
#else
static std::vector<int32_t> Only(const std::vector<int32_t> &notes, const std::vector<int32_t> &steps)
{
  std::vector<int32_t> kept;
  for (int32_t note : notes)
    if (std::find(steps.begin(), steps.end(), note) != steps.end()) kept.push_back(note);
  return kept;
}

TEST(StartupOrder, WithoutAProgramUnitEachLibraryBuildsItsStepsOnceInTheirOrder)
{
  std::vector<int32_t> notes = Trace();
  EXPECT_EQ(notes.size(), BaseSteps.size() + ConfigSteps.size() + ModelSteps.size()) << "no step twice, no clean-up";
  EXPECT_THAT(Only(notes, BaseSteps), ElementsAreArray(BaseSteps));
  EXPECT_THAT(Only(notes, ConfigSteps), ElementsAreArray(ConfigSteps));
  EXPECT_THAT(Only(notes, ModelSteps), ElementsAreArray(ModelSteps));
}
#endif

TEST(StartupOrderDeathTest, AtExitTheStepsAreCleanedUpInTheReverseOrder)
{
  std::vector<int32_t> expected;
  for (int32_t note : Trace()) expected.insert(expected.begin(), -note);
  // The pool's clean-up runs over a record left on its free list (natively under the
  // address sanitizer).
  EXPECT_EXIT(
      {
        KeepFaceRecordsInThePool();
        SetStartupTraceSink(PrintCleanUpWhenDone);
        std::exit(0);
      },
      testing::ExitedWithCode(0), HasSubstr(CleanUpLine(expected)));
}

TEST(StartupValues, ThePreprocessorsNotFoundParameterIsNamed00NULL00WithNoValue)
{
  const Preproc::MacroParam &param = PreprocParamNotFound();
  EXPECT_STREQ(param.GetName(), "00NULL00");
  EXPECT_EQ(param.GetValue(), nullptr);
  EXPECT_EQ(&Preproc::ParamMap().Get("any"), &param) << "the maps answer with this one element";
}

TEST(StartupValues, ThePreprocessorsNotFoundDefineIsAnEmptyRecord)
{
  const Preproc::DefineSymb &define = PreprocDefineNotFound();
  EXPECT_EQ(define.GetValue(), nullptr);
  EXPECT_EQ(define.ParameterCount(), 0);
  EXPECT_EQ(define.Params().NItems(), 0);
  EXPECT_FALSE(define._takesArguments);
  EXPECT_EQ(define._inUse, 0);
  EXPECT_EQ(&Preproc::DefineMap().Get("any"), &define);
}

TEST(StartupValues, TheArchiveErrorContextStartsEmpty)
{
  EXPECT_TRUE(ParamArchive::GetErrorContext().IsEmpty());
}

TEST(StartupValues, TheClassDatabaseServiceIsTheDefaultOne)
{
  EXPECT_NE(dynamic_cast<ParamClassDbFunctions *>(GClassDbFunctions), nullptr);
}

TEST(StartupValues, TheAccessNameIsTheBankedText)
{
  EXPECT_STREQ(ParamAccessName().Data(), "access");
  EXPECT_EQ(ParamAccessName(), BankedRString("access")) << "one block for the text in the bank";
}

TEST(StartupValues, TheErrorEntriesAreEmptyUnnamedClasses)
{
  const ParamEntry *entries[] = {&GParamEntryError, &GParamEntryCtxError};
  for (const ParamEntry *entry : entries)
  {
    EXPECT_TRUE(entry->IsClass());
    EXPECT_TRUE(entry->IsError());
    EXPECT_TRUE(entry->GetName().IsEmpty());
    EXPECT_EQ(entry->GetEntryCount(), 0);
    EXPECT_EQ(entry->GetAccessMode(), PADefault);
  }
  EXPECT_NE(static_cast<const ParamEntry *>(&GParamEntryError), &GParamEntryCtxError);
}

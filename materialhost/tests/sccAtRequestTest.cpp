// The host's source control over a fake provider that records every call: what it answers
// before any project, when the first request asks the user for one, after a cancelled
// choice, and what Close and Clone do.
#include "materialhost/sccAtRequest.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// What the fake provider was asked and what it answers.
struct FakeProvider
{
  // One entry for each provider call, in the order they ran. Tests compare the whole list, so an
  // extra, lacking or misplaced call fails them.
  std::vector<std::string> calls;
  int32_t pickCode = 0;      // SccGetProjPath: 0 the user picked a project, else cancelled
  int32_t checkoutCode = 0;
  // Handed out by QueryInfo; both GetStatus and IsCheckedOut draw on it.
  int32_t status = SccStatusControlled | SccStatusCheckedOut | SccStatusOutByUser;
  void *window = nullptr;    // the window of the last call that takes one
};
// The provider entries are free functions, so they reach the fixture's fake through this pointer.
// It must stay set while a project lives, because destroying a project still calls CloseProject
// and Uninitialize; the tests' local objects end before TearDown clears it.
FakeProvider *GFake = nullptr;
// Only the addresses of this and GActiveWindow are used, as the context and the window; their
// values are never read.
int GContext = 0;
int GActiveWindow = 0;

int32_t Initialize(void **context, void *, const char *, char *name, int32_t *caps, char *label, int32_t *checkout,
                   int32_t *comment)
{
  *context = &GContext;
  // Both texts are ended at once and the numbers below zeroed, so the project finds no leftover
  // data in any of these outputs.
  name[0] = label[0] = '\0';
  *caps = *checkout = *comment = 0;
  GFake->calls.push_back("Initialize");
  return 0;
}
int32_t Uninitialize(void *)
{
  GFake->calls.push_back("Uninitialize");
  return 0;
}
int32_t OpenProject(void *, void *window, char *, char *project, const char *, char *, const char *, SccTextOutputFn,
                    int32_t)
{
  GFake->window = window;
  // Recording the name shows that what GetProjPath wrote was carried into the opening.
  GFake->calls.push_back(std::string("OpenProject ") + project);
  return 0;
}
int32_t CloseProject(void *)
{
  GFake->calls.push_back("CloseProject");
  return 0;
}
int32_t GetProjPath(void *, void *window, char *, char *project, char *local, char *, int32_t, int32_t *)
{
  GFake->window = window;
  GFake->calls.push_back("GetProjPath");
  // The buffers are filled only for a picked project; a cancel leaves them as they came.
  if (GFake->pickCode == 0)
  {
    std::strcpy(project, "$/materials");
    std::strcpy(local, "C:\\materials");
  }
  return GFake->pickCode;
}
int32_t Checkout(void *, void *window, int32_t count, const char **names, const char *comment, int32_t, void *)
{
  GFake->window = window;
  // Only the first name is logged. The brackets keep an empty comment visible, as in "Checkout 1
  // C:\materials\b.qvmat []".
  GFake->calls.push_back("Checkout " + std::to_string(count) + " " + names[0] + " [" + comment + "]");
  return GFake->checkoutCode;
}
int32_t QueryInfo(void *, int32_t count, const char **, int32_t *status)
{
  GFake->calls.push_back("QueryInfo " + std::to_string(count));
  // One status is enough, as the tests only query a single file at a time.
  status[0] = GFake->status;
  return 0;
}
// The entries these tests never reach.
int32_t NotCalled() { return -999; }

void *Lookup(void *, const char *name)
{
  // The addresses lose their types here, so each fake's parameter list has to match the signature
  // the provider calls it with.
  static const std::map<std::string, void *> entries = {
      {"SccInitialize", reinterpret_cast<void *>(&Initialize)},
      {"SccUninitialize", reinterpret_cast<void *>(&Uninitialize)},
      {"SccOpenProject", reinterpret_cast<void *>(&OpenProject)},
      {"SccCloseProject", reinterpret_cast<void *>(&CloseProject)},
      {"SccGetProjPath", reinterpret_cast<void *>(&GetProjPath)},
      {"SccCheckout", reinterpret_cast<void *>(&Checkout)},
      {"SccQueryInfo", reinterpret_cast<void *>(&QueryInfo)},
  };
  auto found = entries.find(name);
  // A name outside the table gets a stub instead of null, so Bind finds an entry for every name it
  // asks for.
  return found != entries.end() ? found->second : reinterpret_cast<void *>(&NotCalled);
}

void *ActiveWindow() { return &GActiveWindow; }

class SccAtRequestTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Set before Bind, so that the fake is reachable should any entry be called. If Bind fails,
    // the fatal assertion keeps the test body from running.
    GFake = &fake;
    ASSERT_EQ(provider.Bind(&Lookup, nullptr), 0);
  }
  void TearDown() override { GFake = nullptr; }

  FakeProvider fake;
  MsSccProvider provider;
};

TEST_F(SccAtRequestTest, BeforeAnyProjectTheLookingOperationsAnswerTheirDefaultsWithoutAskingTheProvider)
{
  SccAtRequest scc(provider, &ActiveWindow);
  EXPECT_TRUE(scc.IsOpen());
  EXPECT_TRUE(scc.IsControlled("C:\\materials\\a.qvmat"));
  EXPECT_EQ(scc.GetStatus("C:\\materials\\a.qvmat"), -1);
  EXPECT_FALSE(scc.IsCheckedOut("C:\\materials\\a.qvmat"));
  EXPECT_FALSE(scc.IsDeleted("C:\\materials\\a.qvmat"));
  EXPECT_FALSE(scc.IsFolderControlled("C:\\materials"));
  EXPECT_STREQ(scc.GetUserName(), "");
  EXPECT_STREQ(scc.GetProjectName(), "");
  EXPECT_STREQ(scc.GetLocalPath(), "");
  EXPECT_STREQ(scc.GetAuxPath(), "");
  // The base answers never involve a project either.
  EXPECT_EQ(scc.OpenEx("p", "l", "a", "u", 0), 0);
  EXPECT_FALSE(scc.SelectProject("p", "l", "a", "u"));
  int32_t status = 7;
  const char *file = "C:\\materials\\a.qvmat";
  EXPECT_EQ(scc.QueryInfoFiles(&file, 1, &status), -1);
  EXPECT_FALSE(scc.Rename("a", "b"));
  // The streamed part is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(fake.calls.empty()) << fake.calls.front();
  EXPECT_EQ(scc.Project(), nullptr);
}

TEST_F(SccAtRequestTest, TheFirstCheckOutAsksForAProjectThenReachesTheProviderUnderTheActiveWindow)
{
  SccAtRequest scc(provider, &ActiveWindow);
  EXPECT_EQ(scc.CheckOut("C:\\materials\\a.qvmat", "why"), 0);
  // The order is the point: context, choice, opening, and only then the request that started it
  // all.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"Initialize", "GetProjPath", "OpenProject $/materials",
                                                   "Checkout 1 C:\\materials\\a.qvmat [why]"}));
  // Each call overwrites the window, so this is the one the check-out got, not the one given to
  // the choice.
  EXPECT_EQ(fake.window, &GActiveWindow);
  // Now the looking operations ask the project, and the next request asks no more.
  fake.calls.clear();
  EXPECT_EQ(scc.GetStatus("C:\\materials\\a.qvmat"), fake.status);
  EXPECT_TRUE(scc.IsCheckedOut("C:\\materials\\a.qvmat"));
  EXPECT_STREQ(scc.GetProjectName(), "$/materials");
  EXPECT_STREQ(scc.GetLocalPath(), "C:\\materials");
  fake.checkoutCode = -11;
  EXPECT_EQ(scc.CheckOut("C:\\materials\\b.qvmat", ""), -11);
  // GetStatus and IsCheckedOut each query the provider anew, while the name and path getters leave
  // no call. No second GetProjPath appears, and the provider's -11 came back unchanged.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"QueryInfo 1", "QueryInfo 1", "Checkout 1 C:\\materials\\b.qvmat []"}));
}

TEST_F(SccAtRequestTest, ACancelledChoiceAnswersMinus50AndTheNextRequestAsksAgain)
{
  SccAtRequest scc(provider, &ActiveWindow);
  fake.pickCode = 2;
  EXPECT_EQ(scc.CheckOut("C:\\materials\\a.qvmat", ""), SccAtRequest::NoProject);
  // The project made for the choice is gone again with its provider context.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"Initialize", "GetProjPath", "Uninitialize"}));
  EXPECT_EQ(scc.Project(), nullptr);
  // With no project stored, this is again the default answer and not a sign that something was
  // opened.
  EXPECT_TRUE(scc.IsOpen());
  fake.calls.clear();
  fake.pickCode = 0;
  EXPECT_EQ(scc.CheckOut("C:\\materials\\a.qvmat", ""), 0);
  // Index 0 is a new "Initialize": the second attempt makes a fresh project with its own context
  // before asking.
  EXPECT_EQ(fake.calls.at(1), "GetProjPath");
  EXPECT_EQ(fake.calls.back(), "Checkout 1 C:\\materials\\a.qvmat []");
}

TEST_F(SccAtRequestTest, EveryOpeningOperationWithoutAProjectAnswersItsDefault)
{
  SccAtRequest scc(provider);
  // The cancel stays in force for the whole list, so no project is ever stored and each call below
  // meets the state of a first request.
  fake.pickCode = 2;
  const char *files[] = {"C:\\materials\\a.qvmat"};
  EXPECT_EQ(scc.Open("p", "l", "a", "u"), -50);
  // Close and SelectProjectDefault are the two that answer 0 instead of -50.
  EXPECT_EQ(scc.Close(), 0);
  EXPECT_EQ(scc.SelectProjectDefault(), 0);
  EXPECT_EQ(scc.SelectProjectEx("p", "l", "a", "u"), -50);
  EXPECT_EQ(scc.GetFiles(files, 1), -50);
  EXPECT_EQ(scc.GetFile(files[0]), -50);
  EXPECT_EQ(scc.GetFolder("C:\\materials", true), -50);
  EXPECT_EQ(scc.CheckOutFiles(files, 1, ""), -50);
  EXPECT_EQ(scc.CheckInFiles(files, 1, ""), -50);
  EXPECT_EQ(scc.CheckIn(files[0], ""), -50);
  EXPECT_EQ(scc.UndoCheckOutFiles(files, 1), -50);
  EXPECT_EQ(scc.UndoCheckOut(files[0]), -50);
  EXPECT_EQ(scc.AddFiles(files, 1, ""), -50);
  EXPECT_EQ(scc.Add(files[0], ""), -50);
  EXPECT_EQ(scc.RemoveFiles(files, 1, ""), -50);
  EXPECT_EQ(scc.Remove(files[0], ""), -50);
  EXPECT_EQ(scc.Diff(files[0]), -50);
  EXPECT_EQ(scc.HistoryFiles(files, 1), -50);
  EXPECT_EQ(scc.History(files[0]), -50);
  EXPECT_EQ(scc.Properties(files[0]), -50);
  // Each of the 20 asked the user once.
  EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "GetProjPath"), 20);
}

TEST_F(SccAtRequestTest, WithoutALoadedProviderNothingIsAskedAndTheOpeningOperationsFail)
{
  // Never bound, so EnsureProject gives up at its IsLoaded check before any project is made.
  MsSccProvider none;
  SccAtRequest scc(none);
  EXPECT_FALSE(scc.EnsureProject());
  EXPECT_EQ(scc.CheckOut("C:\\materials\\a.qvmat", ""), -50);
  EXPECT_EQ(scc.Close(), 0);
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(SccAtRequestTest, CloseWithoutAProjectOpensOneAndClosesItButKeepsTheObject)
{
  SccAtRequest scc(provider);
  EXPECT_EQ(scc.Close(), 0);
  // The choice and the opening happen only so that there is something to close. No "Uninitialize"
  // follows, because the project object and its context outlive the close.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"Initialize", "GetProjPath", "OpenProject $/materials",
                                                   "CloseProject"}));
  ASSERT_NE(scc.Project(), nullptr);
  // The stored project answers now, hence false where the default would be true.
  EXPECT_FALSE(scc.IsOpen());
}

TEST_F(SccAtRequestTest, DestructionClosesTheProjectAndEndsTheProviderContext)
{
  {
    // The inner scope makes the destructor run before the list is compared.
    SccAtRequest scc(provider);
    ASSERT_TRUE(scc.EnsureProject());
    // Drops the calls of the opening, so that only those of the destructor remain.
    fake.calls.clear();
  }
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"CloseProject", "Uninitialize"}));
}

TEST_F(SccAtRequestTest, CloneAsksThisOneForItsProjectAndGivesTheNewOneThatProjectsClone)
{
  SccAtRequest scc(provider, &ActiveWindow);
  // Clone returns an owning raw pointer; the unique_ptr takes it over.
  std::unique_ptr<SccFunctions> copy(scc.Clone());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(scc.Project(), nullptr);
  // Project() is not part of SccFunctions, so the test needs the concrete type back.
  auto *request = dynamic_cast<SccAtRequest *>(copy.get());
  ASSERT_NE(request, nullptr);
  ASSERT_NE(request->Project(), nullptr);
  // Two distinct objects, so each side deletes its own project.
  EXPECT_NE(request->Project(), scc.Project());
  EXPECT_STREQ(copy->GetProjectName(), "$/materials");
  // One choice, then the clone's own context opened on the same project.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"Initialize", "GetProjPath", "OpenProject $/materials",
                                                   "Initialize", "OpenProject $/materials"}));
}

TEST_F(SccAtRequestTest, CloneAfterACancelledChoiceHasNoProjectAndAsksAgainLater)
{
  SccAtRequest scc(provider);
  fake.pickCode = 2;
  // The choice is offered and cancelled inside Clone, which still returns an object, one without a
  // project.
  std::unique_ptr<SccFunctions> copy(scc.Clone());
  auto *request = dynamic_cast<SccAtRequest *>(copy.get());
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->Project(), nullptr);
  fake.pickCode = 0;
  // The copy has the same provider and an empty _project, so its first check-out runs a choice of
  // its own, which now succeeds.
  EXPECT_EQ(copy->CheckOut("C:\\materials\\a.qvmat", ""), 0);
  EXPECT_NE(request->Project(), nullptr);
}
} // namespace

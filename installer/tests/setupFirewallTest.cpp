// Firewall registration over recorded firewall objects.
#include "installer/WindowsFirewall/setupFirewall.hpp"

#include "base/tests/support/recordingAppFrame.hpp"
#include "installer/tests/support/fakeFirewall.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// The tested functions take no firewall or frame argument, yet their calls land in firewall and
// their messages in reports. So a test first seeds the fake (applications, failures, comResult),
// then makes the call, then reads both records.
class SetupFirewallTest : public ::testing::Test
{
protected:
  // Matches a part of a line and looks only at the Log kind; a failed assertion arrives as Error
  // and has to be read from reports directly.
  bool Logged(const std::string &text) const
  {
    for (const std::string &line : reports.Texts(RecordingAppFrame::Kind::Log))
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // Compares whole entries, so "Add" does not count a call whose name merely begins with it.
  size_t Count(const std::string &call) const { return size_t(std::count(firewall.calls.begin(), firewall.calls.end(), call)); }

  RecordingAppFrame reports;
  FakeFirewall firewall;
};
} // namespace

TEST_F(SetupFirewallTest, ANewProgramIsAddedWithItsName)
{
  EXPECT_TRUE(AddFirewallApplication(u"C:\\Games\\game.exe", u"Zephra"));
  ASSERT_EQ(firewall.applications.size(), 1u);
  EXPECT_EQ(firewall.applications[0].name, u"Zephra");
  // A program that is not in the list is logged as disabled first, then as enabled once it has
  // been added.
  EXPECT_TRUE(Logged("Authorized application C:\\Games\\game.exe is disabled in the firewall."));
  EXPECT_TRUE(Logged("Authorized application C:\\Games\\game.exe is now enabled in the firewall."));
  EXPECT_EQ(firewall.live, 0);
  EXPECT_EQ(firewall.comDepth, 0);
}

TEST_F(SetupFirewallTest, AnEnabledProgramIsLeftAlone)
{
  firewall.applications = {{u"C:\\Games\\game.exe", u"Old name", true}};
  EXPECT_TRUE(AddFirewallApplication(u"C:\\Games\\game.exe", u"Zephra"));
  EXPECT_EQ(Count("CreateApplication"), 0u);
  EXPECT_EQ(firewall.applications[0].name, u"Old name");
  // The message after adding says "is now enabled", so this text cannot match it by accident.
  EXPECT_TRUE(Logged("is enabled in the firewall."));
}

TEST_F(SetupFirewallTest, ADisabledProgramIsAddedAgain)
{
  firewall.applications = {{u"C:\\Games\\game.exe", u"Old name", false}};
  EXPECT_TRUE(AddFirewallApplication(u"C:\\Games\\game.exe", u"Zephra"));
  EXPECT_EQ(Count("Add"), 1u);
  // Adding under a path already listed replaces that entry; a duplicate would make the size 2.
  ASSERT_EQ(firewall.applications.size(), 1u);
  EXPECT_EQ(firewall.applications[0].name, u"Zephra");
  EXPECT_TRUE(firewall.applications[0].enabled);
}

TEST_F(SetupFirewallTest, AnEmptyDisplayNameFailsAsAnAllocation)
{
  EXPECT_FALSE(AddFirewallApplication(u"C:\\Games\\game.exe", u""));
  // The inner function is called as well because the outer one reduces the error code to false.
  // The fake's address serves as a profile handle that is not null.
  EXPECT_EQ(WindowsFirewallAddApp(reinterpret_cast<ISetupFirewall::Object>(&firewall), u"C:\\Games\\game.exe", u""),
            FwOutOfMemory);
  EXPECT_TRUE(firewall.applications.empty());
  EXPECT_TRUE(Logged("SysAllocString failed: 0x8007000e"));
  EXPECT_TRUE(Logged("WindowsFirewallAddApp failed: 0x8007000e"));
  EXPECT_EQ(Count("Add"), 0u);
}

TEST_F(SetupFirewallTest, NoManagerIsLoggedAndReportedAsFalse)
{
  firewall.failures["CreateManager"] = FwClassNotRegistered;
  EXPECT_FALSE(AddFirewallApplication(u"C:\\Games\\game.exe", u"Zephra"));
  EXPECT_TRUE(Logged("CoCreateInstance failed: 0x80040154"));
  EXPECT_TRUE(Logged("WindowsFirewallInitialize failed: 0x80040154"));
  // The failing path must also balance its COM initialization and keep no object.
  EXPECT_EQ(firewall.live, 0);
  EXPECT_EQ(firewall.comDepth, 0);
}

TEST_F(SetupFirewallTest, EachStepsFailureIsLoggedByName)
{
  const struct
  {
    const char *call, *text;
  } cases[] = {{"GetLocalPolicy", "get_LocalPolicy failed"},
               {"GetCurrentProfile", "get_CurrentProfile failed"},
               {"GetAuthorizedApplications", "get_AuthorizedApplications failed"},
               {"CreateApplication", "CoCreateInstance failed"},
               {"SetProcessImageFileName", "put_ProcessImageFileName failed"},
               {"SetName", "put_Name failed"},
               {"Add", "Add failed: 0x80070005"}};
  for (const auto &c : cases)
  {
    reports.Clear();
    // The assignment replaces the whole map, so each round has exactly one failing call.
    firewall.failures = {{c.call, int32_t(0x80070005)}};
    EXPECT_FALSE(AddFirewallApplication(u"C:\\Games\\game.exe", u"Zephra")) << c.call;
    EXPECT_TRUE(Logged(c.text)) << c.call;
    EXPECT_EQ(firewall.live, 0) << c.call;
  }
}

TEST_F(SetupFirewallTest, ComInAnotherApartmentIsAcceptedAndLeftAsItWas)
{
  firewall.comResult = FwChangedMode;
  EXPECT_TRUE(AddFirewallApplication(u"C:\\Games\\game.exe", u"Zephra"));
  // The changed-mode answer means that COM already runs on this thread in another mode. Such a
  // call adds no reference, so an uninitialize here would take away one that belongs to somebody
  // else.
  EXPECT_EQ(Count("UninitializeCom"), 0u);
  firewall.comResult = int32_t(0x80004005);
  EXPECT_FALSE(AddFirewallApplication(u"C:\\Games\\b.exe", u"B"));
  EXPECT_TRUE(Logged("CoInitializeEx failed: 0x80004005"));
}

TEST_F(SetupFirewallTest, RemovingTakesTheProgramOut)
{
  firewall.applications = {{u"C:\\Games\\game.exe", u"Zephra", true}};
  EXPECT_TRUE(RemoveFirewallApplication(u"C:\\Games\\game.exe"));
  EXPECT_TRUE(firewall.applications.empty());
  // The entry is gone by now; removing an absent program is an error, not a quiet success.
  EXPECT_FALSE(RemoveFirewallApplication(u"C:\\Games\\game.exe"));
  EXPECT_TRUE(Logged("WindowsFirewallRemoveApp failed: 0x80070002"));
}

TEST_F(SetupFirewallTest, AMissingProfileIsReportedAsAFailedAssertion)
{
  // Not read afterwards: with a null profile only the returned code and the report count.
  bool enabled;
  EXPECT_EQ(WindowsFirewallAppIsEnabled(nullptr, u"C:\\x.exe", enabled), FwPointer);
  ASSERT_EQ(reports.Texts(RecordingAppFrame::Kind::Error).size(), 1u);
  EXPECT_NE(reports.Texts(RecordingAppFrame::Kind::Error)[0].find("Assertion failed 'fwProfile != 0'"), std::string::npos);
}

// The firewall registration's steps over the firewall's objects: the current profile, the
// enabled test, the add and the remove, each failure logged with its result code.
#include "installer/WindowsFirewall/setupFirewall.hpp"

#include "base/Debugging/diag.hpp"

namespace
{
// Result codes fail when negative, that is with the top bit set; positive codes are successes too.
bool Failed(int32_t result)
{
  return result < 0;
}

// Reported as a failed assertion, not stopped on: the caller passed nothing to work on.
int32_t MissingArgument(const char *what, int line)
{
  DiagError("%s(%d) : Assertion failed '%s'", __FILE__, line, what);
  return FwPointer;
}

void Log(const char *format, int32_t result)
{
  // Going through uint32_t makes a negative code print as its eight hex digits, as in 0x80070005.
  DiagLog(format, (unsigned long)uint32_t(result));
}

// COM around one operation: a thread whose COM runs another apartment kind is accepted.
template <class Operation> bool WithFirewall(const char *failure, Operation operation)
{
  ISetupFirewall &firewall = SetupFirewall();
  int32_t com = firewall.InitializeCom();
  // FwChangedMode means that COM already runs on this thread in another mode, so the work can go
  // on.
  if (Failed(com) && com != FwChangedMode)
  {
    Log("CoInitializeEx failed: 0x%08lx\n", com);
    return false;
  }
  ISetupFirewall::Object profile = nullptr;
  int32_t result = WindowsFirewallInitialize(profile);
  if (Failed(result))
    Log("WindowsFirewallInitialize failed: 0x%08lx\n", result);
  else
  {
    result = operation(profile);
    if (Failed(result)) Log(failure, result);
  }
  // Must come before COM is shut down, as the profile is a COM object.
  if (profile) firewall.Release(profile);
  // Balances only an initialisation that succeeded. After FwChangedMode this call took no hold on
  // COM, and releasing one would take it from the code that did.
  if (!Failed(com)) firewall.UninitializeCom();
  return !Failed(result);
}
} // namespace

// On success the caller owns the profile and must release it; on failure the profile is null.
int32_t WindowsFirewallInitialize(ISetupFirewall::Object &profile)
{
  ISetupFirewall &firewall = SetupFirewall();
  profile = nullptr;
  ISetupFirewall::Object manager = nullptr, policy = nullptr;
  // Each step needs the object from the one before, so the chain stops at the first failure, and
  // result keeps that code.
  int32_t result = firewall.CreateManager(manager);
  if (Failed(result))
    Log("CoCreateInstance failed: 0x%08lx\n", result);
  else if (Failed(result = firewall.GetLocalPolicy(manager, policy)))
    Log("get_LocalPolicy failed: 0x%08lx\n", result);
  else if (Failed(result = firewall.GetCurrentProfile(policy, profile)))
  {
    Log("get_CurrentProfile failed: 0x%08lx\n", result);
    // Cleared so that WithFirewall, which releases any profile that is not null, has nothing to
    // release.
    profile = nullptr;
  }
  if (policy) firewall.Release(policy);
  if (manager) firewall.Release(manager);
  return result;
}

int32_t WindowsFirewallAppIsEnabled(ISetupFirewall::Object profile, const WString &path, bool &enabled)
{
  if (!profile) return MissingArgument("fwProfile != 0", __LINE__);
  ISetupFirewall &firewall = SetupFirewall();
  enabled = false;
  ISetupFirewall::Object applications = nullptr, application = nullptr;
  int32_t result = firewall.GetAuthorizedApplications(profile, applications);
  if (Failed(result))
  {
    Log("get_AuthorizedApplications failed: 0x%08lx\n", result);
    return result;
  }
  // Kept apart from result because not finding the application is no error: result stays a
  // success, enabled stays false and the call returns FwOk. Only running out of memory is passed
  // on as a failure.
  int32_t found = firewall.FindApplication(applications, path, application);
  if (found == FwOutOfMemory)
  {
    Log("SysAllocString failed: 0x%08lx\n", found);
    result = found;
  }
  else if (!Failed(found))
  {
    bool on = false;
    result = firewall.GetEnabled(application, on);
    if (Failed(result))
      Log("get_Enabled failed: 0x%08lx\n", result);
    else
      enabled = on;
  }
  if (application) firewall.Release(application);
  firewall.Release(applications);
  // The "disabled" message also covers an application that is not in the list at all.
  if (!Failed(result))
    DiagLog(enabled ? "Authorized application %s is enabled in the firewall.\n"
                    : "Authorized application %s is disabled in the firewall.\n",
            WideToUtf8(path).c_str());
  return Failed(result) ? result : FwOk;
}

int32_t WindowsFirewallAddApp(ISetupFirewall::Object profile, const WString &path, const WString &displayName)
{
  if (!profile) return MissingArgument("fwProfile != 0", __LINE__);
  bool enabled = false;
  int32_t result = WindowsFirewallAppIsEnabled(profile, path, enabled);
  if (Failed(result))
  {
    Log("WindowsFirewallAppIsEnabled failed: 0x%08lx\n", result);
    return result;
  }
  // An enabled entry needs no work. One that is absent or disabled goes on to be added as a new
  // entry.
  if (enabled) return FwOk;

  ISetupFirewall &firewall = SetupFirewall();
  ISetupFirewall::Object applications = nullptr, application = nullptr;
  // The new entry gets its path and name before it is added to the list. The first failing step
  // ends the chain and its code is returned.
  if (Failed(result = firewall.GetAuthorizedApplications(profile, applications)))
    Log("get_AuthorizedApplications failed: 0x%08lx\n", result);
  else if (Failed(result = firewall.CreateApplication(application)))
    Log("CoCreateInstance failed: 0x%08lx\n", result);
  else if (Failed(result = firewall.SetProcessImageFileName(application, path)))
    Log("put_ProcessImageFileName failed: 0x%08lx\n", result);
  else if (displayName.empty())
  {
    // The name's system string cannot be made from nothing.
    result = FwOutOfMemory;
    Log("SysAllocString failed: 0x%08lx\n", result);
  }
  else if (Failed(result = firewall.SetName(application, displayName)))
    Log("put_Name failed: 0x%08lx\n", result);
  else if (Failed(result = firewall.AddApplication(applications, application)))
    Log("Add failed: 0x%08lx\n", result);
  else
    DiagLog("Authorized application %s is now enabled in the firewall.\n", WideToUtf8(path).c_str());
  // Both references are released whether or not the chain succeeded; the null tests cover steps
  // that were never reached.
  if (application) firewall.Release(application);
  if (applications) firewall.Release(applications);
  return result;
}

int32_t WindowsFirewallRemoveApp(ISetupFirewall::Object profile, const WString &path)
{
  if (!profile) return MissingArgument("fwProfile != 0", __LINE__);
  ISetupFirewall &firewall = SetupFirewall();
  ISetupFirewall::Object applications = nullptr;
  int32_t result = firewall.GetAuthorizedApplications(profile, applications);
  if (Failed(result))
  {
    Log("get_AuthorizedApplications failed: 0x%08lx\n", result);
    return result;
  }
  // A failure here is not logged on the spot; WithFirewall logs it when called through
  // RemoveFirewallApplication.
  result = firewall.RemoveApplication(applications, path);
  firewall.Release(applications);
  return result;
}

bool AddFirewallApplication(const WString &path, const WString &displayName)
{
  // Also true when the application was already enabled, since WindowsFirewallAddApp then returns
  // FwOk.
  return WithFirewall("WindowsFirewallAddApp failed: 0x%08lx\n", [&](ISetupFirewall::Object profile) {
    return WindowsFirewallAddApp(profile, path, displayName);
  });
}

bool IsFirewallApplicationEnabled(const WString &path)
{
  // Stays false when COM, the profile or the lookup fails, so the caller cannot tell a failure
  // from a disabled application; only the log shows the difference.
  bool enabled = false;
  WithFirewall("WindowsFirewallAppIsEnabled failed: 0x%08lx\n", [&](ISetupFirewall::Object profile) {
    return WindowsFirewallAppIsEnabled(profile, path, enabled);
  });
  return enabled;
}

bool RemoveFirewallApplication(const WString &path)
{
  return WithFirewall("WindowsFirewallRemoveApp failed: 0x%08lx\n",
                      [&](ISetupFirewall::Object profile) { return WindowsFirewallRemoveApp(profile, path); });
}

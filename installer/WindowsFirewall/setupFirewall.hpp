// Firewall registration: the installed game's programs become authorised applications of
// the Windows Firewall's current profile. The steps over the firewall's COM objects are
// portable (setupFirewall.cpp); the objects themselves are reached through ISetupFirewall,
// whose Windows form (setupFirewall_win.cpp) calls the firewall's COM interfaces and whose
// Linux form has no firewall manager. Every failure goes to the log, none to the user.
#pragma once

#include "installer/setupString.hpp"

#include <cstdint>

// HRESULT values the module tells apart.
enum SetupFirewallResult : int32_t
{
  FwOk = 0,
  FwFalse = 1,
  FwOutOfMemory = int32_t(0x8007000E),
  FwPointer = int32_t(0x80004003),
  FwChangedMode = int32_t(0x80010106),
  FwClassNotRegistered = int32_t(0x80040154)
};

class ISetupFirewall
{
public:
  // A COM object of the firewall: manager, policy, profile, the authorised applications
  // or one application.
  using Object = void *;

  virtual ~ISetupFirewall() = default;
  // COM for the calling thread as a single-threaded apartment with OLE1 DDE off.
  virtual int32_t InitializeCom() = 0;
  virtual void UninitializeCom() = 0;
  // The firewall manager (NetFwMgr, in-process).
  virtual int32_t CreateManager(Object &manager) = 0;
  virtual int32_t GetLocalPolicy(Object manager, Object &policy) = 0;
  virtual int32_t GetCurrentProfile(Object policy, Object &profile) = 0;
  virtual int32_t GetAuthorizedApplications(Object profile, Object &applications) = 0;
  // The collection's item for the program path: FwOutOfMemory when the path's system
  // string cannot be made, another failure when there is no such item.
  virtual int32_t FindApplication(Object applications, const WString &path, Object &application) = 0;
  virtual int32_t GetEnabled(Object application, bool &enabled) = 0;
  // A new authorised application (NetFwAuthorizedApplication, in-process).
  virtual int32_t CreateApplication(Object &application) = 0;
  virtual int32_t SetProcessImageFileName(Object application, const WString &path) = 0;
  virtual int32_t SetName(Object application, const WString &name) = 0;
  virtual int32_t AddApplication(Object applications, Object application) = 0;
  virtual int32_t RemoveApplication(Object applications, const WString &path) = 0;
  virtual void Release(Object object) = 0;
};

// The default object of the running system; GSetupFirewall replaces it when not null.
ISetupFirewall *DefaultSetupFirewall();
extern constinit ISetupFirewall *GSetupFirewall;
inline ISetupFirewall &SetupFirewall() { return GSetupFirewall ? *GSetupFirewall : *DefaultSetupFirewall(); }

// COM set-up, the current profile, the add (or remove), clean-up; true when the operation
// did not fail.
bool AddFirewallApplication(const WString &path, const WString &displayName);
bool RemoveFirewallApplication(const WString &path);
// Whether the program is an enabled exception; false also when that cannot be told.
bool IsFirewallApplicationEnabled(const WString &path);

// The manager's local policy's current profile; every object but the profile is released.
int32_t WindowsFirewallInitialize(ISetupFirewall::Object &profile);
// Whether the program is an enabled authorised application; not listed is not enabled.
int32_t WindowsFirewallAppIsEnabled(ISetupFirewall::Object profile, const WString &path, bool &enabled);
// Adds the program unless it is already enabled; an empty display name is refused as an
// allocation failure.
int32_t WindowsFirewallAddApp(ISetupFirewall::Object profile, const WString &path, const WString &displayName);
int32_t WindowsFirewallRemoveApp(ISetupFirewall::Object profile, const WString &path);

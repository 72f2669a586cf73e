// The firewall's objects for the installer's tests: a profile whose authorised
// applications the test lists, chosen failures, and every call recorded; objects are
// counted so that a test sees each one released.
#pragma once

#include "installer/WindowsFirewall/setupFirewall.hpp"

#include <map>
#include <string>
#include <vector>

// Stands in for the system firewall by putting itself into GSetupFirewall while it lives. Each
// call is noted in `calls`, and most then look for a chosen failure before they act on
// `applications`. Objects handed out are heap nodes counted in `live`, which must be back at zero
// once the caller has released them all. The destructor puts back the earlier pointer, so nested
// instances must be destroyed in reverse order.
class FakeFirewall final : public ISetupFirewall
{
public:
  struct Application
  {
    WString path, name;
    bool enabled = true;
  };

  std::vector<Application> applications;
  int32_t comResult = FwOk;
  // Failures by the name of the call ("CreateManager", "Add", ...).
  std::map<std::string, int32_t> failures;
  std::vector<std::string> calls;
  int32_t live = 0;
  // Successful initialisations minus uninitialisations; zero after balanced use.
  int32_t comDepth = 0;

  FakeFirewall() : _previous(GSetupFirewall) { GSetupFirewall = this; }
  ~FakeFirewall() override { GSetupFirewall = _previous; }

  int32_t InitializeCom() override
  {
    calls.push_back("InitializeCom");
    // Any non-negative result counts as success and needs a matching UninitializeCom, while a
    // failed call must not be paired with one.
    if (comResult >= 0) ++comDepth;
    return comResult;
  }
  void UninitializeCom() override
  {
    calls.push_back("UninitializeCom");
    --comDepth;
  }
  int32_t CreateManager(Object &manager) override { return Make("CreateManager", Kind::Manager, manager); }
  int32_t GetLocalPolicy(Object, Object &policy) override { return Make("GetLocalPolicy", Kind::Policy, policy); }
  int32_t GetCurrentProfile(Object, Object &profile) override { return Make("GetCurrentProfile", Kind::Profile, profile); }
  int32_t GetAuthorizedApplications(Object, Object &list) override
  {
    return Make("GetAuthorizedApplications", Kind::List, list);
  }
  // Unlike most calls, this one does not consult `failures`; a test steers it through the contents
  // of `applications`.
  int32_t FindApplication(Object, const WString &path, Object &application) override
  {
    calls.push_back("FindApplication");
    for (size_t i = 0; i < applications.size(); ++i)
      if (EqualNoCase(applications[i].path, path))
      {
        application = New(Kind::Listed, i);
        return FwOk;
      }
    return int32_t(0x80070002); // not found
  }
  int32_t GetEnabled(Object application, bool &enabled) override
  {
    if (int32_t failure = Failure("GetEnabled")) return failure;
    // The node holds a position in `applications`, not a copy, so it is valid only while no
    // earlier entry, nor its own, has been removed.
    enabled = applications[static_cast<Node *>(application)->index].enabled;
    return FwOk;
  }
  int32_t CreateApplication(Object &application) override { return Make("CreateApplication", Kind::New, application); }
  int32_t SetProcessImageFileName(Object application, const WString &path) override
  {
    if (int32_t failure = Failure("SetProcessImageFileName")) return failure;
    // Path and name gather in the node and reach the list only through AddApplication.
    static_cast<Node *>(application)->made.path = path;
    return FwOk;
  }
  int32_t SetName(Object application, const WString &name) override
  {
    if (int32_t failure = Failure("SetName")) return failure;
    static_cast<Node *>(application)->made.name = name;
    return FwOk;
  }
  int32_t AddApplication(Object, Object application) override
  {
    if (int32_t failure = Failure("Add")) return failure;
    Application made = static_cast<Node *>(application)->made;
    // An entry with the same path, ignoring case, is replaced whole, name and enabled flag
    // included, so adding twice leaves one entry.
    for (Application &listed : applications)
      if (EqualNoCase(listed.path, made.path))
      {
        listed = made;
        return FwOk;
      }
    applications.push_back(made);
    return FwOk;
  }
  int32_t RemoveApplication(Object, const WString &path) override
  {
    if (int32_t failure = Failure("Remove")) return failure;
    for (size_t i = 0; i < applications.size(); ++i)
      if (EqualNoCase(applications[i].path, path))
      {
        applications.erase(applications.begin() + std::ptrdiff_t(i));
        return FwOk;
      }
    return int32_t(0x80070002);
  }
  void Release(Object object) override
  {
    delete static_cast<Node *>(object);
    --live;
  }

private:
  enum class Kind
  {
    Manager,
    Policy,
    Profile,
    List,
    Listed,
    New
  };
  struct Node
  {
    Kind kind;
    size_t index;
    Application made;
  };

  // The call is recorded before its failure is looked up, so failing calls show in `calls` as
  // well. The key is the text passed here, which is "Add" and "Remove" for the two list changes.
  int32_t Failure(const std::string &call)
  {
    calls.push_back(call);
    auto found = failures.find(call);
    return found == failures.end() ? 0 : found->second;
  }
  Object New(Kind kind, size_t index = 0)
  {
    ++live;
    // A new application starts out enabled with empty path and name; `index` matters only for
    // listed ones.
    return new Node{kind, index, {u"", u"", true}};
  }
  int32_t Make(const std::string &call, Kind kind, Object &object)
  {
    // On a chosen failure no node is made and the caller's object stays untouched, so there is
    // nothing to release.
    if (int32_t failure = Failure(call)) return failure;
    object = New(kind);
    return FwOk;
  }

  ISetupFirewall *_previous;
};

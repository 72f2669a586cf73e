// Stand-in of the Windows Firewall's COM objects, an in-process server for the classes
// NetFwMgr and NetFwAuthorizedApplication: a manager whose current profile holds a list of
// authorised applications in this process. Adding and removing are journalled; the setting
// "firewall.listed" ("path|0" or "path|1") lists one program, disabled or enabled, at start.
#include "installer/tests/standins/standin.hpp"

#include <netfw.h>
#include <objbase.h>
#include <oleauto.h>

#include <atomic>
#include <vector>

namespace
{
// Serves the firewall's COM objects from memory, so that an installer's calls can be checked in
// the journal. DllGetClassObject picks a factory by class id, and the manager it creates leads
// through policy and profile to the collection of applications. Those objects hold no state of
// their own: a getter makes a new one, and all collections share the list behind Listed(). A
// client fills a separately created application through its setters and passes it to Add, which
// stores a copy. Nothing here takes a lock around the list.
const CLSID ManagerClass = {0x304CE942, 0x6E39, 0x40D8, {0x94, 0x3A, 0xB9, 0x13, 0xC4, 0x0C, 0x9C, 0xD4}};
const CLSID ApplicationClass = {0xEC9846B3, 0x2762, 0x4A6B, {0xA2, 0x14, 0x6A, 0xCB, 0x60, 0x34, 0x62, 0xD2}};

std::atomic<long> GObjects{0};

// A null BSTR stands for an empty string in COM, so it is journalled as one.
std::string Text(BSTR text)
{
  return text ? Standin::Utf8(text) : std::string();
}

// IUnknown and an IDispatch without type information for one interface.
template <class Interface> class Object : public Interface
{
public:
  Object() { ++GObjects; }
  // Virtual because Release deletes through this base, and an Application's strings must be
  // destroyed with it.
  virtual ~Object() { --GObjects; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
  {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, __uuidof(Interface)))
    {
      *out = static_cast<Interface *>(this);
      // The reference counted here belongs to the caller, who must release it.
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++_count); }
  ULONG STDMETHODCALLTYPE Release() override
  {
    // The count is kept in a local because the member is gone once the object has deleted itself.
    long left = --_count;
    if (left == 0) delete this;
    return ULONG(left);
  }
  // Zero says that there is no type information; clients must call through the interface itself,
  // as Invoke does nothing.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override
  {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
  {
    return E_NOTIMPL;
  }

private:
  // Starts at one, the creator's reference. A getter can therefore hand out a new object without
  // AddRef.
  std::atomic<long> _count{1};
};

class Application final : public Object<INetFwAuthorizedApplication>
{
public:
  std::wstring name, path;
  // An application added without a call of put_Enabled is listed as enabled.
  VARIANT_BOOL enabled = VARIANT_TRUE;

  HRESULT STDMETHODCALLTYPE get_Name(BSTR *out) override { return Get(name, out); }
  HRESULT STDMETHODCALLTYPE put_Name(BSTR text) override { return Put(name, text); }
  HRESULT STDMETHODCALLTYPE get_ProcessImageFileName(BSTR *out) override { return Get(path, out); }
  HRESULT STDMETHODCALLTYPE put_ProcessImageFileName(BSTR text) override { return Put(path, text); }
  HRESULT STDMETHODCALLTYPE get_IpVersion(NET_FW_IP_VERSION *version) override
  {
    if (version) *version = NET_FW_IP_VERSION_ANY;
    return S_OK;
  }
  // Accepted but not stored, like the scope and the remote addresses: reading back gives the fixed
  // answer.
  HRESULT STDMETHODCALLTYPE put_IpVersion(NET_FW_IP_VERSION) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_Scope(NET_FW_SCOPE *scope) override
  {
    if (scope) *scope = NET_FW_SCOPE_ALL;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Scope(NET_FW_SCOPE) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_RemoteAddresses(BSTR *out) override { return Get(L"*", out); }
  HRESULT STDMETHODCALLTYPE put_RemoteAddresses(BSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL *out) override
  {
    if (!out) return E_POINTER;
    *out = enabled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL on) override
  {
    enabled = on;
    return S_OK;
  }

private:
  // The caller owns the returned string and frees it with SysFreeString. An empty value still
  // gives a non-null BSTR, so null can only mean that memory ran out.
  static HRESULT Get(const std::wstring &value, BSTR *out)
  {
    if (!out) return E_POINTER;
    *out = SysAllocString(value.c_str());
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  // A null text is refused and the old value stays.
  static HRESULT Put(std::wstring &value, BSTR text)
  {
    if (!text) return E_POINTER;
    value = text;
    return S_OK;
  }
};

// The authorised applications of the one profile, for the life of the process.
std::vector<Application *> &Listed()
{
  // The initialiser runs once, at the first use of the list, so a later change of the setting has
  // no effect in this process. Each pointer in the list owns one reference.
  static std::vector<Application *> *listed = [] {
    auto *list = new std::vector<Application *>;
    std::string preset = Standin::Setting("firewall.listed", "");
    // With "C:\Game\a.exe|1" the bar is at 13: the 13 bytes before it are the path, and the text
    // from 14 on is "1". Without a bar the list starts empty.
    size_t bar = preset.find('|');
    if (bar != std::string::npos)
    {
      auto *app = new Application;
      // Passing the length instead of -1 leaves the closing zero out of n, so the path gets
      // exactly its own characters.
      int n = MultiByteToWideChar(CP_UTF8, 0, preset.c_str(), int(bar), nullptr, 0);
      app->path.resize(size_t(n));
      MultiByteToWideChar(CP_UTF8, 0, preset.c_str(), int(bar), app->path.data(), n);
      app->name = L"listed before";
      // Only the exact text "1" enables; anything else, an empty rest included, lists the program
      // as disabled.
      app->enabled = preset.substr(bar + 1) == "1" ? VARIANT_TRUE : VARIANT_FALSE;
      list->push_back(app);
    }
    return list;
  }();
  return *listed;
}

// Compares without regard to case, as Windows does for file names, but not by meaning: a path with
// other slashes is another entry. The result is borrowed from the list, so a caller who passes it
// on must add a reference.
Application *Find(BSTR path)
{
  for (Application *app : Listed())
    if (path && CompareStringOrdinal(app->path.c_str(), -1, path, -1, TRUE) == CSTR_EQUAL) return app;
  return nullptr;
}

class Applications final : public Object<INetFwAuthorizedApplications>
{
public:
  HRESULT STDMETHODCALLTYPE get_Count(LONG *count) override
  {
    if (!count) return E_POINTER;
    *count = LONG(Listed().size());
    return S_OK;
  }
  // Copies the three values into an object of its own, so later changes to the client's object do
  // not reach the list.
  HRESULT STDMETHODCALLTYPE Add(INetFwAuthorizedApplication *added) override
  {
    if (!added) return E_POINTER;
    BSTR name = nullptr, path = nullptr;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    added->get_Name(&name);
    added->get_ProcessImageFileName(&path);
    added->get_Enabled(&enabled);
    Standin::Journal("Add " + Text(path) + " | " + Text(name) + " | enabled=" + (enabled ? "1" : "0"));
    auto *app = new Application;
    app->name = name ? name : L"";
    app->path = path ? path : L"";
    app->enabled = enabled;
    // A path is listed once: adding it again drops the old entry and puts the new one at the end.
    if (Application *old = Find(path))
    {
      std::erase(Listed(), old);
      // Gives up the list's reference only; a client that got the entry from Item can go on using
      // it.
      old->Release();
    }
    Listed().push_back(app);
    SysFreeString(name);
    SysFreeString(path);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Remove(BSTR path) override
  {
    // Journalled before the search, so an attempt to remove an unlisted program shows too.
    Standin::Journal("Remove " + Text(path));
    Application *app = Find(path);
    if (!app) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    std::erase(Listed(), app);
    app->Release();
    return S_OK;
  }
  // Hands out the listed object itself, not a copy: put_Enabled on it changes the list.
  HRESULT STDMETHODCALLTYPE Item(BSTR path, INetFwAuthorizedApplication **out) override
  {
    if (!out) return E_POINTER;
    *out = Find(path);
    if (!*out) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown **) override { return E_NOTIMPL; }
};

class Profile final : public Object<INetFwProfile>
{
public:
  HRESULT STDMETHODCALLTYPE get_Type(NET_FW_PROFILE_TYPE *type) override
  {
    if (type) *type = NET_FW_PROFILE_STANDARD;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_FirewallEnabled(VARIANT_BOOL *on) override { return Flag(on); }
  HRESULT STDMETHODCALLTYPE put_FirewallEnabled(VARIANT_BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_ExceptionsNotAllowed(VARIANT_BOOL *on) override { return Flag(on); }
  HRESULT STDMETHODCALLTYPE put_ExceptionsNotAllowed(VARIANT_BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_NotificationsDisabled(VARIANT_BOOL *on) override { return Flag(on); }
  HRESULT STDMETHODCALLTYPE put_NotificationsDisabled(VARIANT_BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_UnicastResponsesToMulticastBroadcastDisabled(VARIANT_BOOL *on) override { return Flag(on); }
  HRESULT STDMETHODCALLTYPE put_UnicastResponsesToMulticastBroadcastDisabled(VARIANT_BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_RemoteAdminSettings(INetFwRemoteAdminSettings **) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IcmpSettings(INetFwIcmpSettings **) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_GloballyOpenPorts(INetFwOpenPorts **) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Services(INetFwServices **) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AuthorizedApplications(INetFwAuthorizedApplications **out) override
  {
    if (!out) return E_POINTER;
    *out = new Applications;
    return S_OK;
  }

private:
  // The one answer to the profile's switches: the firewall reads as off and exceptions as allowed,
  // whatever was set before.
  static HRESULT Flag(VARIANT_BOOL *on)
  {
    if (on) *on = VARIANT_FALSE;
    return S_OK;
  }
};

class Policy final : public Object<INetFwPolicy>
{
public:
  HRESULT STDMETHODCALLTYPE get_CurrentProfile(INetFwProfile **out) override
  {
    if (!out) return E_POINTER;
    *out = new Profile;
    return S_OK;
  }
  // The type is ignored, so the profiles of all types share one list.
  HRESULT STDMETHODCALLTYPE GetProfileByType(NET_FW_PROFILE_TYPE, INetFwProfile **out) override
  {
    return get_CurrentProfile(out);
  }
};

class Manager final : public Object<INetFwMgr>
{
public:
  HRESULT STDMETHODCALLTYPE get_LocalPolicy(INetFwPolicy **out) override
  {
    if (!out) return E_POINTER;
    *out = new Policy;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CurrentProfileType(NET_FW_PROFILE_TYPE *type) override
  {
    if (type) *type = NET_FW_PROFILE_STANDARD;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RestoreDefaults() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsPortAllowed(BSTR, NET_FW_IP_VERSION, LONG, BSTR, NET_FW_IP_PROTOCOL, VARIANT *,
                                          VARIANT *) override
  {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE IsIcmpTypeAllowed(NET_FW_IP_VERSION, BSTR, BYTE, VARIANT *, VARIANT *) override
  {
    return E_NOTIMPL;
  }
};

class Factory final : public IClassFactory
{
public:
  explicit Factory(bool manager) : _manager(manager) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
  {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory))
    {
      *out = this;
      // No AddRef is needed, as the factories are static objects whose counts are fixed.
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The two factories live as long as the library.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID iid, void **out) override
  {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Aggregation is refused because these objects answer QueryInterface only for themselves.
    if (outer) return CLASS_E_NOAGGREGATION;
    if (_manager) Standin::Journal("NetFwMgr created");
    // The casts give both branches one type, which the conditional operator needs.
    IUnknown *object = _manager ? static_cast<IUnknown *>(new Manager) : static_cast<IUnknown *>(new Application);
    HRESULT result = object->QueryInterface(iid, out);
    // Drops the creator's reference. After a successful query the count goes from 2 to 1, the
    // caller's; after a failed one it goes from 1 to 0 and the object deletes itself.
    object->Release();
    return result;
  }
  // There is no lock to count, since DllCanUnloadNow refuses in any case.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
  bool _manager;
};

Factory GManagerFactory(true), GApplicationFactory(false);
} // namespace

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID id, REFIID iid, void **out)
{
  if (!out) return E_POINTER;
  *out = nullptr;
  Factory *factory = IsEqualCLSID(id, ManagerClass)       ? &GManagerFactory
                     : IsEqualCLSID(id, ApplicationClass) ? &GApplicationFactory
                                                          : nullptr;
  if (!factory) return CLASS_E_CLASSNOTAVAILABLE;
  // The factory decides on the interface; for one it does not know, the pointer stays null.
  return factory->QueryInterface(iid, out);
}

// The list of applications lives in the process, so the library stays once loaded.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
  return S_FALSE;
}

// The firewall on Windows: the Windows Firewall's COM objects. Texts go in as system
// strings made and freed around each call.
#include "installer/WindowsFirewall/setupFirewall.hpp"

#include <windows.h>
#include <netfw.h>
#include <objbase.h>
#include <oleauto.h>

namespace
{
// The class and interface ids the firewall registers.
const CLSID ManagerClass = {0x304CE942, 0x6E39, 0x40D8, {0x94, 0x3A, 0xB9, 0x13, 0xC4, 0x0C, 0x9C, 0xD4}};
const IID ManagerInterface = {0xF7898AF5, 0xCAC4, 0x4632, {0xA2, 0xEC, 0xDA, 0x06, 0xE5, 0x11, 0x1A, 0xF2}};
const CLSID ApplicationClass = {0xEC9846B3, 0x2762, 0x4A6B, {0xA2, 0x14, 0x6A, 0xCB, 0x60, 0x34, 0x62, 0xD2}};
const IID ApplicationInterface = {0xB5E64FFA, 0xC2C5, 0x444E, {0xA3, 0x01, 0xFB, 0x5E, 0x00, 0x01, 0x80, 0x50}};

// A system string of the text for one call.
class SystemString
{
public:
  // The length is passed explicitly, so the text is not cut at an embedded null character. An
  // empty text still gives a non-null, zero-length string, so a null Get() means only that the
  // allocation failed.
  explicit SystemString(const WString &text)
    : _text(SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.data()), UINT(text.size())))
  {
  }
  // SysFreeString ignores null, so a failed allocation needs no check here.
  ~SystemString() { SysFreeString(_text); }
  // A copy would free the same string twice.
  SystemString(const SystemString &) = delete;
  SystemString &operator=(const SystemString &) = delete;
  BSTR Get() const { return _text; }

private:
  BSTR _text;
};

// The cast checks nothing and asks the object for no interface: Interface must be exactly the type
// whose pointer was stored in the Object, or the call goes through the wrong method table.
template <class Interface> Interface *As(ISetupFirewall::Object object)
{
  return static_cast<Interface *>(object);
}

class WinSetupFirewall final : public ISetupFirewall
{
public:
  // CoInitializeEx returns S_FALSE (FwFalse) when the thread already has COM in this mode, and
  // that still needs its own CoUninitialize. RPC_E_CHANGED_MODE (FwChangedMode) means the thread
  // has another apartment model; nothing was started then, so it must not be balanced by
  // UninitializeCom.
  int32_t InitializeCom() override { return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE); }
  void UninitializeCom() override { CoUninitialize(); }

  int32_t CreateManager(Object &manager) override
  {
    INetFwMgr *created = nullptr;
    HRESULT result =
      CoCreateInstance(ManagerClass, nullptr, CLSCTX_INPROC_SERVER, ManagerInterface, reinterpret_cast<void **>(&created));
    // The output is written on failure too, and is then null. On success the caller owns one
    // reference and gives it back through Release.
    manager = created;
    return result;
  }

  int32_t GetLocalPolicy(Object manager, Object &policy) override
  {
    // E_POINTER has the value of FwPointer. This early return leaves the output as the caller had
    // it, unlike a failed COM call, after which it is assigned.
    if (!manager) return E_POINTER;
    INetFwPolicy *got = nullptr;
    HRESULT result = As<INetFwMgr>(manager)->get_LocalPolicy(&got);
    // Stored as an INetFwPolicy pointer, the type GetCurrentProfile casts back to.
    policy = got;
    return result;
  }

  int32_t GetCurrentProfile(Object policy, Object &profile) override
  {
    if (!policy) return E_POINTER;
    INetFwProfile *got = nullptr;
    HRESULT result = As<INetFwPolicy>(policy)->get_CurrentProfile(&got);
    profile = got;
    return result;
  }

  int32_t GetAuthorizedApplications(Object profile, Object &applications) override
  {
    if (!profile) return E_POINTER;
    INetFwAuthorizedApplications *got = nullptr;
    HRESULT result = As<INetFwProfile>(profile)->get_AuthorizedApplications(&got);
    applications = got;
    return result;
  }

  int32_t FindApplication(Object applications, const WString &path, Object &application) override
  {
    if (!applications) return E_POINTER;
    SystemString name(path);
    // E_OUTOFMEMORY has the value of FwOutOfMemory, which lets the caller tell a failed allocation
    // from a program that is not listed.
    if (!name.Get()) return E_OUTOFMEMORY;
    INetFwAuthorizedApplication *got = nullptr;
    HRESULT result = As<INetFwAuthorizedApplications>(applications)->Item(name.Get(), &got);
    application = got;
    return result;
  }

  int32_t GetEnabled(Object application, bool &enabled) override
  {
    if (!application) return E_POINTER;
    // Starts as false, so a call that fails without writing it reports the program as not enabled.
    VARIANT_BOOL on = VARIANT_FALSE;
    HRESULT result = As<INetFwAuthorizedApplication>(application)->get_Enabled(&on);
    // VARIANT_TRUE is -1, not 1, so the test is against VARIANT_FALSE.
    enabled = on != VARIANT_FALSE;
    return result;
  }

  int32_t CreateApplication(Object &application) override
  {
    INetFwAuthorizedApplication *created = nullptr;
    HRESULT result = CoCreateInstance(ApplicationClass, nullptr, CLSCTX_INPROC_SERVER, ApplicationInterface,
                                      reinterpret_cast<void **>(&created));
    application = created;
    return result;
  }

  int32_t SetProcessImageFileName(Object application, const WString &path) override
  {
    if (!application) return E_POINTER;
    SystemString name(path);
    if (!name.Get()) return E_OUTOFMEMORY;
    return As<INetFwAuthorizedApplication>(application)->put_ProcessImageFileName(name.Get());
  }

  int32_t SetName(Object application, const WString &text) override
  {
    if (!application) return E_POINTER;
    SystemString name(text);
    if (!name.Get()) return E_OUTOFMEMORY;
    return As<INetFwAuthorizedApplication>(application)->put_Name(name.Get());
  }

  int32_t AddApplication(Object applications, Object application) override
  {
    if (!applications || !application) return E_POINTER;
    // The caller's own reference to the application is not given up here; it still has to be
    // released.
    return As<INetFwAuthorizedApplications>(applications)->Add(As<INetFwAuthorizedApplication>(application));
  }

  int32_t RemoveApplication(Object applications, const WString &path) override
  {
    if (!applications) return E_POINTER;
    SystemString name(path);
    if (!name.Get()) return E_OUTOFMEMORY;
    return As<INetFwAuthorizedApplications>(applications)->Remove(name.Get());
  }

  void Release(Object object) override
  {
    // The pointer was stored under its own interface type, but a COM interface's method table
    // begins with IUnknown's methods, so this one cast serves every kind of object. Null is
    // ignored, so clean-up can release objects it never obtained.
    if (object) static_cast<IUnknown *>(object)->Release();
  }
};
} // namespace

ISetupFirewall *DefaultSetupFirewall()
{
  static WinSetupFirewall firewall;
  return &firewall;
}
constinit ISetupFirewall *GSetupFirewall = nullptr;

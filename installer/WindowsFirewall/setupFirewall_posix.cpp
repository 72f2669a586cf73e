// The firewall on Linux: COM starts, but no firewall manager is registered.
#include "installer/WindowsFirewall/setupFirewall.hpp"

namespace
{
// Lets the firewall steps run where there is no firewall: starting COM succeeds, but creating the
// manager or an application fails. The calls that take an object return FwPointer without looking
// at it or writing their output, so callers must go by the result. No object is ever handed out,
// which is why Release and UninitializeCom are empty.
class PosixSetupFirewall final : public ISetupFirewall
{
public:
  int32_t InitializeCom() override { return FwOk; }
  void UninitializeCom() override {}
  int32_t CreateManager(Object &) override { return FwClassNotRegistered; }
  int32_t GetLocalPolicy(Object, Object &) override { return FwPointer; }
  int32_t GetCurrentProfile(Object, Object &) override { return FwPointer; }
  int32_t GetAuthorizedApplications(Object, Object &) override { return FwPointer; }
  int32_t FindApplication(Object, const WString &, Object &) override { return FwPointer; }
  int32_t GetEnabled(Object, bool &) override { return FwPointer; }
  int32_t CreateApplication(Object &) override { return FwClassNotRegistered; }
  int32_t SetProcessImageFileName(Object, const WString &) override { return FwPointer; }
  int32_t SetName(Object, const WString &) override { return FwPointer; }
  int32_t AddApplication(Object, Object) override { return FwPointer; }
  int32_t RemoveApplication(Object, const WString &) override { return FwPointer; }
  void Release(Object) override {}
};
} // namespace

ISetupFirewall *DefaultSetupFirewall()
{
  static PosixSetupFirewall firewall;
  return &firewall;
}
// Null makes SetupFirewall() use the default object; constinit sets it before any start-up code
// runs.
constinit ISetupFirewall *GSetupFirewall = nullptr;

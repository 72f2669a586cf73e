// The stop request, the step between files and the error report of the source-control
// walks.
#include "links/scc/sccWalk.hpp"

#include "base/Debugging/diag.hpp"
#include "base/Strings/stringRes.hpp"

#include <cstdio>

// Walks ask one shared host between files whether they may go on, and provider codes become
// messages through that same host. While none is installed, a built-in one without window or
// project stops each walk at its first step and logs errors.
std::atomic<bool> SccWalkAbort{false};

namespace
{
class DefaultHost final : public ISccWalkHost
{
public:
  bool HasMainWindow() override { return false; }
  SccFunctions *GetProject() override { return nullptr; }
  void PumpMessages() override {}
  void ShowError(const char *text) override { DiagLog("%s", text); }
};
DefaultHost GDefaultHost;
std::atomic<ISccWalkHost *> GHost{nullptr};
} // namespace

ISccWalkHost *GetSccWalkHost()
{
  ISccWalkHost *host = GHost.load();
  return host ? host : &GDefaultHost;
}

void SetSccWalkHost(ISccWalkHost *host) { GHost.store(host); }

bool SccWalkContinue(const SccFunctions *project)
{
  ISccWalkHost *host = GetSccWalkHost();
  if (!project || !host->HasMainWindow() || host->GetProject() != project || SccWalkAbort.load())
    return false;
  host->PumpMessages();
  // Handling messages can close the window or replace the project, so both are asked again; a stop
  // requested meanwhile takes effect at the next step.
  return host->HasMainWindow() && host->GetProject() == project;
}

bool ReportSccError(int32_t code)
{
  if (code == 0)
    return true;
  if (code == 2)
    return false;
  char text[256];
  const char *format = GStringRes.Get(IdsSccError);
  std::snprintf(text, sizeof text, format && *format ? format : "Unexcepted source safe error reported (%d).",
                int(code));
  GetSccWalkHost()->ShowError(text);
  return false;
}

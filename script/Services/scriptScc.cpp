// The state and the gate of the scripts' source-control commands.
#include "script/Services/scriptScc.hpp"

#include "base/Common/pathname.hpp"
#include "base/Debugging/diag.hpp"
#include "links/scc/msSccProject.hpp"
#include "links/scc/msSccProvider.hpp"
#include "links/scc/sccPlatform.hpp"

#include <cstdio>

// The default prompts and provider are function statics finished before this constructor ends, so
// they outlive the static object in GScriptScc. Both pointers are borrowed and not deleted here.
ScriptScc::ScriptScc() : _prompts(&DefaultScriptSccPrompts()), _provider(&DefaultScriptSccProvider()) {}

ScriptScc::~ScriptScc() = default;

void ScriptScc::Bind(SccFunctions *project, std::unique_ptr<SccFunctions> owned)
{
  // A project of the commands' own lives until something else is bound.
  std::unique_ptr<SccFunctions> old = std::move(_owned);
  // The old project waits in a local until the function returns, so its destructor runs only after
  // _owned and _bound have their new values.
  _owned = std::move(owned);
  _bound = project;
}

// Mask, level and comment carry over from the run before. With null, the next ScriptSccGetProject
// makes a project of its own.
void ScriptScc::HandOver(SccFunctions *project)
{
  Bind(project);
  _shown = false;
}

void ScriptScc::Reset()
{
  HandOver(nullptr);
  _mask = StartMask;
  _level = StartLevel;
  _comment.clear();
}

// _bound has three states: null means not tried yet, &_none means source control is unavailable or
// declined, anything else is usable. The result is never null, so callers compare it with &_none.
// start matters only while nothing is bound.
SccFunctions *ScriptScc::ScriptSccGetProject(const std::string &start)
{
  if (!_bound)
  {
    if (!_provider->Load())
      Bind(&_none);
    else
    {
      std::unique_ptr<SccFunctions> project = _provider->CreateProject();
      std::string user = _provider->UserName();
      if (!project || project->SelectProjectEx(start.c_str(), "", "", user.c_str()) != 0)
        Bind(&_none);
      else
      {
        // The raw pointer is taken first because the order in which arguments are evaluated is not
        // fixed: get() inside the call could run after the move and give null.
        SccFunctions *raw = project.get();
        Bind(raw, std::move(project));
      }
    }
  }
  if (!_shown)
  {
    // The dialog edits _mask and _level in place. Declining binds &_none, which refuses later
    // operations until something else is bound.
    if (!_prompts->ShowSettings(_mask, _level))
      Bind(&_none);
    _shown = true;
  }
  return _bound;
}

void ScriptScc::Refuse(const std::string &operation, const std::string &argument)
{
  // A refused operation does nothing and answers true (scripts go on as though it ran).
  // The console shows only the operations that run; the log keeps the refusals, where a
  // user who wonders why nothing happened finds them.
  DiagLog("(SourceSafe) %s %s (refused)", operation.c_str(), argument.c_str());
}

bool ScriptScc::Gate(const std::string &operation, const std::string &argument, uint32_t bits, int32_t rank,
                     const std::string &owner)
{
  for (;;)
  {
    // Fetched anew on each pass, since the settings dialog may have changed the project, the mask
    // or the level. All requested bits must be set: mask 0x0F with bits 0x11 leaves 0x01 and is
    // refused.
    SccFunctions *project = ScriptSccGetProject("");
    if (project == &_none || (_mask & bits) != bits)
    {
      Refuse(operation, argument);
      return false;
    }
    // At the start level 1, ranks 0 and 1 ask for confirmation and rank 2 runs unasked.
    if (_level >= rank)
    {
      IScriptSccPrompts::Answer answer = _prompts->Confirm(owner, operation + " " + argument, operation);
      if (answer == IScriptSccPrompts::Answer::No)
      {
        Refuse(operation, argument);
        return false;
      }
      if (answer == IScriptSccPrompts::Answer::Cancel)
      {
        // The settings dialog comes again.
        _shown = false;
        continue;
      }
    }
    // StartMask lacks ConsoleBit, so nothing is echoed until the settings dialog sets it.
    if (_mask & ConsoleBit)
      _prompts->PutConsoleLine("(SourceSafe) " + operation + " " + argument + "\r\n");
    return true;
  }
}

std::string ScriptScc::TakeComment()
{
  std::string comment = std::move(_comment);
  _comment.clear();
  return comment;
}

std::string ScriptScc::Browse(const std::string &start)
{
  // Noted before the call below, which binds a project. One that was just made has already been
  // selected with start, so its local path is the answer.
  bool hadProject = _bound != nullptr;
  SccFunctions *project = ScriptSccGetProject(start);
  if (project == &_none)
    return {};
  if (!hadProject)
  {
    const char *local = project->GetLocalPath();
    return local ? local : "";
  }
  // With a project already bound, the selection runs on a clone, deleted on return, and not on the
  // project the other commands use.
  std::unique_ptr<SccFunctions> copy(project->Clone());
  if (!copy)
    return {};
  std::string user = _provider->UserName();
  if (copy->SelectProjectEx(start.c_str(), "", "", user.c_str()) != 0)
    return {};
  const char *local = copy->GetLocalPath();
  return local ? local : "";
}

ScriptScc::LoginResult ScriptScc::Login(const std::string *texts, int32_t count)
{
  // A login is possible only before a project is bound or the settings were shown in this run.
  if (_bound || _shown)
    return LoginResult::False;
  if (count == 0)
  {
    ScriptSccGetProject("");
    return LoginResult::True;
  }
  // The count -1 for an element that is not a text also ends here, before the provider is touched.
  if (count != 3 && count != 4)
    return LoginResult::Malformed;
  if (!_provider->Load())
  {
    Bind(&_none);
    return LoginResult::False;
  }
  std::unique_ptr<SccFunctions> project = _provider->CreateProject();
  if (!project)
  {
    Bind(&_none);
    return LoginResult::False;
  }
  SccFunctions *raw = project.get();
  Bind(raw, std::move(project));
  _level = 0;
  const std::string &database = texts[0];
  // A name such as demo is passed on inside double quotes, while an empty name stays empty instead
  // of becoming a pair of quotes.
  std::string name = texts[1].empty() ? std::string() : "\"" + texts[1] + "\"";
  const std::string &local = texts[2];
  std::string user = count == 4 ? texts[3] : _provider->UserName();
  if (raw->Open(name.c_str(), local.c_str(), database.c_str(), user.c_str()) != 0)
  {
    // Unbinds instead of binding &_none, so a later command can still try. This also destroys the
    // project that raw points to.
    Bind(nullptr);
    return LoginResult::False;
  }
  _shown = true;
  return LoginResult::True;
}

SccFunctions *ScriptScc::GuardProject(const std::string &)
{
  // Tested before asking, so that with check-outs off the read-only guard neither makes a project
  // nor opens the dialog.
  if (!(_mask & CheckOutBit))
    return nullptr;
  SccFunctions *project = ScriptSccGetProject("");
  // Asking may have cancelled source control or disabled check-outs.
  return project == &_none || !(_mask & CheckOutBit) ? nullptr : project;
}

bool ScriptScc::TestReadOnly(const std::string &path, const std::string &owner)
{
  return _prompts->CheckReadOnly(path, GuardProject(owner), owner, 1) == 0;
}

std::string ScriptScc::TestReadOnlySave(const std::string &path, const std::string &owner)
{
  std::string name = path;
  // Each newly chosen name is checked again. Answer 0 accepts the name, 2 asks for another one,
  // and any other answer gives up with an empty text.
  for (;;)
  {
    int32_t answer = _prompts->CheckReadOnly(name, GuardProject(owner), owner, 0);
    if (answer == 0)
      return name;
    if (answer != 2 || !_prompts->AskSaveName(owner, name))
      return {};
  }
}

ScriptScc &GScriptScc()
{
  static ScriptScc scc;
  return scc;
}

std::string ScriptSccSaveFilter(const std::string &name)
{
  const char *dot = Pathname::GetExtensionFromPath(name.c_str());
  std::string extension = dot ? dot : "";
  std::string filter = "Filter (*" + extension + ")|*" + extension + "|All files (*.*)|*.*|";
  for (char &c : filter)
    if (c == '|')
      c = '\0';
  // The last bar already became one zero; this adds the second that ends the list. The zeros
  // inside mean callers must not measure the text as a C string.
  filter.push_back('\0');
  return filter;
}

namespace
{
// Declining the settings makes Gate refuse everything, unless Login succeeded and marked them as
// shown. Then only operations ranked above the level run, as every question is answered No.
class NoWindowPrompts : public IScriptSccPrompts
{
public:
  bool ShowSettings(uint32_t &, int32_t &) override { return false; }
  Answer Confirm(const std::string &, const std::string &, const std::string &) override { return Answer::No; }
  void PutConsoleLine(const std::string &line) override
  {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }
  int32_t CheckReadOnly(const std::string &, SccFunctions *, const std::string &, int32_t) override { return 1; }
  bool AskSaveName(const std::string &, std::string &) override { return false; }
};

class RegistryProvider : public IScriptSccProvider
{
  MsSccProvider _provider;

public:
  bool Load() override { return _provider.Load() == 0; }
  std::unique_ptr<SccFunctions> CreateProject() override { return std::make_unique<MsSccProject>(_provider, nullptr); }
  std::string UserName() override { return SccPlatform::UserName(); }
};
} // namespace

IScriptSccPrompts &DefaultScriptSccPrompts()
{
  static NoWindowPrompts prompts;
  return prompts;
}

IScriptSccProvider &DefaultScriptSccProvider()
{
  static RegistryProvider provider;
  return provider;
}

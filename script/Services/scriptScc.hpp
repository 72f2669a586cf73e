#pragma once
// Source control for scripts: the state the SS* commands share for the whole process
// (the bound project, the enabled operations, the prompt level, the pending comment),
// the gate every changing command passes, and the table of the 28 commands. The prompts
// (the settings dialog, confirmations, the read-only guard, the save-file dialog) and the
// provider are interfaces: the editor gives windows and its provider library, tests give
// fakes.

#include "links/scc/sccFunctions.hpp"

#include <cstdint>
#include <memory>
#include <string>

class GameState;
class MsSccProvider;

class IScriptSccPrompts
{
public:
  enum class Answer
  {
    Yes,
    No,
    Cancel
  };
  // The settings dialog, opened on the mask and level; true with OK, which stores them.
  virtual bool ShowSettings(uint32_t &mask, int32_t &level) = 0;
  // The system-modal question (Yes, No, Cancel); owner is the script's "___current_dialog"
  // text (a window handle in hexadecimal, empty for none).
  virtual Answer Confirm(const std::string &owner, const std::string &text, const std::string &caption) = 0;
  // A line for the script console (the process's standard output).
  virtual void PutConsoleLine(const std::string &line) = 0;
  // The read-only guard on the file with the project (may be null) and the guard's flags.
  virtual int32_t CheckReadOnly(const std::string &path, SccFunctions *project, const std::string &owner,
                                int32_t flags) = 0;
  // The save-file dialog of SSTestROSave starting from name; false when cancelled.
  virtual bool AskSaveName(const std::string &owner, std::string &name) = 0;

protected:
  ~IScriptSccPrompts() = default;
};

class IScriptSccProvider
{
public:
  // True when the provider library is (or now became) loaded.
  virtual bool Load() = 0;
  // A new project on the provider, owned by no window.
  virtual std::unique_ptr<SccFunctions> CreateProject() = 0;
  virtual std::string UserName() = 0;

protected:
  ~IScriptSccProvider() = default;
};

class ScriptScc
{
public:
  // Mask bits of the operations.
  static constexpr uint32_t CheckOutBit = 0x1;
  static constexpr uint32_t CheckInBit = 0x2;
  static constexpr uint32_t GetLatestBit = 0x4;
  static constexpr uint32_t UndoCheckOutBit = 0x8;
  static constexpr uint32_t RecursiveBit = 0x10;
  static constexpr uint32_t ConsoleBit = 0x10000;
  static constexpr uint32_t StartMask = 0x1F;
  static constexpr int32_t StartLevel = 1;

  ScriptScc();
  ~ScriptScc();
  ScriptScc(const ScriptScc &) = delete;
  ScriptScc &operator=(const ScriptScc &) = delete;

  void SetPrompts(IScriptSccPrompts *prompts) { _prompts = prompts; }
  void SetProvider(IScriptSccProvider *provider) { _provider = provider; }

  // What the runner does before each script run: binds the editor's project (null: none
  // yet) and clears the settings shown flag.
  void HandOver(SccFunctions *project);
  // Back to the state of a fresh process: nothing bound, start mask and level, no comment.
  void Reset();

  // The bound project, made and picked when none is bound, after the settings dialog
  // once per run: the no-source-control object when none can be used.
  SccFunctions *ScriptSccGetProject(const std::string &start);
  // True when the operation may run; a refusal writes its line to the log only.
  bool Gate(const std::string &operation, const std::string &argument, uint32_t bits, int32_t rank,
            const std::string &owner);
  // The pending comment, cleared.
  std::string TakeComment();
  void SetComment(const std::string &comment) { _comment = comment; }

  bool IsActive() const { return _bound != nullptr; }
  bool IsCanceled() const { return _bound == &_none; }
  bool IsNone(SccFunctions *project) const { return project == &_none; }
  std::string Browse(const std::string &start);
  // SSLogin over its array's texts (count -1: an element is not a text); Malformed for an
  // array that does not hold three or four texts (the command reports error TYPE).
  enum class LoginResult
  {
    True,
    False,
    Malformed
  };
  LoginResult Login(const std::string *texts, int32_t count);
  bool TestReadOnly(const std::string &path, const std::string &owner);
  std::string TestReadOnlySave(const std::string &path, const std::string &owner);

  uint32_t Mask() const { return _mask; }
  int32_t Level() const { return _level; }
  bool SettingsShown() const { return _shown; }

private:
  void Bind(SccFunctions *project, std::unique_ptr<SccFunctions> owned = nullptr);
  SccFunctions *GuardProject(const std::string &owner);
  void Refuse(const std::string &operation, const std::string &argument);

  SccFunctions _none;
  SccFunctions *_bound = nullptr;
  std::unique_ptr<SccFunctions> _owned; // a project the commands made themselves
  bool _shown = false;
  uint32_t _mask = StartMask;
  int32_t _level = StartLevel;
  std::string _comment;
  IScriptSccPrompts *_prompts;
  IScriptSccProvider *_provider;
};

// The process's script source control.
ScriptScc &GScriptScc();

// The prompts used while no window half is installed: no settings dialog (as Cancel), No
// to every question, the console on standard output, the guard and the save dialog
// answering "still read-only" and "cancelled".
IScriptSccPrompts &DefaultScriptSccPrompts();
// The provider of the registry over MsSccProvider.
IScriptSccProvider &DefaultScriptSccProvider();

// The filter of SSTestROSave's save dialog for a name: "Filter (*.ext)|*.ext|All files
// (*.*)|*.*|" with the bars turned into zero separators (the text ends with two zeros).
std::string ScriptSccSaveFilter(const std::string &name);

// The source-control group: 1 binary ("SSRename"), 24 unary and 3 nular entries.
void RegisterSccCommands(GameState &state);

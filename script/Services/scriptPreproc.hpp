#pragma once
// Preprocessing from scripts: the text preprocessor run over a file whose text, and the
// text of every file it includes, a control expression of the script supplies. The
// expression runs with the file name in _this, in a scope under the calling script's
// scope, so it sees the script's variables.

#include "base/QStream/qStream.hpp"
#include "config/PreprocC/preproc.hpp"
#include "script/Evaluator/gameState.hpp"

#include <mutex>

class ScriptPreproc : public Preproc, public GameVarSpace
{
public:
  // The input stream of one supplied file: reads a text it holds a reference to.
  class StrStream : public QIStrStream
  {
    RString _text;

  public:
    explicit StrStream(const RString &text);
  };

  ScriptPreproc(GameState *state, const RString &expression);
  ~ScriptPreproc() override;

  // Runs the control expression for the file: in a context of its own whose local scope
  // is this one, so the calling context's scope is back whatever the expression does,
  // and nested preprocessing counts against the context limit. Null when the expression
  // gives nil or nothing, or no context is left.
  QIStream *OpenFile(const char *name) override;
  void CloseFile(QIStream *stream) override;

  // Files supplied and not yet closed: 0 while the first file is being supplied.
  int32_t GetIncludeLevel() const { return _includeLevel; }

private:
  GameState *_state;
  RString _expression;
  int32_t _includeLevel = 0;
};

// The message of a preprocessor error code as the preprocessing commands report it
// ("Unable to read specified file" for 1).
const char *PreprocFailureMessage(int32_t code);

// The last failure of preprocFile, process-wide: set only when a run fails, never
// cleared. Read and written under its own lock, as script threads may preprocess at
// the same time.
class PreprocFailure
{
public:
  struct Record
  {
    int32_t code = 0;
    int32_t line = 0;
    RString fileName;
    RString message;
  };

  void Set(const Record &record);
  Record Get();

private:
  std::mutex _lock;
  Record _record;
};

// Built among the start-up steps (script/Services/startupStep92.inl).
extern PreprocFailure GPreprocLastFailure;

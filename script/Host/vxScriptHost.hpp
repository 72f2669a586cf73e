#pragma once
// The host of one script run: the variable scope of the run's outermost context and the
// preprocessor that turns the script file and its includes into one script text. An
// include is looked for beside the file that includes it, then in the include folders
// in their order.

#include "base/Common/pathname.hpp"
#include "base/QStream/fileBuffer.hpp"
#include "config/PreprocC/preproc.hpp"
#include "script/Evaluator/gameState.hpp"

// The stream an include is read from, with the current script path as it was before the
// file was opened.
class VxScriptStream : public QIFStream
{
public:
  Pathname _savedPath;
};

class VxScriptClass : public GameVarSpace, public Preproc
{
  QOStrStream _text;
  // The file being read: the script, or while an include is open the included file.
  // It starts as "*.*" in the current directory, so that the script file resolves
  // against it.
  Pathname _currentPath;
  AutoArray<RString> _includeFolders;

public:
  VxScriptClass();
  ~VxScriptClass() override;

  // The folders of the ";"-separated text that are not empty, in order, then the
  // program's folder and the current directory.
  void SetIncludePaths(const char *text);
  const AutoArray<RString> &GetIncludeFolders() const { return _includeFolders; }

  QIStream *OpenFile(const char *name) override;
  void CloseFile(QIStream *stream) override;

  // Preprocesses the file into the script text, zero-terminated; false when
  // preprocessing fails.
  [[nodiscard]] bool LoadScriptFile(const char *fileName);
  // "Preprocess error: <text> at <file> line <n>" for the preprocessor's last error.
  RString GetPreprocessErrorText() const;
  // The preprocessed text; empty before a successful load.
  const char *GetScriptText() const;

  // Runs the script text in the state with this host as the outermost local scope; the
  // value of the last statement.
  GameValue Execute(GameState &state);

private:
  // An include that is not beside the including file: the first include folder that
  // holds it, or null.
  VxScriptStream *FindInIncludeFolders(const char *name);
};

// The text of a preprocessor error code as the message shows it ("1 #include file not
// found"; any code without a text: "13 Unexcepted error (<code>)").
RString PreprocessErrorCodeText(int32_t code);

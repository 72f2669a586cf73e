// The installer's preprocessing front ends: the text preprocessor over files on disk and
// over files of a file bank, with their include stack, byte-order marks, UTF-16 text and
// optional "#line" directives, and the preprocessor service that runs them.
#pragma once

#include "base/Common/configServices.hpp"
#include "base/Strings/rString.hpp"
#include "config/PreprocC/preproc.hpp"

#include <string>
#include <vector>

class QFBank;

// What both front ends share: resolving include names against the including file, the
// mark handling and the line directives. The derived class says whether a file exists and
// reads its bytes.
class SetupPreprocBase : public Preproc
{
public:
  struct IncludeEntry
  {
    RString path;
    int32_t line;
  };

  explicit SetupPreprocBase(bool lineDirectives) : _lineDirectives(lineDirectives) {}

  // Preprocesses the file into the output (Preproc::Process with the output kept for the
  // line directives).
  bool Run(QOStream &out, const char *fileName);

  const std::vector<IncludeEntry> &IncludeStack() const { return _stack; }
  // The innermost file that was open when the run failed, with its line counter; null
  // when the run failed before any file was open or did not fail.
  const IncludeEntry *FailedAt() const { return _failed ? &_failedAt : nullptr; }

  void OnNewLine(QOStream &out) override;
  QIStream *OpenFile(const char *name) override;
  void CloseFile(QIStream *stream) override;

  // The path of a name written in the file on top of the stack: a name beginning with two
  // backslashes as it is; one beginning with one backslash or slash without that
  // character; any other after the including file's folder.
  RString ResolveName(const char *name) const;

  // Largest file read: a table or an included file larger than this fails to open.
  static constexpr uint64_t MaxFileBytes = uint64_t(64) << 20;

protected:
  ~SetupPreprocBase() = default;
  virtual bool Exists(const char *path) = 0;
  virtual bool ReadBytes(const char *path, std::string &bytes) = 0;

private:
  void WriteLineDirective(int32_t line, const RString &path);

  std::vector<IncludeEntry> _stack;
  IncludeEntry _failedAt;
  bool _failed = false;
  bool _lineDirectives;
  QOStream *_output = nullptr;
};

// Files on disk, through the installer's file system.
class FilePreprocessor final : public SetupPreprocBase
{
public:
  explicit FilePreprocessor(bool lineDirectives) : SetupPreprocBase(lineDirectives) {}
  ~FilePreprocessor() = default;

protected:
  bool Exists(const char *path) override;
  bool ReadBytes(const char *path, std::string &bytes) override;
};

// Files inside an open file bank.
class BankPreprocessor final : public SetupPreprocBase
{
public:
  BankPreprocessor(QFBank &bank, bool lineDirectives) : SetupPreprocBase(lineDirectives), _bank(bank) {}
  ~BankPreprocessor() = default;

protected:
  bool Exists(const char *path) override;
  bool ReadBytes(const char *path, std::string &bytes) override;

private:
  QFBank &_bank;
};

// The installer's preprocessor service: runs the front ends and reports failures. The
// option argument is the line-directive flag.
class CPreprocessorFunctions : public PreprocessorFunctions
{
public:
  constexpr CPreprocessorFunctions() = default;
  bool PreprocessFromBank(QOStream &out, QFBank &bank, const char *name, int32_t option) override;
  bool PreprocessFromFile(QOStream &out, const char *path, int32_t option) override;
};

// The installer's process-wide preprocessor service object, for the program to install
// in GPreprocessorFunctions at start-up.
extern constinit CPreprocessorFunctions GSetupPreprocessorFunctions;

// Opening and closing of the files the installer's preprocessor reads, and its service.
#include "installer/PreprocC/setupPreproc.hpp"

#include "base/Debugging/diag.hpp"
#include "base/QStream/qfBank.hpp"
#include "installer/setupFileSystem.hpp"

namespace
{
// An input stream over bytes it owns.
class OwnedTextStream final : public QIStrStream
{
public:
  // Init runs in the body because the base is constructed before _bytes exists. The stream reads
  // straight from that buffer, so the bytes must stay unchanged while the stream lives.
  explicit OwnedTextStream(std::string bytes) : _bytes(std::move(bytes)) { Init(_bytes.data(), QFileSize(_bytes.size())); }

private:
  std::string _bytes;
};

// The text a file's bytes stand for: UTF-16 (with either mark; big-endian is not
// supported and read as little-endian) becomes UTF-8, a UTF-8 mark goes, anything else
// stays as it is.
std::string DecodeMarkedText(std::string bytes)
{
  if (bytes.size() >= 2)
  {
    unsigned char b0 = static_cast<unsigned char>(bytes[0]);
    unsigned char b1 = static_cast<unsigned char>(bytes[1]);
    if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF))
    {
      if (b0 == 0xFE) DiagWarning("Big-endian unicode not supported");
      // The two mark bytes are skipped first: FF FE 41 00 hands on 41 00, which becomes "A".
      return Utf16LeBytesToUtf8(bytes.data() + 2, bytes.size() - 2);
    }
    if (b0 == 0xEF && b1 == 0xBB && bytes.size() >= 3 && static_cast<unsigned char>(bytes[2]) == 0xBF)
      return bytes.substr(3);
  }
  return bytes;
}
} // namespace

constinit CPreprocessorFunctions GSetupPreprocessorFunctions;

bool SetupPreprocBase::Run(QOStream &out, const char *fileName)
{
  // The output is kept because OpenFile and CloseFile are given no stream to write their
  // directives to. It is dropped after the run, since the stream belongs to the caller.
  _output = &out;
  _failed = false;
  bool done = Process(out, fileName);
  _output = nullptr;
  return done;
}

RString SetupPreprocBase::ResolveName(const char *name) const
{
  if (!name || !name[0])
  {
    DiagError("%s(%d) : Assertion failed '%s'", __FILE__, __LINE__, "filename.GetLength() > 0");
    return RString();
  }
  if (name[0] == '\\' && name[1] == '\\') return RString(name);
  if (name[0] == '\\' || name[0] == '/') return RString(name + 1);
  // With nothing open yet, as for the first file of a run, there is no folder to add and the name
  // stands as given.
  if (_stack.empty()) return RString(name);
  const char *top = _stack.back().path.Data();
  // A forward slash is looked for only when the path has no backslash. The separator is kept:
  // "cfg\main.h" including "sub.h" gives "cfg\sub.h".
  const char *slash = std::strrchr(top, '\\');
  if (!slash) slash = std::strrchr(top, '/');
  if (!slash) return RString(name);
  return RString(std::string(top, size_t(slash - top + 1)).c_str(), name);
}

QIStream *SetupPreprocBase::OpenFile(const char *name)
{
  RString path = ResolveName(name);
  std::string bytes;
  if (path.IsEmpty() || !Exists(path) || !ReadBytes(path, bytes))
  {
    DiagError("Include file %s not found.", path.Data());
    return nullptr;
  }
  // Pushed only once the bytes are read, so a failed open leaves the including file on top. The
  // line counter starts at 0 and OnNewLine raises it.
  _stack.push_back({path, 0});
  auto *stream = new OwnedTextStream(DecodeMarkedText(std::move(bytes)));
  if (_lineDirectives) WriteLineDirective(1, path);
  return stream;
}

void SetupPreprocBase::CloseFile(QIStream *stream)
{
  delete stream;
  if (_stack.empty()) return;
  // Files close from the innermost outwards, so the first close that sees an error holds the place
  // to report. _failed stops the outer closes from overwriting it, and the entry is copied because
  // it is popped below.
  if (!_failed && GetError() != ErrNone)
  {
    _failed = true;
    _failedAt = _stack.back();
  }
  if (_lineDirectives && _stack.size() >= 2)
  {
    // Output goes on in the including file, whose counter stood still while the included file was
    // on top.
    const IncludeEntry &below = _stack[_stack.size() - 2];
    WriteLineDirective(below.line, below.path);
  }
  _stack.pop_back();
}

void SetupPreprocBase::OnNewLine(QOStream &)
{
  if (!_stack.empty()) ++_stack.back().line;
}

void SetupPreprocBase::WriteLineDirective(int32_t line, const RString &path)
{
  if (!_output) return;
  _output->WriteString(Format("#line %d \"%s\"\n", line, path.Data()));
}

bool FilePreprocessor::Exists(const char *path)
{
  return SetupFileSystem().FileExists(Utf8ToWide(path));
}

bool FilePreprocessor::ReadBytes(const char *path, std::string &bytes)
{
  return SetupFileSystem().ReadWholeFile(Utf8ToWide(path), bytes, MaxFileBytes);
}

bool BankPreprocessor::Exists(const char *path)
{
  return _bank.FileExists(path);
}

bool BankPreprocessor::ReadBytes(const char *path, std::string &bytes)
{
  Ref<IFileBuffer> buffer = _bank.Read(path);
  if (!buffer || buffer->GetError()) return false;
  QFileSize size = buffer->GetSize();
  // Checked before the resize, so an oversized file costs no allocation. The limit is 64 << 20, or
  // 67108864 bytes; a file of exactly that size still passes.
  if (size > MaxFileBytes) return false;
  bytes.resize(size);
  // A short read counts as a failure.
  return buffer->Read(bytes.data(), 0, size) == size;
}

namespace
{
// Hands the run's result back unchanged, adding the source and line to the report only when an
// open file was recorded.
bool Report(SetupPreprocBase &preproc, const char *name, bool done)
{
  if (done) return true;
  if (const SetupPreprocBase::IncludeEntry *at = preproc.FailedAt())
    DiagError("Preprocessor failed on file %s - error %d (source %s, line %d).", name, preproc.GetError(),
              at->path.Data(), at->line);
  else
    DiagError("Preprocessor failed on file %s - error %d.", name, preproc.GetError());
  return false;
}
} // namespace

bool CPreprocessorFunctions::PreprocessFromFile(QOStream &out, const char *path, int32_t option)
{
  FilePreprocessor preproc(option != 0);
  bool done = preproc.Run(out, path);
  return Report(preproc, path, done);
}

bool CPreprocessorFunctions::PreprocessFromBank(QOStream &out, QFBank &bank, const char *name, int32_t option)
{
  BankPreprocessor preproc(bank, option != 0);
  bool done = preproc.Run(out, name);
  return Report(preproc, name, done);
}

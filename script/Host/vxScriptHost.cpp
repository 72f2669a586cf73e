// The host of one script run: include folders, include resolution, preprocessing and
// running the script text in the run's outermost scope.
#include "script/Host/vxScriptHost.hpp"

#include "platform/fileIo.hpp"

#include <iterator>
#include <string>

namespace
{
// The texts of the preprocessor's error codes 0 to 12.
constexpr const char *ErrorTexts[] = {
    "0 OK",
    "1 #include file not found",
    "2 #include command syntax error",
    "3 #include maximal recursion reached",
    "4 #define command syntax error",
    "5 #define parametters syntax error",
    "6 Parser exitted (internal error)",
    "7 Unknown preprocessor command",
    "8 Unexcepted end of script (didn't you forget parenthesis?)",
    "9 Too many parameters",
    "10 Too few parameters",
    "11 Unexcepted symbol",
    "12 #EndIf excepted",
};

// The folder of a full path in the Windows form, without its last backslash.
std::string FolderOf(const std::string &path)
{
  size_t slash = path.rfind('\\');
  // "C:\Tools\run.exe" gives "C:\Tools"; a path without a backslash gives an empty text.
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A name resolved against a folder: the relative construction against a path in it.
Pathname InFolder(const char *name, const char *folder)
{
  // The wildcard stands in for a file name, so that the whole folder counts as the directory:
  // "C:\inc" becomes "C:\inc\*.*", and a relative name then lands inside inc.
  std::string pattern = std::string(folder) + "\\*.*";
  return Pathname(name, Pathname(pattern.c_str()));
}
} // namespace

RString PreprocessErrorCodeText(int32_t code)
{
  // The bounds check covers both ends, so a negative code also gets the numbered fallback text;
  // code 20 gives "13 Unexcepted error (20)".
  if (code >= 0 && code < int32_t(std::size(ErrorTexts))) return RString(ErrorTexts[code]);
  return Format("13 Unexcepted error (%d)", code);
}

VxScriptClass::VxScriptClass() : _currentPath(nullptr) {}

VxScriptClass::~VxScriptClass()
{
  _includeFolders.Clear();
  _currentPath.Clear();
}

void VxScriptClass::SetIncludePaths(const char *text)
{
  // A second call replaces the earlier folders instead of adding to them. With "a;;b" the list
  // becomes a, b, the program's folder, the current directory; a null text leaves just the last
  // two.
  _includeFolders.Clear();
  std::string folders = text ? text : "";
  size_t start = 0;
  for (;;)
  {
    size_t end = folders.find(';', start);
    std::string piece = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty piece would otherwise become "\*.*" in InFolder, which is the root of the current
    // drive.
    if (!piece.empty()) _includeFolders.Add(RString(piece.c_str()));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  _includeFolders.Add(RString(FolderOf(Platform::GetExecutablePath()).c_str()));
  _includeFolders.Add(RString(Platform::GetCurrentFolder().c_str()));
}

QIStream *VxScriptClass::OpenFile(const char *text)
{
  // Windows takes either slash; the path names split at backslashes.
  std::string windowsName = text ? text : "";
  for (char &c : windowsName)
    if (c == '/') c = '\\';
  const char *name = windowsName.c_str();
  VxScriptStream *stream = new VxScriptStream;
  // Each open stream carries the path it replaced, so nested includes unwind like a stack:
  // CloseFile puts back the includer's path.
  stream->_savedPath = _currentPath;
  Pathname resolved(name, _currentPath);
  _currentPath = resolved.IsEmpty() ? Pathname(name) : resolved;
  stream->Open(_currentPath);
  if (!stream->Fail()) return stream;
  // The includer's path must be back before the folder search, because FindInIncludeFolders saves
  // _currentPath in the stream it returns.
  _currentPath = stream->_savedPath;
  delete stream;
  return FindInIncludeFolders(name);
}

VxScriptStream *VxScriptClass::FindInIncludeFolders(const char *name)
{
  for (int32_t i = 0; i < _includeFolders.Size(); ++i)
  {
    Pathname found = InFolder(name, _includeFolders[i]);
    if (found.IsEmpty()) continue;
    VxScriptStream *stream = new VxScriptStream;
    stream->Open(found);
    if (stream->Fail())
    {
      delete stream;
      continue;
    }
    // The current path changes only once a file has opened, so a search that finds nothing leaves
    // it as it was.
    stream->_savedPath = _currentPath;
    _currentPath = found;
    return stream;
  }
  return nullptr;
}

void VxScriptClass::CloseFile(QIStream *stream)
{
  // The cast relies on the stream having come from OpenFile. The saved path is copied out before
  // the stream that holds it is deleted.
  VxScriptStream *script = static_cast<VxScriptStream *>(stream);
  _currentPath = script->_savedPath;
  delete script;
}

bool VxScriptClass::LoadScriptFile(const char *fileName)
{
  _text.Rewind();
  if (!Process(_text, fileName)) return false;
  // Execute passes the text on as a C string, so it needs this terminator; after a false result it
  // has not been added.
  _text.Put(0);
  return true;
}

const char *VxScriptClass::GetScriptText() const
{
  return _text.GetWrittenSize() > 0 ? _text.GetData() : "";
}

RString VxScriptClass::GetPreprocessErrorText() const
{
  // Built without a fixed buffer: the file name may be long.
  std::string message = "Preprocess error: ";
  message += PreprocessErrorCodeText(GetError()).Data();
  message += " at ";
  message += GetFileName().Data();
  message += " line " + std::to_string(GetLine());
  return RString(message.c_str());
}

GameValue VxScriptClass::Execute(GameState &state)
{
  int32_t before = state.GetContextIndex();
  // The host itself is the variable space of the new context, so it must live until EndContext.
  state.BeginContext(this);
  // An unchanged index means that no new context was opened; the script is then not run and the
  // answer is a nil value.
  if (state.GetContextIndex() == before)
  {
    state.EndContext();
    return GameValue(CreateNil(GameAnyButNothing));
  }
  GameValue result = state.EvaluateMultiple(GetScriptText());
  state.EndContext();
  return result;
}

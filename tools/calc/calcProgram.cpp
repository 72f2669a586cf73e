// The ".clc" program file, the program folder and its list.
#include "tools/calc/calcProgram.hpp"

#include "base/Strings/asciiCase.hpp"
#include "base/Strings/leadingDecimal.hpp"
#include "base/Strings/numberText.hpp"
#include "platform/fileIo.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace
{
// Converts a calculator program to and from its file bytes, and finds the program files in one
// folder. Saving builds all the bytes first and writes them to a temporary file that then replaces
// the target; loading reads the whole file and hands it to the parser. Writer and parser must keep
// the same order: signature line, three flags, four texts each closed by "~", then the 26 values.
// The folder is state shared by the path and title functions.
constexpr std::string_view Signature = "Morphek2_program";

// A text as a text-mode stream writes it: "\n" becomes CR LF.
void AppendText(std::string &out, const std::string &text)
{
  for (char c : text)
  {
    // A CR already in front of the "\n" survives a round trip: CR LF is written as CR CR LF, and
    // the reader drops only the CR next to the LF.
    if (c == '\n') out += '\r';
    out += c;
  }
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads a text as a text-mode stream does (CR LF becomes "\n") and then field by field.
class Reader
{
public:
  explicit Reader(std::string_view bytes)
  {
    _text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
      if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) _text += bytes[i];
  }
  bool Line(std::string &line)
  {
    if (_at >= _text.size()) return false;
    size_t end = _text.find('\n', _at);
    if (end == std::string::npos) end = _text.size();
    line.assign(_text, _at, end - _at);
    // After a last line without a line end this is one past the end, which the >= test above still
    // catches.
    _at = end + 1;
    return true;
  }
  void SkipLine()
  {
    size_t end = _text.find('\n', _at);
    _at = end == std::string::npos ? _text.size() : end + 1;
  }
  // A whole number after blanks: whether it is not 0; none when no digit follows.
  std::optional<bool> Flag()
  {
    while (_at < _text.size() && IsBlank(_text[_at])) ++_at;
    // The sign is passed over because only zero or not zero matters: "-2" is true, "-0" false.
    if (_at < _text.size() && (_text[_at] == '+' || _text[_at] == '-')) ++_at;
    size_t from = _at;
    bool nonZero = false;
    // Digits are tested one at a time and no number is built, so a long run of them cannot
    // overflow.
    for (; _at < _text.size() && _text[_at] >= '0' && _text[_at] <= '9'; ++_at) nonZero |= _text[_at] != '0';
    if (_at == from) return std::nullopt;
    return nonZero;
  }
  // The text up to the next "~", which is consumed with the rest of its line.
  bool Section(std::string &text)
  {
    size_t mark = _text.find('~', _at);
    if (mark == std::string::npos) return false;
    text.assign(_text, _at, mark - _at);
    _at = mark + 1;
    // Without this the line end after "~" would become the first character of the next text.
    SkipLine();
    return true;
  }
  // A number after blanks, by our own reader; false when none follows.
  bool Value(float &value)
  {
    const char *from = _text.c_str() + _at, *end;
    double read = LeadingDecimal(from, &end);
    // The position stays where it was when no number follows.
    if (end == from) return false;
    value = FiniteCalcValue(read);
    _at += size_t(end - from);
    return true;
  }

private:
  std::string _text;
  size_t _at = 0;
};

std::string &Folder()
{
  static std::string folder;
  return folder;
}
} // namespace

std::string CalcProgram::ToBytes() const
{
  std::string out(Signature);
  out += "\r\n";
  // FromBytes reads the flags by position, so this order is part of the file format.
  for (bool flag : {_relativeToPin, _wrapU, _wrapV}) out += flag ? "1\r\n" : "0\r\n";
  // The faces program comes before the points program.
  for (const std::string *text : {&_inputs, &_init, &_faces, &_points})
  {
    AppendText(out, *text);
    out += "~\r\n";
  }
  for (float value : _values)
  {
    // An infinity would be written as a word that the reader does not take as a number, so values
    // are made finite first.
    out += static_cast<const char *>(FormatGeneral(FiniteCalcValue(value)));
    out += ' ';
  }
  out += "\r\n";
  return out;
}

bool CalcProgram::FromBytes(std::string_view bytes)
{
  Reader in(bytes);
  std::string line;
  if (!in.Line(line) || line != Signature) return false;
  // Everything is read into a separate program, so a return of false leaves this one unchanged.
  CalcProgram read;
  for (bool *flag : {&read._relativeToPin, &read._wrapU, &read._wrapV})
  {
    std::optional<bool> value = in.Flag();
    if (!value) return false;
    *flag = *value;
  }
  // Flag stops right after the digits of the third flag; the rest of that line must go, or the
  // inputs would begin with a line end.
  in.SkipLine();
  for (std::string *text : {&read._inputs, &read._init, &read._faces, &read._points})
    if (!in.Section(*text)) return false;
  // The first missing value ends the reading, and the remaining ones keep their initial 0.
  for (float &value : read._values)
    if (!in.Value(value)) break;
  *this = std::move(read);
  return true;
}

bool CalcProgram::HasSectionMark() const
{
  // A "~" inside a text would end it early on reading and shift every later section.
  for (const std::string *text : {&_inputs, &_init, &_points, &_faces})
    if (text->find('~') != std::string::npos) return true;
  return false;
}

bool CalcProgram::Save(const char *path) const
{
  std::string bytes = ToBytes();
  std::string temporary = std::string(path) + ".$wr";
  Platform::FileHandle file = Platform::OpenFileWrite(temporary.c_str());
  if (file == Platform::InvalidFile) return false;
  bool ok = Platform::WriteFileData(file, bytes.data(), uint32_t(bytes.size())) == int64_t(bytes.size());
  // CloseFile stands first so that the file is closed even after a failed write; a failed close
  // also counts as a failed save.
  ok = Platform::CloseFile(file) && ok;
  // The old file is replaced in one step, or stays as it was.
  if (!ok || !Platform::MoveFileOver(temporary.c_str(), path))
  {
    Platform::RemoveFileAt(temporary.c_str());
    return false;
  }
  return true;
}

bool CalcProgram::Load(const char *path)
{
  Platform::FileHandle file = Platform::OpenFileRead(path);
  if (file == Platform::InvalidFile) return false;
  uint64_t size = Platform::GetFileSizeOf(file);
  std::string bytes;
  // The size is tested before the buffer is made and before the size is narrowed to 32 bits.
  bool ok = size <= MaxFileSize;
  if (ok)
  {
    bytes.resize(size_t(size));
    ok = Platform::ReadFileAt(file, 0, bytes.data(), uint32_t(size)) == int64_t(size);
  }
  Platform::CloseFile(file);
  return ok && FromBytes(bytes);
}

float FiniteCalcValue(double value)
{
  constexpr double Largest = std::numeric_limits<float>::max();
  // NaN has to be caught first, since clamp compares and would pass it through.
  if (std::isnan(value)) return 0;
  // The clamp is done in double, because converting a value outside the float range is undefined;
  // 1e300 becomes the largest float.
  return float(std::clamp(value, -Largest, Largest));
}

const std::string &CalcProgramFolder()
{
  std::string &folder = Folder();
  // An empty string means that no folder has been taken yet.
  if (folder.empty())
  {
    folder = Platform::GetCurrentFolder();
    // The root of a drive already ends with a backslash.
    if (folder.empty() || folder.back() != '\\') folder += '\\';
  }
  return folder;
}

void ForgetCalcProgramFolder() { Folder().clear(); }

std::string CalcProgramPath(const std::string &name)
{
  // "wave" becomes "wave.clc", while "wave.v2" keeps its own ending.
  return CalcProgramFolder() + name + (name.find('.') == std::string::npos ? ".clc" : "");
}

std::vector<std::string> CalcProgramTitles()
{
  std::vector<std::string> titles;
  Platform::ListFolder(
      CalcProgramFolder().c_str(),
      [](void *context, const char *name, bool isFolder) {
        std::string_view file(name);
        // The length test keeps the pointer to the last four characters inside the name, and
        // leaves out a file named just ".clc".
        if (isFolder || file.size() <= 4 || CompareNoCaseAscii(name + file.size() - 4, ".clc") != 0) return;
        static_cast<std::vector<std::string> *>(context)->emplace_back(file.substr(0, file.size() - 4));
      },
      &titles);
  return titles;
}

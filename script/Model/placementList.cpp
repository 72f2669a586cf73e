// The reader of placement lists.
#include "script/Model/placementList.hpp"

#include "base/Debugging/diag.hpp"
#include "base/Strings/leadingDecimal.hpp"
#include "model/objectData.hpp"

#include <string>
#include <string_view>

namespace
{
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Fields of the text, which ends in a zero (the number reader stops there).
class Fields
{
  const std::string &_text;
  size_t _pos = 0;

public:
  explicit Fields(const std::string &text) : _text(text) {}

  size_t Position() const { return _pos; }
  // The next run of characters other than whitespace; empty at the end.
  std::string_view Word()
  {
    while (_pos < _text.size() && IsSpace(_text[_pos])) ++_pos;
    size_t start = _pos;
    while (_pos < _text.size() && !IsSpace(_text[_pos])) ++_pos;
    return std::string_view(_text).substr(start, _pos - start);
  }
  // The next decimal number, as much of it as the characters give; false when the next
  // field does not begin with one.
  bool Number(float &out)
  {
    if (_pos >= _text.size()) return false;
    const char *start = _text.c_str() + _pos, *end;
    double value = LeadingDecimal(start, &end);
    if (end == start) return false;
    _pos += size_t(end - start);
    out = float(value);
    return true;
  }
};

// Line numbers of positions met in increasing order, each character counted once.
class Lines
{
  const std::string &_text;
  size_t _pos = 0;
  int32_t _line = 1;

public:
  explicit Lines(const std::string &text) : _text(text) {}
  int32_t At(size_t pos)
  {
    for (; _pos < pos && _pos < _text.size(); ++_pos) _line += _text[_pos] == '\n';
    return _line;
  }
};
} // namespace

namespace PlacementList
{
int32_t Import(ObjectData &level, const char *data, size_t size)
{
  const std::string text(data, size);
  Fields fields(text);
  Lines lines(text);
  int32_t added = 0;
  for (;;)
  {
    if (fields.Word().empty()) break;
    size_t at = fields.Position();
    std::string_view word = fields.Word();
    if (word.empty()) break;
    float f[16];
    int32_t n = 1;
    while (n <= 15 && fields.Number(f[n])) ++n;
    if (n <= 15) break;
    if (word.size() < 2)
    {
      DiagLog("importQzFXT: the placement on line %d has no name and is skipped", int(lines.At(at)));
      continue;
    }
    Matrix3P orientation;
    orientation.SetAside(Vector3P(f[4], f[10], f[7]));
    orientation.SetUp(Vector3P(f[6], f[12], f[9]));
    orientation.SetDirection(Vector3P(f[5], f[11], f[8]));
    Vector3P position(float(f[1] * 0.001), float(f[3] * 0.001), float(f[2] * 0.001));
    std::string name(word.substr(2));
    if (level.CreateProxy(name.c_str(), &position, &orientation)) ++added;
  }
  return added;
}
} // namespace PlacementList

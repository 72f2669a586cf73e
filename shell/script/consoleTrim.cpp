// What the script console drops before it appends output.
#include "shell/script/consoleTrim.hpp"

namespace
{
// The start of the line at a third of the line count of the text from `from`; lines end
// with a line feed, and a text without one is one line.
size_t ThirdOfTheLines(const std::string &text, size_t from)
{
  size_t lines = 1;
  for (size_t i = from; i < text.size(); ++i)
    if (text[i] == '\n') ++lines;
  size_t target = lines / 3;
  size_t at = from;
  for (size_t line = 0; line < target; ++line) at = text.find('\n', at) + 1;
  return at - from;
}
} // namespace

ConsoleTrim PlanConsoleTrim(const std::string &text, size_t incoming, size_t limit)
{
  ConsoleTrim trim;
  if (incoming > limit)
  {
    trim._dropFromIncoming = incoming - limit;
    incoming = limit;
  }
  size_t kept = text.size();
  while (kept > 0 && kept + incoming > limit)
  {
    size_t from = text.size() - kept;
    size_t cut = ThirdOfTheLines(text, from);
    if (cut == 0) cut = kept / 3;
    if (cut == 0) cut = kept;
    kept -= cut;
  }
  trim._dropFromText = text.size() - kept;
  return trim;
}

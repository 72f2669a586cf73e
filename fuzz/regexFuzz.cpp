// Compiles the input's first line as a regular expression and matches it against the
// rest, unanchored and anchored, from the front and from a later index: nothing may
// crash, and the budget keeps every match bounded in time and memory. What must hold:
// the cached program is the fresh one, a match lies within the subject, and each group
// that took part has its start before its end.
#include "fuzz/paramFuzzSupport.hpp"
#include "script/Services/regExp.hpp"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;
  const char *bytes = reinterpret_cast<const char *>(data);
  const char *newline = static_cast<const char *>(std::memchr(bytes, '\n', size));
  size_t patternLength = newline ? size_t(newline - bytes) : size;
  std::string pattern(bytes, patternLength);
  std::string subject = newline ? std::string(newline + 1, size - patternLength - 1) : std::string();
  // The subject ends at its first zero byte, as a source's input does.
  int64_t length = int64_t(std::strlen(subject.c_str()));

  Ref<RegExpProgram> program = RegExpProgram::Compile(pattern.c_str());
  Ref<RegExpProgram> cached = RegExpCompileCached(pattern.c_str());
  if (program->GetError() != cached->GetError() || program->GetSize() != cached->GetSize() ||
      std::memcmp(program->GetProgram(), cached->GetProgram(), size_t(program->GetSize())) != 0)
    __builtin_trap();
  if (program->GetError()) return 0;

  RegExpMatcher matcher;
  matcher.SetBudget(int64_t(1) << 20, int64_t(1) << 16);
  for (int64_t start : {int64_t(0), length / 2})
    for (uint32_t flags : {0u, uint32_t(RegExpAnchored)})
    {
      RegExpTextSource source(subject.data(), int64_t(subject.size()));
      if (!matcher.Match(program.GetRef(), start, &source, flags)) continue;
      if (matcher.GetStart(0) < start || matcher.GetEnd(0) < matcher.GetStart(0) || matcher.GetEnd(0) > length)
        __builtin_trap();
      if ((flags & RegExpAnchored) && matcher.GetStart(0) != start) __builtin_trap();
      for (int32_t group = 1; group <= program->GetGroupCount(); ++group)
        if ((matcher.GetStart(group) < 0) != (matcher.GetEnd(group) < 0) || matcher.GetEnd(group) < matcher.GetStart(group))
          __builtin_trap();
    }
  return 0;
}

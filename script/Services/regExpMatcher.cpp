// The matcher of regular expressions: tries the program at the positions the shortcuts
// allow and walks its nodes over the source. Where the walk has a choice (the
// alternatives of a Branch, the counts of a Star or Plus) it takes the first and keeps a
// choice point on its own stack; a failure goes back to the latest one. A group's node
// records its position at every pass, and keeps the overwritten value on a trail so that
// going back undoes it: the match reports each group's last pass on the path that
// succeeded.
#include "script/Services/regExp.hpp"

#include <cstring>

RegExpTextSource::RegExpTextSource(const char *text)
{
  _bytes = reinterpret_cast<const unsigned char *>(text);
  _count = text ? int64_t(std::strlen(text)) : 0;
}

RegExpTextSource::RegExpTextSource(const char *text, int64_t length)
{
  _bytes = reinterpret_cast<const unsigned char *>(text);
  _count = text && length > 0 ? length : 0;
}

bool RegExpMatcher::Fail(int32_t error)
{
  if (_error == RegExpOk) _error = error;
  return false;
}

bool RegExpMatcher::Spend()
{
  if (++_steps <= _stepBudget) [[likely]]
  {
    // Looked at now and then: the bytes looked at only grow.
    if ((_steps & 0xFFF) != 0 || _steps <= LinearBase + StepsPerByte * _source->GetLooked()) [[likely]]
      return true;
  }
  return Fail(RegExpTooComplex);
}

bool RegExpMatcher::Match(const RegExpProgram *program, int64_t start, RegExpSource *source, uint32_t flags)
{
  _error = RegExpOk;
  _steps = 0;
  for (int64_t &capture : _captures) capture = -1;
  if (!program || !source || start < 0) return Fail(RegExpInvalidArgument);
  if (program->GetError() != RegExpOk) return Fail(program->GetError());
  _program = program;
  _code = program->GetProgram();
  _source = source;
  if (program->GetSize() < 1 || _code[0] != RegExpProgram::Magic) return Fail(RegExpParseOverload);

  // A literal every match holds: without it ahead there is no match at all.
  if (const char *required = program->GetRequired())
  {
    int32_t length = program->GetRequiredLength();
    for (int64_t at = start;; ++at)
    {
      unsigned char c = source->At(at);
      if (c == 0) return false;
      if (c != static_cast<unsigned char>(required[0])) continue;
      if (!Spend()) return false;
      int32_t same = 1;
      while (same < length && source->At(at + same) == static_cast<unsigned char>(required[same])) ++same;
      if (same == length) break;
    }
  }

  _bol = start;
  if (program->IsAnchored() || (flags & RegExpAnchored)) return Try(start);
  if (unsigned char first = program->GetFirstByte())
  {
    for (int64_t at = start;; ++at)
    {
      unsigned char c = source->At(at);
      if (c == 0) return false;
      if (c == first && (Try(at) || _error != RegExpOk)) return _error == RegExpOk;
    }
  }
  for (int64_t at = start;; ++at)
  {
    if (Try(at)) return true;
    if (_error != RegExpOk || source->At(at) == 0) return false;
  }
}

bool RegExpMatcher::Try(int64_t at)
{
  if (!Spend()) return false;
  int32_t groups = _program->GetGroupCount();
  for (int32_t i = 0; i <= groups; ++i) _captures[i] = _captures[RegExpProgram::MaxCaptures + i] = -1;
  _position = at;
  _frames.clear();
  _trail.clear();
  if (!Walk()) return false;
  _captures[0] = at;
  _captures[RegExpProgram::MaxCaptures] = _position;
  return true;
}

void RegExpMatcher::Record(int32_t slot, int64_t value)
{
  // With no choice point left nothing can go back past this pass.
  if (!_frames.empty())
  {
    if (int64_t(_frames.size() + _trail.size()) >= _stackBudget)
    {
      Fail(RegExpTooComplex);
      return;
    }
    _trail.push_back({_captures[slot], slot});
  }
  _captures[slot] = value;
}

int64_t RegExpMatcher::Repeat(int32_t node, int64_t position)
{
  int64_t at = position;
  RegExpSource &source = *_source;
  switch (_code[node])
  {
  case RegExpProgram::Any:
    while (source.At(at) != 0) ++at;
    break;
  case RegExpProgram::Exactly:
  {
    unsigned char c = _code[node + 3];
    while (source.At(at) == c) ++at;
    break;
  }
  case RegExpProgram::AnyOf:
  {
    int32_t set = _program->AuxOf(node);
    for (unsigned char c; (c = source.At(at)) != 0 && _program->InSet(set, c);) ++at;
    break;
  }
  case RegExpProgram::AnyBut:
  {
    int32_t set = _program->AuxOf(node);
    for (unsigned char c; (c = source.At(at)) != 0 && !_program->InSet(set, c);) ++at;
    break;
  }
  default:
    Fail(RegExpParseOverload);
    return -1;
  }
  return at - position;
}

bool RegExpMatcher::FailsHere(int32_t node, int64_t position)
{
  switch (_code[node])
  {
  case RegExpProgram::Any:
    return _source->At(position) == 0;
  case RegExpProgram::Exactly:
    return _source->At(position) != _code[node + 3];
  case RegExpProgram::AnyOf:
  {
    unsigned char c = _source->At(position);
    return c == 0 || !_program->InSet(_program->AuxOf(node), c);
  }
  case RegExpProgram::AnyBut:
  {
    unsigned char c = _source->At(position);
    return c == 0 || _program->InSet(_program->AuxOf(node), c);
  }
  default:
    return false;
  }
}

int64_t RegExpMatcher::NextCount(int64_t save, int64_t count, int32_t minimum, unsigned char nextByte)
{
  for (; count >= minimum; --count)
  {
    if (nextByte == 0 || _source->At(save + count) == nextByte) return count;
    if (!Spend()) return -1;
  }
  return -1;
}

bool RegExpMatcher::Walk()
{
  const unsigned char *code = _code;
  const RegExpProgram &program = *_program;
  RegExpSource &source = *_source;
  // The position lives here while the walk runs, so that reading the source (which may
  // read more input) does not make it reload from memory.
  int64_t position = _position;
  int32_t scan = 1;
  for (;;)
  {
    // Forward until the end of the program, or until a node does not match.
    bool matched = true;
    while (matched)
    {
      if (!Spend()) return false;
      unsigned char op = code[scan];
      int32_t next = RegExpProgram::NextOf(code, scan);
      switch (op)
      {
      case RegExpProgram::End:
        _position = position;
        return true;
      case RegExpProgram::Bol:
        matched = position == _bol;
        break;
      case RegExpProgram::Eol:
        matched = source.At(position) == 0;
        break;
      case RegExpProgram::Any:
        matched = source.At(position) != 0;
        ++position;
        break;
      case RegExpProgram::Exactly:
      {
        const unsigned char *text = code + scan + 3;
        if (source.At(position) != text[0])
        {
          matched = false;
          break;
        }
        int32_t length = program.AuxOf(scan);
        for (int32_t i = 1; i < length && matched; ++i) matched = source.At(position + i) == text[i];
        position += length;
        break;
      }
      case RegExpProgram::AnyOf:
      {
        unsigned char c = source.At(position++);
        matched = c != 0 && program.InSet(program.AuxOf(scan), c);
        break;
      }
      case RegExpProgram::AnyBut:
      {
        unsigned char c = source.At(position++);
        matched = c != 0 && !program.InSet(program.AuxOf(scan), c);
        break;
      }
      case RegExpProgram::Nothing:
      case RegExpProgram::Back:
        break;
      case RegExpProgram::Branch:
      {
        // A lone alternative is no choice.
        if (code[next] != RegExpProgram::Branch)
        {
          next = scan + 3;
          break;
        }
        // Alternatives whose first byte test fails here are passed over at once (the
        // walk would read the same byte and go back); a choice point is kept only for
        // the alternatives after the one taken.
        int32_t alternative = scan;
        while (FailsHere(alternative + 3, position))
        {
          alternative = RegExpProgram::NextOf(code, alternative);
          if (alternative == 0 || code[alternative] != RegExpProgram::Branch) break;
        }
        if (alternative == 0 || code[alternative] != RegExpProgram::Branch)
        {
          matched = false;
          break;
        }
        int32_t after = RegExpProgram::NextOf(code, alternative);
        if (after != 0 && code[after] == RegExpProgram::Branch)
        {
          if (int64_t(_frames.size() + _trail.size()) >= _stackBudget) return Fail(RegExpTooComplex);
          _frames.push_back({position, 0, uint32_t(_trail.size()), uint16_t(after), false, 0, 0});
        }
        next = alternative + 3;
        break;
      }
      case RegExpProgram::Star:
      case RegExpProgram::Plus:
      {
        unsigned char nextByte = code[next] == RegExpProgram::Exactly ? code[next + 3] : 0;
        unsigned char minimum = op == RegExpProgram::Star ? 0 : 1;
        int64_t save = position;
        int64_t most = Repeat(scan + 3, position);
        if (most < 0) return false;
        int64_t count = NextCount(save, most, minimum, nextByte);
        if (_error != RegExpOk) return false;
        if (count < 0)
        {
          matched = false;
          break;
        }
        // At the least count no shorter one is left to go back to.
        if (count > minimum)
        {
          if (int64_t(_frames.size() + _trail.size()) >= _stackBudget) return Fail(RegExpTooComplex);
          _frames.push_back({save, count, uint32_t(_trail.size()), uint16_t(next), true, minimum, nextByte});
        }
        position = save + count;
        break;
      }
      default:
      {
        int32_t slot = RegExpProgram::CaptureSlotOf(op);
        if (slot < 0) return Fail(RegExpParseOverload);
        Record(slot, position);
        if (_error != RegExpOk) return false;
        break;
      }
      }
      if (!matched) break;
      // Only End may end the program.
      if (next == 0) return Fail(RegExpParseOverload);
      scan = next;
    }

    // Back to the latest choice point that has a way left.
    for (;;)
    {
      if (_frames.empty()) return false;
      if (!Spend()) return false;
      Frame &frame = _frames.back();
      while (_trail.size() > frame.trail)
      {
        _captures[_trail.back().slot] = _trail.back().value;
        _trail.pop_back();
      }
      if (frame.repeat)
      {
        int64_t count = NextCount(frame.position, frame.count - 1, frame.minimum, frame.nextByte);
        if (_error != RegExpOk) return false;
        if (count < 0)
        {
          _frames.pop_back();
          continue;
        }
        frame.count = count;
        position = frame.position + count;
        scan = frame.node;
        break;
      }
      int32_t alternative = frame.node;
      position = frame.position;
      int32_t after = RegExpProgram::NextOf(code, alternative);
      if (after != 0 && code[after] == RegExpProgram::Branch) frame.node = uint16_t(after);
      else _frames.pop_back();
      scan = alternative + 3;
      break;
    }
  }
}

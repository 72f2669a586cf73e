// Reads the input as an array expression in a state with the engine's tables and hands
// it to the script dialog description reader, its layout and the template writer (no
// window): nothing may crash, and the template must read back whole: as many items as
// it says, each within the bytes, no more items than descriptors, and nothing after the
// last. A statement budget bounds what the expression runs.
#include "fuzz/paramFuzzSupport.hpp"
#include "script/Dialogs/dialogDescription.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/scriptDebugger.hpp"

#include <cstring>
#include <string>

namespace
{
class Budget final : public IScriptDebugger
{
public:
  int statements = 0;
  bool OnStatement(GameState *) override { return ++statements <= 2000; }
  bool OnMessage(GameState *, const char *) override { return true; }
  bool OnBreak(GameState *) override { return true; }
  bool OnError(GameState *, const char *) override { return true; }
  bool OnAssignment(GameState *, const char *, const GameValue &, bool) override { return true; }
};

// Walks the template: false when a field lies past the end or bytes are left over.
class TemplateWalk
{
  const std::vector<uint8_t> &_bytes;
  size_t _at = 0;

public:
  explicit TemplateWalk(const std::vector<uint8_t> &bytes) : _bytes(bytes) {}

  bool Skip(size_t n)
  {
    if (_bytes.size() - _at < n) return false;
    _at += n;
    return true;
  }
  uint16_t Word()
  {
    uint16_t value = _at + 2 <= _bytes.size() ? uint16_t(_bytes[_at] | _bytes[_at + 1] << 8) : 0;
    _at += 2;
    return value;
  }
  bool Text()
  {
    while (_at + 2 <= _bytes.size())
      if (Word() == 0) return true;
    return false;
  }
  bool Align()
  {
    while (_at % 4)
      if (_at >= _bytes.size() || _bytes[_at++] != 0) return false;
    return true;
  }
  // The item count, or -1 when the template does not read back.
  int32_t Walk()
  {
    if (!Skip(8)) return -1;
    int32_t count = Word();
    if (!Skip(12) || !Text() || !Skip(2) || !Text() || !Align()) return -1;
    for (int32_t i = 0; i < count; ++i)
    {
      if (!Skip(18)) return -1;
      if (_at + 2 <= _bytes.size() && _bytes[_at] == 0xFF && _bytes[_at + 1] == 0xFF)
      {
        if (!Skip(4)) return -1;
      }
      else if (!Text())
        return -1;
      if (!Text() || !Skip(2) || !Align()) return -1;
    }
    return _at == _bytes.size() ? count : -1;
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;
  std::string text(reinterpret_cast<const char *>(data), size);
  text.resize(std::strlen(text.c_str()));
  GameState state;
  Budget budget;
  state.SetDebugger(&budget);
  GameVarSpace scope;
  state.BeginContext(&scope);
  GameValue description = state.Evaluate(text.c_str());
  state.SetError(EvalOK);
  if (description.GetType() == GameArray && !description.IsNil())
  {
    const GameArrayType &items = description.GetArray();
    ScriptDialogTemplate dialogTemplate;
    ScriptDialogState dialog;
    if (BuildScriptDialog(&state, items, dialogTemplate, dialog))
    {
      int32_t count = TemplateWalk(dialogTemplate.GetBytes()).Walk();
      if (count < 0 || count != dialogTemplate.GetItemCount() || count > items.Size() - 3) __builtin_trap();
      if (dialog._controls.Size() > count) __builtin_trap();
    }
  }
  state.EndContext();
  state.SetDebugger(nullptr);
  return 0;
}

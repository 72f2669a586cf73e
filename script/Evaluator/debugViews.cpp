// The debugger's views of values, variables and scopes.
#include "script/Evaluator/debugViews.hpp"

#include "script/Evaluator/gameState.hpp"

#include <algorithm>
#include <cstring>

// Hands a script's values, variables and scopes to a debugger through interface pointers. Names,
// type names, value texts and source file names all pass through CopyDebugText into the caller's
// buffer. A value handed out carries an added reference, which the caller gives back with Release;
// variables are handed out without one. Localised type names and expressions depend on
// GDebugGameState, so both check it for null first.
GameState *GDebugGameState = nullptr;

void CopyDebugText(const char *text, char *buffer, int32_t length)
{
  if (!buffer || length <= 0) return;
  // A null text counts as empty, so n is 0 and the copy from the null pointer is skipped. With
  // length 4, "abcdef" gives n = 3 and the terminator goes to buffer[3].
  size_t n = std::min(std::strlen(text ? text : ""), size_t(length - 1));
  if (n > 0) std::memcpy(buffer, text, n);
  buffer[n] = 0;
}

// ---- values

const GameData *GameDataDebugView::Data() const
{
  return static_cast<const GameData *>(this);
}

int32_t GameDataDebugView::AddRef() const
{
  return Data()->AddRef();
}

int32_t GameDataDebugView::Release() const
{
  return Data()->Release();
}

void GameDataDebugView::GetTypeName(char *buffer, int32_t length) const
{
  GameType type = Data()->GetType();
  RString name = GDebugGameState ? GDebugGameState->GetTypeName(type) : RString(Data()->GetTypeName());
  CopyDebugText(name, buffer, length);
}

void GameDataDebugView::GetValueText(char *buffer, int32_t length) const
{
  // The view shows length - 1 characters: no more of the text is made.
  ValueTextLimit limit(std::max(length, 1));
  CopyDebugText(Data()->GetText(), buffer, length);
}

bool GameDataDebugView::IsArray() const
{
  return Data()->GetType() == GameArray;
}

int32_t GameDataDebugView::GetItemCount() const
{
  return IsArray() ? Data()->GetArray().Size() : 0;
}

IDebugValue *GameDataDebugView::GetItem(int32_t index) const
{
  // GetItemCount is 0 for other kinds, so this test also keeps GetArray from being called on them.
  if (index < 0 || index >= GetItemCount()) return nullptr;
  GameData *item = Data()->GetArray()[index].GetData();
  if (!item) return nullptr;
  item->AddRef();
  return item;
}

// ---- variables

void GameVariable::GetName(char *buffer, int32_t length) const
{
  CopyDebugText(_name, buffer, length);
}

IDebugValue *GameVariable::GetValue() const
{
  GameData *data = _value.GetData();
  if (!data) return nullptr;
  data->AddRef();
  return data;
}

// ---- scopes

int32_t GameVarSpace::GetVariableCount() const
{
  int32_t count = 0;
  // Names are not merged: a variable hidden by an inner one of the same name counts too, as in
  // GetVariables.
  for (const GameVarSpace *scope = this; scope; scope = scope->_parent) count += scope->_vars.NItems();
  return count;
}

int32_t GameVarSpace::GetVariables(const IDebugVariable **table, int32_t capacity) const
{
  int32_t filled = 0;
  // Room is tested before each scope because the callback writes first and tests afterwards; a
  // capacity of 0 writes nothing.
  for (const GameVarSpace *scope = this; scope && filled < capacity; scope = scope->_parent)
  {
    scope->_vars.ForEachWhile([&](const GameVariable &variable) {
      table[filled++] = &variable;
      return filled < capacity;
    });
  }
  return filled;
}

IDebugValue *GameVarSpace::EvaluateExpression(const char *text)
{
  GameState *state = GDebugGameState;
  if (!state) return nullptr;
  state->BeginContext(this);
  GameValue result = state->Evaluate(text);
  state->EndContext();
  GameData *data = result.GetData();
  if (!data) return nullptr;
  // The local result gives up its own reference on return, so the caller's must be added before
  // that.
  data->AddRef();
  return data;
}

int32_t GameVarSpace::GetSourcePos(char *buffer, int32_t length) const
{
  CopyDebugText(_sourceFile, buffer, length);
  return _sourceLine - 1;
}

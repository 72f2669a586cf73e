#pragma once
// Read-only views of values, variables and scopes through which an outside debugger
// shows a script's state. The debugger is a separate library built against these
// classes, so the order of their slots is fixed; texts are copied into the caller's
// buffer, cut to length - 1 characters and terminated.

#include <cstdint>

class GameState;

class IDebugValue
{
public:
  virtual ~IDebugValue() = default;
  // The value's reference count.
  virtual int32_t AddRef() const = 0;
  virtual int32_t Release() const = 0;
  // The localised name of the value's type, from the program's debugger state.
  virtual void GetTypeName(char *buffer, int32_t length) const = 0;
  virtual void GetValueText(char *buffer, int32_t length) const = 0;
  virtual bool IsArray() const = 0;
  // 0 for kinds other than arrays.
  virtual int32_t GetItemCount() const = 0;
  // The element's view with a reference added; null for an empty element, an index
  // outside the array and other kinds.
  virtual IDebugValue *GetItem(int32_t index) const = 0;
};

class IDebugVariable
{
public:
  virtual void GetName(char *buffer, int32_t length) const = 0;
  // The value's view with a reference added; null for an empty value.
  virtual IDebugValue *GetValue() const = 0;

protected:
  ~IDebugVariable() = default;
};

class IDebugScope
{
public:
  // "Frame" for a scope made with a parent, empty otherwise.
  virtual const char *GetName() const = 0;
  // The variables of this scope and of all its parents.
  virtual int32_t GetVariableCount() const = 0;
  // Fills the table with the views of this scope's variables, then its parents', each
  // scope in its hash order, up to the capacity; gives the number filled.
  virtual int32_t GetVariables(const IDebugVariable **table, int32_t capacity) const = 0;
  // Evaluates the text in the program's debugger state inside a context whose local
  // scope is this scope; the result's view with a reference added, or null.
  virtual IDebugValue *EvaluateExpression(const char *text) = 0;
  // Copies the source file name; gives the stored source line minus 1.
  virtual int32_t GetSourcePos(char *buffer, int32_t length) const = 0;
  virtual IDebugScope *GetParent() const = 0;

protected:
  ~IDebugScope() = default;
};

// The state the debugger's views work in: the program's global state, set when the
// program starts (null until then: type names are then the plain ones, expressions
// give nothing).
extern GameState *GDebugGameState;

// Copies the text into the buffer, cut to length - 1 characters and terminated.
void CopyDebugText(const char *text, char *buffer, int32_t length);

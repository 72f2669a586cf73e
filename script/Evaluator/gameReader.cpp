// The one-pass reader of the language: statement lists and expressions read directly
// from the text on the current context's operand stack, with no syntax tree.
#include "base/Strings/leadingDecimal.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/scriptDebugger.hpp"
#include "script/Evaluator/scriptLexing.hpp"

#include <climits>
#include <cstring>
#include <string>

using namespace ScriptLexing;

// The fallback "<bin>" also covers a plain value and an operator entry whose pointer is null.
const char *GameEvaluator::Operand::GetName() const
{
  if (_kind == OperUnary && _unary) return _unary->GetKey();
  if (_kind == OperBinary && _binary) return _binary->GetKey();
  return _kind == OperList ? "<lst>" : "<bin>";
}

GameValue GameState::ReadStatements(const EvalOptions &options)
{
  GameValue result;
  ReadStatementsFrom(result, options, ReaderEntry::Loop);
  return result;
}

// The entry tells where the first round joins the loop; later rounds all use Loop. AfterHook goes
// straight to the statement, so that the checks and the debugger call before it are not made
// twice. The result is replaced statement by statement, and the last one that succeeded stays in
// it when a later one fails.
void GameState::ReadStatementsFrom(GameValue &result, const EvalOptions &options, ReaderEntry entry)
{
  GameEvaluator *e = _e;
  for (;; entry = ReaderEntry::Loop)
  {
    if (entry == ReaderEntry::Loop && !*e->_pos) break;
    if (entry != ReaderEntry::AfterHook)
    {
      // The result still belongs to the statement before. In checking mode a value that cannot be
      // nothing may stand only at the end, so "1;2" is a type error when the reader reaches the 2.
      if (e->_checking && !(result.GetType() & GameNothing))
      {
        TypeError(GameNothing, result.GetType());
        break;
      }
      e->_pos = SkipBlanks(e->_pos);
      if (_debugger && !_debugger->OnStatement(this))
      {
        e->_stopped = true;
        break;
      }
    }
    e->_statementOffset = int32_t(e->_pos - e->_pos0);
    if (!ReadStatement(result, options)) break;
    if (!NextStatement()) break;
  }
}

// Looks ahead without moving the position, since "a = 1" and "a == 1" part only at the sign. The
// run of word characters may be empty: "= 5" also goes to ReadAssignment, which reports
// EvalBadVar.
bool GameState::ReadStatement(GameValue &result, const EvalOptions &options)
{
  GameEvaluator *e = _e;
  // An assignment: a run of word characters, blanks, then "=" but not "==".
  const char *p = e->_pos;
  while (IsWordChar(*p)) ++p;
  p = SkipBlanks(p);
  if (p[0] == '=' && p[1] != '=')
  {
    if (!ReadAssignment(options)) return false;
    result = GameValue();
    return true;
  }
  GameValue value = ReadExpression();
  e->ClearOperands();
  if (e->_error) return false;
  result = std::move(value);
  return true;
}

// Returns false without an error at the end of the text or when the local scope is being left. The
// leave test comes before the separator test, so the text after a leaving statement is not judged.
bool GameState::NextStatement()
{
  GameEvaluator *e = _e;
  e->_pos = SkipBlanks(e->_pos);
  if (!*e->_pos) return false;
  if (e->_local && e->_local->GetLeave()) return false;
  if (*e->_pos == ';' || (*e->_pos == ',' && !e->_checking))
  {
    ++e->_pos;
    return true;
  }
  SetError(EvalSemicolon);
  return false;
}

bool GameState::ReadAssignment(const EvalOptions &options)
{
  GameEvaluator *e = _e;
  Word name;
  if (IsLetter(*e->_pos) || *e->_pos == '_') e->_pos = name.Read(e->_pos);
  if (name._length == 0)
  {
    SetError(EvalBadVar);
    return false;
  }
  e->_pos = SkipBlanks(e->_pos);
  if (*e->_pos != '=')
  {
    SetError(EvalEqu);
    return false;
  }
  // Tested before the right side is read, so that a refused assignment runs none of the operators
  // there.
  if (IsReadOnlyLower(name._text, name._hash))
  {
    SetError(EvalBadVar);
    return false;
  }
  e->_pos = SkipBlanks(e->_pos + 1);
  GameValue value = ReadExpression();
  // ReadExpression returns a copy of the operand still on the stack. Clearing comes first, because
  // FinishAssignment counts the holders of the value and would take that entry for another owner.
  // An error of the expression is left for FinishAssignment to find.
  e->ClearOperands();
  return FinishAssignment(name._text, name._hash, nullptr, std::move(value), options);
}

bool GameState::FinishAssignment(const char *key, uint32_t hash, const RString *sharedKey, GameValue value,
                                 const EvalOptions &options)
{
  GameEvaluator *e = _e;
  if (e->_error) return false;

  GameType type = value.GetType();
  // Checking mode judges the type and stores nothing. A type set is refused here when it is
  // nothing, or when it has control-flow bits and no others; a set that mixes them with other bits
  // passes.
  if (e->_checking)
  {
    if (type == GameNothing)
    {
      TypeError(GameAny, type);
      return false;
    }
    if ((type & GameControlFlow) && !(type & ~GameControlFlow)) TypeError(GameAny, type);
    return true;
  }
  // A value held elsewhere too gets a private copy, so that two variables never share
  // one changeable object; arrays are the exception and are shared on purpose.
  GameData *data = value.GetData();
  // A count of 1 is the hold of this value itself, so a fresh result is stored without a copy.
  if (data && data->GetRefCount() > 1 && type != GameArray)
  {
    GameValue copy;
    copy.Duplicate(value);
    value = std::move(copy);
  }
  // The declaration comes before the store, so that the name already exists in the local scope
  // when SetLower looks for it.
  if (options._declareLocal) VarDeclare(key);
  SetLower(key, hash, key, std::move(value), false, sharedKey);
  return e->_error == EvalOK;
}

// Puts a finished value on the stack. The priority -1 lies below every bracket level, so the entry
// is not taken for a list element until a "," or "]" marks it as one.
bool GameState::PushOperand(GameValue &&value)
{
  GameEvaluator *e = _e;
  if (e->_sp >= GameEvaluator::MaxOperands)
  {
    SetError(EvalLineLong);
    return false;
  }
  GameEvaluator::Operand &entry = e->_operands[e->_sp++];
  entry._value = std::move(value);
  entry._kind = GameEvaluator::OperNone;
  entry._priority = -1;
  return true;
}

// Applies the waiting operators whose priority is at least the given one, from the top of the
// stack down. A binary operator sits in the entry of its left operand and a unary one in an entry
// of its own, so the top entry is the right operand or the argument. Equal priorities are applied
// too, which groups to the left: in "8 - 3 - 2" the second "-" first turns 8 - 3 into 5, and the
// end gives 3. On an error the entries stay for the caller to clear.
bool GameState::Reduce(int32_t priority)
{
  GameEvaluator *e = _e;
  while (e->_sp >= 2)
  {
    GameEvaluator::Operand &top = e->_operands[e->_sp - 1];
    GameEvaluator::Operand &below = e->_operands[e->_sp - 2];
    // List entries are finished elements of an open array, and no operator may reach across them.
    if (top._kind == GameEvaluator::OperList) break;
    if (below._kind == GameEvaluator::OperNone || below._kind == GameEvaluator::OperList) break;
    if (below._priority < priority) break;
    GameValue result = below._kind == GameEvaluator::OperBinary ? CallBinary(*below._binary, below._value, top._value)
                                                                  : CallUnary(*below._unary, top._value);
    if (e->_error) return false;
    below._value = std::move(result);
    below._kind = GameEvaluator::OperNone;
    below._priority = -1;
    below._unary = nullptr;
    below._binary = nullptr;
    top = GameEvaluator::Operand();
    --e->_sp;
  }
  return true;
}

GameValue GameState::ReadOperand()
{
  GameEvaluator *e = _e;
  const char *p = e->_pos;
  char c = *p;

  if (IsLetter(c) || c == '_')
  {
    Word name;
    e->_pos = name.Read(p);
    if (name._text[0] == '_')
    {
      GameVarSpace *local = e->_local;
      if (!local)
      {
        SetError(EvalNamespace);
        return GameValue();
      }
      if (const GameVariable *found = local->Lookup(name._text, name._hash)) return found->_value;
      SetError(EvalVar, name._text);
      return GameValue(CreateNil(GameAnyButNothing));
    }
    // A global variable hides a nular operator of the same name. Checking mode stores no
    // variables, so there the operator comes first and an unknown name stands for any value but
    // nothing, without an error.
    if (e->_checking || !FindHere(name._text, name._hash))
    {
      if (const NularOperatorEntry *nular = FindNular(name._text, name._hash)) return CallNular(*nular);
      if (e->_checking) return GameValue(CreateNil(GameAnyButNothing));
    }
    return GetLower(name._text, name._hash);
  }

  if (c == '"' || c == '\'')
  {
    std::string text;
    const char *end = ReadQuoted(p + 1, c, text);
    if (!*end)
    {
      e->_pos = end;
      SetError(c == '"' ? EvalQuote : EvalSingleQuote);
      return GameValue("");
    }
    e->_pos = end + 1;
    return GameValue(RString(text.c_str(), int32_t(text.size())));
  }

  if (c == '{')
  {
    const char *from = p + 1;
    const char *end = CodeBlockEnd(from);
    if (!*end)
    {
      e->_pos = end;
      SetError(EvalCloseBraces);
      return GameValue("");
    }
    e->_pos = end + 1;
    // The block's value is its raw text: "{a}" gives the string "a", and nothing in it is read
    // here.
    return GameValue(RString(from, int32_t(end - from)));
  }

  // "0x1F" and "$1F" both give 31. The "x" must be lower case; otherwise the text goes on to the
  // decimal reader.
  if ((c == '0' && p[1] == 'x') || c == '$')
  {
    p += c == '$' ? 1 : 2;
    bool any;
    float value = HexValue(p, any);
    e->_pos = p;
    if (!any)
    {
      SetError(EvalNum);
      return GameValue(0.0f);
    }
    return GameValue(value);
  }

  const char *end;
  double value = LeadingDecimal(p, &end);
  // Whatever no earlier branch took ends here, so a missing operand, as in "1 + ;", is reported as
  // EvalNum.
  if (end == p)
  {
    SetError(EvalNum);
    return GameValue(0.0f);
  }
  e->_pos = end;
  return GameValue(float(value));
}

// Starts afresh, wiping the error of the expression before, so callers must look at the error
// before they read another. They must also have skipped leading blanks, or the test for an empty
// expression misses the ";".
GameValue GameState::ReadExpression()
{
  GameEvaluator *e = _e;
  SetError(EvalOK);
  e->_parenLevel = 0;
  e->_bracketLevel = 0;
  e->_sp = 0;
  if (*e->_pos == ';' || !*e->_pos) return GameValue();
  return ContinueExpression(false);
}

// Alternates between operand and operator position; with operatorPosition set, the left operand
// must already be on the stack. If "*" binds tighter than "+", "2 + 3 * 4" stacks "2 +", "3 *" and
// 4, and the final Reduce makes 12 and then 14.
GameValue GameState::ContinueExpression(bool operatorPosition)
{
  GameEvaluator *e = _e;

  // Ends the expression: an empty value, or the scalar 0 for the bracket errors.
  auto fail = [&](int32_t code) {
    if (code) SetError(code);
    int32_t error = e->_error;
    bool bracket = error >= EvalOpenB && error <= EvalCloseBrackets;
    return bracket ? GameValue(0.0f) : GameValue();
  };
  // Opens a bracket level; a level past the bound ends the expression.
  auto open = [&](int32_t &level) {
    if (level >= GameEvaluator::MaxBracketLevel) return false;
    // Each open bracket adds 10 to the operators inside it, which therefore outrank those outside
    // as long as plain priorities differ by less than 10. With "+" at 6 and "*" at 7, "(3 + 4) *
    // 2" compares 16 with 7 and adds first.
    level += 10;
    return true;
  };

  for (;;)
  {
    const char *p;
    char c;
    if (operatorPosition)
    {
      operatorPosition = false;
      goto atOperator;
    }
    // Operand position.
    e->_pos = SkipBlanks(e->_pos);
    p = e->_pos;
    c = *p;
    if (c == '(')
    {
      if (!open(e->_parenLevel)) return fail(EvalLineLong);
      ++e->_pos;
      continue;
    }
    if (c == '[')
    {
      // An empty array is made at once, since "]" in operand position would be read as a missing
      // operand.
      const char *q = SkipBlanks(p + 1);
      if (*q == ']')
      {
        e->_pos = q + 1;
        if (!PushOperand(CreateGameValue(GameArray))) return fail(0);
      }
      else
      {
        if (!open(e->_bracketLevel)) return fail(EvalLineLong);
        e->_pos = q;
        continue;
      }
    }
    else
    {
      const GameFunctions *unary = nullptr;
      int32_t length = 0;
      Word word;
      if (IsLetter(c))
      {
        const char *after = word.Read(p);
        if (e->_checking || !FindHere(word._text, word._hash))
        {
          unary = FindFunctions(word._text, word._hash);
          length = int32_t(after - p);
        }
      }
      else if (_unaryStarts[static_cast<unsigned char>(c)])
      {
        // The longer symbol is tried first, or its first character alone could be taken for
        // another operator.
        if (c && p[1] && (unary = FindFunctions(Symbol(p, 2)._text))) length = 2;
        else if ((unary = FindFunctions(Symbol(p, 1)._text))) length = 1;
      }
      if (unary)
      {
        if (e->_sp >= GameEvaluator::MaxOperands) return fail(EvalLineLong);
        e->_pos = p + length;
        GameEvaluator::Operand &entry = e->_operands[e->_sp++];
        entry._kind = GameEvaluator::OperUnary;
        entry._priority = UnaryPriority + e->_parenLevel + e->_bracketLevel;
        entry._unary = unary;
        continue;
      }
      // Tested before the operand is read, as reading may call a nular operator. It also leaves
      // room for the push below, whose result is therefore not tested.
      if (e->_sp >= GameEvaluator::MaxOperands) return fail(EvalLineLong);
      GameValue value = ReadOperand();
      if (e->_error) return fail(0);
      PushOperand(std::move(value));
    }

  atOperator:
    // Operator position.
    for (;;)
    {
      e->_pos = SkipBlanks(e->_pos);
      p = e->_pos;
      c = *p;
      int32_t levels = e->_parenLevel + e->_bracketLevel;
      // The end of the expression: the text's end, ";", or "," outside brackets (which
      // separates statements only outside checking mode).
      if (!c || c == ';' || (c == ',' && e->_bracketLevel == 0))
      {
        if (c == ',' && e->_checking) return fail(EvalOpenB);
        if (e->_parenLevel != 0) return fail(EvalCloseB);
        if (e->_bracketLevel != 0) return fail(EvalCloseBrackets);
        if (!Reduce(0)) return fail(0);
        if (e->_sp != 1) return fail(EvalGen);
        return e->_operands[0]._value;
      }
      if (c == ')')
      {
        ++e->_pos;
        // Nothing is reduced here: the operators inside keep their raised priority, and the next
        // Reduce applies them first.
        e->_parenLevel -= 10;
        if (e->_parenLevel < 0) return fail(EvalOpenB);
        continue;
      }
      if (c == ',' || c == ']')
      {
        // The element before the separator is complete: it becomes a list entry.
        ++e->_pos;
        // Applies the operators of this element and leaves those outside the bracket. In "x + [1 +
        // 2, 3]" with "+" at 6, the inner one has 16 against a level of 10 and gives 3, while the
        // outer one waits.
        if (!Reduce(levels)) return fail(0);
        GameEvaluator::Operand &last = e->_operands[e->_sp - 1];
        last._kind = GameEvaluator::OperList;
        last._priority = levels;
        if (c == ',') break;
        e->_bracketLevel -= 10;
        if (e->_bracketLevel < 0) return fail(EvalOpenBrackets);
        // The level was just lowered, so 10 is added back to get the one the elements were marked
        // with. In "[[1, 2], 3]" the inner elements carry 20 and the outer ones 10, so the first
        // "]" gathers just 1 and 2.
        int32_t inside = e->_bracketLevel + e->_parenLevel + 10;
        int32_t first = e->_sp;
        while (first > 0 && e->_operands[first - 1]._priority >= inside) --first;
        GameValue array = CreateGameValue(GameArray);
        GameArrayType &elements = array.GetArray();
        elements.Realloc(e->_sp - first);
        for (int32_t i = first; i < e->_sp; ++i)
        {
          elements.Add(std::move(e->_operands[i]._value));
          e->_operands[i] = GameEvaluator::Operand();
        }
        e->_sp = first;
        if (!PushOperand(std::move(array))) return fail(0);
        continue;
      }

      // A binary operator.
      const GameOperators *binary = nullptr;
      Word word;
      int32_t length = 0;
      if (IsLetter(c) || c == '_')
      {
        const char *after = word.Read(p);
        length = int32_t(after - p);
        // A word that names a global variable is never an operator.
        if (e->_checking || !FindHere(word._text, word._hash)) binary = FindOperators(word._text, word._hash);
        if (!binary)
        {
          SetError(EvalOper, word._text);
          return fail(0);
        }
      }
      else
      {
        if (_binaryStarts[static_cast<unsigned char>(c)])
        {
          if (p[1] && (binary = FindOperators(Symbol(p, 2)._text))) length = 2;
          else if ((binary = FindOperators(Symbol(p, 1)._text))) length = 1;
        }
        if (!binary)
        {
          SetError(EvalOper, "");
          return fail(0);
        }
      }
      e->_pos = p + length;
      int32_t priority = binary->_priority + levels;
      // Must come before the operator is stored: the top entry is then the whole left operand, and
      // the operator goes into that same entry.
      if (!Reduce(priority)) return fail(0);
      GameEvaluator::Operand &top = e->_operands[e->_sp - 1];
      top._kind = GameEvaluator::OperBinary;
      top._priority = priority;
      top._binary = binary;
      break;
    }
  }
}

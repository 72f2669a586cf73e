// The one-pass reader of the language: statement lists and expressions read directly
// from the text on the current context's operand stack.
#include "script/Evaluator/gameState.hpp"

#include <cstring>

// The language's grammar is not read yet: a text is taken as read to its end and gives
// no value.
GameValue GameState::ReadStatements(const EvalOptions &)
{
  _e->_pos += std::strlen(_e->_pos);
  return GameValue();
}

GameValue GameState::ReadExpression()
{
  _e->_pos += std::strlen(_e->_pos);
  return GameValue();
}

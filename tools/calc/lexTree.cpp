// The calculator's expression nodes: evaluation, folding, destruction, and the run.
#include "tools/calc/lexTreeNodes.hpp"

#include <cmath>
#include <new>
#include <vector>

namespace
{
using GeneralOp = CLexTree::GeneralOp;

// Evaluate puts a node's value in out and returns null when there is none; a missing child counts
// the same here. Called with a null out, it asks for the place an assignment may write to, which
// only the variable nodes give. With fold set, null means that the node is not constant.
float *Eval(GeneralOp *child, float *out) { return child ? child->Evaluate(out, false) : nullptr; }

// Folds a child: a constant one is replaced by its number, made in the child's own
// storage (the arena keeps the rest of the subtree until the next compile). True when it
// is constant.
bool FoldChild(GeneralOp *&child, float &value)
{
  if (!child || !child->Evaluate(&value, true)) return false;
  // The value has already been copied out, so the node can be overwritten in place; the size
  // assertion below guarantees that a Number fits.
  if (child->_kind != GeneralOp::KindNumber) child = new (child) CLexTree::Number(value);
  return true;
}

// Folds the children, for a node that is never constant itself.
float *FoldParts(GeneralOp **parts, int32_t count)
{
  float value;
  // Each part is folded on its own, and whether it turned out constant does not matter here.
  for (int32_t k = 0; k < count; ++k) FoldChild(parts[k], value);
  return nullptr;
}

bool IsTrue(float value) { return value != 0; } // a NaN is true too
float Truth(bool value) { return value ? 1.0f : 0.0f; }

float ApplyUnary(int32_t token, float x)
{
  // The library functions are computed in double and rounded once to float; negation and squaring
  // stay in float.
  double d = x;
  switch (token)
  {
  case TokMinus: return -x;
  case TokSin: return float(std::sin(d));
  case TokCos: return float(std::cos(d));
  case TokTan: return float(std::sin(d) / std::cos(d));
  case TokExp: return float(std::exp(d));
  case TokLn: return float(std::log(d));
  case TokSqr: return x * x;
  case TokSqrt: return float(std::sqrt(d));
  case TokAtan: return float(std::atan(d));
  default: return x;
  }
}

float ApplyBinary(int32_t token, float l, float r)
{
  switch (token)
  {
  case TokPlus: return l + r;
  case TokMinus: return l - r;
  case TokTimes: return l * r;
  case TokDivide: return l / r;
  case TokEqual: return Truth(l == r);
  case TokGreater: return Truth(l > r);
  case TokLess: return Truth(l < r);
  case TokGreaterEqual: return Truth(l >= r);
  case TokLessEqual: return Truth(l <= r);
  case TokNotEqual: return Truth(l != r);
  // Both operands have been evaluated by now, so a false left side does not keep the right side
  // from running.
  case TokAnd: return Truth(IsTrue(l) && IsTrue(r));
  case TokOr: return Truth(IsTrue(l) || IsTrue(r));
  // Truths are compared, not values: 2 xor 3 gives 0.
  case TokXor: return Truth(IsTrue(l) != IsTrue(r));
  // The left operand is y and the right one x, so 1 <) 1 gives a quarter of pi.
  case TokAngle: return float(std::atan2(double(l), double(r)));
  default: return r; // ","
  }
}
} // namespace

// Ranks fall from products through sums, comparisons and logic to the comma. Any token not listed
// gets 2000, so the result does not tell whether a token is an operator.
int32_t CalcPriority::OfBinary(int32_t token)
{
  switch (token)
  {
  case TokTimes:
  case TokDivide:
  case TokAngle: return 4000;
  case TokPlus:
  case TokMinus: return 3000;
  case TokAnd: return 1750;
  case TokOr: return 1700;
  case TokXor: return 1650;
  case TokComma: return 1000;
  default: return 2000; // the comparisons
  }
}

// A number fits in the storage of any node it replaces.
static_assert(sizeof(CLexTree::Number) <= sizeof(CLexTree::UnOp) && sizeof(CLexTree::Number) <= sizeof(CLexTree::BinOp) &&
              sizeof(CLexTree::Number) <= sizeof(CLexTree::Assign) && sizeof(CLexTree::Number) <= sizeof(CLexTree::Command) &&
              sizeof(CLexTree::Number) <= sizeof(CLexTree::Iff) && sizeof(CLexTree::Number) <= sizeof(CLexTree::While) &&
              sizeof(CLexTree::Number) <= sizeof(CLexTree::Repeat) && sizeof(CLexTree::Number) <= sizeof(CLexTree::For) &&
              sizeof(CLexTree::Number) <= sizeof(CLexTree::Varible) &&
              sizeof(CLexTree::Number) <= sizeof(CLexTree::SpecialVarible));

void *CLexTree::NodeArena::Allocate(size_t size)
{
  // Sizes are rounded up to a multiple of 16, so 20 takes 32 bytes and the next node starts at an
  // aligned offset.
  size = (size + 15) & ~size_t(15);
  // A node never spans two blocks; what is left of the current one stays unused.
  if (_blocks.empty() || _used + size > BlockSize)
  {
    if (!_blocks.empty()) ++_block;
    // A block already held from earlier use is taken before a new one is made.
    if (_block == _blocks.size()) _blocks.push_back(std::make_unique<std::byte[]>(BlockSize));
    _used = 0;
  }
  void *at = _blocks[_block].get() + _used;
  _used += size;
  return at;
}

CLexTree::~CLexTree() = default;

// Uses its own stack instead of recursion, so a deep tree does not load the call stack. A folded
// subtree counts as one node.
int32_t CLexTree::CountNodes() const
{
  int32_t count = 0;
  std::vector<const GeneralOp *> pending;
  if (_root) pending.push_back(_root);
  while (!pending.empty())
  {
    const GeneralOp *n = pending.back();
    pending.pop_back();
    ++count;
    for (const GeneralOp *child : n->_children)
      if (child) pending.push_back(child);
  }
  return count;
}

bool CLexTree::Run(float &result)
{
  // Steps are counted anew for every run, so the cap limits one point or vertex and not a whole
  // pass. The variables are not reset and carry over to the next run.
  _loopSteps = 0;
  _stopped = false;
  float value;
  if (!_root || !_root->Evaluate(&value, false) || _stopped) return false;
  result = value;
  return true;
}

float *CLexTree::Number::Evaluate(float *out, bool)
{
  // A number has no place to write to, so an assignment to it fails.
  if (!out) return nullptr;
  *out = _value;
  return out;
}

float *CLexTree::Varible::Evaluate(float *out, bool fold)
{
  if (fold) return nullptr;
  if (!out) return _slot;
  *out = *_slot;
  return out;
}

float *CLexTree::SpecialVarible::Evaluate(float *out, bool fold)
{
  if (fold) return nullptr;
  // Writes go to the output while reads come from the input. With vx at 2, "vx = vx + 1; vy = vx"
  // gives vx 3 but vy 2.
  if (!out) return _output;
  *out = *_input;
  return out;
}

float *CLexTree::UnOp::Evaluate(float *out, bool fold)
{
  // The child's value is put in out and then changed in place.
  if (!out || !_children[0] || !_children[0]->Evaluate(out, fold)) return nullptr;
  *out = ApplyUnary(_token, *out);
  return out;
}

float *CLexTree::BinOp::Evaluate(float *out, bool fold)
{
  float l, r;
  if (fold)
  {
    // Both sides are folded before either result is tested, so the constant part of A + 2 * 3
    // becomes 6 although A is not constant.
    bool constant = FoldChild(_children[0], l);
    if (!FoldChild(_children[1], r) || !constant) return nullptr;
  }
  else if (!Eval(_children[0], &l) || !Eval(_children[1], &r))
    return nullptr;
  if (!out) return nullptr;
  *out = ApplyBinary(_token, l, r);
  return out;
}

float *CLexTree::Assign::Evaluate(float *out, bool fold)
{
  // The target is not folded, since it has to remain a variable node.
  if (fold) return FoldParts(&_children[1], 1);
  if (!out || !Eval(_children[1], out)) return nullptr;
  // Asking with a null out gives the place to write to; a node without one makes the assignment
  // fail.
  float *slot = _children[0] ? _children[0]->Evaluate(nullptr, false) : nullptr;
  if (!slot) return nullptr;
  *slot = *out;
  return out;
}

float *CLexTree::Command::Evaluate(float *out, bool fold)
{
  if (fold) return FoldParts(_children, 2);
  float value;
  if (!out) return nullptr;
  // The first part's value is dropped, and its failure does not keep the second from running
  // unless the loop cap was reached.
  Eval(_children[0], &value);
  if (_tree->_stopped) return nullptr;
  // A missing or failed second part gives 0, which also replaces anything it had left in out.
  if (!Eval(_children[1], out)) *out = 0;
  return _tree->_stopped ? nullptr : out;
}

float *CLexTree::Iff::Evaluate(float *out, bool fold)
{
  float condition;
  if (fold)
  {
    float then, otherwise;
    // All three parts are folded before any test, so both branches shrink even when the whole is
    // not constant.
    bool constant = FoldChild(_children[0], condition);
    bool thenConstant = FoldChild(_children[1], then);
    bool otherwiseConstant = FoldChild(_children[2], otherwise);
    // Only the chosen branch has to be constant: condition 1 with branches 2 and A folds to 2.
    if (!out || !constant || !(IsTrue(condition) ? thenConstant : otherwiseConstant)) return nullptr;
    *out = IsTrue(condition) ? then : otherwise;
    return out;
  }
  if (!out || !Eval(_children[0], &condition)) return nullptr;
  // The other branch is not evaluated, so assignments in it do not happen.
  return Eval(_children[IsTrue(condition) ? 1 : 2], out);
}

namespace
{
// One more loop step of the run; false (the run stops) past the cap.
bool TakeStep(int64_t &steps, int64_t cap, bool &stopped)
{
  // With a cap of 3 the fourth step stops the run. All loops of a run share the counter, nested
  // ones included.
  if (++steps <= cap) return true;
  stopped = true;
  return false;
}

} // namespace

float *CLexTree::While::Evaluate(float *out, bool fold)
{
  // A loop is never constant itself, but its parts may be folded.
  if (fold) return FoldParts(_children, 2);
  float condition, value;
  for (;;)
  {
    if (!out || !Eval(_children[0], &condition)) return nullptr;
    if (!IsTrue(condition)) break;
    // The step is counted after the condition held, so a loop that is never entered costs none.
    // The body's value is ignored, but a body without one ends the loop as failed.
    if (!TakeStep(_tree->_loopSteps, _tree->_loopCap, _tree->_stopped) || !Eval(_children[1], &value)) return nullptr;
  }
  *out = 0;
  return out;
}

float *CLexTree::Repeat::Evaluate(float *out, bool fold)
{
  if (fold) return FoldParts(_children, 1);
  float value;
  do
  {
    // The body runs at least once, and its own value decides whether it runs again.
    if (!out || !TakeStep(_tree->_loopSteps, _tree->_loopCap, _tree->_stopped) || !Eval(_children[0], &value)) return nullptr;
  } while (IsTrue(value));
  *out = 0;
  return out;
}

float *CLexTree::For::Evaluate(float *out, bool fold)
{
  if (fold) return FoldParts(_children, 3);
  float condition, value;
  // The first part runs once, before the condition is tested, and is not counted as a step.
  if (!out || !Eval(_children[0], &value)) return nullptr;
  for (;;)
  {
    if (!Eval(_children[1], &condition)) return nullptr;
    if (!IsTrue(condition)) break;
    // The third part runs after each true condition, one step each time.
    if (!TakeStep(_tree->_loopSteps, _tree->_loopCap, _tree->_stopped) || !Eval(_children[2], &value)) return nullptr;
  }
  *out = 0;
  return out;
}

// The expression nodes of CLexTree, shared by the parser and the evaluation.
#pragma once

#include "tools/calc/calcLexer.hpp"
#include "tools/calc/lexTree.hpp"

namespace CalcPriority
{
// The highest binding. The parser also gives it to a parenthesised expression, so that a lower
// operator coming after takes the whole expression as its left operand instead of splitting it.
constexpr int32_t Operand = 10000;
// Above Assign, so an assignment after minus A adopts the minus node rather than A. That child is
// not of KindVariable, and the parser refuses the text.
constexpr int32_t Unary = 9000;
// An insertion passes nodes of equal priority, so chained assignments nest to the right: in A = B
// = 2 the second takes the place of B and becomes the right child of the first.
constexpr int32_t Assign = 1500;
// The loosest of these, so a separator adopts the finished statement before it. A chain also nests
// to the right and grows one level deeper per statement, which counts against MaxDepth.
constexpr int32_t Statement = 500;
// The priority of a binary operator's token.
int32_t OfBinary(int32_t token);
} // namespace CalcPriority

class CLexTree::Number final : public GeneralOp
{
public:
  // Compile also constructs one in the root's own storage when the whole program folds to a
  // constant.
  explicit Number(float value) : GeneralOp(0, CalcPriority::Operand, KindNumber), _value(value) {}
  float *Evaluate(float *out, bool fold) override;
  float _value;
};

class CLexTree::Varible final : public GeneralOp
{
public:
  // KindVariable is what the parser looks for on the left of an assignment. The slot is an element
  // of the tree's variable array, so its value outlives the node and the next Compile.
  explicit Varible(float *slot) : GeneralOp(0, CalcPriority::Operand, KindVariable), _slot(slot) {}
  float *Evaluate(float *out, bool fold) override;
  float *_slot;
};

class CLexTree::SpecialVarible final : public GeneralOp
{
public:
  // Both addresses come from one pair of the tree's special slots, input at index 0 and output at
  // index 1; the parser picks the pair by the token's distance from TokVx.
  SpecialVarible(float *input, float *output)
      : GeneralOp(0, CalcPriority::Operand, KindVariable), _input(input), _output(output)
  {
  }
  float *Evaluate(float *out, bool fold) override;
  float *_input;
  float *_output;
};

// Unary plus and minus and the eight functions.
class CLexTree::UnOp final : public GeneralOp
{
public:
  // Made with its slot empty; the parser goes on expecting an operand, which then fills it.
  explicit UnOp(int32_t token) : GeneralOp(1, CalcPriority::Unary), _token(token) {}
  float *Evaluate(float *out, bool fold) override;
  int32_t _token;
};

class CLexTree::BinOp final : public GeneralOp
{
public:
  // Insertion fills the first slot with the left operand and the next operand fills the second:
  // for 1 + 2 the operator takes the place of 1, adopts it, then receives 2.
  explicit BinOp(int32_t token) : GeneralOp(2, CalcPriority::OfBinary(token)), _token(token) {}
  float *Evaluate(float *out, bool fold) override;
  int32_t _token;
};

class CLexTree::Assign final : public GeneralOp
{
public:
  Assign() : GeneralOp(2, CalcPriority::Assign) {}
  float *Evaluate(float *out, bool fold) override;
};

// The nodes that take part in a run's state: the statement sequence stops after a loop
// reached the step cap, the loops count their steps.
class CLexTree::Command final : public GeneralOp
{
public:
  explicit Command(CLexTree *tree) : GeneralOp(2, CalcPriority::Statement), _tree(tree) {}
  float *Evaluate(float *out, bool fold) override;
  CLexTree *_tree;
};

class CLexTree::Iff final : public GeneralOp
{
public:
  // Constructs arrive with their slots already filled, so they can only fill an operand's place:
  // Insert refuses a node whose first child is set when it would have to adopt another.
  Iff(GeneralOp *condition, GeneralOp *then, GeneralOp *otherwise) : GeneralOp(3, CalcPriority::Unary)
  {
    _children[0] = condition, _children[1] = then, _children[2] = otherwise;
  }
  float *Evaluate(float *out, bool fold) override;
};

class CLexTree::While final : public GeneralOp
{
public:
  While(CLexTree *tree, GeneralOp *condition, GeneralOp *body) : GeneralOp(2, CalcPriority::Unary), _tree(tree)
  {
    _children[0] = condition, _children[1] = body;
  }
  float *Evaluate(float *out, bool fold) override;
  CLexTree *_tree;
};

class CLexTree::Repeat final : public GeneralOp
{
public:
  Repeat(CLexTree *tree, GeneralOp *body) : GeneralOp(1, CalcPriority::Unary), _tree(tree) { _children[0] = body; }
  float *Evaluate(float *out, bool fold) override;
  CLexTree *_tree;
};

class CLexTree::For final : public GeneralOp
{
public:
  For(CLexTree *tree, GeneralOp *init, GeneralOp *condition, GeneralOp *body)
      : GeneralOp(3, CalcPriority::Unary), _tree(tree)
  {
    _children[0] = init, _children[1] = condition, _children[2] = body;
  }
  float *Evaluate(float *out, bool fold) override;
  CLexTree *_tree;
};

// The calculator's parser: tokens to a tree by priority insertion, then folding.
//
// A node is inserted by walking down from the root along the last children (the right
// spine) to the first node that binds tighter than the new one (the new node takes its
// place and adopts it as first child) or that has an empty slot (the new node fills it).
// The parser keeps that spine with the running maximum of its priorities, so the place
// is found by walking up from the bottom over exactly the nodes the insertion takes off
// the spine: a long statement chain inserts in constant time, with the tree the walk from
// the root would build. It also keeps, per spine node, the height of what hangs off it,
// so that the tree's depth is known at every insertion. Nested expressions (parentheses,
// the parts of a construct) are parsed on a stack of frames, not by recursion.
#include "tools/calc/lexTreeNodes.hpp"

#include <algorithm>
#include <new>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using GeneralOp = CLexTree::GeneralOp;

int32_t FirstEmpty(const GeneralOp *node)
{
  for (int32_t k = 0; k < node->_slots; ++k)
    if (!node->_children[k]) return k;
  return -1;
}

bool StopsHere(const GeneralOp *node) { return node->_slots == 0 || FirstEmpty(node) >= 0; }

// The levels of a subtree (1 for a single node), without recursion.
int32_t SubtreeHeight(const GeneralOp *node)
{
  int32_t height = 0;
  std::vector<std::pair<const GeneralOp *, int32_t>> pending{{node, 1}};
  while (!pending.empty())
  {
    auto [n, level] = pending.back();
    pending.pop_back();
    height = std::max(height, level);
    for (const GeneralOp *child : n->_children)
      if (child) pending.push_back({child, level + 1});
  }
  return height;
}
} // namespace

class CLexTree::Parser
{
public:
  Parser(const char *text, CLexTree &tree) : _lex(text), _tree(tree) {}

  // The tree of the text up to the end token (TokEnd: the whole text), or null. The
  // expressions nested in it are parsed up to their own end tokens in the same loop, one
  // frame each, so deep nesting needs no deep call stack.
  GeneralOp *ParseUntil(int32_t end);
  int32_t Position() const { return _lex.Position(); }

private:
  // One expression being built: its root, its right spine (a range at the end of the
  // tree's spine store: nested expressions are built after the ones around them) and the
  // levels above its root in the whole program.
  class PartialTree
  {
  public:
    PartialTree(std::vector<SpineEntry> &store, int32_t base) : _store(store), _from(store.size()), _base(base) {}

    // Inserts a node of the given height; false when the grammar refuses it or the tree
    // grows too deep.
    bool Insert(GeneralOp *node, int32_t height);
    int32_t SpineLength() const { return int32_t(_store.size() - _from); }
    int32_t Base() const { return _base; }
    int32_t Height() const
    {
      int32_t height = 0;
      for (size_t j = 0; j < Length(); ++j) height = std::max(height, int32_t(j) + 1 + At(j).off);
      return height;
    }
    // The root; the spine is given up.
    GeneralOp *Release()
    {
      _store.resize(_from);
      return _root;
    }

  private:
    size_t Length() const { return _store.size() - _from; }
    SpineEntry &At(size_t j) { return _store[_from + j]; }
    const SpineEntry &At(size_t j) const { return _store[_from + j]; }
    SpineEntry &Bottom() { return _store.back(); }
    void Push(GeneralOp *node, int32_t off)
    {
      int32_t prefix = Length() == 0 ? node->_priority : std::max(Bottom().prefixMax, node->_priority);
      _store.push_back({node, prefix, off});
    }
    // Whether the spine from entry `from` down stays within the depth bound.
    bool DepthFits(size_t from) const
    {
      for (size_t j = from; j < Length(); ++j)
        if (_base + int32_t(j) + 1 + At(j).off > MaxDepth) return false;
      return true;
    }

    std::vector<SpineEntry> &_store;
    size_t _from;
    GeneralOp *_root = nullptr;
    int32_t _base;
  };

  // What a finished expression becomes in the one it is nested in.
  enum Role
  {
    Top,
    Parenthesis,
    Part
  };
  // A keyword construct whose parts are being parsed.
  struct Construct
  {
    int32_t token = 0;
    int32_t count = 0;
    int32_t done = 0;
    int32_t tallest = 0;
    GeneralOp *parts[3] = {};
  };
  // One expression being parsed, ended by its end token.
  struct Frame
  {
    Frame(std::vector<SpineEntry> &store, int32_t endToken, int32_t base, Role what)
        : tree(store, base), end(endToken), role(what)
    {
    }
    PartialTree tree;
    int32_t end;
    Role role;
    bool operand = true;
    Construct construct;
  };

  // Starts an expression at the current token; false for an empty one.
  bool Begin(int32_t end, int32_t base, Role role)
  {
    if (_lex.Token() == end) return false;
    _frames.push_back(std::make_unique<Frame>(_tree._spines, end, base, role));
    return true;
  }
  // Inserts a node into the frame's tree and reads the next token.
  bool Place(Frame &frame, GeneralOp *node, int32_t height, int32_t token, bool unary);
  GeneralOp *MakeOperator(int32_t token);
  GeneralOp *MakeConstruct(const Construct &c);
  // The node of a token that begins an operand, or null.
  GeneralOp *MakeOperand(int32_t token, bool &unary);

  CalcLexer _lex;
  CLexTree &_tree;
  std::vector<std::unique_ptr<Frame>> _frames;
};

bool CLexTree::Parser::PartialTree::Insert(GeneralOp *n, int32_t height)
{
  int32_t p = n->_priority;
  if (!_root)
  {
    _root = n;
    Push(n, height - 1);
    return DepthFits(0);
  }
  // The spine ends where the walk stops; a subtree the parser placed whole (in
  // parentheses, or a construct) is entered only when a walk has to go below it.
  while (Bottom().prefixMax <= p && !StopsHere(Bottom().node))
  {
    GeneralOp *bottom = Bottom().node;
    GeneralOp *last = bottom->_children[bottom->_slots - 1];
    int32_t off = 0;
    for (int32_t k = 0; k + 1 < bottom->_slots; ++k)
      if (bottom->_children[k]) off = std::max(off, SubtreeHeight(bottom->_children[k]));
    Bottom().off = off;
    Push(last, SubtreeHeight(last) - 1);
  }
  size_t k = Length() - 1, i = k;
  while (i > 0 && At(i - 1).prefixMax > p) --i;
  GeneralOp *q = At(i).node;
  if (q->_priority > p)
  {
    // The new node takes q's place and adopts it as its first child.
    if (n->_slots == 0 || n->_children[0]) return false;
    int32_t below = 0;
    for (size_t j = i; j <= k; ++j) below = std::max(below, int32_t(j - i) + 1 + At(j).off);
    n->_children[0] = q;
    if (i == 0) _root = n;
    else At(i - 1).node->_children[At(i - 1).node->_slots - 1] = n;
    std::vector<SpineEntry> rest;
    if (n->_slots == 1) rest.assign(_store.begin() + std::ptrdiff_t(_from + i), _store.end()); // q stays on the spine
    _store.resize(_from + i);
    Push(n, n->_slots == 1 ? 0 : below);
    for (const SpineEntry &e : rest) Push(e.node, e.off);
    return DepthFits(i);
  }
  if (q->_slots == 0) return false;
  // q is the bottom and has an empty slot.
  int32_t slot = FirstEmpty(q);
  q->_children[slot] = n;
  if (slot == q->_slots - 1)
  {
    Push(n, height - 1);
    return DepthFits(k + 1);
  }
  At(k).off = std::max(At(k).off, height);
  return DepthFits(k);
}

bool CLexTree::Parser::Place(Frame &frame, GeneralOp *node, int32_t height, int32_t token, bool unary)
{
  if (!frame.tree.Insert(node, height)) return false;
  // An assignment needs a slot on its left: a variable or a special variable.
  if (!frame.operand && token == TokAssign &&
      (!node->_children[0] || node->_children[0]->_kind != GeneralOp::KindVariable))
    return false;
  _lex.Next();
  if (!unary) frame.operand = !frame.operand;
  return true;
}

GeneralOp *CLexTree::Parser::MakeOperator(int32_t token)
{
  if (token == TokAssign) return _tree.NewNode<Assign>();
  if (token == TokStatement) return _tree.NewNode<Command>(&_tree);
  return _tree.NewNode<BinOp>(token);
}

GeneralOp *CLexTree::Parser::MakeConstruct(const Construct &c)
{
  switch (c.token)
  {
  case TokIff: return _tree.NewNode<Iff>(c.parts[0], c.parts[1], c.parts[2]);
  case TokWhile: return _tree.NewNode<While>(&_tree, c.parts[0], c.parts[1]);
  case TokRepeat: return _tree.NewNode<Repeat>(&_tree, c.parts[0]);
  default: return _tree.NewNode<For>(&_tree, c.parts[0], c.parts[1], c.parts[2]);
  }
}

GeneralOp *CLexTree::Parser::MakeOperand(int32_t token, bool &unary)
{
  switch (token)
  {
  case TokPlus:
  case TokMinus:
  case TokSin:
  case TokCos:
  case TokTan:
  case TokExp:
  case TokLn:
  case TokSqr:
  case TokSqrt:
  case TokAtan: unary = true; return _tree.NewNode<UnOp>(token);
  case TokNumber: return _tree.NewNode<Number>(_lex.Number());
  case TokVariable: return _tree.NewNode<Varible>(&_tree._variables[_lex.Letter() - 'A']);
  case TokVx:
  case TokVy:
  case TokVz:
  case TokTu:
  case TokTv:
  case TokWeight:
    return _tree.NewNode<SpecialVarible>(&_tree._special[token - TokVx][0], &_tree._special[token - TokVx][1]);
  default: return nullptr;
  }
}

GeneralOp *CLexTree::Parser::ParseUntil(int32_t end)
{
  _lex.Next();
  if (!Begin(end, 0, Top)) return nullptr;
  for (;;)
  {
    Frame &frame = *_frames.back();
    int32_t token = _lex.Token();
    bool nestedTooDeeply = _frames.size() > size_t(MaxDepth);
    if (frame.operand && token == TokOpen)
    {
      if (nestedTooDeeply) return nullptr;
      _lex.Next();
      if (!Begin(TokClose, frame.tree.Base() + frame.tree.SpineLength(), Parenthesis)) return nullptr;
      continue;
    }
    if (frame.operand && token >= TokIff && token <= TokFor)
    {
      if (nestedTooDeeply || _lex.Next() != TokOpen) return nullptr;
      Construct &c = frame.construct;
      c.token = token, c.count = token == TokRepeat ? 1 : token == TokWhile ? 2 : 3, c.done = 0, c.tallest = 0;
      _lex.Next();
      // The construct's parts lie one level below the construct itself.
      if (!Begin(c.count > 1 ? TokComma : TokClose, frame.tree.Base() + frame.tree.SpineLength() + 1, Part))
        return nullptr;
      continue;
    }
    bool unary = false;
    GeneralOp *node = nullptr;
    if (frame.operand) node = MakeOperand(token, unary);
    else if (token >= TokPlus && token <= TokComma) node = MakeOperator(token);
    if (!node || !Place(frame, node, 1, token, unary)) return nullptr;
    // Finished expressions go into the ones they are nested in, which may finish too.
    while (_lex.Token() == _frames.back()->end)
    {
      Frame &done = *_frames.back();
      Role role = done.role;
      int32_t height = done.tree.Height();
      GeneralOp *result = done.tree.Release();
      _frames.pop_back();
      if (role == Top) return result;
      Frame &outer = *_frames.back();
      if (role == Parenthesis)
      {
        result->_priority = CalcPriority::Operand;
        if (!Place(outer, result, height, TokOpen, false)) return nullptr;
        continue;
      }
      Construct &c = outer.construct;
      c.parts[c.done++] = result;
      c.tallest = std::max(c.tallest, height);
      if (c.done < c.count)
      {
        _lex.Next();
        if (!Begin(c.done + 1 < c.count ? TokComma : TokClose, outer.tree.Base() + outer.tree.SpineLength() + 1, Part))
          return nullptr;
        break;
      }
      if (!Place(outer, MakeConstruct(c), c.tallest + 1, c.token, false)) return nullptr;
    }
  }
}

bool CLexTree::Compile(const char *text, int32_t *position)
{
  // The old tree goes with the arena's content; the storage stays for the new one.
  _root = nullptr;
  _arena.Reset();
  _spines.clear();
  Parser parser(text ? text : "", *this);
  GeneralOp *root = parser.ParseUntil(TokEnd);
  if (position) *position = parser.Position();
  if (!root) return false;
  // Folding: the constant parts become numbers, a constant program one number.
  float value;
  if (root->Evaluate(&value, true) && root->_kind != GeneralOp::KindNumber) root = new (root) Number(value);
  _root = root;
  return true;
}

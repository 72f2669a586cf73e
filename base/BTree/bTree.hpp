#pragma once

#include "base/Debugging/diag.hpp"

#include <cstdint>
#include <utility>

// Ordered set of items in a B-tree whose nodes also count the items below them, so an
// item is found by key, reached by its rank (its position in key order) or walked in
// order. Items are stored by value and ordered by their operator <; two items neither
// of which is smaller are the same key, stored once.
template <class Type>
class BTree;

template <class Type>
class BTreeNode
{
public:
  int16_t _keyCount = 0;
  bool _leaf;
  int32_t _size = 0; // items in this subtree, own items included
  int16_t _capacity; // the order t: room for 2t - 1 items and 2t children
  Type *_items;
  BTreeNode **_children;
  BTree<Type> *_tree;

  BTreeNode(BTree<Type> *tree, int16_t order, bool leaf)
      : _leaf(leaf), _capacity(order), _items(new Type[2 * order]), _children(new BTreeNode *[2 * order]()),
        _tree(tree)
  {
  }
  BTreeNode(const BTreeNode &) = delete;
  BTreeNode &operator=(const BTreeNode &) = delete;
  ~BTreeNode()
  {
    delete[] _items;
    if (!_leaf)
      for (int32_t i = 2 * _capacity - 1; i >= 0; --i) delete _children[i];
    delete[] _children;
  }

  bool IsFull() const { return _keyCount == 2 * _capacity - 1; }

  // Finds the key among the node's items: true with its index, or false with the index
  // of the last item smaller than the key (-1 when none is).
  bool Search(const Type &key, int32_t &index) const
  {
    int32_t count = _keyCount;
    if (count <= 7)
    {
      int32_t i = 0;
      while (i < count && _items[i] < key) ++i;
      if (i < count && !(key < _items[i]))
      {
        index = i;
        return true;
      }
      index = i - 1;
      return false;
    }
    int32_t low = 0, high = count - 1;
    while (low <= high)
    {
      int32_t middle = (low + high) / 2;
      if (_items[middle] < key)
        low = middle + 1;
      else if (key < _items[middle])
        high = middle - 1;
      else
      {
        index = middle;
        return true;
      }
    }
    index = high;
    return false;
  }
};

template <class Type>
class BTree
{
  using Node = BTreeNode<Type>;
  static constexpr int16_t Order = 40;
  static constexpr int32_t MaxHeight = 50;

  int16_t _order = Order;
  Node *_root = nullptr;

  template <class>
  friend class BTreeIterator;

public:
  constexpr BTree() = default;
  BTree(const BTree &) = delete;
  BTree &operator=(const BTree &) = delete;
  ~BTree() { delete _root; }

  int32_t Size() const { return _root ? _root->_size : 0; }
  const BTreeNode<Type> *GetRoot() const { return _root; }

  // Stores a copy of the item; false, with nothing added, when an equal item is stored.
  bool Insert(const Type &item)
  {
    if (!_root) _root = new Node(this, _order, true);
    if (_root->IsFull())
    {
      Node *root = new Node(this, _order, false);
      root->_children[0] = _root;
      root->_size = _root->_size;
      SplitChild(root, 0);
      _root = root;
    }
    Node *path[MaxHeight];
    int32_t depth = 0;
    Node *node = _root;
    int32_t index;
    for (;;)
    {
      if (node->Search(item, index)) return false;
      DiagAssert(depth < MaxHeight);
      path[depth++] = node;
      if (node->_leaf) break;
      int32_t child = index + 1;
      if (node->_children[child]->IsFull())
      {
        SplitChild(node, child);
        const Type &up = node->_items[child];
        // The item that moved up may be the key itself.
        if (!(item < up) && !(up < item)) return false;
        if (up < item) ++child;
      }
      node = node->_children[child];
    }
    for (int32_t i = node->_keyCount; i > index + 1; --i) node->_items[i] = std::move(node->_items[i - 1]);
    node->_items[index + 1] = item;
    ++node->_keyCount;
    for (int32_t i = 0; i < depth; ++i) ++path[i]->_size;
    return true;
  }

  // The stored item equal to the key, or null.
  Type *Find(const Type &key) const
  {
    Node *node = _root;
    while (node)
    {
      int32_t index;
      if (node->Search(key, index)) return &node->_items[index];
      if (node->_leaf) return nullptr;
      node = node->_children[index + 1];
    }
    return nullptr;
  }

  // The item at position rank in key order (0 is the smallest); null outside the items.
  Type *ItemAtRank(int32_t rank) const
  {
    Node *node = _root;
    if (!node || rank < 0 || rank >= node->_size) return nullptr;
    while (!node->_leaf)
    {
      int32_t j = 0;
      for (; j < node->_keyCount; ++j)
      {
        int32_t below = node->_children[j]->_size;
        if (below > rank) break;
        if (below == rank) return &node->_items[j];
        rank -= below + 1;
      }
      node = node->_children[j];
    }
    return rank < node->_keyCount ? &node->_items[rank] : nullptr;
  }

private:
  // Splits the full child i of the parent: its upper t - 1 items (and t children) move
  // to a new node, its middle item moves up into the parent at position i.
  void SplitChild(Node *parent, int32_t i)
  {
    int32_t t = _order;
    Node *child = parent->_children[i];
    Node *right = new Node(this, _order, child->_leaf);
    for (int32_t j = 0; j < t - 1; ++j)
    {
      right->_items[j] = std::move(child->_items[j + t]);
      child->_items[j + t] = Type();
    }
    if (!child->_leaf)
      for (int32_t j = 0; j < t; ++j)
      {
        right->_children[j] = child->_children[j + t];
        child->_children[j + t] = nullptr;
      }
    right->_keyCount = int16_t(t - 1);
    child->_keyCount = int16_t(t - 1);
    for (int32_t j = parent->_keyCount; j >= i + 1; --j) parent->_children[j + 1] = parent->_children[j];
    parent->_children[i + 1] = right;
    for (int32_t j = parent->_keyCount - 1; j >= i; --j) parent->_items[j + 1] = std::move(parent->_items[j]);
    parent->_items[i] = std::move(child->_items[t - 1]);
    child->_items[t - 1] = Type();
    ++parent->_keyCount;
    right->_size = right->_keyCount;
    if (!right->_leaf)
      for (int32_t j = 0; j <= right->_keyCount; ++j) right->_size += right->_children[j]->_size;
    child->_size -= right->_size + 1;
  }
};

// Walks a tree in key order. Each stack entry is a node and a position: in a leaf the
// item last returned, in an inner node the child being walked (whose item at the same
// position comes next when the walk climbs back).
template <class Type>
class BTreeIterator
{
  using Node = BTreeNode<Type>;
  struct Entry
  {
    Node *node;
    int16_t index;
  };

  const BTree<Type> &_tree;
  Entry _stack[50];
  int16_t _depth = 0;
  int32_t _rank = -1;

public:
  explicit BTreeIterator(const BTree<Type> &tree) : _tree(tree) { Reset(); }

  void Reset()
  {
    _depth = 0;
    _rank = -1;
    if (_tree._root) _stack[_depth++] = {_tree._root, -1};
  }

  // The rank of the item last returned, -1 before the first.
  int32_t GetRank() const { return _rank; }

  // Positions the walk so that the next Next returns the first item not less than key.
  void Seek(const Type &key)
  {
    _depth = 0;
    int32_t less = 0;
    Node *node = _tree._root;
    if (!node)
    {
      _rank = -1;
      return;
    }
    bool descendRight = false;
    while (node)
    {
      DiagAssert(_depth < 50);
      if (descendRight)
      {
        // Walking down the subtree left of a key found higher up, to its last item.
        _stack[_depth++] = {node, node->_keyCount};
        node = node->_leaf ? nullptr : node->_children[node->_keyCount];
        continue;
      }
      int32_t index;
      bool found = node->Search(key, index);
      int32_t position = found ? index : index + 1;
      _stack[_depth++] = {node, int16_t(position)};
      less += position;
      if (node->_leaf) break;
      for (int32_t j = 0; j < position; ++j) less += node->_children[j]->_size;
      if (found)
      {
        less += node->_children[position]->_size;
        descendRight = true;
      }
      node = node->_children[position];
    }
    --_stack[_depth - 1].index;
    _rank = less - 1;
  }

  // The next item in key order, null after the last one.
  Type *Next()
  {
    if (_depth == 0 || _rank + 1 >= _tree.Size()) return nullptr;
    ++_rank;
    Entry &top = _stack[_depth - 1];
    if (!top.node->_leaf)
    {
      ++top.index;
      Node *node = top.node->_children[top.index];
      for (;;)
      {
        DiagAssert(_depth < 50);
        _stack[_depth++] = {node, 0};
        if (node->_leaf) return &node->_items[0];
        node = node->_children[0];
      }
    }
    if (top.index + 1 < top.node->_keyCount)
    {
      ++top.index;
      return &top.node->_items[top.index];
    }
    while (--_depth > 0)
    {
      Entry &up = _stack[_depth - 1];
      if (up.index < up.node->_keyCount) return &up.node->_items[up.index];
    }
    return nullptr;
  }
};

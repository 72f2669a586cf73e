#pragma once

#include "base/Debugging/diag.hpp"

#include <cstdint>

// The node of an intrusive doubly linked list, embedded in every element; Id tells the
// nodes of one element apart when it sits in several lists. A node is unlinked when
// both links are null.
template <int Id = 0>
class TLinkBidir
{
public:
  TLinkBidir *prev = nullptr;
  TLinkBidir *next = nullptr;

  TLinkBidir() = default;
  // A copied element is not in its source's lists.
  TLinkBidir(const TLinkBidir &) {}
  TLinkBidir &operator=(const TLinkBidir &) { return *this; }

  bool IsInList() const { return prev != nullptr; }

  // Joins the neighbours and clears both links.
  void Unlink()
  {
    DiagAssert(prev);
    DiagAssert(next);
    prev->next = next;
    next->prev = prev;
    prev = nullptr;
    next = nullptr;
  }
  // Leaves a fully unlinked node alone.
  void UnlinkIfLinked()
  {
    if (!prev && !next) return;
    DiagAssert(prev);
    DiagAssert(next);
    Unlink();
  }
};

// A list of elements that embed a Base node. The list is itself a node, the sentinel:
// its next is the first element's node and its prev the last one's, both the sentinel
// itself while the list is empty.
template <class Type, class Base = TLinkBidir<0>>
class TListBidir : public Base
{
  int32_t _count = 0;

  static Base *NodeOf(Type *element) { return static_cast<Base *>(element); }
  static Type *ElementOf(Base *node) { return static_cast<Type *>(node); }

public:
  TListBidir()
  {
    Base::prev = this;
    Base::next = this;
  }
  TListBidir(const TListBidir &) = delete;
  TListBidir &operator=(const TListBidir &) = delete;
  // Unlinks the elements still in the list; they are not deleted.
  ~TListBidir()
  {
    Clear();
    DiagAssert(Base::prev==this);
    DiagAssert(Base::next==this);
    Base::prev = nullptr;
    Base::next = nullptr;
  }

  int32_t Size() const { return _count; }

  // Links an element that is in no list of this kind after the last element.
  void Insert(Type *element)
  {
    DiagAssert(!element->Base::prev);
    DiagAssert(!element->Base::next);
    Base *node = NodeOf(element);
    node->prev = Base::prev;
    node->next = this;
    Base::prev->next = node;
    Base::prev = node;
    ++_count;
  }
  // Links the element just before the item, which is in this list.
  void InsertBefore(Type *element, Type *item)
  {
    DiagAssert(!element->Base::prev);
    DiagAssert(!element->Base::next);
    Base *node = NodeOf(element);
    Base *at = NodeOf(item);
    node->prev = at->prev;
    node->next = at;
    at->prev->next = node;
    at->prev = node;
    ++_count;
  }
  // Unlinks an element of this list.
  void Delete(Type *element)
  {
    NodeOf(element)->Unlink();
    --_count;
  }

  Type *First()
  {
    if (Base::next == this) return nullptr;
    DiagAssert(Base::next);
    return ElementOf(Base::next);
  }
  Type *Last()
  {
    if (Base::prev == this) return nullptr;
    return ElementOf(Base::prev);
  }
  // The element after the item, null after the last one.
  Type *Next(Type *item)
  {
    DiagAssert(item->Base::next);
    DiagAssert(item->Base::next!=const_cast<Type *>(item));
    Base *next = NodeOf(item)->next;
    return next == this ? nullptr : ElementOf(next);
  }
  // True while the node is an element's, not the sentinel.
  bool NotEnd(const Base *node) const { return node != this; }

  // Unlinks every element from the front.
  void Clear()
  {
    while (Base::next != this) Base::next->Unlink();
    _count = 0;
  }
};

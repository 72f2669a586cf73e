// The calculator language compiled: CLexTree parses a program text into a tree of
// expression nodes (priority insertion), folds its constant parts and evaluates it in
// single precision over 26 variables and six special variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CLexTree
{
public:
  // Deeper trees do not compile, so that neither compiling nor running nor destroying a
  // tree can exhaust the stack; the same bound holds for nested parentheses.
  static constexpr int32_t MaxDepth = 4096;
  // A run stops after this many loop steps (of all its loops together) and fails.
  static constexpr int64_t MaxLoopSteps = 10000000;

  // The special variables, in the order of their slot pairs.
  enum Special : int32_t
  {
    SpecialVx,
    SpecialVy,
    SpecialVz,
    SpecialTu,
    SpecialTv,
    SpecialWeight,
    SpecialCount
  };

  // The node base: a fixed number of child slots (filled in order) and a binding
  // priority (higher binds tighter). The tree's arena holds the nodes: they are never
  // deleted one by one, the arena lets them all go at once.
  class GeneralOp
  {
  public:
    enum Kind : uint8_t
    {
      KindOther,
      KindNumber,
      KindVariable
    };
    GeneralOp(int32_t slots, int32_t priority, Kind kind = KindOther) : _slots(slots), _priority(priority), _kind(kind) {}
    // Evaluates into out and returns it; null out asks for the node's assignable slot.
    // With fold set, constant children are replaced by numbers and the value is given
    // only when the node is constant; nothing with an effect runs. Null: no value.
    virtual float *Evaluate(float *out, bool fold) = 0;
    virtual ~GeneralOp() = default;
    GeneralOp(const GeneralOp &) = delete;
    GeneralOp &operator=(const GeneralOp &) = delete;

    GeneralOp *_children[3] = {};
    int32_t _slots;
    int32_t _priority;
    Kind _kind;
  };
  class Number;
  class Varible;
  class SpecialVarible;
  class UnOp;
  class BinOp;
  class Assign;
  class Command;
  class Iff;
  class While;
  class Repeat;
  class For;

  CLexTree() = default;
  ~CLexTree();
  // Nodes refer to this tree's slots by address.
  CLexTree(const CLexTree &) = delete;
  CLexTree &operator=(const CLexTree &) = delete;

  // Builds the tree of the text (the old one is destroyed first; the variables keep
  // their values). On failure the root is null and position, when given, is the count
  // of characters consumed when parsing stopped; on success the end of the text.
  [[nodiscard]] bool Compile(const char *text, int32_t *position = nullptr);
  // Evaluates the tree once; false when there is none, when it yields no value or when
  // the run reached the loop-step cap.
  [[nodiscard]] bool Run(float &result);
  bool HasTree() const { return _root != nullptr; }
  // Whether the last run stopped at the loop-step cap.
  bool StoppedAtLoopCap() const { return _stopped; }
  // A lower cap, for the fuzz target that runs arbitrary programs.
  void SetLoopCap(int64_t cap) { _loopCap = cap; }
  // The nodes of the tree (counted without recursion).
  int32_t CountNodes() const;

  // The 26 variables A to Z (index 0 is A).
  float &Variable(int32_t index) { return _variables[index]; }
  // Reading a special variable gives its input slot, assigning writes its output slot.
  float &SpecialInput(int32_t which) { return _special[which][0]; }
  float &SpecialOutput(int32_t which) { return _special[which][1]; }
  void SetSpecial(int32_t which, float value) { _special[which][0] = _special[which][1] = value; }

private:
  class Parser;

  // Blocks of node storage, kept from one compile to the next.
  class NodeArena
  {
  public:
    void *Allocate(size_t size);
    // Every node allocated so far is gone.
    void Reset() { _block = 0, _used = 0; }

  private:
    static constexpr size_t BlockSize = 16384;
    std::vector<std::unique_ptr<std::byte[]>> _blocks;
    size_t _block = 0;
    size_t _used = 0;
  };
  // One node of a right spine while a text is parsed (see the parser).
  struct SpineEntry
  {
    GeneralOp *node;
    int32_t prefixMax;
    int32_t off;
  };

  template <class Node, class... Args>
  Node *NewNode(Args &&...args)
  {
    return new (_arena.Allocate(sizeof(Node))) Node(static_cast<Args &&>(args)...);
  }

  NodeArena _arena;
  // The spines of the expressions being parsed, one after the other (nested ones last),
  // kept from one compile to the next.
  std::vector<SpineEntry> _spines;
  GeneralOp *_root = nullptr;
  float _special[SpecialCount][2] = {};
  float _variables[26] = {};
  // The state of a run, which the loops count in.
  int64_t _loopSteps = 0;
  int64_t _loopCap = MaxLoopSteps;
  bool _stopped = false;
};

// The script manager's tree rules without windows: the list rebuilt from the tree on
// OK, where a dragged item lands, and the description an "About script" shows. The
// dialog's tree control implements IScriptTree; tests use a tree in memory.
#pragma once

#include "shell/script/scriptMenuItem.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class IScriptTree
{
public:
  // An item of the tree; NoItem stands for the root above the top level.
  using Item = uintptr_t;
  static constexpr Item NoItem = 0;

  virtual Item Parent(Item item) = 0;
  // The first item of the top level for NoItem.
  virtual Item FirstChild(Item item) = 0;
  virtual Item NextSibling(Item item) = 0;
  virtual bool IsExpanded(Item item) = 0;
  virtual std::string Label(Item item) = 0;
  // The record a script or separator carries; null for a folder.
  virtual const ScriptMenuItem *Record(Item item) = 0;

protected:
  ~IScriptTree() = default;
};

namespace ScriptMenu
{
// The list in the tree's depth-first order. An item with a record or children gives a
// record (its own, or a new one for a folder) named by its label, with 0x08 set when it
// has children and 0x10 when it is the last of its level (both recomputed); a folder
// without children is left out, and so is the level's end mark it would have carried.
ScriptMenuList ListFromTree(IScriptTree &tree);

// Where a dropped item goes: nowhere, as the first child of the parent, or after the
// sibling in the parent.
struct DropPlace
{
  enum Kind
  {
    None,
    FirstChild,
    After
  } kind = None;
  IScriptTree::Item parent = IScriptTree::NoItem;
  IScriptTree::Item after = IScriptTree::NoItem;
};
// The target is the item under the mouse, or its parent with Ctrl held. A drop onto the
// dragged item or one of its descendants does nothing; onto a folder that is expanded or
// empty the item becomes its first child; else it goes after the target.
DropPlace ChooseDrop(IScriptTree &tree, IScriptTree::Item dragged, IScriptTree::Item underMouse, bool ctrl);

// The leading comment of a script: after leading white space, the text between "/*" and
// the closing "*/" (to the end when it is not closed); nothing when the script does not
// start with a comment.
std::optional<std::string> Description(std::string_view script);
// The command line that opens a script in the script editor program: both paths in
// double quotes, so that blanks in either never split them.
std::string EditCommandLine(const std::string &editor, const std::string &script);
// The title of the description box: the text after the path's last backslash.
std::string DescriptionTitle(const std::string &path);
} // namespace ScriptMenu

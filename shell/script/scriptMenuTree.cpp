// The script manager's tree rules: the list from the tree, drops, descriptions.
#include "shell/script/scriptMenuTree.hpp"

#include <vector>

namespace
{
struct Node
{
  IScriptTree::Item item;
  int32_t parent; // index of the parent's node, -1 at the top level
  const ScriptMenuItem *record;
  int32_t keptChildren = 0;
  int32_t lastKeptChild = -1;
  bool kept = false;
};
} // namespace

ScriptMenuList ScriptMenu::ListFromTree(IScriptTree &tree)
{
  // The items in depth-first order, walked by the tree's own links (a stored list nests
  // as deep as it likes, so no call per level).
  std::vector<Node> nodes;
  IScriptTree::Item item = tree.FirstChild(IScriptTree::NoItem);
  int32_t parent = -1;
  while (item != IScriptTree::NoItem)
  {
    nodes.push_back({item, parent, tree.Record(item)});
    int32_t at = int32_t(nodes.size()) - 1;
    if (IScriptTree::Item child = tree.FirstChild(item); child != IScriptTree::NoItem)
    {
      item = child;
      parent = at;
      continue;
    }
    item = IScriptTree::NoItem;
    for (int32_t up = at; up >= 0; up = nodes[size_t(up)].parent)
      if (IScriptTree::Item next = tree.NextSibling(nodes[size_t(up)].item); next != IScriptTree::NoItem)
      {
        item = next;
        parent = nodes[size_t(up)].parent;
        break;
      }
  }

  // Children come after their parent, so going backwards settles every child before its
  // folder: a folder is kept only with kept content, and the level's end mark goes to
  // the last item kept, so that a dropped folder never leaves a level open.
  int32_t topLastKept = -1;
  for (int32_t i = int32_t(nodes.size()) - 1; i >= 0; --i)
  {
    Node &node = nodes[size_t(i)];
    node.kept = node.record || node.keptChildren > 0;
    if (!node.kept)
      continue;
    int32_t &last = node.parent < 0 ? topLastKept : nodes[size_t(node.parent)].lastKeptChild;
    if (last < 0)
      last = i;
    if (node.parent >= 0)
      ++nodes[size_t(node.parent)].keptChildren;
  }

  ScriptMenuList list;
  for (int32_t i = 0; i < int32_t(nodes.size()); ++i)
  {
    const Node &node = nodes[size_t(i)];
    if (!node.kept)
      continue;
    ScriptMenuItem record = node.record ? *node.record : ScriptMenuItem{};
    record.name = tree.Label(node.item);
    record.flags &= ~(ScriptMenuItem::Folder | ScriptMenuItem::LastInLevel);
    if (node.keptChildren > 0)
      record.flags |= ScriptMenuItem::Folder;
    int32_t last = node.parent < 0 ? topLastKept : nodes[size_t(node.parent)].lastKeptChild;
    if (last == i)
      record.flags |= ScriptMenuItem::LastInLevel;
    list.push_back(std::move(record));
  }
  return list;
}

ScriptMenu::DropPlace ScriptMenu::ChooseDrop(IScriptTree &tree, IScriptTree::Item dragged, IScriptTree::Item underMouse,
                                             bool ctrl)
{
  DropPlace place;
  if (dragged == IScriptTree::NoItem || underMouse == IScriptTree::NoItem)
    return place;
  IScriptTree::Item target = ctrl ? tree.Parent(underMouse) : underMouse;
  for (IScriptTree::Item up = target; up != IScriptTree::NoItem; up = tree.Parent(up))
    if (up == dragged)
      return place;
  // With Ctrl on a top-level item the target is the top level itself, always open.
  bool folder = target == IScriptTree::NoItem || !tree.Record(target);
  if (folder && (target == IScriptTree::NoItem || tree.IsExpanded(target) ||
                 tree.FirstChild(target) == IScriptTree::NoItem))
  {
    place.kind = DropPlace::FirstChild;
    place.parent = target;
    return place;
  }
  place.kind = DropPlace::After;
  place.parent = tree.Parent(target);
  place.after = target;
  return place;
}

std::optional<std::string> ScriptMenu::Description(std::string_view script)
{
  size_t start = 0;
  while (start < script.size() && (script[start] == ' ' || (script[start] >= '\t' && script[start] <= '\r')))
    ++start;
  if (script.substr(start, 2) != "/*")
    return std::nullopt;
  start += 2;
  size_t end = script.find("*/", start);
  if (end == std::string_view::npos)
    end = script.size();
  return std::string(script.substr(start, end - start));
}

std::string ScriptMenu::DescriptionTitle(const std::string &path)
{
  size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ScriptMenu::EditCommandLine(const std::string &editor, const std::string &script)
{
  return "\"" + editor + "\" \"" + script + "\"";
}

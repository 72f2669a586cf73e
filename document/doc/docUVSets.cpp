// The document's UV-set popup: adding, deleting, renumbering and activating the active
// level's texture coordinate sets, each one undoable step.
#include "document/doc/docCore.hpp"

#include "base/Strings/stringRes.hpp"
#include "document/handlers/uvSetCommands.hpp"
#include "model/lodObject.hpp"
#include "model/uvSet.hpp"

#include <cstdio>
#include <string>

namespace
{
constexpr int32_t SelectUVSetId = 10109, AddUVSetId = 10112, DeleteUVSetId = 10113, ChangeUVSetIdId = 10114,
                  NewUVSetIdPrompt = 462;

// The string-table text is the printf format, so its placeholders must match the values in number
// and type; callers cast to int for that reason. Text beyond 511 characters is cut off.
template <class... Values>
std::string Format(int32_t stringId, Values... values)
{
  char text[512];
  std::snprintf(text, sizeof text, GStringRes.Get(stringId), values...);
  return text;
}

// A whole integer ("%d" and nothing but blanks after it) of 0 or more.
bool ReadSetId(const std::string &text, int32_t &id)
{
  int value = -1, end = 0;
  // %n doesn't count in sscanf's result, so 1 means that the number was read, and end tells how
  // far the scan came. "7 " gives 7 with end 2, the whole text; "7a" stops at 1 of 2 and is
  // refused, as are "-1" and an empty text.
  if (std::sscanf(text.c_str(), "%d %n", &value, &end) != 1 || size_t(end) != text.size() || value < 0) return false;
  id = value;
  return true;
}
} // namespace

void DocumentCore::AddUVSet()
{
  if (!_lodObject->Active()) return;
  RunAction(AddUVSetId, new CIAddUVSet());
  RefreshViews();
}

void DocumentCore::DeleteActiveUVSet()
{
  ObjectData *level = _lodObject->Active();
  const UVSet *active = level ? level->GetActiveUVSet() : nullptr;
  // The set with id 0 can't be deleted, so a level with only that one is left alone.
  if (!active || active->GetId() == 0) return;
  RunNamedAction(Format(DeleteUVSetId, int(active->GetId())).c_str(), new CIDeleteUVSet(active->GetId()));
  RefreshViews();
}

void DocumentCore::ChangeUVSetId()
{
  ObjectData *level = _lodObject->Active();
  const UVSet *active = level ? level->GetActiveUVSet() : nullptr;
  if (!active || !_services.host) return;
  int32_t oldId = active->GetId(), newId = -1;
  std::string text = std::to_string(oldId);
  // Asks again until the text is a valid id or the user cancels. The text is kept between rounds,
  // so a refused entry comes back to be corrected.
  do
  {
    if (!_services.host->InputText(GStringRes.Get(NewUVSetIdPrompt), text)) return;
  } while (!ReadSetId(text, newId));
  RunNamedAction(Format(ChangeUVSetIdId, int(oldId), int(newId)).c_str(), new CIChangeUVSetID(newId));
  RequestViewerUpdate();
  RefreshViews();
}

bool DocumentCore::ActivateUVSet(int32_t n)
{
  ObjectData *level = _lodObject->Active();
  if (!level) return false;
  // The sets are sorted before n is used, so n counts in sorted order and not in the order the
  // sets were added.
  level->SortUVSets();
  if (n < 0 || n >= level->NUVSets()) return false;
  // The command gets the set's id and not its position. With sets 0, 2 and 5, n = 1 activates set
  // 2.
  int32_t id = level->GetUVSetAt(n)->GetId();
  RunNamedAction(Format(SelectUVSetId, int(id)).c_str(), new CISetActiveUVSet(id));
  RequestViewerUpdate();
  RefreshViews();
  return true;
}

// Looking up message-map entries from a class's table towards its bases.
#include "classlib/messageMap.hpp"

const MessageEntry *FindMessageEntry(const MessageMap *map, UINT message, UINT code, UINT id)
{
  for (; map; map = map->base ? map->base() : nullptr)
  {
    for (const MessageEntry *entry = map->entries; entry->sig != MsgSig::End; ++entry)
    {
      if (entry->message != message || entry->code != code)
        continue;
      // Window-message entries carry no id range; command and notification entries match
      // their range.
      if (entry->firstId == 0 && entry->lastId == 0 && message != WM_COMMAND && message != WM_NOTIFY)
        return entry;
      if (id >= entry->firstId && id <= entry->lastId)
        return entry;
    }
  }
  return nullptr;
}

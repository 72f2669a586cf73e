// The script menu's records: their stored form, ids and lookup.
#include "shell/script/scriptMenuItem.hpp"

#include "base/Common/pathname.hpp"

#include <algorithm>
#include <cstring>

namespace
{
// A text is cut at its first zero and at the reader's limit, so that every record
// written reads back.
void PutText(std::vector<uint8_t> &out, const std::string &text)
{
  size_t length = std::min({text.size(), text.find('\0'), ScriptMenu::MaxText});
  out.insert(out.end(), text.begin(), text.begin() + ptrdiff_t(length));
  out.push_back(0);
}

void PutU32(std::vector<uint8_t> &out, uint32_t value)
{
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(uint8_t(value >> shift));
}

// Reads the stored value front to back; every read fails once the bytes run out or a
// text has no end within its limit.
class Reader
{
  const uint8_t *_at;
  const uint8_t *_end;

public:
  Reader(const uint8_t *data, size_t size) : _at(data), _end(data + size) {}
  bool AtEnd() const { return _at == _end; }

  bool Text(std::string &text)
  {
    size_t room = std::min(size_t(_end - _at), ScriptMenu::MaxText + 1);
    const void *zero = std::memchr(_at, 0, room);
    if (!zero)
      return false;
    const uint8_t *stop = static_cast<const uint8_t *>(zero);
    text.assign(reinterpret_cast<const char *>(_at), size_t(stop - _at));
    _at = stop + 1;
    return true;
  }

  bool U32(uint32_t &value)
  {
    if (_end - _at < 4)
      return false;
    value = uint32_t(_at[0]) | uint32_t(_at[1]) << 8 | uint32_t(_at[2]) << 16 | uint32_t(_at[3]) << 24;
    _at += 4;
    return true;
  }
};

bool IsCommandEntry(const ScriptMenuItem &item) { return !item.IsFolder() && !item.IsSeparator(); }
} // namespace

std::vector<uint8_t> ScriptMenu::Encode(const ScriptMenuList &list)
{
  std::vector<uint8_t> out;
  for (const ScriptMenuItem &item : list)
  {
    PutText(out, item.name);
    PutText(out, item.path);
    PutU32(out, item.flags);
    PutU32(out, uint32_t(item.id));
    PutText(out, item.commandLine);
    if (item.flags & ScriptMenuItem::InputFile)
      PutText(out, item.inputPrompt);
    if (item.flags & ScriptMenuItem::LogOutput)
      PutText(out, item.outputPrompt);
  }
  return out;
}

ScriptMenuList ScriptMenu::Decode(const uint8_t *data, size_t size)
{
  ScriptMenuList list;
  Reader in(data, size);
  while (!in.AtEnd())
  {
    ScriptMenuItem item;
    std::string path;
    uint32_t id = 0;
    if (!in.Text(item.name) || !in.Text(path) || !in.U32(item.flags) || !in.U32(id) || !in.Text(item.commandLine))
      break;
    if ((item.flags & ScriptMenuItem::InputFile) && !in.Text(item.inputPrompt))
      break;
    if ((item.flags & ScriptMenuItem::LogOutput) && !in.Text(item.outputPrompt))
      break;
    item.id = int32_t(id);
    item.path = path;
    if (!path.empty())
    {
      // A resolved path too long to be read back is kept as stored, so that a save never
      // writes a record the next start cannot read.
      std::string full = static_cast<const char *>(Pathname(path.c_str()));
      if (full.size() <= MaxText)
        item.path = std::move(full);
    }
    list.push_back(std::move(item));
  }
  return list;
}

void ScriptMenu::AssignIds(ScriptMenuList &list)
{
  std::vector<int32_t> taken;
  for (const ScriptMenuItem &item : list)
    if (item.id >= 0)
      taken.push_back(item.id);
  std::sort(taken.begin(), taken.end());
  // The candidate only grows, so one pass over the sorted ids finds every free one.
  int32_t candidate = 0;
  size_t next = 0;
  for (ScriptMenuItem &item : list)
  {
    if (item.id >= 0 || !IsCommandEntry(item))
      continue;
    while (next < taken.size() && taken[next] <= candidate)
    {
      if (taken[next] == candidate)
        ++candidate;
      ++next;
    }
    item.id = candidate++;
  }
}

const ScriptMenuItem *ScriptMenu::FindByCommand(const ScriptMenuList &list, int32_t command, int32_t base)
{
  for (const ScriptMenuItem &item : list)
    if (IsCommandEntry(item) && item.id >= 0 && int64_t(item.id) + base == command)
      return &item;
  return nullptr;
}

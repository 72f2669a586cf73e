// Renaming texture and material names by mask.
#include "tools/props/massRename.hpp"

#include "model/objectData.hpp"
#include "tools/props/setFaceProp.hpp"

#include "base/Strings/asciiCase.hpp"

#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace
{
bool IsWild(char ch) { return ch == '*' || ch == '?'; }

size_t PieceLength(const char *text)
{
  size_t n = 0;
  while (text[n] && !IsWild(text[n])) ++n;
  return n;
}

bool SameIgnoringCase(const char *a, const char *b, size_t n)
{
  for (size_t i = 0; i < n; ++i)
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  return true;
}
} // namespace

std::string RenameByMask(const char *name, const char *mask, const char *replacement)
{
  const size_t length = std::strlen(name);
  std::string out;
  out.reserve(length + std::strlen(replacement) + 10);
  size_t n = 0;
  const char *m = mask, *r = replacement;
  for (;;)
  {
    if (*m == '*')
    {
      ++m;
      size_t piece = PieceLength(m), found = length;
      if (piece > 0)
      {
        const char *at = nullptr;
        for (size_t i = n; i < length && !at; ++i)
          if (ToLowerAscii(name[i]) == ToLowerAscii(*m)) at = name + i;
        if (!at || size_t(name + length - at) < piece || !SameIgnoringCase(at, m, piece)) return name;
        found = size_t(at - name);
      }
      if (*r == '*')
      {
        out.append(name + n, found - n);
        ++r;
      }
      n = found;
    }
    else if (*m == '?')
    {
      if (n >= length) return name;
      out += name[n++];
      ++m;
      if (*r == '?')
        ++r;
      else if (*r == '*')
      {
        if (*m != '?') ++r;
      }
      else
        return name;
    }
    else
    {
      size_t piece = PieceLength(m);
      if (length - n < piece || !SameIgnoringCase(name + n, m, piece)) return name;
      n += piece;
      m += piece;
      if (*m == 0 && n != length) return name;
      size_t copied = PieceLength(r);
      out.append(r, copied);
      r += copied;
      if (*r == 0 || *m == 0) return out;
    }
  }
}

CIMassRenameTextures::CIMassRenameTextures(const char *mask, const char *replacement, bool allLevels)
  : _mask(mask ? mask : ""), _replacement(replacement ? replacement : ""), _allLevels(allLevels)
{
  _recordable = false;
}

int32_t CIMassRenameTextures::Execute(LODObject *model)
{
  // Faces share few names, and banked names are equal exactly when they share their
  // block: each distinct name is matched once and the faces take the banked result
  // without looking it up again. The entry holds the old name too, so that its block
  // cannot be freed and reused by another name while the map keys on it.
  struct Entry
  {
    LockedRString from, to;
  };
  std::unordered_map<const void *, Entry> renamed;
  auto rename = [&](LockedRString &name) {
    auto [it, added] = renamed.try_emplace(name.GetRef());
    if (added)
    {
      const char *text = name.Data() ? name.Data() : "";
      it->second = {name, LockedRString(RenameByMask(text, _mask.Data(), _replacement.Data()).c_str())};
    }
    if (name != it->second.to) name = it->second.to;
  };
  for (int32_t l = 0; l < model->NLevels(); ++l)
  {
    ObjectData *level = model->Level(l);
    if (!_allLevels && level != model->Active()) continue;
    for (int32_t f = 0; f < level->NFaces(); ++f)
    {
      FaceRecord &face = level->Face(f);
      rename(face.texture);
      rename(face.material);
    }
  }
  RaiseTextureNamesChanged();
  return 0;
}

void CollectFaceNames(LODObject &model, const std::atomic<bool> &stop,
                      const std::function<void(const std::string &name)> &found)
{
  // Faces share few banked names, and equal banked names share their block: a block seen
  // before costs no text compare. The held block's text is read in place, as nothing
  // changes the model while this runs.
  std::unordered_set<const void *> seenBlocks;
  std::unordered_set<std::string> seenNames;
  auto look = [&](const LockedRString &name) {
    if (!name.GetRef() || !seenBlocks.insert(name.GetRef()).second) return;
    const char *text = name.Data();
    if (!text || !*text) return;
    std::string key = text;
    for (char &c : key) c = ToLowerAscii(c);
    if (seenNames.insert(std::move(key)).second) found(text);
  };
  for (int32_t l = 0; l < model.NLevels(); ++l)
  {
    const ObjectData *level = model.Level(l);
    for (int32_t f = 0; f < level->NFaces(); ++f)
    {
      if (stop.load(std::memory_order_relaxed)) return;
      const FaceRecord &face = level->Face(f);
      look(face.texture);
      look(face.material);
    }
  }
}

// Renaming texture and material names by mask.
#include "tools/props/massRename.hpp"

#include "model/objectData.hpp"
#include "tools/props/setFaceProp.hpp"

#include <cctype>
#include <cstring>
#include <unordered_map>

namespace
{
bool IsWild(char ch) { return ch == '*' || ch == '?'; }

size_t PieceLength(const char *text)
{
  size_t n = 0;
  while (text[n] && !IsWild(text[n])) ++n;
  return n;
}

char Upper(char ch) { return char(std::toupper(uint8_t(ch))); }

bool SameIgnoringCase(const char *a, const char *b, size_t n)
{
  for (size_t i = 0; i < n; ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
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
          if (Upper(name[i]) == Upper(*m)) at = name + i;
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

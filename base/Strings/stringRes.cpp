/*
 * Looks up program texts by id and formats with them. Get answers from the tree when it can;
 * otherwise it loads through the virtual LoadText and inserts an exact-size copy that the cache
 * owns.
 */
#include "base/Strings/stringRes.hpp"

#include "platform/resourceString.hpp"

#include <cstring>
#include <memory>

constinit CStringRes GStringRes;

CStringRes::~CStringRes()
{
  // An Item does not free its text itself, so the walk must do it while the tree still stands.
  BTreeIterator<Item> walk(_cache);
  while (Item *item = walk.Next()) delete[] item->text;
}

int32_t CStringRes::LoadText(uint32_t id, char *buffer, int32_t size)
{
  return Platform::LoadResourceString(_module, id, buffer, size);
}

const char *CStringRes::Get(int id)
{
  Item key;
  key.id = uint32_t(id);
  if (Item *cached = _cache.Find(key)) return cached->text;

  // A text that fills the buffer may have been cut: load again into twice the room.
  // String-table texts are shorter than 64 K characters, which bounds the doubling.
  constexpr int32_t MaxSize = 1 << 17;
  char local[256];
  std::unique_ptr<char[]> heap;
  char *buffer = local;
  int32_t size = int32_t(sizeof(local));
  int32_t length = LoadText(key.id, buffer, size);
  // With 256 bytes, a length of 255 leads to a second load into 512.
  while (length == size - 1 && size < MaxSize)
  {
    size *= 2;
    heap.reset(new char[size_t(size)]);
    buffer = heap.get();
    length = LoadText(key.id, buffer, size);
  }
  // A negative length from a loader is treated as an empty text, which keeps the allocation size
  // valid.
  if (length < 0) length = 0;
  key.text = new char[size_t(length) + 1];
  std::memcpy(key.text, buffer, size_t(length));
  key.text[length] = 0;
  _cache.Insert(key);
  return key.text;
}

CString FormatResourceStringV(uint32_t id, va_list args)
{
  CString format;
  format.LoadString(id);
  CString text;
  text.FormatV(format, args);
  return text;
}

CString FormatResourceString(uint32_t id, ...)
{
  va_list args;
  va_start(args, id);
  CString text = FormatResourceStringV(id, args);
  va_end(args);
  return text;
}

#pragma once

#include "base/BTree/bTree.hpp"
#include "base/Strings/cString.hpp"

#include <cstdarg>
#include <cstdint>

// A source of resources addressed by an id.
template <class Resource, class Id>
class IResourceContainer
{
public:
  virtual Resource Get(Id id) = 0;
  virtual ~IResourceContainer() = default;
};

// The texts of the program's string table, loaded once per id and kept until the
// process ends, so that callers may hold the text pointers. An id the table does not
// hold gives the empty text, which is kept like any other.
class CStringRes : public IResourceContainer<const char *, int>
{
  struct Item
  {
    uint32_t id = 0;
    char *text = nullptr;
    bool operator<(const Item &other) const { return id < other.id; }
  };

  BTree<Item> _cache;
  void *_module = nullptr;

public:
  constexpr CStringRes() = default;
  ~CStringRes() override;
  CStringRes(const CStringRes &) = delete;
  CStringRes &operator=(const CStringRes &) = delete;

  const char *Get(int id) override;

  // The module whose table is read; null, the default, reads the program's own.
  void SetModule(void *module) { _module = module; }

protected:
  // Loads the text of the id into the buffer as the platform's string-table loader does:
  // at most size - 1 characters, returns how many were copied.
  virtual int32_t LoadText(uint32_t id, char *buffer, int32_t size);
};

// The process-wide cache every part of the program reads its texts through.
extern constinit CStringRes GStringRes;

// The string-table text of the id, loaded afresh, used as the printf format of the
// arguments.
CString FormatResourceString(uint32_t id, ...);
CString FormatResourceStringV(uint32_t id, va_list args);

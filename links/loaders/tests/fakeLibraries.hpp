// Fake outside libraries for the loader tests: each a name and a table of entry points;
// loading one records its path, releasing it is counted.
#pragma once

#include "links/loaders/outsideLibrary.hpp"

#include <cstring>
#include <map>
#include <string>
#include <vector>

// Replaces the system's loader with a list of made-up libraries while a FakeLibraries object
// lives. Its constructor installs a table of static functions that reach the object through
// Self(), so two must not live at once; the destructor puts the system's loader back and frees the
// libraries. A module handle is the FakeLibrary pointer itself, which Find and Release cast back.
struct FakeLibrary {
  std::string path; // the full path it loads from
  std::map<std::string, void*> entries;
  int loads = 0;
  int releases = 0;
};

class FakeLibraries {
public:
  FakeLibraries() {
    Self() = this;
    OutsideLibrary::SetOps(&ops);
  }
  ~FakeLibraries() {
    OutsideLibrary::SetOps(nullptr);
    Self() = nullptr;
    for (FakeLibrary* l : libraries) delete l;
  }
  FakeLibrary& Add(const std::string& path) {
    // Held by pointer, so references and module handles stay valid when the vector grows.
    libraries.push_back(new FakeLibrary{path, {}, 0, 0});
    return *libraries.back();
  }
  int Loaded() const {
    int n = 0;
    for (FakeLibrary* l : libraries) n += l->loads - l->releases;
    return n;
  }
  std::vector<std::string> asked;
  std::vector<FakeLibrary*> libraries;

private:
  static FakeLibraries*& Self() {
    static FakeLibraries* self = nullptr;
    return self;
  }
  static void* Load(const char* path) {
    // Noted before the search, so failed loads are recorded too.
    Self()->asked.push_back(path);
    for (FakeLibrary* l : Self()->libraries)
      if (l->path == path) {
        ++l->loads;
        return l;
      }
    return nullptr;
  }
  static void* Find(void* module, const char* name) {
    auto* l = static_cast<FakeLibrary*>(module);
    auto it = l->entries.find(name);
    return it == l->entries.end() ? nullptr : it->second;
  }
  static void Release(void* module) { ++static_cast<FakeLibrary*>(module)->releases; }
  static uint32_t Error() { return 126; }
  OutsideLibrary::Ops ops{Load, Find, Release, Error};

public:
  FakeLibraries(const FakeLibraries&) = delete;
  FakeLibraries& operator=(const FakeLibraries&) = delete;
};

template <class F>
void* Entry(F f) {
  return reinterpret_cast<void*>(f);
}

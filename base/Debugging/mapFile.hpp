#pragma once

#include "base/Containers/autoArray.hpp"
#include "base/Memory/memAllocGlobal.hpp"
#include "base/Strings/bString.hpp"
#include "platform/crashSupport.hpp"

#include <cstdint>

// Names the addresses of a call stack from the linker's map file that ships beside the
// program ("<program>.map"). The list of public symbols is read once, sorted by
// address, and searched by interpolation; decorated names are shown in readable form.
//
// Addresses are 64-bit: the map's "Rva+Base" column holds the address the linker
// planned, which for the 64-bit program does not fit 32 bits.

struct MapSymbol
{
  BString<512> name;        // decorated, as in the map file
  int32_t section = 0;      // from 1
  uint64_t physAddress = 0; // "Rva+Base", corrected by the load offset
  uint32_t offset = 0;      // offset in the section: the logical address
};

// The platform's undecorator of names (Platform::FindSymbolUnDecorator), set at start-up
// (step 56 of base/Common/startupStep.hpp) when the platform has one; the
// "?name@scope@@" names are then undecorated by it.
extern Platform::UnDecorateFunction GUnDecorateSymbolName;

// Writes the readable form of a decorated name into out (at most 255 characters) and
// returns the position in the name after the part it read. Names of this compiler
// ("_Z...") are demangled by the C++ run time; names of the "?name@scope@@..." form go to
// the platform's undecorator when there is one and to a small reader of its own
// otherwise; other names are copied as they are.
const char *UnDecorateName(char out[256], const char *decorated);

class MapFile
{
public:
  // Which field the searches compare or return.
  enum class Field
  {
    Section,
    Address,
    Offset
  };

  MapFile();
  MapFile(const MapFile &) = delete;
  MapFile &operator=(const MapFile &) = delete;

  // Reads the map of the program named by the process command line, once per run.
  void Load();
  // The same for a given command line (its program path names the map file).
  void LoadFor(const char *commandLine);

  // The symbol with the highest address not above the given one; null when none.
  const MapSymbol *FindSymbol(uint64_t address) const;
  uint64_t FunctionStart(uint64_t address) const;
  // Readable name of FindSymbol, "???" when none; its address goes to start (0 for none).
  const char *NameAt(uint64_t address, uint64_t *start = nullptr) const;
  // Readable name of the symbol that holds a logical address (offset in a section).
  const char *NameByOffset(uint64_t offset, uint64_t *start = nullptr) const;
  // Moves every symbol by the difference between where the code is and where the
  // linker planned it.
  void ApplyOffset(int64_t difference);
  // The map's address of the crash reporter's KnownFunctionAddress, 0 when absent.
  uint64_t KnownFunctionAddressInMap() const;
  // The chosen field of the first symbol whose name contains the text, 0 when none.
  uint64_t FindByText(const char *text, Field field) const;
  // The field (Address or Offset) of the first symbol whose field is not above the value
  // while its successor's is (or which is the last); 0 when none.
  uint64_t FindFieldAtOrBelow(uint64_t value, Field field) const;
  // The same within one section (-1: all); an empty symbol when none.
  MapSymbol FindSymbolAtOrBelow(uint64_t value, Field field, int32_t section, uint64_t &found) const;

  const char *GetMapPath() const { return _mapPath; }
  bool IsEmpty() const { return _map.Size() == 0; }
  bool IsLoaded() const { return _loaded; }
  int32_t Size() const { return _map.Size(); }
  const MapSymbol &operator[](int32_t i) const { return _map[i]; }
  uint64_t FirstAddress() const { return _map.Size() ? _map[0].physAddress : 0; }
  uint32_t FirstOffset() const { return _map.Size() ? _map[0].offset : 0; }
  // The address of the last symbol of section 1: where the code ends as far as the map
  // knows; 2147483647 when there is no symbol.
  uint64_t CodeEnd() const;

  // The decorated name KnownFunctionAddressInMap looks for.
  static constexpr const char *KnownFunctionName = "_Z20KnownFunctionAddressv";
  static constexpr int32_t MaxSection = 31;

private:
  static uint64_t FieldOf(const MapSymbol &symbol, Field field);
  void ReadFile(const char *path);
  void BuildSectionIndex();

  BString<512> _mapPath;
  AutoArray<MapSymbol, MemAllocGlobal> _map;
  bool _loaded = false;
  int32_t _sectionIndex[MaxSection + 1] = {};
};

// The program's map, built at start-up (step 54 of base/Common/startupStep.hpp) and
// freed at exit.
extern MapFile GMapFile;

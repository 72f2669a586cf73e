// The records of the Automation menu's script entries and their binary form in the
// profile ("Scripts"/"MenuItems"): the list the script manager edits and the frame
// builds into its menu and runs entries from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One entry of the script menu: a script, an external program, a separator ("-") or a
// folder, whose content follows it in the list.
struct ScriptMenuItem
{
  // Bits of flags (only the low byte is used).
  static constexpr uint32_t External = 0x01;      // run as an external program
  static constexpr uint32_t SaveFile = 0x02;      // save the model file first
  static constexpr uint32_t SaveMaterials = 0x04; // save all materials first
  static constexpr uint32_t Folder = 0x08;        // the records that follow are its content
  static constexpr uint32_t LastInLevel = 0x10;   // the last record of its folder or of the top
  static constexpr uint32_t LogOutput = 0x20;     // the output prompt is stored
  static constexpr uint32_t InputFile = 0x40;     // the input prompt is stored

  std::string path; // full path of the script or program; empty for folders and separators
  std::string name;
  std::string commandLine; // "%1" stands for the current file
  std::string inputPrompt;  // "text|*.ext"
  std::string outputPrompt; // "text|*.ext"
  int32_t id = -1;          // the menu command is the base + id; -1 until assigned
  uint32_t flags = 0;

  bool IsFolder() const { return (flags & Folder) != 0; }
  bool IsSeparator() const { return name == "-"; }
  bool EndsLevel() const { return (flags & LastInLevel) != 0; }
};

using ScriptMenuList = std::vector<ScriptMenuItem>;

namespace ScriptMenu
{
// The profile section and value of the list.
constexpr const char *Section = "Scripts";
constexpr const char *Value = "MenuItems";
// Texts of a record are read up to this many characters.
constexpr size_t MaxText = 2047;
// The frame's commands of the entries: the base and the last id its range holds.
constexpr int32_t CommandBase = 2000;
constexpr int32_t MaxId = 1000;

// The list as the profile holds it: each record's name, path and command line as texts
// ended by a zero byte, flags and id as 4 bytes little-endian, then the input prompt
// (flag 0x40) and the output prompt (flag 0x20), nothing between the records. Texts
// are cut to MaxText characters, so that every record written reads back.
std::vector<uint8_t> Encode(const ScriptMenuList &list);
// The records of a stored value up to the first one that cannot be read whole: a cut or
// damaged value gives the records before the damage. A non-empty path is resolved to a
// full path.
ScriptMenuList Decode(const uint8_t *data, size_t size);

// Gives every script entry (not a folder or separator) whose id is -1 the smallest
// non-negative id no record of the list carries; the id is kept in the record. A stored
// id below -1 is damage and is given a new id the same way.
void AssignIds(ScriptMenuList &list);
// The record of a menu command (base + id), or null.
const ScriptMenuItem *FindByCommand(const ScriptMenuList &list, int32_t command, int32_t base = CommandBase);
} // namespace ScriptMenu

// The macro file: events to configuration text and back, the file written through a
// temporary file, and the keys a macro leaves held down.
#include "shell/app/macroFile.hpp"

#include "config/ParamFile/paramFile.hpp"
#include "platform/fileIo.hpp"

#include <cstdio>
#include <map>

namespace
{
// MacroToText and MacroFromText share this name; changing it would make existing macro files fail
// to load.
constexpr const char *MacroClass = "Morphek2Macro";

// Null is accepted, so a failed lookup by Member can be passed straight in.
bool IsValue(const ParamEntry *entry) { return entry && !entry->IsClass() && !entry->IsArray(); }

// The member of the class itself (no base class is looked at).
const ParamEntry *Member(const ParamClass &cls, const char *name)
{
  ParamEntryPtr found = cls.FindEntryNoInheritance(name);
  return found.GetPointer();
}

bool ReadInt(const ParamClass &cls, const char *name, int32_t &out)
{
  const ParamEntry *entry = Member(cls, name);
  // Stricter than ReadNumber, which refuses only text among the plain values.
  if (!IsValue(entry) || !entry->IsIntValue())
    return false;
  out = entry->GetInt();
  return true;
}

// Any value: vKey and control only need to be there.
bool ReadNumber(const ParamClass &cls, const char *name, int32_t &out)
{
  const ParamEntry *entry = Member(cls, name);
  if (!IsValue(entry) || entry->IsTextValue())
    return false;
  out = entry->GetInt();
  return true;
}

bool ReadText(const ParamClass &cls, const char *name, std::string &out)
{
  const ParamEntry *entry = Member(cls, name);
  // The value's type is not tested, so an unquoted value is not refused for being a number.
  if (!IsValue(entry))
    return false;
  out = entry->GetValue().Data();
  return true;
}

// An array of exactly two plain values.
bool ReadPair(const ParamClass &cls, const char *name, int32_t out[2])
{
  const ParamEntry *entry = Member(cls, name);
  if (!entry || !entry->IsArray() || entry->GetSize() != 2)
    return false;
  for (int32_t i = 0; i < 2; ++i)
  {
    const IParamArrayValue &item = (*entry)[i];
    if (item.IsArrayValue() || item.IsTextValue())
      return false;
    // When the second item is refused, the first is already stored; the caller must drop the pair
    // on false.
    out[i] = item.GetInt();
  }
  return true;
}

// Hexadecimal digits (an optional "0x" before them), at most 32 bits.
bool ParseHex(const std::string &text, uint32_t &out)
{
  // The prefix counts only with something after it: a bare "0x" starts at index 0 and then fails
  // on the 'x'.
  size_t i = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 2 : 0;
  // Eight digits fill the 32 bits; a ninth would shift the highest ones out. Empty text is refused
  // here as well.
  if (i == text.size() || text.size() - i > 8)
    return false;
  uint32_t value = 0;
  for (; i < text.size(); ++i)
  {
    char c = text[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0)
      return false;
    // Each digit moves the earlier ones up four bits: "1e" gives 1, then 1 * 16 + 14 = 30.
    value = value << 4 | uint32_t(digit);
  }
  out = value;
  return true;
}

bool SameTextNoCase(const std::string &a, const char *b)
{
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
  {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  // Both texts must end together, otherwise "Kb" would match "Kbd".
  return i == a.size() && !b[i];
}

// Fills the event as it reads, so on false it may be half filled. MacroFromText therefore passes a
// fresh event each time and discards it on failure.
bool ReadEvent(const ParamClass &cls, MacroEvent &event)
{
  std::string type;
  if (!ReadText(cls, "type", type))
    return false;
  if (SameTextNoCase(type, "Kbd"))
  {
    event.kind = MacroEvent::Keyboard;
    std::string flags;
    uint32_t keyFlags;
    if (!ReadNumber(cls, "vKey", event.x) || !ReadText(cls, "keyflags", flags) || !ParseHex(flags, keyFlags))
      return false;
    // The cast keeps the bit pattern: a release has bit 31 set, so y turns negative, and KeyFlags
    // casts it back.
    event.y = int32_t(keyFlags);
  }
  else if (SameTextNoCase(type, "Ms"))
  {
    event.kind = MacroEvent::Mouse;
    int32_t point[2];
    if (!ReadPair(cls, "point", point) || !ReadInt(cls, "buttons", event.buttons) ||
        !ReadInt(cls, "message", event.message))
      return false;
    event.x = point[0], event.y = point[1];
  }
  else
    return false;
  int32_t change;
  if (!ReadInt(cls, "hwndchange", change))
    return false;
  event.hwndChange = change != 0;
  // An event with an unchanged target carries no description; its target fields keep their
  // defaults, matching what MacroToText leaves out.
  if (!event.hwndChange)
    return true;
  const ParamEntry *flags = Member(cls, "flags");
  if (!ReadText(cls, "path", event.path) || !ReadText(cls, "topname", event.topName) ||
      !ReadText(cls, "topclass", event.topClass) || !flags || !flags->IsArray() ||
      !ReadNumber(cls, "control", event.control) || !ReadPair(cls, "winsize", event.winSize) ||
      !ReadPair(cls, "scrpt", event.screenPoint))
    return false;
  for (int32_t i = 0; i < flags->GetSize(); ++i)
  {
    const IParamArrayValue &word = (*flags)[i];
    if (word.IsArrayValue())
      continue;
    std::string text = word.GetValue().Data();
    // Each word may only switch its own flag on; a plain assignment would let the next word clear
    // it again. Unknown words have no effect.
    event.isMainFrame |= text == "ismainfrm";
    event.hasFocus |= text == "hasfocus";
    event.capture |= text == "capture";
  }
  return true;
}

void AddPair(ParamClass &cls, const char *name, const int32_t values[2])
{
  ParamEntryPtr array = cls.AddArray(name);
  array->AddValue(values[0]);
  array->AddValue(values[1]);
}
} // namespace

std::string MacroToText(const std::vector<MacroEvent> &events)
{
  ParamFile file;
  ParamClassPtr macro = file.AddClass(MacroClass);
  for (size_t i = 0; i < events.size(); ++i)
  {
    const MacroEvent &e = events[i];
    char name[32];
    // MacroFromText builds its names with the same format, so event 12 is stored and looked up as
    // "_000012".
    std::snprintf(name, sizeof name, "_%06d", int(i));
    ParamClassPtr cls = macro->AddClass(name);
    bool mouse = e.kind == MacroEvent::Mouse;
    cls->Add("type", mouse ? "Ms" : "Kbd");
    if (mouse)
    {
      const int32_t point[2] = {e.x, e.y};
      AddPair(*cls, "point", point);
      cls->Add("buttons", e.buttons);
      cls->Add("message", e.message);
    }
    else
    {
      char flags[16];
      // Flags 0xC01E0001 become "c01e0001": at most eight digits, which fit the buffer and the
      // limit in ParseHex.
      std::snprintf(flags, sizeof flags, "%x", unsigned(e.KeyFlags()));
      cls->Add("vKey", e.x);
      cls->Add("keyflags", flags);
    }
    cls->Add("hwndchange", e.hwndChange ? 1 : 0);
    if (!e.hwndChange)
      continue;
    cls->Add("path", e.path.c_str());
    cls->Add("topname", e.topName.c_str());
    cls->Add("topclass", e.topClass.c_str());
    ParamEntryPtr flags = cls->AddArray("flags");
    if (e.isMainFrame)
      flags->AddValue("ismainfrm");
    if (e.hasFocus)
      flags->AddValue("hasfocus");
    if (e.capture)
      flags->AddValue("capture");
    cls->Add("control", e.control);
    AddPair(*cls, "winsize", e.winSize);
    AddPair(*cls, "scrpt", e.screenPoint);
  }
  QOStrStream out;
  file.SaveText(out, 0, "\r\n");
  return std::string(out.GetData(), out.GetWrittenSize());
}

bool MacroFromText(const char *text, size_t size, std::vector<MacroEvent> &events)
{
  ParamFile file;
  QIStrStream in(text, QFileSize(size));
  if (file.ParseStream(in) != 0)
    return false;
  const ParamEntry *macro = Member(file, MacroClass);
  const ParamClass *cls = macro ? macro->GetClassInterface() : nullptr;
  if (!cls)
    return false;
  std::vector<MacroEvent> read;
  // Reading ends at the first number without a class: if "_000005" is absent, "_000006" is not
  // looked at and five events are returned. A macro class without events succeeds with an empty
  // list.
  for (int32_t i = 0;; ++i)
  {
    char name[32];
    std::snprintf(name, sizeof name, "_%06d", int(i));
    const ParamEntry *entry = Member(*cls, name);
    const ParamClass *eventClass = entry ? entry->GetClassInterface() : nullptr;
    if (!eventClass)
      break;
    MacroEvent event;
    if (!ReadEvent(*eventClass, event))
      return false;
    read.push_back(std::move(event));
  }
  // The caller's list is touched only here, after the last event has passed.
  events = std::move(read);
  return true;
}

bool SaveMacroFile(const char *path, const std::vector<MacroEvent> &events)
{
  std::string text = MacroToText(events);
  std::string target = path;
  // "C:\m\a.mvx" gives folder "C:\m", a bare "a.mvx" the current folder, and "\a.mvx" an empty
  // text, which is then replaced by the root.
  size_t slash = target.find_last_of("\\/");
  std::string folder = slash == std::string::npos ? Platform::GetCurrentFolder() : target.substr(0, slash);
  if (folder.empty())
    folder = "\\";
  std::string temp = Platform::CreateTempFileIn(folder.c_str(), "mvx");
  if (temp.empty())
    return false;
  bool written = false;
  Platform::FileHandle file = Platform::OpenFileWrite(temp.c_str());
  if (file != Platform::InvalidFile)
  {
    // The size is tested before it is narrowed to 32 bits, and a write that stores fewer bytes
    // than asked counts as failed.
    written = text.size() < 0xFFFFFFFFu &&
              Platform::WriteFileData(file, text.data(), uint32_t(text.size())) == int64_t(text.size());
    // The call stands before the && so that flushing and closing still run after a failed write;
    // the other way round, the file would stay open.
    written = Platform::FlushFile(file) && written;
    written = Platform::CloseFile(file) && written;
  }
  // The target is replaced only after every step succeeded and the file is closed. Any failure
  // past the creation of the temporary file falls through to its removal.
  if (written && Platform::MoveFileOver(temp.c_str(), path))
    return true;
  Platform::RemoveFileAt(temp.c_str());
  return false;
}

bool LoadMacroFile(const char *path, std::vector<MacroEvent> &events)
{
  Platform::FileHandle file = Platform::OpenFileRead(path);
  if (file == Platform::InvalidFile)
    return false;
  uint64_t size = Platform::GetFileSizeOf(file);
  std::string bytes;
  // UINT64_MAX is treated as a failed size query. The limit of 1 GiB is checked before the buffer
  // grows and keeps the later cast to 32 bits exact.
  bool read = size != UINT64_MAX && size < 0x40000000u;
  if (read)
  {
    bytes.resize(size_t(size));
    // An empty file skips the read and leaves the verdict to MacroFromText.
    read = size == 0 || Platform::ReadFileAt(file, 0, bytes.data(), uint32_t(size)) == int64_t(size);
  }
  Platform::CloseFile(file);
  return read && MacroFromText(bytes.data(), bytes.size(), events);
}

std::vector<std::pair<int32_t, int32_t>> HeldKeys(const std::vector<MacroEvent> &events, int32_t count)
{
  // The negative test comes first, since -1 cast to size_t would be a huge number.
  size_t end = count < 0 || size_t(count) > events.size() ? events.size() : size_t(count);
  std::map<int32_t, int32_t> held;
  for (size_t i = 0; i < end; ++i)
  {
    const MacroEvent &e = events[i];
    // Mouse events keep a coordinate in x, which must not be taken for a key code.
    if (e.kind != MacroEvent::Keyboard || e.VirtualKey() < 0 || e.VirtualKey() > 255)
      continue;
    // Repeated presses overwrite the index, so the latest one remains. Press 65, press 17, release
    // 65 leaves the single pair {17, 1}.
    if (e.IsKeyUp())
      held.erase(e.VirtualKey());
    else
      held[e.VirtualKey()] = int32_t(i);
  }
  // The map is sorted by key, which gives the result its order. The index lets the player build
  // the release from the recorded press, with its scan code and extended bit.
  return {held.begin(), held.end()};
}

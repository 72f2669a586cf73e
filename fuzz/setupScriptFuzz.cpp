// Loads and parses arbitrary bytes as the install script setup.dat, in debug mode, over a
// file system in memory: nothing may crash, and every file, folder, shortcut target and
// log the script names must stay inside its folder. The finish actions it declares are
// read as the result dialog reads them, and its registry data expanded as the registry
// task expands them.
#include "fuzz/paramFuzzSupport.hpp"
#include "installer/Stringtable/stringtable.hpp"
#include "installer/setupObject.hpp"
#include "installer/setupText.hpp"
#include "installer/tests/support/fakePlatform.hpp"
#include "installer/tests/support/memoryFileSystem.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;
  static bool tableLoaded = [] {
    std::string table = "LANGUAGE,English\nNAME,Game: Name\nDOTS,..\\up\n";
    QIStrStream in(table.data(), QFileSize(table.size()));
    GetStringtable().Load("global", in, 0, true);
    return true;
  }();
  (void)tableLoaded;

  FakePlatform platform;
  MemoryFileSystem files(u"C:\\Setup");
  files.AddFile(u"C:\\Setup\\data\\a.txt.gz", "a");
  files.AddFile(u"C:\\Setup\\data\\sub\\b.txt", "b");
  files.AddFile(u"C:\\Setup\\setup.crc", "a.txt 1234\nb.txt 0x10\n");
  platform.resources[{u"", u"SETUP.DAT"}] = std::string(reinterpret_cast<const char *>(data), size);

  CSetupObject setup;
  setup._debug = true;
  setup._bankEntriesLoaded = size > 0 && (data[0] & 1);
  if (setup._bankEntriesLoaded) setup._bankEntries = {{u"data\\x.bin.gz", 5, 1}, {u"data\\..\\y", 1, 2}, {u"database", 1, 1}};
  if (setup.Prepare())
  {
    auto inside = [](const WString &path) {
      if (!IsContainedRelativePath(path)) std::abort();
    };
    for (const auto &item : setup._fileItems)
    {
      inside(item->_source);
      inside(item->_target);
    }
    // A shortcut's name becomes one file name when the link is made; its target is a path.
    for (const auto *list : {&setup._startMenuShortcuts, &setup._desktopShortcuts})
      for (const auto &item : *list) inside(item->_target);
    for (const auto &log : setup._logFiles) inside(log->_name);
    if (setup._finishActions.size() > CSetupObject::MaxFinishActions || setup._totalBytes == 0) std::abort();
    for (const auto &picture : setup._pictures)
      if (picture->_threshold < 0) std::abort();
    for (const WString &line : setup._finishActions)
    {
      SetupFinishAction action = SetupFinishAction::Parse(line);
      if (action.shown != (line.size() > 6 && line.find(u'|', 6) != WString::npos)) std::abort();
      // Path, '|' and label are exactly what follows character 6.
      const size_t after = line.size() > 6 ? line.size() - 6 : 0;
      if (action.path.size() + action.label.size() + (action.shown ? 1 : 0) != after) std::abort();
    }
    setup._installFolder = u"C:\\Games\\Zephra\\";
    for (const RegistryRecord &record : setup._registryLines)
    {
      // Every character of the result comes from the data or from the install folder.
      WString expanded = setup.ExpandInstallPath(record._data);
      size_t placeholders = 0;
      for (size_t at = 0; (at = record._data.find(u"%(", at)) != WString::npos; ++at) ++placeholders;
      if (expanded.size() > record._data.size() + placeholders * setup._installFolder.size()) std::abort();
    }
  }
  SetupTexts() = SetupTextState();
  return 0;
}

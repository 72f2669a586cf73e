// Reads arbitrary bytes as a localisation table, directly and through the installer's
// preprocessor (marks, UTF-16, includes of a second file): nothing may crash, every text
// keeps the field limit, and lookups answer.
#include "fuzz/paramFuzzSupport.hpp"
#include "installer/PreprocC/setupPreproc.hpp"
#include "installer/Stringtable/stringtable.hpp"
#include "installer/setupText.hpp"
#include "installer/tests/support/memoryFileSystem.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  ClearStringtables();
  SetStringtableLanguage(size > 0 && (data[0] & 2) ? "German" : "English");

  if (size > 0 && (data[0] & 1))
  {
    MemoryFileSystem files(u"C:\\Setup");
    size_t split = bytes.find('\0');
    files.AddFile(u"setup.csv", bytes.substr(0, split));
    files.AddFile(u"more.csv", split == std::string::npos ? std::string() : bytes.substr(split + 1));
    PreprocessorFunctions *previous = GPreprocessorFunctions;
    GPreprocessorFunctions = &GSetupPreprocessorFunctions;
    LoadStringtable("global", "setup.csv", 0, true);
    GPreprocessorFunctions = previous;
  }
  else
  {
    QIStrStream in(bytes.data(), QFileSize(bytes.size()));
    GetStringtable().Load("global", in, 0, true);
  }

  Stringtable &table = GetStringtable();
  for (int32_t t = 0; t < table.TableCount(); ++t)
    table.Table(t).Items().ForEach([](const StringtableItem &item) {
      if (item._text.GetLength() > StringtableMaxField || item._id.GetLength() > StringtableMaxField) std::abort();
      LocalizeSetupText(Utf8ToWide(item._id.Data()));
    });
  LocalizeString("SETUP_STR_APP_NAME");
  ClearStringtables();
  return 0;
}

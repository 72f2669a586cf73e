// Loads arbitrary bytes as a bank and reads every entry it lists: headers, properties,
// encoded header lists and packed entries of any content must load or fail, never
// crash, allocate without bound or read outside the bank.
#include "base/QStream/qfBank.hpp"
#include "base/tests/support/xorBankEncryption.hpp"

#include <vector>

namespace
{
// The reports of a bad bank are expected; they are not the finding.
class QuietFrame : public AppFrameFunctions
{
public:
  void Log(const char *, va_list) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static QuietFrame quiet;
  static bool registered = [] {
    GAppFrameFunctions = &quiet;
    RegisterBankEncryption("xor", XorBankEncryption::Create);
    return true;
  }();
  (void)registered;

  Ref<FileBufferMemory> file = new FileBufferMemory(QFileSize(size));
  if (size) std::memcpy(file->GetWritableData(), data, size);
  QFBank bank;
  if (!bank.OpenBuffer("fuzz.pbo", file.GetRef()) || !bank.Load()) return 0;
  std::vector<RString> names;
  bank.ForEachEntry([&](const BankFileEntry &entry) { names.push_back(entry.name); });
  char chunk[512];
  for (const RString &name : names)
  {
    Ref<IFileBuffer> buffer = bank.Read(name);
    if (!buffer) continue;
    QIStreamDataSource in;
    in.SetSource(buffer.GetRef());
    while (in.Read(chunk, sizeof(chunk)) == sizeof(chunk)) {}
    Ref<IFileBuffer> part = bank.Read(name, 3, 7);
  }
  return 0;
}

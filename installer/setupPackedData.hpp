// The packed data of an installation: the container's BANK trailer with its part table,
// the file list resource, banks over parts and resources, the temporary work folder and
// the discs in the drives.
#pragma once

#include "installer/setupFileSystem.hpp"
#include "installer/setupObject.hpp"

#include <cstdint>
#include <unordered_set>
#include <vector>

// The parts of the trailer at the end of a container: u32 N at size - 4, the record of N
// bytes before it ("BANK", a byte, u32 count, count u32 sizes), the parts back to back
// ending where the record begins. False (parts empty) when there is no trailer or its
// numbers do not fit the file.
bool ReadBankTrailer(ISetupFileSystem::IRandomInput &file, std::vector<SetupPart> &parts);

// The file list resource: u32 count, then per entry a zero-ended name, u32 size and a
// signed byte part. False (entries empty) when the bytes end early, hold more or a name
// would leave its folder.
bool ParseSetupFileList(const void *data, size_t size, std::vector<SetupBankEntry> &entries);

// A random-access input over bytes the caller keeps.
class SetupMemoryInput final : public ISetupFileSystem::IRandomInput
{
public:
  SetupMemoryInput(const void *data, size_t size) : _data(static_cast<const char *>(data)), _size(size) {}
  uint64_t GetSize() const override { return _size; }
  int64_t ReadAt(uint64_t position, void *data, uint32_t size) override;

private:
  const char *_data;
  size_t _size;
};

// The system's temporary folder + the name (characters a file name cannot hold become
// blanks) + " - Installer"; empty when there is no temporary folder.
WString MakeTempWorkFolder(WStringView name);

// Writes every entry of a bank held in memory below the folder, creating the folders of
// each entry's name. Entries whose names would leave the folder are refused. False when a
// file could not be written, the bank is damaged or an entry was refused.
bool ExtractBank(const void *data, size_t size, const WString &folder);

// The first drive root whose volume label is the disc's (or any, without the label test)
// and that holds the disc's check file.
bool FindCdDrive(const CCdRom &disc, bool testVolumeLabel, WString &root);

// Creates each folder level of the path from the first one below its root; `made` gets
// the levels (with whether this call created them). False when a level cannot be made.
// Levels found in `known` (upper-cased paths) are taken as there without a look; the levels
// seen are added to it.
struct SetupFolderLevel
{
  WString path;
  bool created;
};
bool CreateFolderPath(const WString &folder, std::vector<SetupFolderLevel> &made,
                      std::unordered_set<WString> *known = nullptr);

// Deletes the folder with everything below it: each file made writable and deleted, each
// subfolder in turn, then the folder itself. A symbolic link or junction is removed as a
// name, never followed. False when something stayed.
bool DeleteFolderTree(const WString &folder);

class QFBank;
// Opens a bank over a byte range of a file (size 0: the whole file) read through the
// installer's file system; false when the file cannot be opened, the range does not lie
// in it or its headers cannot be read.
bool OpenSetupBank(QFBank &bank, const WString &path, uint64_t start, uint64_t size);
// Opens a bank over bytes the caller keeps.
bool OpenMemoryBank(QFBank &bank, const char *name, const void *data, size_t size);

// The installer's model: what the install script setup.dat declares, the folders in use,
// and the state that the install state machine, the copy worker and the wizard share.
#pragma once

#include "installer/setupFileSystem.hpp"
#include "installer/setupItems.hpp"
#include "installer/setupString.hpp"
#include "installer/setupUi.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>
#include <vector>

// An entry of the packed data's file list: its name, size and data part.
struct SetupBankEntry
{
  WString _name;
  uint32_t _size = 0;
  int8_t _part = -1;
};

class IFileBuffer;
struct SetupFolderLevel;

// A data part of the packed data: a byte range of the container (size 0: the whole file).
struct SetupPart
{
  uint64_t _start = 0;
  uint64_t _size = 0;
};

class CSetupObject
{
public:
  CSetupObject() = default;
  // Stops a running copy worker first.
  ~CSetupObject();
  CSetupObject(const CSetupObject &) = delete;
  CSetupObject &operator=(const CSetupObject &) = delete;

  // The longest line of setup.dat, in bytes without its CR LF.
  static constexpr size_t MaxScriptLine = 999;
  // Largest setup.dat and setup.crc read.
  static constexpr uint64_t MaxScriptBytes = uint64_t(16) << 20;
  // Finish actions kept; later ones are dropped.
  static constexpr size_t MaxFinishActions = 10;
  // Folder levels a disk walk descends.
  static constexpr int32_t MaxWalkDepth = 64;
  // Characters of folders read from the system and of expanded paths.
  static constexpr size_t MaxPathChars = 260;
  // The key below HKEY_LOCAL_MACHINE that holds the uninstall entries.
  static constexpr char16_t UninstallKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  // The DirectX installer's flags (DSETUP_DIRECTX).
  static constexpr uint32_t DirectXSetupFlags = 0x10018;

  // The install state machine (setupStates.cpp): the work of one state, and the next.
  int32_t Step(int32_t state);
  // _state = Step(_state); false once it is 999. In state 11 further copy steps follow
  // while the tick's time budget lasts, unless a step showed a window.
  bool Advance();
  // The copy worker's error once it is idle; false while it copies or when there is none.
  bool GetCopyError(WString &text);
  // The finish actions whose boxes the result dialog left ticked, in order.
  void RunFinishActions();

  // State 0 of the install: the folders, the script loaded and parsed, the DirectX probe.
  // False with _result 1 when the script cannot be read, 3 when it does not parse.
  [[nodiscard]] bool Prepare();
  // setup.dat from the resource "setup.dat" or the file _scriptPath into _scriptLines and
  // _scriptFields; false (after the read-error message, _result 1) when it cannot be read.
  [[nodiscard]] bool LoadScript();
  // Carries out every line; false when the script does not parse (_parseError says why).
  [[nodiscard]] bool ParseScript();

  // Cuts a line at every ':' into fields, placeholders expanded in each.
  static std::vector<WString> SplitLine(WStringView line);
  // Replaces each '$' and the run of letters, digits and '_' after it by its localised
  // text; with the application name, "%0" too.
  static WString ExpandPlaceholders(WStringView text, bool applicationName = false);

  // Adds one item per file below the source folder at the position, which advances per
  // item: from the packed data's file list when it is loaded and not empty, else from
  // the disk below base folder + source folder. False when a listed name would leave the
  // target folder.
  bool WalkFolder(const SetupStringList *logs, const WString &baseFolder, const WString &sourceFolder,
                  const WString &targetFolder, CCdRom *disc, size_t &position);
  // Gives each CRC line to the first file item in [first, end) of that source name.
  void ApplyCrcList(size_t first, size_t end);
  // Once every file is copied: a box naming the lines of setup.crc that no file of the
  // installation took (a misspelt or renamed name leaves its file unchecked).
  void ReportUnmatchedCrcLines();
  // The data part of a source name in the packed data's file list (read on first need);
  // -1 when not listed or the list is missing or damaged.
  int8_t FindBankEntry(WStringView name);
  // Reads the file list resource "SETUP_FILE_LIST" once.
  void LoadFileList();
  // Extracts the embedded bank "SETUP_3RD_PARTY_AND_DATA" into the work folder, once.
  void ExtractEmbeddedData();
  // The embedded resource of that name, else the file of that name in the work folder,
  // else the file as named; empty (with report, after the missing-file message) when none.
  std::string ReadDataText(const WString &name, bool report);

  // Prepares and starts the copy of one file on the worker thread; false (with the message
  // shown or _errorText set) when it cannot start. Each log of the list (or none when it
  // is empty) gets a 'D' entry for every folder level of the target and an 'F' entry for
  // the target.
  bool StartCopy(const SetupStringList &logs, const WString &target, const WString &source, uint32_t expectedCrc,
                 bool hasCrc, const CSetupFileItem &item);
  bool IsCopying();
  // Stops the copy of a file in progress, waits for it to end and ends the worker.
  void StopCopy();
  // Waits until the worker's file is done (whole, failed or stopped); with a deadline,
  // false when it is still copying then.
  void WaitForCopy();
  bool WaitForCopy(std::chrono::steady_clock::time_point deadline);
  // The worker's whole job for the prepared file, on the calling thread: what the worker
  // thread runs for each file.
  void CopyThread();

  // The uninstall logs: every log lists its own file in itself and in the logs that were
  // active when it was declared; then each is written to the install folder (UTF-8, CR LF).
  // A log that cannot be written is reported and the others are still written; false
  // when any failed.
  bool WriteUninstallLogs();
  // Reads, once, the logs of an earlier installation of the product (in the install folder,
  // the folder its product key names, or where its uninstall entry's program lies) into
  // each log's _earlier; before the registry task writes over what names them.
  void FindEarlierLogs();
  // Whether a log of the earlier installation holds the line (compared without regard to
  // case).
  bool EarlierLogsName(WStringView line) const;
  // Undoes the installation: each log's entries newest first, acting only on the files
  // and folders this run made.
  void Rollback();
  // Every folder level of the path (without its file name when strip is set) made to
  // exist and logged as a 'D' entry in the named log; false when a level cannot be made.
  bool CreateFolderPath(const WString &logName, const WString &path, bool strip);
  // The text with "%(INSTALL_PATH)" made the install folder (without a final separator),
  // "%%" one '%', other "%(NAME)" dropped and a '%' before anything else dropped.
  WString ExpandInstallPath(WStringView text) const;
  // A folder the user picked by browsing, with a backslash (unless it ends with '\' or
  // '/') and _browseSubfolder after it: D:\Games gives D:\Games\Tolvance, D:\ gives
  // D:\Tolvance.
  WString AppendBrowseSubfolder(WStringView path) const;

  // The post-copy tasks (setupTasks.cpp), in the order of their states.
  void InstallDirectX();
  void InstallOpenAL();
  void RegisterFirewallApps();
  void CreateStartMenuShortcuts();
  void CreateDesktopShortcuts();
  void WriteRegistryEntries();
  void RegisterGameExplorer();
  void RunInstallPrograms();
  // Notes the levels this run made, and names each level made by this run (now or for an
  // earlier item) as a 'D' entry in every log of the list (in every log when it is empty).
  void LogFolderLevels(const SetupStringList &logs, const std::vector<SetupFolderLevel> &levels);
  // Notes a file or folder this run made, so that a rollback may remove it.
  void RecordCreated(const WString &path);
  // A file of an earlier installation that this run is about to replace is moved aside
  // (renamed beside itself) and kept until the run has succeeded; true when there is
  // nothing to keep or it was kept, false when it could not be moved.
  bool KeepReplaced(const WString &path);
  // Whether the path is a name KeepReplaced gives ("name.setup-old~", "name.setup-old2~").
  static bool IsKeptAsideName(WStringView path);
  // After a rollback: every kept file back under its own name, with its old bytes.
  void RestoreReplaced();
  // After a success: the kept files are no longer needed. One that cannot be deleted (a
  // running program's) is named in every log that names the file it was replaced by, so
  // that the uninstall removes it; true when a log got such an entry.
  bool DropReplaced();
  // Adds the entry kind:text to the log of that file name (case-sensitive), when any.
  void AddLogEntry(const WString &logName, char16_t kind, WStringView text);

  int32_t _state = 0;
  int32_t _result = 0;
  WString _sourceFolder;
  WString _dataFolder;
  WString _installFolder = u"C:\\Program Files\\Tolvance";
  WString _scriptPath;
  SetupStringList _scriptLines;
  std::vector<std::vector<WString>> _scriptFields;
  // The line number in setup.dat of each stored line, for messages.
  std::vector<int32_t> _scriptLineNumbers;
  std::deque<std::unique_ptr<CSetupFileItem>> _fileItems;
  std::vector<std::unique_ptr<CSetupFileItem>> _startMenuShortcuts;
  std::vector<std::unique_ptr<CSetupFileItem>> _desktopShortcuts;
  std::vector<std::unique_ptr<CPictureItem>> _pictures;
  int64_t _totalBytes = 0;
  WString _browseSubfolder = u"Tolvance";
  WString _programGroup = u"Tolvance";
  WString _productKey = u"Software\\Tolvance";
  SetupStringList _applicationLogs;
  SetupStringList _finishActions;
  int32_t _finishActionChecked[MaxFinishActions] = {};
  SetupStringList _activeLogs;
  std::vector<std::unique_ptr<CSetupLogFileItem>> _logFiles;
  std::vector<std::unique_ptr<CCdRom>> _cdRoms;
  CCdRom *_currentCd = nullptr;
  WString _cdRoot;
  std::vector<CCrcFile> _crcFiles;
  int32_t _directXMode = 0;
  WString _gameDefinition;
  SetupStringList _gePlayTasks;
  SetupStringList _geSupportTasks;
  SetupStringList _fileTypes;
  SetupStringList _firewallApps;
  std::vector<RegistryRecord> _registryLines;
  SetupStringList _runApps;
  bool _installOpenAL = true;
  bool _showInfoPage = false;
  bool _allUsersChoice = true;
  bool _allUsers = false;
  bool _dataExtracted = false;
  WString _sourceModule;
  bool _debug = false;
  // Whether a disc must also carry its volume label ('Q:testVolumeLabel').
  bool _testVolumeLabel = true;

  // The packed data's file list, filled by the packed-data reader.
  std::vector<SetupBankEntry> _bankEntries;
  bool _bankEntriesLoaded = false;
  // The temporary work folder the embedded data is extracted to; empty while none.
  WString _workFolder;
  // This run made the work folder, so state 100 deletes it.
  bool _workFolderCreated = false;
  // How long one tick of the copy page may go on copying further files.
  int32_t _tickBudgetMs = 80;
  // Replaces the extraction of the embedded data when set (tests).
  bool (*_extractEmbeddedData)(CSetupObject &setup) = nullptr;
  // The container's part table, read once when the first file needs it.
  std::vector<SetupPart> _parts;
  bool _partsRead = false;

  // Guards the copy fields below, shared with the copy worker.
  std::mutex _lock;
  // One worker serves the whole copy: it waits for a file (_jobReady) or the end (_quit),
  // and tells each file's end through _copyDone. The two flags are written under _lock;
  // a waiting side may look at them without it for a moment before it sleeps.
  std::thread _thread;
  std::condition_variable _wake;
  std::condition_variable _copyDone;
  std::atomic<bool> _jobReady = false;
  bool _quit = false;
  std::atomic<bool> _copying = false;
  // The worker's one block buffer, made when the worker starts.
  std::unique_ptr<char[]> _block;
  // Each side's memory of how its last looks at the other's flag went: a look that found
  // nothing in time makes the next few waits sleep at once (the waiting thread's own).
  struct SpinGate
  {
    uint32_t skip = 0;
    uint32_t backoff = 0;
  };
  SpinGate _waitSpin, _workerSpin;
  bool _cancel = false;
  int64_t _bytesDone = 0;
  WString _errorText;
  WString _currentTarget;
  WString _currentSource;
  WString _currentName;
  uint32_t _expectedCrc = 0;
  bool _hasCrc = false;
  int8_t _currentPart = -1;
  uint32_t _currentEntrySize = 0;
  // The worker's message texts, made by StartCopy.
  WString _copyMessages[5];
  // Full paths (upper-cased) of the files and folders this run made.
  std::set<WString> _created;
  // Registry keys this run made ("M:" or "C:" for the machine's and the classes' root,
  // then the key upper-cased): a rollback deletes only these.
  std::set<WString> _createdKeys;
  // Values this run wrote into keys that were there before, in the order first written:
  // each with its old type and bytes, or marked as added when the key had no value of that
  // name.
  struct OverwrittenValue
  {
    RegistryRoot root;
    WString key;
    WString valueName;
    RegistryData data;
    bool added = false;
  };
  std::vector<OverwrittenValue> _overwrittenValues;
  // The values of _overwrittenValues by key ("M:KEY:NAME", upper-cased), so that a second
  // write of one value keeps the data from before the run.
  std::set<WString> _notedValues;
  // The shortcuts this run made, in order.
  SetupStringList _madeLinks;
  // Targets of items recorded in no log, in the order copied: a rollback removes them too.
  SetupStringList _unloggedTargets;
  // Programs this run gave a firewall exception they did not have: a rollback removes it.
  SetupStringList _addedFirewallApps;
  // After a rollback: every value this run overwrote gets its old data back, and every
  // value it added to a key that was there before goes.
  void RestoreRegistryValues();
  // Files this run replaced, each with the name it is kept under, in the order kept.
  std::vector<std::pair<WString, WString>> _replaced;
  bool _earlierLogsRead = false;
  // Folders (upper-cased) known to exist, so each file's folders are not looked up again.
  std::unordered_set<WString> _knownFolders;

  uint32_t _directXVersion = 0;
  uint32_t _directXRevision = 0;
  int32_t _directXNeeded = 0;

  // Why the script did not parse, with its line number; empty after a good parse.
  WString _parseError;

  // Makes the temporary work folder when needed (noting whether this run made it); false
  // when there is none.
  bool MakeWorkFolder();
  // Extracts an embedded bank into the work folder.
  void ExtractNamedBank(WStringView resource);

private:
  bool ParseLine(size_t index);
  bool Fail(size_t index, const char *reason);
  bool Fail(size_t index, const WString &reason);
  bool ParseInstallFolder(size_t index);
  void ParseCommandWord(size_t index);
  bool ParseLogLine(size_t index);
  void ReadCrcList();
  void SetPictureThresholds();

  // The part table and, without one, the folder of the part files; false when part files
  // are needed and there are none.
  bool ReadPartTable();
  // Sets _errorText (under _lock) to the localised text with "%1" replaced by the path,
  // followed by the system's words for the cause when there are any.
  void SetCopyError(const char *id, const WString &path, const WString &cause = WString());
  void CopyPlainFile(const WString &source, const WString &target, bool hasCrc, uint32_t expectedCrc);
  void CopyBankEntry(const WString &source, const WString &target, int8_t part, bool hasCrc, uint32_t expectedCrc);
  // One copy of the input under a temporary name, moved to the target when whole and its
  // CRC matched; false (its bytes taken back from _bytesDone) on a CRC mismatch, true when
  // done, cancelled or failed (with _errorText set).
  bool CopyAttempt(ISetupFileSystem::IInput &in, const WString &source, const WString &target, bool hasCrc,
                   uint32_t expectedCrc, char *block);
  // Copies what the buffer holds (inflated when the source name ends in ".gz"); messages
  // name the source as `named` says.
  void CopyStream(IFileBuffer *bytes, const WString &source, const WString &named, const WString &target, bool hasCrc,
                  uint32_t expectedCrc);
  bool WasCreated(const WString &path);
  void WorkerLoop();
  // The state machine's states that do more than one thing.
  int32_t CopyNextItem();
  int32_t ShowResult();
  // The target below the install folder (or the folder itself, when allowed), or false
  // when it would leave it (_result 3).
  bool InstallPath(const WString &relative, WString &full, bool folderItself = false);
  // Writes a string value, noting every level of the key that this run makes; false when
  // it is not written (the key cannot be made, or the value is another program's). The
  // product's own values (its uninstall entry, "MAIN") are always its own: an earlier
  // installation whose log is gone must not keep the product from being installed again.
  bool WriteRegistryValue(RegistryRoot root, const WString &key, const WString &valueName, const WString &value,
                          bool products = false);
  static WString CreatedKeyName(RegistryRoot root, const WString &key);
  // Whether the game's earlier installation made the value: its log names the value, or
  // the key that holds it.
  bool GameOwnsValue(RegistryRoot root, const WString &key, const WString &valueName) const;
  // Whether the file-type key of the classes root may take the default value: it is new,
  // this run's or the game's earlier installation's, or holds that value already.
  bool OwnsClassKey(const WString &key, const WString &data);
  // Logs the levels of a key that this run made, the highest first, in the named log: as
  // 'K' entries under the machine's root, as 'C' entries under the classes root.
  void LogCreatedKey(const WString &logName, RegistryRoot root, const WString &key);
  // Logs a value of the user's registry as a 'U' entry in the named log, after each level
  // above its key that this run made (as a 'U' entry with an empty value name), so that
  // the uninstall removes those keys too once they are empty.
  void LogUserValue(const WString &logName, const WString &key, const WString &valueName);
  void CreateShortcuts(const std::vector<std::unique_ptr<CSetupFileItem>> &items, const WString &base);
  void RunFinishAction(const SetupFinishAction &action);

  // The first line longer than MaxScriptLine (0 for none).
  int32_t _overlongLine = 0;
  bool _fileListTried = false;
};

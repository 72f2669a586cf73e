// The file kinds of the byte streams: files and pipes by their system handle, and the
// console's standard handles with the process's console use.
#include "platform/console.hpp"
#include "platform/process.hpp"
#include "script/Services/archiveStream.hpp"

#include <algorithm>
#include <string>

namespace
{
// The most one system call moves.
constexpr int64_t MaxTransfer = int64_t(1) << 30;
} // namespace

ArchiveStreamWindowsFile::ArchiveStreamWindowsFile(Platform::FileHandle file, bool owned)
    : _file(file), _owned(owned), _positioned(false)
{
  if (file == Platform::InvalidFile) _error = ArchiveFailed;
  else _positioned = Platform::IsDiskFile(file);
}

ArchiveStreamWindowsFile::~ArchiveStreamWindowsFile()
{
  if (_owned && _file != Platform::InvalidFile) Platform::CloseFile(_file);
}

int64_t ArchiveStreamWindowsFile::Tell()
{
  if (_error != ArchiveOk) return -1;
  int64_t at = Platform::MoveFilePointer(_file, 0, 1);
  if (at < 0) _error = ArchiveFailed;
  return at;
}

void ArchiveStreamWindowsFile::Seek(int64_t offset, int32_t origin)
{
  if (_error != ArchiveOk) return;
  if (Platform::MoveFilePointer(_file, offset, origin) < 0) _error = ArchiveFailed;
}

int32_t ArchiveStreamWindowsFileIn::DataExchange(void *buffer, int64_t length)
{
  if (_error != ArchiveOk) return _error;
  // A pipe or a console delivers what it has at the moment, which is not the end: taking a
  // piece as a short read would set the sticky -3 and lose all the child still writes. The
  // rest is read on, so that fewer bytes than asked mean the end of the data, as for a file.
  int64_t done = 0;
  while (done < length)
  {
    int64_t got = Platform::ReadFileData(_file, static_cast<char *>(buffer) + done,
                                         uint32_t(std::min(length - done, MaxTransfer)));
    if (got < 0) return _error = ArchiveFailed;
    if (got == 0) break;
    done += got;
  }
  if (done == length) return ArchiveOk;
  if (done == 0) return _error = ArchiveNothingRead;
  _delivered = done;
  return _error = ArchiveShortRead;
}

int64_t ArchiveStreamWindowsFileIn::ReadAvailable(void *buffer, int64_t max)
{
  if (_error != ArchiveOk || max <= 0) return 0;
  int64_t got = Platform::ReadFileData(_file, buffer, uint32_t(std::min(max, MaxTransfer)));
  if (got < 0) _error = ArchiveFailed;
  else if (got == 0) _error = ArchiveNothingRead;
  return got > 0 ? got : 0;
}

int32_t ArchiveStreamWindowsFileOut::DataExchange(void *buffer, int64_t length)
{
  if (_error != ArchiveOk) return _error;
  int64_t done = 0;
  while (done < length)
  {
    uint32_t piece = uint32_t(std::min(length - done, MaxTransfer));
    if (Platform::WriteFileData(_file, static_cast<const char *>(buffer) + done, piece) != int64_t(piece))
      return _error = ArchiveFailed;
    done += piece;
  }
  return ArchiveOk;
}

void ArchiveStreamWindowsFileOut::Flush()
{
  if (_error == ArchiveOk && !Platform::FlushFile(_file)) _error = int32_t(Platform::LastFileError());
}

ArchiveStreamConsole::ArchiveStreamConsole()
{
  GConsoleUse.Acquire();
}

ArchiveStreamConsole::~ArchiveStreamConsole()
{
  GConsoleUse.Release();
}

// The console base is built first, so the handles are there when the file part takes them.
ArchiveStreamConsoleIn::ArchiveStreamConsoleIn() : ArchiveStreamWindowsFileIn(Platform::StandardInputHandle(), false) {}

ArchiveStreamConsoleOut::ArchiveStreamConsoleOut() : ArchiveStreamWindowsFileOut(Platform::StandardOutputHandle(), false)
{
}

int32_t ArchiveStreamConsoleOut::DataExchange(void *buffer, int64_t length)
{
  if (_error != ArchiveOk) return _error;
  for (int64_t done = 0; done < length;)
  {
    uint32_t piece = uint32_t(std::min<int64_t>(length - done, 1024));
    if (Platform::WriteFileData(_file, static_cast<const char *>(buffer) + done, piece) != int64_t(piece))
      return _error = ArchiveFailed;
    done += piece;
  }
  return ArchiveOk;
}

ArchiveStreamConsoleError::ArchiveStreamConsoleError()
    : ArchiveStreamWindowsFileOut(Platform::StandardErrorHandle(), false)
{
}

void ConsoleUse::Acquire()
{
  if (_count == 0)
  {
    // A process without any standard handle gets a console of its own, freed with the
    // last console stream; one that has a console keeps it.
    if (!Platform::HasStandardHandle() && Platform::AllocateConsole()) _count = 1;
    else _count = 2;
  }
  else ++_count;
}

void ConsoleUse::Release()
{
  if (_count >= 2) --_count;
  else if (_count == 1)
  {
    Platform::FreeAllocatedConsole();
    _count = 0;
  }
}

bool OpenFilePair(const char *fileName, int32_t mode, ArchiveStreamPair &pair)
{
  Platform::FileHandle file = Platform::OpenStreamFile(fileName, mode);
  if (file == Platform::InvalidFile) return false;
  Platform::FileHandle second = Platform::DuplicateFile(file);
  if (second == Platform::InvalidFile)
  {
    Platform::CloseFile(file);
    return false;
  }
  pair.input.reset(new ArchiveStreamWindowsFileIn(file, true));
  pair.output.reset(new ArchiveStreamWindowsFileOut(second, true));
  pair.name = fileName;
  return true;
}

bool OpenChildPipes(const char *commandLine, ArchiveStreamPair &pair)
{
  Platform::FileHandle fromChild, toChild;
  if (!Platform::StartPipedProcess(commandLine, &fromChild, &toChild)) return false;
  pair.input.reset(new ArchiveStreamWindowsFileIn(fromChild, true));
  pair.output.reset(new ArchiveStreamWindowsFileOut(toChild, true));
  pair.name = std::string("PipeTo:") + commandLine;
  return true;
}

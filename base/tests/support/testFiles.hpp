#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Files for tests that write and read real files.

// A folder of its own for the running test below the system's temporary folder: CTest
// runs the cases of one program in parallel.
std::string TestFolder(const char *name);
// A file name in the test's temporary folder, unique to the running test.
std::string TempFileName(const char *name);
// Writes bytes to a file with the C library, independent of the streams under test.
void WriteWholeFile(const std::string &name, const std::string &bytes);
// The whole content of a file (empty when it cannot be read).
std::string ReadFileBytes(const std::string &path);
// Bytes whose value tells their position, so a test sees where a read came from.
std::string PatternBytes(size_t n);
// Little-endian fields of a file's bytes.
uint32_t LittleU32(const std::string &bytes, size_t at);
uint64_t LittleU64(const std::string &bytes, size_t at);
// A file of the source tree's testdata folder. The folder comes from the environment
// (VX_TESTDATA_DIR, set for every test by CTest), not from the compiler, so that an object
// compiled in one clone serves every other clone through the compiler cache.
std::string TestDataPath(const std::string &relative);

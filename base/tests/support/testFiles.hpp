#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Files for tests that write and read real files.

// A folder of its own for the running test below the system's temporary folder: CTest
// runs the cases of one program in parallel.
std::string TestFolder(const char *name);
// The whole content of a file (empty when it cannot be read).
std::string ReadFileBytes(const std::string &path);
// Little-endian fields of a file's bytes.
uint32_t LittleU32(const std::string &bytes, size_t at);
uint64_t LittleU64(const std::string &bytes, size_t at);

/*
 * Runs "reg query" as a child process with its output and errors sent into a pipe, and collects
 * the text until the pipe ends. RegQueryData then cuts the value's data out of that text.
 */
#include "base/tests/support/regQuery.hpp"

#include <windows.h>

std::string RegQuery(const char *key, const char *value)
{
  // Makes both pipe ends inheritable; the read end is taken out again below, as the child needs
  // only the write end.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0))
    return "";
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process = {};
  std::string command = std::string("reg query \"") + key + "\" /v \"" + value + "\"";
  std::string output;
  if (::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &process))
  {
    ::CloseHandle(writeEnd);
    // Null marks the handle as closed, so the cleanup after the block closes it only when the
    // process did not start.
    writeEnd = nullptr;
    char buffer[512];
    DWORD read = 0;
    // Ends when the last write end is closed. That is why the parent closes its own before
    // reading: with it open, ReadFile would go on waiting after the child had gone.
    while (::ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read)
      output.append(buffer, read);
    ::WaitForSingleObject(process.hProcess, 10000);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  if (writeEnd)
    ::CloseHandle(writeEnd);
  ::CloseHandle(readEnd);
  return output;
}

std::string RegQueryData(const char *key, const char *value)
{
  const std::string output = RegQuery(key, value);
  for (const char *type : {"REG_SZ", "REG_DWORD"})
  {
    size_t at = output.find(type);
    if (at == std::string::npos)
      continue;
    at = output.find_first_not_of(" \t", at + std::string(type).size());
    // From "REG_SZ    abc\r\n" this leaves "abc". Without a line end, `end` is npos and substr
    // takes the rest.
    const size_t end = at == std::string::npos ? at : output.find_first_of("\r\n", at);
    return at == std::string::npos ? std::string() : output.substr(at, end - at);
  }
  return "";
}

/*
 * Limits this process through a job object it joins, and finds out with a second job, which no
 * process joins, whether the system gives a limit back as it was set.
 */
#include "base/tests/support/processMemoryLimit.hpp"

#include "platform/perfCounters.hpp"

#include <windows.h>

bool LimitProcessMemory(uint64_t more)
{
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (!job) return false;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info = {};
  info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
  // The job's limit covers all the memory the process has committed, so what it uses already must
  // be part of the figure.
  info.ProcessMemoryLimit = SIZE_T(Platform::ProcessPagefileUsage() + more);
  // The job lives as long as the process in it: its handle is never closed.
  return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info) &&
         AssignProcessToJobObject(job, GetCurrentProcess());
}

bool ProcessMemoryLimitsAreReported()
{
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (!job) return false;
  // `read` starts zeroed, so a query that succeeds without filling it in still fails the flag test
  // below.
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION set = {}, read = {};
  set.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
  // 64 << 20 is 67108864 bytes. No process is held to it; it only has to come back unchanged.
  set.ProcessMemoryLimit = SIZE_T(64) << 20;
  bool reported = SetInformationJobObject(job, JobObjectExtendedLimitInformation, &set, sizeof set) &&
                  QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &read, sizeof read, nullptr) &&
                  (read.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) &&
                  read.ProcessMemoryLimit == set.ProcessMemoryLimit;
  CloseHandle(job);
  return reported;
}

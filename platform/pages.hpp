#pragma once

#include <cstddef>

// Address space reserved in one piece and backed by memory page by page: the memory
// service keeps its large blocks there, so that a block grows where it stands.
namespace Platform
{
// The granularity of reservations and commits (a multiple of the page size).
size_t PageGranularity();
// Reserves bytes of address space with nothing behind them; null when it cannot.
void *ReservePages(size_t bytes);
// Backs [at, at + bytes) of a reservation with readable and writable zero pages; false
// when the system has no memory for them. at and bytes are multiples of the granularity.
bool CommitPages(void *at, size_t bytes);
// Gives the memory of [at, at + bytes) back; the range stays reserved.
void DecommitPages(void *at, size_t bytes);
// Asks the C heap to keep up to about bytes of freed memory for the next blocks, and to
// serve blocks below that from the heap rather than from mappings of their own, which are
// given back on free: memory the system hands out again is faulted in page by page.
void KeepFreedHeapMemory(size_t bytes);
// The memory the system can hand out now without taking it from other programs (free
// physical memory and what its caches would give back), in bytes.
// Never more than the ceiling, when one is set.
unsigned long long AvailableMemory();
// A ceiling on AvailableMemory for this process (0: none), so that tests and fuzz targets
// see the program refuse what would not fit into a small machine.
void SetAvailableMemoryCeiling(unsigned long long bytes);
} // namespace Platform

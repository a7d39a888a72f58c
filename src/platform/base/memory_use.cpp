/*
 * Tunes glibc's allocator and reads the process's peak memory through getrusage; without glibc the
 * two allocator calls do nothing.
 */
#include "platform/base/memory_use.h"

#include <malloc.h>
#include <sys/resource.h>

namespace nimbrel::platform {

void useOneAllocatorPool() {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 1);
#endif
}

void releaseFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

size_t peakResidentBytes() {
  struct rusage usage {};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return size_t(usage.ru_maxrss) * 1024;  // Linux counts kilobytes
}

}  // namespace nimbrel::platform

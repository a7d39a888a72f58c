#pragma once

#include <cstddef>

namespace nimbrel::platform {

/// Keeps every thread's allocations in one pool, so that memory freed by short-lived worker
/// threads is reused instead of held per thread. Call before starting the threads.
void useOneAllocatorPool();
/// Hands memory the process has freed back to the system, where the allocator holds on to it.
void releaseFreedMemory();
/// The most memory the process has held resident so far, in bytes; 0 when it cannot be told.
size_t peakResidentBytes();

}  // namespace nimbrel::platform

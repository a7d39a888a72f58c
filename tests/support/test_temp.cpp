// The tests make their folders on a memory disk where the machine has one, unless TMPDIR says
// where: the store syncs each commit to disk, and on a busy shared disk those syncs were most of
// the suite's time. What a test checks is the same there: a killed process's writes are kept by
// the kernel either way, and the tests of a full disk mount small disks of their own.

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>

namespace {

#ifdef NIMBREL_TEST_TMPDIR
const bool tempSet = [] {
  const char* set = std::getenv("TMPDIR");
  if (set != nullptr && *set != '\0') return false;
  if (::access(NIMBREL_TEST_TMPDIR, W_OK | X_OK) != 0) return false;
  // A small memory disk (a container's is often 64 MB) would fill under tests run side by side.
  struct statvfs room = {};
  constexpr unsigned long long kEnoughBytes = 1ull << 30;
  if (::statvfs(NIMBREL_TEST_TMPDIR, &room) != 0 ||
      static_cast<unsigned long long>(room.f_bavail) * room.f_frsize < kEnoughBytes)
    return false;
  return setenv("TMPDIR", NIMBREL_TEST_TMPDIR, 1) == 0;
}();
#endif

}  // namespace

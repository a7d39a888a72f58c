// Every test process, and every program a test starts, keeps its generated art in the build's
// own cache folder: the user's cache is never read or written, and the art is made once a build.

#include <cstdlib>

namespace {

const bool cacheSet = [] { return setenv("XDG_CACHE_HOME", NIMBREL_TEST_CACHE, 1) == 0; }();

}  // namespace

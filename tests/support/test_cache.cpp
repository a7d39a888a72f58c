// Every test process, and every program a test starts, keeps its generated art in the build's
// own cache folder: the user's cache is never read or written, and the art is made once a build.
// The window's kept state goes to the build's folder too, never the user's configuration.

#include <cstdlib>

namespace {

const bool cacheSet = [] { return setenv("XDG_CACHE_HOME", NIMBREL_TEST_CACHE, 1) == 0; }();
const bool configSet = [] {
  return setenv("XDG_CONFIG_HOME", NIMBREL_TEST_CACHE "/config", 1) == 0;
}();

}  // namespace

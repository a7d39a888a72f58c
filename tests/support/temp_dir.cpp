/*
 * Makes a uniquely named folder on construction and deletes the whole tree on destruction;
 * screenshotFile chooses between that folder and one that outlives the test.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace nimbrel::testing {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp overwrites the six X's in place, so the buffer must be writable and holds the real
  // name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;  // a folder that cannot be removed must not end the test run
  fs::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const {
  return (path_ / name).string();
}

std::string screenshotFile(const TempDir& own, const std::string& name) {
  const char* kept = std::getenv("NIMBREL_SHOTS_DIR");
  // A variable set to an empty text counts as unset.
  if (kept == nullptr || *kept == '\0') return own.file(name);
  fs::create_directories(kept);
  return (fs::path(kept) / name).string();
}

}  // namespace nimbrel::testing

#pragma once

#include <filesystem>
#include <string>

namespace nimbrel::testing {

/// A new, empty folder of its own under the system's temporary folder, removed with everything
/// in it when the object goes: runs of the suite at the same time never share a path.
class TempDir {
 public:
  /// The folder's name starts with prefix; the rest is chosen by mkdtemp.
  explicit TempDir(const std::string& prefix = "nimbrel");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The folder itself.
  const std::filesystem::path& path() const { return path_; }
  /// A path inside the folder, as text.
  std::string file(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

/// Where a test saves a screenshot named name: in NIMBREL_SHOTS_DIR when it is set (kept there
/// for a person to look at), otherwise in the test's own folder.
std::string screenshotFile(const TempDir& own, const std::string& name);

}  // namespace nimbrel::testing

/*
 * Turns a save's path into the one real path to open, and a path into an SQLite URI. Resolving
 * looks at the name itself first, which tells a file not made yet from a link that leads nowhere,
 * and only then follows links and checks what kind of thing is there.
 */
#include "platform/store/save_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace nimbrel::platform {

namespace fs = std::filesystem;

namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

std::string linkTarget(const fs::path& link) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(link, ec);
  return ec ? std::string("?") : target.string();
}

// The file's folder resolved and its own name kept: for a file that is not there yet.
std::string inResolvedFolder(const fs::path& given) {
  std::error_code ec;
  const fs::path folder = fs::canonical(given.parent_path(), ec);
  // The folder may be missing too; then the path stays as given.
  return ec ? given.string() : (folder / given.filename()).string();
}

}  // namespace

SavePath resolveSavePath(const std::string& path) {
  std::error_code ec;
  const fs::path given = fs::absolute(path, ec);
  if (ec) return {path, "its folder cannot be found: " + ec.message()};
  struct stat own = {};
  // lstat() does not follow a link, so ENOENT here means that nothing has this name and a file may
  // be made.
  if (::lstat(given.c_str(), &own) != 0) {
    return {errno == ENOENT ? inResolvedFolder(given) : given.string(), ""};
  }
  // Needs every part of the path to exist, so it fails for a link with a missing target.
  const fs::path real = fs::canonical(given, ec);
  if (ec) {
    return {given.string(), S_ISLNK(own.st_mode)
                                ? "it is a link to '" + linkTarget(given) + "', which is not there"
                                : "it cannot be found: " + ec.message()};
  }
  struct stat target = {};
  if (::stat(real.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
    return {real.string(), "it is not a file"};
  }
  return {real.string(), ""};
}

std::string immutableUri(const std::string& path) {
  // "file://" and an empty authority: a path that itself starts with "//" stays a path.
  std::string uri = "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte)) {
      uri += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      uri += escaped;
    }
  }
  return uri + "?immutable=1";
}

}  // namespace nimbrel::platform

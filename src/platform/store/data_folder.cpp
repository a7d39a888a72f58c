/*
 * Settles which folder the data goes in and makes sure it exists before its path is handed back. A
 * given folder is created with its missing parents and returned as it was written; otherwise SDL
 * picks and creates one.
 */
#include "platform/store/data_folder.h"

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace nimbrel::platform {

namespace {

std::string createFolder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    throw std::runtime_error("cannot create the data folder '" + dir + "': " + ec.message());
  }
  // With ec, a failed lookup also gives false and so ends in this throw.
  if (!std::filesystem::is_directory(dir, ec)) {
    throw std::runtime_error("the data folder '" + dir + "' is not a folder");
  }
  return dir;
}

std::string preferenceFolder() {
  // SDL allocates the path, so SDL_free must release it, after the return has copied it into a
  // string.
  const std::unique_ptr<char, decltype(&SDL_free)> path(SDL_GetPrefPath("nimbrel", "nimbrel"),
                                                        &SDL_free);
  if (!path) {
    throw std::runtime_error(std::string("cannot find or create the data folder: ") +
                             SDL_GetError());
  }
  return path.get();
}

}  // namespace

std::string resolveDataFolder(const std::optional<std::string>& overrideDir) {
  return overrideDir ? createFolder(*overrideDir) : preferenceFolder();
}

}  // namespace nimbrel::platform

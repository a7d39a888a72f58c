// Writes the game's icon at every size of the desktop's icon theme, as
// DIR/<N>x<N>/apps/nimbrel.png, for the build to install.
#include <cstdio>
#include <filesystem>
#include <string>

#include "art/app_icon.h"
#include "platform/render/renderer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: nimbrel_icons DIR\n", stderr);
    return 2;
  }
  namespace fs = std::filesystem;
  for (int px : nimbrel::kAppIconSizes) {
    const std::string size = std::to_string(px) + "x" + std::to_string(px);
    const fs::path folder = fs::path(argv[1]) / size / "apps";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!nimbrel::platform::Renderer::savePng(nimbrel::appIcon(px),
                                              (folder / "nimbrel.png").string())) {
      std::fprintf(stderr, "nimbrel_icons: cannot write %s\n", (folder / "nimbrel.png").c_str());
      return 1;
    }
  }
  return 0;
}

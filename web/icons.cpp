// Writes the web page's icons (home screen, install prompt, favicon): the game's own icon, and
// for a maskable icon the same picture inside the middle 80 % of a square of its sky, which
// every mask shows.   usage: nimbrel_web_icons OUT_DIR
#include <cstdio>
#include <string>

#include "art/app_icon.h"
#include "platform/base/image.h"
#include "platform/render/renderer.h"

using nimbrel::platform::Image;

namespace {

Image maskable(int px) {
  const int inner = px * 4 / 5;
  const Image icon = nimbrel::appIcon(inner);
  // The sky at the middle of the icon's top edge, below its rim.
  Image out(px, px, icon.at(inner / 2, inner / 10) | 0xFF000000u);
  const int at = (px - inner) / 2;
  for (int y = 0; y < inner; ++y)
    for (int x = 0; x < inner; ++x) out.blend(at + x, at + y, Image::unpack(icon.at(x, y)));
  return out;
}

bool save(const Image& image, const std::string& path) {
  return nimbrel::platform::Renderer::savePng(image, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nimbrel_web_icons OUT_DIR\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  const bool ok = save(nimbrel::appIcon(32), dir + "icon-32.png") &&
                  save(nimbrel::appIcon(192), dir + "icon-192.png") &&
                  save(nimbrel::appIcon(512), dir + "icon-512.png") &&
                  save(maskable(512), dir + "icon-maskable-512.png");
  return ok ? 0 : 1;
}

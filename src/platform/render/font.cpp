/*
 * Finds a file for the regular and the bold cut, opens them through SDL_ttf at whole pixel sizes,
 * and uses the faces to measure text and render it to surfaces. The constructor settles both paths
 * and opens one face of each cut; other sizes open on first use and stay cached until the font is
 * destroyed. Installed fonts share a file-wide list, and UIText::measure holds a plain pointer to
 * the newest, so the destructor has to take the font out again.
 */
#include "platform/render/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <utility>

#include "platform/scene/ui.h"

namespace nimbrel::platform {

namespace {

constexpr char kFontDir[] = "/usr/share/fonts/truetype/dejavu/";
constexpr int kMaxPixelSize = 512;

// Fonts that measure UIText, the newest last; when one goes the one before it takes over.
std::vector<const Font*> measuringFonts;

void measureWith(const Font* f) {
  if (!f) {
    UIText::measure = nullptr;
    return;
  }
  UIText::measure = [f](const std::string& text, float size, bool bold) {
    return f->measure(text, size, bold);
  };
}

bool readable(const std::string& path) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return false;
  SDL_RWclose(rw);
  return true;
}

// Keeps empty lines: "a\n" gives "a" and "", and empty text gives one empty line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (;;) {
    size_t nl = text.find('\n', from);
    lines.push_back(text.substr(from, nl == std::string::npos ? nl : nl - from));
    if (nl == std::string::npos) return lines;
    from = nl + 1;
  }
}

int wrappedAlign(Font::Align a) {
  switch (a) {
    case Font::Align::Left:
      return TTF_WRAPPED_ALIGN_LEFT;
    case Font::Align::Right:
      return TTF_WRAPPED_ALIGN_RIGHT;
    case Font::Align::Center:
      break;
  }
  return TTF_WRAPPED_ALIGN_CENTER;
}

}  // namespace

struct Font::Impl {
  std::string paths[2];  // regular, bold
  mutable std::map<std::pair<int, bool>, TTF_Font*> faces;

  // Faces are closed before TTF_Quit, since closing them needs the library still running.
  ~Impl() {
    for (auto& [key, face] : faces) TTF_CloseFont(face);
    TTF_Quit();
  }

  // The size is clamped before it becomes the key, so 600 and 512 share one face. The cache keeps
  // ownership of the returned pointer, so callers must not close it.
  TTF_Font* face(int pixelSize, bool bold) const {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    auto key = std::make_pair(pixelSize, bold);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(paths[bold ? 1 : 0].c_str(), pixelSize);
    if (!f)
      throw std::runtime_error("cannot open font " + paths[bold ? 1 : 0] + ": " + TTF_GetError());
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    faces[key] = f;
    return f;
  }
};

// An override or a non-empty NIMBREL_FONT is the sole candidate and serves both cuts. Otherwise
// the other cut comes second, so bold text still has a face when the bold file is missing.
std::vector<std::string> Font::searchPaths(bool bold, const std::string& overridePath) {
  if (!overridePath.empty()) return {overridePath};
  if (const char* env = std::getenv("NIMBREL_FONT"); env && *env) return {env};
  std::string dir = kFontDir;
  if (bold) return {dir + "DejaVuSans-Bold.ttf", dir + "DejaVuSans.ttf"};
  return {dir + "DejaVuSans.ttf", dir + "DejaVuSans-Bold.ttf"};
}

Font::Font(const std::string& overridePath) {
  for (int cut = 0; cut < 2; ++cut) {
    auto candidates = searchPaths(cut == 1, overridePath);
    auto found = std::find_if(candidates.begin(), candidates.end(), readable);
    if (found == candidates.end()) {
      std::string searched;
      for (auto& c : candidates) searched += (searched.empty() ? "" : ", ") + c;
      throw std::runtime_error("no font found (searched " + searched +
                               "); install fonts-dejavu-core or set NIMBREL_FONT");
    }
    // Impl is created only after TTF_Init succeeds. If a later step throws, impl_ is still
    // destroyed, which closes the faces and calls TTF_Quit.
    if (!impl_) {
      if (TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
      impl_ = std::make_unique<Impl>();
    }
    impl_->paths[cut] = *found;
  }
  impl_->face(16, false);  // a file that is no font fails here, not in the first frame
  impl_->face(16, true);
}

Font::~Font() {
  auto it = std::find(measuringFonts.begin(), measuringFonts.end(), this);
  if (it == measuringFonts.end()) return;
  // With A and then B installed, destroying A leaves B measuring, while destroying B hands over to
  // A.
  bool wasNewest = it + 1 == measuringFonts.end();
  measuringFonts.erase(it);
  if (wasNewest) measureWith(measuringFonts.empty() ? nullptr : measuringFonts.back());
}

const std::string& Font::path(bool bold) const {
  return impl_->paths[bold ? 1 : 0];
}

// A size of 12.4 measures with the 12 pixel face, so a width of 120 becomes 120 * 12.4 / 12 = 124.
// The negated test also turns NaN away.
float Font::measure(const std::string& text, float pixelSize, bool bold) const {
  if (text.empty() || !(pixelSize > 0.0f)) return 0.0f;
  int px = std::clamp(int(std::lround(pixelSize)), 1, kMaxPixelSize);
  TTF_Font* f = impl_->face(px, bold);
  int widest = 0;
  for (auto& line : splitLines(text)) {
    int w = 0, h = 0;
    if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
  }
  // Glyph widths grow in proportion to the size; the face is opened at whole pixels.
  return float(widest) * pixelSize / float(px);
}

SDL_Surface* Font::render(const std::string& text, int pixelSize, bool bold, Align align) const {
  if (text.empty()) return nullptr;
  TTF_Font* f = impl_->face(pixelSize, bold);
  const SDL_Color white{255, 255, 255, 255};
  if (text.find('\n') == std::string::npos) return TTF_RenderUTF8_Blended(f, text.c_str(), white);
  TTF_SetFontWrappedAlign(f, wrappedAlign(align));
  // A wrap width of 0 breaks only at the newlines in the text. The alignment is stored on the
  // cached face, so it is set before each wrapped render.
  return TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, 0);
}

void Font::installAsMeasure() {
  // Erasing first keeps a font in the list once, which the destructor's single erase relies on.
  std::erase(measuringFonts, this);
  measuringFonts.push_back(this);
  measureWith(this);
}

}  // namespace nimbrel::platform

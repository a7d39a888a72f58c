#include "platform/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/base/log.h"
#include "platform/base/writable_path.h"
#include "platform/render/font.h"
#include "platform/render/particle_system.h"
#include "platform/render/row_workers.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/turned_copy.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/ui.h"

namespace nimbrel::platform {

namespace {

// Frames a texture may go unused before it is released.
constexpr uint64_t kSpriteKeepFrames = 600;
constexpr uint64_t kTextKeepFrames = 120;

// SDL_image writes through stdio and does not report a write that failed: the picture is made in
// memory and then written where every write is checked. Returns "" or why it was not saved.
std::string writePng(SDL_Surface* surface, const std::string& path) {
  if (!surface) return SDL_GetError();
  std::vector<unsigned char> bytes;
  SDL_RWops* memory = SDL_AllocRW();
  if (!memory) return SDL_GetError();
  memory->hidden.unknown.data1 = &bytes;
  memory->size = [](SDL_RWops* rw) {
    return Sint64(static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1)->size());
  };
  memory->seek = [](SDL_RWops* rw, Sint64 offset, int whence) -> Sint64 {
    if (offset != 0 || whence == RW_SEEK_SET) return -1;  // only "where is the end" is asked
    return Sint64(static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1)->size());
  };
  memory->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  memory->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
    const auto* from = static_cast<const unsigned char*>(data);
    out->insert(out->end(), from, from + size * count);
    return count;
  };
  memory->close = [](SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
  };
  if (IMG_SavePNG_RW(surface, memory, 1) != 0) return SDL_GetError();
  return writeWholeFile(path, bytes);
}

Uint8 byte(float v) {
  return Uint8(std::lround(clamp01(v) * 255.0f));
}

SDL_Color toSdl(const Color& c, float alpha = 1.0f) {
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

Color times(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A picture as our own software copies take it: premultiplied, and where its visible texels lie.
struct CopySource {
  Image image;
  Octagon octagon;
  explicit CopySource(Image pm) : image(std::move(pm)), octagon(octagonOf(image)) {}
};

struct Cached {
  SDL_Texture* texture = nullptr;
  const void* source = nullptr;  // the image it was made from
  int w = 0;
  int h = 0;
  uint64_t used = 0;
  std::shared_ptr<const CopySource> pixels;  // for our own software copies, made when wanted
  std::shared_ptr<const Image> straight;     // for those and a software texture, made when wanted
  std::vector<std::shared_ptr<const CopySource>> small;  // shrunk pixels, by step down in size
  SDL_Surface* wrapped = nullptr;  // straight's own pixels, for SDL's blitter: no copy of them
};

// A vertical gradient as a one-pixel-wide strip, one row per output row, stretched across.
struct Sky {
  SDL_Texture* texture = nullptr;
  SDL_Color top{};
  SDL_Color bottom{};
  int rows = 0;
  uint64_t used = 0;
  std::vector<uint32_t> colours;  // the strip's, top down
};

struct TextKey {
  std::string text;
  int pixelSize;
  bool bold;
  int align;
  int outline;
  bool operator<(const TextKey& o) const {
    return std::tie(pixelSize, bold, align, outline, text) <
           std::tie(o.pixelSize, o.bold, o.align, o.outline, o.text);
  }
};

std::shared_ptr<const Image> imageOf(SDL_Surface* surface) {
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return nullptr;
  auto img = std::make_shared<Image>(argb->w, argb->h);
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(argb->pixels) +
                                                  size_t(y) * size_t(argb->pitch));
    std::copy(row, row + argb->w, img->pixels.begin() + ptrdiff_t(size_t(y) * size_t(argb->w)));
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return img;
}

bool hasCanvasAbove(const GameObject& o) {
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (p->getComponent<Canvas>()) return true;
  return false;
}

Font::Align fontAlign(UIText::Align a) {
  switch (a) {
    case UIText::Align::Left:
      return Font::Align::Left;
    case UIText::Align::Right:
      return Font::Align::Right;
    case UIText::Align::Center:
      break;
  }
  return Font::Align::Center;
}

void release(Cached& c) {
  if (c.texture) SDL_DestroyTexture(c.texture);
  SDL_FreeSurface(c.wrapped);
}

void release(Sky& s) {
  if (s.texture) SDL_DestroyTexture(s.texture);
}

template <class Map>
void evict(Map& cache, uint64_t frame, uint64_t keep) {
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->second.used + keep < frame) {
      release(it->second);
      it = cache.erase(it);
    } else {
      ++it;
    }
  }
}

template <class Map>
void releaseAll(Map& cache) {
  for (auto& [key, c] : cache) release(c);
  cache.clear();
}

}  // namespace

struct Renderer::Impl {
  SDL_Renderer* sdl;
  const Font* font;
  std::unordered_map<uint64_t, Cached> sprites;
  std::unordered_map<uint64_t, Cached> flashes;
  std::map<TextKey, Cached> texts;
  Cached dot;                                  // the soft dot of particles without a sprite
  std::unordered_map<const void*, Sky> skies;  // by gradient renderer
  std::map<std::tuple<const void*, Uint32, Uint32>, Cached> lines;  // by renderer and colours
  bool software = false;  // SDL's software renderer: turned copies go through our own path
  SDL_Surface* ownTarget = nullptr;  // the surface of an offscreen software renderer
  std::vector<SDL_Vertex> vertices;
  RowWorkers workers;
  std::vector<TurnedCopy> queued;
  std::vector<std::shared_ptr<const CopySource>> queuedSources;
  PixelTarget queuedTarget;
  SDL_Surface* queuedSurface = nullptr;
  // The sky beyond the field as last drawn: what it was drawn from, and each output row's
  // colour.
  struct Beyond {
    std::vector<float> key;
    std::vector<uint32_t> rows;
  } beyond;
  Color clearColour;
  std::vector<int> indices;
  uint64_t frame = 0;

  // What the frame being drawn sees.
  float screenW = 0.0f;
  float screenH = 0.0f;
  float outScale = 1.0f;  // output pixels per screen unit
  Vec3 camera;
  float ppu = 1.0f;  // screen units per world unit

  ~Impl() {
    release(dot);
    releaseAll(sprites);
    releaseAll(flashes);
    releaseAll(texts);
    releaseAll(skies);
    releaseAll(lines);
  }

  SDL_FPoint toScreen(const Vec3& w) const {
    return {screenW * 0.5f + (w.x - camera.x) * ppu, screenH * 0.5f - (w.y - camera.y) * ppu};
  }

  static std::shared_ptr<const CopySource> forCopies(const Image& img) {
    return std::make_shared<CopySource>(premultiplied(img));
  }

  static std::shared_ptr<const Image> whiteOf(const Image& img) {
    auto white = std::make_shared<Image>(img.width, img.height);
    std::transform(img.pixels.begin(), img.pixels.end(), white->pixels.begin(),
                   [](uint32_t p) { return (p & 0xFF000000u) | 0x00FFFFFFu; });
    return white;
  }

  SDL_Texture* upload(const Image& img, bool silhouette) {
    SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       img.width, img.height);
    if (!t) {
      Log::error(std::string("cannot make a texture: ") + SDL_GetError());
      return nullptr;
    }
    if (silhouette) {
      SDL_UpdateTexture(t, nullptr, whiteOf(img)->pixels.data(), img.width * 4);
    } else {
      SDL_UpdateTexture(t, nullptr, img.pixels.data(), img.width * 4);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
  }

  Cached* spriteTexture(const Sprite& s, bool silhouette) {
    if (!s.image() || s.image()->width <= 0 || s.image()->height <= 0) return nullptr;
    auto& cache = silhouette ? flashes : sprites;
    Cached& c = cache[s.id];
    if (c.source != s.image().get()) {  // new, or the sprite's picture was replaced
      release(c);
      c = {nullptr, s.image().get(), s.image()->width, s.image()->height, 0, {}, {}, {}};
      // Software copies read premultiplied pixels of their own, and a texture is made only
      // for pictures shown upright at their own size, where SDL's blitter is quicker: each
      // when first wanted, so that a picture is held once more, not twice.
      if (software) {
        c.straight = silhouette ? whiteOf(*s.image()) : s.image();
      } else {
        c.texture = upload(*s.image(), silhouette);
      }
    }
    c.used = frame;
    return c.texture || c.straight ? &c : nullptr;
  }

  Cached* textTexture(const std::string& text, int px, bool bold, Font::Align align,
                      int outline = 0) {
    if (!font || text.empty() || px <= 0) return nullptr;
    TextKey key{text, px, bold, int(align), outline};
    auto it = texts.find(key);
    if (it == texts.end()) {
      SDL_Surface* surface = font->render(text, px, bold, align);
      if (surface && outline > 0) surface = withOutline(surface, outline);
      if (!surface) return nullptr;
      Cached c;
      c.w = surface->w;
      c.h = surface->h;
      if (software) {
        c.straight = imageOf(surface);
      } else {
        c.texture = SDL_CreateTextureFromSurface(sdl, surface);
      }
      SDL_FreeSurface(surface);
      if (!c.texture && !c.straight) return nullptr;
      if (c.texture) {
        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeLinear);
      }
      it = texts.emplace(std::move(key), c).first;
    }
    it->second.used = frame;
    return &it->second;
  }

  // White text on a dark edge `r` pixels wide: the tint colours the text, and the edge stays
  // dark, so the text reads over anything. Takes the surface and returns a new one.
  static SDL_Surface* withOutline(SDL_Surface* text, int r) {
    SDL_Surface* in = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(text);
    if (!in) return nullptr;
    int w = in->w + 2 * r, h = in->h + 2 * r;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) {
      SDL_FreeSurface(in);
      return nullptr;
    }
    auto alphaAt = [&](int x, int y) -> uint32_t {
      if (x < 0 || y < 0 || x >= in->w || y >= in->h) return 0;
      auto* row = reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(in->pixels) +
                                                    size_t(y) * size_t(in->pitch));
      return row[x] >> 24;
    };
    for (int y = 0; y < h; ++y) {
      auto* row =
          reinterpret_cast<uint32_t*>(static_cast<Uint8*>(out->pixels) + size_t(y) * out->pitch);
      for (int x = 0; x < w; ++x) {
        uint32_t edge = 0;
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx)
            if (dx * dx + dy * dy <= r * r + r)
              edge = std::max(edge, alphaAt(x - r + dx, y - r + dy));
        uint32_t fill = alphaAt(x - r, y - r);
        // The text over its edge: grey level = text coverage, alpha = the union of both.
        uint32_t a = std::max(edge * 220u / 255u, fill);
        uint32_t g = a > 0 ? std::min(255u, fill * 255u / a) : 0u;
        row[x] = a << 24 | g << 16 | g << 8 | g;
      }
    }
    SDL_FreeSurface(in);
    return out;
  }

  void copy(Cached& t, const SDL_Rect* src, const SDL_FRect& dst, const Color& tint,
            float angle = 0.0f, const SDL_FPoint* center = nullptr,
            SDL_RendererFlip flip = SDL_FLIP_NONE) {
    SDL_Color c = toSdl(tint);
    if (software) {
      // SDL tints a blit through its slowest blitter, a texel at a time: tinted copies at
      // their own size (the enemies' labels) are ours, placed where SDL would put them.
      const Upright upright = uprightCopy(t, src, dst, angle, flip);
      const bool tinted = (c.r & c.g & c.b & c.a) != 255;
      if (upright == Upright::OwnSize && tinted && copySource(t))
        return copyInPlace(t, src, dst, c);
      if (upright == Upright::OwnSize && !tinted && blitInPlace(t, src, dst)) return;
      if (upright == Upright::No || !softwareTexture(t)) {
        copyTurned(t, src, dst, c, angle, center, flip);
        return;
      }
    }
    SDL_SetTextureColorMod(t.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t.texture, c.a);
    drawQueued();
    SDL_RenderCopyExF(sdl, t.texture, src, &dst, angle, center, flip);
  }

  // SDL's own blitter is the quicker for upright copies at their own size, and its linear
  // scaling the smoother for upright ones made larger: those keep to it.
  enum class Upright { No, OwnSize, Larger };
  Upright uprightCopy(const Cached& t, const SDL_Rect* src, const SDL_FRect& dst, float angle,
                      SDL_RendererFlip flip) const {
    if (angle != 0.0f || flip != SDL_FLIP_NONE) return Upright::No;
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(sdl, &sx, &sy);
    float w = float(src ? src->w : t.w), h = float(src ? src->h : t.h);
    if (std::fabs(dst.w * sx - w) < 0.01f && std::fabs(dst.h * sy - h) < 0.01f)
      return Upright::OwnSize;
    return dst.w * sx > w + 0.5f || dst.h * sy > h + 0.5f ? Upright::Larger : Upright::No;
  }

  // An upright copy at its own size through our own blend, at the whole pixel SDL's blitter
  // would start it at: the output position cut towards zero.
  void copyInPlace(Cached& t, const SDL_Rect* src, const SDL_FRect& dst, SDL_Color c) {
    OwnTarget own;
    if (!writableTarget(own, true)) return;
    const SDL_Rect part = src ? *src : SDL_Rect{0, 0, t.w, t.h};
    const float x = own.offsetX + dst.x * own.scaleX, y = own.offsetY + dst.y * own.scaleY;
    if (!(std::fabs(x) < 1e6f && std::fabs(y) < 1e6f)) return;
    TurnedCopy copy;
    copy.source = &t.pixels->image;
    copy.octagon = &t.pixels->octagon;
    copy.srcX = part.x, copy.srcY = part.y, copy.srcW = part.w, copy.srcH = part.h;
    copy.x = float(int(x)), copy.y = float(int(y)), copy.w = float(part.w), copy.h = float(part.h);
    copy.tintR = c.r, copy.tintG = c.g, copy.tintB = c.b, copy.tintA = c.a;
    queue(own, copy, t.pixels);
  }

  const CopySource* copySource(Cached& t) {
    if (!t.pixels && t.straight) t.pixels = forCopies(*t.straight);
    return t.pixels.get();
  }

  // An upright untinted copy at its own size through SDL's own blitter, as its software
  // renderer would draw it, but from the picture's own pixels: a texture would copy them.
  bool blitInPlace(Cached& t, const SDL_Rect* src, const SDL_FRect& dst) {
    if (!t.straight || t.straight->pixels.empty()) return false;
    OwnTarget own;
    if (!writableTarget(own)) return false;
    if (!t.wrapped) {
      // SDL only reads the pixels: the surface borrows them for as long as straight holds them.
      auto* pixels = const_cast<uint32_t*>(t.straight->pixels.data());
      t.wrapped =
          SDL_CreateRGBSurfaceWithFormatFrom(pixels, t.straight->width, t.straight->height, 32,
                                             t.straight->width * 4, SDL_PIXELFORMAT_ARGB8888);
      if (!t.wrapped) return false;
      SDL_SetSurfaceBlendMode(t.wrapped, SDL_BLENDMODE_BLEND);
    }
    const float x = own.offsetX + dst.x * own.scaleX, y = own.offsetY + dst.y * own.scaleY;
    if (!(std::fabs(x) < 1e6f && std::fabs(y) < 1e6f)) return true;
    SDL_Rect part = src ? *src : SDL_Rect{0, 0, t.w, t.h};
    SDL_Rect to{int(x), int(y), part.w, part.h};
    const PixelTarget& p = own.target;
    SDL_Rect clip{p.clipX0, p.clipY0, p.clipX1 - p.clipX0, p.clipY1 - p.clipY0}, was;
    SDL_GetClipRect(own.surface, &was);
    SDL_SetClipRect(own.surface, &clip);
    SDL_BlitSurface(t.wrapped, &part, own.surface, &to);
    SDL_SetClipRect(own.surface, &was);
    return true;
  }

  bool softwareTexture(Cached& t) {
    if (!t.texture && t.straight) t.texture = upload(*t.straight, false);
    return t.texture != nullptr;
  }

  // SDL's software renderer makes, scales and filters a new surface for every turned or
  // scaled copy, and its textured triangles are slower still: copies are drawn straight into
  // the target instead, nearest-neighbour.
  void copyTurned(Cached& t, const SDL_Rect* src, const SDL_FRect& dst, SDL_Color c, float angle,
                  const SDL_FPoint* center, SDL_RendererFlip flip, bool shrinkable = true) {
    if (!copySource(t)) return;
    OwnTarget own;
    if (!writableTarget(own, true)) return;  // a target texture: this renderer draws to none
    const float sx = own.scaleX, sy = own.scaleY, ox = own.offsetX, oy = own.offsetY;
    TurnedCopy copy;
    copy.source = &t.pixels->image;
    copy.octagon = &t.pixels->octagon;
    SDL_Rect part = src ? *src : SDL_Rect{0, 0, t.w, t.h};
    copy.srcX = part.x, copy.srcY = part.y, copy.srcW = part.w, copy.srcH = part.h;
    copy.x = ox + dst.x * sx, copy.y = oy + dst.y * sy, copy.w = dst.w * sx, copy.h = dst.h * sy;
    SDL_FPoint pivot = center ? *center : SDL_FPoint{dst.w * 0.5f, dst.h * 0.5f};
    copy.pivotX = copy.x + pivot.x * sx, copy.pivotY = copy.y + pivot.y * sy;
    copy.degrees = angle;
    std::shared_ptr<const CopySource> from = t.pixels;
    if (!src && shrinkable) from = useShrunk(t, copy);
    copy.flipX = flip & SDL_FLIP_HORIZONTAL, copy.flipY = flip & SDL_FLIP_VERTICAL;
    copy.tintR = c.r, copy.tintG = c.g, copy.tintB = c.b, copy.tintA = c.a;
    queue(own, copy, std::move(from));
  }

  // The software target's pixels, clipped to the viewport, and how screen units map to them.
  struct OwnTarget {
    SDL_Surface* surface = nullptr;
    PixelTarget target;
    float scaleX = 1.0f, scaleY = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
  };
  // Anything but a queued copy draws what was queued first.
  bool writableTarget(OwnTarget& own, bool forQueue = false) {
    SDL_Surface* surface = softwareTarget();
    if (!surface) return false;
    if (!forQueue) drawQueued();
    SDL_RenderFlush(sdl);  // what SDL has queued lands first
    SDL_RenderGetScale(sdl, &own.scaleX, &own.scaleY);
    SDL_Rect vp;
    SDL_RenderGetViewport(sdl, &vp);
    own.offsetX = float(vp.x) * own.scaleX, own.offsetY = float(vp.y) * own.scaleY;
    own.surface = surface;
    own.target = {static_cast<uint32_t*>(surface->pixels),
                  surface->w,
                  surface->h,
                  surface->pitch / 4,
                  std::max(0, int(own.offsetX)),
                  std::max(0, int(own.offsetY)),
                  std::min(surface->w, int(std::ceil(own.offsetX + float(vp.w) * own.scaleX))),
                  std::min(surface->h, int(std::ceil(own.offsetY + float(vp.h) * own.scaleY)))};
    return true;
  }

  // Our own copies wait until something else draws, or the frame ends, and then go together:
  // split by rows over the workers. Each keeps its pixels alive until then.
  void queue(const OwnTarget& own, const TurnedCopy& copy, std::shared_ptr<const CopySource> from) {
    const PixelTarget& t = own.target;
    const PixelTarget& q = queuedTarget;
    if (!queued.empty() && (q.pixels != t.pixels || q.clipX0 != t.clipX0 || q.clipY0 != t.clipY0 ||
                            q.clipX1 != t.clipX1 || q.clipY1 != t.clipY1 || q.pitch != t.pitch))
      drawQueued();
    queuedTarget = t;
    queuedSurface = own.surface;
    queued.push_back(copy);
    queuedSources.push_back(std::move(from));
  }

  void drawQueued() {
    if (queued.empty()) return;
    SDL_LockSurface(queuedSurface);
    drawTurnedCopies(queuedTarget, queued, workers);
    SDL_UnlockSurface(queuedSurface);
    queued.clear();
    queuedSources.clear();
  }

  // An opaque sky on our own target: each row is one colour of the strip, written straight in,
  // where SDL would stretch the strip pixel by pixel. Rows take the strip's row under their
  // centre, as nearest-neighbour stretching does.
  bool fillSky(const Sky& sky, const SDL_FRect& dst) {
    OwnTarget own;
    if (sky.colours.empty() || !writableTarget(own)) return false;
    const PixelTarget& t = own.target;
    const float left = own.offsetX + dst.x * own.scaleX, top = own.offsetY + dst.y * own.scaleY;
    const float w = dst.w * own.scaleX, h = dst.h * own.scaleY;
    if (!(w > 0.0f && h > 0.0f && std::fabs(left) < 1e6f && std::fabs(top) < 1e6f && w < 1e6f &&
          h < 1e6f))
      return true;
    // The rectangle SDL would fill: its corner and size each cut to whole pixels, from the
    // first whole pixel of the viewport on.
    const int ix = int(left), iy = int(top);
    const int x0 = std::max({t.clipX0, int(std::ceil(own.offsetX)), ix});
    const int y0 = std::max({t.clipY0, int(std::ceil(own.offsetY)), iy});
    const int x1 = std::min(t.clipX1, ix + int(w)), y1 = std::min(t.clipY1, iy + int(h));
    if (x0 >= x1) return true;
    const int rows = int(sky.colours.size());
    SDL_LockSurface(own.surface);
    for (int y = y0; y < y1; ++y) {
      int r = std::clamp(int((float(y) + 0.5f - top) / h * float(rows)), 0, rows - 1);
      std::fill_n(t.pixels + ptrdiff_t(y) * t.pitch + x0, x1 - x0, sky.colours[size_t(r)]);
    }
    SDL_UnlockSurface(own.surface);
    return true;
  }

  // Nearest-neighbour sampling of a picture shown much smaller than it is drops texels and
  // glitters as it turns: such copies read a shrunk copy instead, from a ladder of sizes each
  // a quarter smaller than the last, made when first wanted, so that a size that changes a
  // little from frame to frame does not make a new one each time.
  std::shared_ptr<const CopySource> useShrunk(Cached& t, TurnedCopy& copy) {
    float ratio = std::min(float(t.w) / copy.w, float(t.h) / copy.h);
    int step = int(std::floor(std::log(ratio) / std::log(1.25f)));
    if (step <= 0) return t.pixels;
    step = std::min(step, 16);
    if (t.small.size() <= size_t(step)) t.small.resize(size_t(step) + 1);
    auto& level = t.small[size_t(step)];
    if (!level) {
      float k = std::pow(1.25f, float(step));
      level = std::make_shared<CopySource>(
          shrunk(t.pixels->image, int(std::ceil(float(t.w) / k)), int(std::ceil(float(t.h) / k))));
    }
    copy.source = &level->image;
    copy.octagon = &level->octagon;
    copy.srcX = 0, copy.srcY = 0, copy.srcW = level->image.width, copy.srcH = level->image.height;
    return level;
  }

  // The surface a software renderer draws into, when we may write it ourselves.
  SDL_Surface* softwareTarget() const {
    if (!software || SDL_GetRenderTarget(sdl)) return nullptr;
    SDL_Surface* s = ownTarget;
    if (!s) {
      SDL_Window* w = SDL_RenderGetWindow(sdl);
      s = w ? SDL_GetWindowSurface(w) : nullptr;
    }
    if (!s || !s->pixels) return nullptr;
    Uint32 f = s->format->format;
    return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888 ? s : nullptr;
  }

  // The colours along a line renderer; a change of colour makes a new strip and the old one
  // goes unused.
  Cached& lineStrip(const void* owner, SDL_Color from, SDL_Color to) {
    constexpr int kTexels = 32;
    auto packed = [](SDL_Color c) {
      return Uint32(c.a) << 24 | Uint32(c.r) << 16 | Uint32(c.g) << 8 | Uint32(c.b);
    };
    Cached& c = lines[{owner, packed(from), packed(to)}];
    c.used = frame;
    if (c.pixels) return c;
    Image strip(kTexels, 1);
    for (int x = 0; x < kTexels; ++x) {
      float t = (float(x) + 0.5f) / float(kTexels);
      auto mixed = [t](Uint8 p, Uint8 q) {
        return (float(p) + (float(q) - float(p)) * t) / 255.0f;
      };
      strip.at(x, 0) = Image::pack(
          {mixed(from.r, to.r), mixed(from.g, to.g), mixed(from.b, to.b), mixed(from.a, to.a)});
    }
    c = {nullptr, nullptr, kTexels, 1, frame, forCopies(strip), {}, {}};
    return c;
  }

  // The strip for a gradient renderer, remade only when its colours or height change.
  const Sky* skyStrip(const void* owner, SDL_Color top, SDL_Color bottom, int rows) {
    Sky& sky = skies[owner];
    sky.used = frame;
    auto same = [](SDL_Color a, SDL_Color b) {
      return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    if (sky.texture && sky.rows == rows && same(sky.top, top) && same(sky.bottom, bottom))
      return &sky;
    release(sky);
    sky = {nullptr, top, bottom, rows, frame, {}};
    Image strip(1, rows);
    for (int y = 0; y < rows; ++y) {
      // Each row takes the colour at its centre, as the vertex colours would blend there.
      float t = (float(y) + 0.5f) / float(rows);
      auto mixed = [t](Uint8 a, Uint8 b) {
        return (float(a) + (float(b) - float(a)) * t) / 255.0f;
      };
      strip.at(0, y) = Image::pack({mixed(top.r, bottom.r), mixed(top.g, bottom.g),
                                    mixed(top.b, bottom.b), mixed(top.a, bottom.a)});
    }
    sky.colours = strip.pixels;
    sky.texture = upload(strip, false);
    if (!sky.texture) return nullptr;
    bool opaque = top.a == 255 && bottom.a == 255;
    SDL_SetTextureBlendMode(sky.texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(sky.texture, SDL_ScaleModeNearest);
    return &sky;
  }

  // Text drawn at the output's resolution, then placed in screen units.
  void drawString(const std::string& text, float screenPx, bool bold, Font::Align align,
                  const Color& color, SDL_FPoint anchor, float anchorX, float angle,
                  float outline = 0.0f) {
    int px = int(std::lround(screenPx * outScale));
    int edge = outline > 0.0f ? std::max(1, int(std::lround(outline * float(px)))) : 0;
    Cached* t = textTexture(text, px, bold, align, edge);
    if (!t) return;
    float k = screenPx / float(px);
    float w = float(t->w) * k;
    float h = float(t->h) * k;
    SDL_FRect dst{anchor.x - w * anchorX, anchor.y - h * 0.5f, w, h};
    copy(*t, nullptr, dst, color, angle);
  }

  Cached* softDot() {
    if (dot.texture || dot.pixels) return &dot;
    constexpr int kSize = 32;
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        float d = std::hypot(x + 0.5f - kSize * 0.5f, y + 0.5f - kSize * 0.5f) / (kSize * 0.5f);
        float a = clamp01(1.0f - d);
        img.at(x, y) = Image::pack({1.0f, 1.0f, 1.0f, a * a * (3.0f - 2.0f * a)});
      }
    dot = {nullptr, nullptr, kSize, kSize, 0, {}, {}, {}};
    if (software)
      dot.pixels = forCopies(img);
    else
      dot.texture = upload(img, false);
    return dot.texture || dot.pixels ? &dot : nullptr;
  }

  void draw(const Scene& scene);
  void drawParticles(const ParticleSystem& ps);
  void drawWorld(const Scene& scene, const Camera& cam);
  void drawSprite(const SpriteRenderer& r);
  void drawGradient(const SpriteRenderer& r);
  void drawUprightGradient(const SpriteRenderer& r, SDL_Color top, SDL_Color bot);
  void drawSkyBeyondField(const Scene& scene);
  struct Inner {
    int x0, y0, x1, y1;
  };
  Inner fieldInside(const OwnTarget& own) const;
  bool readBeyond(OwnTarget& own);
  bool fillBeyond(const OwnTarget& own);
  void drawLine(const LineRenderer& l);
  void drawTextMesh(const TextMesh& t);
  void drawCanvases(const Scene& scene);
  // How a control's state changes the drawing of its subtree: a tint, and a zoom that maps
  // canvas point p to p * scale + offset.
  struct Look {
    Color tint{1.0f, 1.0f, 1.0f, 1.0f};
    float scale = 1.0f;
    Vec2 offset;
    Rect on(const Rect& r) const {
      return {r.x * scale + offset.x, r.y * scale + offset.y, r.width * scale, r.height * scale};
    }
    Color of(Color c) const { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; }
    // Then zoomed by f about the centre of r as shown.
    Look zoomed(const Rect& r, float f) const {
      Rect shown = on(r);
      Vec2 c{shown.x + shown.width * 0.5f, shown.y + shown.height * 0.5f};
      Look out = *this;
      out.scale = scale * f;
      out.offset = {offset.x * f + c.x * (1.0f - f), offset.y * f + c.y * (1.0f - f)};
      return out;
    }
  };
  void drawTree(const GameObject& o, const Rect& parentRect, float alpha, float k,
                const Look& look);
  Look buttonLook(const Button& b, const Rect& r, const Look& outer) const;
  void drawOutline(const Rect& r, float k, float inset, float thickness, Color c);
  void drawImage(const UIImage& img, const Rect& r, float alpha, float k, const Look& look);
  void drawText(const UIText& t, const Rect& r, float alpha, float k, const Look& look);
  // A plain rectangle over the whole play field (an overlay's dim) covers the window beyond it
  // too, or the sky around the field would stay bright behind a dimmed game.
  bool coversScreen(const SDL_FRect& r) const {
    return r.x <= 0.5f && r.y <= 0.5f && r.x + r.w >= screenW - 0.5f && r.y + r.h >= screenH - 0.5f;
  }
  void fillOutput() {
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(sdl, &lw, &lh);
    if (lw > 0) SDL_RenderSetLogicalSize(sdl, 0, 0);
    SDL_RenderFillRect(sdl, nullptr);
    if (lw > 0) SDL_RenderSetLogicalSize(sdl, lw, lh);
  }
  SDL_FRect toScreenRect(const Rect& r, float k) const {
    return {r.x * k, screenH - (r.y + r.height) * k, r.width * k, r.height * k};
  }
};

void Renderer::Impl::draw(const Scene& scene) {
  ++frame;
  screenW = float(std::max(1, scene.screenWidth()));
  screenH = float(std::max(1, scene.screenHeight()));
  float sy = 1.0f;
  SDL_RenderGetScale(sdl, &outScale, &sy);
  if (!(outScale > 0.0f)) outScale = 1.0f;

  Camera* cam = Camera::main();
  if (cam && &cam->gameObject().scene() != &scene) cam = scene.findObjectOfType<Camera>();
  Color bg = cam ? cam->backgroundColor : Color{0.0f, 0.0f, 0.0f, 1.0f};
  clearColour = {byte(bg.r) / 255.0f, byte(bg.g) / 255.0f, byte(bg.b) / 255.0f, 1.0f};
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl, byte(bg.r), byte(bg.g), byte(bg.b), 255);
  SDL_RenderClear(sdl);
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);

  if (cam && cam->isActiveAndEnabled()) drawWorld(scene, *cam);
  drawCanvases(scene);

  drawQueued();
  evict(sprites, frame, kSpriteKeepFrames);
  evict(flashes, frame, kSpriteKeepFrames);
  evict(texts, frame, kTextKeepFrames);
  evict(skies, frame, 1);
  evict(lines, frame, 1);  // a sky not drawn this frame may belong to a destroyed renderer
}

void Renderer::Impl::drawWorld(const Scene& scene, const Camera& cam) {
  camera = cam.viewPosition();
  ppu = screenH / std::max(1e-6f, cam.viewHeight());
  drawSkyBeyondField(scene);
  std::vector<const Drawable*> items;
  for (const Drawable* d : scene.findObjectsOfType<Drawable>())
    if (d->enabled()) items.push_back(d);
  // Creation order breaks ties: the scene lists components in the order they were made.
  std::stable_sort(items.begin(), items.end(), [](const Drawable* a, const Drawable* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  for (const Drawable* d : items) {
    switch (d->drawKind()) {
      case Drawable::Kind::Sprite:
        drawSprite(static_cast<const SpriteRenderer&>(*d));
        break;
      case Drawable::Kind::Line:
        drawLine(static_cast<const LineRenderer&>(*d));
        break;
      case Drawable::Kind::Text:
        drawTextMesh(static_cast<const TextMesh&>(*d));
        break;
      case Drawable::Kind::Particles:
        drawParticles(static_cast<const ParticleSystem&>(*d));
        break;
    }
  }
}

// One textured quad per particle, all in one call.
void Renderer::Impl::drawParticles(const ParticleSystem& ps) {
  if (ps.particles().empty()) return;
  Cached* t = ps.sprite ? spriteTexture(*ps.sprite, false) : softDot();
  if (!t) return;
  float aspect = float(t->h) / float(t->w);
  if (softwareTarget()) {
    for (const Particle& p : ps.particles()) {
      SDL_Color c = toSdl(p.color);
      if (c.a == 0 || p.size <= 0.0f) continue;
      SDL_FPoint centre = toScreen(p.position);
      float hw = p.size * ppu * 0.5f;
      float hh = hw * aspect;
      copyTurned(*t, nullptr, {centre.x - hw, centre.y - hh, hw * 2.0f, hh * 2.0f}, c, -p.rotation,
                 nullptr, SDL_FLIP_NONE);
    }
    return;
  }
  vertices.clear();
  indices.clear();
  for (const Particle& p : ps.particles()) {
    SDL_Color c = toSdl(p.color);
    if (c.a == 0 || p.size <= 0.0f) continue;
    SDL_FPoint centre = toScreen(p.position);
    float hw = p.size * ppu * 0.5f;
    float hh = hw * aspect;
    float r = -p.rotation * 3.14159265f / 180.0f;  // screen y points down
    float cs = std::cos(r);
    float sn = std::sin(r);
    int base = int(vertices.size());
    const float corner[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (auto& k : corner) {
      float x = k[0] * hw;
      float y = k[1] * hh;
      vertices.push_back({{centre.x + x * cs - y * sn, centre.y + x * sn + y * cs},
                          c,
                          {(k[0] + 1.0f) * 0.5f, (k[1] + 1.0f) * 0.5f}});
    }
    for (int i : {0, 1, 2, 2, 1, 3}) indices.push_back(base + i);
  }
  if (vertices.empty()) return;
  SDL_SetTextureColorMod(t->texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(t->texture, 255);
  drawQueued();
  SDL_RenderGeometry(sdl, t->texture, vertices.data(), int(vertices.size()), indices.data(),
                     int(indices.size()));
}

void Renderer::Impl::drawSprite(const SpriteRenderer& r) {
  Material::Kind kind = r.material ? r.material->kind : Material::Kind::Normal;
  if (kind == Material::Kind::Gradient) return drawGradient(r);
  if (!r.sprite) return;
  Cached* t = spriteTexture(*r.sprite, kind == Material::Kind::Flash);
  if (!t) return;
  const GameObject& o = r.gameObject();
  Vec3 scale = o.lossyScale();
  float w = r.sprite->worldWidth() * std::fabs(scale.x) * ppu;
  float h = r.sprite->worldHeight() * std::fabs(scale.y) * ppu;
  SDL_FPoint c = toScreen(o.position());
  int flip = (scale.x < 0.0f ? SDL_FLIP_HORIZONTAL : 0) | (scale.y < 0.0f ? SDL_FLIP_VERTICAL : 0);
  SDL_FRect dst{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
  // A flash keeps only the tint's opacity: the silhouette stays white. A partial one lays it
  // over the picture, which stays readable under it.
  float amount = kind == Material::Kind::Flash ? clamp01(r.material->flashAmount) : 0.0f;
  if (amount < 1.0f) {
    Cached* picture = kind == Material::Kind::Flash ? spriteTexture(*r.sprite, false) : t;
    if (picture)
      copy(*picture, nullptr, dst, r.color, -o.rotation(), nullptr, SDL_RendererFlip(flip));
  }
  if (amount > 0.0f)
    copy(*t, nullptr, dst, Color{1.0f, 1.0f, 1.0f, r.color.a * amount}, -o.rotation(), nullptr,
         SDL_RendererFlip(flip));
}

void Renderer::Impl::drawGradient(const SpriteRenderer& r) {
  const GameObject& o = r.gameObject();
  SDL_Color top = toSdl(times(r.material->getColor("_ColorTop"), r.color));
  SDL_Color bot = toSdl(times(r.material->getColor("_ColorBot"), r.color));
  if (std::fmod(o.rotation(), 360.0f) == 0.0f) return drawUprightGradient(r, top, bot);
  const Vec3 corners[4] = {
      {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i)
    v[i] = {toScreen(o.transformPoint(corners[i])), i < 2 ? top : bot, {}};
  const int index[6] = {0, 1, 2, 2, 1, 3};
  drawQueued();
  SDL_RenderGeometry(sdl, nullptr, v, 4, index, 6);
}

// Filling the quad per pixel with blended vertex colours costs a software renderer several
// milliseconds a frame; a cached strip stretched over it is a plain copy.
void Renderer::Impl::drawUprightGradient(const SpriteRenderer& r, SDL_Color top, SDL_Color bot) {
  const GameObject& o = r.gameObject();
  SDL_FPoint a = toScreen(o.transformPoint({-0.5f, 0.5f, 0.0f}));
  SDL_FPoint b = toScreen(o.transformPoint({0.5f, -0.5f, 0.0f}));
  if (a.y > b.y) std::swap(top, bot);  // a scale below zero turns the picture upside down
  SDL_FRect dst{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  int rows = std::clamp(int(std::lround(dst.h * outScale)), 1, 8192);
  const Sky* sky = skyStrip(&r, top, bot, rows);
  if (!sky || (top.a == 255 && bot.a == 255 && fillSky(*sky, dst))) return;
  drawQueued();
  SDL_RenderCopyF(sdl, sky->texture, nullptr, &dst);
}

// A window of another shape than the play field shows the field centred; around it the
// sky goes on: the world's gradients stretched to the window's edges, their end colours
// above and below them.
void Renderer::Impl::drawSkyBeyondField(const Scene& scene) {
  int lw = 0, lh = 0, ow = 0, oh = 0;
  SDL_RenderGetLogicalSize(sdl, &lw, &lh);
  SDL_GetRendererOutputSize(sdl, &ow, &oh);
  if (lw <= 0 || lh <= 0 || ow <= 0 || oh <= 0) return;
  float scale = std::min(float(ow) / float(lw), float(oh) / float(lh));
  float fx = (float(ow) - float(lw) * scale) * 0.5f;
  float fy = (float(oh) - float(lh) * scale) * 0.5f;
  if (fx < 0.5f && fy < 0.5f) return;
  struct Band {
    float top, bot;
    Color ct, cb;
  };
  std::vector<Band> bands;
  std::vector<float> key{float(ow), float(oh), float(lw), float(lh)};
  auto keep = [&key](const Color& c) { key.insert(key.end(), {c.r, c.g, c.b, c.a}); };
  keep(clearColour);
  for (const SpriteRenderer* r : scene.findObjectsOfType<SpriteRenderer>()) {
    if (!r->enabled() || !r->material || r->material->kind != Material::Kind::Gradient) continue;
    const GameObject& o = r->gameObject();
    Band b{toScreen(o.transformPoint({0.0f, 0.5f, 0.0f})).y * scale + fy,
           toScreen(o.transformPoint({0.0f, -0.5f, 0.0f})).y * scale + fy,
           times(r->material->getColor("_ColorTop"), r->color),
           times(r->material->getColor("_ColorBot"), r->color)};
    key.insert(key.end(), {b.top, b.bot});
    keep(b.ct);
    keep(b.cb);
    bands.push_back(b);
  }
  // On a software target the sky's rows are drawn down one column only and then filled
  // across: each of the quads' triangles has two corners of one colour on a horizontal edge,
  // so SDL gives every pixel of a row the same colour. The column is drawn again only when
  // the window, the camera or the colours change.
  OwnTarget own;
  const bool fill = softwareTarget() && writableTarget(own);
  if (fill && beyond.key == key && fillBeyond(own)) return;
  SDL_RenderSetLogicalSize(sdl, 0, 0);
  const SDL_Rect column{0, 0, 1, oh};
  if (fill) SDL_RenderSetClipRect(sdl, &column);
  for (const Band& band : bands) {
    const float top = band.top, bot = band.bot;
    // Corners off the target are drawn badly by some renderers: keep every vertex on it.
    float h = float(oh);
    auto at = [&](float y) {
      float f = bot > top ? clamp01((y - top) / (bot - top)) : 0.0f;
      return toSdl(Color::lerp(band.ct, band.cb, f));
    };
    float w = float(ow);
    float t = std::clamp(top, 0.0f, h);
    float b = std::clamp(bot, 0.0f, h);
    SDL_Vertex v[8] = {{{0.0f, 0.0f}, at(0.0f), {}}, {{w, 0.0f}, at(0.0f), {}},
                       {{0.0f, t}, at(t), {}},       {{w, t}, at(t), {}},
                       {{0.0f, b}, at(b), {}},       {{w, b}, at(b), {}},
                       {{0.0f, h}, at(h), {}},       {{w, h}, at(h), {}}};
    const int index[18] = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7};
    SDL_RenderGeometry(sdl, nullptr, v, 8, index, 18);
  }
  if (fill) SDL_RenderSetClipRect(sdl, nullptr);
  SDL_RenderSetLogicalSize(sdl, lw, lh);
  if (!fill) return;
  beyond.key = std::move(key);
  if (!readBeyond(own) || !fillBeyond(own)) beyond.key.clear();
}

// The part of the target the field covers for certain: whole pixels inside the viewport.
Renderer::Impl::Inner Renderer::Impl::fieldInside(const OwnTarget& own) const {
  SDL_Rect vp;
  SDL_RenderGetViewport(sdl, &vp);
  const int w = own.surface->w, h = own.surface->h;
  const int x0 = std::clamp(int(std::ceil(own.offsetX)), 0, w);
  const int y0 = std::clamp(int(std::ceil(own.offsetY)), 0, h);
  return {x0, y0, std::clamp(int(std::floor(own.offsetX + float(vp.w) * own.scaleX)), x0, w),
          std::clamp(int(std::floor(own.offsetY + float(vp.h) * own.scaleY)), y0, h)};
}

// Keeps the colour of each row of the sky, as drawn down the target's first column.
bool Renderer::Impl::readBeyond(OwnTarget& own) {
  if (!writableTarget(own)) return false;  // what SDL has queued lands first
  const int h = own.surface->h;
  beyond.rows.resize(size_t(h));
  SDL_LockSurface(own.surface);
  for (int y = 0; y < h; ++y)
    beyond.rows[size_t(y)] = own.target.pixels[ptrdiff_t(y) * own.target.pitch];
  SDL_UnlockSurface(own.surface);
  return true;
}

// The sky beyond the field from its kept rows; inside the field the field's own sky is drawn.
bool Renderer::Impl::fillBeyond(const OwnTarget& own) {
  if (beyond.rows.size() != size_t(own.surface->h)) return false;
  const Inner in = fieldInside(own);
  const int w = own.surface->w;
  SDL_LockSurface(own.surface);
  for (int y = 0; y < own.surface->h; ++y) {
    uint32_t* row = own.target.pixels + ptrdiff_t(y) * own.target.pitch;
    const uint32_t c = beyond.rows[size_t(y)];
    if (y < in.y0 || y >= in.y1) {
      std::fill_n(row, w, c);
      continue;
    }
    std::fill_n(row, in.x0, c);
    std::fill_n(row + in.x1, w - in.x1, c);
  }
  SDL_UnlockSurface(own.surface);
  return true;
}

void Renderer::Impl::drawLine(const LineRenderer& l) {
  SDL_FPoint a = toScreen(l.points[0]);
  SDL_FPoint b = toScreen(l.points[1]);
  float dx = b.x - a.x;
  float dy = b.y - a.y;
  float len = std::sqrt(dx * dx + dy * dy);
  if (len < 1e-4f) return;
  float half = l.width * ppu * 0.5f;
  float nx = -dy / len * half;
  float ny = dx / len * half;
  SDL_Color ca = toSdl(l.startColor);
  SDL_Color cb = toSdl(l.endColor);
  if (software) {
    // A strip of the line's colours, turned along it: SDL fills untextured triangles pixel by
    // pixel through its slowest path.
    SDL_FRect dst{(a.x + b.x - len) * 0.5f, (a.y + b.y) * 0.5f - half, len, half * 2.0f};
    float angle = std::atan2(dy, dx) * 180.0f / 3.14159265f;
    copyTurned(lineStrip(&l, ca, cb), nullptr, dst, {255, 255, 255, 255}, angle, nullptr,
               SDL_FLIP_NONE);
    return;
  }
  SDL_Vertex v[4] = {{{a.x + nx, a.y + ny}, ca, {}},
                     {{a.x - nx, a.y - ny}, ca, {}},
                     {{b.x + nx, b.y + ny}, cb, {}},
                     {{b.x - nx, b.y - ny}, cb, {}}};
  const int index[6] = {0, 1, 2, 2, 1, 3};
  drawQueued();
  SDL_RenderGeometry(sdl, nullptr, v, 4, index, 6);
}

void Renderer::Impl::drawTextMesh(const TextMesh& t) {
  const GameObject& o = t.gameObject();
  float px = t.characterSize * std::fabs(o.lossyScale().y) * ppu;
  drawString(t.text, px, t.bold, Font::Align::Center, t.color, toScreen(o.position()), 0.5f,
             -o.rotation(), t.outline);
}

void Renderer::Impl::drawCanvases(const Scene& scene) {
  std::vector<const Canvas*> canvases;
  for (const Canvas* c : scene.findObjectsOfType<Canvas>())
    if (c->enabled() && !hasCanvasAbove(c->gameObject())) canvases.push_back(c);
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  for (const Canvas* c : canvases)
    drawTree(c->gameObject(), c->rect(), 1.0f, screenW / std::max(1.0f, c->referenceWidth), {});
}

// A control under a resting pointer grows a little, one held down sinks and darkens, one that
// cannot be used now fades to grey; the untouched look is the picture as it is.
Renderer::Impl::Look Renderer::Impl::buttonLook(const Button& b, const Rect& r,
                                                const Look& outer) const {
  switch (b.look()) {
    case Button::Look::Normal:
      return outer;
    case Button::Look::Hovered:
      return outer.zoomed(r, 1.04f);
    case Button::Look::Pressed: {
      Look look = outer.zoomed(r, 0.95f);
      look.tint = look.of({0.78f, 0.78f, 0.78f, 1.0f});
      return look;
    }
    case Button::Look::Disabled: {
      Look look = outer;
      look.tint = look.of({0.55f, 0.55f, 0.6f, 0.75f});
      return look;
    }
  }
  return outer;
}

// A frame inside the rectangle's edge (outside it for a negative inset), in canvas units.
void Renderer::Impl::drawOutline(const Rect& r, float k, float inset, float thickness, Color c) {
  SDL_FRect box = toScreenRect(r, k);
  float in = inset * k, t = std::max(1.0f, thickness * k);
  box = {box.x + in, box.y + in, box.w - 2.0f * in, box.h - 2.0f * in};
  SDL_Color sc = toSdl(c);
  SDL_SetRenderDrawColor(sdl, sc.r, sc.g, sc.b, sc.a);
  const SDL_FRect bars[] = {{box.x, box.y, box.w, t},
                            {box.x, box.y + box.h - t, box.w, t},
                            {box.x, box.y + t, t, box.h - 2.0f * t},
                            {box.x + box.w - t, box.y + t, t, box.h - 2.0f * t}};
  SDL_RenderFillRectsF(sdl, bars, 4);
}

void Renderer::Impl::drawTree(const GameObject& o, const Rect& parentRect, float alpha, float k,
                              const Look& outer) {
  if (!o.activeInHierarchy()) return;
  for (auto* g : o.getComponents<CanvasGroup>())
    if (g->enabled()) alpha *= clamp01(g->alpha);
  if (alpha <= 0.0f) return;
  auto* t = o.getComponent<RectTransform>();
  Rect r = t ? t->rect() : parentRect;
  const Button* button = nullptr;
  for (auto* b : o.getComponents<Button>())
    if (b->enabled()) button = b;
  const Look look = button ? buttonLook(*button, r, outer) : outer;
  for (auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* img = dynamic_cast<const UIImage*>(c.get()))
      drawImage(*img, r, alpha, k, look);
    else if (auto* text = dynamic_cast<const UIText*>(c.get()))
      drawText(*text, r, alpha, k, look);
  }
  for (auto* ch : o.children()) drawTree(*ch, r, alpha, k, look);
  // The keys' focus: a bright frame around the control, with a dark edge that shows on light
  // faces too.
  if (button && button->focused) {
    Rect shown = look.on(r);
    drawOutline(shown, k, -16.0f, 12.0f, Color{0.0f, 0.0f, 0.0f, 0.45f * alpha});
    drawOutline(shown, k, -13.0f, 7.0f, Color{1.0f, 0.93f, 0.55f, alpha});
  }
}

void Renderer::Impl::drawImage(const UIImage& img, const Rect& shownRect, float alpha, float k,
                               const Look& look) {
  const Rect r = look.on(shownRect);
  Color color = look.of(img.color);
  color.a *= alpha;
  if (color.a <= 0.0f) return;
  float fill = img.type == UIImage::Type::Filled ? img.fillAmount() : 1.0f;
  if (fill <= 0.0f) return;
  SDL_FRect dst = toScreenRect(r, k);
  Cached* t = img.sprite ? spriteTexture(*img.sprite, false) : nullptr;
  if (!t) {
    SDL_Color c = toSdl(color);
    SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
    dst.w *= fill;
    drawQueued();
    if (coversScreen(dst)) return fillOutput();
    SDL_RenderFillRectF(sdl, &dst);
    return;
  }
  if (img.preserveAspect && dst.w > 0.0f && dst.h > 0.0f) {
    float s = std::min(dst.w / float(t->w), dst.h / float(t->h));
    float w = float(t->w) * s;
    float h = float(t->h) * s;
    dst = {dst.x + (dst.w - w) * 0.5f, dst.y + (dst.h - h) * 0.5f, w, h};
  }
  SDL_FPoint center{dst.w * 0.5f, dst.h * 0.5f};  // turn about the whole picture's centre
  SDL_Rect src{0, 0, t->w, t->h};
  if (fill < 1.0f) {
    src.w = std::max(1, int(std::lround(float(t->w) * fill)));
    dst.w *= fill;
  }
  copy(*t, &src, dst, color, -img.gameObject().rotation(), &center);
}

void Renderer::Impl::drawText(const UIText& t, const Rect& laidOut, float alpha, float k,
                              const Look& look) {
  const Rect r = look.on(laidOut);
  Color color = look.of(t.color);
  color.a *= alpha;
  if (color.a <= 0.0f || t.text.empty()) return;
  SDL_FRect box = toScreenRect(r, k);
  float anchorX = 0.5f;
  float x = box.x + box.w * 0.5f;
  if (t.align == UIText::Align::Left) {
    anchorX = 0.0f;
    x = box.x;
  } else if (t.align == UIText::Align::Right) {
    anchorX = 1.0f;
    x = box.x + box.w;
  }
  drawString(t.text, t.fontSize * k * look.scale, t.bold, fontAlign(t.align), color,
             {x, box.y + box.h * 0.5f}, anchorX, 0.0f);
}

Renderer::Renderer(SDL_Renderer* sdl, const Font* font, SDL_Surface* target)
    : impl_(std::make_unique<Impl>()) {
  impl_->sdl = sdl;
  impl_->font = font;
  impl_->ownTarget = target;
  SDL_RendererInfo info;
  impl_->software = SDL_GetRendererInfo(sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  // Our own software copies need a surface of a format they write.
  impl_->software = impl_->software && impl_->softwareTarget();
}

Renderer::~Renderer() = default;

void Renderer::draw(const Scene& scene) {
  impl_->draw(scene);
}

Image Renderer::readPixels() const {
  SDL_Renderer* sdl = impl_->sdl;
  if (SDL_Surface* own = impl_->ownTarget; own && own->format->format == SDL_PIXELFORMAT_ARGB8888) {
    // The offscreen target is the frame itself: its rows are copied as they are, with none of
    // SDL's conversion and no cleared buffer written over.
    SDL_RenderFlush(sdl);
    Image img;
    img.width = own->w, img.height = own->h;
    img.pixels.reserve(size_t(own->w) * size_t(own->h));
    SDL_LockSurface(own);
    for (int y = 0; y < own->h; ++y) {
      auto* row = reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(own->pixels) +
                                                    size_t(y) * size_t(own->pitch));
      img.pixels.insert(img.pixels.end(), row, row + own->w);
    }
    SDL_UnlockSurface(own);
    return img;
  }
  // The logical size maps reads to its viewport; read the whole output instead.
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(sdl, &lw, &lh);
  if (lw > 0) SDL_RenderSetLogicalSize(sdl, 0, 0);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl, &w, &h);
  Image img(std::max(0, w), std::max(0, h));
  if (w > 0 && h > 0 &&
      SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, img.pixels.data(), w * 4) != 0) {
    Log::error(std::string("cannot read the drawn frame: ") + SDL_GetError());
    img = Image();
  }
  if (lw > 0) SDL_RenderSetLogicalSize(sdl, lw, lh);
  return img;
}

bool Renderer::savePng(const std::string& path) const {
  SDL_Surface* own = impl_->ownTarget;
  if (own && own->format->format == SDL_PIXELFORMAT_ARGB8888) {
    // The offscreen target is the frame itself: save it as it is, without a copy.
    SDL_RenderFlush(impl_->sdl);
    // PNG wants its bytes in RGBA order, and the encoder would copy the frame to get them:
    // the frame is put in that order where it lies instead (the next frame clears it anyway).
    SDL_LockSurface(own);
    for (int y = 0; y < own->h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<Uint8*>(own->pixels) +
                                              size_t(y) * size_t(own->pitch));
      for (int x = 0; x < own->w; ++x) {
        uint32_t p = row[x];  // a screen has no holes: every pixel opaque
        row[x] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
      }
    }
    SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormatFrom(own->pixels, own->w, own->h, 32,
                                                           own->pitch, SDL_PIXELFORMAT_RGBA32);
    const std::string error = writePng(rgba, path);
    SDL_FreeSurface(rgba);
    SDL_UnlockSurface(own);
    if (!error.empty()) Log::error("cannot save the screenshot " + path + ": " + error);
    return error.empty();
  }
  Image img = readPixels();
  if (img.width == 0) return false;
  for (auto& p : img.pixels) p |= 0xFF000000u;  // a screen has no holes
  return savePng(img, path);
}

bool Renderer::savePng(const Image& image, const std::string& path) {
  Image img = image;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.pixels.data(), img.width, img.height, 32,
                                                      img.width * 4, SDL_PIXELFORMAT_ARGB8888);
  const std::string error = writePng(s, path);
  if (!error.empty()) Log::error("cannot save the picture " + path + ": " + error);
  SDL_FreeSurface(s);
  return error.empty();
}

Image Renderer::loadPng(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return {};
  auto img = imageOf(loaded);
  SDL_FreeSurface(loaded);
  return img ? *img : Image();
}

size_t Renderer::cachedTextures() const {
  return impl_->sprites.size() + impl_->flashes.size() + impl_->texts.size();
}

}  // namespace nimbrel::platform

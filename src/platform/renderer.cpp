/*
 * Draws a scene through an SDL renderer: first the world as the camera sees it, then the canvases
 * on top. Each draw call raises the frame count, reads the screen size and output scale, clears to
 * the camera's background, and then draws sorted world components and walks each outermost canvas
 * down its tree. Pictures and rendered strings become textures on first use and stay in caches
 * stamped with the frame that last used them; entries left idle too long are released once drawing
 * is done. The rest reads the output back as an image and saves or loads picture files.
 */
#include "platform/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/camera.h"
#include "platform/font.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/particle_system.h"
#include "platform/scene.h"
#include "platform/sprite_renderer.h"
#include "platform/ui.h"

namespace nimbrel::platform {

namespace {

// Frames a texture may go unused before it is released.
constexpr uint64_t kSpriteKeepFrames = 600;
constexpr uint64_t kTextKeepFrames = 120;

// Clamping comes first, as a value outside 0..1 would wrap around in a Uint8. Rounding is to
// nearest: 0.5 gives 127.5, which becomes 128.
Uint8 byte(float v) {
  return Uint8(std::lround(clamp01(v) * 255.0f));
}

SDL_Color toSdl(const Color& c, float alpha = 1.0f) {
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

// The product is not clamped here; toSdl does that when the colour is turned into bytes.
Color times(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A plain handle without a destructor: copying one does not copy the texture, and dropping one
// does not free it. Whoever removes or overwrites an entry must destroy its texture first. The
// source is only compared as an address, never read through.
struct Cached {
  SDL_Texture* texture = nullptr;
  const void* source = nullptr;  // the image it was made from
  int w = 0;
  int h = 0;
  uint64_t used = 0;
};

// Holds what changes the rendered letters. Colour is left out because it is applied as a tint when
// drawing, so one texture serves a string in every colour. The integers are compared before the
// text, which settles most lookups without a string comparison.
struct TextKey {
  std::string text;
  int pixelSize;
  bool bold;
  int align;
  bool operator<(const TextKey& o) const {
    return std::tie(pixelSize, bold, align, text) < std::tie(o.pixelSize, o.bold, o.align, o.text);
  }
};

// The search starts at the parent, so an object's own canvas does not count. drawTree already
// descends into nested canvases, and taking one as a root as well would draw it twice.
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

template <class Map>
void evict(Map& cache, uint64_t frame, uint64_t keep) {
  for (auto it = cache.begin(); it != cache.end();) {
    // With keep at 120, a string last used in frame 10 survives frame 130 (130 < 130 fails) and
    // goes in frame 131. The iterator moves on either through erase or through the increment,
    // never both, since erasing invalidates the old one.
    if (it->second.used + keep < frame) {
      SDL_DestroyTexture(it->second.texture);
      it = cache.erase(it);
    } else {
      ++it;
    }
  }
}

template <class Map>
void releaseAll(Map& cache) {
  for (auto& [key, c] : cache) SDL_DestroyTexture(c.texture);
  cache.clear();
}

}  // namespace

struct Renderer::Impl {
  SDL_Renderer* sdl;
  const Font* font;
  std::unordered_map<uint64_t, Cached> sprites;
  std::unordered_map<uint64_t, Cached> flashes;
  std::map<TextKey, Cached> texts;
  Cached dot;  // the soft dot of particles without a sprite
  // Scratch buffers for drawParticles, cleared on each use but kept here so that their memory is
  // reused.
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  uint64_t frame = 0;

  // What the frame being drawn sees.
  float screenW = 0.0f;
  float screenH = 0.0f;
  float outScale = 1.0f;  // output pixels per screen unit
  Vec3 camera;
  float ppu = 1.0f;  // screen units per world unit

  // SDL frees a renderer's textures along with the renderer, so this has to run while the SDL
  // renderer still exists.
  ~Impl() {
    if (dot.texture) SDL_DestroyTexture(dot.texture);
    releaseAll(sprites);
    releaseAll(flashes);
    releaseAll(texts);
  }

  // World y points up and screen y down, hence the minus. On a 1280 x 720 screen with the camera
  // at the origin and ppu 72, world (2, 1) lands at (640 + 144, 360 - 72) = (784, 288).
  SDL_FPoint toScreen(const Vec3& w) const {
    return {screenW * 0.5f + (w.x - camera.x) * ppu, screenH * 0.5f - (w.y - camera.y) * ppu};
  }

  // The caller owns the texture; a failure is logged and gives null. A silhouette keeps each
  // pixel's opacity and turns its colour white, so 0x80123456 becomes 0x80FFFFFF. A tint can only
  // darken, which is why a white flash needs a texture of its own.
  SDL_Texture* upload(const Image& img, bool silhouette) {
    SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       img.width, img.height);
    if (!t) {
      Log::error(std::string("cannot make a texture: ") + SDL_GetError());
      return nullptr;
    }
    if (silhouette) {
      std::vector<uint32_t> white(img.pixels.size());
      std::transform(img.pixels.begin(), img.pixels.end(), white.begin(),
                     [](uint32_t p) { return (p & 0xFF000000u) | 0x00FFFFFFu; });
      SDL_UpdateTexture(t, nullptr, white.data(), img.width * 4);
    } else {
      SDL_UpdateTexture(t, nullptr, img.pixels.data(), img.width * 4);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
  }

  const Cached* spriteTexture(const Sprite& s, bool silhouette) {
    if (!s.image || s.image->width <= 0 || s.image->height <= 0) return nullptr;
    // The two kinds need separate maps, as one sprite id may have both a normal texture and a
    // silhouette.
    auto& cache = silhouette ? flashes : sprites;
    Cached& c = cache[s.id];
    // A new id starts with a null source, which never equals the image checked above, so it is
    // uploaded here. The source is recorded even when the upload fails, so a failing picture is
    // not tried again on every draw. Pixels are not compared: a picture edited in place keeps its
    // old texture.
    if (c.source != s.image.get()) {  // new, or the sprite's picture was replaced
      if (c.texture) SDL_DestroyTexture(c.texture);
      c = {upload(*s.image, silhouette), s.image.get(), s.image->width, s.image->height, 0};
    }
    c.used = frame;
    return c.texture ? &c : nullptr;
  }

  // Gives null for an empty string, a size of zero or a missing font. Unlike sprites, a string
  // that fails to render is not entered in the cache, so the next draw tries it again.
  const Cached* textTexture(const std::string& text, int px, bool bold, Font::Align align) {
    if (!font || text.empty() || px <= 0) return nullptr;
    TextKey key{text, px, bold, int(align)};
    auto it = texts.find(key);
    if (it == texts.end()) {
      SDL_Surface* surface = font->render(text, px, bold, align);
      if (!surface) return nullptr;
      Cached c;
      c.texture = SDL_CreateTextureFromSurface(sdl, surface);
      // The size has to be read before the surface is freed; the texture keeps its own copy of the
      // pixels.
      c.w = surface->w;
      c.h = surface->h;
      SDL_FreeSurface(surface);
      if (!c.texture) return nullptr;
      SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeLinear);
      it = texts.emplace(std::move(key), c).first;
    }
    it->second.used = frame;
    return &it->second;
  }

  void copy(const Cached& t, const SDL_Rect* src, const SDL_FRect& dst, const Color& tint,
            float angle = 0.0f, const SDL_FPoint* center = nullptr,
            SDL_RendererFlip flip = SDL_FLIP_NONE) {
    // Tint and opacity are state of the texture, which many objects may share, so they are set
    // before each copy rather than left from the last one.
    SDL_Color c = toSdl(tint);
    SDL_SetTextureColorMod(t.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t.texture, c.a);
    SDL_RenderCopyExF(sdl, t.texture, src, &dst, angle, center, flip);
  }

  // Text drawn at the output's resolution, then placed in screen units.
  void drawString(const std::string& text, float screenPx, bool bold, Font::Align align,
                  const Color& color, SDL_FPoint anchor, float anchorX, float angle) {
    // Letters are rendered at output pixels and scaled back by k. At 20 units and an output scale
    // of 1.5, px is 30 and k is 20 / 30, so a 90 x 30 texture covers 60 x 20 units. A px of zero
    // makes textTexture return null, so the division below is never by zero.
    int px = int(std::lround(screenPx * outScale));
    const Cached* t = textTexture(text, px, bold, align);
    if (!t) return;
    float k = screenPx / float(px);
    float w = float(t->w) * k;
    float h = float(t->h) * k;
    // anchorX is the share of the width left of the anchor: 0 starts the text there, 0.5 centres
    // it, 1 ends it there. Vertically the text is always centred on the anchor.
    SDL_FRect dst{anchor.x - w * anchorX, anchor.y - h * 0.5f, w, h};
    copy(*t, nullptr, dst, color, angle);
  }

  const Cached* softDot() {
    if (dot.texture) return &dot;
    constexpr int kSize = 32;
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Distance of the pixel's centre from the middle, as a share of the radius. The corners
        // come out above 1 and are clamped to clear below.
        float d = std::hypot(x + 0.5f - kSize * 0.5f, y + 0.5f - kSize * 0.5f) / (kSize * 0.5f);
        float a = clamp01(1.0f - d);
        // The opacity follows the smoothstep curve, flat at both ends, so neither the middle nor
        // the rim shows an edge: halfway out a is 0.5 and gives 0.25 * 2 = 0.5, while a of 0.25
        // gives about 0.16.
        img.at(x, y) = Image::pack({1.0f, 1.0f, 1.0f, a * a * (3.0f - 2.0f * a)});
      }
    dot = {upload(img, false), nullptr, kSize, kSize, 0};
    return dot.texture ? &dot : nullptr;
  }

  void draw(const Scene& scene);
  void drawParticles(const ParticleSystem& ps);
  void drawWorld(const Scene& scene, const Camera& cam);
  void drawSprite(const SpriteRenderer& r);
  void drawGradient(const SpriteRenderer& r);
  void drawLine(const LineRenderer& l);
  void drawTextMesh(const TextMesh& t);
  void drawCanvases(const Scene& scene);
  void drawTree(const GameObject& o, const Rect& parentRect, float alpha, float k);
  void drawImage(const UIImage& img, const Rect& r, float alpha, float k);
  void drawText(const UIText& t, const Rect& r, float alpha, float k);
  // A canvas rectangle has its origin at the bottom left, while SDL wants the top edge. With k = 2
  // and a screen height of 720, {10, 20, 100, 30} becomes {20, 620, 200, 60}.
  SDL_FRect toScreenRect(const Rect& r, float k) const {
    return {r.x * k, screenH - (r.y + r.height) * k, r.width * k, r.height * k};
  }
};

void Renderer::Impl::draw(const Scene& scene) {
  // Raised before anything is drawn, so whatever this call uses is stamped with the current number
  // and the evictions at the end cannot release it.
  ++frame;
  screenW = float(std::max(1, scene.screenWidth()));
  screenH = float(std::max(1, scene.screenHeight()));
  float sy = 1.0f;
  SDL_RenderGetScale(sdl, &outScale, &sy);
  // Written as a negated test so that a scale that is not a number falls back to 1 as well.
  if (!(outScale > 0.0f)) outScale = 1.0f;

  Camera* cam = Camera::main();
  // The main camera may belong to another scene; then one from this scene is taken, which may be
  // none. Without a camera the screen is cleared to black and only the canvases are drawn.
  if (cam && &cam->gameObject().scene() != &scene) cam = scene.findObjectOfType<Camera>();
  Color bg = cam ? cam->backgroundColor : Color{0.0f, 0.0f, 0.0f, 1.0f};
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl, byte(bg.r), byte(bg.g), byte(bg.b), 255);
  SDL_RenderClear(sdl);
  // Shapes without a texture (gradients, lines, plain UI rectangles) take their blending from the
  // renderer, not from a texture, so this must be on before they are drawn or their opacity is
  // ignored.
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);

  // A disabled camera still supplies the background colour above, but the world is not drawn.
  if (cam && cam->isActiveAndEnabled()) drawWorld(scene, *cam);
  drawCanvases(scene);

  evict(sprites, frame, kSpriteKeepFrames);
  evict(flashes, frame, kSpriteKeepFrames);
  evict(texts, frame, kTextKeepFrames);
}

void Renderer::Impl::drawWorld(const Scene& scene, const Camera& cam) {
  camera = cam.viewPosition();
  // A screen 720 units high over a view 10 world units high gives 72. The lower bound keeps a view
  // height of zero from dividing by zero.
  ppu = screenH / std::max(1e-6f, cam.viewHeight());
  struct Item {
    int order;
    const Component* c;
  };
  std::vector<Item> items;
  for (const Component* c : scene.findObjectsOfType<Component>()) {
    // Components of other types fall through the casts and are left out. A new drawable type has
    // to be added both here and in the drawing loop below.
    if (!c->enabled()) continue;
    if (auto* s = dynamic_cast<const SpriteRenderer*>(c))
      items.push_back({s->sortingOrder, c});
    else if (auto* l = dynamic_cast<const LineRenderer*>(c))
      items.push_back({l->sortingOrder, c});
    else if (auto* t = dynamic_cast<const TextMesh*>(c))
      items.push_back({t->sortingOrder, c});
    else if (auto* p = dynamic_cast<const ParticleSystem*>(c))
      items.push_back({p->sortingOrder, c});
  }
  // Creation order breaks ties: the scene lists components in the order they were made.
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.order < b.order; });
  for (const Item& it : items) {
    if (auto* s = dynamic_cast<const SpriteRenderer*>(it.c))
      drawSprite(*s);
    else if (auto* l = dynamic_cast<const LineRenderer*>(it.c))
      drawLine(*l);
    else if (auto* t = dynamic_cast<const TextMesh*>(it.c))
      drawTextMesh(*t);
    else if (auto* p = dynamic_cast<const ParticleSystem*>(it.c))
      drawParticles(*p);
  }
}

// One textured quad per particle, all in one call.
void Renderer::Impl::drawParticles(const ParticleSystem& ps) {
  if (ps.particles().empty()) return;
  // The soft dot stands in only when no sprite is set; a sprite without a usable picture draws
  // nothing.
  const Cached* t = ps.sprite ? spriteTexture(*ps.sprite, false) : softDot();
  if (!t) return;
  // A particle's size is its width; the height follows the picture's proportions.
  float aspect = float(t->h) / float(t->w);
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
    // Top left, top right, bottom left, bottom right, before turning. The same signs give the
    // texture coordinates, -1 becoming 0 and 1 staying 1, and the indices below rely on this
    // order.
    const float corner[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (auto& k : corner) {
      float x = k[0] * hw;
      float y = k[1] * hh;
      vertices.push_back({{centre.x + x * cs - y * sn, centre.y + x * sn + y * cs},
                          c,
                          {(k[0] + 1.0f) * 0.5f, (k[1] + 1.0f) * 0.5f}});
    }
    // Two triangles sharing the diagonal between corners 1 and 2. The second particle has base 4
    // and adds 4, 5, 6, 6, 5, 7.
    for (int i : {0, 1, 2, 2, 1, 3}) indices.push_back(base + i);
  }
  if (vertices.empty()) return;
  // copy() leaves its last tint on the texture, which sprites may share, so it is put back to
  // neutral: each vertex already carries its particle's colour.
  SDL_SetTextureColorMod(t->texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(t->texture, 255);
  SDL_RenderGeometry(sdl, t->texture, vertices.data(), int(vertices.size()), indices.data(),
                     int(indices.size()));
}

void Renderer::Impl::drawSprite(const SpriteRenderer& r) {
  Material::Kind kind = r.material ? r.material->kind : Material::Kind::Normal;
  // Tested before the sprite, since a gradient is drawn from its material's colours and needs no
  // picture.
  if (kind == Material::Kind::Gradient) return drawGradient(r);
  if (!r.sprite) return;
  const Cached* t = spriteTexture(*r.sprite, kind == Material::Kind::Flash);
  if (!t) return;
  const GameObject& o = r.gameObject();
  Vec3 scale = o.lossyScale();
  float w = r.sprite->worldWidth() * std::fabs(scale.x) * ppu;
  float h = r.sprite->worldHeight() * std::fabs(scale.y) * ppu;
  SDL_FPoint c = toScreen(o.position());
  // The sizes above are absolute values, so a negative scale has to be shown as a mirrored picture
  // instead.
  int flip = (scale.x < 0.0f ? SDL_FLIP_HORIZONTAL : 0) | (scale.y < 0.0f ? SDL_FLIP_VERTICAL : 0);
  // A flash keeps only the tint's opacity: the silhouette stays white.
  Color tint = kind == Material::Kind::Flash ? Color{1.0f, 1.0f, 1.0f, r.color.a} : r.color;
  // SDL turns clockwise for positive angles, hence the minus. Without a given centre it turns
  // about the middle of the rectangle, which is the object's position.
  copy(*t, nullptr, {c.x - w * 0.5f, c.y - h * 0.5f, w, h}, tint, -o.rotation(), nullptr,
       SDL_RendererFlip(flip));
}

// Needs a material; drawSprite only comes here once it has found one of the gradient kind.
void Renderer::Impl::drawGradient(const SpriteRenderer& r) {
  const GameObject& o = r.gameObject();
  SDL_Color top = toSdl(times(r.material->getColor("_ColorTop"), r.color));
  SDL_Color bot = toSdl(times(r.material->getColor("_ColorBot"), r.color));
  const Vec3 corners[4] = {
      {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}};
  SDL_Vertex v[4];
  // The first two corners are the upper edge of a unit square and take the top colour, the others
  // the bottom one; SDL blends between them across the two triangles.
  for (int i = 0; i < 4; ++i)
    v[i] = {toScreen(o.transformPoint(corners[i])), i < 2 ? top : bot, {}};
  const int index[6] = {0, 1, 2, 2, 1, 3};
  SDL_RenderGeometry(sdl, nullptr, v, 4, index, 6);
}

void Renderer::Impl::drawLine(const LineRenderer& l) {
  SDL_FPoint a = toScreen(l.points[0]);
  SDL_FPoint b = toScreen(l.points[1]);
  float dx = b.x - a.x;
  float dy = b.y - a.y;
  float len = std::sqrt(dx * dx + dy * dy);
  // Too short to have a direction; the divisions by the length below need this.
  if (len < 1e-4f) return;
  float half = l.width * ppu * 0.5f;
  // The segment's direction turned a quarter and scaled to half the width, so each end is widened
  // to both sides. For a line going straight right with width 0.08 and ppu 100, half is 4 and the
  // offset is (0, 4), a band 8 units high.
  float nx = -dy / len * half;
  float ny = dx / len * half;
  SDL_Color ca = toSdl(l.startColor);
  SDL_Color cb = toSdl(l.endColor);
  SDL_Vertex v[4] = {{{a.x + nx, a.y + ny}, ca, {}},
                     {{a.x - nx, a.y - ny}, ca, {}},
                     {{b.x + nx, b.y + ny}, cb, {}},
                     {{b.x - nx, b.y - ny}, cb, {}}};
  const int index[6] = {0, 1, 2, 2, 1, 3};
  SDL_RenderGeometry(sdl, nullptr, v, 4, index, 6);
}

void Renderer::Impl::drawTextMesh(const TextMesh& t) {
  const GameObject& o = t.gameObject();
  float px = t.characterSize * std::fabs(o.lossyScale().y) * ppu;
  drawString(t.text, px, t.bold, Font::Align::Center, t.color, toScreen(o.position()), 0.5f,
             -o.rotation());
}

void Renderer::Impl::drawCanvases(const Scene& scene) {
  std::vector<const Canvas*> canvases;
  for (const Canvas* c : scene.findObjectsOfType<Canvas>())
    if (c->enabled() && !hasCanvasAbove(c->gameObject())) canvases.push_back(c);
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  // The reference width is stretched to the screen's width, so 1920 canvas units on a 1280 screen
  // give k of about 0.67. Height plays no part in the scale.
  for (const Canvas* c : canvases)
    drawTree(c->gameObject(), c->rect(), 1.0f, screenW / std::max(1.0f, c->referenceWidth));
}

void Renderer::Impl::drawTree(const GameObject& o, const Rect& parentRect, float alpha, float k) {
  // Returning here, or for zero opacity below, skips the whole subtree and not just this object.
  if (!o.activeInHierarchy()) return;
  // alpha is passed by value, so group opacities multiply down a branch without touching siblings:
  // 0.5 inside 0.5 gives 0.25.
  for (auto* g : o.getComponents<CanvasGroup>())
    if (g->enabled()) alpha *= clamp01(g->alpha);
  if (alpha <= 0.0f) return;
  auto* t = o.getComponent<RectTransform>();
  // An object without a RectTransform hands its parent's rectangle on to its own components and
  // children.
  Rect r = t ? t->rect() : parentRect;
  for (auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* img = dynamic_cast<const UIImage*>(c.get()))
      drawImage(*img, r, alpha, k);
    else if (auto* text = dynamic_cast<const UIText*>(c.get()))
      drawText(*text, r, alpha, k);
  }
  // Children come after the object's own components, so they cover it, and later siblings cover
  // earlier ones.
  for (auto* ch : o.children()) drawTree(*ch, r, alpha, k);
}

void Renderer::Impl::drawImage(const UIImage& img, const Rect& r, float alpha, float k) {
  Color color = img.color;
  color.a *= alpha;
  if (color.a <= 0.0f) return;
  float fill = img.type == UIImage::Type::Filled ? img.fillAmount() : 1.0f;
  if (fill <= 0.0f) return;
  SDL_FRect dst = toScreenRect(r, k);
  const Cached* t = img.sprite ? spriteTexture(*img.sprite, false) : nullptr;
  // Without a texture the image is a plain rectangle in its colour, filled from the left.
  if (!t) {
    SDL_Color c = toSdl(color);
    SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
    dst.w *= fill;
    SDL_RenderFillRectF(sdl, &dst);
    return;
  }
  if (img.preserveAspect && dst.w > 0.0f && dst.h > 0.0f) {
    // The smaller ratio makes the whole picture fit: 100 x 50 in a 200 x 200 box gives s = 2, so
    // 200 x 100, moved down by 50 to stay centred.
    float s = std::min(dst.w / float(t->w), dst.h / float(t->h));
    float w = float(t->w) * s;
    float h = float(t->h) * s;
    dst = {dst.x + (dst.w - w) * 0.5f, dst.y + (dst.h - h) * 0.5f, w, h};
  }
  SDL_FPoint center{dst.w * 0.5f, dst.h * 0.5f};  // turn about the whole picture's centre
  SDL_Rect src{0, 0, t->w, t->h};
  if (fill < 1.0f) {
    // Source and target are cut by the same share, so the picture is cropped and not squeezed: a
    // 64 pixel wide texture at 0.3 shows its left 19 columns. At least one column is kept, as a
    // tiny share would round to an empty source.
    src.w = std::max(1, int(std::lround(float(t->w) * fill)));
    dst.w *= fill;
  }
  copy(*t, &src, dst, color, -img.gameObject().rotation(), &center);
}

void Renderer::Impl::drawText(const UIText& t, const Rect& r, float alpha, float k) {
  Color color = t.color;
  color.a *= alpha;
  if (color.a <= 0.0f || t.text.empty()) return;
  SDL_FRect box = toScreenRect(r, k);
  // The anchor and the share of the text left of it change together: the box's left edge with 0,
  // its middle with 0.5, its right edge with 1.
  float anchorX = 0.5f;
  float x = box.x + box.w * 0.5f;
  if (t.align == UIText::Align::Left) {
    anchorX = 0.0f;
    x = box.x;
  } else if (t.align == UIText::Align::Right) {
    anchorX = 1.0f;
    x = box.x + box.w;
  }
  drawString(t.text, t.fontSize * k, t.bold, fontAlign(t.align), color, {x, box.y + box.h * 0.5f},
             anchorX, 0.0f);
}

// Both pointers are borrowed and never freed here, so they must outlive this object.
Renderer::Renderer(SDL_Renderer* sdl, const Font* font) : impl_(std::make_unique<Impl>()) {
  impl_->sdl = sdl;
  impl_->font = font;
}

// Defined here because destroying the implementation needs its complete type.
Renderer::~Renderer() = default;

void Renderer::draw(const Scene& scene) {
  impl_->draw(scene);
}

// Gives an empty image on failure. SDL leaves the back buffer undefined after presenting, so read
// between drawing and presenting.
Image Renderer::readPixels() const {
  SDL_Renderer* sdl = impl_->sdl;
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
  // Reached on failure too, so the caller's logical size is restored either way.
  if (lw > 0) SDL_RenderSetLogicalSize(sdl, lw, lh);
  return img;
}

bool Renderer::savePng(const std::string& path) const {
  Image img = readPixels();
  if (img.width == 0) return false;
  for (auto& p : img.pixels) p |= 0xFF000000u;  // a screen has no holes
  // The surface borrows the image's pixels without copying them, so the image must stay alive
  // until the file is written; freeing the surface leaves them alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.pixels.data(), img.width, img.height, 32,
                                                      img.width * 4, SDL_PIXELFORMAT_ARGB8888);
  bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) Log::error("cannot save the screenshot " + path + ": " + SDL_GetError());
  SDL_FreeSurface(s);
  return ok;
}

// Any failure gives an empty image and logs nothing, so callers have to check the size.
Image Renderer::loadPng(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return {};
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) return {};
  Image img(argb->w, argb->h);
  SDL_LockSurface(argb);
  // Copied row by row because a surface's pitch may be wider than its pixels, while the image's
  // rows lie directly one after another.
  for (int y = 0; y < argb->h; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(argb->pixels) +
                                                  size_t(y) * size_t(argb->pitch));
    std::copy(row, row + argb->w, img.pixels.begin() + ptrdiff_t(size_t(y) * size_t(argb->w)));
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return img;
}

// Counts cache entries, including sprites whose upload failed; the soft dot is not among them.
size_t Renderer::cachedTextures() const {
  return impl_->sprites.size() + impl_->flashes.size() + impl_->texts.size();
}

}  // namespace nimbrel::platform

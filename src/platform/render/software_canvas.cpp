/*
 * Draws into a surface in memory through SDL's software renderer. drawScene() hands a scene to
 * Renderer, while drawBare() sends turned copies of one image straight to SDL. Both share one SDL
 * renderer and surface, so each picture replaces the last.
 */
#include "platform/render/software_canvas.h"

#include <SDL.h>

#include <stdexcept>

#include "platform/render/renderer.h"

namespace nimbrel::platform {

struct SoftwareCanvas::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<Renderer> renderer;
  SDL_Texture* bare = nullptr;
  const Image* bareImage = nullptr;

  // Textures go before the SDL renderer that made them, and the surface goes last because that
  // renderer draws into it.
  ~Impl() {
    renderer.reset();
    if (bare) SDL_DestroyTexture(bare);
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
  }
};

SoftwareCanvas::SoftwareCanvas(int width, int height, const Font* font)
    : impl_(std::make_unique<Impl>()) {
  impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  // A throw here still frees what was made: impl_ is already built, and its destructor skips null
  // handles.
  if (!impl_->surface) throw std::runtime_error(SDL_GetError());
  impl_->sdl = SDL_CreateSoftwareRenderer(impl_->surface);
  if (!impl_->sdl) throw std::runtime_error(SDL_GetError());
  impl_->renderer = std::make_unique<Renderer>(impl_->sdl, font, impl_->surface);
}

SoftwareCanvas::~SoftwareCanvas() = default;

void SoftwareCanvas::drawScene(const Scene& scene) {
  impl_->renderer->draw(scene);
}

void SoftwareCanvas::drawBare(const Image& image, const std::vector<Rect>& rects,
                              const std::vector<float>& angles) {
  // The texture is kept while the same image object is passed, so repeated calls skip the upload.
  if (impl_->bareImage != &image) {
    if (impl_->bare) SDL_DestroyTexture(impl_->bare);
    impl_->bare = SDL_CreateTexture(impl_->sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                    image.width, image.height);
    SDL_UpdateTexture(impl_->bare, nullptr, image.pixels.data(), image.width * 4);
    SDL_SetTextureBlendMode(impl_->bare, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(impl_->bare, SDL_ScaleModeLinear);
    impl_->bareImage = &image;
  }
  SDL_SetRenderDrawColor(impl_->sdl, 0, 0, 0, 255);
  SDL_RenderClear(impl_->sdl);
  for (size_t i = 0; i < rects.size(); ++i) {
    const Rect& r = rects[i];
    SDL_FRect dst{r.x, r.y, r.width, r.height};
    // Rects beyond the end of angles are drawn unturned: with 3 rects and 1 angle, the last two
    // get 0.
    double angle = i < angles.size() ? double(angles[i]) : 0.0;
    SDL_RenderCopyExF(impl_->sdl, impl_->bare, nullptr, &dst, angle, nullptr, SDL_FLIP_NONE);
  }
}

}  // namespace nimbrel::platform

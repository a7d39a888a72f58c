#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/base/image.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace nimbrel::platform {

class Font;
class Scene;

/// Draws a scene through an SDL renderer: the world through the main camera, then the UI
/// canvases. Coordinates are the scene's screen units; the SDL renderer's logical size maps
/// them to its output.
class Renderer {
 public:
  /// sdl and font must outlive the renderer; without a font no text is drawn. An offscreen
  /// software renderer passes the surface it draws into, so that turned copies can go there
  /// directly (a window's surface is found by itself).
  Renderer(SDL_Renderer* sdl, const Font* font, SDL_Surface* target = nullptr);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Clears the target and draws the scene as it stands. Does not present.
  void draw(const Scene& scene);
  /// The target's pixels as drawn, at output resolution.
  Image readPixels() const;
  /// Writes the target's pixels as PNG; false, with a log line, when it cannot.
  bool savePng(const std::string& path) const;
  /// Textures held for sprites and texts.
  size_t cachedTextures() const;
  /// Writes an image as PNG; false when it cannot.
  static bool savePng(const Image& img, const std::string& path);
  /// Reads a PNG file back into an image; empty when it cannot.
  static Image loadPng(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nimbrel::platform

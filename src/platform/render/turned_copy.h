#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/image.h"

namespace nimbrel::platform {

/// An ARGB8888 pixel buffer to draw into, with the rectangle that may be written.
struct PixelTarget {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;                                       // pixels from one row to the next
  int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;  // the writable part, ends excluded
};

/// Where a picture's visible texels lie: the least and greatest x, y, x + y and x - y over the
/// corners of every texel that is not clear. Everything outside this octagon is clear, so a
/// copy need not visit the pixels that fall there.
struct Octagon {
  float lo[4] = {};
  float hi[4] = {};
};

/// The octagon of a picture's texels that are not fully clear (0, premultiplied); a clear
/// picture has one that holds nothing.
Octagon octagonOf(const Image& picture);

/// A picture copied into a rectangle of the target and turned about a pivot, all in target
/// pixels, sampled nearest-neighbour and blended over what is there.
struct TurnedCopy {
  const Image* source = nullptr;                 // premultiplied: see premultiplied()
  int srcX = 0, srcY = 0, srcW = 0, srcH = 0;    // the part of the source shown
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;  // where it lands before turning
  float pivotX = 0.0f, pivotY = 0.0f;
  float degrees = 0.0f;  // clockwise, as the screen's y points down
  bool flipX = false;
  bool flipY = false;
  uint8_t tintR = 255, tintG = 255, tintB = 255, tintA = 255;  // multiplies every texel
  const Octagon* octagon = nullptr;  // the source's, used when the part is all of it
};

/// The picture with each colour multiplied by its pixel's opacity, as copies take it.
Image premultiplied(const Image& straight);

/// A premultiplied picture made smaller to w x h, each pixel the mean of the picture under it:
/// nearest-neighbour copies from it look as smooth as filtered ones from the large picture.
Image shrunk(const Image& picture, int w, int h);

/// Draws the copy: each target pixel whose centre falls inside the turned rectangle takes the
/// source texel under it, tinted, alpha-blended over the pixel.
void drawTurnedCopy(const PixelTarget& target, const TurnedCopy& copy);

class RowWorkers;

/// Draws the copies in order, the target's rows split between the workers' parts by the work
/// that falls in them: each pixel takes the same copies in the same order as drawn one by one,
/// so the pixels are the same whatever the number of parts.
void drawTurnedCopies(const PixelTarget& target, const std::vector<TurnedCopy>& copies,
                      RowWorkers& workers);

}  // namespace nimbrel::platform

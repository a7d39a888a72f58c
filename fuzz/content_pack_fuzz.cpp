// A cache entry's payload, as the art reads it once the checksum holds: unpacked as pictures and
// as clips. Whatever is taken has every number in its range and packs back to exactly the bytes
// it came from, so nothing in an entry goes unchecked.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "platform/store/content_pack.h"

namespace {

using namespace nimbrel::platform;

void checkSprites(const std::vector<uint8_t>& bytes) {
  const auto sprites = unpackSprites(bytes);
  if (!sprites) return;
  for (const SpritePtr& s : *sprites) {
    FUZZ_CHECK(s->pixelsPerUnit >= kMinPixelsPerUnit && s->pixelsPerUnit <= kMaxPixelsPerUnit);
    const Image& image = *s->image();
    FUZZ_CHECK(image.width >= 1 && image.width <= int(kMaxPictureSide));
    FUZZ_CHECK(image.height >= 1 && image.height <= int(kMaxPictureSide));
    FUZZ_CHECK(image.pixels.size() == size_t(image.width) * size_t(image.height));
  }
  FUZZ_CHECK(packSprites(*sprites) == bytes);
}

void checkClips(const std::vector<uint8_t>& bytes) {
  const auto clips = unpackClips(bytes);
  if (!clips) return;
  for (const AudioClipPtr& c : *clips)
    FUZZ_CHECK(!c->samples().empty() && c->samples().size() <= kMaxClipSamples);
  FUZZ_CHECK(packClips(*clips) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  checkSprites(bytes);
  checkClips(bytes);
  return 0;
}

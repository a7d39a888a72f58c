/*
 * Builds shared clips, drawing each id from one atomic counter so that concurrent calls get
 * different ids.
 */
#include "platform/audio_clip.h"

#include <atomic>

namespace nimbrel::platform {

std::shared_ptr<AudioClip> AudioClip::make(std::string name, std::vector<int16_t> samples) {
  static std::atomic<uint64_t> next{1};
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->samples = std::move(samples);
  c->id = next++;
  return c;
}

}  // namespace nimbrel::platform

/*
 * Builds sound clips that hold their samples from the start or make them on first use, each with a
 * fresh id.
 */
#include "platform/base/audio_clip.h"

#include <atomic>

namespace nimbrel::platform {

namespace {
uint64_t nextClipId() {
  // Atomic, so clips made on different threads get different ids; counting starts at 1, apart from
  // the field's default of 0.
  static std::atomic<uint64_t> next{1};
  return next++;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::make(std::string name, Samples samples) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->samples_ = std::make_shared<const Samples>(std::move(samples));
  c->id = nextClipId();
  return c;
}

std::shared_ptr<AudioClip> AudioClip::later(std::string name,
                                            std::function<std::shared_ptr<const Samples>()> make) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->later_ = std::make_shared<const MadeOnce<std::shared_ptr<const Samples>>>(std::move(make));
  c->id = nextClipId();
  return c;
}

}  // namespace nimbrel::platform

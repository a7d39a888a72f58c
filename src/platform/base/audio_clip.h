#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/made_once.h"

namespace nimbrel::platform {

/// A sound: mono 16-bit samples at a fixed rate, synthesised by the game's own content code. A
/// clip made later() makes its samples the first time they are asked for (its first play).
class AudioClip : public std::enable_shared_from_this<AudioClip> {
 public:
  using Samples = std::vector<int16_t>;
  static constexpr int kSampleRate = 44100;
  std::string name;
  /// Stable id for caches of mixer chunks.
  uint64_t id = 0;

  static std::shared_ptr<AudioClip> make(std::string name, Samples samples);
  /// A clip with a fresh id whose samples make gives on first use.
  static std::shared_ptr<AudioClip> later(std::string name,
                                          std::function<std::shared_ptr<const Samples>()> make);
  /// The samples, made now if they are made later and nobody asked before.
  const Samples& samples() const {
    static const Samples none;
    const auto& s = later_ ? later_->get() : samples_;
    return s ? *s : none;
  }
  /// Whether the samples are there without making them.
  bool made() const { return !later_ || later_->made(); }
  /// Length in seconds.
  float length() const { return float(samples().size()) / float(kSampleRate); }

 private:
  std::shared_ptr<const Samples> samples_;
  std::shared_ptr<const MadeOnce<std::shared_ptr<const Samples>>> later_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace nimbrel::platform

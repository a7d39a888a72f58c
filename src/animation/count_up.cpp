#include "animation/count_up.h"

#include "platform/scene/time.h"

namespace nimbrel::layout {

void CountUp::lateUpdate() {
  if (!value || !format || !field) return;
  const int64_t v = value();
  if (!begun_ || v < target_) {
    shown_ = double(v);
    from_ = shown_;
    target_ = v;
    begun_ = true;
  } else if (v > target_) {
    from_ = shown_;
    target_ = v;
    elapsed_ = -delay;
  }
  if (shown_ != double(target_)) {
    elapsed_ += platform::Time::unscaledDeltaTime();
    const float f = platform::clamp01(seconds > 0.0f ? elapsed_ / seconds : 1.0f);
    const double eased = 1.0 - (1.0 - f) * (1.0 - f);
    shown_ = f >= 1.0f ? double(target_) : from_ + (double(target_) - from_) * eased;
  }
  if (!formatted_ || shown_ != textOf_) {
    text_ = format(shown_);
    textOf_ = shown_;
    formatted_ = true;
  }
  // Others write this label too (a refresh of the balance): the count has the last word.
  if (field->text != text_) field->setText(text_);
}

}  // namespace nimbrel::layout

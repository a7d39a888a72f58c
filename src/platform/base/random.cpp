/*
 * Two independent generators built on splitmix, which advances the 64-bit state it is handed.
 * Random uses it only to spread a seed over its four words, while DoubleRandom draws every value
 * from it.
 */
#include "platform/base/random.h"

namespace nimbrel::platform {

namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
uint32_t rotl(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}
}  // namespace

void Random::setSeed(uint64_t seed) {
  for (auto& s : s_) s = uint32_t(splitmix(seed) >> 16);
  // An all-zero state would yield 0 for ever, as nextUInt only shifts, rotates and xors it.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::nextUInt() {
  uint32_t result = rotl(s_[1] * 5, 7) * 9;
  uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

float Random::value() {
  return float(nextUInt() >> 8) * (1.0f / 16777215.0f);
}

float Random::range(float min, float max) {
  return min + (max - min) * value();
}

int32_t Random::range(int32_t min, int32_t max) {
  if (max <= min) return min;
  // Taken in 64 bits because max - min can overflow int32_t: the full range gives a span of
  // 4294967295.
  uint64_t span = uint64_t(int64_t(max) - int64_t(min));
  return int32_t(int64_t(min) + int64_t(uint64_t(nextUInt()) % span));
}

DoubleRandom::DoubleRandom(uint64_t seed) : state_(seed) {}

double DoubleRandom::nextDouble() {
  return double(splitmix(state_) >> 11) * 0x1.0p-53;
}

}  // namespace nimbrel::platform

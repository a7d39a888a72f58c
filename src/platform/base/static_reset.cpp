#include "platform/base/static_reset.h"

#include <vector>

namespace nimbrel::platform {

namespace {
// Built on first use: registrars run during static initialisation, in any order.
std::vector<StaticReset*>& registry() {
  static std::vector<StaticReset*> all;
  return all;
}
}  // namespace

StaticReset::StaticReset(std::function<void()> reset) : reset_(std::move(reset)) {
  registry().push_back(this);
}

StaticReset::~StaticReset() {
  std::erase(registry(), this);
}

void StaticReset::runAll() {
  for (StaticReset* r : registry()) r->reset_();
}

}  // namespace nimbrel::platform

/*
 * Gives each component class a small number, counting from 0 in the order they are first asked
 * for.
 */
#include "platform/scene/component_kinds.h"

#include <typeindex>
#include <unordered_map>

namespace nimbrel::platform {

uint32_t ComponentKinds::of(const std::type_info& type) {
  static std::unordered_map<std::type_index, uint32_t> kinds;
  return kinds.try_emplace(std::type_index(type), uint32_t(kinds.size())).first->second;
}

}  // namespace nimbrel::platform

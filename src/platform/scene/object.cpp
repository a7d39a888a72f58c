/*
 * Keeps one table of slots for all objects, so that a slot and generation pair can be checked
 * against what lives there now. Construction and destruction both raise the slot's generation, so
 * a pair taken from a dead object fails to match even after its slot is reused.
 */
#include "platform/scene/object.h"

#include <vector>

namespace nimbrel::platform {

namespace {
struct Entry {
  Object* object = nullptr;
  uint32_t generation = 0;
};

// Slot 0 stays empty so that a default Ref never resolves.
std::vector<Entry>& entries() {
  static std::vector<Entry> e(1);
  return e;
}
std::vector<uint32_t>& freeSlots() {
  static std::vector<uint32_t> f;
  return f;
}
}  // namespace

Object::Object() {
  auto& e = entries();
  auto& f = freeSlots();
  if (f.empty()) {
    slot_ = uint32_t(e.size());
    e.push_back({});
  } else {
    slot_ = f.back();
    f.pop_back();
  }
  // A slot's first object gets generation 1, its death makes it 2 and the next object there gets
  // 3.
  generation_ = ++e[slot_].generation;
  e[slot_].object = this;
}

Object::~Object() {
  auto& e = entries();
  e[slot_].object = nullptr;
  ++e[slot_].generation;
  freeSlots().push_back(slot_);
}

Object* Object::resolve(uint32_t slot, uint32_t generation) {
  auto& e = entries();
  if (slot == 0 || slot >= e.size()) return nullptr;
  const Entry& entry = e[slot];
  return entry.generation == generation ? entry.object : nullptr;
}

}  // namespace nimbrel::platform

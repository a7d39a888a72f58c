#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace nimbrel::platform {

class Component;

/// Numbers the concrete classes of components and remembers, for each class looked for, which
/// of those numbers convert to it. The scene's searches ask that of every component each
/// frame; dynamic_cast would walk each class's bases comparing type names. Like the scene's
/// objects, this lives on one thread.
class ComponentKinds {
 public:
  /// The number of a concrete class, the same for the life of the program.
  static uint32_t of(const std::type_info& type);

  /// c as a T, or nullptr; kind is the number of c's concrete class.
  template <class T>
  static T* cast(Component* c, uint32_t kind) {
    if (!convertsTo<T>(kind, c)) return nullptr;
    // A single, non-virtual base converts at a fixed offset; anything else asks the runtime.
    if constexpr (requires(Component * p) { static_cast<T*>(p); })
      return static_cast<T*>(c);
    else
      return dynamic_cast<T*>(c);
  }

 private:
  template <class T>
  static bool convertsTo(uint32_t kind, Component* c) {
    static std::vector<int8_t> known;  // by kind: 0 not asked yet, 1 converts, -1 does not
    if (kind >= known.size()) known.resize(std::size_t(kind) + 1, 0);
    int8_t& k = known[kind];
    if (k == 0) k = dynamic_cast<T*>(c) ? 1 : -1;
    return k > 0;
  }
};

}  // namespace nimbrel::platform

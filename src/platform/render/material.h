#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/base/math.h"

namespace nimbrel::platform {

/// How a sprite is drawn: plainly, as a flat hit flash, or as a two-colour vertical gradient
/// taken from the colours "_ColorTop" and "_ColorBot".
struct Material {
  enum class Kind { Normal, Flash, Gradient };
  std::string name;
  Kind kind = Kind::Normal;
  std::map<std::string, Color> colors;
  /// How far a flash whitens the picture: 1 draws a white silhouette, less lays white over the
  /// picture so that it still shows.
  float flashAmount = 1.0f;

  static std::shared_ptr<Material> make(std::string name, Kind kind) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->kind = kind;
    return m;
  }
  void setColor(const std::string& property, const Color& c) { colors[property] = c; }
  Color getColor(const std::string& property) const {
    auto it = colors.find(property);
    return it == colors.end() ? Color{} : it->second;
  }
};
using MaterialPtr = std::shared_ptr<Material>;

}  // namespace nimbrel::platform

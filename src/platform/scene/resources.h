#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/image.h"

namespace nimbrel::platform {

class GameObject;
class Scene;

/// A template object: a builder that makes a fresh object tree with its references wired.
/// `sprite` is the template's own sprite; a change to it shows in every later copy.
struct Template {
  std::string path;
  SpritePtr sprite;
  std::function<GameObject*(Scene&, const Template&)> build;
};
using TemplatePtr = std::shared_ptr<Template>;

/// Templates and sprite sets by resource path ("Prefabs/Canvases/Pause", "Sprites/Hero/heroSkins").
class Resources {
 public:
  TemplatePtr addTemplate(const std::string& path,
                          std::function<GameObject*(Scene&, const Template&)> build,
                          SpritePtr sprite = nullptr);
  /// The template at path; throws std::out_of_range naming the path when there is none.
  TemplatePtr templateAt(const std::string& path) const;
  bool hasTemplate(const std::string& path) const { return templates_.count(path) != 0; }
  void addSprites(const std::string& path, std::vector<SpritePtr> sprites);
  /// Every sprite at path, in a fixed order; empty when there are none.
  const std::vector<SpritePtr>& loadAll(const std::string& path) const;

 private:
  std::map<std::string, TemplatePtr> templates_;
  std::map<std::string, std::vector<SpritePtr>> sprites_;
};

}  // namespace nimbrel::platform

/*
 * Stores templates and sprite lists in two maps by path, where adding at a used path replaces the
 * entry. A missing template throws, while a missing sprite list reads as empty.
 */
#include "platform/scene/resources.h"

#include <stdexcept>

namespace nimbrel::platform {

TemplatePtr Resources::addTemplate(const std::string& path,
                                   std::function<GameObject*(Scene&, const Template&)> build,
                                   SpritePtr sprite) {
  auto t = std::make_shared<Template>();
  t->path = path;
  t->sprite = std::move(sprite);
  t->build = std::move(build);
  // Whoever holds an earlier TemplatePtr for this path keeps the old template; only later lookups
  // find the new one.
  templates_[path] = t;
  return t;
}

TemplatePtr Resources::templateAt(const std::string& path) const {
  auto it = templates_.find(path);
  if (it == templates_.end()) throw std::out_of_range("no template at resource path " + path);
  return it->second;
}

void Resources::addSprites(const std::string& path, std::vector<SpritePtr> sprites) {
  sprites_[path] = std::move(sprites);
}

const std::vector<SpritePtr>& Resources::loadAll(const std::string& path) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::vector<SpritePtr> none;
  auto it = sprites_.find(path);
  return it == sprites_.end() ? none : it->second;
}

}  // namespace nimbrel::platform

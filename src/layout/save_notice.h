#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/scene.h"
#include "platform/scene/ui.h"

namespace nimbrel::layout {

/// A line at the top of the screen that tells the player once when their progress stops being
/// saved, stays while it lasts, and says for a moment when saving works again. At start it says
/// for a while that a damaged save was found, and what of their progress was kept.
class SaveNotice : public platform::Component {
 public:
  /// Real seconds the line that saving works again stays up.
  float recoveredSeconds = 4.0f;
  /// Real seconds the line about a damaged save stays up.
  float damagedSeconds = 10.0f;
  /// The band it shows and the label on it; set by addSaveNotice.
  platform::GameObject* band = nullptr;
  platform::UIText* label = nullptr;

  void update() override;

 private:
  void show(const std::string& text);
  void tellRecovery();

  bool recoveryTold_ = false;
  std::string problem_;
  float recoveredLeft_ = 0.0f;
};

/// Adds the notice on a canvas above everything else; it starts hidden.
SaveNotice* addSaveNotice(platform::Scene& scene);

}  // namespace nimbrel::layout

/*
 * Polls the settings store every frame and turns a change in its save problem into a line of text
 * on a band. update() first reports a damaged save once through tellRecovery(), then compares the
 * store's problem with the copy in problem_ and speaks when the two differ. recoveredLeft_ is the
 * shared countdown: above zero the line on show is temporary, at zero it stays up. addSaveNotice()
 * builds the band and label that show() writes to.
 */
#include "layout/save_notice.h"

#include <algorithm>

#include "economy/data.h"
#include "economy/letter_notation_system.h"
#include "layout/ui_builder.h"
#include "platform/base/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/services.h"
#include "platform/scene/time.h"

namespace nimbrel::layout {

using platform::GameObject;

namespace {

constexpr int kAboveEverything = 1000;
constexpr platform::Color kWarning{1.0f, 0.85f, 0.35f, 1.0f};
constexpr platform::Color kBacking{0.0f, 0.0f, 0.0f, 0.7f};

}  // namespace

void SaveNotice::update() {
  if (!recoveryTold_) tellRecovery();
  const std::string problem = platform::store().saveProblem();
  if (problem != problem_) {
    problem_ = problem;
    if (!problem.empty()) {
      show("Progress can't be saved:\n" + problem);
      // Zero stops the countdown, so the problem line stays up. It also drops the time left from a
      // recovery line that this text has just replaced.
      recoveredLeft_ = 0.0f;
    } else {
      show("Progress is saved again.");
      recoveredLeft_ = recoveredSeconds;
    }
    return;
  }
  if (recoveredLeft_ <= 0.0f) return;
  // Unscaled time keeps the countdown running when the game's time is slowed or stopped.
  recoveredLeft_ -= platform::Time::unscaledDeltaTime();
  if (recoveredLeft_ <= 0.0f && band) band->setActive(false);
}

// Runs in the first frame, once the game has loaded what the store holds.
void SaveNotice::tellRecovery() {
  recoveryTold_ = true;
  using Recovery = platform::SettingsStore::Recovery;
  const Recovery recovery = platform::store().recovery();
  if (recovery == Recovery::None) return;
  const std::string text =
      recovery == Recovery::Restored
          ? "The save was damaged. Restored the last copy:\nlevel " +
                std::to_string(Data::gameLevel) + ", " +
                LetterNotationSystem::FormatNumber(double(Data::money), 3) + " money"
          : "The save was damaged and no copy could be used:\nthe game starts anew";
  std::string line = text;
  // The log gets the message as one line, while the label keeps its line breaks.
  std::replace(line.begin(), line.end(), '\n', ' ');
  platform::Log::warning("told the player: " + line);
  show(text);
  recoveredLeft_ = damagedSeconds;
}

void SaveNotice::show(const std::string& text) {
  if (!label || !band) return;
  label->setText(text);
  band->setActive(true);
}

SaveNotice* addSaveNotice(platform::Scene& scene) {
  platform::GameObject* root = canvas(scene, "SaveNotice", kAboveEverything);
  auto* notice = root->addComponent<SaveNotice>();
  // Below the top bar, on a dark band so it reads over any screen; touches pass through.
  GameObject* band = element(root, "Band", Place::topBand(130.0f, -170.0f));
  image(band, "Backing", Place::fill(), nullptr, kBacking);
  notice->label = layout::label(band, "Text", Place::fill(12.0f), "", 36.0f, kWarning);
  notice->band = band;
  band->setActive(false);
  return notice;
}

}  // namespace nimbrel::layout

#pragma once

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/ui.h"

#include <vector>

namespace nimbrel {

class Rotator;

/// The objects of the running scene that the program and tests reach directly.
struct SceneRoots {
  platform::GameObject* root = nullptr;  // App, MainController, GameController
  platform::GameObject* mainCanvas = nullptr;
  platform::GameObject* cardCanvas = nullptr;
  platform::GameObject* gameCanvas = nullptr;
  platform::GameObject* blockerCanvas = nullptr;
  platform::GameObject* hero = nullptr;
  platform::GameObject* orb = nullptr;
  platform::GameObject* playArea = nullptr;
  platform::Button* play = nullptr;
  // What the battle controller is wired to.
  std::vector<platform::GameObject*> footer;
  platform::UIImage* boostIcon = nullptr;
  platform::GameObject* coinIcon = nullptr;
  platform::Animator* energyRefusal = nullptr;
  Rotator* orbRotator = nullptr;
};

/// Builds the whole game into an empty scene, like a scene file would: templates, sprite sets,
/// the world, the hub and battle canvases, and last the root with the controllers.
SceneRoots buildGameScene(platform::Scene& scene);

}  // namespace nimbrel

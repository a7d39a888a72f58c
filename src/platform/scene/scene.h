#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/device_services.h"
#include "platform/base/random.h"
#include "platform/scene/component_kinds.h"
#include "platform/scene/game_object.h"
#include "platform/scene/input.h"
#include "platform/scene/physics_world.h"
#include "platform/scene/resources.h"
#include "platform/scene/routine_scheduler.h"
#include "platform/scene/time.h"

namespace nimbrel::platform {

class SettingsStore;
class Clock;
class PhysicsWorld;
class AudioMixer;

/// The services a scene hands to its components. The scene does not own them.
struct Services {
  SettingsStore* store = nullptr;
  Clock* clock = nullptr;
  Haptics* haptics = nullptr;
  NotificationService* notifications = nullptr;
  GameAnalytics* gameAnalytics = nullptr;
  AppEvents* appEvents = nullptr;
  UrlHandler* urlHandler = nullptr;
  AudioMixer* mixer = nullptr;
  RuntimePlatform runtimePlatform = RuntimePlatform::Linux;
  /// Called at the end of every frame, for device services that poll (due reminders).
  std::function<void()> everyFrame = nullptr;
};

/// The default window and screen, in pixels: portrait 9:16.
inline constexpr int kDefaultScreenWidth = 540;
inline constexpr int kDefaultScreenHeight = 960;

/// The one scene: owns every object, calls the components back, runs the frame.
/// One frame: physics steps, every-frame callbacks, routines, late callbacks, drawing,
/// end-of-frame destruction. Building and tearing one down runs every StaticReset.
class Scene {
 public:
  explicit Scene(Services services);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  /// The scene that components and statics reach; the last one made or made current.
  static Scene* current();
  void makeCurrent();

  /// A new active object, appended to parent's children or to the roots.
  GameObject* createObject(std::string name, GameObject* parent = nullptr);
  /// A copy of a template, made live under parent (or as a root) at the template's own offset.
  GameObject* instantiate(const Template& t, GameObject* parent = nullptr);
  GameObject* instantiate(const std::string& path, GameObject* parent = nullptr);
  /// A copy of a template at a world position and rotation, as a root.
  GameObject* instantiateAt(const Template& t, const Vec3& position, float rotation = 0.0f);
  /// Builders call this for the root of a copy; its tree stays unborn until instantiated.
  GameObject* createTemplateRoot(std::string name);

  /// Queues destruction at the end of the frame.
  void destroy(GameObject* object);
  void destroy(Component* component);
  /// Destroys the object after seconds of real time.
  void destroyAfter(GameObject* object, float realSeconds);

  /// Runs one frame that took realDeltaTime seconds.
  void frame(float realDeltaTime);
  /// Delivers a focus change to every active component.
  void sendApplicationFocus(bool hasFocus);

  const std::vector<GameObject*>& roots() const { return roots_; }
  /// The first active object with that tag, or nullptr.
  GameObject* findWithTag(const std::string& tag) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (const auto& [c, t] : componentsOfType<T>())
      if (!c->destroyed_ && (includeInactive || c->gameObject().activeInHierarchy())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& [c, t] : componentsOfType<T>())
      if (!c->destroyed_ && (includeInactive || c->gameObject().activeInHierarchy()))
        out.push_back(t);
    return out;
  }
  size_t objectCount() const { return objects_.size(); }

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  RoutineScheduler& routines() { return routines_; }
  Resources& resources() { return resources_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  Services& services() { return services_; }
  PhysicsWorld* physics() const { return physics_.get(); }
  void setPhysics(std::unique_ptr<PhysicsWorld> physics);

  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void setScreenSize(int width, int height);
  /// Drawing: called once per frame after the late callbacks.
  void setRenderHook(std::function<void(Scene&)> hook) { renderHook_ = std::move(hook); }
  /// Frames per second the game asks for (-1: the platform's default).
  int targetFrameRate = -1;
  /// Asks the frame loop to end as if the window were closed.
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Used by GameObject and Component.
  void registerComponent(Component* c);
  void bornAndActivated(Component& c);
  void activate(Component& c);
  void deactivate(Component& c);
  void queueStart(Component& c);

 private:
  friend class GameObject;
  GameObject* makeObject(std::string name, GameObject* parent, bool born);
  void birth(GameObject* root);
  void flushStarts();
  void runFixedStep();
  void processDestroyQueue();
  void destroyNow(GameObject* object);
  void destroyComponentNow(Component* c);
  void compact();
  void componentsChanged();

  // The components that are a T, in creation order, active or not. Remembered until the
  // scene's list of components next changes: the searches run every frame, over a list that
  // rarely changes between them. Like the scene, this lives on one thread.
  template <class T>
  const std::vector<std::pair<Component*, T*>>& componentsOfType() const {
    static uint64_t stampSeen = 0;
    static std::vector<std::pair<Component*, T*>> found;
    if (stampSeen != componentsStamp_) {
      found.clear();
      for (auto* c : components_)
        if (c)
          if (auto* t = ComponentKinds::cast<T>(c, c->kind_)) found.emplace_back(c, t);
      stampSeen = componentsStamp_;
    }
    return found;
  }

  Services services_;
  TimeState time_;
  RoutineScheduler routines_;
  Resources resources_;
  Input input_;
  Random random_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;  // creation order; nullptr where one was removed
  std::vector<Component*> pendingStarts_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  struct Delayed {
    Ref<GameObject> object;
    double at;
  };
  std::vector<Delayed> delayed_;
  std::function<void(Scene&)> renderHook_;
  std::vector<ContactEvent> contactEvents_;
  std::vector<Ref<Component>> contactTargets_;
  double fixedAccumulator_ = 0.0;
  int screenWidth_ = kDefaultScreenWidth;
  int screenHeight_ = kDefaultScreenHeight;
  uint64_t componentsStamp_ = 0;  // new, unique among all scenes, at each change of components_
  bool compactNeeded_ = false;
  bool quitRequested_ = false;
};

/// The current scene's screen size in logical pixels.
struct Screen {
  static int width();
  static int height();
};

}  // namespace nimbrel::platform

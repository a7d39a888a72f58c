/*
 * Owns the objects of a scene and takes them through one frame at a time. frame moves the clocks
 * and input on, then runs queued starts, fixed steps with their contacts, updates, routines, late
 * updates, the render hook and finally the queued destruction. objects_ owns the objects and each
 * object its components, while components_, roots_ and the child lists hold plain pointers that
 * must be cleared before their targets are freed. A destroyed component leaves a nullptr in
 * components_ until compact runs, so loops over that list test for it.
 */
#include "platform/scene/scene.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/base/static_reset.h"
#include "platform/scene/camera.h"
#include "platform/scene/collider.h"
#include "platform/scene/physics_world.h"

namespace nimbrel::platform {

namespace {
Scene* currentScene = nullptr;
// One counter serves all scenes, so a stamp taken from one scene does not turn up again in
// another.
uint64_t lastComponentsStamp = 0;
}  // namespace

Scene::Scene(Services services) : services_(services), routines_(time_) {
  componentsChanged();
  makeCurrent();
  StaticReset::runAll();
}

Scene::~Scene() {
  makeCurrent();
  // Routines go while the objects still exist, because destroying a coroutine frame runs the
  // destructors of its locals, which may refer to them.
  routines_.clear();
  // Tear down without callbacks into objects half gone.
  for (auto* c : components_)
    if (c) c->destroyed_ = true;
  roots_.clear();
  objects_.clear();
  components_.clear();
  componentsChanged();
  // The physics world goes after the objects, since colliders are taken out of it by their
  // components.
  physics_.reset();
  if (currentScene == this) currentScene = nullptr;
  // Statics such as accessors to the scene's components must not outlive it.
  StaticReset::runAll();
}

Scene* Scene::current() {
  return currentScene;
}

void Scene::makeCurrent() {
  currentScene = this;
  routines_.makeCurrent();
}

void Scene::setPhysics(std::unique_ptr<PhysicsWorld> physics) {
  physics_ = std::move(physics);
}

void Scene::setScreenSize(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
}

GameObject* Scene::makeObject(std::string name, GameObject* parent, bool born) {
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
  GameObject* o = objects_.back().get();
  // Under an unborn parent the new object is unborn too, whatever the argument says, so a
  // template's tree is not marked active while it is being built.
  o->born_ = born && (!parent || parent->born_);
  o->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(o);
  if (o->born_) o->activeInHierarchy_ = !parent || parent->activeInHierarchy_;
  return o;
}

GameObject* Scene::createObject(std::string name, GameObject* parent) {
  return makeObject(std::move(name), parent, true);
}

GameObject* Scene::createTemplateRoot(std::string name) {
  return makeObject(std::move(name), nullptr, false);
}

void Scene::birth(GameObject* o) {
  o->born_ = true;
  for (auto* ch : o->children_) birth(ch);
}

GameObject* Scene::instantiate(const Template& t, GameObject* parent) {
  GameObject* root = t.build(*this, t);
  if (!root) return nullptr;
  if (parent) {
    // The copy keeps the template's own offset, now relative to its new parent.
    std::erase(roots_, root);
    root->parent_ = parent;
    parent->children_.push_back(root);
  }
  // birth marks the whole tree before refreshActive switches any of it on, so callbacks set off
  // there do not meet an object of the copy that is still unborn.
  birth(root);
  root->activeInHierarchy_ = false;
  root->refreshActive(parent ? parent->activeInHierarchy_ : true);
  return root;
}

GameObject* Scene::instantiate(const std::string& path, GameObject* parent) {
  return instantiate(*resources_.templateAt(path), parent);
}

GameObject* Scene::instantiateAt(const Template& t, const Vec3& position, float rotation) {
  GameObject* root = t.build(*this, t);
  if (!root) return nullptr;
  // Placed before refreshActive, so that callbacks set off by the activation already see the final
  // position and rotation.
  root->localPosition_ = position;
  root->localRotation_ = rotation;
  birth(root);
  root->activeInHierarchy_ = false;
  root->refreshActive(true);
  return root;
}

void Scene::registerComponent(Component* c) {
  components_.push_back(c);
  componentsChanged();
}

void Scene::componentsChanged() {
  componentsStamp_ = ++lastComponentsStamp;
}

void Scene::bornAndActivated(Component& c) {
  if (!c.awoken_) {
    c.awoken_ = true;
    c.awake();
  }
  // awake may have disabled the component or switched off its object, so the state is tested only
  // now.
  if (c.enabled_ && !c.destroyed_ && c.gameObject().activeInHierarchy()) activate(c);
}

void Scene::activate(Component& c) {
  if (c.enableCalled_) return;
  // Set before the callback, so that a nested activate returns at once and a nested deactivate is
  // still answered with onDisable.
  c.enableCalled_ = true;
  c.onEnable();
  // A component switched off and on again before its start is queued twice; flushStarts skips the
  // second entry because started_ is set by then.
  if (!c.started_) queueStart(c);
}

void Scene::deactivate(Component& c) {
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  c.onDisable();
}

void Scene::queueStart(Component& c) {
  pendingStarts_.push_back(&c);
}

void Scene::flushStarts() {
  if (pendingStarts_.empty()) return;
  // The batch is separate from pendingStarts_, so components queued by these start calls wait for
  // the next flushStarts and do not disturb the walk.
  std::vector<Ref<Component>> batch(pendingStarts_.begin(), pendingStarts_.end());
  pendingStarts_.clear();
  for (auto& r : batch) {
    Component* c = r.get();
    if (!c || c->started_ || c->destroyed_) continue;
    if (!c->isActiveAndEnabled()) continue;  // queued again when it is enabled
    c->started_ = true;
    c->start();
  }
}

// Only queues the object, which stays usable until processDestroyQueue. If it is queued twice, the
// second Ref reads empty once the first has been handled.
void Scene::destroy(GameObject* object) {
  if (!object || object->destroying_) return;
  destroyQueue_.push_back(object);
}

void Scene::destroy(Component* component) {
  if (!component || component->destroyed_) return;
  componentDestroyQueue_.push_back(component);
}

void Scene::destroyAfter(GameObject* object, float realSeconds) {
  // Measured in real time, so the delay runs out even while the time scale is 0.
  if (object) delayed_.push_back({object, time_.realtime + double(realSeconds)});
}

GameObject* Scene::findWithTag(const std::string& tag) const {
  // Goes in order of creation. An object that is merely queued for destruction is still found,
  // since destroying_ is set only when its removal begins.
  for (auto& o : objects_)
    if (o->tag_ == tag && o->activeInHierarchy_ && !o->destroying_) return o.get();
  return nullptr;
}

void Scene::sendApplicationFocus(bool hasFocus) {
  makeCurrent();
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) c->onApplicationFocus(hasFocus);
  }
}

void Scene::runFixedStep() {
  time_.inFixedStep = true;
  float frameDelta = time_.deltaTime;
  // Callbacks in a fixed step read the fixed length from deltaTime; the frame's own value is put
  // back at the end.
  time_.deltaTime = time_.fixedDeltaTime;
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->fixedUpdates_ && c->started_ && c->isActiveAndEnabled()) c->fixedUpdate();
  }
  if (physics_) {
    contactEvents_.clear();
    physics_->step(contactEvents_);
    // Callbacks may add or remove components: deliver to a copy of each list, kept as refs.
    std::vector<Ref<Component>>& refs = contactTargets_;
    for (auto& e : contactEvents_) {
      Collider* a = e.a.get();
      Collider* b = e.b.get();
      // What a callback deactivated takes no further part in this step.
      if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
      GameObject& oa = a->gameObject();
      GameObject& ob = b->gameObject();
      auto deliver = [&](GameObject& self, GameObject& other) {
        // Both directions share this one buffer, so it is refilled for each delivery.
        refs.clear();
        for (auto& c : self.components_)
          if (!c->destroyed_) refs.emplace_back(c.get());
        for (auto& r : refs) {
          Component* c = r.get();
          if (!c || !c->isActiveAndEnabled() || !other.activeInHierarchy()) continue;
          if (e.firstTouch)
            c->onTriggerEnter(other);
          else
            c->onTriggerStay(other);
        }
      };
      deliver(oa, ob);
      // The first delivery may have switched off either object, and then the other side is not
      // told of the contact.
      if (oa.activeInHierarchy() && ob.activeInHierarchy()) deliver(ob, oa);
    }
  }
  time_.deltaTime = frameDelta;
  time_.inFixedStep = false;
}

void Scene::frame(float realDeltaTime) {
  makeCurrent();
  time_.unscaledDeltaTime = realDeltaTime;
  time_.realtime += double(realDeltaTime);
  // The cap comes before the scale: with a maximum of 0.1 and a scale of 2, a real delta of 0.5
  // gives 0.2, while realtime still advances by the full 0.5.
  time_.deltaTime = std::min(realDeltaTime, time_.maximumDeltaTime) * time_.timeScale;
  time_.time += double(time_.deltaTime);
  ++time_.frameCount;
  // Must come before the callbacks below: a routine they start then counts as suspended in this
  // frame, and advance leaves it for the next one.
  routines_.beginFrame();
  input_.beginFrame();

  // Runs ahead of the loops because they skip components that have not started; what is queued
  // here still gets its first update in this frame.
  flushStarts();
  fixedAccumulator_ += double(time_.deltaTime);
  const double step = double(time_.fixedDeltaTime);
  // The remainder carries over: with a step of 0.02, a delta of 0.05 runs two steps and leaves
  // 0.01. The small margin accepts a sum that rounding left just short of a step. fixedDeltaTime
  // must be above 0, or the loop would not end.
  while (fixedAccumulator_ >= step - 1e-9) {
    fixedAccumulator_ -= step;
    runFixedStep();
    flushStarts();
  }

  // Components added by an update lie past n and are not visited in this pass.
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->updates_ && c->started_ && c->isActiveAndEnabled()) c->update();
  }
  // Placed between the two loops, so lateUpdate sees what the routines did in the same frame.
  routines_.advance();
  n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->lateUpdates_ && c->started_ && c->isActiveAndEnabled()) c->lateUpdate();
  }
  if (renderHook_) renderHook_(*this);

  for (auto& d : delayed_)
    if (d.at <= time_.realtime) destroy(d.object.get());
  // Drops the entries queued just above and also those whose object has died in some other way.
  std::erase_if(delayed_, [&](const Delayed& d) { return d.at <= time_.realtime || !d.object; });
  processDestroyQueue();
  // Comes after the destruction callbacks, which can therefore still read this frame's input.
  input_.endFrame();
  if (services_.everyFrame) services_.everyFrame();
}

void Scene::processDestroyQueue() {
  // Destruction callbacks may destroy more: loop until nothing is left.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // Moved out, so that requests made by callbacks fill an empty queue and are handled in the
    // next pass of the loop.
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& r : comps)
      if (Component* c = r.get()) destroyComponentNow(c);
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : objs)
      if (GameObject* o = r.get()) destroyNow(o);
  }
  if (compactNeeded_) compact();
}

void Scene::destroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  deactivate(*c);
  c->stopAllRoutines();
  // onDisable has run by now with the component still counted as alive. The flag is set before
  // onDestroy, so a destroy call from there returns at once.
  c->destroyed_ = true;
  if (c->awoken_) c->onDestroy();
  // Replaced and not erased, so that the other components keep their index until compact.
  std::replace(components_.begin(), components_.end(), c, static_cast<Component*>(nullptr));
  componentsChanged();
  std::erase(pendingStarts_, c);
  auto& list = c->gameObject().components_;
  // Frees the component, so the scene's plain pointers to it have to be gone before this line.
  std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  compactNeeded_ = true;
}

void Scene::destroyNow(GameObject* o) {
  if (o->destroying_) return;
  // Children first learn that they go, then the object itself.
  o->destroying_ = true;
  if (o->activeInHierarchy_) o->refreshActive(o->parent_ ? o->parent_->activeInHierarchy_ : true);
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> stack{o};
  // A parent enters subtree before its children, and the last child before the first: o with
  // children A and B gives o, B, A.
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    subtree.push_back(g);
    g->destroying_ = true;
    for (auto* ch : g->children_) stack.push_back(ch);
  }
  for (auto* g : subtree) {
    // Walks by index and reads the size anew each time, because onDestroy may change the list.
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (c->destroyed_) continue;
      c->stopAllRoutines();
      c->destroyed_ = true;
      if (c->awoken_) c->onDestroy();
    }
  }
  auto& list = o->parent_ ? o->parent_->children_ : roots_;
  std::erase(list, o);
  // A second pass, so that the whole subtree still exists in memory while the onDestroy calls
  // above run.
  for (auto* g : subtree) {
    for (auto& c : g->components_) {
      std::replace(components_.begin(), components_.end(), c.get(),
                   static_cast<Component*>(nullptr));
      std::erase(pendingStarts_, c.get());
    }
  }
  componentsChanged();
  std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& p) {
    return std::find(subtree.begin(), subtree.end(), p.get()) != subtree.end();
  });
  compactNeeded_ = true;
}

void Scene::compact() {
  std::erase(components_, static_cast<Component*>(nullptr));
  componentsChanged();
  compactNeeded_ = false;
}

int Screen::width() {
  return Scene::current() ? Scene::current()->screenWidth() : kDefaultScreenWidth;
}
int Screen::height() {
  return Scene::current() ? Scene::current()->screenHeight() : kDefaultScreenHeight;
}

}  // namespace nimbrel::platform

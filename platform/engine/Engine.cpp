#include "platform/engine/Engine.h"

#include <stdexcept>
#include <thread>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Presenter.h"
#include "platform/engine/Task.h"
#include "platform/engine/Tween.h"
#include "platform/engine/ui/EventSystem.h"

namespace engine {

Engine* Engine::current_ = nullptr;

Engine::Engine(const Clock& clock)
    : previous_(current_), clock_(&clock), time_(clock), tasks_(std::make_unique<TaskQueue>()),
      tweens_(std::make_unique<TweenManager>()) {
  current_ = this;
}

Engine::~Engine() {
  tasks_.reset();
  current_ = previous_;
}

Engine& Engine::Get() {
  if (current_ == nullptr) throw std::logic_error("no engine is running");
  return *current_;
}

bool Engine::HooksLive(const SceneObject& object) {
  const EngineScene* scene = object.Scene();
  return scene != nullptr && scene->IsLoaded() && !object.IsDestroyed();
}

namespace {
template <typename F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Logger::LogException(e);
  }
}
}  // namespace

void Engine::CallAwake(Component& c) {
  if (c.awoken_) return;
  c.awoken_ = true;
  Guarded([&] { c.Awake(); });
}

void Engine::CallOnEnable(Component& c) {
  if (c.enabledCalled_ || c.IsDestroyed()) return;
  c.enabledCalled_ = true;
  Guarded([&] { c.OnEnable(); });
}

void Engine::CallOnDisable(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  Guarded([&] { c.OnDisable(); });
}

void Engine::CallOnDestroy(Component& c) {
  if (!c.awoken_) return;
  Guarded([&] { c.OnDestroy(); });
}

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
  if (parent != nullptr) {
    SceneObject* child = parent->CreateChild(std::move(name));
    return child;
  }
  EngineScene* scene = scenes_.ActiveScene();
  if (scene == nullptr) throw std::logic_error("no active scene to create an object in");
  return scene->CreateRoot(std::move(name));
}

void Engine::Destroy(Object* object) {
  if (object == nullptr || object->IsDestroyed()) return;
  object->MarkDestroyed();
  if (auto* o = dynamic_cast<SceneObject*>(object)) {
    // Everything below reads as missing at once.
    std::vector<SceneObject*> stack{o};
    while (!stack.empty()) {
      SceneObject* n = stack.back();
      stack.pop_back();
      n->MarkDestroyed();
      for (auto& c : n->components_) c->MarkDestroyed();
      for (auto& child : n->children_) stack.push_back(child.get());
    }
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    routines_.StopAll(c);
  }
  destroyQueue_.push_back(object);
}

void Engine::DestroyNow(SceneObject& object) {
  // Hooks below to above, children before their parent.
  for (std::size_t i = 0; i < object.children_.size(); ++i) DestroyNow(*object.children_[i]);
  for (auto& c : object.components_) {
    routines_.StopAll(c.get());
    CallOnDisable(*c);
    CallOnDestroy(*c);
  }
}

SceneObject* Engine::Instantiate(const SceneObject& templateObject, SceneObject* parent) {
  return ComponentRegistry::Global().Clone(templateObject, parent);
}

void Engine::DontDestroyOnLoad(SceneObject* object) {
  if (object == nullptr) return;
  while (object->Parent() != nullptr) object = object->Parent();
  EngineScene* scene = object->Scene();
  if (scene == &scenes_.PersistentScene() || scene == nullptr) return;
  auto owned = scene->Detach(object);
  scenes_.PersistentScene().AdoptRoot(std::move(owned), scenes_.PersistentScene().RootCount());
}

void Engine::CollectComponents(std::vector<Component*>& out) {
  out.clear();
  scenes_.ForEachSceneFast([&](EngineScene& scene) {
    if (!scene.IsLoaded()) return;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
      SceneObject* root = scene.Root(i);
      if (root->activeSelf_ && !root->IsDestroyed()) root->GetComponentsInChildren(out, false);
    }
  });
}

template <typename Hook>
void Engine::BroadcastAll(Hook&& hook) {
  CollectComponents(updateScratch_);
  for (Component* c : updateScratch_) {
    if (!c->IsDestroyed() && c->enabled_) Guarded([&] { hook(*c); });
  }
}

void Engine::RunFrame() {
  Engine* const outer = current_;
  current_ = this;
  time_.BeginFrame();
  if (presenter_ != nullptr) presenter_->PollEvents(*this);
  input_.BeginFrame(time_.UnscaledTime());
  scenes_.Step();
  if (auto* events = EventSystem::Current()) events->Process(*this);

  // The component list is fixed at the start of the pass; destroyed or disabled ones are skipped.
  CollectComponents(updateScratch_);
  for (std::size_t i = 0; i < updateScratch_.size(); ++i) {
    Component* c = updateScratch_[i];
    if (c->IsDestroyed() || !c->enabled_ || !c->owner_->ActiveInHierarchy() || c->started_) continue;
    c->started_ = true;
    Guarded([&] { c->Start(); });
  }
  routines_.StepFixed();
  for (std::size_t i = 0; i < updateScratch_.size(); ++i) {
    Component* c = updateScratch_[i];
    if (c->IsDestroyed() || !c->enabled_ || !c->started_ || !c->owner_->ActiveInHierarchy()) continue;
    Guarded([&] { c->Update(); });
  }
  routines_.Step(time_.TimeSinceStart());
  tasks_->Step(time_.RealtimeSinceStartup());
  // A step removed while the steps run goes after the pass, so none is freed while it runs.
  runningFrameSteps_ = true;
  for (std::size_t i = 0; i < frameSteps_.size(); ++i) {
    if (frameSteps_[i].first != 0) Guarded([&] { frameSteps_[i].second(); });
  }
  runningFrameSteps_ = false;
  std::erase_if(frameSteps_, [](const auto& s) { return s.first == 0; });
  tweens_->Step(time_.DeltaTime(), time_.UnscaledDeltaTime());
  CollectComponents(updateScratch_);
  for (std::size_t i = 0; i < updateScratch_.size(); ++i) {
    Component* c = updateScratch_[i];
    if (c->IsDestroyed() || !c->enabled_ || !c->started_ || !c->owner_->ActiveInHierarchy()) continue;
    Guarded([&] { c->LateUpdate(); });
  }
  if (presenter_ != nullptr) presenter_->Draw(*this);
  routines_.StepEndOfFrame();
  Flush();
  current_ = outer;
}

void Engine::Flush() {
  // Destruction may queue more (a hook destroying another object); run until quiet.
  while (!destroyQueue_.empty()) {
    std::vector<Object*> batch;
    batch.swap(destroyQueue_);
    for (Object* object : batch) {
      if (auto* o = dynamic_cast<SceneObject*>(object)) {
        DestroyNow(*o);
      } else if (auto* c = dynamic_cast<Component*>(object)) {
        CallOnDisable(*c);
        CallOnDestroy(*c);
      }
    }
    for (Object* object : batch) {
      if (auto* o = dynamic_cast<SceneObject*>(object)) {
        // An object whose ancestor went in the same batch is already freed with it: only free
        // an object whose whole chain of parents is still alive.
        bool ancestorQueued = false;
        for (SceneObject* p = o->parent_; p != nullptr; p = p->parent_) {
          for (Object* other : batch) ancestorQueued |= other == p;
        }
        if (ancestorQueued) continue;
        if (o->parent_ != nullptr) {
          std::erase_if(o->parent_->children_, [&](const auto& child) { return child.get() == o; });
        } else if (EngineScene* scene = o->scene_) {
          scene->Detach(o);  // the returned owner frees it here
        }
      } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (SceneObject* owner = c->owner_; owner != nullptr && !owner->IsDestroyed()) {
          std::erase_if(owner->components_, [&](const auto& k) { return k.get() == c; });
        }
      }
    }
  }
  scenes_.ReleaseRetired();
}

void Engine::Run() {
  while (!quitRequested_) {
    const double begin = clock_->Now();
    RunFrame();
    if (presenter_ != nullptr && presenter_->CloseRequested()) Quit();
    const double frame = 1.0 / (device_.targetFrameRate > 0 ? device_.targetFrameRate : 60);
    const double left = frame - (clock_->Now() - begin);
    if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
  }
  BroadcastAll([](Component& c) { c.OnApplicationQuit(); });
}

void Engine::Quit() { quitRequested_ = true; }

int Engine::AddFrameStep(std::function<void()> step) {
  frameSteps_.emplace_back(nextFrameStep_, std::move(step));
  return nextFrameStep_++;
}

void Engine::RemoveFrameStep(int id) {
  for (auto& s : frameSteps_) {
    if (s.first == id) s.first = 0;
  }
  if (!runningFrameSteps_) std::erase_if(frameSteps_, [](const auto& s) { return s.first == 0; });
}

void Engine::SetFocus(bool focused) {
  BroadcastAll([focused](Component& c) { c.OnApplicationFocus(focused); });
}

void Engine::SetPaused(bool paused) {
  BroadcastAll([paused](Component& c) { c.OnApplicationPause(paused); });
}

}  // namespace engine

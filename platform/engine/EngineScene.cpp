/*
 * Owns the root objects of scenes and carries loads and unloads over frames. Requests join one
 * queue, and Step works through it: a load is built in one Step and made live by FinishLoad in a
 * later one, while an unload finishes when its turn comes. Unloaded scenes move to a retired list,
 * which ReleaseRetired must empty after the engine has freed the destroyed objects, since those
 * scenes own them.
 */
#include "platform/engine/EngineScene.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Engine.h"

namespace engine {

EngineScene::~EngineScene() { roots_.clear(); }

// Destroyed roots stay in the list until they are freed, so the result can be shorter than
// RootCount.
void EngineScene::GetRootObjects(std::vector<SceneObject*>& out) const {
  out.clear();
  for (const auto& r : roots_) {
    if (!r->IsDestroyed()) out.push_back(r.get());
  }
}

SceneObject* EngineScene::CreateRoot(std::string name) {
  auto object = std::make_unique<SceneObject>(std::move(name));
  SceneObject* raw = object.get();
  AdoptRoot(std::move(object), roots_.size());
  return raw;
}

// Hands ownership to the caller; null when the object is not a root of this scene.
std::unique_ptr<SceneObject> EngineScene::Detach(SceneObject* root) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == root; });
  if (it == roots_.end()) return nullptr;
  auto owned = std::move(*it);
  roots_.erase(it);
  owned->scene_ = nullptr;
  return owned;
}

// An index past the end is clamped: with 3 roots, index 10 appends at 3.
void EngineScene::AdoptRoot(std::unique_ptr<SceneObject> root, std::size_t index) {
  root->scene_ = this;
  root->parent_ = nullptr;
  roots_.insert(roots_.begin() + static_cast<std::ptrdiff_t>(std::min(index, roots_.size())), std::move(root));
}

SceneManager::SceneManager() : persistent_(std::make_unique<EngineScene>("DontDestroyOnLoad", 0)) {
  persistent_->loaded_ = true;
  // The scene a run starts in, before any load.
  auto first = std::make_unique<EngineScene>("Untitled", nextHandle_++);
  first->loaded_ = true;
  active_ = first.get();
  scenes_.push_back(std::move(first));
}

SceneManager::~SceneManager() = default;

// The builder is looked up when the load is built, not when it is requested, so registering a name
// again before then changes the result.
void SceneManager::Register(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  if (!IsRegistered(name)) throw std::invalid_argument("Scene '" + name + "' is not registered");
  auto op = std::make_shared<AsyncOperation>();
  pending_.push_back({Pending::Kind::Load, name, mode, op, nullptr, nullptr, 0});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(EngineScene* scene) {
  auto op = std::make_shared<AsyncOperation>();
  // Nothing to unload, or the persistent scene, which must stay: the operation comes back already
  // done, so a caller waiting on it can go on.
  if (scene == nullptr || !scene->IsLoaded() || scene == persistent_.get()) {
    op->done_ = true;
    op->progress_ = 1;
    return op;
  }
  pending_.push_back({Pending::Kind::Unload, scene->Name(), LoadSceneMode::Additive, op, nullptr, scene, 0});
  return op;
}

EngineScene* SceneManager::GetSceneByName(std::string_view name) const {
  for (const auto& s : scenes_) {
    if (s->Name() == name) return s.get();
  }
  return nullptr;
}

bool SceneManager::SetActiveScene(EngineScene* scene) {
  // A new scene held at progress 0.9 is refused too, as it is not loaded yet.
  if (scene == nullptr || !scene->IsLoaded() || scene == persistent_.get()) return false;
  active_ = scene;
  return true;
}

void SceneManager::ForEachScene(const std::function<void(EngineScene&)>& visit) const {
  for (const auto& s : scenes_) visit(*s);
  visit(*persistent_);
}

void SceneManager::Unload(EngineScene* scene) {
  Engine& engine = Engine::Get();
  // Destroy comes before the flags are cleared, because objects of an unloaded scene receive no
  // hooks.
  for (std::size_t i = 0; i < scene->RootCount(); ++i) engine.Destroy(scene->Root(i));
  scene->loaded_ = false;
  scene->valid_ = false;
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == scene; });
  if (it != scenes_.end()) {
    // Kept until the end of the frame's destruction; dropped from the loaded list now.
    auto owned = std::move(*it);
    scenes_.erase(it);
    retired_.push_back(std::move(owned));
  }
  if (active_ == scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

void SceneManager::FinishLoad(Pending& p) {
  if (p.mode == LoadSceneMode::Single) {
    while (!scenes_.empty()) Unload(scenes_.back().get());
  }
  EngineScene* scene = p.built.get();
  // Listed and marked loaded before its roots are activated, so hooks that search the loaded
  // scenes find this one.
  scenes_.push_back(std::move(p.built));
  scene->loaded_ = true;
  if (p.mode == LoadSceneMode::Single || active_ == nullptr) active_ = scene;
  for (std::size_t i = 0; i < scene->RootCount(); ++i) {
    SceneObject* root = scene->Root(i);
    if (root->ActiveSelf()) root->PropagateActivity(false, true);
  }
  // Set before the listeners run, so one that checks the operation sees it complete.
  p.operation->progress_ = 1;
  p.operation->done_ = true;
  p.operation->scene_ = scene;
  // Listeners may subscribe or unsubscribe while being told.
  const auto listeners = loadedListeners_;
  // A listener removed during this loop is still called, as the copy holds it.
  for (const auto& [id, listener] : listeners) listener(*scene, p.mode);
}

void SceneManager::Step() {
  // Operations complete in request order; each takes at least one frame.
  for (std::size_t i = 0; i < pending_.size();) {
    // With two loads requested together, the first Step builds both (age 1), the second activates
    // the first and stops, and the third activates the second. A built load whose activation is
    // not allowed also stops the pass, holding back the requests behind it, unloads included.
    Pending& p = pending_[i];
    ++p.age;
    bool finished = false;
    if (p.kind == Pending::Kind::Unload) {
      Unload(p.target);
      p.operation->progress_ = 1;
      p.operation->done_ = true;
      finished = true;
    } else if (p.age == 1) {
      p.built = std::make_unique<EngineScene>(p.name, nextHandle_++);
      builders_.at(p.name)(*p.built);
      p.operation->progress_ = 0.9f;
      p.operation->scene_ = p.built.get();
    } else if (p.operation->allowSceneActivation) {
      FinishLoad(p);
      finished = true;
    }
    const bool isLoad = p.kind == Pending::Kind::Load;
    const bool waitingActivation = isLoad && p.age > 1;
    if (finished) {
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
      // A load's activation waits for the ones requested before it.
      if (isLoad) break;
    } else {
      if (waitingActivation) break;
      ++i;
    }
  }
}

void SceneManager::ReleaseRetired() { retired_.clear(); }

int SceneManager::SubscribeSceneLoaded(std::function<void(EngineScene&, LoadSceneMode)> listener) {
  loadedListeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void SceneManager::UnsubscribeSceneLoaded(int id) {
  std::erase_if(loadedListeners_, [&](const auto& l) { return l.first == id; });
}

}  // namespace engine

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

enum class LoadSceneMode : int { Single = 0, Additive = 1 };

// One engine scene: its root objects in order. Objects of a scene that is not loaded yet (or
// any more) receive no hooks.
class EngineScene {
 public:
  EngineScene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}
  ~EngineScene();

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] int Handle() const { return handle_; }
  [[nodiscard]] bool IsLoaded() const { return loaded_; }
  [[nodiscard]] bool IsValid() const { return valid_; }
  [[nodiscard]] std::size_t RootCount() const { return roots_.size(); }
  [[nodiscard]] SceneObject* Root(std::size_t index) const { return roots_.at(index).get(); }
  void GetRootObjects(std::vector<SceneObject*>& out) const;
  // A new root object at the end of the root list.
  SceneObject* CreateRoot(std::string name);

 private:
  friend class SceneObject;
  friend class SceneManager;
  friend class Engine;
  std::unique_ptr<SceneObject> Detach(SceneObject* root);
  void AdoptRoot(std::unique_ptr<SceneObject> root, std::size_t index);

  std::string name_;
  int handle_;
  bool loaded_ = false;
  bool valid_ = true;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

// A load or unload that completes on a later frame. A load stops at progress 0.9 until
// activation is allowed, then finishes on the next frame.
class AsyncOperation {
 public:
  [[nodiscard]] bool IsDone() const { return done_; }
  [[nodiscard]] float Progress() const { return progress_; }
  bool allowSceneActivation = true;
  [[nodiscard]] EngineScene* Scene() const { return scene_; }

 private:
  friend class SceneManager;
  bool done_ = false;
  float progress_ = 0;
  EngineScene* scene_ = nullptr;
};

// Builds a scene's objects under the given scene; documents register one of these.
using SceneBuilder = std::function<void(EngineScene&)>;

// Scenes by name. Loads and unloads run over frames; the persistent scene holds the objects
// marked to survive loads and is not in the loaded-scene list.
class SceneManager {
 public:
  SceneManager();
  ~SceneManager();

  void Register(const std::string& name, SceneBuilder builder);
  [[nodiscard]] bool IsRegistered(const std::string& name) const { return builders_.count(name) != 0; }

  // Throws std::invalid_argument for a scene that is not registered.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(EngineScene* scene);

  [[nodiscard]] std::size_t SceneCount() const { return scenes_.size(); }
  [[nodiscard]] EngineScene* GetSceneAt(std::size_t index) const { return scenes_.at(index).get(); }
  [[nodiscard]] EngineScene* GetSceneByName(std::string_view name) const;
  [[nodiscard]] EngineScene* ActiveScene() const { return active_; }
  bool SetActiveScene(EngineScene* scene);
  [[nodiscard]] EngineScene& PersistentScene() { return *persistent_; }
  // Loaded scenes in order, then the persistent scene.
  void ForEachScene(const std::function<void(EngineScene&)>& visit) const;
  template <typename Visit>
  void ForEachSceneFast(Visit&& visit) const {
    for (const auto& s : scenes_) visit(*s);
    visit(*persistent_);
  }

  // Called by the engine once per frame, and after the frame's destruction.
  void Step();
  void ReleaseRetired();

  // Scene-loaded notification: (scene, mode). Listeners keep their id to unsubscribe.
  int SubscribeSceneLoaded(std::function<void(EngineScene&, LoadSceneMode)> listener);
  void UnsubscribeSceneLoaded(int id);

 private:
  struct Pending {
    enum class Kind { Load, Unload } kind;
    std::string name;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> operation;
    std::unique_ptr<EngineScene> built;
    EngineScene* target = nullptr;
    int age = 0;
  };
  void FinishLoad(Pending& p);
  void Unload(EngineScene* scene);

  std::map<std::string, SceneBuilder> builders_;
  std::vector<std::unique_ptr<EngineScene>> scenes_;
  std::vector<std::unique_ptr<EngineScene>> retired_;
  std::unique_ptr<EngineScene> persistent_;
  EngineScene* active_ = nullptr;
  std::vector<Pending> pending_;
  std::vector<std::pair<int, std::function<void(EngineScene&, LoadSceneMode)>>> loadedListeners_;
  int nextListener_ = 1;
  int nextHandle_ = 1;
};

}  // namespace engine

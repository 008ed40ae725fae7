#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/EntityComponent.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"
#include "platform/lockstep/RunningSession.h"

namespace engine {
class EngineScene;
}

namespace client {

class Game;
class Scene;
class UIFrontend;

// What every updatable scene component receives each frame: the application, the active scene
// and, during a match, the lock-step session (set by whoever runs it), whose predicted frame the
// in-match components read by its type. Entity views hand it on to their parts, which take it
// back with context.As<SceneContext>().
struct SceneContext : engine::EntityUpdateContext {
  client::Game* Game = nullptr;
  Scene* ActiveScene = nullptr;
  lockstep::RunningSession* Session = nullptr;

  // The session's predicted frame; none without a running session of frames of that type.
  template <typename Frame>
  [[nodiscard]] Frame* PredictedFrame() const {
    return Session == nullptr ? nullptr : Session->PredictedFrame<Frame>();
  }
  // A running session whose predicted frame has simulated its first tick.
  [[nodiscard]] bool GameStarted() const { return Session != nullptr && !Session->IsShutDown() && Session->PredictedTick() > 0; }
};

class ISceneComponent {
 public:
  virtual ~ISceneComponent() = default;
  virtual void Initialize(Scene& scene) = 0;
  virtual void Deinitialize() = 0;
};

class IUpdatableSceneComponent : public virtual ISceneComponent {
 public:
  virtual void OnUpdate(SceneContext& context) = 0;
};

class ILateUpdatableSceneComponent : public virtual ISceneComponent {
 public:
  virtual void OnLateUpdate(SceneContext& context) = 0;
};

// The root component of a scene that takes part in the application flow: registers the scene's
// components, loads its data, initialises them in registration order, updates them while
// active and finishes with the name of the next scene. Only Game calls the life cycle.
class Scene : public engine::Component {
 public:
  enum class EState : int { None = 0, Initialized = 1, Active = 2, Finished = 3 };

  // A routine; Game runs it to its end before activating.
  engine::Routine Initialize();
  void Activate();
  void Deactivate();
  void Deinitialize();
  void FinishScene();

  [[nodiscard]] bool Active() const { return state_ == EState::Active; }
  [[nodiscard]] bool Finished() const { return state_ == EState::Finished; }
  [[nodiscard]] EState State() const { return state_; }
  [[nodiscard]] const std::string& NextStage() const { return nextStage_; }
  void SetNextStage(std::string name) { nextStage_ = std::move(name); }
  [[nodiscard]] UIFrontend* Frontend() const { return frontend_; }
  // Empty when the scene has no source (before initialisation, after deinitialisation).
  [[nodiscard]] engine::CancellationToken CancellationToken() const;

  template <typename T>
  [[nodiscard]] T* GetSceneComponent() const {
    for (ISceneComponent* c : registered_) {
      if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
  }

  // Takes the first T out of the list and registers it; none logs the warning
  // "Requied component of type " + T + " not found in scene " + the scene's type.
  template <typename T>
  T* RegisterComponent(std::vector<ISceneComponent*>& components) {
    for (auto it = components.begin(); it != components.end(); ++it) {
      if (auto* t = dynamic_cast<T*>(*it)) {
        components.erase(it);
        RegisterComponent(*t);
        return t;
      }
    }
    WarnMissing(PlainTypeNameOf<T>());
    return nullptr;
  }
  void RegisterComponent(ISceneComponent& component);

  void OnUpdate_Internal(SceneContext& context);
  void OnLateUpdate_Internal(SceneContext& context);

  [[nodiscard]] const std::vector<ISceneComponent*>& RegisteredComponents() const { return registered_; }
  [[nodiscard]] const std::vector<IUpdatableSceneComponent*>& UpdatableComponents() const { return updatable_; }
  [[nodiscard]] const std::vector<ILateUpdatableSceneComponent*>& LateUpdatableComponents() const { return lateUpdatable_; }

  // Every ISceneComponent on the active objects of a root's hierarchy, in hierarchy order.
  virtual void CollectSceneComponents(engine::SceneObject& root, std::vector<ISceneComponent*>& out);

 protected:
  virtual std::string UISceneName() const { return {}; }
  virtual void OnPreInitialize() {}
  virtual void OnInitialize() = 0;
  virtual void OnDeinitialize() = 0;
  virtual void OnRegisterComponents(std::vector<ISceneComponent*>& /*components*/) {}
  virtual void OnUpdate() {}
  virtual void OnActivate() { state_ = EState::Active; }
  virtual void OnDeactivate() { state_ = EState::Finished; }
  virtual bool CanUpdateComponents(const SceneContext& /*context*/) { return true; }
  // Waits one frame in the base.
  virtual engine::Routine LoadData();
  void SetState(EState state) { state_ = state; }
  // The scene kind's name in messages and analytics.
  [[nodiscard]] std::string SceneTypeName() const;

 private:
  template <typename T>
  static std::string PlainTypeNameOf();
  void WarnMissing(const std::string& typeName) const;
  void RegisterComponentsOf(engine::SceneObject& root);
  engine::Routine LoadUISceneRoutine();

  std::unique_ptr<engine::CancellationTokenSource> cancellation_;
  UIFrontend* frontend_ = nullptr;
  std::vector<ISceneComponent*> registered_;
  std::vector<IUpdatableSceneComponent*> updatable_;
  std::vector<ILateUpdatableSceneComponent*> lateUpdatable_;
  EState state_ = EState::None;
  std::string nextStage_;
};

namespace SceneExtensions {
// For each root of the engine scene in order, every T on the active objects of its hierarchy.
template <typename T>
void GetComponents(const engine::EngineScene& scene, std::vector<T*>& out);
}  // namespace SceneExtensions

}  // namespace client

#include "client/shell/SceneExtensions.inl"

/*
 * Lets the static start and stop calls run routines on one registered component, and remembers the
 * handles that a single scene load must stop. Initialize registers the component and subscribes to
 * scene loads; Deinitialize undoes both, while regular Update_Internal calls sweep handles that
 * test false from the list.
 */
#include "client/shell/RoutineRunner.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace client {
namespace {
engine::Ref<RoutineRunner>& Registered() {
  static engine::Ref<RoutineRunner> runner;
  return runner;
}
}  // namespace

bool RoutineRunner::IsInitialized() { return Registered().Get() != nullptr; }

void RoutineRunner::Initialize() {
  if (IsInitialized()) return;
  tracked_.clear();
  tracked_.reserve(16);
  Registered() = this;
  subscription_ = engine::Engine::Get().Scenes().SubscribeSceneLoaded(
      [this](engine::EngineScene& scene, engine::LoadSceneMode mode) { OnSceneWasLoaded(scene, mode); });
}

// Does nothing on a component that is not the registered one, so destroying a spare instance
// leaves the working runner alone.
void RoutineRunner::Deinitialize() {
  if (Registered().Raw() != this) return;
  if (auto* e = engine::Engine::Current(); e != nullptr && subscription_ != 0) e->Scenes().UnsubscribeSceneLoaded(subscription_);
  subscription_ = 0;
  Registered() = nullptr;
  tracked_.clear();
  tracked_.shrink_to_fit();
}

void RoutineRunner::Update_Internal() {
  // Unscaled time keeps the sweep at about every 10 seconds even when game time is slowed; the
  // countdown starts at 0, so the first call sweeps at once.
  countdown_ -= engine::Engine::Get().GetTime().UnscaledDeltaTime();
  if (countdown_ <= 0) {
    CleanupRoutines();
    countdown_ = 10;
  }
}

void RoutineRunner::CleanupRoutines() {
  // Walks backwards so that an erase shifts only entries already visited.
  for (std::size_t i = tracked_.size(); i-- > 0;) {
    if (!tracked_[i]) tracked_.erase(tracked_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

engine::RoutineHandle RoutineRunner::StartRoutine(engine::Routine routine, bool stopOnLoad) {
  RoutineRunner* runner = Registered().Get();
  if (runner == nullptr) return {};
  engine::RoutineHandle handle = engine::Engine::Get().Routines().Start(runner, std::move(routine));
  if (stopOnLoad) runner->tracked_.push_back(handle);
  return handle;
}

void RoutineRunner::StopRoutine(const engine::RoutineHandle& handle) {
  RoutineRunner* runner = Registered().Get();
  if (runner == nullptr) return;
  auto it = std::find(runner->tracked_.begin(), runner->tracked_.end(), handle);
  if (it != runner->tracked_.end()) runner->tracked_.erase(it);
  engine::RoutineScheduler::Stop(handle);
}

void RoutineRunner::OnSceneWasLoaded(engine::EngineScene& /*scene*/, engine::LoadSceneMode mode) {
  if (mode != engine::LoadSceneMode::Single) return;
  for (const auto& handle : tracked_) {
    if (handle) engine::RoutineScheduler::Stop(handle);
  }
  tracked_.clear();
}

}  // namespace client

#pragma once

#include <vector>

#include "platform/engine/EngineScene.h"
#include "platform/engine/Routine.h"

namespace client {

// The application-wide routine host on the Game object. Routines started with the
// stop-on-load flag are stopped by the next single scene load.
class RoutineRunner : public engine::Component {
 public:
  [[nodiscard]] static bool IsInitialized();
  void Initialize();
  void Deinitialize();
  void Update_Internal();

  // None (and nothing started) when no runner is registered.
  static engine::RoutineHandle StartRoutine(engine::Routine routine, bool stopOnLoad);
  static void StopRoutine(const engine::RoutineHandle& handle);
  void OnSceneWasLoaded(engine::EngineScene& scene, engine::LoadSceneMode mode);

  [[nodiscard]] const std::vector<engine::RoutineHandle>& TrackedHandles() const { return tracked_; }
  [[nodiscard]] float CleanupCountdown() const { return countdown_; }

 protected:
  void OnDestroy() override { Deinitialize(); }

 private:
  void CleanupRoutines();
  std::vector<engine::RoutineHandle> tracked_;
  float countdown_ = 0;
  int subscription_ = 0;
};

}  // namespace client

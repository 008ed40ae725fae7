#pragma once

#include <functional>

#include "client/shell/Scene.h"

namespace client {

// The sample scene of the meta-game interface. What it asks of the application goes through
// hooks that are skipped while unset.
class TestUIScene : public Scene {
 public:
  std::function<bool()> isTrainingArenaCompleted;
  std::function<void()> requestNotificationAuthorization;
  std::function<void()> openTrophyRoad;

 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
  engine::Routine LoadData() override;
  void OnActivate() override;

 private:
  engine::Routine ActivateRoutine();
};

}  // namespace client

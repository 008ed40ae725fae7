#pragma once

#include <vector>

#include "client/shell/Scene.h"
#include "platform/engine/Object.h"

namespace engine {
class EventSystem;
}

namespace client {

class LoadingView;

// The root of the additive loading scenes shown during every scene change: shows its loading
// view, publishes it as the download progress and owns input while the other scenes swap.
class LoadingScene : public Scene {
 public:
  engine::Ref<engine::EventSystem> eventSystem;

  // The loading view while a loading scene is fully shown, else none.
  [[nodiscard]] static client::LoadingView* LoadingView();
  void EnableEventSystem();
  void DisableEventSystem();
  [[nodiscard]] std::size_t DisabledEventSystems() const { return disabled_.size(); }

 protected:
  void OnInitialize() override;
  void OnDeinitialize() override;
  void OnActivate() override;
  void OnDeactivate() override;
  // Activation's and deactivation's steps; the plain loading scene shows its frontend's loading
  // view with the loading text. Each ends by setting the scene's state (Active, Finished).
  virtual engine::Routine ShowRoutine();
  virtual engine::Routine HideRoutine();
  // Makes the view the published progress display; none unpublishes.
  static void Publish(client::LoadingView* view);

 private:
  std::vector<engine::Ref<engine::EventSystem>> disabled_;
};

}  // namespace client

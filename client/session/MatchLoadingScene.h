#pragma once

#include <memory>
#include <string>

#include "client/ui/LoadingScene.h"
#include "platform/engine/Object.h"

namespace engine {
class ContentCatalog;
class ContentOperation;
}  // namespace engine

namespace client {

class MatchLoadingView;

// The loading scene in front of a stage: creates the versus view from its content template,
// shows it and publishes it as the progress display once it is fully visible; hides it (never
// before its minimum time) and releases its sprites when the stage is up.
class MatchLoadingScene : public LoadingScene {
 public:
  engine::Ref<engine::SceneObject> matchLoadingParent;
  // Content address of the view's template.
  std::string matchLoadingViewRef = "prefabs/MatchLoadingView";
  // Where the view and its sprites come from; installed by the application. None: no view.
  static inline engine::ContentCatalog* Catalog = nullptr;

  // The view while the scene shows one.
  [[nodiscard]] MatchLoadingView* View() const { return view_.Get(); }

 protected:
  engine::Routine ShowRoutine() override;
  engine::Routine HideRoutine() override;

 private:
  engine::Ref<MatchLoadingView> view_;
  std::shared_ptr<engine::ContentOperation> instantiation_;
};

// Adds the match loading scene's, view's and icon's types to the engine's component registry
// (with the UI toolkit's); safe to call again.
void RegisterMatchLoadingComponents();

}  // namespace client

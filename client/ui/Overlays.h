#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/Fades.h"
#include "client/ui/GenericMessageView.h"

namespace backend {
struct RoadData;
}  // namespace backend

namespace client {

// A blocking waiting layer with a busy text. Show and Hide are idempotent; IsVisible holds
// until the hide animation has ended.
class GenericLoadingView : public engine::Component, public engine::IAnimationEventReceiver {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<LoadingTextAnimator> loadingText;
  void Show();
  void Hide();
  [[nodiscard]] bool IsVisible() const { return Owner()->ActiveSelf(); }
  void OnHideCompleted() { Owner()->SetActive(false); }
  void OnAnimationEvent(const std::string& function) override;

 protected:
  void Awake() override;

 private:
  void Init();
  bool _init = false;
  bool _visible = false;
};

// The slow-connection hint. IsVisible drops as soon as hiding starts; a forced show survives
// Hide until it is cleared.
class GenericSlowConnectionView : public engine::Component, public engine::IAnimationEventReceiver {
 public:
  engine::Ref<engine::Animator> animator;
  void Show();
  void Hide();
  void SetForceShow(bool forceShow);
  [[nodiscard]] bool IsVisible() const { return _isVisible; }
  void OnHideCompleted() { Owner()->SetActive(false); }
  void OnAnimationEvent(const std::string& function) override;

 protected:
  void Awake() override;

 private:
  void Init();
  bool _init = false;
  bool _isVisible = false;
  bool _forceShow = false;
};

// The connection-lost and reconnecting signs, shown through a canvas group that blocks
// touches while visible.
class PlayerDisconnectedView : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::Button> reconnectButton;
  std::vector<engine::Ref<engine::SceneObject>> connectionLostViews;
  std::vector<engine::Ref<engine::SceneObject>> reconnectingViews;
  void Initialize();
  void ShowDisconnectionSign();
  void ShowReconnecting();
  void Hide() { SetVisible(false); }
  [[nodiscard]] bool IsVisible() const { return _isVisible; }
  void OnReconnectButtonPressed() { SetVisible(false); }

 private:
  void SetVisible(bool visible);
  bool _isVisible = false;
  int reconnectListener_ = 0;
};

// The chooser between the cloud save (first button) and the local save (second button).
class PlayerSwitchAccountView : public GenericMessageView {
 public:
  engine::Ref<DropShadowText> cloudSaveTitle, localSaveTitle, playerCloudXpLevel, playerLocalXpLevel, playerCloudXpProgress,
      playerLocalXpProgress, playerCloudTrophies, playerLocalTrophies;
  engine::Ref<engine::SceneObject> playerCloudXpBar, playerLocalXpBar;

  // okButtonColor, cancelButtonColor, tapOutsideClose and closeCallback are not used: the
  // colours follow which save is ahead, and the box closes only by its buttons.
  void ShowView(const std::string& titleKey, const std::string& descriptionKey, const std::string& cloudSaveTitleKey,
                const std::string& localSaveTitleKey, std::int32_t playerXpRemote, std::int32_t playerLevelRemote,
                std::int32_t trophiesRemote, std::int32_t playerXpLocal, std::int32_t playerLevelLocal, std::int32_t trophiesLocal,
                const std::string& okButtonKey, const std::string& redButtonKey, Callback greenButtonCallback, Callback redButtonCallback,
                bool confirmEnabled, GenericButtonColor okButtonColor, GenericButtonColor cancelButtonColor,
                GenericButtonColor confirmButtonColor, bool tapOutsideClose, Callback closeCallback, bool warningLogoEnabled,
                const std::string& descriptionWithBackgroundKey, std::int32_t descriptionAlignment);
  // The XP into the level as text ("30/150") and bar (0..1). With no road, or a level span of
  // 0, the bar stays at 0.
  void UpdateXpProgress(std::int32_t xp, std::int32_t level, bool isLocal);

  struct XpProgress {
    std::int32_t xp;
    std::int32_t span;
    float bar;
  };
  [[nodiscard]] static XpProgress ProgressOnRoad(const backend::RoadData* road, std::int32_t xp, std::int32_t level);
};

}  // namespace client

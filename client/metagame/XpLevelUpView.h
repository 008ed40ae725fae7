/*
 * Declares the level-up pop-up, whose state spans two moments: the level change and the later
 * showing. OnLevelUp records the levels and raises the pending flag, Show starts the animation,
 * the clip reports its end through OnShowAnimationCompleted, and OnClose clears the pending flag.
 */
#pragma once

#include <cstdint>
#include <string>

#include "client/ui/DropShadowText.h"
#include "client/ui/SwfPlayers.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace engine {
class ComponentRegistry;
}

namespace client::metagame {

// Celebrates a rise of the player's level: remembers the new level when it happens and shows
// it when the main menu asks. Its clip calls AddLevel, OnShowBooster and OnShowAnimationCompleted.
class XpLevelUpView : public engine::Component {
 public:
  struct Animations {
    static constexpr const char* IN = "in";
    static constexpr const char* LOOP = "loop";
  };
  static constexpr const char* LevelKey = "XP_LEVEL_UP_LVL";
  static constexpr const char* FanfareSound = "UI_Level_Up_Fanfare";

  engine::Ref<DropShadowText> levelText;
  engine::Ref<DropShadowText> amountLevelText;
  engine::Ref<engine::Button> closeButton;
  engine::Ref<SwfAnimatorUI> iconLevel;
  engine::Ref<SwfAnimatorUI> boosterLevel;
  engine::Ref<DropShadowText> iconLevelText;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::Animator> animator;

  void OnLevelUp(std::int32_t oldLevelBooster, std::int32_t newLevelBooster);
  void Show();
  // Expects oldLevel_ to be set already, since the amount shown is the given level minus it.
  void SetNewLevel(std::int32_t level);
  void AddLevel();
  void OnShowBooster();
  // Records the end of the clip without hiding anything; the pop-up stays up until OnClose.
  void OnShowAnimationCompleted() { showCompleted_ = true; }
  void OnClose();

  [[nodiscard]] bool GetHasNewLevel() const { return hasNewLevel_; }
  [[nodiscard]] bool IsShowAnimationCompleted() const { return showCompleted_; }
  [[nodiscard]] engine::Button* GetConfirmButton() const { return closeButton.Get(); }
  [[nodiscard]] std::int32_t OldLevel() const { return oldLevel_; }
  [[nodiscard]] std::int32_t NewLevel() const { return newLevel_; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  std::int32_t oldLevel_ = 1;
  std::int32_t newLevel_ = 1;
  // True from OnLevelUp until OnClose. Show leaves it set, so GetHasNewLevel still answers true
  // while the pop-up is on screen.
  bool hasNewLevel_ = false;
  bool showCompleted_ = false;
  bool subscribed_ = false;
};

void RegisterXpLevelUpComponents(engine::ComponentRegistry& registry);

}  // namespace client::metagame

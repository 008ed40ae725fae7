#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/backend/ChestRecords.h"
#include "client/backend/Results.h"
#include "client/metagame/ChestSlotView.h"
#include "client/ui/SwfPlayers.h"
#include "client/ui/TooltipPopUp.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"
#include "platform/web/Future.h"

namespace client::metagame {

// The small animated chest wherever a chest can be claimed or inspected: the cycle's slots, the
// bravery chest, the road prizes and the information pop-up's picture. Shows its art and an
// idle loop per state, locked or ready, and on a tap shows the chest information pop-up or, in
// the instant mode, claims the chest at once.
class UIChestToClaim : public engine::Component, public IChestSlotView {
 public:
  enum class ChestState : int { IDLE = 0, IDLE_READY = 1, IDLE_UNLOCKED = 2, IDLE_LOCKED = 3 };
  enum class ChestType : int {
    Silver = 0,
    Golden = 1,
    Magical = 2,
    Bravery = 3,
    LevelUp = 4,
    RoyalGold = 5,
    RoyalSilver = 6,
    RoyalBronze = 7,
    StadiumRank1 = 8,
    StadiumRank2 = 9,
    StadiumRank3 = 10,
    StadiumRank4 = 11,
    StadiumRank5 = 12
  };
  static constexpr const char* IDLE_SEQUENCE = "Idle1_1";
  static constexpr const char* LOCKED_SEQUENCE = "Idle2_1";
  static constexpr const char* READY_SEQUENCE = "Idle3_1";
  static constexpr const char* TO_READY_SEQUENCE = "Idle4_1";

  // The definition and whether to open it without the reveal.
  using ClaimCallback = std::function<void(const backend::ChestRewardData&, bool openInstantly)>;
  // The chest information pop-up: configures itself with the chest and shows. Absent: a tap
  // without the instant mode does nothing.
  using InformationPopUp = std::function<void(const backend::ChestRewardData& chest, ClaimCallback claim, bool bravery,
                                              bool isLocked, bool ignoreStarsAndTime)>;
  static InformationPopUp& InformationPopUpOpener();
  // The look-up of a road slot's definition, retried. Tests replace it.
  static std::function<web::Future<backend::ChestRewardDataResult>(const std::string& id)>& DefinitionFetch();

  engine::Ref<engine::Button> buttonClaim;
  engine::Ref<engine::VectorAnimationPlayer> chestSwfClip;
  engine::Ref<SwfUIAnimation> swfUIAnimation;
  // Clip assets per art.
  std::string goldChestSettings, magicChestSettings, silverChestSettings, braveryChestSettings, levelUpChestSettings,
      royalGoldChestSettings, royalSilverChestSettings, royalBronzeChestSettings;
  engine::Ref<engine::SceneObject> lockedGO;
  engine::Ref<engine::SceneObject> alertIcon;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<TooltipPopUp> tooltip;
  bool playUnlockSFX = false;
  ChestState chestState = ChestState::IDLE;
  ChestType chestType = ChestType::Silver;
  // The menu's grey material, drawn over the clip while grey.
  std::string grayScaleMaterial;
  // Set by the road prize slots before the slot starts.
  bool ignoreDefaultSettings = false;

  // The art of a type name; other names are silver.
  [[nodiscard]] static ChestType TypeOf(const std::string& typeName);

  void Configure(const backend::ChestRewardData& chestReward, std::int32_t currentProgress, std::int32_t maxProgressValue,
                 ClaimCallback callback, bool isFirst, bool locked);
  void ConfigureAsEmpty();
  void Configure(const backend::ChestRewardData& chestReward, std::int32_t maxProgressValue, ClaimCallback callback);
  void ConfigureTrophySlotChest(const std::string& type, const std::string& chestRewardId, bool isReadyToClaim, ClaimCallback callback);
  void ConfigureRoadSlotChest(const std::string& chestRewardId, bool isReadyToClaim, ClaimCallback callback);
  void ConfigureOnlySwf(const backend::ChestRewardData& chestReward) override;
  void ConfigureBravery(const backend::ChestRewardData& chestReward, std::int32_t maxProgressValue, ClaimCallback callback) override {
    Configure(chestReward, maxProgressValue, std::move(callback));
  }

  void SetChestType(const std::string& typeName);
  void SetChestState(ChestState state);
  void SetReadyToClaim(bool ready);
  void SetLocked();
  void SetAsNextChest();
  void SetAsHidden(bool locked);
  void Refresh(std::int32_t currentProgress, bool locked);
  void SetCanOpen(bool value) override;
  void SetEnable(bool value) { canOpen_ = value; }
  void SetIsFirst(bool value) { isFirst_ = value; }
  void SetOpenInstantlyOnTouch(bool value) { openInstantlyOnTouch_ = value; }
  void SetProgressValue(std::int32_t value) { progress_ = value; }
  void AddProgressValue();

  [[nodiscard]] bool CanOpenChest() const;
  [[nodiscard]] bool IsReadyToClaim() const;
  [[nodiscard]] bool WillBeReady() const;
  [[nodiscard]] bool IsOnTimeToOpen() const;
  [[nodiscard]] ChestType GetChestType() const { return chestType; }
  [[nodiscard]] engine::Button* GetButtonClaim() const { return buttonClaim.Get(); }
  [[nodiscard]] engine::CanvasGroup* GetCanvasGroup() const { return canvasGroup.Get(); }
  [[nodiscard]] engine::VectorAnimationPlayer* GetSwfClip() const { return chestSwfClip.Get(); }
  [[nodiscard]] TooltipPopUp* GetTooltip() const { return tooltip.Get(); }
  [[nodiscard]] SwfUIAnimation* GetSwfUIAnimation() const { return swfUIAnimation.Get(); }
  [[nodiscard]] const backend::ChestRewardData* GetChestReward() const { return chestReward_ ? &*chestReward_ : nullptr; }
  [[nodiscard]] std::int32_t GetProgressValue() const { return progress_; }
  [[nodiscard]] std::int32_t GetMaxProgressValue() const { return maxProgress_; }
  [[nodiscard]] bool IsLocked() const { return locked_; }
  [[nodiscard]] bool IsFirst() const { return isFirst_; }
  [[nodiscard]] bool IsBravery() const { return bravery_; }
  // The clip's sequence and whether it loops.
  [[nodiscard]] std::string CurrentSequence() const;
  [[nodiscard]] const std::string& ClipAsset() const { return clipAsset_; }

  void SetGrayscale(bool value) override;
  void SetAlpha(float value) override;
  void FadeOut(float seconds) override { Hide(seconds); }
  void Show(float /*time*/) { SetAlpha(1); }
  void Hide(bool /*instantly*/) { SetAlpha(0); }
  void Hide(float time);
  // Stops a running hide fade and gives a new one for the caller to run.
  engine::Routine HideFade(float time);

  void OnTouchChest();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void PlaySequence(const std::string& name, bool loop);
  void ChangeAnimation();
  void ShowLockMark(bool value);
  void ShowAlert(bool value);
  void HideTooltip();
  void SetSize(float scale, float width, float height);
  void OpenInformation();
  engine::Routine LockedAfterAFrame();
  engine::Routine Fade(float time);

  std::function<void(const backend::ChestRewardData&, bool)> callback_;
  std::optional<backend::ChestRewardData> chestReward_;
  std::string chestRewardId_;
  std::int32_t progress_ = 0;
  std::int32_t maxProgress_ = 0;
  bool canOpen_ = false;
  bool bravery_ = false;
  bool isFirst_ = false;
  bool locked_ = false;
  bool openInstantlyOnTouch_ = false;
  std::string nextSequence_;
  bool nextIsLoop_ = false;
  std::string clipAsset_;
  SwfAnimatorUI* animator_ = nullptr;
  engine::RoutineHandle fade_;
  engine::RoutineHandle lockedDelay_;
  bool fetching_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace client::metagame

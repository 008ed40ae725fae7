#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/RoadRecords.h"
#include "client/metagame/UIChestToClaim.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/TooltipPopUp.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace engine {
class ComponentRegistry;
}

namespace client::metagame {

class RoadView;

// The booster picture of a booster slot.
class UIBoosterView : public engine::Component {
 public:
  static constexpr const char* LevelKey = "XP_LEVEL_UP_BOOSTER_LVL";
  engine::Ref<engine::Button> _btnSelect;
  engine::Ref<DropShadowText> boosterLvlAmount;

  // The click handlers become `callbackPressed` alone.
  void Configure(std::int32_t level, std::function<void()> callbackPressed);
};

// One prize of one level of the experience road: its state (not reached, ready, claimed), the
// claim button, the tooltip and the enter, hide and idle animations.
class RoadPrizeSlotBase : public engine::Component {
 public:
  enum class SlotPrizeType : int { CardChoice = 0, HardCoin = 1, ChestsRewards = 2, SoftCoin = 3, CardReward = 4, BoosterReward = 5 };
  enum class State : int { NotInteractable = 0, ReadyToClaim = 1, Claimed = 2 };
  // The kind a reward's `Type` names; none for a name that is no kind.
  [[nodiscard]] static std::optional<SlotPrizeType> ParseType(const std::string& type);

  SlotPrizeType _type = SlotPrizeType::ChestsRewards;
  engine::Ref<engine::Animator> animator;
  engine::Ref<DropShadowText> requiredTrophiesText;
  std::vector<engine::Ref<engine::Image>> _imagesInSlot;
  engine::Ref<engine::Button> claimPrizeButton;
  engine::Ref<engine::SceneObject> trophyClaimedImage;
  engine::Ref<TooltipPopUp> tooltip;
  std::vector<engine::Ref<engine::VectorAnimationPlayer>> swfClipInSlot;
  bool DebugModeEnabled = false;

  void Initialize(RoadView* road);
  void Refresh(const backend::RoadInfoData& roadInfo, const backend::RoadRewardData* rewardData, std::int32_t requiredValue,
               std::int32_t currentValue);
  void SetState(State state);
  void SetClaimed() { SetState(State::Claimed); }
  void SetReadyToClaim() { SetState(State::ReadyToClaim); }
  [[nodiscard]] State GetState() const { return _State; }
  [[nodiscard]] bool IsClaimed() const { return _State == State::Claimed || _type == SlotPrizeType::BoosterReward; }
  [[nodiscard]] bool IsReadyToClaim() const { return _State == State::ReadyToClaim; }
  [[nodiscard]] bool GetHasEnoughValue() const { return _hasEnough; }
  void CheckIsClaimed(const backend::RoadRewardData* rewardData);
  void SetRequiredValue(std::int32_t amount);
  void SetClaimButtonInteractable(bool value);
  void EnterSlotAnimation(bool instantly);
  void PlaySlotClaimStartAnimation();
  void PlaySlotIdleAnimation();
  void HideSlot();
  void CheckPosition(float topY);
  void SetAppeared(bool value) { appeared_ = value; }
  [[nodiscard]] bool IsAppeared() const { return appeared_; }
  virtual void OnOpen() {}
  void OnClose() { appeared_ = false; }
  void ToggleTooltip();
  void ShowTooltip();
  void HideTooltip();
  // The chest widget's claim callback.
  void OnClaimPrizePressed(const backend::ChestRewardData& chestReward, bool openInstantly);
  virtual void OnClaimPrizePressed();
  [[nodiscard]] const backend::RoadRewardData* CurrentReward() const { return reward_ ? &*reward_ : nullptr; }
  [[nodiscard]] const backend::RoadInfoData& RoadInfo() const { return roadInfo_; }

 protected:
  virtual void SetType(const backend::RoadRewardData* rewardData) = 0;
  virtual void OnPrizeClaimed() { SetState(State::Claimed); }
  virtual void SetUserHasEnough(std::int32_t currentValue, std::int32_t requiredValue);
  virtual void SetSlotColorByCurrentValue();
  void SetAnimatorBools(bool start, bool hide, bool idle, bool showClaim);
  [[nodiscard]] bool AnimatorActive() const;

  State _State = State::NotInteractable;
  bool claimed_ = false;
  bool _hasEnough = false;
  bool appeared_ = false;
  bool isChestReward_ = false;
  std::optional<backend::RoadRewardData> reward_;
  backend::RoadInfoData roadInfo_;
  RoadView* road_ = nullptr;
};

// The chest prize of a level.
class ChestXpRoadPrizeSlot : public RoadPrizeSlotBase {
 public:
  engine::Ref<UIChestToClaim> chestPrize;
  // The chest shows again this long after the road opens.
  static constexpr float ShowChestDelay = 0.4f;

  void OnOpen() override;

 protected:
  void SetType(const backend::RoadRewardData* rewardData) override;
  void OnPrizeClaimed() override;
  void OnEnable() override;

 private:
  engine::RoutineHandle showChest_;
};

// The booster picture of a level where the creeps' booster level rises; it holds no reward.
class BoosterXpRoadPrizeSlot : public RoadPrizeSlotBase {
 public:
  BoosterXpRoadPrizeSlot() { _type = SlotPrizeType::BoosterReward; }
  engine::Ref<engine::SceneObject> boosterPrize;
  engine::Ref<UIBoosterView> boosterView;

 protected:
  void SetType(const backend::RoadRewardData* rewardData) override;
};

void RegisterRoadPrizeSlotComponents(engine::ComponentRegistry& registry);

}  // namespace client::metagame

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/RoadRecords.h"
#include "client/metagame/CardView.h"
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
  // A chest prize shows again this long after the road opens.
  static constexpr float ShowChestDelay = 0.4f;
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
  [[nodiscard]] static MetagameCard::CardType GetCardTypeFromMetagameCard(const MetagameCard& card) { return card.cardType(); }
  [[nodiscard]] const backend::RoadRewardData* CurrentReward() const { return reward_ ? &*reward_ : nullptr; }
  [[nodiscard]] const backend::RoadInfoData& RoadInfo() const { return roadInfo_; }

 protected:
  virtual void SetType(const backend::RoadRewardData* rewardData) = 0;
  virtual void OnPrizeClaimed() { SetState(State::Claimed); }
  // The claim of a present reward, after the claim button is off.
  virtual void ClaimReward();
  virtual void SetUserHasEnough(std::int32_t currentValue, std::int32_t requiredValue);
  virtual void SetSlotColorByCurrentValue();
  void SetAnimatorBools(bool start, bool hide, bool idle, bool showClaim);
  [[nodiscard]] bool AnimatorActive() const;
  // The chest of the current reward in `chest`, as a road chest claimed through this slot.
  void ConfigureChest(UIChestToClaim& chest);
  // The chest shows again `ShowChestDelay` after the road opens.
  void ShowChestLater(UIChestToClaim& chest, engine::RoutineHandle& routine);
  // A claimed chest is no longer the first and cannot be pressed.
  static void SetChestClaimed(UIChestToClaim& chest);
  void ConfigureBooster(UIBoosterView* view);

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

// A slot of any of the six prize kinds: its authored kind picks the object and widgets shown.
class RoadPrizeSlot : public RoadPrizeSlotBase {
 public:
  engine::Ref<DropShadowText> goldAmountText, gemsAmountText;
  engine::Ref<UIChestToClaim> chestPrize;
  engine::Ref<engine::SceneObject> singleCardPrize, choiceCardPrize, goldPrize, gemPrize, boosterPrize;
  engine::Ref<CardView> heroCardViewSingle, towerCardViewSingle, powerCardViewSingle;
  // The right card of a choice (option 0) shows in front, the left one (option 1) behind it.
  engine::Ref<CardView> heroCardViewFront, towerCardViewFront, powerCardViewFront;
  engine::Ref<CardView> heroCardViewBack, towerCardViewBack, powerCardViewBack;
  engine::Ref<UIBoosterView> boosterView;

  void OnOpen() override;
  [[nodiscard]] CardView* GetRightCard() const { return _cardRight.Get(); }
  [[nodiscard]] CardView* GetLeftCard() const { return _cardLeft.Get(); }
  [[nodiscard]] CardView* GetSingleCard() const { return _cardSingle.Get(); }

 protected:
  void SetType(const backend::RoadRewardData* rewardData) override;
  void ClaimReward() override;
  void OnPrizeClaimed() override;
  void SetUserHasEnough(std::int32_t currentValue, std::int32_t requiredValue) override;
  void SetSlotColorByCurrentValue() override;
  void OnEnable() override;

 private:
  // The card of a card-reward id in the widget of its type among three; none when either is missing.
  static CardView* ShowCard(const std::string& cardRewardId, const engine::Ref<CardView>& hero, const engine::Ref<CardView>& tower,
                            const engine::Ref<CardView>& power);
  // The shown prize's cards and amount text take the colour.
  void PaintPrize(engine::Color color);

  engine::Ref<CardView> _cardRight, _cardLeft, _cardSingle;
  engine::RoutineHandle showChest_;
};

void RegisterRoadPrizeSlotComponents(engine::ComponentRegistry& registry);

}  // namespace client::metagame

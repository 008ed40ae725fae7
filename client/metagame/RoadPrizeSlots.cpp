#include "client/metagame/RoadPrizeSlots.h"

#include <algorithm>

#include "client/backend/SettingsDataManager.h"
#include "client/backend/UserRecords.h"
#include "client/localization/Localization.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

constexpr engine::Color White{1, 1, 1, 1};

bool IsClaimedByBackend(const std::string& rewardId) {
  const auto actions = backend::SettingsDataManager::Instance()->GetUserActions();
  if (!actions || !actions->playerXpRewardsClaimed) return false;
  const auto& claimed = *actions->playerXpRewardsClaimed;
  return std::find(claimed.begin(), claimed.end(), rewardId) != claimed.end();
}

}  // namespace

void UIBoosterView::Configure(std::int32_t level, std::function<void()> callbackPressed) {
  if (DropShadowText* text = boosterLvlAmount.Get()) text->SetText(Localization::GetLocalizedString(LevelKey) + " " + std::to_string(level));
  if (engine::Button* button = _btnSelect.Get()) {
    button->onClick.RemoveAllListeners();
    if (callbackPressed) button->onClick.AddListener(std::move(callbackPressed));
  }
}

std::optional<RoadPrizeSlotBase::SlotPrizeType> RoadPrizeSlotBase::ParseType(const std::string& type) {
  static const std::pair<const char*, SlotPrizeType> names[] = {
      {"CardChoice", SlotPrizeType::CardChoice}, {"HardCoin", SlotPrizeType::HardCoin},     {"ChestsRewards", SlotPrizeType::ChestsRewards},
      {"SoftCoin", SlotPrizeType::SoftCoin},     {"CardReward", SlotPrizeType::CardReward}, {"BoosterReward", SlotPrizeType::BoosterReward}};
  for (const auto& [name, kind] : names) {
    if (type == name) return kind;
  }
  return std::nullopt;
}

void RoadPrizeSlotBase::Initialize(RoadView* road) {
  road_ = road;
  if (engine::Button* button = claimPrizeButton.Get()) {
    button->onClick.AddListener([life = engine::Ref<RoadPrizeSlotBase>(this)] {
      if (RoadPrizeSlotBase* slot = life.Get()) slot->OnClaimPrizePressed();
    });
  }
  if (TooltipPopUp* tip = tooltip.Get()) tip->Initialize();
}

void RoadPrizeSlotBase::Refresh(const backend::RoadInfoData& roadInfo, const backend::RoadRewardData* rewardData,
                                std::int32_t requiredValue, std::int32_t currentValue) {
  roadInfo_ = roadInfo;
  Owner()->SetActive(true);
  appeared_ = false;
  SetRequiredValue(requiredValue);
  SetType(rewardData);
  SetUserHasEnough(currentValue, requiredValue);
  SetSlotColorByCurrentValue();
  if (rewardData != nullptr) CheckIsClaimed(rewardData);
}

void RoadPrizeSlotBase::CheckIsClaimed(const backend::RoadRewardData* /*rewardData*/) {
  if (!reward_) {
    engine::Logger::Log("Current reward is null ");
    claimed_ = _hasEnough;
    return;
  }
  claimed_ = IsClaimedByBackend(reward_->_id.value_or(""));
  if (claimed_) {
    SetState(State::Claimed);
  } else if (!_hasEnough) {
    SetState(State::NotInteractable);
  } else {
    SetState(State::ReadyToClaim);
  }
}

void RoadPrizeSlotBase::SetRequiredValue(std::int32_t amount) {
  if (DropShadowText* text = requiredTrophiesText.Get()) text->SetText(std::to_string(amount));
}

void RoadPrizeSlotBase::SetUserHasEnough(std::int32_t currentValue, std::int32_t requiredValue) {
  // Only the experience road uses these slots.
  _hasEnough = currentValue >= requiredValue;
  for (const auto& image : _imagesInSlot) {
    if (engine::Image* live = image.Get()) live->color = White;
  }
}

void RoadPrizeSlotBase::SetSlotColorByCurrentValue() {
  for (const auto& image : _imagesInSlot) {
    if (engine::Image* live = image.Get()) live->color = White;
  }
  if (_type != SlotPrizeType::ChestsRewards) return;
  for (const auto& clip : swfClipInSlot) {
    if (engine::VectorAnimationPlayer* live = clip.Get()) live->tint = White;
  }
}

void RoadPrizeSlotBase::SetState(State state) {
  _State = state;
  if (state == State::Claimed) {
    if (engine::SceneObject* image = trophyClaimedImage.Get()) image->SetActive(true);
    claimed_ = true;
    SetClaimButtonInteractable(false);
    PlaySlotIdleAnimation();
    appeared_ = true;
    return;
  }
  if (engine::SceneObject* image = trophyClaimedImage.Get()) image->SetActive(false);
  SetClaimButtonInteractable(state == State::ReadyToClaim);
  claimed_ = false;
}

void RoadPrizeSlotBase::SetClaimButtonInteractable(bool value) {
  if (DebugModeEnabled) return;
  if (engine::Button* button = claimPrizeButton.Get()) {
    button->Owner()->SetActive(value);
    button->interactable = value;
  }
}

bool RoadPrizeSlotBase::AnimatorActive() const {
  engine::Animator* a = animator.Get();
  return a != nullptr && a->Owner()->ActiveInHierarchy();
}

void RoadPrizeSlotBase::SetAnimatorBools(bool start, bool hide, bool idle, bool showClaim) {
  engine::Animator* a = animator.Get();
  if (a == nullptr) return;
  a->SetBool("Start", start);
  a->SetBool("Hide", hide);
  a->SetBool("Idle", idle);
  a->SetBool("ShowClaim", showClaim);
}

void RoadPrizeSlotBase::EnterSlotAnimation(bool instantly) {
  if (!AnimatorActive()) return;
  if (_State == State::ReadyToClaim) {
    PlaySlotClaimStartAnimation();
  } else if (instantly) {
    SetAnimatorBools(false, false, true, animator->GetBool("ShowClaim"));
  } else {
    SetAnimatorBools(true, false, false, animator->GetBool("ShowClaim"));
  }
}

void RoadPrizeSlotBase::PlaySlotClaimStartAnimation() {
  if (AnimatorActive()) SetAnimatorBools(false, false, false, true);
}

void RoadPrizeSlotBase::PlaySlotIdleAnimation() {
  if (!AnimatorActive()) return;
  animator->SetBool("ShowClaim", false);
  animator->SetBool("Idle", true);
}

void RoadPrizeSlotBase::HideSlot() {
  if (AnimatorActive()) SetAnimatorBools(false, true, false, false);
  HideTooltip();
}

void RoadPrizeSlotBase::CheckPosition(float topY) {
  if (appeared_) return;
  if (Owner()->Position().y <= topY) {
    appeared_ = true;
    EnterSlotAnimation(false);
  } else {
    HideSlot();
  }
}

void RoadPrizeSlotBase::ToggleTooltip() {
  TooltipPopUp* tip = tooltip.Get();
  if (tip == nullptr) return;
  if (tip->IsOpen) {
    tip->Hide();
  } else {
    tip->Show();
  }
}

void RoadPrizeSlotBase::ShowTooltip() {
  if (TooltipPopUp* tip = tooltip.Get()) tip->Show();
}

void RoadPrizeSlotBase::HideTooltip() {
  if (TooltipPopUp* tip = tooltip.Get()) tip->Hide();
}

void RoadPrizeSlotBase::OnClaimPrizePressed(const backend::ChestRewardData& /*chestReward*/, bool /*openInstantly*/) { OnClaimPrizePressed(); }

void RoadPrizeSlotBase::OnClaimPrizePressed() {
  if (!reward_) {
    engine::Logger::Log("Current reward is null");
    return;
  }
  if (_State == State::ReadyToClaim || DebugModeEnabled) SetClaimButtonInteractable(false);
  MetagameEvents::Instance()->EventXpRoadRewardSelected.Emit(*reward_);
  OnPrizeClaimed();
}

void ChestXpRoadPrizeSlot::SetType(const backend::RoadRewardData* rewardData) {
  reward_ = rewardData != nullptr ? std::optional<backend::RoadRewardData>(*rewardData) : std::nullopt;
  UIChestToClaim* chest = chestPrize.Get();
  if (chest != nullptr) chest->Owner()->SetActive(false);
  if (_type != SlotPrizeType::ChestsRewards) {
    engine::Logger::LogError("Prize type not found");
    return;
  }
  isChestReward_ = true;
  if (chest == nullptr) return;
  chest->Owner()->SetActive(true);
  chest->ignoreDefaultSettings = true;
  const std::string chestId = reward_ ? reward_->ChestRewardsId.value_or("") : std::string();
  chest->ConfigureRoadSlotChest(chestId, !claimed_ && _hasEnough,
                                [life = engine::Ref<RoadPrizeSlotBase>(this)](const backend::ChestRewardData& c, bool instantly) {
                                  if (RoadPrizeSlotBase* slot = life.Get()) slot->OnClaimPrizePressed(c, instantly);
                                });
  if (_State == State::Claimed) {
    if (engine::Button* button = chest->GetButtonClaim()) button->interactable = false;
  }
}

void ChestXpRoadPrizeSlot::OnPrizeClaimed() {
  UIChestToClaim* chest = chestPrize.Get();
  if (chest != nullptr) chest->SetIsFirst(false);
  SetState(State::Claimed);
  if (chest != nullptr) {
    if (engine::Button* button = chest->GetButtonClaim()) button->interactable = false;
  }
}

void ChestXpRoadPrizeSlot::OnOpen() {
  UIChestToClaim* chest = chestPrize.Get();
  if (!isChestReward_ || chest == nullptr) return;
  chest->Owner()->SetActive(true);
  chest->Hide(true);
  engine::RoutineScheduler::Stop(showChest_);
  if (!Owner()->ActiveInHierarchy()) return;
  showChest_ = StartOn(*this, [](engine::Ref<UIChestToClaim> target) -> engine::Routine {
    engine::WaitForSeconds wait(ShowChestDelay);
    co_await &wait;
    if (UIChestToClaim* live = target.Get()) live->Show(0.0f);
  }(engine::Ref<UIChestToClaim>(chest)));
}

void ChestXpRoadPrizeSlot::OnEnable() {
  if (UIChestToClaim* chest = chestPrize.Get()) {
    if (engine::VectorAnimationPlayer* clip = chest->GetSwfClip()) clip->GotoEndFrame();
  }
}

void BoosterXpRoadPrizeSlot::SetType(const backend::RoadRewardData* /*rewardData*/) {
  reward_.reset();
  engine::SceneObject* booster = boosterPrize.Get();
  if (booster != nullptr) booster->SetActive(false);
  if (_type != SlotPrizeType::BoosterReward) {
    engine::Logger::LogError("Prize type not found");
    return;
  }
  if (booster != nullptr) booster->SetActive(true);
  SetState(State::NotInteractable);
  if (UIBoosterView* view = boosterView.Get()) {
    view->Configure(roadInfo_.BoosterLevel, [life = engine::Ref<RoadPrizeSlotBase>(this)] {
      if (RoadPrizeSlotBase* slot = life.Get()) slot->ToggleTooltip();
    });
  }
}

template <typename T>
void SlotBaseFields(engine::TypeBuilder<T>& builder) {
  using B = RoadPrizeSlotBase;
  builder.Field("prizeType", &B::_type)
      .Field("animator", &B::animator)
      .Field("requiredTrophiesText", &B::requiredTrophiesText)
      .Field("imagesInSlot", &B::_imagesInSlot)
      .Field("claimPrizeButton", &B::claimPrizeButton)
      .Field("trophyClaimedImage", &B::trophyClaimedImage)
      .Field("tooltip", &B::tooltip)
      .Field("swfClipInSlot", &B::swfClipInSlot)
      .Field("DebugModeEnabled", &B::DebugModeEnabled);
}

void RegisterRoadPrizeSlotComponents(engine::ComponentRegistry& r) {
  r.Register<UIBoosterView>("UIBoosterView").Field("btnSelect", &UIBoosterView::_btnSelect).Field("boosterLvlAmount", &UIBoosterView::boosterLvlAmount);
  auto chest = r.Register<ChestXpRoadPrizeSlot>("ChestXpRoadPrizeSlot");
  SlotBaseFields(chest);
  chest.Field("chestPrize", &ChestXpRoadPrizeSlot::chestPrize);
  auto booster = r.Register<BoosterXpRoadPrizeSlot>("BoosterXpRoadPrizeSlot");
  SlotBaseFields(booster);
  booster.Field("boosterPrize", &BoosterXpRoadPrizeSlot::boosterPrize).Field("boosterView", &BoosterXpRoadPrizeSlot::boosterView);
}

}  // namespace client::metagame

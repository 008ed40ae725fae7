/*
 * Builds a scrollable road with one row per level record and keeps its rewards, progress bar and
 * scroll position in step with the cached player. OnInitialize creates the rows, Refresh feeds
 * them their records, and SetCurrentPrize then picks the reached row and the one after it, on
 * which the bar and the scrolling depend. OnOpen runs these steps and leaves the layout and
 * scrolling to a routine spread over several frames. Events from the prize, chest and level-up
 * views hide, show or refresh the road without a full close and open.
 */
#include "client/metagame/XpRoadView.h"

#include <algorithm>

#include "client/backend/DataManager.h"
#include "client/backend/UserRecords.h"
#include "client/backend/XpRoadDataManager.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "client/metagame/RoadPrizeReceiveView.h"
#include "client/metagame/ViewControllers.h"
#include "client/metagame/XpLevelUpView.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

// The static pointer keeps the record alive after return, so the raw pointer holds until the next
// call, which may release the record. Use the result at once and don't store it. Null when no user
// is cached.
const backend::UserData* CachedUser() {
  static std::shared_ptr<backend::UserData> held;
  held = backend::DataManagerBase::GetUserData();
  return held.get();
}

}  // namespace

// ---- XpRoadSlot

void XpRoadSlot::Initialize(RoadView* road) {
  road_ = road;
  if (ChestXpRoadPrizeSlot* chest = chestRewardsContent.Get()) chest->Initialize(road);
  if (BoosterXpRoadPrizeSlot* booster = boosterRewardsContent.Get()) booster->Initialize(road);
}

// boosterLevel is a running maximum shared by all rows of one pass, so the rows must be refreshed
// in road order. With booster levels 1, 1, 2 and a start of 0, the first and third rows show a
// booster and the second does not.
void XpRoadSlot::Refresh(const backend::RoadSlotData& slotData, std::int32_t /*index*/, std::int32_t /*level*/,
                         std::int32_t& boosterLevel, std::int32_t currentValue) {
  data_ = slotData;
  hasData_ = true;
  const backend::RoadInfoData info = slotData.RoadInfo.value_or(backend::RoadInfoData{});
  // The level counts as the requirement on the experience road, and also when no road has been
  // set; other road types require 0.
  requiredValue_ = road_ == nullptr || road_->GetRoadType() == RoadView::ERoad::XP ? info.PlayerLevel : 0;
  ChestXpRoadPrizeSlot* chest = chestRewardsContent.Get();
  if (chest != nullptr && slotData.Rewards) {
    for (const backend::RoadRewardData& reward : *slotData.Rewards) chest->Refresh(info, &reward, requiredValue_, currentValue);
  }
  BoosterXpRoadPrizeSlot* booster = boosterRewardsContent.Get();
  boosterShown_ = false;
  // Switched off first, so a row that showed a booster in an earlier pass doesn't keep it when its
  // level no longer exceeds the running maximum.
  if (booster != nullptr) booster->Owner()->SetActive(false);
  if (boosterLevel < info.BoosterLevel) {
    boosterLevel = info.BoosterLevel;
    boosterShown_ = true;
    if (booster != nullptr) {
      booster->Refresh(info, nullptr, requiredValue_, currentValue);
      // The booster copies its claimed or ready state from the chest, so the chest has to be
      // refreshed before this point.
      if (chest != nullptr && chest->GetState() == RoadPrizeSlotBase::State::Claimed) booster->SetClaimed();
      if (chest != nullptr && chest->IsReadyToClaim()) booster->SetReadyToClaim();
    }
  }
}

// The booster counts only while shown; otherwise its slot could still answer from an earlier
// Refresh.
bool XpRoadSlot::HasEnoughValue() const {
  const ChestXpRoadPrizeSlot* chest = chestRewardsContent.Get();
  const BoosterXpRoadPrizeSlot* booster = boosterRewardsContent.Get();
  return (chest != nullptr && chest->GetHasEnoughValue()) || (booster != nullptr && boosterShown_ && booster->GetHasEnoughValue());
}

// The chest alone decides. A row without a chest slot never counts as claimed.
bool XpRoadSlot::IsClaimed() const {
  const ChestXpRoadPrizeSlot* chest = chestRewardsContent.Get();
  return chest != nullptr && chest->IsClaimed();
}

// The experience at which this row begins. RoadView::Refresh passes no record to the fixed first
// row, so that row yields 0 and the road counts up from there.
std::int32_t XpRoadSlot::GetInnerValue() const {
  if (!hasData_ || !data_.RoadInfo) return 0;
  return data_.RoadInfo->XpRequirement;
}

void XpRoadSlot::CheckPosition(float topY) {
  if (ChestXpRoadPrizeSlot* chest = chestRewardsContent.Get()) chest->CheckPosition(topY);
  if (BoosterXpRoadPrizeSlot* booster = boosterRewardsContent.Get(); booster != nullptr && boosterShown_) booster->CheckPosition(topY);
}

void XpRoadSlot::CheckIsInsideBounds(float topY, float bottomY) {
  if (CheckPositionOptimizationObject* visibility = optimizationObject.Get()) {
    // The callback holds a Ref instead of a bare this, so a call that comes after the row is gone
    // does nothing.
    SwitchByVisibleBand(*visibility, topY, bottomY, [life = engine::Ref<XpRoadSlot>(this)] {
      if (XpRoadSlot* row = life.Get()) row->EnterSlot();
    });
  }
}

void XpRoadSlot::EnterSlot() {
  SetAppeared(true);
  EnterSlotAnimation();
}

void XpRoadSlot::EnterSlotAnimation() {
  if (ChestXpRoadPrizeSlot* chest = chestRewardsContent.Get()) chest->EnterSlotAnimation(false);
  if (BoosterXpRoadPrizeSlot* booster = boosterRewardsContent.Get(); booster != nullptr && boosterShown_) booster->EnterSlotAnimation(false);
}

void XpRoadSlot::SetAppeared(bool value) {
  if (ChestXpRoadPrizeSlot* chest = chestRewardsContent.Get()) chest->SetAppeared(value);
  if (BoosterXpRoadPrizeSlot* booster = boosterRewardsContent.Get()) booster->SetAppeared(value);
}

// Acts on the chest alone, unlike SetAppeared and EnterSlotAnimation, which also reach the
// booster.
void XpRoadSlot::HideSlot() {
  if (ChestXpRoadPrizeSlot* chest = chestRewardsContent.Get()) chest->HideSlot();
}

void XpRoadSlot::OnOpen() {
  if (ChestXpRoadPrizeSlot* chest = chestRewardsContent.Get()) chest->OnOpen();
  if (BoosterXpRoadPrizeSlot* booster = boosterRewardsContent.Get()) booster->OnOpen();
}

void XpRoadSlot::OnClose() {
  if (ChestXpRoadPrizeSlot* chest = chestRewardsContent.Get()) chest->OnClose();
  if (BoosterXpRoadPrizeSlot* booster = boosterRewardsContent.Get()) booster->OnClose();
}

void XpRoadSlot::EnableBackgroundImage(bool value) {
  // Changes the alpha channel alone and keeps the image's colour; the member alpha is the strength
  // used when the background is on.
  if (engine::Image* image = blackBackgroundImage.Get()) image->color.a = value ? alpha : 0.0f;
}

// ---- RoadView

std::function<RoadPrizeReceiveView*()>& RoadView::PrizeViewLocator() {
  static std::function<RoadPrizeReceiveView*()> locate = [] { return engine::Engine::Get().FindObjectOfType<RoadPrizeReceiveView>(true); };
  return locate;
}

// Share of the way from the current row to the next, kept away from the ends so that a started or
// unfinished step stays visible as such. With a row at 100 and a diff of 200, 105 experience gives
// 0.025 and shows as 0.1, 130 shows as 0.15, and 290 gives 0.95 but shows as 0.8. Exactly 0 stays
// 0, and 300 or more gives 1.
float RoadView::DisplayedFraction(std::int32_t playerXp, std::int32_t currentInner, std::int32_t diff) {
  // The diff is 0 when the last row is both current and next; the bar is then full, and the
  // division below is avoided.
  if (diff == 0) return 1;
  const float f = static_cast<float>(playerXp - currentInner) / static_cast<float>(diff);
  if (f > 0 && f < 0.1f) return 0.1f;
  if (f > 0.8f && f < 1) return 0.8f;
  if (f < 0) return 0;
  return std::min(f, 1.0f);
}

// Each connection made here has its Disconnect in Unsubscribe, so a new handler has to be added to
// both. The flag makes repeated calls of either harmless.
void RoadView::Subscribe() {
  if (subscribed_) return;
  subscribed_ = true;
  auto* hub = MetagameEvents::Instance();
  Resubscribe(hub->EventRoadPrizeReceiveViewClosed, Listen(this, &RoadView::ShowWithoutOpening));
  Resubscribe(hub->EventXpRoadPrizeClaimed, Listen(this, &RoadView::HideWithoutClosing));
  Resubscribe(hub->EventXpCardChoiceSlotSelected, Listen(this, &RoadView::OnCardChoiceOpen));
  Resubscribe(hub->EventXpRoadRewardSelected, Listen(this, &RoadView::OnCardSingleOpen));
  Resubscribe(hub->EventXpLevelUpAnimCompleted, Listen(this, &RoadView::OnSceneActivated));
  Resubscribe(hub->EventChestViewClosed, Listen(this, &RoadView::RefreshSlotWithoutClaim));
}

void RoadView::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_ = false;
  auto* hub = MetagameEvents::Instance();
  hub->EventRoadPrizeReceiveViewClosed.Disconnect(Listen(this, &RoadView::ShowWithoutOpening));
  hub->EventXpRoadPrizeClaimed.Disconnect(Listen(this, &RoadView::HideWithoutClosing));
  hub->EventXpCardChoiceSlotSelected.Disconnect(Listen(this, &RoadView::OnCardChoiceOpen));
  hub->EventXpRoadRewardSelected.Disconnect(Listen(this, &RoadView::OnCardSingleOpen));
  hub->EventXpLevelUpAnimCompleted.Disconnect(Listen(this, &RoadView::OnSceneActivated));
  hub->EventChestViewClosed.Disconnect(Listen(this, &RoadView::RefreshSlotWithoutClaim));
}

void RoadView::Deinitialize() { Unsubscribe(); }

void RoadView::OnInitialize() {
  if (animator.IsNull()) animator = GetComponent<engine::Animator>();
  Subscribe();
  if (engine::Button* button = goToButton.Get()) button->onClick.AddListener([this] { SetCurrentPrizePosition(); });
  if (roadType == ERoad::XP) road_ = backend::XpRoadDataManager::Instance()->GetXpRoadData();
  if (ScrollLinksView* links = scrollLinks.Get()) links->Initialize();
  if (XpRoadSlot* first = _firstLevelSlot.Get()) first->Initialize(this);
  const std::size_t count = road_ && road_->xpRoadsData ? road_->xpRoadsData->size() : 0;
  engine::SceneObject* parent = roadSlotsContent.Get();
  // Starts at the rows already built, so a repeated initialisation adds just the missing ones.
  for (std::size_t i = roadSlots_.size(); i < count; ++i) {
    engine::SceneObject* rowTemplate = slotTemplate.Get();
    if (rowTemplate == nullptr) break;
    engine::SceneObject* instance = engine::Engine::Get().Instantiate(*rowTemplate, parent != nullptr ? parent : Owner());
    // The road climbs: each level sits above the one before, the fixed first row at the bottom.
    instance->SetSiblingIndex(0);
    instance->SetName("Row" + std::to_string(i + 1));
    instance->SetActive(true);
    auto* row = instance->GetComponent<XpRoadSlot>();
    if (row == nullptr) {
      engine::Logger::LogError("The road's row template has no XpRoadSlot");
      // Stops instead of skipping: Refresh pairs roadSlots_[i] with record i, and a gap would
      // shift every later row onto the wrong record.
      break;
    }
    row->Initialize(this);
    roadSlots_.emplace_back(row);
  }
  engine::Logger::Log("initialize road view");
  if (RoadProgressBarView* bar = progressBar.Get()) bar->Initialize();
  _initialized = true;
  // Cleared before OnHidden, which would otherwise bring up the footer menu and announce a close
  // for a road that was never opened.
  isOpen_ = false;
  CloseImmediate();
  OnHidden();
  // OnHidden has just switched the layouts off; this flag makes the next opening switch them on
  // again for its first arrangement.
  _firstTime = true;
}

// Also runs when the level-up pop-up completes, so the rows take up the new level before the
// loaded event goes out.
void RoadView::OnSceneActivated() {
  Refresh();
  MetagameEvents::Instance()->EventOnXpRoadLoaded.Emit();
}

void RoadView::Refresh() {
  const backend::UserData* user = CachedUser();
  const std::int32_t current = user != nullptr ? user->playerLevel : 0;
  std::int32_t boosterLevel = 0;
  const std::size_t count = road_ && road_->xpRoadsData ? road_->xpRoadsData->size() : 0;
  // Bounded by both counts, because building may have stopped early and left fewer rows than
  // records.
  for (std::size_t i = 0; i < count && i < roadSlots_.size(); ++i) {
    XpRoadSlot* row = roadSlots_[i].Get();
    if (row == nullptr) continue;
    const backend::RoadSlotData& record = (*road_->xpRoadsData)[i];
    const std::int32_t level = record.RoadInfo ? record.RoadInfo->PlayerLevel : 0;
    row->Refresh(record, static_cast<std::int32_t>(i), level, boosterLevel, current);
    row->EnableBackgroundImage(i % 2 == 0);
  }
  // Comes last because it reads the claim state that the loop has just set.
  RefreshSlotWithoutClaim();
}

void RoadView::RefreshSlotWithoutClaim() { _firstSlotWithoutClaim = GetFirstSlotToClaim(); }

// The rows are stored in record order, so this is the earliest reached but unclaimed one. Null
// when nothing is waiting.
XpRoadSlot* RoadView::GetFirstSlotToClaim() const {
  for (const auto& row : roadSlots_) {
    XpRoadSlot* live = row.Get();
    if (live != nullptr && live->HasEnoughValue() && !live->IsClaimed()) return live;
  }
  return nullptr;
}

// Relies on the values of the last Refresh. The loop runs to the end, so the last reached row
// wins: with five rows and the first three reached, current is row index 2 and next is index 3.
// With none reached, current is the fixed first row and next is index 0. With all reached, both
// are the last row, and GetInnerValueDiff gives 0.
void RoadView::SetCurrentPrize() {
  _currentSlot = _firstLevelSlot;
  _nextSlot = roadSlots_.empty() ? engine::Ref<XpRoadSlot>() : roadSlots_.front();
  for (std::size_t i = 0; i < roadSlots_.size(); ++i) {
    XpRoadSlot* row = roadSlots_[i].Get();
    if (row == nullptr || !row->HasEnoughValue()) continue;
    _currentSlot = row;
    if (i + 1 < roadSlots_.size()) _nextSlot = roadSlots_[i + 1];
    else _nextSlot = row;
  }
}

// With no next row this returns the current row's own value. On an empty road that is the fixed
// first row's 0, which DisplayedFraction turns into a full step.
std::int32_t RoadView::GetInnerValueDiff() const {
  const XpRoadSlot* current = _currentSlot.Get();
  const XpRoadSlot* next = _nextSlot.Get();
  const std::int32_t currentInner = current != nullptr ? current->GetInnerValue() : 0;
  if (next == nullptr) return currentInner;
  return next->GetInnerValue() - currentInner;
}

void RoadView::UpdateProgressionBar() {
  const backend::UserData* user = CachedUser();
  const std::int32_t xp = user != nullptr ? user->playerXP : 0;
  const std::int32_t level = user != nullptr ? user->playerLevel : 0;
  const XpRoadSlot* current = _currentSlot.Get();
  const float fraction = DisplayedFraction(xp, current != nullptr ? current->GetInnerValue() : 0, GetInnerValueDiff());
  // The whole part is the player's level and the rest the share of the step: level 4 with a
  // fraction of 0.15 gives 4.15. A full step at level 4 gives 5.
  progressValue_ = static_cast<float>(level) + fraction;
  if (RoadProgressBarView* bar = progressBar.Get()) bar->UpdateProgress(progressValue_);
}

// Rebuilds the list on each call and returns a copy. It is empty while the road is inactive in the
// scene. The fixed first row stands for level 1, the others for the level in their record, or 0
// without one. A row lacking its own marker point uses its owner's position.
std::vector<RoadProgressBarStep> RoadView::GetRoadProgressBarSteps() {
  steps_.clear();
  if (!Owner()->ActiveInHierarchy()) return steps_;
  if (XpRoadSlot* first = _firstLevelSlot.Get()) {
    engine::SceneObject* point = first->xpLevelPosition.Get() != nullptr ? first->xpLevelPosition.Get() : first->Owner();
    steps_.push_back({0, engine::Ref<engine::SceneObject>(point), 1});
  }
  for (const auto& row : roadSlots_) {
    XpRoadSlot* live = row.Get();
    if (live == nullptr) continue;
    const backend::RoadSlotData* data = live->Data();
    const std::int32_t level = data != nullptr && data->RoadInfo ? data->RoadInfo->PlayerLevel : 0;
    engine::SceneObject* point = live->xpLevelPosition.Get() != nullptr ? live->xpLevelPosition.Get() : live->Owner();
    steps_.push_back({0, engine::Ref<engine::SceneObject>(point), level});
  }
  return steps_;
}

// Refresh has to come before SetCurrentPrize, which reads the rows' new state. isOpen_ is not set
// here but near the end of RebuildRoutine, so Update ignores the road until it has been laid out
// and scrolled.
void RoadView::OnOpen() {
  Show();
  Refresh();
  _isCurrentArena = false;
  SetCurrentPrize();
  _topPos = topPosition;
  for (const auto& row : roadSlots_) {
    if (XpRoadSlot* live = row.Get()) live->OnOpen();
  }
  _isCurrentArena = true;
  SetCurrentPrize();
  // Stops the routine of an earlier opening, so that two of them don't move the scroll position at
  // once.
  engine::RoutineScheduler::Stop(rebuild_);
  if (IsActiveAndEnabled()) rebuild_ = StartOn(*this, RebuildRoutine());
  if (engine::CanvasGroup* group = scrollCanvasGroup.Get()) {
    group->interactable = true;
    group->blocksRaycasts = true;
  }
}

engine::SceneObject* RoadView::CurrentRowPoint() const {
  const XpRoadSlot* current = _currentSlot.Get();
  return current != nullptr ? current->Owner() : nullptr;
}

// Spreads the opening over frames so that each step works on the positions left by the one before:
// arrange the rows, start the animation, jump near the current row, glide to it, then fill the
// bar. The first opening also switches the layouts on at the start, and each run ends by switching
// them off.
engine::Routine RoadView::RebuildRoutine() {
  if (_firstTime) {
    engine::RoutineScheduler::Stop(layout_);
    layout_ = StartOn(*this, LayoutRoutine(true));
  }
  co_await engine::NextFrame{};
  if (MetagameUI* menu = MetagameUI::Instance()) menu->HideHudMenues();
  RebuildLayout();
  co_await engine::NextFrame{};
  PlayOpenAnimation();
  co_await engine::NextFrame{};
  RebuildLayout();
  // A pass goes through the groups in list order, so a group handled before one nested in it still
  // sees the old height; the second pass picks up the heights fitted in the first.
  RebuildLayout();
  SetOffsettedPosition();
  RebuildLayout();
  {
    engine::WaitForSeconds wait(0.1f);
    // Awaited by address, so the object has to stay alive in the routine's frame until the wait is
    // over.
    co_await &wait;
  }
  // SetOffsettedPosition left the scroll startYOffset below the row, and this glides the rest of
  // the way.
  if (engine::SceneObject* point = CurrentRowPoint()) LerpScrollPosition(point->Position().x, point->Position().y);
  isOpen_ = true;
  co_await engine::NextFrame{};
  UpdateProgressionBar();
  co_await engine::NextFrame{};
  engine::RoutineScheduler::Stop(layout_);
  layout_ = StartOn(*this, LayoutRoutine(false));
}

engine::Routine RoadView::LayoutRoutine(bool value) {
  co_await engine::NextFrame{};
  EnableLayouts(value);
  if (!value) {
    // Cleared after the layouts are off, which is also when Update starts its visible-band checks.
    // If the road is hidden before this, the flag stays set and the next opening switches the
    // layouts on again.
    _firstTime = false;
    co_return;
  }
  co_await engine::NextFrame{};
  RebuildLayout();
}

void RoadView::EnableLayouts(bool value) {
  for (const auto& c : contentSizeFitters) {
    if (engine::Component* live = c.Get()) live->SetEnabled(value);
  }
  for (const auto& c : layoutGroups) {
    if (engine::Component* live = c.Get()) live->SetEnabled(value);
  }
}

// Disabled groups are skipped, so after LayoutRoutine(false) a call changes nothing until the
// layouts are on again. The height is fitted after Layout because it depends on where the children
// ended up.
void RoadView::RebuildLayout() {
  for (const auto& c : layoutGroups) {
    engine::Component* live = c.Get();
    if (live == nullptr || !live->Enabled()) continue;
    if (auto* vertical = dynamic_cast<engine::HorizontalOrVerticalLayoutGroup*>(live)) {
      vertical->Layout();
      FitHeightToLaidOutChildren(*vertical);
    }
    if (auto* grid = dynamic_cast<engine::GridLayoutGroup*>(live)) grid->Layout();
  }
}

void RoadView::PlayOpenAnimation() {
  if (engine::Animator* a = animator.Get()) {
    a->SetBool("Open", true);
    a->SetBool("Hide", false);
  }
}

void RoadView::SetOffsettedPosition() {
  ScrollLinksView* links = scrollLinks.Get();
  engine::SceneObject* point = CurrentRowPoint();
  if (links == nullptr || point == nullptr) return;
  // The scroll links take world points and convert them themselves.
  const engine::Vector3 p = point->Position();
  // For a row at height 500 and an offset of 200, the scroll jumps to 300 and LerpScrollPosition
  // later carries it to 500.
  links->SetScrollPosition({p.x, p.y - startYOffset});
}

void RoadView::LerpScrollPosition(float x, float y) {
  if (ScrollLinksView* links = scrollLinks.Get()) links->LerpScrollTo({x, y}, false, false, false);
}

void RoadView::SetCurrentPrizePosition() {
  RebuildLayout();
  if (engine::SceneObject* point = CurrentRowPoint()) LerpScrollPosition(point->Position().x, point->Position().y);
}

void RoadView::OnOpened() { MetagameEvents::Instance()->EventXPRoadFinishedOpening.Emit(); }

void RoadView::OnHidden() {
  for (const auto& row : roadSlots_) {
    if (XpRoadSlot* live = row.Get()) live->OnClose();
  }
  // Footer and close event belong to a road that had finished opening. OnInitialize comes through
  // here with isOpen_ false and so raises neither.
  if (isOpen_) {
    if (MetagameUI* menu = MetagameUI::Instance()) menu->ShowFooterMenu();
    MetagameEvents::Instance()->EventXPRoadViewClosed.Emit();
  }
  EnableLayouts(false);
  isOpen_ = false;
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = 0;
}

// Counterpart of HideWithoutClosing: the rows play their entry again, but the scroll position, the
// records and isOpen_ stay as they were.
void RoadView::ShowWithoutOpening() {
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = 1;
    group->interactable = true;
    group->blocksRaycasts = true;
  }
  for (const auto& row : roadSlots_) {
    if (XpRoadSlot* live = row.Get()) live->EnterSlotAnimation();
  }
}

void RoadView::HideWithoutClosing() {
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = 0;
    // Alpha affects the look alone, so input is switched off separately to keep the hidden road
    // from taking clicks meant for the pop-up.
    group->interactable = false;
    group->blocksRaycasts = false;
  }
  for (const auto& row : roadSlots_) {
    if (XpRoadSlot* live = row.Get()) live->HideSlot();
  }
}

void RoadView::OnCardSingleOpen(const backend::RoadRewardData& roadRewardData) {
  const auto kind = RoadPrizeSlotBase::ParseType(roadRewardData.Type.value_or(""));
  // Chest rewards leave the road visible behind the pop-up; other kinds, including a reward
  // without a type, hide it first.
  if (kind != RoadPrizeSlotBase::SlotPrizeType::ChestsRewards) HideWithoutClosing();
  RoadPrizeReceiveView* prize = PrizeViewLocator() ? PrizeViewLocator()() : nullptr;
  if (prize == nullptr) {
    engine::Logger::LogError("The road's prize pop-up is missing");
    // The road may already have been hidden above, and with no pop-up no closing event would bring
    // it back.
    ShowWithoutOpening();
    return;
  }
  prize->OpenCardChoice(this, roadRewardData);
}

void RoadView::OnCardChoiceOpen(MetagameCard* left, MetagameCard* right, const std::string& rewardId, const std::function<void()>& action) {
  // Looked up before hiding, so when the pop-up is missing the road stays visible and the action
  // is not run.
  RoadPrizeReceiveView* prize = PrizeViewLocator() ? PrizeViewLocator()() : nullptr;
  if (prize == nullptr) {
    engine::Logger::LogError("The road's prize pop-up is missing");
    return;
  }
  HideWithoutClosing();
  prize->OpenCardChoice(this, left, right, rewardId);
  if (action) action();
}

void RoadView::AnimateFirstsSlots(float timeBetweenSlots) {
  std::int32_t start = 0;
  for (std::size_t i = 0; i < roadSlots_.size(); ++i) {
    if (roadSlots_[i] == _currentSlot) start = static_cast<std::int32_t>(i);
  }
  if (roadSlots_.empty()) return;
  // The end is inclusive and clipped to the last row. With ten rows and slotsToShowFirst at 5, a
  // start of 2 covers indices 2 to 7, and a start of 8 covers 8 and 9. The start stays 0 while the
  // fixed first row is current.
  const std::int32_t end = std::min(start + slotsToShowFirst, static_cast<std::int32_t>(roadSlots_.size()) - 1);
  for (std::int32_t i = start; i <= end; ++i) {
    XpRoadSlot* row = roadSlots_[static_cast<std::size_t>(i)].Get();
    if (row == nullptr || row->IsClaimed()) continue;
    row->HideSlot();
    row->SetAppeared(true);
  }
  engine::RoutineScheduler::Stop(firstSlots_);
  if (IsActiveAndEnabled()) firstSlots_ = StartOn(*this, FirstSlotsRoutine(start, end, timeBetweenSlots));
}

engine::Routine RoadView::FirstSlotsRoutine(std::int32_t start, std::int32_t end, float timeBetweenSlots) {
  for (std::int32_t i = start; i <= end && static_cast<std::size_t>(i) < roadSlots_.size(); ++i) {
    XpRoadSlot* row = roadSlots_[static_cast<std::size_t>(i)].Get();
    // Claimed rows are passed over before the wait, so they add no pause to the sequence.
    if (row == nullptr || row->IsClaimed()) continue;
    engine::WaitForSeconds wait(timeBetweenSlots);
    co_await &wait;
    // Fetched again because the row may have been destroyed during the wait.
    if (XpRoadSlot* live = roadSlots_[static_cast<std::size_t>(i)].Get()) live->EnterSlotAnimation();
  }
}

void RoadView::OnCardPressed(engine::Component* cardView) {
  if (CardInfoController* info = CardInfoController::Instance()) info->OpenCardView(cardView, false);
}

void RoadView::Update() {
  if (!_initialized || !isOpen_) return;
  engine::SceneObject* top = _topPos.Get();
  engine::SceneObject* bottom = bottomPosition.Get();
  const float topY = top != nullptr ? top->Position().y : 0;
  const float bottomY = bottom != nullptr ? bottom->Position().y : 0;
  for (const auto& row : roadSlots_) {
    XpRoadSlot* live = row.Get();
    if (live == nullptr) continue;
    live->CheckPosition(topY);
    // Held back until the first arrangement is finished, while rows can still move.
    if (!_firstTime) live->CheckIsInsideBounds(topY, bottomY);
  }
  if (RoadProgressBarView* bar = progressBar.Get()) bar->CheckLabelsOutOfBounds(topY, bottomY);
  engine::Image* goTo = goToButtonImage.Get();
  engine::SceneObject* centre = centerTransform.Get();
  engine::SceneObject* markerObject = progressBar.Get() != nullptr ? progressBar->GetMarker() : nullptr;
  if (IsVisible() && goTo != nullptr && centre != nullptr && markerObject != nullptr) {
    // The picture follows the progress marker, not the current row: down when the scroll is above
    // the marker, up otherwise.
    goTo->sprite = ScrollLinksView::ScrollIsAbovePosition(*centre, *markerObject, 1) ? _goToDownImage : _goToTopImage;
  }
}

// Also registers the progress bar, prize slot, level-up and prize pop-up components, so one call
// covers the whole road.
void RegisterXpRoadComponents(engine::ComponentRegistry& r) {
  RegisterRoadProgressBarComponents(r);
  RegisterRoadPrizeSlotComponents(r);
  RegisterXpLevelUpComponents(r);
  r.Register<XpRoadSlot>("XpRoadSlot")
      .Field("chestRewardsContent", &XpRoadSlot::chestRewardsContent)
      .Field("boosterRewardsContent", &XpRoadSlot::boosterRewardsContent)
      .Field("xpLevelPosition", &XpRoadSlot::xpLevelPosition)
      .Field("blackBackgroundImage", &XpRoadSlot::blackBackgroundImage)
      .Field("alpha", &XpRoadSlot::alpha)
      .Field("optimizationObject", &XpRoadSlot::optimizationObject);
  r.Register<RoadView>("RoadView")
      .Field("roadType", &RoadView::roadType)
      .Field("topPosition", &RoadView::topPosition)
      .Field("bottomPosition", &RoadView::bottomPosition)
      .Field("contentScroll", &RoadView::contentScroll)
      .Field("centerTransform", &RoadView::centerTransform)
      .Field("roadSlotsContent", &RoadView::roadSlotsContent)
      .Field("goToButton", &RoadView::goToButton)
      .Field("goToButtonImage", &RoadView::goToButtonImage)
      .Field("goToTopImage", &RoadView::_goToTopImage)
      .Field("goToDownImage", &RoadView::_goToDownImage)
      .Field("startYOffset", &RoadView::startYOffset)
      .Field("slotsToShowFirst", &RoadView::slotsToShowFirst)
      .Field("scrollLinks", &RoadView::scrollLinks)
      .Field("scrollCanvasGroup", &RoadView::scrollCanvasGroup)
      .Field("firstLevelSlot", &RoadView::_firstLevelSlot)
      .Field("progressBar", &RoadView::progressBar)
      .Field("slotTemplate", &RoadView::slotTemplate)
      .Field("animator", &RoadView::animator)
      .Field("contentSizeFitters", &RoadView::contentSizeFitters)
      .Field("layoutGroups", &RoadView::layoutGroups);
  r.Inherit<RoadView, MainMenuPopUp>();
  RegisterRoadPrizeReceiveComponents(r);
}

}  // namespace client::metagame

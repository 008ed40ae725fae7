/*
 * Shows an experience road as a scrolling list with one row per level. RoadView holds the shared
 * road data and a list of XpRoadSlot rows; a row's Refresh takes its record, its level and the
 * player's current value, and the row then answers whether it is reached and claimed. The booster
 * level goes by reference from one Refresh to the next, so rows have to be refreshed in level
 * order. RoadView also provides the progress bar with its steps, and keeps the current, next and
 * first unclaimed rows as refs beside the list.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/RoadRecords.h"
#include "client/cards/MetagameCard.h"
#include "client/metagame/CheckPositionOptimizationObject.h"
#include "client/metagame/MainMenuPopUp.h"
#include "client/metagame/RoadPrizeSlots.h"
#include "client/metagame/RoadProgressBarView.h"
#include "client/ui/ScrollLinks.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace engine {
class ComponentRegistry;
}

namespace client::metagame {

// Declaring the name is enough here: the slot class above RoadView stores and takes only a pointer
// to it.
class RoadView;
class RoadPrizeReceiveView;

// One level of the experience road: its chest prize and, where the booster level rises, a
// booster picture.
class XpRoadSlot : public engine::Component {
 public:
  engine::Ref<ChestXpRoadPrizeSlot> chestRewardsContent;
  engine::Ref<BoosterXpRoadPrizeSlot> boosterRewardsContent;
  engine::Ref<engine::SceneObject> xpLevelPosition;
  engine::Ref<engine::Image> blackBackgroundImage;
  // Starts at 0.2 unless the scene or code sets another value.
  float alpha = 0.2f;
  engine::Ref<CheckPositionOptimizationObject> optimizationObject;

  void Initialize(RoadView* road);
  // `boosterLevel` is the highest booster level of the rows before; it rises to this row's.
  void Refresh(const backend::RoadSlotData& slotData, std::int32_t index, std::int32_t level, std::int32_t& boosterLevel,
               std::int32_t currentValue);
  // Meaningful only after Refresh, which brings in both the level's data and the player's value.
  [[nodiscard]] bool HasEnoughValue() const;
  [[nodiscard]] bool IsClaimed() const;
  // The level's total XP requirement; 0 without data.
  [[nodiscard]] std::int32_t GetInnerValue() const;
  // Plain read of a stored number; it is 0 on a slot that has received nothing.
  [[nodiscard]] std::int32_t GetRequiredValue() const { return requiredValue_; }
  // Points at the slot's own record, so it must not be kept longer than the slot. Callers have to
  // test for null, which is the answer until data has arrived.
  [[nodiscard]] const backend::RoadSlotData* Data() const { return hasData_ ? &data_ : nullptr; }
  // Tells about this row only: false also when the booster level did not rise here, even though
  // earlier rows raised it.
  [[nodiscard]] bool HasBooster() const { return boosterShown_; }
  void CheckPosition(float topY);
  void CheckIsInsideBounds(float topY, float bottomY);
  void EnterSlot();
  void EnterSlotAnimation();
  void SetAppeared(bool value);
  void HideSlot();
  void OnOpen();
  void OnClose();
  void EnableBackgroundImage(bool value);

 private:
  // Back pointer that does not own the road; null until it is set.
  RoadView* road_ = nullptr;
  backend::RoadSlotData data_;
  // Kept apart because a default-made record can't be told from a real one; Data() relies on it.
  bool hasData_ = false;
  bool boosterShown_ = false;
  std::int32_t requiredValue_ = 0;
};

// The experience road: one row per level from the backend's road, the bar beside them, the
// claims of the levels reached, hidden while a prize is being received.
class RoadView : public MainMenuPopUp, public IRoadProgressBarStepsProvider {
 public:
  enum class ERoad : int { XP = 0 };

  // XP is the one road type declared, so a new type needs a value in ERoad first.
  ERoad roadType = ERoad::XP;
  engine::Ref<engine::SceneObject> topPosition;
  engine::Ref<engine::SceneObject> bottomPosition;
  engine::Ref<engine::SceneObject> contentScroll;
  engine::Ref<engine::SceneObject> centerTransform;
  engine::Ref<engine::SceneObject> roadSlotsContent;
  engine::Ref<engine::Button> goToButton;
  engine::Ref<engine::Image> goToButtonImage;
  std::string _goToTopImage;
  std::string _goToDownImage;
  float startYOffset = 0;
  // A count of rows, 4 by default.
  std::int32_t slotsToShowFirst = 4;
  engine::Ref<ScrollLinksView> scrollLinks;
  engine::Ref<engine::CanvasGroup> scrollCanvasGroup;
  engine::Ref<XpRoadSlot> _firstLevelSlot;
  engine::Ref<RoadProgressBarView> progressBar;
  engine::Ref<engine::SceneObject> slotTemplate;
  engine::Ref<engine::Animator> animator;
  std::vector<engine::Ref<engine::Component>> contentSizeFitters;
  std::vector<engine::Ref<engine::Component>> layoutGroups;

  // The prize pop-up; the main menu's one is looked up when not set.
  static std::function<RoadPrizeReceiveView*()>& PrizeViewLocator();

  // The fraction of the way to the next level as the bar shows it: 0, 0.1 to 0.8, or 1.
  [[nodiscard]] static float DisplayedFraction(std::int32_t playerXp, std::int32_t currentInner, std::int32_t diff);

  // View hooks, public for the controller and the tests.
  using UIView::OnOpen;
  void OnInitialize() override;
  void OnSceneActivated();
  void OnOpen() override;
  void OnOpened() override;
  void OnHidden() override;

  void Refresh();
  void ShowWithoutOpening();
  void HideWithoutClosing();
  // Both the id and the action come by reference, so code that uses them after this call returns
  // must keep its own copies.
  void OnCardChoiceOpen(MetagameCard* left, MetagameCard* right, const std::string& rewardId, const std::function<void()>& action);
  void OnCardSingleOpen(const backend::RoadRewardData& roadRewardData);
  void RefreshSlotWithoutClaim();
  [[nodiscard]] XpRoadSlot* GetFirstSlotToClaim() const;
  void SetCurrentPrize();
  // This getter and the next two read stored refs and search nothing. They are as fresh as the
  // last code that set them, and give null when the ref is empty.
  [[nodiscard]] XpRoadSlot* GetCurrentPrize() const { return _currentSlot.Get(); }
  [[nodiscard]] XpRoadSlot* GetNextPrize() const { return _nextSlot.Get(); }
  [[nodiscard]] XpRoadSlot* GetSlotWithoutCliam() const { return _firstSlotWithoutClaim.Get(); }
  // Stores the flag only; nothing on screen changes through this call.
  void SetIsCurrent(bool value) { _isCurrentArena = value; }
  void SetCurrentPrizePosition();
  void LerpScrollPosition(float x, float y);
  void SetOffsettedPosition();
  void RebuildLayout();
  void UpdateProgressionBar();
  [[nodiscard]] std::int32_t GetInnerValueDiff() const;
  void PlayOpenAnimation();
  void AnimateFirstsSlots(float timeBetweenSlots);
  void OnCardPressed(engine::Component* cardView);
  // Called through the provider interface by whoever draws the bar. The steps are returned by
  // value, so the caller's copy does not follow later changes of the road.
  std::vector<RoadProgressBarStep> GetRoadProgressBarSteps() override;
  [[nodiscard]] ERoad GetRoadType() const { return roadType; }
  // Stores the reference point and moves nothing by itself.
  void SetLimitsPositions(engine::SceneObject* top) { _topPos = top; }

  // A reference to the live list, not a copy: a caller that loops over it must not trigger
  // anything that rebuilds the rows meanwhile.
  [[nodiscard]] const std::vector<engine::Ref<XpRoadSlot>>& Rows() const { return roadSlots_; }
  [[nodiscard]] bool IsRoadOpen() const { return isOpen_; }
  // Separate from IsRoadOpen: a road can be initialized and closed.
  [[nodiscard]] bool IsInitialized() const { return _initialized; }
  // The value last given to the bar.
  [[nodiscard]] float ProgressValue() const { return progressValue_; }

 protected:
  void Update() override;
  void Deinitialize() override;

 private:
  // The three functions returning a Routine run over several frames, so the view's state may
  // change between their steps.
  engine::Routine RebuildRoutine();
  engine::Routine LayoutRoutine(bool value);
  engine::Routine FirstSlotsRoutine(std::int32_t start, std::int32_t end, float timeBetweenSlots);
  void EnableLayouts(bool value);
  void Subscribe();
  void Unsubscribe();
  [[nodiscard]] engine::SceneObject* CurrentRowPoint() const;

  // Shared ownership keeps the road's records alive while the view holds them, even if the
  // provider drops its own pointer.
  std::shared_ptr<backend::RoadData> road_;
  std::vector<engine::Ref<XpRoadSlot>> roadSlots_;
  engine::Ref<XpRoadSlot> _currentSlot;
  engine::Ref<XpRoadSlot> _nextSlot;
  engine::Ref<XpRoadSlot> _firstSlotWithoutClaim;
  std::vector<RoadProgressBarStep> steps_;
  engine::Ref<engine::SceneObject> _topPos;
  // One handle for each of the three routines, so that each can be followed independently of the
  // others.
  engine::RoutineHandle rebuild_;
  engine::RoutineHandle layout_;
  engine::RoutineHandle firstSlots_;
  float progressValue_ = 0;
  bool _initialized = false;
  bool isOpen_ = false;
  bool _isCurrentArena = false;
  // The only flag here that starts true.
  bool _firstTime = true;
  bool subscribed_ = false;
};

void RegisterXpRoadComponents(engine::ComponentRegistry& registry);

}  // namespace client::metagame

#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "client/backend/CardRecords.h"
#include "client/cards/MetagameCard.h"
#include "client/metagame/NewRewardView.h"
#include "client/ui/GridLayoutCenter.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

// Every reward of one opening as small reveal widgets in a grid, a page at a time. Callers add
// rewards, then show it; rewards past the current page wait in order for the following pages.
class UIAllNewRewards : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> canvasGroup;
  std::int32_t maxRewardsPerPage = 9;
  // Optional; bool "Show".
  engine::Ref<engine::Animator> backgroundAnimator;
  engine::Ref<engine::GridLayoutGroup> gridLayout;
  engine::Ref<GridLayoutCenter> gridLayoutCenter;
  bool _showBackground = true;
  // The authored widgets, each inside its own holder in the grid.
  std::vector<engine::Ref<UINewReward>> fullPool;
  float _delayShowAll = 0.1f;
  std::function<void()> OnShowAllRewards;

  void AddRewardGold(std::int32_t amount);
  void AddRewardGem(std::int32_t amount);
  void AddRewardScroll(std::int32_t amount);
  void AddRewardEventTickets(std::int32_t amount);
  void AddReward(const backend::CardData& cardData, MetagameCard& metagameCard, bool forceNew);
  void AddRewardAndShow(const backend::CardData& cardData, MetagameCard& metagameCard, bool forceNew);
  void AddGoldRewardAndShow(std::int32_t amount);
  void AddGemRewardAndShow(std::int32_t amount);

  void Show(float delay, float delayShowAll, bool openedInstantly);
  void ShowNextPage();
  [[nodiscard]] bool ThereAreMoreRewards() const { return !_nextPageRewards.empty(); }
  void Hide();
  void HideAll();
  void ResetAll(bool hideCards);
  void Enable(bool value);
  void MuteSFX();
  void StopParticles();
  void SetSkipped(bool value) { _skipped = value; }
  void EnableBackground(bool value) { _showBackground = value; }
  // A text-anchor value (upper centre 1); kept for the grid's layout.
  void SetChildAnchorInGrid(std::int32_t anchor) { childAnchor_ = anchor; }

  [[nodiscard]] const std::vector<UINewReward*>& CurrentRewards() const { return _currentRewards; }
  [[nodiscard]] std::size_t NextPageCount() const { return _nextPageRewards.size(); }
  [[nodiscard]] std::size_t FreeCount() const { return rewardsCardsPool.size(); }
  [[nodiscard]] bool IsShowing() const { return show_.IsRunning(); }
  [[nodiscard]] bool GetSkipped() const { return _skipped; }
  [[nodiscard]] std::int32_t ChildAnchor() const { return childAnchor_; }
  [[nodiscard]] float Delay() const { return _delay; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  // The first free widget; with none left, a copy of the first holder joins the pool.
  UINewReward* TakeFree();
  void AddToPages(UINewReward* widget);
  void Release(UINewReward* widget);
  engine::Routine ShowRoutine(bool openedInstantly);

  std::vector<UINewReward*> rewardsCardsPool;
  std::vector<UINewReward*> _currentRewards;
  std::deque<UINewReward*> _nextPageRewards;
  float _delay = 0.4f;
  bool _skipped = false;
  std::int32_t childAnchor_ = 0;
  engine::RoutineHandle show_;
};

}  // namespace client::metagame

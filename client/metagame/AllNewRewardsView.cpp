/*
 * Shows the rewards of one opening as reveal widgets in a grid, page by page. A widget taken from
 * the free list joins either the current page or the queue behind it, and hiding a page returns
 * its widgets to the free list. One coroutine lays out the current page and reveals its cards one
 * after another; starting a new reveal stops the running one. The full pool owns the set of
 * widgets that a reset hands back to the free list, so a reset must come before rewards are added,
 * not after.
 */
#include "client/metagame/AllNewRewardsView.h"

#include <algorithm>

#include "client/metagame/MenuRoutines.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

// The grid arranges holders, so visibility and sibling order are applied to the widget's parent. A
// widget without a parent acts as its own holder.
engine::SceneObject* HolderOf(const UINewReward& widget) {
  engine::SceneObject* holder = widget.Owner()->Parent();
  return holder != nullptr ? holder : widget.Owner();
}

// Only the page's holders show: the others stay laid out after them, transparent.
void ShowHolder(const UINewReward& widget, bool shown) {
  engine::SceneObject* holder = HolderOf(widget);
  auto* group = holder->GetComponent<engine::CanvasGroup>();
  // Added on first use, so a holder authored without a group can be faded as well.
  if (group == nullptr) group = holder->AddComponent<engine::CanvasGroup>();
  group->alpha = shown ? 1.0f : 0.0f;
}

}  // namespace

void UIAllNewRewards::Start() {
  // Fills the free list from fullPool and clears both pages, so rewards added before this point
  // are dropped.
  ResetAll(true);
  Enable(false);
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->interactable = false;
    group->blocksRaycasts = false;
  }
  if (GridLayoutCenter* center = gridLayoutCenter.Get()) center->Initialize();
  _delay = 0.4f;
  for (auto& w : fullPool) {
    if (UINewReward* widget = w.Get()) widget->SetMuteSfx(true);
  }
}

// The reveal coroutine reads this object's members each time it resumes, so it must not outlive
// the object.
void UIAllNewRewards::OnDestroy() { StopRunning(show_); }

// The widget returned is in no list until AddToPages takes it. Null means there was nothing to
// copy or the copy held no widget, and callers then skip the reward.
UINewReward* UIAllNewRewards::TakeFree() {
  if (rewardsCardsPool.empty()) {
    // More rewards than authored widgets: the pool grows instead of indexing nothing.
    UINewReward* first = fullPool.empty() ? nullptr : fullPool.front().Get();
    if (first == nullptr) {
      engine::Logger::LogError("The rewards summary has no widget to copy");
      return nullptr;
    }
    // Copying the holder rather than the widget gives the new reward a cell of its own beside the
    // first one.
    engine::SceneObject* holder = HolderOf(*first);
    engine::SceneObject* copy = engine::Engine::Get().Instantiate(*holder, holder->Parent());
    UINewReward* widget = copy->GetComponent<UINewReward>();
    if (widget == nullptr) widget = copy->GetComponentInChildren<UINewReward>(true);
    if (widget == nullptr) return nullptr;
    widget->SetMuteSfx(true);
    widget->ResetCard();
    // Membership of fullPool lets ResetAll, HideAll and MuteSFX reach the copy later on.
    fullPool.emplace_back(widget);
    rewardsCardsPool.push_back(widget);
  }
  UINewReward* widget = rewardsCardsPool.front();
  rewardsCardsPool.erase(rewardsCardsPool.begin());
  return widget;
}

// With 9 per page, 11 rewards put the first 9 on the current page and the last 2 in the queue.
void UIAllNewRewards::AddToPages(UINewReward* widget) {
  if (static_cast<std::int32_t>(_currentRewards.size()) < maxRewardsPerPage) {
    _currentRewards.push_back(widget);
  } else {
    _nextPageRewards.push_back(widget);
  }
}

void UIAllNewRewards::Release(UINewReward* widget) {
  // A widget listed twice as free would be handed out to two rewards, hence the search.
  if (std::find(rewardsCardsPool.begin(), rewardsCardsPool.end(), widget) == rewardsCardsPool.end()) rewardsCardsPool.push_back(widget);
}

void UIAllNewRewards::AddRewardGold(std::int32_t amount) {
  if (UINewReward* w = TakeFree()) {
    w->Initialize();
    w->ConfigureGold(amount, false);
    AddToPages(w);
  }
}

void UIAllNewRewards::AddRewardGem(std::int32_t amount) {
  if (UINewReward* w = TakeFree()) {
    w->Initialize();
    w->ConfigureGem(amount);
    AddToPages(w);
  }
}

void UIAllNewRewards::AddRewardScroll(std::int32_t amount) {
  if (UINewReward* w = TakeFree()) {
    w->Initialize();
    w->ConfigureScroll(amount);
    AddToPages(w);
  }
}

void UIAllNewRewards::AddRewardEventTickets(std::int32_t amount) {
  if (UINewReward* w = TakeFree()) {
    w->Initialize();
    w->ConfigureEventTickets(amount);
    AddToPages(w);
  }
}

void UIAllNewRewards::AddReward(const backend::CardData& cardData, MetagameCard& metagameCard, bool forceNew) {
  if (UINewReward* w = TakeFree()) {
    w->Configure(cardData, metagameCard, forceNew);
    AddToPages(w);
  }
  // ShowNextPage passes this flag on as openedInstantly, so a newly added reward brings back the
  // normal reveal until SetSkipped is called again.
  _skipped = false;
}

void UIAllNewRewards::AddRewardAndShow(const backend::CardData& cardData, MetagameCard& metagameCard, bool forceNew) {
  if (UINewReward* w = TakeFree()) {
    w->Configure(cardData, metagameCard, forceNew);
    AddToPages(w);
    _skipped = false;
    w->Show(true, false);
  }
}

void UIAllNewRewards::AddGoldRewardAndShow(std::int32_t amount) {
  if (UINewReward* w = TakeFree()) {
    w->ConfigureGold(amount, false);
    AddToPages(w);
    _skipped = false;
    w->Show(true, false);
  }
}

void UIAllNewRewards::AddGemRewardAndShow(std::int32_t amount) {
  if (UINewReward* w = TakeFree()) {
    w->ConfigureGem(amount);
    AddToPages(w);
    _skipped = false;
    w->Show(true, false);
  }
}

void UIAllNewRewards::Show(float delay, float delayShowAll, bool openedInstantly) {
  _delay = delay;
  _delayShowAll = delayShowAll;
  // Two reveals must not step through the same page, so the earlier one ends first.
  StopRunning(show_);
  show_ = StartOn(*this, ShowRoutine(openedInstantly));
}

engine::Routine UIAllNewRewards::ShowRoutine(bool openedInstantly) {
  engine::WaitForSeconds delay(_delay);
  co_await &delay;
  Enable(true);
  for (UINewReward* widget : _currentRewards) ShowHolder(*widget, true);
  engine::GridLayoutGroup* grid = gridLayout.Get();
  if (grid != nullptr) grid->SetEnabled(true);
  engine::WaitForEndOfFrame endOfFrame;
  co_await &endOfFrame;
  if (grid != nullptr) grid->Layout();
  co_await &endOfFrame;
  bool centred = false;
  GridLayoutCenter* center = gridLayoutCenter.Get();
  if (grid != nullptr && center != nullptr) {
    // Moves the page's holders to the front in page order; widgets are reused in the order they
    // were freed, which need not match their place in the grid.
    for (std::size_t i = 0; i < _currentRewards.size(); ++i) {
      HolderOf(*_currentRewards[i])->SetSiblingIndex(i);
      _currentRewards[i]->SetIgnoreLayout(false);
    }
    grid->Layout();
    co_await &endOfFrame;
    // The grid is off before centring, so that another layout pass does not undo the new positions
    // of the last row.
    grid->SetEnabled(false);
    co_await &endOfFrame;
    center->CenterLastRow(static_cast<int>(_currentRewards.size()), 3);
    centred = true;
  }
  // A copy, because each wait below returns control and an added reward or Hide may change the
  // list in the middle of the reveal.
  const std::vector<UINewReward*> page = _currentRewards;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (!centred) HolderOf(*page[i])->SetSiblingIndex(i + 1);
    // The wait comes before each card, the first included: with 0.1 s, the ninth card starts about
    // 0.9 s into the loop.
    engine::WaitForSeconds between(_delayShowAll);
    co_await &between;
    page[i]->Show(true, openedInstantly);
  }
  // Runs after the last card's Show call, which is not awaited, and also for an empty page.
  if (OnShowAllRewards) OnShowAllRewards();
}

void UIAllNewRewards::ShowNextPage() {
  _delay = 0;
  // Empties the current page and frees its widgets before the refill. With 20 rewards and 9 per
  // page, the queue of 11 gives up 9 here and keeps 2 for another page.
  Hide();
  // The next page is a queue: a page takes its widgets from the front and the rest wait.
  while (!_nextPageRewards.empty() && static_cast<std::int32_t>(_currentRewards.size()) < maxRewardsPerPage) {
    _currentRewards.push_back(_nextPageRewards.front());
    _nextPageRewards.pop_front();
  }
  Show(0.4f, 0.1f, _skipped);
}

// Frees the current page only. Queued widgets are hidden too, but stay reserved for their rewards.
void UIAllNewRewards::Hide() {
  HideAll();
  Enable(true);
  for (UINewReward* w : _currentRewards) {
    w->Hide(true);
    ShowHolder(*w, false);
    Release(w);
  }
  _currentRewards.clear();
}

void UIAllNewRewards::HideAll() {
  for (auto& w : fullPool) {
    if (UINewReward* widget = w.Get()) widget->Hide(true);
  }
}

// The reveal stops before its lists are cleared. Queued and shown widgets become free again alike;
// hideCards decides just whether the cards are reset, as the holders turn transparent in both
// cases.
void UIAllNewRewards::ResetAll(bool hideCards) {
  StopRunning(show_);
  rewardsCardsPool.clear();
  _currentRewards.clear();
  _nextPageRewards.clear();
  for (auto& w : fullPool) {
    UINewReward* widget = w.Get();
    if (widget == nullptr) continue;
    rewardsCardsPool.push_back(widget);
    if (hideCards) widget->ResetCard();
    ShowHolder(*widget, false);
  }
  if (engine::Animator* a = backgroundAnimator.Get()) a->SetBool("Show", false);
  // The background's "Show" false hides it; animators here drive no properties, so the summary
  // hides with it.
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = 0;
}

void UIAllNewRewards::Enable(bool value) {
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = value ? 1.0f : 0.0f;
  // With the background disabled the animator is left as it is, whichever value is passed.
  if (engine::Animator* a = backgroundAnimator.Get(); a != nullptr && _showBackground) a->SetBool("Show", value);
}

void UIAllNewRewards::MuteSFX() {
  for (auto& w : fullPool) {
    if (UINewReward* widget = w.Get()) widget->SetMuteSfx(true);
  }
}

void UIAllNewRewards::StopParticles() {
  for (UINewReward* w : _currentRewards) w->StopParticles();
}

}  // namespace client::metagame

/*
 * Builds and runs the trophy road screen, a column of arena blocks with a scroll position, a
 * trophies marker and prizes to claim. Initialize sorts the arenas and creates their blocks, and
 * OnSceneActivated fills them once with content. OnOpen starts a routine that settles the layout
 * over several frames, shows the road and scrolls to the arena being unlocked, the first prize to
 * claim or the marker. Prize screens cover the road through HideWithoutClosing and return it
 * through ShowWithoutOpening, while the road still counts as open. On hiding, it reports the next
 * prize to the hub, which the home screen's trophy bar listens to.
 */
#include "client/metagame/TrophyRoadView.h"

#include <algorithm>

#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/StagesData.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/cards/MetagameEntities.h"
#include "client/localization/Localization.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/PrizeReceivedView.h"
#include "client/metagame/TrophyRoadPrizeSlot.h"
#include "client/metagame/TrophyRoadProgressBar.h"
#include "client/shell/UIFrontend.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client::metagame {


// Returns pointers into the given road, so that data must outlive the result and its list must not
// be changed. Arenas without a record count as 0 trophies, and equal minimums keep their original
// order: minimums 400, none, 100 come out as none, 100, 400.
std::vector<const backend::ArenaTrophyRoadData*> SortedRoadArenas(const backend::ArenasTrophyRoadData& road) {
  std::vector<const backend::ArenaTrophyRoadData*> arenas;
  if (road.ArenaTrophyRoad) {
    for (const auto& arena : *road.ArenaTrophyRoad) arenas.push_back(&arena);
  }
  const auto min = [](const backend::ArenaTrophyRoadData* a) { return a->Arena ? a->Arena->MinTrophis : 0; };
  std::stable_sort(arenas.begin(), arenas.end(), [&](auto* a, auto* b) { return min(a) < min(b); });
  return arenas;
}

// Keeps the order of `current` and drops repeats: {a, b, b, c} against {a} gives {b, c}.
std::vector<std::string> NewIdsAgainst(const std::vector<std::string>& current, const std::vector<std::string>& previous) {
  std::vector<std::string> fresh;
  for (const auto& id : current) {
    if (!RoadHasId(previous, id) && !RoadHasId(fresh, id)) fresh.push_back(id);
  }
  return fresh;
}

// --- TrophyRoadView -------------------------------------------------------------------------

std::function<std::int32_t()>& TrophyRoadView::ArenasAmount() {
  // One function object shared by every road view. While it is empty, BlockCount sets no limit
  // beyond the number of arenas.
  static std::function<std::int32_t()> amount;
  return amount;
}

void TrophyRoadView::OnAwake() {
  MainMenuPopUp::OnAwake();
}

void TrophyRoadView::OnInitialize() {
  MainMenuPopUp::OnInitialize();
  Initialize();
}

// Prepares the blocks synchronously and leaves what needs finished layouts to OpeningRoutine.
// Prize states are refreshed before the search for the first prize to claim, so the scroll target
// is not chosen from states of an earlier visit.
void TrophyRoadView::OnOpen() {
  MainMenuPopUp::OnOpen();
  // The road stays transparent while its layout settles; OpeningRoutine calls Show once that is
  // done.
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = 0;
  // A road closed while a prize covered it comes back whole.
  if (_hiddenWithoutClosing) {
    _hiddenWithoutClosing = false;
    if (engine::CanvasGroup* group = _scrollCanvasGroup.Get()) group->Owner()->SetActive(true);
  }
  if (engine::Button* button = _leaderboardButton.Get()) button->Owner()->SetActive(LeaderboardButtonVisible());
  const std::int32_t currentIndex = _currentArenaContainer != nullptr ? _currentArenaContainer->arenaIndex : 0;
  for (auto* block : _allArenasContainers) {
    block->RefreshPrizeStates();
    block->SetIsCurrent(true);
    block->SetLimitsPositions(topPosition.Get(), bottomPosition.Get());
    block->OnOpen();
    if (_currentArenaContainer != nullptr) block->SetArenaLockedState(currentIndex);
  }
  const TrophyRoadPrize* prize = nullptr;
  TrophyRoadArenaContainer* block = nullptr;
  // Called for its side effect: it stores _firstSlotToClaim and _firstSlotBlock, which TargetPoint
  // and SmoothScrollRoutine read later. The two locals just satisfy the signature.
  GetFirstSlotToClaim(prize, block);
  // An opening still running from before would otherwise go on beside the new one.
  StopRoutines();
  if (IsActiveAndEnabled()) _openingRoutine = StartOn(*this, OpeningRoutine());
  // Gives input back to the scroll and viewport groups, in case the road was closed while an
  // arena's info had them blocked.
  OnInfoClosed();
}

// The order matters: the layout is rebuilt until positions are valid, the layout components are
// switched off, the road is shown, and then the scroll is placed and animated. Targets read before
// the rebuilds would give positions that have not been laid out.
engine::Routine TrophyRoadView::OpeningRoutine() {
  engine::WaitForEndOfFrame endOfFrame;
  // The first opening turns the layout components on, since Initialize ends with OnHidden, which
  // turns them off.
  if (_firstTime) {
    EnableScrollLayoutsAndFitters(true);
    _firstTime = false;
  }
  co_await &endOfFrame;
  co_await &endOfFrame;
  RebuildLayout();
  co_await &endOfFrame;
  PlayOpenAnimation();
  co_await &endOfFrame;
  // Layout groups lay out on the engine's next pass; rebuilding is the canvas update here.
  RebuildLayout();
  // Switches the layout components off one frame later, after the rebuild above has placed the
  // children. Stopping the earlier routine prevents two switches from overlapping.
  engine::RoutineScheduler::Stop(_layoutRoutine);
  _layoutRoutine = StartOn(*this, LayoutSwitchRoutine(false));
  co_await &endOfFrame;
  Show();
  for (auto* block : _allArenasContainers) block->SetIsOpen(true);
  const auto admin = backend::SettingsDataManager::Instance()->GetAdminSettings();
  const std::string coliseum = admin && admin->coliseumId ? *admin->coliseumId : std::string();
  // The portal effect is for the arena that the admin settings name as the coliseum, when it is
  // also the player's current one. It is left out while an unlock animation is due.
  if (!_playUnlockAnimation && !coliseum.empty() && backend::GetCurrentArenaId() == coliseum) {
    for (auto* block : _allArenasContainers) block->EnablePortalParitcle(true);
  }
  if (RoadProgressBarView* bar = progressBar.Get()) bar->UpdateProgress(static_cast<float>(RoadPlayerTrophies()));
  // Jumps to a point offset from the target, so that the smooth scroll after it has a distance to
  // cover.
  SetOffsettedPosition();
  {
    engine::Routine scroll = SmoothScrollRoutine();
    co_await std::move(scroll);
  }
  co_await &endOfFrame;
  // The flag is cleared here and not earlier, because TargetPoint and SmoothScrollRoutine both use
  // it to choose the unlocked arena. An opening stopped before this point leaves it set for the
  // next one.
  if (_playUnlockAnimation) {
    if (_currentArenaContainer != nullptr) _currentArenaContainer->PlayUnlockArenaEffect();
    _playUnlockAnimation = false;
  }
}

// The switch waits a frame so that layouts already under way can finish. Switching on also needs a
// rebuild in a later frame; switching off leaves the children where they were placed.
engine::Routine TrophyRoadView::LayoutSwitchRoutine(bool on) {
  co_await engine::NextFrame{};
  EnableScrollLayoutsAndFitters(on);
  if (!on) co_return;
  co_await engine::NextFrame{};
  RebuildLayout();
  co_await engine::NextFrame{};
}

// Picks its target in order: the arena being unlocked, the first prize to claim, then the trophies
// marker. The first two scrolls are awaited to their end, so the unlock effect starts after the
// road has arrived.
engine::Routine TrophyRoadView::SmoothScrollRoutine() {
  RebuildLayout();
  if (_playUnlockAnimation && _currentArenaContainer != nullptr) {
    _currentSlot = nullptr;
    const engine::RoutineHandle scroll = LerpTo(_currentArenaContainer->GetUnlockedPosition());
    co_await scroll;
    co_return;
  }
  if (_firstSlotToClaim != nullptr) {
    _currentSlot = _firstSlotToClaim;
    const engine::RoutineHandle scroll = LerpTo(PrizePoint(_firstSlotToClaim, _firstSlotBlock));
    co_await scroll;
    co_return;
  }
  _currentSlot = _currentArenaContainer != nullptr ? _currentArenaContainer->GetCurrentPrize() : nullptr;
  engine::WaitForEndOfFrame endOfFrame;
  co_await &endOfFrame;
  RebuildLayout();
  // Only the start of the scroll to the trophies is awaited.
  RoadProgressBarView* bar = progressBar.Get();
  LerpTo(bar != nullptr ? bar->GetMarker() : nullptr);
}

// Can return null when both the widget and the block are missing; LerpTo and SetOffsettedPosition
// accept that and do not scroll.
engine::SceneObject* TrophyRoadView::PrizePoint(const TrophyRoadPrize* prize, TrophyRoadArenaContainer* block) {
  if (prize != nullptr && prize->slot != nullptr) return prize->slot->Owner();
  // A prize without its widget: its block.
  return block != nullptr ? block->Owner() : nullptr;
}

// Must choose in the same order as SmoothScrollRoutine, or the jump and the scroll after it would
// head for different places.
engine::SceneObject* TrophyRoadView::TargetPoint() {
  if (_playUnlockAnimation && _currentArenaContainer != nullptr) return _currentArenaContainer->GetUnlockedPosition();
  if (_firstSlotToClaim != nullptr) return PrizePoint(_firstSlotToClaim, _firstSlotBlock);
  RoadProgressBarView* bar = progressBar.Get();
  return bar != nullptr ? bar->GetMarker() : nullptr;
}

// LerpTo aims at the target itself, while this stops short by startYOffset: with a target at y
// 1200 and an offset of 300 the road is placed at 900, and the smooth scroll covers the remaining
// 300.
void TrophyRoadView::SetOffsettedPosition() {
  ScrollLinksView* links = _scrollLinksView.Get();
  const engine::SceneObject* target = TargetPoint();
  if (links == nullptr || target == nullptr) return;
  const engine::Vector3 p = target->Position();
  links->SetScrollPosition({p.x, p.y - startYOffset});
}

engine::RoutineHandle TrophyRoadView::LerpTo(const engine::SceneObject* point) {
  ScrollLinksView* links = _scrollLinksView.Get();
  if (links == nullptr || point == nullptr) return {};
  // Rebuilt before the position is read, since the target may have moved since the last layout.
  // The returned handle is empty when there is nothing to scroll or no target.
  RebuildLayout();
  const engine::Vector3 p = point->Position();
  _scrollRoutine = links->LerpScrollTo({p.x, p.y}, false, true, false);
  return _scrollRoutine;
}

// Handler of the go-to button: scrolls to the trophies marker whatever prize or unlock is waiting.
void TrophyRoadView::SetCurrentCurrentTrophyPosition() {
  RebuildLayout();
  RoadProgressBarView* bar = progressBar.Get();
  LerpTo(bar != nullptr ? bar->GetMarker() : nullptr);
}

// Lays out the view, its scroll and its content in that order. Disabled groups are skipped, so
// after the layouts are switched off a rebuild does not move the children of those groups.
void TrophyRoadView::RebuildLayout() {
  engine::SceneObject* scroll = _scrollLinksView.Get() != nullptr ? _scrollLinksView->Owner() : nullptr;
  for (engine::SceneObject* object : {Owner(), scroll, content.Get()}) {
    if (object == nullptr) continue;
    if (auto* group = object->GetComponent<engine::HorizontalOrVerticalLayoutGroup>(); group != nullptr && group->Enabled()) {
      group->Layout();
      // The height is taken from the children's positions, so this has to follow Layout.
      FitHeightToLaidOutChildren(*group);
    }
    if (auto* grid = object->GetComponent<engine::GridLayoutGroup>(); grid != nullptr && grid->Enabled()) grid->Layout();
  }
}

// Switches the road's own fitters and groups first, then the blocks, and last the blocks'
// children. Without road data nothing is changed, not even _layoutsOn.
void TrophyRoadView::EnableScrollLayoutsAndFitters(bool on) {
  if (!_road) return;
  _layoutsOn = on;
  for (const auto& list : {&contentSizeFitters, &layoutGroups}) {
    for (const auto& c : *list) {
      if (engine::Component* live = c.Get()) live->SetEnabled(on);
    }
  }
  // The amount callback may answer differently than it did when the blocks were created, so the
  // count is also bounded by the blocks that exist.
  const std::size_t n = std::min(BlockCount(), _allArenasContainers.size());
  for (std::size_t i = 0; i < n; ++i) _allArenasContainers[i]->EnableScrollLayoutsAndFittersArena(on);
  for (std::size_t i = 0; i < n; ++i) {
    _allArenasContainers[i]->EnableScrollLayoutsAndFittersArenaChildren(on);
    _allArenasContainers[i]->CheckUnlockedCards();
  }
}

// Sets the two animator bools as opposites, as PlayHideAnimation does the other way round, so that
// no earlier hide stays requested.
void TrophyRoadView::PlayOpenAnimation() {
  if (engine::Animator* a = animator.Get()) {
    a->SetBool(OpenBool, true);
    a->SetBool(HideBool, false);
  }
}

void TrophyRoadView::PlayHideAnimation() {
  if (engine::Animator* a = animator.Get()) {
    a->SetBool(OpenBool, false);
    a->SetBool(HideBool, true);
  }
}

void TrophyRoadView::Update() {
  if (!IsOpen()) return;
  engine::Image* goTo = _goToTopButtonImage.Get();
  engine::SceneObject* centre = centerTransform.Get();
  engine::SceneObject* marker = progressBar.Get() != nullptr ? progressBar->GetMarker() : nullptr;
  if (goTo != nullptr && centre != nullptr && marker != nullptr) {
    // The button scrolls to the trophies marker, so its picture depends on which side of the
    // marker the centre of the screen lies.
    goTo->sprite = ScrollLinksView::ScrollIsAbovePosition(*centre, *marker, 1) ? _goToDownImage : _goToTopImage;
  }
  // A missing limit counts as height 0. The band is read anew each frame, and the listed objects
  // are switched by it.
  const float topY = topPosition.Get() != nullptr ? topPosition->Position().y : 0;
  const float bottomY = bottomPosition.Get() != nullptr ? bottomPosition->Position().y : 0;
  for (const auto& object : _optimizationObjects) {
    if (CheckPositionOptimizationObject* live = object.Get()) SwitchByVisibleBand(*live, topY, bottomY);
  }
}

// Hides the button in one case: the settings exist, at least one of the two tutorials is
// unfinished, and the current arena is the training arena. Missing settings or an unknown current
// arena leave it visible.
bool TrophyRoadView::LeaderboardButtonVisible() const {
  auto* settings = backend::SettingsDataManager::Instance();
  if (settings == nullptr) return true;
  if (settings->GetTutorialDeckCompleted() && settings->GetTutorialOpenChestCompleted()) return true;
  if (_currentArenaContainer == nullptr) return true;
  return !_currentArenaContainer->IsTrainingArena();
}

void TrophyRoadView::OnLeaderboardButtonClick() {
  // The leaderboard is not part of the menu yet.
  engine::Logger::LogWarning("The trophy road found no leaderboard view to show");
}

void TrophyRoadView::OnOpened() {
  MainMenuPopUp::OnOpened();
  MetagameEvents::Instance()->EventTrophyRoadFinishedOpening.Emit();
}

// The handles are emptied after stopping, so a later call does not refer to routines that have
// ended.
void TrophyRoadView::StopRoutines() {
  engine::RoutineScheduler::Stop(_openingRoutine);
  engine::RoutineScheduler::Stop(_layoutRoutine);
  _openingRoutine = {};
  _layoutRoutine = {};
}

void TrophyRoadView::OnHidden() {
  MainMenuPopUp::OnHidden();
  // While the application quits, blocks and hub are left alone.
  if (engine::Engine::Get().QuitRequested()) return;
  // A closing road does not show itself again from a running opening.
  StopRoutines();
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = 0;
  for (auto* block : _allArenasContainers) block->OnClose();
  // Initialize calls this method too, with the flag already set, so the layouts start switched
  // off. After OnDeinitialize this step is skipped.
  if (_initialized) {
    // Must come before EventTrophyRoadViewClosed: this reports the claim or next prize to the
    // trophy bar, and the closing event then makes the bar show it. In the other order the tooltip
    // would be hidden with nothing pending.
    GetNextLockedReward();
    EnableScrollLayoutsAndFitters(false);
  }
  if (IsOpen()) MetagameEvents::Instance()->EventTrophyRoadViewClosed.Emit();
}

// Returns null without a frontend or without a registered prize view. Both callers log that and
// bring the road back.
PrizeReceivedView* TrophyRoadView::FindPrizeView() const {
  client::UIFrontend* frontend = Frontend();
  return frontend != nullptr ? frontend->FindView<PrizeReceivedView>() : nullptr;
}

// The road hides first, so that on failure ShowWithoutOpening finds the hidden flag set and can
// undo it. The callback tells the slot about the choice after the prize view has taken it over.
void TrophyRoadView::OnCardChoiceOpen(MetagameCard* left, MetagameCard* right, const std::string& rewardId,
                                      const std::function<void()>& callback) {
  HideWithoutClosing();
  PrizeReceivedView* prize = FindPrizeView();
  if (prize == nullptr) {
    // Nothing will claim the choice: the slot is not told it was claimed.
    engine::Logger::LogError("The trophy road found no prize view for the card choice " + rewardId);
    ShowWithoutOpening();
    return;
  }
  prize->OpenCardChoice(left, right, rewardId);
  if (callback) callback();
}

void TrophyRoadView::OnCardInfoClosed() {
  if (IsOpen()) EnableCanvasGroup(true, canvasGroup.Get());
}

// Switches the road's canvas group off once the card info reports its texture as blitted;
// OnCardInfoClosed switches it on again. Both ignore the event while the road is closed, so they
// cannot make a closed road visible.
void TrophyRoadView::OnCardInfoRenderTextureBlitted() {
  if (IsOpen()) EnableCanvasGroup(false, canvasGroup.Get());
}

// With 12 arenas, an amount of 10 gives 10 blocks and an amount of 20 gives 12. A negative amount
// is raised to 0 before the cast, as it would otherwise turn into a huge unsigned number.
std::size_t TrophyRoadView::BlockCount() const {
  std::size_t n = _arenas.size();
  if (const auto& amount = ArenasAmount()) n = std::min(n, static_cast<std::size_t>(std::max(0, amount())));
  return n;
}

// Removes every subscription first and, for `on`, adds them again, so repeated calls never leave a
// handler connected twice. A new event needs both its Disconnect and its Connect line here.
void TrophyRoadView::Subscribe(bool on) {
  auto* hub = MetagameEvents::Instance();
  const auto info = Signal<TrophyRoadArenaContainer*>::Bind(this, &TrophyRoadView::OnInfoOpen);
  const auto infoClosed = Signal<>::Bind(this, &TrophyRoadView::OnInfoClosed);
  const auto claimed = Signal<>::Bind(this, &TrophyRoadView::HideWithoutClosing);
  const auto single = Signal<const backend::TrophyRoadRewardData&>::Bind(this, &TrophyRoadView::OnSinglePrizeOpen);
  const auto closed = Signal<>::Bind(this, &TrophyRoadView::ShowWithoutOpening);
  const auto choice = Signal<MetagameCard*, MetagameCard*, const std::string&, const std::function<void()>&>::Bind(
      this, &TrophyRoadView::OnCardChoiceOpen);
  const auto cardInfoClosed = Signal<>::Bind(this, &TrophyRoadView::OnCardInfoClosed);
  const auto blitted = Signal<>::Bind(this, &TrophyRoadView::OnCardInfoRenderTextureBlitted);
  hub->EventTrophyCardChoiceSlotSelected.Disconnect(choice);
  hub->EventCardInfoClosed.Disconnect(cardInfoClosed);
  hub->EventCardInfoRenderTextureBlitted.Disconnect(blitted);
  hub->EventInfoArenaPressed.Disconnect(info);
  hub->EventTrophyInfoClosed.Disconnect(infoClosed);
  hub->EventTophyRoadPrizeClaimed.Disconnect(claimed);
  hub->EventTrophySlotSelected.Disconnect(single);
  hub->EventTrophyPrizeViewClosed.Disconnect(closed);
  // The button listeners are lambdas, which cannot be compared, so they are removed by the id
  // AddListener returned. An id of 0 means that none is registered.
  if (engine::Button* button = _goToTopButton.Get(); button != nullptr && _goToClick != 0) button->onClick.RemoveListener(_goToClick);
  if (engine::Button* button = _leaderboardButton.Get(); button != nullptr && _leaderboardClick != 0) {
    button->onClick.RemoveListener(_leaderboardClick);
  }
  _goToClick = _leaderboardClick = 0;
  if (!on) return;
  hub->EventInfoArenaPressed.Connect(info);
  hub->EventTrophyInfoClosed.Connect(infoClosed);
  hub->EventTophyRoadPrizeClaimed.Connect(claimed);
  hub->EventTrophySlotSelected.Connect(single);
  hub->EventTrophyPrizeViewClosed.Connect(closed);
  hub->EventTrophyCardChoiceSlotSelected.Connect(choice);
  hub->EventCardInfoClosed.Connect(cardInfoClosed);
  hub->EventCardInfoRenderTextureBlitted.Connect(blitted);
  if (engine::Button* button = _goToTopButton.Get()) _goToClick = button->onClick.AddListener([this] { SetCurrentCurrentTrophyPosition(); });
  if (engine::Button* button = _leaderboardButton.Get()) _leaderboardClick = button->onClick.AddListener([this] { OnLeaderboardButtonClick(); });
}

// Creates the blocks but leaves their content to OnSceneActivated. _road has to be kept as a
// member because _arenas holds pointers into it.
void TrophyRoadView::Initialize() {
  Subscribe(true);
  usedCreepsID.clear();
  _road = backend::TrophyRoadDataManager::Instance()->GetTrophyRoadData();
  _arenas = _road ? SortedRoadArenas(*_road) : std::vector<const backend::ArenaTrophyRoadData*>{};
  _allArenasContainers.clear();
  // Without a content object the blocks go directly under the view.
  engine::SceneObject* parent = content.Get() != nullptr ? content.Get() : Owner();
  const std::size_t n = BlockCount();
  // Each new block is inserted at sibling index 2 and pushes the earlier ones down: after three
  // arenas, arena 2 is at index 2, arena 1 at 3 and arena 0 at 4. The order in
  // _allArenasContainers stays ascending.
  for (std::size_t i = 0; i < n; ++i) {
    engine::SceneObject* object = nullptr;
    if (engine::SceneObject* tmpl = arenaTemplate.Get()) object = engine::Engine::Get().Instantiate(*tmpl, parent);
    else object = engine::Engine::Get().CreateObject("Arena " + std::to_string(i), parent);
    object->SetName("Arena" + std::to_string(i));
    // The road climbs: each arena sits above the one before, below the top cap and the spacer
    // that head the column.
    object->SetSiblingIndex(2);
    object->localPosition = {0, 0, 0};
    object->SetActive(true);
    // The template may already carry the component; a bare object gets a new one.
    auto* block = object->GetComponent<TrophyRoadArenaContainer>();
    if (block == nullptr) block = object->AddComponent<TrophyRoadArenaContainer>();
    block->Initialize(this);
    _allArenasContainers.push_back(block);
  }
  if (ScrollLinksView* links = _scrollLinksView.Get()) links->Initialize();
  if (RoadProgressBarView* bar = progressBar.Get()) bar->Initialize();
  // Set before OnHidden below, which would otherwise skip switching the layouts off.
  _initialized = true;
  CloseImmediate();
  OnHidden();
  _firstTime = true;
}

void TrophyRoadView::OnDeinitialize() {
  // Cleared first, so that an OnHidden during the teardown neither reports a prize nor touches the
  // layouts.
  _initialized = false;
  StopRoutines();
  Subscribe(false);
  MainMenuPopUp::OnDeinitialize();
}

// Fills the blocks once; later activations return at the flag. It works in separate passes:
// deactivate the blocks, give them their ids, then activate and refresh them in road order.
void TrophyRoadView::OnSceneActivated() {
  if (_sceneActivated) return;
  _sceneActivated = true;
  _firstSlotToClaim = nullptr;
  _firstSlotBlock = nullptr;
  const std::size_t n = std::min(BlockCount(), _allArenasContainers.size());
  for (std::size_t i = 0; i < n; ++i) _allArenasContainers[i]->Owner()->SetActive(false);
  // Stands in for arenas without a record. The references below point to it, so it must live as
  // long as the loop.
  const backend::ArenaData empty;
  for (std::size_t i = 0; i < n; ++i) {
    const backend::ArenaData& arena = _arenas[i]->Arena ? *_arenas[i]->Arena : empty;
    TrophyRoadArenaContainer* block = _allArenasContainers[i];
    // The first arena lists its whole content and the later ones what is new against the arena
    // before: with {a, b} followed by {a, b, c}, the second block gets {c}. Just the direct
    // predecessor is compared, so an id that drops out and returns counts as new again.
    if (i == 0) {
      block->SetCardsInArena(RoadIds(arena.CardsInPool));
      block->SetCreepsInArena(RoadIds(arena.Creeps));
      block->SetModifiersInArena(RoadIds(arena.Boosters));
    } else {
      const backend::ArenaData& previous = _arenas[i - 1]->Arena ? *_arenas[i - 1]->Arena : empty;
      block->SetCardsInArena(NewIdsAgainst(RoadIds(arena.CardsInPool), RoadIds(previous.CardsInPool)));
      block->SetCreepsInArena(NewIdsAgainst(RoadIds(arena.Creeps), RoadIds(previous.Creeps)));
      block->SetModifiersInArena(NewIdsAgainst(RoadIds(arena.Boosters), RoadIds(previous.Boosters)));
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    _allArenasContainers[i]->Owner()->SetActive(true);
    _allArenasContainers[i]->CreateCardsAfterSceneActivated();
    // The index is set before SetCurrentArenaContainer runs below, which hands the current block's
    // index to every block for its locked state.
    _allArenasContainers[i]->arenaIndex = static_cast<std::int32_t>(i);
    // usedCreepsID is shared by the Refresh calls, so the order of the blocks matters here;
    // Initialize empties it.
    _allArenasContainers[i]->Refresh(*_arenas[i], usedCreepsID, static_cast<std::int32_t>(i));
  }
  TrophyRoadArenaContainer* current = FindArena(backend::GetCurrentArenaId());
  if (current != nullptr) current->SetIsCurrent(true);
  SetCurrentArenaContainer(current);
  // Stores the trophies that the home screen's bar uses as its starting value at a later
  // activation.
  backend::TrophyRoadDataManager::Instance()->SetTrophiesSinceLastOpenedMenu(RoadPlayerTrophies());
  GetNextLockedReward();
}

// Null clears the current arena and leaves the locked states as they are. A block with the same
// arena id as the current one changes nothing; a different one updates the locked state of every
// block.
void TrophyRoadView::SetCurrentArenaContainer(TrophyRoadArenaContainer* block) {
  if (block == nullptr) {
    _currentArenaContainer = nullptr;
    return;
  }
  if (_currentArenaContainer != nullptr && _currentArenaContainer->GetArenaID() == block->GetArenaID()) return;
  _currentArenaContainer = block;
  for (auto* each : _allArenasContainers) each->SetArenaLockedState(block->arenaIndex);
}

// Returns the first block with this id, or null when the road has none, for instance because the
// arena lies beyond the block limit.
TrophyRoadArenaContainer* TrophyRoadView::FindArena(const std::string& arenaId) const {
  for (auto* block : _allArenasContainers) {
    if (block->GetArenaID() == arenaId) return block;
  }
  return nullptr;
}

// Searches from the lowest arena up, so the earliest unclaimed prize wins. The out parameters and
// the two members are set together, and both pairs become null when nothing is found, so no old
// target is left over.
bool TrophyRoadView::GetFirstSlotToClaim(const TrophyRoadPrize*& prize, TrophyRoadArenaContainer*& block) {
  for (auto* candidate : _allArenasContainers) {
    if (const TrophyRoadPrize* found = candidate->GetFirstPrizeToClaim()) {
      prize = _firstSlotToClaim = found;
      block = _firstSlotBlock = candidate;
      return true;
    }
  }
  prize = _firstSlotToClaim = nullptr;
  block = _firstSlotBlock = nullptr;
  return false;
}

// Tells where an opening would scroll, using the same order as TargetPoint. It searches afresh and
// so also updates the stored first slot.
TrophyRoadView::ScrollTarget TrophyRoadView::OpeningTarget() {
  if (_playUnlockAnimation && _currentArenaContainer != nullptr) return ScrollTarget::UnlockMarker;
  const TrophyRoadPrize* prize = nullptr;
  TrophyRoadArenaContainer* block = nullptr;
  // Without a current block the road scrolls to the trophies marker.
  return GetFirstSlotToClaim(prize, block) ? ScrollTarget::PrizeToClaim : ScrollTarget::TrophiesMarker;
}

// Sends at most one report. A prize ready to claim anywhere on the road takes precedence over the
// next prize of the current arena, and without a current arena there is no report of a next prize.
void TrophyRoadView::GetNextLockedReward() {
  const TrophyRoadPrize* prize = nullptr;
  TrophyRoadArenaContainer* block = nullptr;
  auto* hub = MetagameEvents::Instance();
  if (GetFirstSlotToClaim(prize, block)) {
    hub->EventRewardToClaimFound.Emit(prize->slot);
    return;
  }
  if (_currentArenaContainer == nullptr) return;
  if (const TrophyRoadPrize* next = _currentArenaContainer->GetNextNotClaimedPrize()) {
    hub->EventNextRewardInCurrentArenaFound.Emit(next->slot, _currentArenaContainer);
  }
}

// Makes the road invisible and deaf to input while IsOpen stays true, so the prize screen can take
// over. The flag lets ShowWithoutOpening undo this, and lets OnOpen restore the scroll if the road
// was closed in between.
void TrophyRoadView::HideWithoutClosing() {
  _hiddenWithoutClosing = true;
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
  }
  if (engine::CanvasGroup* group = _viewPortanvasGroup.Get()) {
    group->interactable = false;
    group->blocksRaycasts = false;
  }
  if (engine::CanvasGroup* group = _scrollCanvasGroup.Get(); group != nullptr && group->Owner()->ActiveSelf()) {
    group->Owner()->SetActive(false);
  }
  for (auto* block : _allArenasContainers) block->OnTrophyRoadHidden();
}

void TrophyRoadView::ShowWithoutOpening() {
  // The prize view's closing event can also arrive when the road is closed or was never hidden;
  // showing it then would be wrong.
  if (!IsOpen() || !_hiddenWithoutClosing) return;
  _hiddenWithoutClosing = false;
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = 1;
    group->interactable = true;
    group->blocksRaycasts = true;
  }
  if (engine::CanvasGroup* group = _viewPortanvasGroup.Get()) {
    group->interactable = true;
    group->blocksRaycasts = true;
  }
  if (engine::CanvasGroup* group = _scrollCanvasGroup.Get()) group->Owner()->SetActive(true);
  const std::int32_t currentIndex = _currentArenaContainer != nullptr ? _currentArenaContainer->arenaIndex : 0;
  for (auto* block : _allArenasContainers) {
    // A prize may have been claimed while the road was covered, so the states are read again
    // before the blocks are told they are visible.
    block->RefreshPrizeStates();
    block->OnTrophyRoadShown();
    if (_currentArenaContainer != nullptr) block->SetArenaLockedState(currentIndex);
  }
}

// Prepares the unlock before opening the view. The arena becomes current first, since that updates
// the locked states; the grey look is applied after it, so the block still appears locked until
// PlayUnlockArenaEffect runs at the end of the opening.
void TrophyRoadView::ShowUnlockArenaAnimation() {
  const std::string arenaId = backend::GetCurrentArenaId();
  SetCurrentArenaContainer(FindArena(arenaId));
  backend::TrophyRoadDataManager::Instance()->SetArenaSinceLastOpenedMenu(arenaId);
  if (_currentArenaContainer != nullptr) _currentArenaContainer->SetLockedGrayScale();
  // Must be set before OpenView, because the opening reads it to choose the scroll target and to
  // play the effect.
  _playUnlockAnimation = true;
  if (client::UIFrontend* frontend = Frontend()) frontend->OpenView(*this);
  else engine::Logger::LogError("The trophy road has no frontend to open it for the arena unlock");
}

// Blocks input on the scroll and viewport but leaves the road visible behind the info.
// OnInfoClosed reverses it.
void TrophyRoadView::OnInfoOpen(TrophyRoadArenaContainer* /*block*/) {
  for (engine::CanvasGroup* group : {_scrollCanvasGroup.Get(), _viewPortanvasGroup.Get()}) {
    if (group != nullptr) group->interactable = group->blocksRaycasts = false;
  }
}

void TrophyRoadView::OnInfoClosed() {
  for (engine::CanvasGroup* group : {_scrollCanvasGroup.Get(), _viewPortanvasGroup.Get()}) {
    if (group != nullptr) group->interactable = group->blocksRaycasts = true;
  }
}

void TrophyRoadView::OnSinglePrizeOpen(const backend::TrophyRoadRewardData& reward) {
  // A chest stays on the road until the chest opening reports its claim.
  const auto type = TrophyRoadPrizeSlot::ParseType(reward.Type.value_or(""));
  // For a chest the road was not hidden here, so the ShowWithoutOpening at the end has nothing to
  // undo unless something else hid the road.
  if (type != TrophyRoadPrizeSlot::SlotPrizeType::ChestsRewards) HideWithoutClosing();
  if (PrizeReceivedView* prize = FindPrizeView()) {
    prize->OpenCardChoice(reward);
    return;
  }
  engine::Logger::LogError("The trophy road found no prize view for the reward " + reward._id.value_or(""));
  ShowWithoutOpening();
}

// Also registers the trophy bar's component through RegisterTrophyRoadBarComponents, so one call
// covers both. Several registered names differ from their members, such as viewPortCanvasGroup,
// and have to be kept when a member is renamed.
void RegisterTrophyRoadComponents(engine::ComponentRegistry& r) {
  r.Register<TrophyRoadView>("TrophyRoadView")
      .Field("scrollLinksView", &TrophyRoadView::_scrollLinksView)
      .Field("scrollCanvasGroup", &TrophyRoadView::_scrollCanvasGroup)
      .Field("viewPortCanvasGroup", &TrophyRoadView::_viewPortanvasGroup)
      .Field("goToTopButton", &TrophyRoadView::_goToTopButton)
      .Field("goToTopButtonImage", &TrophyRoadView::_goToTopButtonImage)
      .Field("goToDownImage", &TrophyRoadView::_goToDownImage)
      .Field("goToTopImage", &TrophyRoadView::_goToTopImage)
      .Field("leaderboardButton", &TrophyRoadView::_leaderboardButton)
      .Field("content", &TrophyRoadView::content)
      .Field("topPosition", &TrophyRoadView::topPosition)
      .Field("bottomPosition", &TrophyRoadView::bottomPosition)
      .Field("centerTransform", &TrophyRoadView::centerTransform)
      .Field("progressBar", &TrophyRoadView::progressBar)
      .Field("startYOffset", &TrophyRoadView::startYOffset)
      .Field("arenaTemplate", &TrophyRoadView::arenaTemplate)
      .Field("animator", &TrophyRoadView::animator)
      .Field("contentSizeFitters", &TrophyRoadView::contentSizeFitters)
      .Field("layoutGroups", &TrophyRoadView::layoutGroups)
      .Field("optimizationObjects", &TrophyRoadView::_optimizationObjects);
  r.Inherit<TrophyRoadView, MainMenuPopUp>();
  RegisterTrophyRoadBarComponents(r);
}

}  // namespace client::metagame

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/RoadRecords.h"
#include "client/metagame/CheckPositionOptimizationObject.h"
#include "client/metagame/MainMenuPopUp.h"
#include "client/metagame/RoadProgressBarView.h"
#include "client/metagame/TrophyRoadArenaContainer.h"
#include "client/ui/ScrollLinks.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace engine {
class ComponentRegistry;
}

namespace client {
class MetagameCard;
}

namespace client::metagame {

class PrizeReceivedView;
class TrophyRoadPrizeSlot;
class TrophyRoadView;

// The arenas of the road sorted by their minimum trophies; equal minimums keep the road's order.
[[nodiscard]] std::vector<const backend::ArenaTrophyRoadData*> SortedRoadArenas(const backend::ArenasTrophyRoadData& road);
// The distinct ids of `current` that `previous` lacks, in their order in `current`.
[[nodiscard]] std::vector<std::string> NewIdsAgainst(const std::vector<std::string>& current,
                                                     const std::vector<std::string>& previous);

// The trophy road: one block per arena, in the order of their minimum trophies, in a vertical
// scroll with the trophy bar along it. Each opening lays the road out once and scrolls to the
// pending arena unlock, the first prize to claim or the player's trophies.
class TrophyRoadView : public MainMenuPopUp {
 public:
  static constexpr const char* OpenBool = "Open";
  static constexpr const char* HideBool = "Hide";

  // How many arenas the stages service knows; unset: every arena of the road.
  static std::function<std::int32_t()>& ArenasAmount();

  // Creates the empty blocks from the cached road (the frontend's initialisation runs it).
  void Initialize();
  // Fills the blocks once per view instance; later calls change nothing.
  void OnSceneActivated();
  void OnDeinitialize() override;

  [[nodiscard]] TrophyRoadArenaContainer* FindArena(const std::string& arenaId) const;
  // The first ReadyToClaim prize in road order with its block.
  bool GetFirstSlotToClaim(const TrophyRoadPrize*& prize, TrophyRoadArenaContainer*& block);
  [[nodiscard]] TrophyRoadArenaContainer* GetCurrentArenaContainer() const { return _currentArenaContainer; }
  [[nodiscard]] const std::vector<TrophyRoadArenaContainer*>& GetArenaContainers() const { return _allArenasContainers; }
  [[nodiscard]] const std::vector<const backend::ArenaTrophyRoadData*>& GetArenas() const { return _arenas; }
  [[nodiscard]] const std::vector<std::string>& UsedCreepsIDs() const { return usedCreepsID; }
  // Where the opening scrolls: the first prize to claim, else the player's trophies.
  enum class ScrollTarget : std::int32_t { UnlockMarker = 0, PrizeToClaim = 1, TrophiesMarker = 2 };
  [[nodiscard]] ScrollTarget OpeningTarget();
  // The prize the last smooth scroll went to; none when it went to the unlock marker.
  [[nodiscard]] const TrophyRoadPrize* GetCurrentSlot() const { return _currentSlot; }
  [[nodiscard]] RoadProgressBarView* GetProgressBar() const { return progressBar.Get(); }

  // The go-to button: lays out and scrolls smoothly to the bar's marker.
  void SetCurrentCurrentTrophyPosition();
  void OnLeaderboardButtonClick();
  void PlayOpenAnimation();
  void PlayHideAnimation();
  // Switches the automatic layout of the view, the blocks and their children.
  void EnableScrollLayoutsAndFitters(bool on);
  [[nodiscard]] bool LayoutsEnabled() const { return _layoutsOn; }
  [[nodiscard]] bool IsOpeningRunning() const { return _openingRoutine.IsRunning(); }

  // Hides the road while it stays open, and shows it again.
  void HideWithoutClosing();
  void ShowWithoutOpening();
  [[nodiscard]] bool IsHiddenWithoutClosing() const { return _hiddenWithoutClosing; }
  // Records the current arena as seen and opens the road with its unlock pending.
  void ShowUnlockArenaAnimation();
  [[nodiscard]] bool UnlockPending() const { return _playUnlockAnimation; }

  // Announces the first prize to claim, else the current block's next unclaimed prize.
  void GetNextLockedReward();

  engine::Ref<ScrollLinksView> _scrollLinksView;
  engine::Ref<engine::CanvasGroup> _scrollCanvasGroup;
  engine::Ref<engine::CanvasGroup> _viewPortanvasGroup;
  engine::Ref<engine::Button> _goToTopButton;
  engine::Ref<engine::Image> _goToTopButtonImage;
  std::string _goToDownImage;
  std::string _goToTopImage;
  engine::Ref<engine::Button> _leaderboardButton;
  engine::Ref<engine::SceneObject> content;
  engine::Ref<engine::SceneObject> topPosition;
  engine::Ref<engine::SceneObject> bottomPosition;
  engine::Ref<engine::SceneObject> centerTransform;
  engine::Ref<RoadProgressBarView> progressBar;
  // How far below the target the first jump lands.
  float startYOffset = 0;
  engine::Ref<engine::SceneObject> arenaTemplate;
  engine::Ref<engine::Animator> animator;
  std::vector<engine::Ref<engine::Component>> contentSizeFitters;
  std::vector<engine::Ref<engine::Component>> layoutGroups;
  std::vector<engine::Ref<CheckPositionOptimizationObject>> _optimizationObjects;

 protected:
  using MainMenuPopUp::OnOpen;
  void OnAwake() override;
  void OnInitialize() override;
  // Re-picks every block's current prize and prize states, and lets the road take input.
  void OnOpen() override;
  void OnOpened() override;
  // Announces the next reward; a road that was open says it closed.
  void OnHidden() override;
  // Flips the go-to picture and checks the view's optimisation objects against the window.
  void Update() override;

 private:
  engine::Routine OpeningRoutine();
  engine::Routine LayoutSwitchRoutine(bool on);
  engine::Routine SmoothScrollRoutine();
  // Jumps to the opening's target, `startYOffset` below it.
  void SetOffsettedPosition();
  [[nodiscard]] engine::SceneObject* TargetPoint();
  [[nodiscard]] static engine::SceneObject* PrizePoint(const TrophyRoadPrize* prize, TrophyRoadArenaContainer* block);
  engine::RoutineHandle LerpTo(const engine::SceneObject* point);
  void RebuildLayout();
  [[nodiscard]] bool LeaderboardButtonVisible() const;
  [[nodiscard]] PrizeReceivedView* FindPrizeView() const;
  void StopRoutines();
  void OnCardChoiceOpen(MetagameCard* left, MetagameCard* right, const std::string& rewardId, const std::function<void()>& callback);
  void OnCardInfoClosed();
  void OnCardInfoRenderTextureBlitted();
  void SetCurrentArenaContainer(TrophyRoadArenaContainer* block);
  void OnInfoOpen(TrophyRoadArenaContainer* block);
  void OnInfoClosed();
  void OnSinglePrizeOpen(const backend::TrophyRoadRewardData& reward);
  void Subscribe(bool on);
  [[nodiscard]] std::size_t BlockCount() const;

  std::vector<const backend::ArenaTrophyRoadData*> _arenas;
  std::shared_ptr<backend::ArenasTrophyRoadData> _road;
  std::vector<TrophyRoadArenaContainer*> _allArenasContainers;
  std::vector<std::string> usedCreepsID;
  TrophyRoadArenaContainer* _currentArenaContainer = nullptr;
  const TrophyRoadPrize* _firstSlotToClaim = nullptr;
  TrophyRoadArenaContainer* _firstSlotBlock = nullptr;
  const TrophyRoadPrize* _currentSlot = nullptr;
  engine::RoutineHandle _openingRoutine;
  engine::RoutineHandle _layoutRoutine;
  engine::RoutineHandle _scrollRoutine;
  int _goToClick = 0;
  int _leaderboardClick = 0;
  bool _firstTime = true;
  bool _layoutsOn = false;
  bool _playUnlockAnimation = false;
  bool _initialized = false;
  bool _sceneActivated = false;
  bool _hiddenWithoutClosing = false;
};

void RegisterTrophyRoadComponents(engine::ComponentRegistry& registry);

}  // namespace client::metagame

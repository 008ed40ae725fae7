#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/RoadRecords.h"
#include "client/metagame/MainMenuPopUp.h"
#include "client/metagame/TrophyRoadArenaContainer.h"
#include "platform/engine/Object.h"

namespace engine {
class ComponentRegistry;
}

namespace client {
class MetagameCard;
}

namespace client::metagame {

class TrophyRoadPrizeSlot;
class TrophyRoadView;

// The arenas of the road sorted by their minimum trophies; equal minimums keep the road's order.
[[nodiscard]] std::vector<const backend::ArenaTrophyRoadData*> SortedRoadArenas(const backend::ArenasTrophyRoadData& road);
// The distinct ids of `current` that `previous` lacks, in their order in `current`.
[[nodiscard]] std::vector<std::string> NewIdsAgainst(const std::vector<std::string>& current,
                                                     const std::vector<std::string>& previous);

// The trophy road: one block per arena, in the order of their minimum trophies.
class TrophyRoadView : public MainMenuPopUp {
 public:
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

  // Hides the road while it stays open, and shows it again.
  void HideWithoutClosing();
  void ShowWithoutOpening();
  [[nodiscard]] bool IsHiddenWithoutClosing() const { return _hiddenWithoutClosing; }
  // Records the current arena as seen and opens the road with its unlock pending.
  void ShowUnlockArenaAnimation();
  [[nodiscard]] bool UnlockPending() const { return _playUnlockAnimation; }

  // Announces the first prize to claim, else the current block's next unclaimed prize.
  void GetNextLockedReward();

  engine::Ref<engine::CanvasGroup> _scrollCanvasGroup;
  engine::Ref<engine::CanvasGroup> _viewPortanvasGroup;
  engine::Ref<engine::SceneObject> content;
  engine::Ref<engine::SceneObject> arenaTemplate;

 protected:
  using MainMenuPopUp::OnOpen;
  void OnAwake() override;
  void OnInitialize() override;
  // Re-picks every block's current prize and prize states, and lets the road take input.
  void OnOpen() override;
  void OnOpened() override;
  // Announces the next reward; a road that was open says it closed.
  void OnHidden() override;

 private:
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
  bool _playUnlockAnimation = false;
  bool _initialized = false;
  bool _sceneActivated = false;
  bool _hiddenWithoutClosing = false;
};

void RegisterTrophyRoadComponents(engine::ComponentRegistry& registry);

}  // namespace client::metagame

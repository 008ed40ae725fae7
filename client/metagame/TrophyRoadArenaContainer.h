#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/RoadRecords.h"
#include "client/metagame/RoadProgressBarView.h"
#include "platform/engine/Object.h"

namespace client::metagame {

class TrophyRoadPrizeSlot;
class TrophyRoadView;

// What the menu knows of an arena beyond the road (the client arena list lives above this layer;
// the app installs the look-up).
struct RoadClientArena {
  enum class Type : std::int32_t { FOREST = 0, MOUNTAIN = 1, BANDITSLAIR = 2, COLISEUM = 3 };
  std::string name;  // localised
  Type type = Type::FOREST;
  bool isTraining = false;
  std::string clipAsset;
  bool skipUnlockAnimation = false;
  bool isLast = false;  // the last client arena
};

// One road step of a block that holds a reward.
struct TrophyRoadPrize {
  enum class State : std::int32_t { Locked = 0, ReadyToClaim = 1, Claimed = 2 };
  const backend::TrophyRoadData* step = nullptr;
  std::int32_t requiredTrophies = 0;
  std::string rewardId;  // the step's first reward
  State state = State::Locked;
  TrophyRoadPrizeSlot* slot = nullptr;  // the slot widget drawing it, when one was made
};

// One arena's block on the trophy road: what it adds, its prizes and its trophy bounds.
class TrophyRoadArenaContainer : public engine::Component, public IRoadProgressBarStepsProvider {
 public:
  // The client arena of a backend arena id; unset or none: the block keeps the road's arena name.
  static std::function<std::optional<RoadClientArena>(const std::string& arenaId)>& ClientArenas();

  void Initialize(TrophyRoadView* road);
  void SetCardsInArena(const std::vector<std::string>& ids);
  void SetCreepsInArena(const std::vector<std::string>& ids);
  void SetModifiersInArena(const std::vector<std::string>& ids);
  // Fills the block; `usedIds` is the road's shared list of creep, modifier and stage ids that an
  // earlier block already showed, and grows by what this one shows.
  void Refresh(const backend::ArenaTrophyRoadData& arena, std::vector<std::string>& usedIds, std::int32_t index);
  // Re-reads the prizes' states from the player's trophies and claims.
  void RefreshPrizeStates();
  // Picks the current prize: the first above the player's trophies, else the last.
  void SetIsCurrent(bool flag);

  [[nodiscard]] const TrophyRoadPrize* GetFirstPrizeToClaim() const;
  [[nodiscard]] const TrophyRoadPrize* GetNextNotClaimedPrize() const;
  [[nodiscard]] const TrophyRoadPrize* GetCurrentPrize() const;
  [[nodiscard]] const std::vector<TrophyRoadPrize>& GetPrizes() const { return _prizesInArena; }
  [[nodiscard]] const std::string& GetArenaID() const { return _arenaID; }
  [[nodiscard]] const backend::ArenaTrophyRoadData* GetArenaData() const { return _arena; }
  [[nodiscard]] bool GetArenaUnlocked() const { return _isArenaUnlocked; }
  [[nodiscard]] const std::vector<std::string>& GetCardsIDs() const { return _cardsToUnlockInArena; }
  [[nodiscard]] const std::vector<std::string>& GetUnlockedCreepsIDs() const { return _creepsToUnlockInArena; }
  [[nodiscard]] const std::vector<std::string>& GetUnlockedModifiersIDs() const { return _modifiersToUnlockInArena; }
  // The creep, modifier and stage ids this block shows (none an earlier block showed).
  [[nodiscard]] const std::vector<std::string>& GetShownCreeps() const { return _shownCreeps; }
  [[nodiscard]] const std::vector<std::string>& GetShownModifiers() const { return _shownModifiers; }
  [[nodiscard]] const std::vector<std::string>& GetShownStages() const { return _shownStages; }
  [[nodiscard]] const std::string& GetArenaName() const { return _arenaName; }
  [[nodiscard]] const std::string& GetArenaNumber() const { return _arenaNumber; }
  // Raises the information event of the arena's type (the colosseum has its own).
  void OnInfoButtonPressed();

  // Called by the road as it opens, closes, hides, shows, lays out and unlocks.
  void SetLimitsPositions(engine::SceneObject* top, engine::SceneObject* bottom);
  void OnOpen();
  void OnClose();
  void SetIsOpen(bool open) { isOpen = open; }
  void SetArenaLockedState(std::int32_t currentArenaIndex);
  void OnTrophyRoadHidden();
  void OnTrophyRoadShown();
  void EnableScrollLayoutsAndFittersArena(bool on);
  void EnableScrollLayoutsAndFittersArenaChildren(bool on);
  void CheckUnlockedCards();
  void EnablePortalParitcle(bool on);
  void SetLockedGrayScale();
  void PlayUnlockArenaEffect();
  // Where the road scrolls to for this arena's unlock; the block itself without a marker.
  [[nodiscard]] engine::SceneObject* GetUnlockedPosition() const;
  [[nodiscard]] bool IsTrainingArena() const;
  std::vector<RoadProgressBarStep> GetRoadProgressBarSteps() override;

  bool isOpen = false;

  std::int32_t arenaIndex = 0;
  std::int32_t arenaNeededTrophies = 0;
  std::int32_t arenaMaxTrophies = 0;

 private:
  TrophyRoadView* _trophyRoadView = nullptr;
  const backend::ArenaTrophyRoadData* _arena = nullptr;
  std::string _arenaID, _arenaName, _arenaNumber;
  bool _isSubArena = false;
  bool _isArenaUnlocked = false;
  std::vector<std::string> _cardsToUnlockInArena, _creepsToUnlockInArena, _modifiersToUnlockInArena;
  std::vector<std::string> _shownCreeps, _shownModifiers, _shownStages;
  std::vector<TrophyRoadPrize> _prizesInArena;
  std::int32_t _currentPrize = -1;
};

}  // namespace client::metagame

#include "client/metagame/TrophyRoadArenaContainer.h"

#include <algorithm>

#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/cards/MetagameEntities.h"
#include "client/localization/Localization.h"
#include "client/metagame/MetagameEvents.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

namespace {

const std::vector<std::string>& Ids(const backend::List<std::string>& list) {
  static const std::vector<std::string> none;
  return list ? *list : none;
}

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::int32_t PlayerTrophies() {
  const auto user = backend::DataManagerBase::GetUserData();
  return user ? user->trophies : 0;
}

std::int32_t Requirement(const backend::TrophyRoadData& step) {
  return step.trophyRoad ? step.trophyRoad->TrophyRequirement : 0;
}

}  // namespace

// --- TrophyRoadArenaContainer ---------------------------------------------------------------

void TrophyRoadArenaContainer::Initialize(TrophyRoadView* road) {
  _trophyRoadView = road;
  _prizesInArena.clear();
  _cardsToUnlockInArena.clear();
  _creepsToUnlockInArena.clear();
  _modifiersToUnlockInArena.clear();
}

void TrophyRoadArenaContainer::SetCardsInArena(const std::vector<std::string>& ids) {
  _cardsToUnlockInArena.insert(_cardsToUnlockInArena.end(), ids.begin(), ids.end());
}
void TrophyRoadArenaContainer::SetCreepsInArena(const std::vector<std::string>& ids) {
  _creepsToUnlockInArena.insert(_creepsToUnlockInArena.end(), ids.begin(), ids.end());
}
void TrophyRoadArenaContainer::SetModifiersInArena(const std::vector<std::string>& ids) {
  _modifiersToUnlockInArena.insert(_modifiersToUnlockInArena.end(), ids.begin(), ids.end());
}

void TrophyRoadArenaContainer::Refresh(const backend::ArenaTrophyRoadData& arena, std::vector<std::string>& usedIds,
                                       std::int32_t index) {
  _arena = &arena;
  const backend::ArenaData empty;
  const backend::ArenaData& data = arena.Arena ? *arena.Arena : empty;
  _arenaID = data._Id.value_or("");
  _isSubArena = data.IsSubArena;
  arenaIndex = index;
  // The arena's own name; the menu's arena description replaces it once the client arenas reach
  // the menu.
  _arenaName = data.Name.value_or("");
  _arenaNumber = Localization::GetLocalizedString("ARENA") + " " + std::to_string(index);

  _prizesInArena.clear();
  if (arena.TrophyRoads) {
    for (const auto& step : *arena.TrophyRoads) {
      if (!step.Rewards || step.Rewards->empty()) continue;
      TrophyRoadPrize prize;
      prize.step = &step;
      prize.requiredTrophies = Requirement(step);
      prize.rewardId = step.Rewards->front()._id.value_or("");
      _prizesInArena.push_back(std::move(prize));
    }
  }
  arenaNeededTrophies = data.MinTrophis;
  arenaMaxTrophies = data.MaxTrophis;
  _isArenaUnlocked = PlayerTrophies() >= data.MinTrophis;

  _shownCreeps.clear();
  _shownModifiers.clear();
  _shownStages.clear();
  for (const auto& id : Ids(data.Creeps)) {
    if (Contains(usedIds, id)) continue;
    auto* creeps = MetagameCreepsProvider::Instance();
    if (creeps != nullptr && creeps->GetCreepById(id) != nullptr) _shownCreeps.push_back(id);
    else engine::Logger::LogError(id + "Creep not found by ID either backend ID is wrong or local ID is wrong");
    usedIds.push_back(id);
  }
  for (const auto& id : Ids(data.Boosters)) {
    if (id.empty() || Contains(usedIds, id)) continue;
    auto* modifiers = MetagameModifiersProvider::Instance();
    if (modifiers != nullptr && modifiers->GetModifierById(id) != nullptr) _shownModifiers.push_back(id);
    else engine::Logger::LogError(id + " modifier not found by ID either backend ID is wrong or local ID is wrong");
    usedIds.push_back(id);
  }
  for (const auto& id : Ids(data.Stages)) {
    if (Contains(usedIds, id)) continue;
    auto* stages = MetagameStagesProvider::Instance();
    if (stages != nullptr && stages->GetStageById(id) != nullptr) _shownStages.push_back(id);
    else engine::Logger::LogError(id + " arena not found by ID either backend ID is wrong or local ID is wrong");
    usedIds.push_back(id);
  }
  RefreshPrizeStates();
}

void TrophyRoadArenaContainer::RefreshPrizeStates() {
  const std::int32_t trophies = PlayerTrophies();
  const auto actions = backend::SettingsDataManager::Instance()->GetUserActions();
  const std::vector<std::string> none;
  const auto& claimed = actions && actions->trophyRoadRewardsClaimed ? *actions->trophyRoadRewardsClaimed : none;
  for (auto& prize : _prizesInArena) {
    if (Contains(claimed, prize.rewardId)) prize.state = TrophyRoadPrize::State::Claimed;
    else if (trophies >= prize.requiredTrophies) prize.state = TrophyRoadPrize::State::ReadyToClaim;
    else prize.state = TrophyRoadPrize::State::Locked;
  }
}

void TrophyRoadArenaContainer::SetIsCurrent(bool /*flag*/) {
  const std::int32_t trophies = PlayerTrophies();
  for (std::size_t i = 0; i < _prizesInArena.size(); ++i) {
    _currentPrize = static_cast<std::int32_t>(i);
    if (_prizesInArena[i].requiredTrophies > trophies) break;
  }
}

const TrophyRoadPrize* TrophyRoadArenaContainer::GetFirstPrizeToClaim() const {
  for (const auto& prize : _prizesInArena) {
    if (prize.state == TrophyRoadPrize::State::ReadyToClaim) return &prize;
  }
  return nullptr;
}

const TrophyRoadPrize* TrophyRoadArenaContainer::GetNextNotClaimedPrize() const {
  const auto user = backend::DataManagerBase::GetUserData();
  if (!user) {
    engine::Logger::LogError("User data should never be null at this point");
    return nullptr;
  }
  for (const auto& prize : _prizesInArena) {
    if (prize.state != TrophyRoadPrize::State::Claimed && prize.requiredTrophies >= user->trophies) return &prize;
  }
  return nullptr;
}

const TrophyRoadPrize* TrophyRoadArenaContainer::GetCurrentPrize() const {
  if (_currentPrize < 0 || static_cast<std::size_t>(_currentPrize) >= _prizesInArena.size()) return nullptr;
  return &_prizesInArena[static_cast<std::size_t>(_currentPrize)];
}

void TrophyRoadArenaContainer::OnInfoButtonPressed() {
  const bool colosseum = _arena != nullptr && _arena->Arena && _arena->Arena->Type.value_or("") == "Colosseum";
  auto* hub = MetagameEvents::Instance();
  if (colosseum) hub->EventBasicInfoArenaPressed.Emit(this);
  else hub->EventInfoArenaPressed.Emit(this);
}

std::function<std::optional<RoadClientArena>(const std::string&)>& TrophyRoadArenaContainer::ClientArenas() {
  static std::function<std::optional<RoadClientArena>(const std::string&)> lookUp;
  return lookUp;
}

// Stand-ins until the block's widgets are built: the road calls them already.
void TrophyRoadArenaContainer::SetLimitsPositions(engine::SceneObject* /*top*/, engine::SceneObject* /*bottom*/) {}
void TrophyRoadArenaContainer::OnOpen() {}
void TrophyRoadArenaContainer::OnClose() { isOpen = false; }
void TrophyRoadArenaContainer::SetArenaLockedState(std::int32_t /*currentArenaIndex*/) {}
void TrophyRoadArenaContainer::OnTrophyRoadHidden() {}
void TrophyRoadArenaContainer::OnTrophyRoadShown() {}
void TrophyRoadArenaContainer::EnableScrollLayoutsAndFittersArena(bool /*on*/) {}
void TrophyRoadArenaContainer::EnableScrollLayoutsAndFittersArenaChildren(bool /*on*/) {}
void TrophyRoadArenaContainer::CheckUnlockedCards() {}
void TrophyRoadArenaContainer::EnablePortalParitcle(bool /*on*/) {}
void TrophyRoadArenaContainer::SetLockedGrayScale() {}
void TrophyRoadArenaContainer::PlayUnlockArenaEffect() {}
engine::SceneObject* TrophyRoadArenaContainer::GetUnlockedPosition() const { return Owner(); }
bool TrophyRoadArenaContainer::IsTrainingArena() const { return false; }
std::vector<RoadProgressBarStep> TrophyRoadArenaContainer::GetRoadProgressBarSteps() { return {}; }

}  // namespace client::metagame

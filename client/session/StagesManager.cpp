/*
 * Loads the stage list and the arenas, and answers from them and the backend's records which
 * arena, matchmaking group and stages apply. Init does the loading and WaitInit polls for its
 * result, offering a retry after a failure. The queries return pointers into the loaded lists, so
 * those lists must stay in place while such a pointer is in use. Queries made before loading give
 * null, empty or zero results, or a default answer. The class also draws a match's randomizer pair
 * and lends two progress checks to the deck code between Initialize and Deinitialize.
 */
#include "client/session/StagesManager.h"

#include <exception>
#include <fstream>
#include <sstream>
#include <utility>

#include "client/backend/Analytics.h"
#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/ShellHooks.h"
#include "client/backend/SpecialEventsDataManager.h"
#include "client/backend/StagesData.h"
#include "client/backend/UserRecords.h"
#include "client/cards/DeckInfo.h"
#include "client/cards/SimulationAssets.h"
#include "client/session/GameplayInfo.h"
#include "client/session/MatchmakingConstants.h"
#include "client/session/SessionServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Random.h"
#include "simulation/rules/GeneratedAssets.h"

namespace client {
namespace {

// The engine's generator; a draw outside a running engine uses a generator of its own.
engine::Random& Generator() {
  if (engine::Engine* engine = engine::Engine::Current()) return engine->GetRandom();
  static engine::Random fallback;
  return fallback;
}

// A random entry of the list, copied into the scratch list first; null for none.
const Stage* DrawStage(const std::vector<const Stage*>& stages, std::vector<const Stage*>& scratch) {
  // The scratch list belongs to the caller and its old content is dropped, so one vector can serve
  // many draws.
  scratch.clear();
  scratch.insert(scratch.end(), stages.begin(), stages.end());
  if (scratch.empty()) return nullptr;
  // With three stages the bounds are 0 and 3. The index relies on Range leaving out its upper
  // bound.
  return scratch[static_cast<std::size_t>(Generator().Range(0, static_cast<int>(scratch.size())))];
}

std::optional<std::string> ReadDocument(const std::string& path) {
  // A source that is set replaces the file system entirely: when it returns none, the path is not
  // tried as a file.
  auto& source = StagesManager::ContentSource();
  if (source) return source(path);
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    engine::Logger::LogError("StagesManager: " + path + " cannot be opened");
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::shared_ptr<backend::AdminSettingsData> AdminSettings() {
  auto* settings = backend::SettingsDataManager::Instance();
  return settings != nullptr ? settings->GetAdminSettings() : nullptr;
}

}  // namespace

std::function<std::optional<std::string>(const std::string& path)>& StagesManager::ContentSource() {
  static std::function<std::optional<std::string>(const std::string&)> source;
  return source;
}

// May be called again after a failure, as only a list that is still missing is read. If the stage
// list fails, the arenas are not attempted and the call reports one error; the next call then
// tries both.
void StagesManager::Init() {
  initError_ = false;
  if (!AllMaps) {
    try {
      if (auto text = ReadDocument(allMapsRef)) AllMaps = ReadMapAssetList(*text);
    } catch (const std::exception& error) {
      // A parse error is logged with its path and leaves the pointer null, so the check below
      // treats it like a document that could not be read.
      engine::Logger::LogError("StagesManager: " + allMapsRef + ": " + error.what());
    }
    if (!AllMaps) {
      backend::AnalyticsBridge::LogError("ERROR loading allMaps asset in StagesManager");
      initError_ = true;
    }
  }
  // The arenas point into the stage list, so they are read after it.
  if (!Arenas && AllMaps) {
    try {
      if (auto text = ReadDocument(arenasRef)) Arenas = ReadArenas(*text, *AllMaps);
    } catch (const std::exception& error) {
      engine::Logger::LogError("StagesManager: " + arenasRef + ": " + error.what());
    }
    if (!Arenas) {
      backend::AnalyticsBridge::LogError("ERROR loading arenas asset in StagesManager");
      initError_ = true;
    }
  }
}

// Does not start the first load itself: until something calls Init, it only waits frame by frame.
// It ends once both lists are there.
engine::Routine StagesManager::WaitInit() {
  while (!InitCompleted()) {
    if (initError_) {
      // Cleared before the retry so that one failure shows one message. The flag comes back only
      // if a later Init fails too.
      initError_ = false;
      backend::AnalyticsBridge::LogError("Connection error (retry)");
      auto& show = backend::ShellHooks::Get().showMessage;
      if (show) {
        show("ERROR_CONNECTING_SERVER_TITLE", "ERROR_CONNECTING_SERVER_DESCRIPTION", "BUTTON_RETRY", false, false)
            .OnDone([alive = std::weak_ptr<bool>(alive_), this](const web::Future<bool>&) {
              // The answer may come after the manager is destroyed. The weak pointer then no
              // longer locks and the captured this is not used.
              if (alive.lock()) Init();
            });
      } else {
        Init();
      }
      // Spaces out the retries when there is no message hook, where Init has just run directly.
      // With a message open, the loop goes on polling without showing a second one, because the
      // flag is down.
      engine::WaitForSeconds pause(2.0f);
      co_await &pause;
      continue;
    }
    co_await engine::NextFrame{};
  }
}

bool StagesManager::InitCompleted() const { return Arenas != nullptr && AllMaps != nullptr; }

// An id that is not in the list gives the last arena, so null means that the lists, the arenas in
// them or the user record are missing.
const Arena* StagesManager::GetCurrentArena() const {
  if (!Arenas || Arenas->List.empty() || !backend::DataManagerBase::GetUserData()) return nullptr;
  const Arena* found = Arenas->GetArena(GetCurrentArenaId());
  return found != nullptr ? found : &Arenas->List.back();
}

std::string StagesManager::GetCurrentArenaId() const { return backend::GetCurrentArenaId(); }

// Without the user or admin record the answer is true. Reaching the cap counts: with a cap of
// 4000, 4000 trophies give true and 3999 give false.
bool StagesManager::InColiseum() const {
  const auto user = backend::DataManagerBase::GetUserData();
  const auto admin = AdminSettings();
  if (!user || !admin) return true;
  return user->trophies >= admin->capTrophies;
}

const ArenaMatchmakingGroup* StagesManager::GetCurrentArenaGroup(std::int32_t& arenaIndex) const {
  const Arena* arena = GetCurrentArena();
  if (arena == nullptr) return nullptr;
  // Written before the group check, so a caller gets the index even when the arena has no groups
  // and the result is null. Without a current arena it is left untouched.
  arenaIndex = arena->arenaIndex;
  if (arena->matchmakingGroups.empty()) return nullptr;
  // Not tested for null because GetCurrentArena has already returned null when there is no user
  // record.
  const auto user = backend::DataManagerBase::GetUserData();
  const std::int64_t wins = user->winGames;
  const std::int64_t matches = wins + user->lostGames;
  // Picks the first group with an unmet goal; a goal of 0 is ignored. Say the first group needs 3
  // wins and the second 10 matches: a user with 4 wins and 2 losses has finished the first and,
  // with 6 matches, is in the second. Once every goal is met, the last group stays.
  for (const ArenaMatchmakingGroup& group : arena->matchmakingGroups) {
    if ((group.winsToComplete > 0 && wins < group.winsToComplete) ||
        (group.matchesToComplete > 0 && matches < group.matchesToComplete)) {
      return &group;
    }
  }
  return &arena->matchmakingGroups.back();
}

std::vector<const Stage*> StagesManager::GetCurrentArenaMaps() const {
  std::int32_t arenaIndex = 0;
  const ArenaMatchmakingGroup* group = GetCurrentArenaGroup(arenaIndex);
  return group != nullptr ? group->stages : std::vector<const Stage*>{};
}

const Stage* StagesManager::GetCurrentArenaRandomStage(std::vector<const Stage*>& scratch) const {
  return DrawStage(GetCurrentArenaMaps(), scratch);
}

// Gives the position in the list, not the arena's own arenaIndex field. A stage used by several
// arenas yields the first of them, and 0 is also the answer for an unknown map, so 0 alone does
// not prove a match.
std::int32_t StagesManager::GetArenaIndex(lockstep::AssetId mapId) const {
  if (!Arenas) return 0;
  for (std::size_t i = 0; i < Arenas->List.size(); ++i) {
    for (const ArenaMatchmakingGroup& group : Arenas->List[i].matchmakingGroups) {
      for (const Stage* stage : group.stages) {
        if (stage->map == mapId) return static_cast<std::int32_t>(i);
      }
    }
  }
  return 0;
}

std::int32_t StagesManager::GetArenasAmount() const {
  return Arenas ? static_cast<std::int32_t>(Arenas->List.size()) : 0;
}

bool StagesManager::IsTrainingArena() const {
  const Arena* current = GetCurrentArena();
  // Compares addresses, which works because GetCurrentArena returns pointers into this same list.
  // A non-null result also means that the list has a front.
  return current != nullptr && current == &Arenas->List.front();
}

// Missing settings count as completed here, whereas GetTutorialStageCompleted reports 0 for them.
bool StagesManager::IsTutorialCompleted() const {
  const auto settings = GetUserSettings();
  return !settings || settings->tutorialStageCompleted > 0;
}

std::int32_t StagesManager::GetTutorialStageCompleted() const {
  const auto settings = GetUserSettings();
  return settings ? settings->tutorialStageCompleted : 0;
}

// False throughout the first arena and also in the second until a game has been played there. A
// user who has just moved up, with 0 games in the current arena, still gets false; after one game
// the answer is true.
bool StagesManager::FTUECompleted() const {
  if (IsTrainingArena()) return false;
  const auto user = backend::DataManagerBase::GetUserData();
  const bool firstGamesOfSecondArena = user && Arenas && Arenas->List.size() >= 2 &&
                                       GetCurrentArena() == &Arenas->List[1] && user->currentArenaTotalGames() == 0;
  return !firstGamesOfSecondArena;
}

std::shared_ptr<backend::UserSettingsData> StagesManager::GetUserSettings() const {
  auto* settings = backend::SettingsDataManager::Instance();
  return settings != nullptr ? settings->GetUserSettingsData() : nullptr;
}

const sim::GameplaySettings* StagesManager::GetGameplaySettings() const {
  const lockstep::AssetDatabase* assets = SimulationAssets::Get();
  return assets != nullptr ? assets->Get<sim::GameplaySettings>(gameplaySettings) : nullptr;
}

const Arena* StagesManager::GetArenaByEvent(sim::EInGameEvent eventType) const {
  if (!Arenas) return nullptr;
  for (const Arena& arena : Arenas->List) {
    if (arena.gameEvent == eventType) return &arena;
  }
  return nullptr;
}

const ArenaMatchmakingGroup* StagesManager::GetArenaGroupByEvent(sim::EInGameEvent eventType) const {
  const Arena* arena = GetArenaByEvent(eventType);
  if (arena == nullptr || arena->matchmakingGroups.empty()) return nullptr;
  // Event arenas use their first group whatever the user's wins or matches, unlike
  // GetCurrentArenaGroup.
  return &arena->matchmakingGroups.front();
}

std::vector<const Stage*> StagesManager::GetArenaMapsByEvent(sim::EInGameEvent eventType) const {
  const ArenaMatchmakingGroup* group = GetArenaGroupByEvent(eventType);
  if (group == nullptr) return {};
  auto* events = backend::SpecialEventsDataManager::Instance();
  const auto config = events != nullptr ? events->GetRewardConfigByType(eventType) : nullptr;
  // No reward configuration means no restriction. A configuration without a selection is
  // different: it leaves the list empty, and the draw then returns null.
  if (!config) return group->stages;
  const std::vector<std::string> selected = config->selectedStages.value_or(std::vector<std::string>{});
  std::vector<const Stage*> stages;
  // Looping over the group keeps its order, and the break adds a stage once even if its id is
  // selected twice. Group A, B, C with selection C, A, A gives A, C.
  for (const Stage* stage : group->stages) {
    for (const std::string& id : selected) {
      if (stage->id == id) {
        stages.push_back(stage);
        break;
      }
    }
  }
  return stages;
}

const Stage* StagesManager::GetRandomStageByGameEvent(sim::EInGameEvent eventType,
                                                      std::vector<const Stage*>& scratch) const {
  return DrawStage(GetArenaMapsByEvent(eventType), scratch);
}

void StagesManager::GetStageRandomizersPair(sim::AssetRefStageRandomizerSettings& positive,
                                            sim::AssetRefStageRandomizerSettings& negative) {
  positive = {};
  negative = {};
  // The manager's own copy: the loaded settings keep their authored order, which the simulation
  // reads too.
  if (!randomizersTaken_) {
    const sim::GameplaySettings* settings = GetGameplaySettings();
    if (settings == nullptr) return;
    randomizers_ = settings->AllStageRandomizers;
    // Set only after the copy, so a call made before the settings are available returns empty
    // references and a later call tries again.
    randomizersTaken_ = true;
  }
  // Must come before the shuffle: size() - 1 on an empty list would wrap to a huge unsigned index.
  if (randomizers_.empty()) return;
  engine::Random& random = Generator();
  // A Fisher-Yates shuffle: with four entries, last runs 3, 2, 1 and each is swapped with an entry
  // at or before it. Taking the first fitting entry below is then a random choice.
  for (std::size_t last = randomizers_.size() - 1; last > 0; --last) {
    const auto pick = static_cast<std::size_t>(random.Range(0, static_cast<int>(last + 1)));
    std::swap(randomizers_[pick], randomizers_[last]);
  }
  const lockstep::AssetDatabase* assets = SimulationAssets::Get();
  if (assets == nullptr) return;
  auto category = sim::EStageRandomizerCategory::Power;
  for (const auto& reference : randomizers_) {
    const auto* randomizer = assets->Get<sim::StageRandomizerSettings>(reference);
    if (randomizer == nullptr || randomizer->RandomizerType != sim::EStageRandomizerType::Positive) continue;
    positive = reference;
    // The positive is chosen first because its category rules out negatives of the same one. If
    // the shuffled list holds a negative Power, a positive Power and a negative of another
    // category, the pair is the second and third entries.
    category = randomizer->RandomizerCategory;
    engine::Logger::Log("POSITIVE RANDOMIZER: " + randomizer->randomizerName);
    break;
  }
  for (const auto& reference : randomizers_) {
    const auto* randomizer = assets->Get<sim::StageRandomizerSettings>(reference);
    if (randomizer == nullptr || randomizer->RandomizerType != sim::EStageRandomizerType::Negative ||
        randomizer->RandomizerCategory == category) {
      continue;
    }
    negative = reference;
    engine::Logger::Log("NEGATIVE RANDOMIZER: " + randomizer->randomizerName);
    break;
  }
}

// An invalid id writes no key, which RoomConfiguration::Fold reads back as no randomizer. Keys
// already in the properties are not removed.
void StagesManager::AddStageRandomizers(realtime::Properties& properties) {
  const auto& info = GameplayInfo::Current();
  if (!info || !info->StartParams.RuntimeConfig) return;
  const sim::RuntimeConfig& config = *info->StartParams.RuntimeConfig;
  if (config.StageNegativeRandomizerId.IsValid()) {
    properties[MatchmakingConstants::PROP_STAGE_RND_NEGATIVE] =
        static_cast<std::int64_t>(config.StageNegativeRandomizerId.Value);
  }
  if (config.StagePositiveRandomizerId.IsValid()) {
    properties[MatchmakingConstants::PROP_STAGE_RND_POSITIVE] =
        static_cast<std::int64_t>(config.StagePositiveRandomizerId.Value);
  }
}

void StagesManager::Initialize(IServiceProvider& /*provider*/) {
  // These hooks are static and can outlast the manager, so each checks the weak pointer first and
  // answers false once it is gone.
  DeckInfo::TrainingArenaCompleted() = [alive = std::weak_ptr<bool>(alive_), this] {
    return alive.lock() != nullptr && IsTrainingArenaCompleted();
  };
  DeckInfo::FTUECompleted() = [alive = std::weak_ptr<bool>(alive_), this] { return alive.lock() != nullptr && FTUECompleted(); };
}

void StagesManager::Deinitialize() {
  DeckInfo::TrainingArenaCompleted() = nullptr;
  DeckInfo::FTUECompleted() = nullptr;
}

sim::AssetRefTerrainSettings GameEventUtils::GetTerrainByEvent(sim::EInGameEvent eventType) {
  // Being static, this finds the manager through the service registry, and yields the empty
  // reference while that has none.
  const StagesManager* stages = SessionService<StagesManager>();
  const sim::GameplaySettings* settings = stages != nullptr ? stages->GetGameplaySettings() : nullptr;
  if (settings == nullptr) return {};
  for (const auto& entry : settings->TerrainsEvents) {
    if (entry.type == eventType) return entry.TerrainSettings;
  }
  return {};
}

}  // namespace client

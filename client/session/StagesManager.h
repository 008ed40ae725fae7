#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/session/Arenas.h"
#include "client/shell/IService.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/realtime/Properties.h"
#include "simulation/core/GeneratedRecords.h"

namespace backend {
struct UserSettingsData;
}
namespace sim {
class GameplaySettings;
}

namespace client {

// The arenas, their matchmaking groups and stages: which apply now (from the backend records),
// random stage draws, the stage randomizer pair of a match, the stages of an in-game event and
// the first-time flags. A scene object of the services registry; main thread.
class StagesManager final : public engine::Component, public IService {
 public:
  // The match's gameplay settings (authored on the service object).
  sim::AssetRefGameplaySettings gameplaySettings{};
  // Content paths of the two lists.
  std::string arenasRef;
  std::string allMapsRef;

  std::shared_ptr<client::Arenas> Arenas;
  std::shared_ptr<MapAssetList> AllMaps;
  // The stage list a debug room start handed in; none otherwise.
  std::shared_ptr<MapAssetList> DebugAllMaps;

  // Reads a content document; none (and a logged reason) when it cannot be read. Tests and the
  // application set it; empty: the file at the path.
  static std::function<std::optional<std::string>(const std::string& path)>& ContentSource();

  void Init();
  engine::Routine WaitInit();
  [[nodiscard]] bool InitCompleted() const;

  [[nodiscard]] const Arena* GetCurrentArena() const;
  [[nodiscard]] std::string GetCurrentArenaId() const;
  [[nodiscard]] bool InColiseum() const;
  [[nodiscard]] bool CanLoadColiseumSounds() const { return InColiseum(); }
  // The current matchmaking group; arenaIndex receives the current arena's arenaIndex. Null
  // without a current arena.
  [[nodiscard]] const ArenaMatchmakingGroup* GetCurrentArenaGroup(std::int32_t& arenaIndex) const;
  [[nodiscard]] std::vector<const Stage*> GetCurrentArenaMaps() const;
  // Null when there is no stage to draw.
  const Stage* GetCurrentArenaRandomStage(std::vector<const Stage*>& scratch) const;
  [[nodiscard]] std::int32_t GetArenaIndex(lockstep::AssetId mapId) const;
  [[nodiscard]] std::int32_t GetArenasAmount() const;
  [[nodiscard]] bool IsTrainingArena() const;
  [[nodiscard]] bool IsTrainingArenaCompleted() const { return !IsTrainingArena(); }
  [[nodiscard]] bool IsTutorialCompleted() const;
  [[nodiscard]] std::int32_t GetTutorialStageCompleted() const;
  [[nodiscard]] bool FTUECompleted() const;
  [[nodiscard]] std::shared_ptr<backend::UserSettingsData> GetUserSettings() const;
  // Null when the asset database or the asset is missing.
  [[nodiscard]] const sim::GameplaySettings* GetGameplaySettings() const;
  [[nodiscard]] sim::AssetRefGameplaySettings GetAssetRefGameplaySettings() const { return gameplaySettings; }

  [[nodiscard]] const Arena* GetArenaByEvent(sim::EInGameEvent eventType) const;
  [[nodiscard]] const ArenaMatchmakingGroup* GetArenaGroupByEvent(sim::EInGameEvent eventType) const;
  [[nodiscard]] std::vector<const Stage*> GetArenaMapsByEvent(sim::EInGameEvent eventType) const;
  // Null when there is no stage to draw.
  const Stage* GetRandomStageByGameEvent(sim::EInGameEvent eventType, std::vector<const Stage*>& scratch) const;

  // Draws from this manager's own copy of the randomizer list (shuffled in place here, never in
  // the loaded asset). Both outputs are empty references when there is no pair.
  void GetStageRandomizersPair(sim::AssetRefStageRandomizerSettings& positive, sim::AssetRefStageRandomizerSettings& negative);
  // The current match's randomizer ids as "StageRandNeg" and "StageRandPos" (each only when valid).
  static void AddStageRandomizers(realtime::Properties& properties);

  void Initialize(IServiceProvider& provider) override;
  void Deinitialize() override;
  void Tick() override {}

 private:
  bool initError_ = false;
  std::vector<sim::AssetRefStageRandomizerSettings> randomizers_;
  bool randomizersTaken_ = false;
  // Lets callbacks that outlive the manager see it gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The terrain of an in-game event type: the gameplay settings' TerrainsEvents entry; an empty
// reference for none.
struct GameEventUtils {
  [[nodiscard]] static sim::AssetRefTerrainSettings GetTerrainByEvent(sim::EInGameEvent eventType);
};

}  // namespace client

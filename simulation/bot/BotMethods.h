#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/FrameBool.h"
#include "platform/lockstep/PlayerIndex.h"
#include "platform/lockstep/RecordSupport.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class AIBlackboard;
class Consideration;
struct AIBlackboardComponent;
struct AIBot;
struct AIBotUnit;
struct AIBotWaveModifiers;
struct AICreepData;
struct AICandidatePosition;
struct Movement;
class IConfiguration;
struct AIHeroData;
struct AIPowerData;
struct AIBlackboardEntry;
struct AIManager;
struct AITileData;
struct AITileWeightData;
struct AIUtilityManager;
struct AIWaveData;
struct AIWaveManager;
struct GridManager;
struct WaveModifierManager;
struct RuntimePlayer;
struct AIPathWaveData;
struct AITileManager;
struct AITowerData;
struct AITowerLevelData;
enum class AITileDirection : std::int32_t;
struct AssetRefConsideration;
struct AssetRefUTRoot;
struct BlackboardEntry;
struct BlackboardValue;
struct UTMomentumData;
struct UTMomentumPack;
struct UtilityReasoner;

// Passed by reference through every evaluation of the bot; it carries nothing yet.
struct AIContext {};

// The candidates of one selection: the reasoner's root list or a consideration's nested ones.
class IConsiderationProvider {
 public:
  virtual ~IConsiderationProvider() = default;
  [[nodiscard]] virtual std::int32_t Count(Frame& frame) const = 0;
  // The empty reference for a slot that names no asset.
  [[nodiscard]] virtual AssetRefConsideration GetConsideration(Frame& frame, std::int32_t index) const = 0;
};

// One agent's decision state: root candidates, cooldowns, momentum by depth and the choice last made
// at each depth (6 slots). Its lists are frame state, freed by Free (they are `nofree`).
template <>
struct RecordMethods<UtilityReasoner> : RecordSelf<UtilityReasoner> {
  static constexpr std::int32_t DepthSlots = 6;

  // Allocates the lists from the root (the stored UTRoot when `root` is empty). Lists held before,
  // for example materialised from an authored reasoner, are freed first.
  void Initialize(Frame& frame, AssetRefUTRoot root, lockstep::EntityHandle entity);
  // One tick: cooldowns, the root selection, the chosen chain's update actions, momentum. The
  // reasoner may be the one of the entity's UTAgent; it is written back there even when actions
  // moved the component meanwhile.
  static void Update(Frame& frame, UtilityReasoner& reasoner, lockstep::EntityHandle entity, AIContext& context);
  // The candidate of the highest rank and then the highest score (ties to the earlier), with its
  // enter and exit bookkeeping at `depth`; null when none is eligible.
  static const Consideration* SelectBestConsideration(Frame& frame, const IConsiderationProvider& provider,
                                                      std::uint8_t depth, const UtilityReasoner& reasoner,
                                                      lockstep::EntityHandle entity, AIContext& context);
  // Empties UTRoot and frees the five collections; the handles are cleared.
  void Free(Frame& frame);

  void TickCooldowns(Frame& frame) const;
  // Decays and ends momentum entries; returns nothing, writes TimeToTick.
  void TickMomentum(Frame& frame, lockstep::EntityHandle entity, AIContext& context);
  [[nodiscard]] static bool IsInMomentum(Frame& frame, lockstep::ListPtr<UTMomentumPack> momentumList,
                                         const Consideration& consideration, UTMomentumData& momentumData);
  static void InsertMomentum(Frame& frame, lockstep::ListPtr<UTMomentumPack> momentumList,
                             const Consideration& consideration);
  static void OnConsiderationChosen(Frame& frame, const UtilityReasoner& reasoner, const Consideration& chosen,
                                    lockstep::EntityHandle entity, AIContext& context);
  static void OnNoConsiderationChosen(Frame& frame, const UtilityReasoner& reasoner, std::uint8_t depth,
                                      lockstep::EntityHandle entity, AIContext& context);
};

template <typename T>
concept BlackboardMemberType =
    std::is_same_v<T, lockstep::FrameBool> || std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int32_t> ||
    std::is_same_v<T, lockstep::FixedPoint> || std::is_same_v<T, lockstep::FixedVector2> ||
    std::is_same_v<T, lockstep::FixedVector3> || std::is_same_v<T, lockstep::EntityHandle> ||
    std::is_same_v<T, lockstep::AssetId>;

// The agent's typed key/value memory: key hash -> entry, built from a layout.
template <>
struct RecordMethods<AIBlackboardComponent> : RecordSelf<AIBlackboardComponent> {
  // Rebuilds the entries from the layout: every key with the zero value of its declared type.
  void Initialize(Frame& frame, const AIBlackboard& layout);
  // Frees every entry's reserved list, then the dictionary; clears the handle.
  void Free(Frame& frame);
  [[nodiscard]] bool HasEntry(Frame& frame, std::string_view key) const;
  // A copy of the stored value; a key the blackboard lacks reads as no value and logs one error.
  [[nodiscard]] BlackboardValue GetBlackboardValue(Frame& frame, std::string_view key) const;
  // Typed reads from a copy: another stored type, or a missing key, reads zero.
  [[nodiscard]] bool GetBoolean(Frame& frame, std::string_view key) const;
  [[nodiscard]] std::uint8_t GetByte(Frame& frame, std::string_view key) const;
  [[nodiscard]] std::int32_t GetInteger(Frame& frame, std::string_view key) const;
  [[nodiscard]] lockstep::FixedPoint GetFP(Frame& frame, std::string_view key) const;
  [[nodiscard]] lockstep::FixedVector2 GetVector2(Frame& frame, std::string_view key) const;
  [[nodiscard]] lockstep::EntityHandle GetEntityRef(Frame& frame, std::string_view key) const;
  // Writes through the value's own type (one of the eight member types), which becomes the entry's
  // type; a missing key logs an error, changes nothing and gives none.
  template <typename T>
    requires BlackboardMemberType<T>
  std::optional<BlackboardEntry> Set(Frame& frame, std::string_view key, T value);
  // The zero value of the entry's declared type with that member active; none for an undeclared type.
  [[nodiscard]] static BlackboardValue CreateValueFromEntry(const AIBlackboardEntry& entry);
};

// The bot's tile set, baked into the map: open directions and exit-distance weights by tile.
template <>
struct RecordMethods<AITileManager> : RecordSelf<AITileManager> {
  [[nodiscard]] static AITileManager* Instance(Frame& frame);
  // None for a tile outside the set.
  [[nodiscard]] AITileDirection GetTileDirections(Frame& frame, std::uint16_t tile) const;
  // The closest tile of the set: the grid tile under the position, else up to 50 tiles walked
  // from it toward the position's sector in that tile. False (tile 0) without a grid, off the
  // grid, in a centre sector, at the grid's edge, or after 50 tiles (which logs).
  bool TryGetClosestTileInPath(Frame& frame, lockstep::FixedVector2 position, std::uint16_t& tile) const;
};

// The bot's rating of one tower level or skill.
template <>
struct RecordMethods<AITowerLevelData> : RecordSelf<AITowerLevelData> {
  [[nodiscard]] bool IsOpponentAttack() const;
  [[nodiscard]] lockstep::FixedPoint GetGroundDamage() const;
  [[nodiscard]] lockstep::FixedPoint GetFlyingDamage() const;
  // The level's supply on one path: magic damage answers armour, physical damage magic
  // resistance, the plain values take the better; each x pathCoverage, then x coverageMultiplier.
  [[nodiscard]] AIPathWaveData ToSupplyAtPath(lockstep::FixedPoint pathCoverage,
                                              lockstep::FixedPoint coverageMultiplier) const;
};

template <>
struct RecordMethods<AITowerData> : RecordSelf<AITowerData> {
  // Level1 to Level3 for 1 to 3; any other level goes to the bot log and gives Level1.
  [[nodiscard]] const AITowerLevelData& GetLevelData(std::uint8_t level) const;
};

// The bot's influence map of its own board: creep weight by tile sector for ground and flying creeps
// now, one and two seconds ahead, a two-second table split by armour and magic resistance, the
// coverage of its towers and their count by type, and the damage handicap of its towers and hero.
template <>
struct RecordMethods<AIManager> : RecordSelf<AIManager> {
  // The layer pairs, rebuilt in turn one per tick.
  enum class UpdateTask : std::int32_t { TilesCurrent = 0, Tiles1Second = 1, Tiles2Seconds = 2 };

  // The manager of the entity whose Player component holds the player; null when none.
  [[nodiscard]] static AIManager* Instance(Frame& frame, lockstep::PlayerIndex player,
                                           lockstep::EntityHandle* entity = nullptr);
  // Allocates, with capacity 8, each dictionary whose handle is still 0.
  void AllocatePointers(Frame& frame);
  // Every tile of the tile manager's set with zero weights in the six layers and the coverage.
  void Initialize(Frame& frame, lockstep::PlayerIndex player, lockstep::EntityHandle entity);
  // One tick: rebuilds the layer pair of the tick (tick number modulo 3) and recounts the towers.
  void Update(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex player);
  // A creep between the exit and 0.2 of the longest path (raw 13107, not boosted) weighs
  // 1 / ratio times more.
  [[nodiscard]] static lockstep::FixedPoint ApplyNearExitBoost(lockstep::FixedPoint weight, lockstep::FixedPoint ratio);
  // A look-ahead in seconds as a layer: above 2 the two-second one, else rounded halves up.
  [[nodiscard]] static UpdateTask UpdateTaskFromFP(lockstep::FixedPoint delay);
  // The two dictionaries of a layer. A value outside the three layers logs and gives false, with
  // both handles empty: it never throws inside a tick.
  bool GetDensityGrid(std::int32_t layer, lockstep::DictPtr<std::uint16_t, AITileData>& ground,
                      lockstep::DictPtr<std::uint16_t, AITileData>& flying) const;
  bool GetDensityGrid(lockstep::FixedPoint delay, lockstep::DictPtr<std::uint16_t, AITileData>& ground,
                      lockstep::DictPtr<std::uint16_t, AITileData>& flying) const;
  // Spreads a creep's weight over the sectors of its path tile and one neighbour's facing sector,
  // raising `maximum` to every sector value it changes.
  static void AddWeightToTile(Frame& frame, lockstep::FixedVector2 position, lockstep::FixedPoint weight,
                              lockstep::FixedPoint& maximum, lockstep::DictPtr<std::uint16_t, AITileData> layer,
                              const GridManager& grid, const AITileManager& tileManager);
  static void AddWeightToTileSector(AITileData& tile, lockstep::FixedPoint weight, AITileDirection sector,
                                    lockstep::FixedPoint& maximum);
  // Adds the opposing creeps' health, `delay` seconds ahead, to the table by path tile, then
  // divides the whole table by the largest weight of the pass.
  static void UpdateTileWeight(Frame& frame, lockstep::PlayerIndex player, lockstep::FixedPoint delay,
                               lockstep::DictPtr<std::uint16_t, AITileWeightData> table);
  // The closest tile of the position when it is a path tile; false with tile 0 otherwise.
  static bool GetTileByPosition(Frame& frame, const GridManager& grid, lockstep::FixedVector2 position,
                                std::uint16_t& tile);
  // Adds the holder's coverage to the tiles it covers (never taken back) and gives the tower the
  // damage handicap while one is set. `entity` is this manager's entity.
  void OnTowerBought(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle tower);

  // The damage handicap of the bot difficulty for the current wave, put on the bot's towers and hero.
  // `scratch` holds the units collected before the first is changed; its capacity is reused.
  void UpdateDamageMultipliers(Frame& frame, lockstep::EntityHandle entity,
                               std::vector<lockstep::EntityHandle>& scratch);
  void UpdateDamageMultipliers(Frame& frame, lockstep::EntityHandle entity) {
    std::vector<lockstep::EntityHandle> scratch;
    UpdateDamageMultipliers(frame, entity, scratch);
  }
  void SetTowerDamageMultiplier(Frame& frame, lockstep::EntityHandle entity, lockstep::FixedPoint percent,
                                std::vector<lockstep::EntityHandle>& scratch);
  void SetHeroDamageMultiplier(Frame& frame, lockstep::EntityHandle entity, lockstep::FixedPoint percent,
                               std::vector<lockstep::EntityHandle>& scratch);
  // Only on a verified versus-bot frame, for a unit of this bot player with UnitStats.
  void TrySetTowersDamageMultiplier(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle tower) const;
  void TrySetHeroDamageMultiplier(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle hero) const;
  void OnHeroSpawned(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle hero) const;
};

// The stage's AI wave data, one record per wave.
template <>
struct RecordMethods<AIWaveManager> : RecordSelf<AIWaveManager> {
  [[nodiscard]] static AIWaveManager* Instance(Frame& frame);
  // False with a zero record when there is no data or the index is not below its count.
  static bool TryGetAIWaveData(Frame& frame, std::int8_t waveIndex, AIWaveData& data);
  // Frees every wave's path list, then the list itself.
  void FreeWaveData(Frame& frame);
};

// The bot's demand per path (the wave and the opponent's modifiers), the supply of its towers and
// hero, and the balance between them; also the bot data of its cards.
template <>
struct RecordMethods<AIUtilityManager> : RecordSelf<AIUtilityManager> {
  // Deliberately the single-precision 0.38: raw 24903.
  static constexpr std::int64_t TowerDamageMultiplierRaw = 24903;
  static constexpr std::int64_t SaveGoldDemandRaw = 3275;

  void Initialize(Frame& frame, const RuntimePlayer& runtimePlayer);
  void UpdateDemand(Frame& frame, lockstep::PlayerIndex player);
  void AddWaveModifierDemand(Frame& frame, lockstep::PlayerIndex player,
                             lockstep::ListPtr<AIPathWaveData> demand) const;
  void Update(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex player);
  void OnTowerBought(Frame& frame, lockstep::EntityHandle tower, lockstep::PlayerIndex player);
  void OnTowerUpgraded(Frame& frame, lockstep::EntityHandle tower, lockstep::PlayerIndex player);
  void OnTowerSkillPurchased(Frame& frame, lockstep::EntityHandle tower, lockstep::PlayerIndex player,
                             bool isFirstSkill);
  [[nodiscard]] AIPowerData GetPowerUtility(Frame& frame, std::uint8_t powerIndex) const;
  [[nodiscard]] static AIHeroData DefaultHeroSettings(lockstep::FixedPoint multiplier);
  // Frees every list held, the nested ones too; the handles are cleared.
  void FreeLists(Frame& frame);

 private:
  // Adds one level of the tower's card, on its holder's paths, to the supply.
  void AddLevelSupply(Frame& frame, lockstep::EntityHandle tower, const AITowerLevelData& (*level)(const AITowerData&));
};

// The bot player's state: its owner, emote counters, the three switches and the cooldowns that
// pace it. Cooldowns fall below 0 freely until an action restarts them.
template <>
struct RecordMethods<AIBot> : RecordSelf<AIBot> {
  // Counters and cooldowns (not SelectWaveModifierDelay) to 0; then one ignore draw, which when it
  // ignores starts EmotesSent at 1.
  void Initialize(Frame& frame, lockstep::PlayerIndex player);
  void Update(Frame& frame);
  // Counts an emote of the owner as sent, another player's as received unless ignored; both
  // counters stop at 65535.
  void OnEmoteSent(Frame& frame, lockstep::PlayerIndex player);
  // A pause of 1 to 3 seconds (one draw) before the bot picks a wave modifier.
  void OnWaveModifierSelectionStart(Frame& frame);
  // One draw in [0, 1] when the chance is above 0: ignored when the draw is below the chance.
  [[nodiscard]] static bool CheckChanceToIgnoreEmoteReceived(Frame& frame);
};

// Per-creep weight multipliers of the bot, from the creep's "ai" section.
template <>
struct RecordMethods<AICreepData> : RecordSelf<AICreepData> {
  void Configure(const IConfiguration& ai, std::int32_t level);
};

// The bot's wave-modifier preferences and its pick.
template <>
struct RecordMethods<AIBotWaveModifiers> : RecordSelf<AIBotWaveModifiers> {
  void Initialize(Frame& frame, lockstep::PlayerIndex player);
  void InitializeOpponent(Frame& frame, lockstep::PlayerIndex opponent);
  // Draws the opponent tag and fills the bot's priority list before the offers are drawn.
  void OnSelectionStart(Frame& frame, lockstep::EntityHandle entity);
  [[nodiscard]] std::string SelectOpponentStatsTag(Frame& frame, lockstep::PlayerIndex player) const;
  // The tag that answers the opponent's towers: "flier", "armor", "magic", "swarm" or "bulk", or
  // none when the four sums are all equal or none is above 0.
  [[nodiscard]] static std::string OpponentTagOf(lockstep::FixedPoint swarm, lockstep::FixedPoint groundMagic,
                                                 lockstep::FixedPoint groundPhysical, lockstep::FixedPoint flying);
  // Swarm defence, ground magic, ground physical and flying damage of the opponent's towers.
  void GetOpponentStats(Frame& frame, lockstep::PlayerIndex player, lockstep::FixedPoint& swarm,
                        lockstep::FixedPoint& groundMagic, lockstep::FixedPoint& groundPhysical,
                        lockstep::FixedPoint& flying) const;
  void SelectWaveModifier(Frame& frame, lockstep::EntityHandle playerEntity, WaveModifierManager& manager);
  enum class Filter : std::uint8_t { PrevSelected, WithSelectedTag };
  bool SelectRandomWithFilter(Frame& frame, WaveModifierManager& manager, std::string_view opponentTag,
                              std::string_view defaultTag, Filter filter, std::uint8_t& optionId);
  void Deinitialize(Frame& frame);
  void ClearPointers();
};

// One bot unit's brain: the path tiles it can reach, its chase marker and its move pacing.
template <>
struct RecordMethods<AIBotUnit> : RecordSelf<AIBotUnit> {
  // Raw 6552 (just under 0.1): squared distance from the idle position that still counts as idle.
  static constexpr std::int64_t IdleDistanceSquaredRaw = 6552;

  // The weight share of a creep when `marked` creeps chased by other units lie near it: divided by
  // multiplier x marked from two such creeps on.
  [[nodiscard]] static lockstep::FixedPoint SpreadFactor(std::int32_t marked, lockstep::FixedPoint multiplier);
  // (1 - m) x k with m = toExit / maxPath (0 for a board without path length), doubled over m
  // for the last 30 percent of the path.
  [[nodiscard]] static lockstep::FixedPoint CreepWeight(lockstep::FixedPoint toExit, lockstep::FixedPoint maxPath,
                                                        lockstep::FixedPoint k);

  void Initialize(Frame& frame, lockstep::PlayerIndex player, std::optional<lockstep::FixedVector2> centre,
                  std::optional<lockstep::FixedPoint> range,
                  lockstep::DictPtr<std::uint16_t, AITileDirection> pathTiles);
  [[nodiscard]] bool IsInitialized() const;
  void Update(Frame& frame, lockstep::EntityHandle entity);
  // Frees the tile map and releases the chase marker the unit `entity` holds.
  void Deinitialize(Frame& frame, lockstep::EntityHandle entity);
  void Scan(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex player);
  void GetCandidateUnitPosition(Frame& frame, const GridManager& grid, lockstep::EntityHandle entity,
                                lockstep::PlayerIndex player, const Movement* movement,
                                lockstep::FixedPoint positionOffset, lockstep::FixedPoint& currentWeight,
                                AICandidatePosition& candidate);
};

// Attack and the five damage and defence values scaled; CoverageMultiplier kept.
[[nodiscard]] AITowerLevelData operator*(const AITowerLevelData& data, lockstep::FixedPoint factor);

}  // namespace sim

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/FrameBool.h"
#include "platform/lockstep/RecordSupport.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class AIBlackboard;
class Consideration;
struct AIBlackboardComponent;
struct AIBlackboardEntry;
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

// Attack and the five damage and defence values scaled; CoverageMultiplier kept.
[[nodiscard]] AITowerLevelData operator*(const AITowerLevelData& data, lockstep::FixedPoint factor);

}  // namespace sim

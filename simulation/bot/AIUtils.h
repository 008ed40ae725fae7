#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/PlayerIndex.h"
#include "platform/lockstep/RecordSupport.h"
#include "simulation/core/GeneratedRecords.h"

namespace sim {

class Frame;

// The bot's weighing of creeps and its purchase utility: how much a tower level on a holder answers
// the demand still open on the holder's paths and the creeps near it, and what that costs.
namespace AIUtils {
// Weight times the AI settings' NotEndWaveCreepWeightMultiplier for a wave creep that does not
// count toward ending the wave (with gameplay present); else unchanged.
[[nodiscard]] lockstep::FixedPoint ApplyCreepWeightMultipliers(Frame& frame, const Gameplay* gameplay,
                                                              lockstep::EntityHandle creep,
                                                              lockstep::FixedPoint weight);
// The manager of the entity whose Player component holds the player; null when none.
[[nodiscard]] AIUtilityManager* GetAIUtilityManager(Frame& frame, lockstep::PlayerIndex player,
                                                    lockstep::EntityHandle* entity = nullptr);

// The best of the bot's tower cards to build on the holder; ties keep the earlier card, and no
// positive utility gives 0 with index 0.
[[nodiscard]] lockstep::FixedPoint GetBestBuyTowerUtility(Frame& frame, lockstep::EntityHandle holderEntity,
                                                          const AIManager& aiManager,
                                                          const AIHolderManager& aiHolderManager,
                                                          const AIUtilityManager& aiUtilityManager,
                                                          std::uint8_t& towerIndex);
// What the next level adds over the current one for the tower standing on the holder.
[[nodiscard]] lockstep::FixedPoint GetUpgradeTowerUtility(Frame& frame, lockstep::EntityHandle holderEntity,
                                                          const AIManager& aiManager,
                                                          const AIHolderManager& aiHolderManager,
                                                          const AIUtilityManager& aiUtilityManager);
// The better of the two locked skills; equal utilities pick the second (index 1).
[[nodiscard]] lockstep::FixedPoint GetPurchaseTowerSkillUtility(Frame& frame, lockstep::EntityHandle holderEntity,
                                                                const AIManager& aiManager,
                                                                const AIHolderManager& aiHolderManager,
                                                                const AIUtilityManager& aiUtilityManager,
                                                                std::uint8_t& skillIndex);
// One level on one holder against the open demand `need` per path; towerEntity is none for a tower
// not yet built.
[[nodiscard]] lockstep::FixedPoint GetPurchaseUtility(Frame& frame, lockstep::EntityHandle holderEntity,
                                                      lockstep::EntityHandle towerEntity, const AIManager& aiManager,
                                                      lockstep::ListPtr<AIPathWaveData> need,
                                                      const AIHolderData& holderData, const AITowerData& towerData,
                                                      const AITowerLevelData& level);
[[nodiscard]] lockstep::FixedPoint GetTowerAdjacentTilesWeight(Frame& frame, const AIManager& aiManager,
                                                               lockstep::ListPtr<std::uint16_t> adjacentTiles,
                                                               const AITowerLevelData& level);
[[nodiscard]] lockstep::FixedPoint GetTowerAdjacentTilesResistancesWeight(Frame& frame, const AIManager& aiManager,
                                                                          lockstep::ListPtr<std::uint16_t> adjacentTiles,
                                                                          const AITowerLevelData& level);
// A tile's weighted threat for given damages; `sector` is that of the last tile record read.
[[nodiscard]] lockstep::FixedPoint GetTileWeight(Frame& frame, std::uint16_t tile, lockstep::FixedPoint groundDamage,
                                                 lockstep::FixedPoint flyingDamage,
                                                 lockstep::FixedPoint groundSwarmDefense,
                                                 lockstep::FixedPoint flyingSwarmDefense,
                                                 lockstep::FixedPoint flyingWeightMultiplier,
                                                 lockstep::FixedPoint shinyWeightMultiplier,
                                                 lockstep::DictPtr<std::uint16_t, AITileData> groundGrid,
                                                 lockstep::DictPtr<std::uint16_t, AITileData> flyingGrid,
                                                 lockstep::DictPtr<std::uint16_t, AITileData> coverageByTile,
                                                 lockstep::DictPtr<std::uint16_t, lockstep::FixedPoint> distanceToExitWeight,
                                                 AITileDirection& sector);
[[nodiscard]] bool HasShinyCreepsInTile(Frame& frame, std::uint16_t tile);
// 1 for a level that ignores coverage; the holder's coverage up to 1; above it scaled by the level.
[[nodiscard]] lockstep::FixedPoint GetCoverageMultiplier(lockstep::FixedPoint towerCoverage,
                                                         lockstep::FixedPoint holderCoverage);
[[nodiscard]] lockstep::FixedPoint GetTowerTypeCoverageUtility(Frame& frame, lockstep::FixedPoint holderCoverage,
                                                               TowerType towerType);
[[nodiscard]] lockstep::FixedPoint GetTowerTypeDistanceToExitUtility(Frame& frame, lockstep::FixedPoint distanceToExit,
                                                                     TowerType towerType);
// The build price with the holder's unblock cost, saturated at 65535 (a bad card index costs
// 65535 already).
[[nodiscard]] lockstep::FixedPoint GetBuildTowerCost(Frame& frame, lockstep::EntityHandle holder,
                                                     lockstep::PlayerIndex player, std::int32_t towerIndex);
[[nodiscard]] lockstep::FixedPoint GetUpgradeTowerCost(Frame& frame, lockstep::EntityHandle tower);
[[nodiscard]] lockstep::FixedPoint GetTowerSkillCost(Frame& frame, lockstep::EntityHandle tower, std::int32_t skillIndex);
// utility x 100 x gold / cost^2, each division truncated; unchanged below 1 raw unit of either.
[[nodiscard]] lockstep::FixedPoint ApplyCost(lockstep::FixedPoint utility, lockstep::FixedPoint cost,
                                             lockstep::FixedPoint gold);
}  // namespace AIUtils

}  // namespace sim

/*
 * Holds the level-based multipliers of wave creeps, one set for the arena and one per player for
 * booster creeps, and applies them to single creeps. Init makes a set neutral, the update methods
 * then replace it with values for the current level, and the apply methods hand it to
 * CreepLevelMultipliersExtensions together with the creep. A level too low or missing settings
 * leave a set as it was, so after Init alone health and damage stay unscaled.
 */
#include <cstdint>

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/units/CreepLevelMultipliers.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::PlayerIndex;

namespace {

// Health and damage must be one, not the zero of the value-initialised struct, since they are
// factors; the other fields keep their initial value.
CreepLevelMultipliers Neutral() {
  CreepLevelMultipliers multipliers{};
  multipliers.healthMultiplier = FixedPoint::OneValue();
  multipliers.damageMultiplier = FixedPoint::OneValue();
  return multipliers;
}

bool InGameEventMatch(const Frame& frame) {
  return static_cast<EInGameEvent>(frame.Config().InGameEventType) != EInGameEvent::NONE;
}

// The arena index is read from player 0 alone, so both players' creeps are scaled by the same
// level.
std::int32_t ArenaLevel(const Frame& frame) { return frame.GetPlayerData(0).CurrentArenaIndex; }

}  // namespace

// ---------------------------------------------------------------- WaveLevelManager

WaveLevelManager* RecordMethods<WaveLevelManager>::Instance(Frame& frame) {
  return frame.Entities().TryGetSingleton<WaveLevelManager>();
}

void RecordMethods<WaveLevelManager>::Init(Frame&) {
  Self().creepsLevel = 0;
  Self().multipliers = Neutral();
}

void RecordMethods<WaveLevelManager>::UpdateMultipliers(Frame& frame) {
  // An event match with CreepLevel 5 uses 5 whatever the arena is; an ordinary match in arena 0
  // stops at the check below and keeps its multipliers.
  const std::int32_t level = InGameEventMatch(frame) ? frame.Config().CreepLevel : ArenaLevel(frame);
  if (level < 1) return;
  const GameplaySettings* settings = rules::GameplaySettingsOf(frame);
  if (settings == nullptr) return;
  Self().multipliers = CreepLevelMultipliersExtensions::SetMultipliersByCreepLevel(Self().multipliers, frame, level,
                                                                                   settings->CreepLevelMultipliers);
}

void RecordMethods<WaveLevelManager>::UpdateOnlyArmorMultipliers(Frame& frame) {
  if (InGameEventMatch(frame)) return;
  const std::int32_t level = ArenaLevel(frame);
  if (level < 1) return;
  const GameplaySettings* settings = rules::GameplaySettingsOf(frame);
  if (settings == nullptr) return;
  // The stored multipliers go in as the base, so this has to run after UpdateMultipliers to build
  // on its result.
  Self().multipliers = CreepLevelMultipliersExtensions::SetMultipliersByCreepLevel(
      Self().multipliers, frame, level, settings->CreepArmorLevelMultipliers);
}

void RecordMethods<WaveLevelManager>::ApplyMultipliersToCreep(Frame& frame, EntityHandle creep) const {
  // A copy, because applying stat modifiers can move components, and this record is one itself.
  const CreepLevelMultipliers multipliers = Self().multipliers;
  CreepLevelMultipliersExtensions::ApplyMultipliers(multipliers, frame, creep);
}

void RecordMethods<WaveLevelManager>::ApplyArmorMultipliersToCreep(Frame& frame, EntityHandle creep) const {
  const CreepLevelMultipliers multipliers = Self().multipliers;
  CreepLevelMultipliersExtensions::ApplyOnlyArmorMultipliers(multipliers, frame, creep);
}

// ---------------------------------------------------------------- BoosterLevelManager

BoosterLevelManager* RecordMethods<BoosterLevelManager>::Instance(Frame& frame, PlayerIndex player) {
  BoosterLevelManager* found = nullptr;
  frame.Entities().ForEach<BoosterLevelManager>([&](EntityHandle, BoosterLevelManager& manager) {
    // ForEach visits every manager, so the null check is what keeps the first match. The pointer
    // leads into component storage and should not be held across calls that add components.
    if (found == nullptr && manager.player == player) found = &manager;
  });
  return found;
}

void RecordMethods<BoosterLevelManager>::Init(Frame&, PlayerIndex player) {
  Self().player = player;
  Self().multipliers = Neutral();
}

void RecordMethods<BoosterLevelManager>::UpdateMultipliers(Frame& frame) {
  const PlayerIndex player = Self().player;
  // The index is checked before it is used to fetch the player's data.
  if (player.Index() < 0 || player.Index() >= Frame::PlayerCount) return;
  const std::uint8_t boosterLevel = frame.GetPlayerData(player.Index()).BoosterLevel;
  if (boosterLevel == 0) return;
  const GameplaySettings* settings = rules::GameplaySettingsOf(frame);
  if (settings == nullptr) return;
  // This overload of the scaling takes a fixed-point level, so booster level 3 goes in as 3.0.
  Self().multipliers = CreepLevelMultipliersExtensions::SetMultipliersByAverageCardLevel(
      Self().multipliers, frame, FixedPoint::FromInt(boosterLevel), settings->BoosterLevelMultipliers);
}

void RecordMethods<BoosterLevelManager>::ApplyMultipliersToCreep(Frame& frame, EntityHandle creep) const {
  // Copied for the same reason as in WaveLevelManager. Armour has no counterpart here; booster
  // creeps get theirs from the arena's record.
  const CreepLevelMultipliers multipliers = Self().multipliers;
  CreepLevelMultipliersExtensions::ApplyMultipliers(multipliers, frame, creep);
}

}  // namespace sim

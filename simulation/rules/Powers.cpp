/*
 * Turns a cast power into units on the board and reads a power's numbers from its configuration
 * tree. CreatePower builds a temporary behavior record from the settings, lets Create run the
 * single-unit or the group spawn by the record's tag, and then frees what the record holds. Both
 * spawns make their units with CreateUnit, start a countdown when there is time to wait, and raise
 * OnSpellUnitSpawned, through which PerksSystem gives the units their bonus.
 */
#include "simulation/rules/Powers.h"

#include <cstring>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/GeneratedPrototypes.h"
#include "simulation/definitions/PrototypeChecks.h"
#include "simulation/targeting/FrameTargetingOperations.h"
#include "simulation/units/ConfigurationSettings.h"
#include "simulation/lifecycle/UnitFactories.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

// A started spawn: no authority, so it counts down with or without its progress bar.
void StartSpawn(Frame& frame, EntityHandle entity, FixedPoint duration, bool showProgressBar) {
  // The entity may already have a Spawn, so the fields are all written again instead of relying on
  // fresh values. Total and remaining time start equal, which means a full countdown.
  Spawn& spawn = frame.Entities().AddOrGet<Spawn>(entity);
  spawn.SpawnAuthority = EntityHandle::None;
  spawn.TotalTime = duration;
  spawn.RemainingTime = duration;
  spawn.ShowProgressBar = showProgressBar;
  spawn.HideChildren = false;
  spawn.PlayAnimationOnce = false;
  spawn.IgnoreSpawnAnimation = false;
  // A disabled Spawn gets the new times but keeps its state.
  if (!spawn.IsDisabled) spawn.State = showProgressBar ? SpawnState::SpawningProgressBar : SpawnState::SpawningAnimation;
}

}  // namespace

// ---------------------------------------------------------------- settings

const ConfigurationValue* PowerSettingsExtensions::GetConfigurationValue(const PowerSettings& settings,
                                                                         const lockstep::AssetDatabase& assets) {
  // Null stands for both an unset reference and an asset that is not found; the callers then use
  // their fallback values.
  if (!settings.Configuration.IsValid()) return nullptr;
  const auto* configuration = assets.Get<ConfigurationSettings>(settings.Configuration.Id);
  return configuration != nullptr ? &configuration->Value : nullptr;
}

FixedPoint PowerSettingsExtensions::GetCooldown(const PowerSettings& settings, const lockstep::AssetDatabase& assets,
                                                std::int32_t level) {
  FixedPoint cooldown;
  const ConfigurationValue* tree = GetConfigurationValue(settings, assets);
  // A missing tree and a missing key end the same way, with the cooldown stored in the settings
  // themselves.
  if (tree != nullptr && tree->TryGetValue("cardCooldown", level, cooldown)) return cooldown;
  return settings.Cooldown;
}

MercenaryPowerConfig PowerSettingsExtensions::GetMercenaryConfiguration(const PowerSettings& settings,
                                                                        const lockstep::AssetDatabase& assets,
                                                                        std::int32_t level) {
  MercenaryPowerConfig config;
  // Each key that is missing below leaves its field at zero. Without a tree even the PowerSettings
  // reference stays zero, as it is filled in only after that test.
  std::memset(static_cast<void*>(&config), 0, sizeof config);
  const ConfigurationValue* tree = GetConfigurationValue(settings, assets);
  if (tree == nullptr) return config;
  config.PowerSettings = AssetRefPowerSettings{settings.Id};
  FixedPoint fixed;
  if (tree->TryGetValueLoop("cardCooldown", level, fixed)) config.CooldownBase = fixed;
  // The reset and animation times are read at level 1 whatever the card's level; the other values
  // follow the level.
  if (tree->TryGetValue("timeToReset", 1, fixed)) config.TimeToReset = fixed;
  if (tree->TryGetValue("animationTime", 1, fixed)) config.AnimationTime = fixed;
  if (tree->TryGetValue("probability", level, fixed)) config.Probability = fixed;
  std::uint16_t word = 0;
  if (tree->TryGetValue("maxStreak", level, word)) config.MaxStreak = word;
  if (tree->TryGetValue("cost", level, word)) config.Cost = word;
  bool flag = false;
  if (tree->TryGetValue("disabled", level, flag)) config.isDisabled = flag;
  return config;
}

void PowerSettingsExtensions::CreatePower(Frame& frame, const PowerSettings& settings, PlayerIndex player,
                                          FixedVector3 position, std::uint8_t level) {
  PowerBehavior behavior;
  // Cleared first so that the tag and fields have a defined value before Materialize fills them.
  std::memset(static_cast<void*>(&behavior), 0, sizeof behavior);
  MaterializationContext context{};
  settings.Behavior.Materialize(frame, behavior, context);
  behavior.Create(frame, player, position, settings.BuildTime, settings.FadeIn, level);
  // The record is a local, but a group's unit list lives on the frame's heap and would outlast it.
  // It is freed only after Create, which reads the list.
  behavior.Deinitialize(frame);
}

// ---------------------------------------------------------------- PowerBehavior

void RecordMethods<PowerBehavior>::Create(Frame& frame, PlayerIndex player, FixedVector3 position, FixedPoint buildTime,
                                          bool fadeIn, std::uint8_t level) {
  PowerBehavior& self = Self();
  switch (self.Field()) {
    // The tag has just been matched, so the member pointer is used without a null test.
    case PowerBehavior::SPAWN_UNIT:
      self.TrySpawn_Unit()->Spawn(frame, player, position, buildTime, level);
      return;
    case PowerBehavior::SPAWN_UNITS:
      self.TrySpawn_Units()->Spawn(frame, player, position, buildTime, fadeIn, level);
      return;
    default:
      lockstep::Log::Error("Method not implemented");
      return;
  }
}

void RecordMethods<PowerBehavior>::Deinitialize(Frame& frame) {
  PowerBehavior& self = Self();
  // Only the group holds a heap list; the single unit has nothing to free.
  if (self.Field() == PowerBehavior::SPAWN_UNITS) self.Spawn_Units()->Deinitialize(frame);
}

// ---------------------------------------------------------------- single unit

void RecordMethods<PowerBehavior_SpawnUnit>::Spawn(Frame& frame, PlayerIndex player, FixedVector3 position,
                                                   FixedPoint buildTime, std::uint8_t level) const {
  const PowerBehavior_SpawnUnit& self = Self();
  FixedVector3 spawnPosition = position;
  // Asked in every case: the query draws from the frame's generator.
  if (const PathManager* paths = targeting::PathManagerOf(frame); paths != nullptr) {
    PathInstance path{};
    EntityHandle pathEntity = EntityHandle::None;
    FixedVector2 point = paths->GetClosestPathToPosition(frame, FixedVector2{position.X, position.Y}, path, pathEntity,
                                                         false, WaveSubpathType::Random);
    // The paths are stored for player 0's half: the point goes back to the half of the cast.
    if (position.Y.Raw > 0) point.Y = -point.Y;
    // With a path point of (2, -4), a cast at Y 5 puts the unit at (2, 4) and a cast at Y -5 puts
    // it at (2, -4). The height stays that of the cast. Without CenterToPath the point is dropped
    // and the unit appears at the cast position.
    if (self.CenterToPath) spawnPosition = FixedVector3{point.X, point.Y, position.Z};
  }

  const auto* settings = frame.Assets().Get<UnitSettings>(self.UnitSettings);
  // Leaves before the sound and the signal, but after the path query, so the generator has
  // advanced even when no unit is made.
  if (settings == nullptr) {
    lockstep::Log::Error("Power unit settings {0} not found", self.UnitSettings.ToString());
    return;
  }
  const EntityHandle unit =
      CreateUnit(frame, player, spawnPosition, *settings, level, EntityHandle::None, 1, ESpawnerType::Spell);
  if (buildTime > FixedPoint::Zero()) StartSpawn(frame, unit, buildTime, true);
  if (self.HasSfx) {
    const EntityHandle sound = definitions::CreateGenericSound(frame, player, position);
    // The sound is tied to the unit but placed at the cast position, which can differ from the
    // unit's when it was moved to the path.
    frame.Entities().AddOrGet<SfxInfo>(sound).Initialize(self.Sfx, unit, position.X, position.Y);
  }
  // Raised last, so handlers find the unit with its countdown already started.
  frame.Signals().OnSpellUnitSpawned(unit, player);
}

// ---------------------------------------------------------------- group of units

void RecordMethods<PowerBehavior_SpawnUnits>::Spawn(Frame& frame, PlayerIndex player, FixedVector3 position,
                                                    FixedPoint buildTime, bool fadeIn, std::uint8_t level) const {
  const PowerBehavior_SpawnUnits& self = Self();
  auto& store = frame.Entities();
  lockstep::FrameList<SpawnUnitData> units;
  // A list that does not resolve counts as empty: no units and no squad, though the sound below
  // still plays.
  const std::int32_t count = frame.Heap().TryResolve(self.Units, units) ? units.Count() : 0;
  const std::int64_t mirror = player.Index() == 1 ? -1 : 1;
  EntityHandle squad = EntityHandle::None;

  for (std::int32_t j = 0; j < count; ++j) {
    const SpawnUnitData entry = units[j];
    // Only Y is mirrored. A cast at (1, 4) with an offset of (3, 2) gives (4, 6) for player 0 and
    // (4, 2) for player 1.
    const FixedVector3 spawnPosition{position.X + entry.Position.X, position.Y + entry.Position.Y * mirror,
                                     position.Z + entry.Position.Z};
    const auto* settings = frame.Assets().Get<UnitSettings>(entry.UnitSettings);
    if (settings == nullptr) {
      lockstep::Log::Error("Power unit settings {0} not found", entry.UnitSettings.ToString());
      // One bad entry does not stop the rest of the group.
      continue;
    }
    const EntityHandle unit =
        CreateUnit(frame, player, spawnPosition, *settings, level, EntityHandle::None, 1, ESpawnerType::Spell);

    // A build time of 2 and a delay of 1 make this unit wait 3. A delay alone also starts a
    // countdown, even with a build time of 0.
    const FixedPoint spawnTime = entry.HasDelay ? buildTime + entry.Delay : buildTime;
    if (spawnTime > FixedPoint::Zero()) {
      // No progress bar on the single units; in a squad, the squad entity below shows one for the
      // whole group.
      StartSpawn(frame, unit, spawnTime, false);
      if (fadeIn) store.AddOrGet<FadeIn>(unit).Initialize(frame, unit, spawnTime, FixedPoint::Zero());
    }

    if (self.IsSquad) {
      // Created with the first unit that could be made, not with entry 0, so a group whose entries
      // all fail leaves no empty squad behind. Its countdown uses the plain build time, without
      // any unit's delay.
      if (squad == EntityHandle::None) {
        squad = Squad::CreateFor(frame, player, position, unit);
        if (buildTime > FixedPoint::Zero()) {
          StartSpawn(frame, squad, buildTime, true);
          if (fadeIn) store.AddOrGet<FadeIn>(squad).Initialize(frame, squad, buildTime, FixedPoint::Zero());
        }
      }
      // The index is the entry's place in the list, so skipped entries leave gaps in the
      // numbering. The offset is taken from the final position and is therefore already mirrored
      // for player 1.
      Squad::AddMember(frame, squad, j, unit, FixedVector2{spawnPosition.X - position.X, spawnPosition.Y - position.Y});
    }
    // Raised once per unit, after it has joined the squad, so that each one can get the perk
    // bonus.
    frame.Signals().OnSpellUnitSpawned(unit, player);
  }

  if (self.HasSfx) {
    const EntityHandle sound = definitions::CreateGenericSound(frame, player, position);
    // A group has no single unit to tie the sound to, so the sound entity itself is passed.
    store.AddOrGet<SfxInfo>(sound).Initialize(self.Sfx, sound, position.X, position.Y);
  }
}

void RecordMethods<PowerBehavior_SpawnUnits>::Deinitialize(Frame& frame) {
  PowerBehavior_SpawnUnits& self = Self();
  frame.Heap().Free(self.Units);
  // Cleared so that the record no longer refers to the freed list.
  self.Units.Handle = 0;
}

}  // namespace sim

/*
 * Runs the systems found on an object's direct children, and copies the local player's mission
 * counters out of a simulation frame. Awake fills the list that the initialize, update and
 * deinitialize passes walk, so it has to run before them. The mission getters differ only in the
 * frame they pass to MissionsOf.
 */
#include "client/match/IngameSystems.h"

#include <cstdint>

#include "client/match/Entities.h"
#include "platform/engine/Engine.h"

namespace client {

namespace {

// Drops the 16 fractional bits and keeps the low 32 bits of the rest: Raw 0x28000 (2.5) gives 2.
std::uint32_t IntegerPart(lockstep::FixedPoint value) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value.Raw >> 16) & 0xFFFFFFFFu);
}

}  // namespace

void IngameSystems::Awake() {
  // Keeps a repeated Awake from listing a system twice.
  _systems.clear();
  const engine::SceneObject& host = *Owner();
  for (std::size_t i = 0; i < host.ChildCount(); ++i) {
    // Child order becomes call order; grandchildren are not searched, and the pointers are not
    // owned.
    if (auto* system = host.Child(i)->GetComponent<IIngameSystem>()) _systems.push_back(system);
  }
}

void IngameSystems::Initialize(Scene& /*scene*/) {
  for (IIngameSystem* system : _systems) system->OnInitialize();
}

void IngameSystems::Deinitialize() {
  // Same order as initialization, not reversed.
  for (IIngameSystem* system : _systems) system->OnDeinitialize();
}

void IngameSystems::OnUpdate(SceneContext& /*context*/) {
  // Read once, so each system gets the same step.
  const float deltaTime = engine::Engine::Get().GetTime().DeltaTime();
  for (IIngameSystem* system : _systems) system->OnUpdate(deltaTime);
}

namespace Ingame {

backend::EndMatchMissionsData DailyMissionsSystem::GetDailyMissionsData() const {
  return MissionsOf(VeyBehaviour::Frame(), Entities::LocalPlayerEntity);
}

backend::EndMatchMissionsData DailyMissionsSystem::GetDailyMissionsData(const sim::Frame& frame) const {
  return MissionsOf(&frame, Entities::LocalPlayerEntity);
}

backend::EndMatchMissionsData DailyMissionsSystem::MissionsOf(const sim::Frame* frame, lockstep::EntityHandle player) {
  backend::EndMatchMissionsData data{};
  // A null frame, invalid player or absent component yields default data, not an error.
  if (frame == nullptr || !player.IsValid()) return data;
  const auto* missions = frame->Entities().TryGet<sim::DailyMissions>(player);
  if (missions == nullptr) return data;
  data.towers.buildCount = missions->Towers.BuildCount;
  data.towers.upgradeCount = missions->Towers.UpgradeCount;
  data.towers.skillCount = missions->Towers.SkillCount;
  data.spells.castCount = missions->Spells.CastCount;
  data.spells.unitSpawnedCount = missions->Spells.UnitSpawnedCount;
  data.spells.damageDealt = IntegerPart(missions->Spells.DamageDealt);
  data.hero.damageDealt = IntegerPart(missions->Hero.DamageDealt);
  backend::EndMatchMissionsCreepsData creeps{};
  creeps.deathCount = missions->Creeps.DeathCount;
  // Assigned only when the component exists; early returns leave the default.
  data.creeps = creeps;
  return data;
}

}  // namespace Ingame

}  // namespace client

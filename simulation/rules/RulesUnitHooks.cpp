#include "simulation/rules/RulesUnitHooks.h"

#include <algorithm>

#include "simulation/combat/TowerHooks.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/Hooks.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/lifecycle/UnitFactories.h"

namespace sim {

namespace {

std::uint16_t ClampedGold(std::int64_t gold) { return static_cast<std::uint16_t>(std::clamp<std::int64_t>(gold, 0, 65535)); }

// The last player in entity order who is not the owner.
void PayUnitGoldReward(Frame& frame, lockstep::PlayerIndex unitOwner, std::int64_t reward) {
  Player* paid = nullptr;
  frame.Entities().ForEach<Player>([&](lockstep::EntityHandle, Player& player) {
    if (player.PlayerRef != unitOwner) paid = &player;
  });
  if (paid == nullptr) return;
  const std::int64_t bonus = (lockstep::FixedPoint::FromInt(reward) * paid->GoldMultiplier).CeilToInt();
  paid->Gold = ClampedGold(paid->Gold + reward + bonus);
}

void ApplyLivesPenalty(Frame& frame, lockstep::EntityHandle attacker, lockstep::PlayerIndex defender, std::int32_t penalty) {
  frame.Entities().ForEach<Player>([&](lockstep::EntityHandle, Player& player) {
    if (player.PlayerRef != defender) return;
    const std::int32_t lives = player.Lives;
    player.Lives = static_cast<std::uint16_t>(lives - std::clamp(penalty, 0, lives));
    if (lives != 0) player.LastAttacker = attacker;
  });
}

void KilledKillToWinUnit(Frame& frame, lockstep::PlayerIndex playerRef, bool hasPosition, lockstep::FixedVector2 position) {
  frame.Entities().ForEach<Player>([&](lockstep::EntityHandle, Player& player) {
    if (player.PlayerRef != playerRef) return;
    player.KilledKillToWinUnit = true;
    if (hasPosition) player.KillToWinUnitPosition = position;
  });
}

bool IsTower(Frame& frame, lockstep::EntityHandle entity) { return frame.Entities().Has<Tower>(entity); }

lockstep::EntityHandle HolderOf(Frame& frame, lockstep::EntityHandle tower) {
  const Tower* built = frame.Entities().TryGet<Tower>(tower);
  return built != nullptr ? built->Holder : lockstep::EntityHandle::None;
}

lockstep::EntityHandle CreateTower(Frame& frame, lockstep::PlayerIndex owner, lockstep::FixedVector3 position,
                                   AssetRefTowerSettings settings, std::uint8_t level) {
  const TowerSettings* kind = frame.Assets().Get<TowerSettings>(settings);
  if (kind == nullptr) return lockstep::EntityHandle::None;
  const lockstep::EntityHandle tower =
      CreateUnit(frame, owner, position, *kind, level, lockstep::EntityHandle::None, 1, ESpawnerType::None);
  if (frame.Entities().Exists(tower)) frame.Entities().AddOrGet<Tower>(tower).TowerSettings = settings;
  return tower;
}

void StunSoldiers(Frame& frame, lockstep::EntityHandle barrack, bool stun) {
  if (TowerBarrack* own = frame.Entities().TryGet<TowerBarrack>(barrack)) own->StunSoldiers(frame, stun);
}

}  // namespace

void InstallRulesUnitHooks() {
  TowerHooks& towers = InstalledTowerHooks();
  towers.IsTower = &IsTower;
  towers.HolderOf = &HolderOf;
  towers.CreateTower = &CreateTower;
  towers.StunSoldiers = &StunSoldiers;
  MatchStateHooks& state = InstalledMatchStateHooks();
  state.PayUnitGoldReward = &PayUnitGoldReward;
  state.ApplyLivesPenalty = &ApplyLivesPenalty;
  state.KilledKillToWinUnit = &KilledKillToWinUnit;
}

}  // namespace sim

/*
 * Routes simulation signals to the Gameplay singleton and to the Player components. Start-up makes
 * sure the singleton exists and initialises it; the later handlers look it up again on each call
 * and do nothing without it. Gold, lives and kill signals go straight to the players, matched by
 * PlayerRef. With duplicate records for one player, gold reaches just the last in entity order,
 * while lives and kill marks reach every match.
 */
#include "simulation/rules/GameplaySystem.h"

#include <algorithm>
#include <cstdint>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

void GameplaySystem::OnInit(Frame& frame) {
  OnMapChanged(frame, lockstep::AssetId{});
  // A map may already carry the singleton; otherwise it is created zeroed.
  if (Gameplay::Instance(frame) == nullptr) {
    const EntityHandle entity = frame.Entities().Create();
    frame.Entities().Add<Gameplay>(entity);
  }
  Gameplay* gameplay = Gameplay::Instance(frame);
  if (gameplay == nullptr) {
    lockstep::Log::Error("Gameplay not found");
    return;
  }
  gameplay->Initialize(frame);
}

void GameplaySystem::Update(Frame& frame) {
  if (Gameplay* gameplay = Gameplay::Instance(frame)) gameplay->Update(frame);
}

void GameplaySystem::OnMapChanged(Frame&, lockstep::AssetId) {}

void GameplaySystem::OnPlayerDataSet(Frame& frame, PlayerIndex player) {
  if (Gameplay* gameplay = Gameplay::Instance(frame)) gameplay->PlayerDataSet(frame, player);
}

namespace {

// The last player in entity order the test accepts; none when it accepts none.
template <typename Accepts>
Player* LastPlayer(Frame& frame, Accepts accepts) {
  Player* found = nullptr;
  frame.Entities().ForEach<Player>([&](EntityHandle, Player& component) {
    if (accepts(component)) found = &component;
  });
  return found;
}

}  // namespace

void GameplaySystem::AddPlayerGold(Frame& frame, PlayerIndex player, std::int32_t gold) {
  if (Player* paid = LastPlayer(frame, [&](const Player& component) { return component.PlayerRef == player; })) {
    paid->AddGold(gold);
  }
}

void GameplaySystem::PayUnitGoldReward(Frame& frame, PlayerIndex unitOwner, std::int32_t reward) {
  Player* paid = LastPlayer(frame, [&](const Player& component) { return component.PlayerRef != unitOwner; });
  if (paid == nullptr) return;
  // GoldMultiplier is an extra share on top of the reward, rounded up: a reward of 10 at 0.25
  // gives 2.5, so a bonus of 3 and 13 gold in all. At 0 the plain reward is paid.
  const std::int64_t bonus = (lockstep::FixedPoint::FromInt(reward) * paid->GoldMultiplier).CeilToInt();
  paid->AddGold(std::int64_t{reward} + bonus);
}

void GameplaySystem::ApplyLivesPenalty(Frame& frame, EntityHandle attacker, PlayerIndex defender, std::int32_t penalty) {
  frame.Entities().ForEach<Player>([&](EntityHandle, Player& player) {
    if (player.PlayerRef != defender) return;
    const std::int32_t lives = player.Lives;
    // The clamp keeps the subtraction in range: 3 lives and a penalty of 5 leave 0, and a negative
    // penalty takes nothing.
    player.Lives = static_cast<std::uint16_t>(lives - std::clamp(penalty, 0, lives));
    // A player already at 0 keeps the attacker recorded before, so later hits cannot replace the
    // one that took the last life.
    if (lives != 0) player.LastAttacker = attacker;
  });
}

void GameplaySystem::KilledKillToWinUnit(Frame& frame, PlayerIndex playerRef, lockstep::FrameBool hasPosition,
                                         lockstep::FixedVector2 position) {
  frame.Entities().ForEach<Player>([&](EntityHandle, Player& player) {
    if (player.PlayerRef != playerRef) return;
    player.KilledKillToWinUnit = true;
    if (hasPosition) player.KillToWinUnitPosition = position;
  });
}

}  // namespace sim

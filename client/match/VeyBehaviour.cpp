/*
 * Finds the running match anew on each call: the default runner, its session, the predicted frame,
 * then entities or singletons in it. Nothing is cached here, and a missing link ends the lookup
 * with null, false or no entity, so callers have to test the result.
 */
#include "client/match/VeyBehaviour.h"

#include <cstdint>
#include <limits>

#include "client/match/Entities.h"
#include "client/match/PlayerManager.h"
#include "platform/lockstep/SessionRunner.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/WaveManagerMethods.h"

namespace client {

lockstep::RunningSession* SimulationUtils::Game() {
  const lockstep::SessionRunnerBase* runner = lockstep::SessionRunnerBase::Default();
  return runner == nullptr ? nullptr : runner->Session();
}

const sim::Frame* SimulationUtils::Frame() {
  const lockstep::RunningSession* session = Game();
  return session == nullptr ? nullptr : session->PredictedFrame<const sim::Frame>();
}

lockstep::EntityHandle SimulationUtils::GetClosestHolder(lockstep::FixedVector2 position) {
  const sim::Frame* frame = Frame();
  return frame == nullptr ? lockstep::EntityHandle::None : GetClosestHolder(*frame, position);
}

lockstep::EntityHandle SimulationUtils::GetClosestHolder(const sim::Frame& frame, lockstep::FixedVector2 position) {
  // Starts at the largest value and is replaced only by a strictly smaller one: with raw distances
  // 900, 400 and 400, the second holder is kept.
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  lockstep::EntityHandle closest = lockstep::EntityHandle::None;
  frame.Entities().ForEach<sim::TowerHolder, sim::VeyTransform>(
      [&](lockstep::EntityHandle entity, const sim::TowerHolder&, const sim::VeyTransform& transform) {
        // Squared distances sort like plain ones, so no root is needed. The holder's height is
        // left out.
        const std::int64_t distance = lockstep::DistanceSquared(position, {transform.Position.X, transform.Position.Y}).Raw;
        if (distance < best) {
          best = distance;
          closest = entity;
        }
      });
  return closest;
}

bool VeyBehaviour::IsLocal() {
  const lockstep::SessionRunnerBase* runner = lockstep::SessionRunnerBase::Default();
  return runner != nullptr && runner->Mode() == lockstep::GameMode::Local;
}

bool VeyBehaviour::IsLocalPlayerReady() { return Frame() != nullptr && Entities::LocalPlayerEntity.IsValid(); }

bool VeyBehaviour::HasGameStarted() {
  // The readiness test comes first, so the opponent is looked up only once a frame and the local
  // player's entity are there.
  return IsLocalPlayerReady() && PlayerManager::ExistsPlayer(PlayerRefExtensions::Opponent(Entities::LocalPlayer));
}

const sim::Gameplay* VeyBehaviour::GetGameplay() {
  const sim::Frame* frame = Frame();
  return frame == nullptr ? nullptr : sim::Gameplay::Instance(*frame);
}

std::optional<sim::WaveManager> VeyBehaviour::GetWaveManager() {
  const sim::Frame* frame = Frame();
  const sim::WaveManager* manager = frame == nullptr ? nullptr : sim::WaveManager::Instance(*frame);
  if (manager == nullptr) return std::nullopt;
  // Copied out of the frame, so the caller's value does not change with the match; GetGameplay
  // passes on a pointer instead.
  return *manager;
}

}  // namespace client

#pragma once

#include <optional>

#include "platform/engine/Object.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/RunningSession.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"

namespace client {

// The match as code that is no scene script reads it: the default session runner (the runner of
// the match that is playing) and its session's predicted frame. Read-only: the client changes the
// match only by the players' commands.
class SimulationUtils {
 public:
  // The default runner's session; none without a runner or before its session is built.
  [[nodiscard]] static lockstep::RunningSession* Game();
  // The session's predicted frame; none without a runner, without its session or once it was shut
  // down.
  [[nodiscard]] static const sim::Frame* Frame();
  // The tower holder (VeyTransform and TowerHolder, of either player) nearest to `position` in the
  // plane, the earlier in entity order on a tie; none without a frame or a holder.
  [[nodiscard]] static lockstep::EntityHandle GetClosestHolder(lockstep::FixedVector2 position);
  [[nodiscard]] static lockstep::EntityHandle GetClosestHolder(const sim::Frame& frame, lockstep::FixedVector2 position);
};

// Base of the scene scripts that look at the running match (HUD views, view systems, selection,
// input, sound, triggers). All of it reads the default runner, as SimulationUtils does.
class VeyBehaviour : public engine::Component {
 public:
  [[nodiscard]] static const sim::Frame* Frame() { return SimulationUtils::Frame(); }
  [[nodiscard]] static lockstep::RunningSession* Session() { return SimulationUtils::Game(); }
  // The default runner plays a match without a room (bot, tutorial, local event match); false
  // without a runner.
  [[nodiscard]] static bool IsLocal();
  // There is a frame, and this client's Player entity is known (Entities::LocalPlayerEntity).
  [[nodiscard]] static bool IsLocalPlayerReady();
  // The local player is ready and the opponent's Player exists in the frame.
  [[nodiscard]] static bool HasGameStarted();
  // The frame's Gameplay singleton; none without a frame or before the rules made it.
  [[nodiscard]] static const sim::Gameplay* GetGameplay();
  // A copy of the frame's WaveManager singleton; none without a frame or before the rules made it.
  [[nodiscard]] static std::optional<sim::WaveManager> GetWaveManager();
  [[nodiscard]] static lockstep::EntityHandle GetClosestHolder(lockstep::FixedVector2 position) {
    return SimulationUtils::GetClosestHolder(position);
  }
};

}  // namespace client

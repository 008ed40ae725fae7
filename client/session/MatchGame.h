#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "client/match/MatchCommands.h"
#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/Command.h"
#include "platform/lockstep/EventDispatcher.h"
#include "platform/lockstep/Session.h"
#include "platform/lockstep/SessionRunner.h"
#include "simulation/core/Frame.h"
#include "simulation/core/MatchSimulation.h"
#include "simulation/core/RuntimeConfig.h"
#include "simulation/core/RuntimePlayer.h"
#include "simulation/definitions/EntityPrototypes.h"

namespace client {

// The match as the client's session runner plays it: the simulation's frames in a context of
// their own, with the stage's map loaded into every new frame, and the simulation's events handed
// to the client's event dispatcher after every update.
class MatchGame {
 public:
  using Frame = sim::Frame;
  using Config = sim::RuntimeConfig;

  // The map is the configuration's, looked up in `assets`, which must outlive the game. A
  // configuration may come from a peer: throws std::invalid_argument when its map is no map asset.
  MatchGame(const Config& config, std::int32_t updateRate, const lockstep::AssetDatabase& assets,
            lockstep::EventDispatcher& events = lockstep::EventDispatcher::Default());
  MatchGame(const MatchGame&) = delete;
  MatchGame& operator=(const MatchGame&) = delete;

  // Games on the client's simulation assets (SimulationAssets::Get), stepped `updateRate` times a
  // second; the factory throws std::invalid_argument while no assets are installed.
  [[nodiscard]] static std::function<std::unique_ptr<MatchGame>(const Config&)> Factory(std::int32_t updateRate);

  [[nodiscard]] std::unique_ptr<Frame> CreateFrame() const;
  void Step(Frame& frame, std::span<const lockstep::PlayerTickInput> inputs, bool verified) const {
    simulation_.Step(frame, inputs, verified);
  }
  void Restep(Frame& frame, std::span<const lockstep::PlayerTickInput> inputs) const { simulation_.Restep(frame, inputs); }
  [[nodiscard]] std::vector<std::uint8_t> Snapshot(const Frame& frame) const { return simulation_.Snapshot(frame); }
  [[nodiscard]] std::uint64_t Checksum(std::span<const std::uint8_t> snapshot) const { return simulation_.Checksum(snapshot); }
  [[nodiscard]] std::uint64_t FrameChecksum(const Frame& frame) const { return simulation_.FrameChecksum(frame); }
  [[nodiscard]] std::int32_t TickOf(const Frame& frame) const { return frame.Number(); }
  [[nodiscard]] bool CanPromote(const Frame& frame) const { return simulation_.CanPromote(frame); }
  void Promote(std::int32_t tick) const { simulation_.Promote(tick); }
  // Throws sim::SnapshotRefused for bytes that are no frame of this match.
  void Restore(Frame& frame, std::span<const std::uint8_t> snapshot) const { simulation_.Restore(frame, snapshot); }

  // The room's configuration bytes (RuntimeConfig::ToByteArray); none for bytes that do not hold
  // exactly one configuration (logged).
  [[nodiscard]] static std::optional<Config> DecodeConfig(std::span<const std::uint8_t> bytes);
  // The update's events to the dispatcher's subscribers; ticks up to the verified one are final.
  void Dispatch(const lockstep::Session<MatchGame>& session) { events_->Dispatch(context_.Events(), session.VerifiedTick()); }

  [[nodiscard]] const sim::SimulationContext& Context() const { return context_; }
  [[nodiscard]] const sim::MapAsset& Map() const { return *map_; }

 private:
  sim::SimulationContext context_;
  sim::MatchSimulation simulation_;
  const sim::MapAsset* map_;
  lockstep::EventDispatcher* events_;
};

using MatchRunner = lockstep::SessionRunner<MatchGame>;

// A player's data as the session sends it (SendPlayerData).
[[nodiscard]] std::vector<std::uint8_t> PlayerDataBytes(const sim::RuntimePlayer& player);

}  // namespace client

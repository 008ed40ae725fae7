#pragma once

// The sample stage played by the default session runner, for the in-match client's tests: what
// VeyBehaviour and the views read. (The application's own match game lives in a layer above.)

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "client/match/Entities.h"
#include "platform/engine/Math.h"
#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/EventDispatcher.h"
#include "platform/lockstep/Command.h"
#include "platform/lockstep/RunningSession.h"
#include "platform/lockstep/SessionRunner.h"
#include "platform/lockstep/Transport.h"
#include "simulation/core/Commands.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/targeting/FrameTargetingOperations.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/tools/battle/SampleMatch.h"

namespace matchtest {

// The middle of every segment of the frame's paths, in simulation space, path by path.
inline std::vector<engine::Vector2> PathMidpoints(const sim::Frame& frame) {
  std::vector<engine::Vector2> midpoints;
  const sim::PathManager* paths = sim::targeting::PathManagerOf(frame);
  lockstep::FrameListView<lockstep::EntityHandle> list;
  if (paths == nullptr || !frame.Heap().TryView(paths->Paths, list)) return midpoints;
  for (const lockstep::EntityHandle path : list) {
    const auto* instance = frame.Entities().TryGet<sim::PathInstance>(path);
    lockstep::FrameListView<lockstep::EntityHandle> nodes;
    if (instance == nullptr || !frame.Heap().TryView(instance->PathNodes, nodes)) continue;
    for (std::int32_t k = 0; k + 1 < nodes.Count(); ++k) {
      const auto a = frame.Entities().Get<sim::VeyTransform>(nodes[k]).Position;
      const auto b = frame.Entities().Get<sim::VeyTransform>(nodes[k + 1]).Position;
      midpoints.push_back({(a.X.ToFloat() + b.X.ToFloat()) / 2, (a.Y.ToFloat() + b.Y.ToFloat()) / 2});
    }
  }
  return midpoints;
}

// The battle runner's game as a session runner plays it.
class SampleGame : public battle::RunnerGame {
 public:
  using Config = sim::RuntimeConfig;
  struct SentCommand {
    std::int32_t Player = 0;
    std::unique_ptr<lockstep::PlayerCommand> Command;
  };
  SampleGame(const sim::SimulationContext& context, const sim::MapAsset& map) : RunnerGame(context, map), context_(&context) {
    sim::DeterministicCommandSetup::AddCommandFactoriesUser(factory_, Config{}, lockstep::AssetId{});
  }
  static std::optional<Config> DecodeConfig(std::span<const std::uint8_t> /*bytes*/) { return std::nullopt; }
  // The match's events to the default dispatcher's subscribers, as the application's game does.
  void Dispatch(const lockstep::Session<SampleGame>& session) { lockstep::EventDispatcher::Default().Dispatch(context_->Events(), session.VerifiedTick()); }
  // Every command of a verified tick, decoded, in the order stepped.
  void Step(Frame& frame, std::span<const lockstep::PlayerTickInput> inputs, bool verified) {
    for (std::size_t player = 0; verified && player < inputs.size(); ++player) {
      if (inputs[player].Command.empty()) continue;
      auto stream = lockstep::BitStream::Reader(inputs[player].Command);
      sent_.push_back({static_cast<std::int32_t>(player), factory_.ReadCommand(stream)});
    }
    RunnerGame::Step(frame, inputs, verified);
  }
  [[nodiscard]] const std::vector<SentCommand>& Sent() const { return sent_; }

 private:
  const sim::SimulationContext* context_;
  lockstep::CommandFactory factory_;
  std::vector<SentCommand> sent_;
};
using SampleRunner = lockstep::SessionRunner<SampleGame>;

// Two peers of the sample stage over an in-process link, each sent its own player's part of the
// script; this side plays player 1 and its session is the running one.
struct PeerMatch {
  explicit PeerMatch(battle::MatchInputs script)
      : setup(battle::testing::Sample()),
        inputs(std::move(script)),
        match(setup.Config, sim::SystemSetup::CreateSystems(), 60, &battle::testing::Content()),
        game(match, *setup.Map),
        otherGame(match, *setup.Map),
        link(0, 0, 1),
        session(battle::RunnerSession::Peer(game, lockstep::SessionConfig{60, 2, 0, 0}, 1, link.Endpoint(1))),
        other(battle::RunnerSession::Peer(otherGame, lockstep::SessionConfig{60, 2, 0, 0}, 0, link.Endpoint(0))),
        running(session) {}
  // One tick on both peers.
  void Step() {
    const std::int32_t tick = session.PredictedTick() + 1;
    inputs.Feed(session, tick, 1);
    inputs.Feed(other, tick, 0);
    session.Step();
    other.Step();
  }

  battle::StageSetup setup;
  battle::MatchInputs inputs;
  sim::SimulationContext match;
  battle::RunnerGame game;
  battle::RunnerGame otherGame;
  lockstep::InProcessLink link;
  battle::RunnerSession session;
  battle::RunnerSession other;
  lockstep::RunningSessionOf<battle::RunnerGame> running;
};

class SampleRunnerFixture : public enginetest::EngineFixture {
 protected:
  SampleRunnerFixture()
      : setup_(battle::testing::Sample()),
        inputs_(battle::DefaultScript()),
        match_(setup_.Config, sim::SystemSetup::CreateSystems(), 60, &battle::testing::Content()) {}
  // The same stage with its runtime configuration edited first (an in-game event, say).
  explicit SampleRunnerFixture(const std::function<void(sim::RuntimeConfig&)>& edit)
      : setup_(Edited(edit)),
        inputs_(battle::DefaultScript()),
        match_(setup_.Config, sim::SystemSetup::CreateSystems(), 60, &battle::testing::Content()) {}
  ~SampleRunnerFixture() override {
    lockstep::SessionRunnerBase::ShutdownAll();
    lockstep::SessionRunnerBase::DestroyShutDown();
    client::Entities::LocalPlayer = -1;
    client::Entities::LocalPlayerEntity = lockstep::EntityHandle::None;
  }

  // Starts the default runner: a local session of both players, stepped only by Ticks. Player p's
  // data goes with the input of tick dataTicks[p] (0: never), the default script's commands with
  // theirs.
  SampleRunner& StartRunner(std::array<std::int32_t, 2> dataTicks = {1, 1}) {
    SampleRunner::StartParameters parameters;
    parameters.RuntimeConfig = std::make_shared<sim::RuntimeConfig>(setup_.Config);
    parameters.Mode = lockstep::GameMode::Local;
    parameters.PlayerCount = 2;
    parameters.LocalPlayerCount = 2;
    SampleRunner& runner = SampleRunner::Start(std::move(parameters), "match", [this](const sim::RuntimeConfig&) {
      return std::make_unique<SampleGame>(match_, *setup_.Map);
    });
    runner.SetSelfStepping(false);
    runner.BeforeStep = [this, dataTicks](lockstep::SessionRunnerBase& r, std::int32_t tick) {
      for (std::int32_t player = 0; player < 2; ++player) {
        if (tick == dataTicks[static_cast<std::size_t>(player)]) r.SendPlayerData(player, *inputs_.PlayerDataAt(1, player));
        if (const auto command = inputs_.CommandAt(tick, player); !command.empty()) r.SendCommand(player, command);
      }
    };
    runner_ = &runner;
    return runner;
  }
  void Ticks(std::int32_t ticks) { runner_->StepSeconds(ticks / 60.0); }
  // The predicted frame as the session hands it out.
  [[nodiscard]] const sim::Frame& Frame() const { return runner_->GameSession()->PredictedFrame(); }
  // What the entity view updater does once the player's Player entity exists.
  void SetLocalPlayer(std::int32_t index) {
    client::Entities::LocalPlayer = index;
    client::Entities::LocalPlayerEntity = sim::rules::FindPlayerEntity(Frame(), lockstep::PlayerIndex::FromIndex(index));
  }

  // The edit that switches the coin-farm event on (or leaves the stage as it is).
  static std::function<void(sim::RuntimeConfig&)> CoinFarm(bool on) {
    return [on](sim::RuntimeConfig& config) {
      if (on) config.InGameEventType = static_cast<std::uint8_t>(sim::EInGameEvent::COINFARM);
    };
  }
  static battle::StageSetup Edited(const std::function<void(sim::RuntimeConfig&)>& edit) {
    battle::StageSetup setup = battle::testing::Sample();
    edit(setup.Config);
    return setup;
  }

  battle::StageSetup setup_;
  battle::MatchInputs inputs_;
  sim::SimulationContext match_;
  SampleRunner* runner_ = nullptr;
};

}  // namespace matchtest

// The sample match played by two peers with the HUD controller up on each (argument 1): after
// every step it looks at its peer's session as the client's frame loop does, once per engine
// frame. Beside it the same match without the HUD (argument 0, the baseline). The counters are
// the sessions' catch-up steps and frame copies per 1,000 ticks: a controller that read the
// verified frame all match long would force a catch-up at every promotion. Player 1 emotes every
// half second, so that peer 0 predicts all match long.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "client/match/Entities.h"
#include "client/session/GameUI.h"
#include "client/shell/Scene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/lockstep/RunningSession.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/core/Commands.h"
#include "tools/battle/MatchRunner.h"

namespace {

class HudScene final : public client::Scene {
 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

struct Sample {
  sim::authoring::ContentLoadResult Content = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  battle::StageSetup Setup;
  Sample() { (void)battle::ResolveStage(Content.Assets, "sample", 1, Setup); }
};

battle::Script BusyScript(std::int32_t ticks) {
  battle::Script script = battle::DefaultScript();
  for (std::int32_t tick = 30; tick <= ticks; tick += 30) {
    auto emote = std::make_unique<sim::UseEmoteCommand>();
    emote->EmoteIndex = static_cast<std::uint8_t>(tick / 30 % 8);
    script.Entries.push_back({tick, 1, "UseEmote", std::move(emote), "{\"command\":\"UseEmote\"}"});
  }
  return script;
}

void BM_PeerMatchWithHud(benchmark::State& state) {
  static const Sample sample;
  if (!sample.Content.Ok() || sample.Setup.Map == nullptr) {
    state.SkipWithError("the sample content does not load");
    return;
  }
  const bool hud = state.range(0) != 0;
  const std::int32_t ticks = battle::PlayLocal(sample.Setup, sample.Content.Assets, battle::MatchInputs(BusyScript(20000)), 20000).Ticks;
  const battle::MatchInputs inputs(BusyScript(ticks));

  engine::ManualClock clock;
  engine::Engine world(clock);
  client::RegisterGameUIComponents();
  HudScene* scene = world.CreateObject("Scene")->AddComponent<HudScene>();
  std::int64_t catchUpSteps = 0;
  std::int64_t frameCopies = 0;
  std::int64_t endsSeen = 0;
  for (auto _ : state) {
    std::array<client::GameUI*, 2> controllers{};
    if (hud) {
      for (auto& controller : controllers) {
        controller = world.CreateObject("GameUI")->AddComponent<client::GameUI>();
        controller->Initialize(*scene);
      }
    }
    battle::PeerOptions options;
    if (hud) {
      options.AfterStep = [&controllers](std::int32_t side, battle::RunnerSession& session) {
        lockstep::RunningSessionOf<battle::RunnerGame> running(session);
        client::SceneContext context;
        context.Session = &running;
        client::Entities::LocalPlayer = side;
        controllers[static_cast<std::size_t>(side)]->OnUpdate(context);
      };
    }
    const battle::PeerRun run = battle::PlayPeers(sample.Setup, sample.Content.Assets, inputs, ticks, {}, false, options);
    catchUpSteps += run.CatchUpSteps[0] + run.CatchUpSteps[1];
    frameCopies += run.FrameCopies[0] + run.FrameCopies[1];
    for (client::GameUI* controller : controllers) {
      if (controller == nullptr) continue;
      endsSeen += controller->EndHandled() ? 1 : 0;
      controller->Deinitialize();
      world.Destroy(controller->Owner());
    }
  }
  client::Entities::LocalPlayer = -1;
  const double perThousand = 1000.0 / (static_cast<double>(ticks) * 2 * static_cast<double>(state.iterations()));
  state.counters["catch_up_steps_per_1000_ticks"] = static_cast<double>(catchUpSteps) * perThousand;
  state.counters["frame_copies_per_1000_ticks"] = static_cast<double>(frameCopies) * perThousand;
  // Both controllers handled the verified end in every match (2 with the HUD, 0 without).
  state.counters["ends_handled_per_match"] = static_cast<double>(endsSeen) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PeerMatchWithHud)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

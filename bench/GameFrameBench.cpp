// One frame of the application object with its 21 services and a current scene of 100 updatable
// scene components, beside a bare engine frame over the same objects; allocations per frame are
// counted after a warm-up.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "bench/BenchScene.h"
#include "bench/FrameAllocations.h"
#include "client/app/Game.h"
#include "client/app/RemoteConfig.h"
#include "client/app/Services.h"
#include "client/app/StandIns.h"
#include "client/session/MatchManager.h"
#include "client/session/StagesManager.h"
#include "client/shell/Scene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace {

using benchsupport::BenchScene;

// Does next to nothing per update, so a measured frame shows the cost of reaching 100 components
// rather than of their work.
class Counter : public engine::Component, public client::IUpdatableSceneComponent {
 public:
  int updates = 0;
  void Initialize(client::Scene&) override {}
  void Deinitialize() override {}
  void OnUpdate(client::SceneContext&) override { ++updates; }
};

struct GameWorld {
  // Declared before the engine, which is constructed on it: members are built in this order and
  // destroyed in reverse, so the clock outlives the engine.
  engine::ManualClock clock;
  std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>(clock);
  engine::Ref<client::Game> game;

  explicit GameWorld(bool withGame) {
    // No remote configuration answers here: a refused local port.
    client::RemoteConfig::URL_BASE() = "http://127.0.0.1:9";
    engine::SceneObject* root = engine->CreateObject("Scene");
    root->AddComponent<BenchScene>();
    for (int i = 0; i < 100; ++i) root->CreateChild("Part" + std::to_string(i))->AddComponent<Counter>();
    engine->CreateObject("StagesManager")->AddComponent<client::StagesManager>();
    engine->CreateObject("MatchManager")->AddComponent<client::MatchManager>();
    // The bare world ends here with the same scene and managers; `game` stays empty, which the
    // destructor checks.
    if (!withGame) return;
    // Game's static state outlives a world, and one process builds several, so each game starts
    // from reset statics.
    client::Game::ResetStatics();
    game = engine->CreateObject("Game")->AddComponent<client::Game>();
    // Start-up may span frames: it gets at most 30, half a second on the manual clock, and stops
    // early once started.
    for (int i = 0; i < 30 && !game->Started(); ++i) Frame();
    if (!game->Started() || client::Game::Services()->Count() != 21) throw std::logic_error("Game did not start with 21 services");
    if (client::Game::CurrentScene() == nullptr || client::Game::CurrentScene()->UpdatableComponents().size() != 100) {
      throw std::logic_error("the scene must hold 100 updatable components");
    }
  }
  ~GameWorld() {
    // The order matters: a frame runs between destroying the game and resetting the statics, so
    // teardown work done in that frame still finds them.
    if (game) engine->Destroy(game->Owner());
    Frame();
    client::Game::ResetStatics();
    engine::Logger::SetFilter(engine::LogType::Exception);
  }
  void Frame() {
    // Time moves by a fixed 1/60 s a frame, however long the frame really takes, so runs see the
    // same clock steps.
    clock.Advance(1.0 / 60.0);
    engine->RunFrame();
  }
};

void Measure(benchmark::State& state, bool withGame) {
  GameWorld world(withGame);
  // These 120 frames, two seconds of engine time, pass before MeasureFrames takes its first
  // allocation count, which leaves construction and early growth out of the figure.
  for (int i = 0; i < 120; ++i) world.Frame();  // warm-up
  bench::MeasureFrames(state, [&] { world.Frame(); });
  state.counters["services"] = withGame ? static_cast<double>(client::Game::Services()->Count()) : 0;
}

void GameFrame21Services100SceneComponents(benchmark::State& state) { Measure(state, true); }
void BareEngineFrameSameObjects(benchmark::State& state) { Measure(state, false); }
BENCHMARK(GameFrame21Services100SceneComponents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareEngineFrameSameObjects)->Unit(benchmark::kMicrosecond);

}  // namespace

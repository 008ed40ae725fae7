#pragma once

// The board screen tests' fixtures: the sample stage document with the match's views over a
// headless 540 x 960 presenter, and the bot match the default session runner plays under it.

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>
#include <nlohmann/json.hpp>

#include "client/match/CameraSystem.h"
#include "client/match/EntityUtils.h"
#include "client/match/LineDrawerScript.h"
#include "client/match/QuickMenu.h"
#include "client/match/QuickMenuSystem.h"
#include "tools/battle/PlayerData.h"
#include "client/match/UICard.h"
#include "client/match/PathClientManager.h"
#include "client/match/EmotesManager.h"
#include "client/match/UIEmotesView.h"
#include "client/match/UICardManager.h"
#include "client/match/QuickMenuActionState.h"
#include "client/match/VeyBehaviour.h"
#include "client/match/Entities.h"
#include "client/ui/LoadingView.h"
#include "client/match/InMatchComponents.h"
#include "client/match/ViewLooks.h"
#include "client/shell/MainCamera.h"
#include "client/shell/Scene.h"
#include "client/shell/ShellComponents.h"
#include "client/ui/LoadingView.h"
#include "client/ui/UiArt.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Material.h"
#include "platform/engine/Presenter.h"
#include "platform/engine/UiDriver.h"
#include "platform/engine/UiScript.h"
#include "platform/engine/ui/Elements.h"
#include "platform/lockstep/RunningSession.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Extensions.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/match/SystemSetup.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/client/match/SampleRunnerFixture.h"
#include "tests/tools/battle/SampleMatch.h"

namespace boardtest {

namespace fs = std::filesystem;
using client::Entities;

class StageScene final : public client::Scene {
 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

// The application object's part in a frame: the scene framework's update and late update of the
// stage scene, over the default session.
class SceneUpdates final : public engine::Component {
 public:
  client::Scene* scene = nullptr;

 protected:
  void Update() override {
    context_.Session = lockstep::RunningSession::Default();
    scene->OnUpdate_Internal(context_);
  }
  void LateUpdate() override { scene->OnLateUpdate_Internal(context_); }

 private:
  client::SceneContext context_;
};

// The sample stage document (its placed holder views, the view updater and the board: camera,
// bounds and camera system) and the match's views, made from the content's view prefabs, drawn by
// a headless 540 x 960 presenter. Each driver frame
// closes one tick of the session the test plays, then runs one engine frame.
class BoardScreenTest : public enginetest::EngineFixture {
 protected:
  BoardScreenTest() : presenter_(540, 960, false), driver_(engine, clock) {
    client::RegisterShellComponents();
    client::RegisterInMatchComponents();
    engine.SetPresenter(&presenter_);
    const fs::path content(BATTLE_CONTENT_DIR);
    client::ViewLooks::Global().Clear();
    client::ViewLooks::Global().Load(engine::ReadJsonFile(content / "settings/ViewLooks.asset"));
    // Wrappers kept from an earlier test carry that test's looks.
    client::ViewAssets::Reset();
    // The stand-in colours of the clips, as the application loads them.
    client::LoadUiArt(engine::ReadJsonFile(content / "settings/ui-art.asset"));
    for (const auto& file : fs::directory_iterator(content / "prefabs" / "views")) {
      prefabs_.AddFile("views/" + file.path().stem().string(), file.path());
    }
    Entities::Templates() = Entities::TemplatesFrom(battle::testing::Content(), prefabs_);
    nlohmann::json stage = engine::ReadJsonFile(content / "scenes/app/stages/sample.scene");
    MatchClientPartsOf(stage);
    engine::ComponentRegistry::Global().BuildScene(stage, *engine.Scenes().ActiveScene());
    // The event system of the match's interface scene, which the application loads beside the
    // stage: it takes the taps on screen-drawn buttons. (The HUD controller and its pieces are the
    // session layer's; the tests here make the pieces they show.)
    nlohmann::json hud = engine::ReadJsonFile(content / "scenes/app/GameScene.scene");
    nlohmann::json events = nlohmann::json::array();
    for (const nlohmann::json& root : hud["roots"]) {
      if (root.value("name", "") == "EventSystem") events.push_back(root);
    }
    engine::ComponentRegistry::Global().BuildScene({{"roots", events}}, *engine.Scenes().ActiveScene());
    scene_ = engine.FindObjectOfType<StageScene>();
    entities_ = engine.FindObjectOfType<Entities>(true);
    engine.CreateObject("Game")->AddComponent<SceneUpdates>()->scene = scene_;
    driver_.SetFrameStep([this] {
      if (tick_) tick_();
      clock.Advance(engine::UiDriver::FrameSeconds);
      engine.RunFrame();
    });
  }
  // The stage document as the match client sees it: the session layer's parts (the scene root's
  // start flow, the local runner, the map's name) are left out, the root is a plain stage scene.
  static void MatchClientPartsOf(nlohmann::json& node) {
    auto& registry = engine::ComponentRegistry::Global();
    if (registry.Find("BoardStageScene") == nullptr) registry.Register<StageScene>("BoardStageScene");
    if (node.contains("roots")) {
      for (nlohmann::json& root : node["roots"]) MatchClientPartsOf(root);
      return;
    }
    if (node.contains("components")) {
      nlohmann::json kept = nlohmann::json::array();
      for (const nlohmann::json& c : node["components"]) {
        const std::string type = c.value("type", "");
        if (type == "GameScene") {
          kept.push_back({{"type", "BoardStageScene"}});
        } else if (registry.Find(type) != nullptr) {
          kept.push_back(c);
        }
      }
      node["components"] = kept;
    }
    if (node.contains("children")) {
      for (nlohmann::json& child : node["children"]) MatchClientPartsOf(child);
    }
  }

  // The stage scene initialised and turned active, as the application starts it.
  void StartScene() {
    engine.Routines().Start(scene_, scene_->Initialize());
    for (int i = 0; i < 10 && scene_->State() != client::Scene::EState::Initialized; ++i) Step();
    ASSERT_EQ(scene_->State(), client::Scene::EState::Initialized);
    scene_->Activate();
  }
  ~BoardScreenTest() override {
    if (scene_->State() != client::Scene::EState::None) scene_->Deinitialize();
    Entities::Templates() = nullptr;
    Entities::LocalPlayer = -1;
    Entities::LocalPlayerEntity = lockstep::EntityHandle::None;
    client::ViewLooks::Global().Clear();
    client::ViewAssets::Reset();
    engine::SpriteLibrary::Global().Clear();
    engine::MaterialLibrary::Global().Clear();
    engine.SetPresenter(nullptr);
  }

  // The script's steps (the scene started first if it is not), its screenshots under the test
  // output's board folder; every step passes.
  void RunScript(const std::string& steps) {
    if (scene_->State() == client::Scene::EState::None) StartScene();
    const engine::UiScriptReport report = engine::UiScript::Parse(std::string_view(steps)).Run(driver_, ShotsFolder());
    ASSERT_EQ(report.exitStatus, 0) << report.ToJson().dump(1);
  }
  // Under the test output folder.
  std::string shotsFolder_ = "board";
  [[nodiscard]] fs::path ShotsFolder() const { return fs::path(BATTLE_TEST_OUTPUT_DIR) / shotsFolder_; }
  // The picture's colour at a world point, through the main camera.
  engine::Presenter::Pixel At(engine::Vector3 world) const {
    const engine::Vector3 screen = client::CameraSystem::GetCamera()->WorldToScreenPoint(world);
    return presenter_.ReadPixel({screen.x, screen.y});
  }
  // The clips of that name on active objects: where each stands, and whether it is seen (tinted
  // at all).
  struct ShownClip {
    engine::Vector3 at;
    bool seen;
  };
  std::vector<ShownClip> Shown(const std::string& clip) const {
    std::vector<engine::VectorAnimationPlayer*> players;
    engine.FindObjectsOfType(players);
    std::vector<ShownClip> shown;
    for (const auto* p : players) {
      if (p->clip == clip && p->Enabled()) shown.push_back({p->Owner()->Position(), p->tint.a > 0});
    }
    return shown;
  }
  // This side's built tower stands on its own side, the lower half of the screen.
  void ExpectATowerBelow(std::size_t towersShown) {
    const auto towers = Shown("tower");
    ASSERT_EQ(towers.size(), towersShown);
    EXPECT_NE(std::find_if(towers.begin(), towers.end(), [](const ShownClip& c) { return c.at.y < 0; }), towers.end());
  }
  // Every clip that is seen covers the board where it stands.
  void ExpectEverySeenClipDrawn() {
    std::vector<engine::VectorAnimationPlayer*> players;
    engine.FindObjectsOfType(players);
    int seen = 0;
    for (const auto* p : players) {
      if (!p->Enabled() || p->tint.a <= 0 || p->clip.empty()) continue;
      ++seen;
      const auto pixel = At(p->Owner()->Position());
      EXPECT_FALSE(pixel.r == 0x35 && pixel.g == 0x52 && pixel.b == 0x3A) << p->clip << " is drawn over the board";
    }
    EXPECT_GT(seen, 0);
  }

  engine::Presenter presenter_;
  engine::UiDriver driver_;
  engine::PrefabLibrary prefabs_;
  StageScene* scene_ = nullptr;
  Entities* entities_ = nullptr;
  std::function<void()> tick_;
};

// Both players ready on tick 1, and nothing more.
inline battle::MatchInputs ReadyOnlyScript() {
  auto script = battle::ParseScript(R"([
    {"tick": 1, "player": 0, "command": "PlayerReady"},
    {"tick": 1, "player": 1, "command": "PlayerReady"}])", "ready", battle::testing::Content());
  EXPECT_TRUE(script.Ok());
  return battle::MatchInputs(script.Parsed);
}

// Both players ready on tick 1; one of them buys a barrack on a holder on tick 674.
inline battle::MatchInputs BarrackScript(std::int32_t player, std::int32_t holder) {
  const std::string text = R"([
    {"tick": 1, "player": 0, "command": "PlayerReady"},
    {"tick": 1, "player": 1, "command": "PlayerReady"},
    {"tick": 674, "player": )" + std::to_string(player) + R"(, "command": "BuyTower", "Holder": {"index": )" +
                           std::to_string(holder) + R"(, "version": 1}, "Tower": "towers/barrack"}
  ])";
  auto script = battle::ParseScript(text, "barrack", battle::testing::Content());
  EXPECT_TRUE(script.Ok());
  return battle::MatchInputs(script.Parsed);
}

// A bot match (the simulation's bot plays player 1) in which this side builds a barrack early,
// played by the default session runner as the application's local runner plays it: both players
// are local, so the board input may send for either.
class BotMatchBoardTest : public BoardScreenTest {
 protected:
  explicit BotMatchBoardTest(battle::MatchInputs inputs = Script(), battle::StageSetup setup = BotSetup())
      : setup_(std::move(setup)),
        inputs_(std::move(inputs)),
        match_(setup_.Config, sim::SystemSetup::CreateSystems(), 60, &battle::testing::Content()) {
    matchtest::SampleRunner::StartParameters parameters;
    parameters.RuntimeConfig = std::make_shared<sim::RuntimeConfig>(setup_.Config);
    parameters.Mode = lockstep::GameMode::Local;
    parameters.PlayerCount = 2;
    parameters.LocalPlayerCount = 2;
    runner_ = &matchtest::SampleRunner::Start(std::move(parameters), "match", [this](const sim::RuntimeConfig&) {
      auto game = std::make_unique<matchtest::SampleGame>(match_, *setup_.Map);
      game_ = game.get();
      return game;
    });
    runner_->SetSelfStepping(false);
    runner_->BeforeStep = [this](lockstep::SessionRunnerBase& runner, std::int32_t tick) {
      for (std::int32_t player = 0; player < 2; ++player) {
        if (tick == 1) runner.SendPlayerData(player, *inputs_.PlayerDataAt(1, player));
        if (const auto command = inputs_.CommandAt(tick, player); !command.empty()) runner.SendCommand(player, command);
      }
    };
    tick_ = [this] { runner_->StepSeconds(1.0 / 60); };
  }
  ~BotMatchBoardTest() override {
    lockstep::SessionRunnerBase::ShutdownAll();
    lockstep::SessionRunnerBase::DestroyShutDown();
  }
  static battle::StageSetup BotSetup() {
    battle::StageSetup setup = battle::testing::Sample();
    battle::SetBots(setup, {false, true}, sim::EBotDifficulty::Normal);
    return setup;
  }
  static battle::MatchInputs Script() { return BarrackScript(0, 9); }
  // This side's draggable units, with the screen point of their touch box's centre.
  static std::vector<std::pair<lockstep::EntityHandle, engine::Vector2>> OwnDraggables() {
    std::vector<std::pair<lockstep::EntityHandle, engine::Vector2>> own;
    const sim::Frame& frame = *client::VeyBehaviour::Frame();
    frame.Entities().ForEach<sim::Selectable, sim::VeyTransform, sim::Unit>(
        [&](lockstep::EntityHandle entity, const sim::Selectable& selectable, const sim::VeyTransform& transform, const sim::Unit&) {
          if (selectable.IsDisabled || !frame.Entities().Has<sim::SelectableDraggable>(entity) ||
              frame.Entities().Has<sim::Squad>(entity) || sim::EntityExtensions::Owner(entity, frame).Index() != 0) {
            return;
          }
          const auto at = client::EntityUtils::ToClientPosition(client::EntityUtils::ToVector3(transform.Position)) +
                          client::EntityUtils::ToClientPosition(client::EntityUtils::ToVector3(selectable.Offset));
          own.emplace_back(entity, ScreenOf(at));
        });
    return own;
  }
  // The screen point of a world point.
  static engine::Vector2 ScreenOf(engine::Vector3 world) {
    const engine::Vector3 screen = client::CameraSystem::GetCamera()->WorldToScreenPoint(world);
    return {screen.x, screen.y};
  }

  battle::StageSetup setup_;
  battle::MatchInputs inputs_;
  sim::SimulationContext match_;
  matchtest::SampleRunner* runner_ = nullptr;
  matchtest::SampleGame* game_ = nullptr;
};

// The bot match with the HUD's card hand and emote wheel, made from their documents; the test
// calls their Initialize and per-frame OnUpdate, as the HUD view will. Player 0 holds two powers.
class BotMatchHudTest : public BotMatchBoardTest {
 protected:
  explicit BotMatchHudTest(const std::string& hero = "", battle::StageSetup setup = BotSetup())
      : BotMatchBoardTest(Inputs(hero), std::move(setup)) {}
  // Player 0 leads the hero of those unit settings when named.
  static battle::MatchInputs Inputs(const std::string& hero) {
    const std::string leads = hero.empty() ? "" : R"(, "Hero": {"Settings": ")" + hero + R"(", "Level": 1})";
    auto players = battle::ParsePlayerData(R"([
      {"PlayerName": "player 0", "Powers": [{"Settings": "powers/fireball", "Level": 1}, {"Settings": "powers/reinforcements", "Level": 1}])" +
                                               leads + R"(},
      null])", "players", battle::testing::Content());
    EXPECT_TRUE(players.Ok()) << (players.Ok() ? "" : players.Errors.front());
    auto script = battle::ParseScript(R"([
      {"tick": 1, "player": 0, "command": "PlayerReady"},
      {"tick": 1, "player": 1, "command": "PlayerReady"}])", "ready", battle::testing::Content());
    EXPECT_TRUE(script.Ok());
    return battle::MatchInputs(script.Parsed, players.Players);
  }
  // Instantiates both documents once the local player exists and drives them every frame.
  void MakeHud() {
    // The documents use the interface layer's components too (the bubbles' animation-event
    // relays, the hand's texts).
    client::RegisterUiComponents();
    const fs::path content(BATTLE_CONTENT_DIR);
    prefabs_.AddFile("CardHand", content / "prefabs/CardHand.prefab");
    prefabs_.AddFile("EmoteWheel", content / "prefabs/EmoteWheel.prefab");
    hand_ = engine.Instantiate(*prefabs_.Find("CardHand"))->GetComponent<client::UICardManager>();
    wheel_ = engine.Instantiate(*prefabs_.Find("EmoteWheel"))->GetComponent<client::UIEmotesView>();
    ASSERT_NE(hand_, nullptr);
    ASSERT_NE(wheel_, nullptr);
    hand_->Initialize(engine.FindObjectOfType<Hollowfen::CardManager>(), client::CameraSystem::GetCamera());
    wheel_->Initialize(engine.FindObjectOfType<client::EmotesManager>());
    const std::function<void()> tick = tick_;
    tick_ = [this, tick] {
      tick();
      hand_->OnUpdate(context_);
      wheel_->OnUpdate(context_);
    };
  }
  void RunUntilTheFirstWave() {
    driver_.RunUntil([] {
      const auto waves = client::VeyBehaviour::GetWaveManager();
      return waves.has_value() && waves->CurrentWave() >= 1;
    }, 60 * 120, "the first wave");
  }
  // A screen point of this side's half, above the hand, on a path where a card may be cast.
  [[nodiscard]] engine::Vector2 OnOwnPath() const {
    for (const engine::Vector2 point : matchtest::PathMidpoints(*client::VeyBehaviour::Frame())) {
      const engine::Vector3 mid = client::EntityUtils::ToClientPosition({point.x, point.y, 0});
      const engine::Vector2 screen = ScreenOf(mid);
      if (mid.y < -0.25f && screen.y > 200 && screen.x > 20 && screen.x < 520 &&
          client::PathClientManager::IsValidPosition(sim::TargetPlayerSide::LocalPlayer, mid)) {
        return screen;
      }
    }
    ADD_FAILURE() << "no point on this side's paths";
    return {};
  }
  static engine::Vector2 Centre(const engine::SceneObject& object) {
    const engine::Rect r = object.WorldRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  template <typename Command>
  [[nodiscard]] std::vector<const Command*> SentBy(std::int32_t player) const {
    std::vector<const Command*> sent;
    for (const auto& c : game_->Sent()) {
      if (const auto* command = dynamic_cast<const Command*>(c.Command.get()); command != nullptr && c.Player == player) sent.push_back(command);
    }
    return sent;
  }

  client::UICardManager* hand_ = nullptr;
  client::UIEmotesView* wheel_ = nullptr;
  client::SceneContext context_;
};

}  // namespace boardtest

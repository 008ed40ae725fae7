/*
 * Runs in-match scene components against a local two-player session of the sample stage and checks
 * what they read from it or write into it. The fixture resolves the stage from content with an
 * added creep level table, builds the session on it and puts the running handle into a
 * SceneContext. Ticks feeds both players' input and steps the session, while components are
 * updated by hand with that context, so each test decides which simulated state an update sees.
 * The list of running sessions is static, so shutting down is checked there as well as through the
 * context.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "client/match/InMatchViews.h"
#include "client/shell/UIFrontend.h"
#include "client/ui/SampleViews.h"
#include "platform/lockstep/RunningSession.h"
#include "simulation/authoring/ConfigurationImporter.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/WaveLevelMethods.h"
#include "simulation/units/ConfigurationSettings.h"
#include "simulation/units/CreepLevelMultipliers.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/tools/battle/SampleMatch.h"

namespace {

using client::SceneContext;
using lockstep::AssetId;
using lockstep::FixedPoint;

// Ids for the assets added below; they must differ from those in the loaded content.
constexpr AssetId CreepLevels{990001};
constexpr AssetId TestGameplay{990002};

// The sample stage's content with creep level multipliers: the gameplay settings' copy names a
// configuration of health and damage by level (step 1).
lockstep::AssetDatabase SampleContentWithCreepLevels() {
  auto content = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  EXPECT_TRUE(content.Ok());
  lockstep::AssetDatabase assets = std::move(content.Assets);
  auto levels = std::make_unique<sim::ConfigurationSettings>();
  levels->Id = CreepLevels;
  // The lists hold one value per level, starting at level 1: level 3 reads index 2, so health 2.0
  // and damage 3.
  sim::authoring::ConfigurationSettingsTools::Parse(
      nlohmann::json::parse(R"({"step": [1], "health": [1.0, 1.5, 2.0, 2.5], "damage": [1, 2, 3, 4]})"), levels->Value.Dict.Values);
  assets.Add(std::move(levels));
  const auto* gameplay = assets.Get<sim::GameplaySettings>(sim::authoring::AssetIdOfName("settings/gameplay"));
  EXPECT_NE(gameplay, nullptr);
  // The loaded settings stay as they are; the copy gets its own id, and SampleStage points the
  // match at it.
  auto copy = std::make_unique<sim::GameplaySettings>(*gameplay);
  copy->Id = TestGameplay;
  copy->CreepLevelMultipliers = sim::AssetRefConfigurationSettings{CreepLevels};
  assets.Add(std::move(copy));
  return assets;
}

// A local lock-step session of the sample stage, listed as running, in the context the scene
// components receive; the engine gives them its input.
class InMatchTests : public enginetest::EngineFixture {
 protected:
  InMatchTests()
      : assets_(SampleContentWithCreepLevels()),
        setup_(SampleStage()),
        inputs_(battle::testing::SampleTowersScript()),
        match_(setup_.Config, sim::SystemSetup::CreateSystems(), 60, &assets_),
        game_(match_, *setup_.Map),
        session_(battle::RunnerSession::Local(game_, lockstep::SessionConfig{60, 2, 0, 64})),
        running_(std::make_unique<lockstep::RunningSessionOf<battle::RunnerGame>>(session_)) {
    // The context can be filled only now, once the handle it refers to has been created.
    context.Session = running_.get();
  }

  // Called while the members are still being initialised, so it may use assets_ but nothing
  // declared after it, and it returns the setup instead of writing to setup_.
  battle::StageSetup SampleStage() {
    battle::StageSetup setup;
    // An empty string means the stage was resolved; otherwise the text shows up in the failure.
    EXPECT_EQ(battle::ResolveStage(assets_, "sample", 1, setup), "");
    // Has to follow ResolveStage, which fills in the configuration that this line changes.
    setup.Config.GameplaySettings.Id = TestGameplay;
    return setup;
  }
  void Ticks(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      // Input is fed for the tick about to be simulated, for both players, before the step that
      // uses it. In a new session the predicted tick is 0, so the first round feeds tick 1.
      const std::int32_t tick = session_.PredictedTick() + 1;
      for (std::int32_t player = 0; player < 2; ++player) inputs_.Feed(session_, tick, player);
      session_.Step();
    }
  }
  // Dereferences without a check, so it may be called only while the session runs: after Shutdown
  // the context returns null.
  sim::Frame& Frame() { return *context.PredictedFrame<sim::Frame>(); }
  sim::WaveLevelManager& Levels() { return *sim::WaveLevelManager::Instance(Frame()); }

  // The order of these members matters, as they are initialised in the order declared: the setup
  // reads the assets, the match reads both, and game, session and handle each build on the one
  // before. Destruction runs the other way.
  lockstep::AssetDatabase assets_;
  battle::StageSetup setup_;
  battle::MatchInputs inputs_;
  sim::SimulationContext match_;
  battle::RunnerGame game_;
  battle::RunnerSession session_;
  // Held by pointer so that a test can destroy the handle while the session it wraps still exists.
  std::unique_ptr<lockstep::RunningSessionOf<battle::RunnerGame>> running_;
  SceneContext context;
};

TEST_F(InMatchTests, TheContextHandsOutThePredictedFrameOfItsRunningSessionOnly) {
  EXPECT_FALSE(context.GameStarted()) << "no tick simulated";
  Ticks(3);
  EXPECT_TRUE(context.GameStarted());
  // Compares addresses: the context hands out the session's own frame, not a copy, so writes
  // through it change the match.
  EXPECT_EQ(context.PredictedFrame<sim::Frame>(), &session_.PredictedFrame());
  EXPECT_EQ(context.PredictedFrame<int>(), nullptr) << "a frame of another type";
  EXPECT_EQ(SceneContext{}.PredictedFrame<sim::Frame>(), nullptr) << "no session";
  EXPECT_EQ(lockstep::RunningSession::Running().size(), 1u);
  running_->Shutdown();
  EXPECT_EQ(context.PredictedFrame<sim::Frame>(), nullptr);
  EXPECT_FALSE(context.GameStarted());
  EXPECT_TRUE(lockstep::RunningSession::Running().empty());
  // The context was given this pointer, so after the reset just the static list is read.
  running_.reset();
  EXPECT_TRUE(lockstep::RunningSession::Running().empty()) << "a handle gone is unlisted";
}

TEST_F(InMatchTests, TheHudShowsTheGameplayStateTimeOfThePredictedFrame) {
  client::InstallMatchTimeReader();
  auto* text = engine.CreateObject("Time")->AddComponent<engine::Text>();
  auto* frontend = engine.CreateObject("Frontend")->AddComponent<client::UIFrontend>();
  auto* hud = engine.CreateObject("Hud")->AddComponent<client::UIViewHUD>();
  hud->matchTimeText = text;
  hud->Initialize_Internal(*frontend);
  hud->Open_Internal();
  // A marker text: if it is still there after the update, the view wrote nothing.
  text->SetText("unset");
  hud->OnUpdate(context);
  EXPECT_EQ(text->GetText(), "unset") << "no gameplay state before the first tick";

  Ticks(2);
  struct Case { std::int64_t raw; const char* shown; };
  // The first value is 64.5 s, multiplied before dividing so that the half is exact; it is shown
  // as 65 s, "1:05", so the half second counts upwards. Negative time shows as zero.
  const Case cases[] = {{FixedPoint::One * 129 / 2, "1:05"}, {-FixedPoint::One * 3, "0:00"}, {0, "0:00"}, {FixedPoint::One * 600, "10:00"}};
  for (const Case& c : cases) {
    sim::Gameplay::Instance(Frame())->StateTime = FixedPoint::FromRaw(c.raw);
    hud->OnUpdate(context);
    EXPECT_EQ(text->GetText(), c.shown) << c.raw;
  }
  // After a further tick the time is whatever the simulation made it, so the expected text is
  // worked out from the same reader.
  Ticks(1);
  hud->OnUpdate(context);
  EXPECT_EQ(text->GetText(), client::UIViewHUD::FormatMatchTime(*client::MatchTimeOf(context))) << "follows the stepped frame";
  // The reader is static and would stay installed for later tests.
  client::UIViewHUD::MatchTimeReader() = nullptr;
}

TEST_F(InMatchTests, CreepLevelsTestReplacesTheMultipliersWhenTheAverageLevelChanges) {
  auto* test = engine.CreateObject("CreepLevels")->AddComponent<client::CreepLevelsTest>();
  test->avgCardLevel = FixedPoint::FromInt(3);
  test->OnUpdate(context);
  // The component starts out with a previous level of 1, and an update before the first tick must
  // not record the 3 set above, or the change would be missed later.
  EXPECT_EQ(test->PreviousLevel(), FixedPoint::OneValue()) << "before the first tick nothing happens";

  Ticks(2);
  // Taken by value, so it keeps the old fields while the update changes those in the frame.
  const sim::CreepLevelMultipliers before = Levels().multipliers;
  test->OnUpdate(context);
  EXPECT_EQ(Levels().multipliers.healthMultiplier, FixedPoint::FromInt(2)) << "level 3: the third health value";
  EXPECT_EQ(Levels().multipliers.damageMultiplier, FixedPoint::FromInt(3));
  EXPECT_EQ(Levels().multipliers.multiplierIndex, 2);
  EXPECT_EQ(Levels().multipliers.extraArmor, before.extraArmor) << "fields the average level does not pick stay";
  EXPECT_EQ(test->PreviousLevel(), FixedPoint::FromInt(3));

  // The same level again leaves multipliers set since alone.
  Levels().multipliers.healthMultiplier = FixedPoint::FromInt(7);
  // The 7 set by hand stands in no level list; it survives because the level equals the remembered
  // one and the component therefore writes nothing.
  test->OnUpdate(context);
  EXPECT_EQ(Levels().multipliers.healthMultiplier, FixedPoint::FromInt(7));

  test->avgCardLevel = FixedPoint::FromInt(4);
  test->OnUpdate(context);
  // Level 4 reads index 3 of the health list, 2.5, written as five halves to stay exact in fixed
  // point.
  EXPECT_EQ(Levels().multipliers.healthMultiplier, FixedPoint::FromRaw(FixedPoint::One * 5 / 2));

  test->avgCardLevel = FixedPoint::FromInt(2);
  // The level does differ here, 2 against the remembered 4, so it is the missing session that
  // stops the update.
  SceneContext none;
  test->OnUpdate(none);
  EXPECT_EQ(test->PreviousLevel(), FixedPoint::FromInt(4)) << "without a session nothing happens";
}

TEST_F(InMatchTests, TestMemoryLeaksShutsEveryRunningSessionDownOnQ) {
  // A second running session of the same stage.
  battle::RunnerGame otherGame(match_, *setup_.Map);
  auto other = battle::RunnerSession::Local(otherGame, lockstep::SessionConfig{60, 2, 0, 64});
  // Creating the handle is enough to list the session as running, even though it has not simulated
  // a tick.
  lockstep::RunningSessionOf<battle::RunnerGame> otherRunning(other);
  auto* leaks = engine.CreateObject("Leaks")->AddComponent<client::TestMemoryLeaks>();

  engine.GetInput().SetKey(engine::Key::Q, true);
  // The engine takes in the key change during a Step, so each SetKey is followed by one before the
  // component looks.
  Step();
  leaks->OnUpdate(context);
  EXPECT_EQ(lockstep::RunningSession::Running().size(), 2u) << "Q before the game started";

  Ticks(2);
  // This further Step makes the press an old one: the game has started by now, but Q is held and
  // no longer newly down.
  Step();
  leaks->OnUpdate(context);
  EXPECT_EQ(lockstep::RunningSession::Running().size(), 2u) << "Q held, not down this frame";

  // Releasing the key allows the next press to count as a new one.
  engine.GetInput().SetKey(engine::Key::Q, false);
  Step();
  leaks->OnUpdate(context);
  EXPECT_EQ(lockstep::RunningSession::Running().size(), 2u) << "no Q";

  engine.GetInput().SetKey(engine::Key::Q, true);
  Step();
  leaks->OnUpdate(context);
  EXPECT_TRUE(lockstep::RunningSession::Running().empty());
  // Both sessions are stepped after the shutdown and neither may advance: the first stays at the
  // remembered tick, the other at 0, where it has been since it was created.
  const std::int32_t tick = session_.PredictedTick();
  session_.Step();
  other.Step();
  EXPECT_EQ(session_.PredictedTick(), tick) << "a shut-down session steps no more";
  EXPECT_EQ(other.PredictedTick(), 0);
}

}  // namespace

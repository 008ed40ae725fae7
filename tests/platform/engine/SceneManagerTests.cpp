/*
 * Loads and unloads scenes through the engine's scene manager and checks on which frame each stage
 * takes effect. A load is requested, built on one frame and activated on a later one, and the
 * operation object shows how far it has come. Registered builders put a recording component into
 * their scene, so the log tells when the scene's objects wake, are enabled and are destroyed.
 */
#include <gtest/gtest.h>

#include "tests/platform/engine/EngineFixture.h"

namespace {

using engine::EngineScene;
using engine::LoadSceneMode;
using enginetest::EngineFixture;
using enginetest::Recorder;

class SceneManagerTests : public EngineFixture {
 protected:
  void SetUp() override {
    for (const char* name : {"Menu", "Hud"}) {
      // The builder is kept and run when its scene is loaded. It captures the name as a pointer,
      // which stays valid because it points to a string literal.
      engine.Scenes().Register(name, [this, name](EngineScene& scene) {
        auto* r = scene.CreateRoot(std::string(name) + "Root")->AddComponent<Recorder>();
        r->log = &log;
        r->tag = name;
      });
    }
  }
  std::vector<std::string> log;
};

struct LoadCase {
  const char* why;
  LoadSceneMode mode;
  std::size_t scenesAfter;  // loaded scenes once done
  bool untitledSurvives;
};

TEST_F(SceneManagerTests, LoadsCompleteOnALaterFrameSingleReplacingAndAdditiveAdding) {
  const LoadCase cases[] = {
      {"a single load replaces every loaded scene", LoadSceneMode::Single, 1, false},
      {"an additive load joins the loaded scenes", LoadSceneMode::Additive, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case gets an engine of its own, so it starts with the "Untitled" scene alone: a single
    // load leaves 1 scene and an additive one 2. The clock is declared first so that it outlives
    // the engine that uses it.
    engine::ManualClock localClock;
    engine::Engine local(localClock);
    local.Scenes().Register("Menu", [](EngineScene& scene) { scene.CreateRoot("MenuRoot"); });
    auto op = local.Scenes().LoadSceneAsync("Menu", c.mode);
    EXPECT_FALSE(op->IsDone());
    local.RunFrame();  // built, waiting at 0.9
    EXPECT_FALSE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    local.RunFrame();  // activated
    ASSERT_TRUE(op->IsDone());
    EXPECT_EQ(local.Scenes().SceneCount(), c.scenesAfter);
    EXPECT_EQ(local.Scenes().GetSceneByName("Untitled") != nullptr, c.untitledSurvives);
    EXPECT_EQ(op->Scene()->Name(), "Menu");
  }
}

TEST_F(SceneManagerTests, ActivationWaitsUntilAllowedAndHooksRunOnlyThen) {
  auto op = engine.Scenes().LoadSceneAsync("Menu", LoadSceneMode::Additive);
  // Set before the first frame, so the load can be built but not activated, and the log stays
  // empty over three frames.
  op->allowSceneActivation = false;
  Steps(3);
  EXPECT_FALSE(op->IsDone());
  EXPECT_TRUE(log.empty());
  op->allowSceneActivation = true;
  Step();
  EXPECT_TRUE(op->IsDone());
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "Menu:Awake");
  EXPECT_EQ(log[1], "Menu:OnEnable");
}

TEST_F(SceneManagerTests, ThePersistentSceneSurvivesSingleLoadsAndTheNotificationCarriesTheMode) {
  engine::SceneObject* keep = engine.CreateObject("Keep");
  engine.DontDestroyOnLoad(keep);
  std::vector<std::pair<std::string, LoadSceneMode>> loaded;
  const int id = engine.Scenes().SubscribeSceneLoaded(
      [&](EngineScene& s, LoadSceneMode m) { loaded.emplace_back(s.Name(), m); });
  engine.Scenes().LoadSceneAsync("Menu", LoadSceneMode::Single);
  Steps(2);
  engine.Scenes().LoadSceneAsync("Hud", LoadSceneMode::Additive);
  Steps(2);
  EXPECT_EQ(loaded, (std::vector<std::pair<std::string, LoadSceneMode>>{{"Menu", LoadSceneMode::Single}, {"Hud", LoadSceneMode::Additive}}));
  EXPECT_TRUE(engine::IsAlive(keep));
  // An additive load does not take over as the active scene, so "Menu" stays active after "Hud"
  // joins it.
  EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Menu");
  // The persistent scene is searched but not in the loaded list.
  EXPECT_EQ(engine.Scenes().SceneCount(), 2u);
  engine.Scenes().UnsubscribeSceneLoaded(id);
  engine.Scenes().LoadSceneAsync("Hud", LoadSceneMode::Single);
  Steps(2);
  // The third load runs after unsubscribing and must not add an entry. Being a single load, it
  // also replaces "Menu", whose destruction shows up in the log.
  EXPECT_EQ(loaded.size(), 2u);
  EXPECT_NE(std::find(log.begin(), log.end(), "Menu:OnDestroy"), log.end());
}

TEST_F(SceneManagerTests, UnloadTakesAFrameAndAnUnknownSceneIsRefused) {
  auto op = engine.Scenes().LoadSceneAsync("Hud", LoadSceneMode::Additive);
  Steps(2);
  auto unload = engine.Scenes().UnloadSceneAsync(op->Scene());
  EXPECT_FALSE(unload->IsDone());
  Step();
  EXPECT_TRUE(unload->IsDone());
  EXPECT_EQ(engine.Scenes().GetSceneByName("Hud"), nullptr);
  // An unregistered name is refused in the call itself, with no operation to wait for.
  EXPECT_THROW(engine.Scenes().LoadSceneAsync("Nowhere", LoadSceneMode::Single), std::invalid_argument);
}

}  // namespace

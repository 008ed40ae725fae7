/*
 * Builds scenes from JSON documents and takes them through initialising, activating, finishing and
 * deinitialising. The checks cover the order in which components register, which frame calls reach
 * them in which state, and what is left after deinitialising. Scenes and components write their
 * calls to one shared log, and tests clear it before the part they want to compare. Initialising
 * is a routine that spans frames, so frame calls can arrive in the middle of it.
 */
#include <gtest/gtest.h>

#include "tests/client/shell/ShellFixture.h"

namespace {

using client::Scene;
using shelltest::Log;
using shelltest::ShellFixture;
using shelltest::TestScene;

class SceneTests : public ShellFixture {};

// One scene document with the object names expected in registration order. A component on an
// inactive object, such as Off, is not registered at all.
struct RegistrationCase {
  const char* why;
  const char* scene;
  const char* uiScene;  // document of the UI scene, or nullptr
  std::vector<std::string> expectedOrder;
  // The UI scene row expects one warning although a frontend is found in the end: the scene's own
  // hierarchy has none, and the UI scene supplies it.
  int warnings;
  bool frontend;
};

TEST_F(SceneTests, ComponentsRegisterFrontendFirstThenHierarchyOrderThenTheUIScene) {
  const RegistrationCase cases[] = {
      {"the frontend on the root is registered before earlier parts",
       R"({"name": "S", "components": [{"type": "TestScene"}], "children": [
            {"name": "A", "components": [{"type": "TestPart"}]},
            {"name": "UI", "components": [{"type": "UIFrontend"}]},
            {"name": "Off", "active": false, "components": [{"type": "TestPart"}]},
            {"name": "B", "components": [{"type": "PlainPart"}]}]})",
       nullptr, {"UI", "A", "B"}, 0, true},
      {"a UI scene's components come after the root's, its frontend first among them",
       R"({"name": "S", "components": [{"type": "TestScene", "uiSceneName": "TestUI"}], "children": [
            {"name": "A", "components": [{"type": "TestPart"}]}]})",
       R"({"roots": [{"name": "UIRoot", "children": [{"name": "C", "components": [{"type": "TestPart"}]},
                                                     {"name": "UI", "components": [{"type": "UIFrontend"}]}]}]})",
       {"A", "UI", "C"}, 1, true},
      {"no frontend anywhere: a warning and no frontend", R"({"name": "S", "components": [{"type": "TestScene"}], "children": [
            {"name": "A", "components": [{"type": "TestPart"}]}]})",
       nullptr, {"A"}, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The document must be registered under the name in uiSceneName before the scene initialises,
    // because that is when it is loaded.
    if (c.uiScene != nullptr) engine::RegisterSceneDocument(engine.Scenes(), "TestUI", engine::Json::parse(c.uiScene));
    // A new capture for each case starts the warning count from zero.
    enginetest::LogCapture capture;
    engine::SceneObject* root = Build(c.scene);
    auto* scene = root->GetComponent<TestScene>();
    Initialize(*scene);
    std::vector<std::string> order;
    // The list holds interface pointers, which give no object name, so each is cast across to the
    // engine component behind it.
    for (auto* component : scene->RegisteredComponents()) order.push_back(dynamic_cast<engine::Component*>(component)->Name());
    EXPECT_EQ(order, c.expectedOrder);
    EXPECT_EQ(capture.Count(engine::LogType::Warning, "Requied component of type UIFrontend not found in scene TestScene"), c.warnings);
    EXPECT_EQ(scene->Frontend() != nullptr, c.frontend);
    EXPECT_EQ(scene->State(), Scene::EState::Initialized);
    if (c.uiScene != nullptr) {
      // The UI scene's roots moved under the scene and the emptied UI scene was unloaded.
      EXPECT_NE(root->Find("UIRoot"), nullptr);
      EXPECT_EQ(engine.Scenes().GetSceneByName("TestUI"), nullptr);
    }
    scene->Deinitialize();
    engine.Destroy(root);
    Step();
  }
}

TEST_F(SceneTests, AComponentBothUpdatableAndLateUpdatableStandsOnceInEachList) {
  engine::SceneObject* root = Build(R"({"name": "S", "components": [{"type": "TestScene"}, {"type": "UIFrontend"}],
      "children": [{"name": "A", "components": [{"type": "TestPart"}]}, {"name": "B", "components": [{"type": "PlainPart"}]}]})");
  auto* scene = root->GetComponent<TestScene>();
  Initialize(*scene);
  // B is registered too, as the lookup by type below shows, but a PlainPart belongs in neither
  // list.
  EXPECT_EQ(scene->UpdatableComponents().size(), 2u);  // frontend, A
  EXPECT_EQ(scene->LateUpdatableComponents().size(), 2u);
  // An interface type gives the earliest registered implementer: the frontend.
  EXPECT_EQ(scene->GetSceneComponent<client::IUpdatableSceneComponent>(), scene->Frontend());
  EXPECT_EQ(dynamic_cast<engine::Component*>(scene->GetSceneComponent<shelltest::PlainPart>())->Name(), "B");
  // The scene is not one of its own components, so asking for its type finds nothing.
  EXPECT_EQ(scene->GetSceneComponent<TestScene>(), nullptr);
}

struct StateCase {
  const char* why;
  Scene::EState from;
  // A plain function pointer is enough, because the lambdas in the table capture nothing.
  void (*act)(Scene&);
  Scene::EState to;
};

// Activate and FinishScene leave the state alone when called from a wrong one. Deactivate is the
// exception: it reaches Finished even from None, so a scene can be abandoned before it has
// initialised.
TEST_F(SceneTests, LifeCycleOperationsOnlyMoveFromTheirStates) {
  const StateCase cases[] = {
      {"activate needs Initialized", Scene::EState::None, [](Scene& s) { s.Activate(); }, Scene::EState::None},
      {"activate from Initialized", Scene::EState::Initialized, [](Scene& s) { s.Activate(); }, Scene::EState::Active},
      {"finish needs Active", Scene::EState::Initialized, [](Scene& s) { s.FinishScene(); }, Scene::EState::Initialized},
      {"finish from Active", Scene::EState::Active, [](Scene& s) { s.FinishScene(); }, Scene::EState::Finished},
      {"deactivate a scene that never finished initialising", Scene::EState::None, [](Scene& s) { s.Deactivate(); }, Scene::EState::Finished},
      {"deactivate an initialised scene", Scene::EState::Initialized, [](Scene& s) { s.Deactivate(); }, Scene::EState::Finished},
      {"deactivate an active scene", Scene::EState::Active, [](Scene& s) { s.Deactivate(); }, Scene::EState::Finished},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto* scene = engine.CreateObject("S")->AddComponent<TestScene>();
    // Sets the starting state directly, without initialising, so the row tests the transition
    // alone.
    scene->SetState(c.from);
    c.act(*scene);
    EXPECT_EQ(scene->State(), c.to);
  }
}

TEST_F(SceneTests, UpdatesReachComponentsOnlyWhileActiveButLateUpdatesAlsoWhileInitialisingAndFinished) {
  engine::SceneObject* root = Build(R"({"name": "S", "components": [{"type": "TestScene"}, {"type": "UIFrontend"}],
      "children": [{"name": "A", "components": [{"type": "TestPart"}]}]})");
  auto* scene = root->GetComponent<TestScene>();
  auto* driver = engine.CreateObject("Game")->AddComponent<shelltest::SceneDriver>();
  driver->scene = scene;
  // Started by hand so that the test controls each frame and can see what arrives between
  // registration and the component's Initialize. A component's late update must therefore cope
  // with not being initialised yet.
  auto handle = engine.Routines().Start(scene, scene->Initialize());
  // Registered, still loading its data: late updates arrive before Initialize.
  Step();
  Step();
  ASSERT_FALSE(handle.IsRunning());
  // A reference to the shared log, so later entries show up through it. The iterators below are
  // used before the log grows, because growth could invalidate them.
  const auto& log = Log();
  const auto late = std::find(log.begin(), log.end(), "A:OnLateUpdate");
  const auto init = std::find(log.begin(), log.end(), "A:Initialize");
  ASSERT_NE(late, log.end());
  EXPECT_LT(late, init);
  // The scene is Initialized but not Active, and the frames so far have brought no ordinary
  // update.
  EXPECT_EQ(std::count(log.begin(), log.end(), "A:OnUpdate"), 0);
  scene->Activate();
  Step();
  // Exactly one frame has passed since Activate, hence exactly one update.
  EXPECT_EQ(std::count(log.begin(), log.end(), "A:OnUpdate"), 1);
  scene->FinishScene();
  // Removes everything logged up to and including FinishScene, so only what a finished scene still
  // passes on remains to compare.
  Log().clear();
  Step();
  EXPECT_EQ(Log(), (std::vector<std::string>{"A:OnLateUpdate"}));
}

TEST_F(SceneTests, DeinitialisingCancelsTheTokenAndDropsTheComponents) {
  engine::SceneObject* root = Build(R"({"name": "S", "components": [{"type": "TestScene"}, {"type": "UIFrontend"}],
      "children": [{"name": "A", "components": [{"type": "TestPart"}]}]})");
  auto* scene = root->GetComponent<TestScene>();
  // Before initialising there is nothing to cancel, so the token is an inert one.
  EXPECT_FALSE(scene->CancellationToken().CanBeCanceled());
  Initialize(*scene);
  // The copy is taken before deinitialising because the scene then goes back to an inert token.
  // Work that holds such a copy still sees the cancellation.
  const engine::CancellationToken token = scene->CancellationToken();
  EXPECT_FALSE(token.IsCancellationRequested());
  Log().clear();
  scene->Deinitialize();
  EXPECT_TRUE(token.IsCancellationRequested());
  EXPECT_FALSE(scene->CancellationToken().CanBeCanceled());
  EXPECT_TRUE(scene->RegisteredComponents().empty());
  // Components are deinitialised before the scene's own hook runs, so the hook must not count on
  // them still being usable.
  EXPECT_EQ(Log(), (std::vector<std::string>{"A:Deinitialize", "scene:OnDeinitialize"}));
  // Deinitialising leaves the state as it was, so the state alone does not tell whether a scene
  // has been taken down.
  EXPECT_EQ(scene->State(), Scene::EState::Initialized);
}

TEST_F(SceneTests, SceneExtensionsCollectFromEveryRootsActiveObjects) {
  engine::SceneObject* a = engine.CreateObject("A");
  a->AddComponent<shelltest::PlainPart>();
  engine::SceneObject* b = engine.CreateObject("B");
  // SetActive is applied to the child that owns the part, not to B, so only this branch is skipped
  // and the sibling On is still found.
  b->CreateChild("Off")->AddComponent<shelltest::PlainPart>()->Owner()->SetActive(false);
  b->CreateChild("On")->AddComponent<shelltest::PlainPart>();
  std::vector<client::ISceneComponent*> found;
  client::SceneExtensions::GetComponents(*engine.Scenes().ActiveScene(), found);
  ASSERT_EQ(found.size(), 2u);
  // Roots are visited in order: the part on A comes first, then the one under B.
  EXPECT_EQ(dynamic_cast<engine::Component*>(found[1])->Name(), "On");
}

}  // namespace

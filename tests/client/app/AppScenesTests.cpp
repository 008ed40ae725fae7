/*
 * Drives device quality selection and the bootstrap, main and loading scenes frame by frame on a
 * test engine. A scene's initialization routine is stepped to its end first; activation,
 * deactivation and teardown then follow by hand. Some settings are static and outlive a single
 * test: the fixture resets the quality state, while a test that changes another switch or hook
 * puts it back itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app/BootstrapScene.h"
#include "client/app/Constants.h"
#include "client/ui/LoadingScene.h"
#include "client/app/MainScene.h"
#include "client/app/PerformanceUtils.h"
#include "client/shell/ShellComponents.h"
#include "client/shell/UIFrontend.h"
#include "tests/client/ui/UiFixture.h"

namespace {

using client::LoadingScene;
using client::MainScene;
using client::PerformanceUtils;

class AppScenesTests : public uitest::UiFixture {
 protected:
  // The quality state is static, so it is reset here against what an earlier test left and again
  // in the destructor for the tests that follow.
  AppScenesTests() { PerformanceUtils::Reset(); }
  ~AppScenesTests() override { PerformanceUtils::Reset(); }
  // Initialization gets 20 frames, so a stuck scene fails instead of hanging. The ASSERT returns
  // only from this helper; the calling test carries on after a failure here.
  void RunScene(client::Scene& scene) {
    auto handle = engine.Routines().Start(&scene, scene.Initialize());
    for (int i = 0; i < 20 && handle.IsRunning(); ++i) Step();
    ASSERT_FALSE(handle.IsRunning());
  }
};

TEST_F(AppScenesTests, DevicesBelow4096MegabytesAreLowEnd) {
  struct Case {
    int ram;
    bool lowEnd;
  };
  // The limit is exclusive: 4095 MB is still low-end, 4096 MB is not.
  for (const Case c : {Case{4095, true}, Case{4096, false}, Case{8192, false}, Case{1024, true}}) {
    SCOPED_TRACE(c.ram);
    PerformanceUtils::Reset();
    engine.GetDevice().systemMemoryMb = c.ram;
    // Starting from 30 shows that the 60 expected below was set by ApplyQualitySettings.
    engine.GetDevice().targetFrameRate = 30;
    enginetest::LogCapture capture;
    PerformanceUtils::ApplyQualitySettings();
    EXPECT_EQ(capture.Count(engine::LogType::Log, "Device Info: RAM=" + std::to_string(c.ram) + "MB"), 1);
    EXPECT_EQ(engine.GetDevice().targetFrameRate, 60);
    EXPECT_EQ(PerformanceUtils::InstantiateViewsOnDemand(), c.lowEnd);
    EXPECT_EQ(PerformanceUtils::ContentVariant(), c.lowEnd ? PerformanceUtils::VariantHD : PerformanceUtils::VariantRetina);
    EXPECT_EQ(PerformanceUtils::GraphicsTier(), c.lowEnd ? 0 : -1);
  }
}

TEST_F(AppScenesTests, TheBootstrapDecidesTheVariantFirstThenLoadsTextsAndCataloguesThenOpensTheStartScene) {
  std::vector<std::string> order;
  bool startBuilt = false;
  engine.Scenes().Register("StartScene", [&](engine::EngineScene&) { startBuilt = true; });
  // The coroutine reaches order through the closure object, not its own frame, so the hook must
  // hold the closure while the body uses it. The string is built when the routine runs and so
  // records the variant in force at that moment.
  client::BootstrapScene::UpdateCatalogs() = [&]() -> engine::Routine {
    order.push_back(std::string("catalogues, variant ") + std::to_string(PerformanceUtils::ContentVariant()));
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
  };
  // 2048 MB is below the 4096 MB limit, so the low-end variant, printed as 1, must already be
  // chosen when the hook runs.
  engine.GetDevice().systemMemoryMb = 2048;
  engine.CreateObject("Bootstrap")->AddComponent<client::BootstrapScene>();
  for (int i = 0; i < 20 && !startBuilt; ++i) Step();
  // The hook is static and its closure refers to locals of this test, so it must go before they
  // do.
  client::BootstrapScene::UpdateCatalogs() = nullptr;
  EXPECT_TRUE(startBuilt);
  EXPECT_EQ(order, std::vector<std::string>{"catalogues, variant 1"});
  EXPECT_FALSE(client::Localization::LoadedAssets().empty()) << "texts load before the catalogues";
}

TEST_F(AppScenesTests, PostProcessingFollowsTheConstantsSwitch) {
  for (const bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    MainScene::PostProcessAllowed() = allowed;
    engine::SceneObject* root = engine.CreateObject("Main");
    auto* volume = root->CreateChild("Volume");
    auto* scene = root->AddComponent<MainScene>();
    scene->postProcessVolume = volume;
    RunScene(*scene);
    EXPECT_FALSE(volume->ActiveSelf()) << "the scene starts with the volume off";
    scene->TurnOnPP();
    EXPECT_EQ(volume->ActiveSelf(), allowed);
    scene->TurnOffPP();
    EXPECT_FALSE(volume->ActiveSelf());
    scene->Activate();
    EXPECT_FALSE(scene->Active()) << "active one frame after activation";
    Step();
    EXPECT_TRUE(scene->Active());
    scene->Deactivate();
    EXPECT_TRUE(scene->Finished()) << "finished at once on deactivation";
    scene->Deinitialize();
    engine.Destroy(root);
    Step();
  }
  // The loop leaves this static switch at true; the built-in value is put back for later tests.
  MainScene::PostProcessAllowed() = client::Constants::ENABLE_POST_PROCESS_AND_HDR;
}

TEST_F(AppScenesTests, TheLoadingScenePublishesItsViewOnlyWhileFullyShown) {
  UseLanguage("en_US");
  engine::SceneObject* root = engine.CreateObject("Loading");
  root->rect.anchorMin = {0, 0};
  root->rect.anchorMax = {1, 1};
  root->rect.sizeDelta = {0, 0};
  root->AddComponent<engine::Canvas>();
  auto* loading = root->AddComponent<LoadingScene>();
  root->AddComponent<client::UIFrontend>();
  auto* view = Make<client::LoadingView>("LoadingView");
  view->Owner()->SetParent(root, false);
  RunScene(*loading);
  EXPECT_EQ(root->Scene(), &engine.Scenes().PersistentScene()) << "the loading scene survives the single loads";

  loading->Activate();
  Step();
  EXPECT_EQ(LoadingScene::LoadingView(), nullptr) << "not published while fading in";
  for (int i = 0; i < 60 && !loading->Active(); ++i) Step();
  ASSERT_TRUE(loading->Active());
  EXPECT_EQ(LoadingScene::LoadingView(), view);
  EXPECT_TRUE(view->FullyVisible());
  // With position 0, rfind can match only at the start, so this is a prefix test and the rest of
  // the status text is free.
  EXPECT_EQ(driver.TextOf("Loading/LoadingView/Status").rfind("Loading", 0), 0u) << driver.TextOf("Loading/LoadingView/Status");

  loading->Deactivate();
  // No frame is stepped in between, so the view has to be withdrawn inside Deactivate itself.
  EXPECT_EQ(LoadingScene::LoadingView(), nullptr) << "cleared at the start of hiding";
  EXPECT_FALSE(loading->Finished());
  for (int i = 0; i < 60 && !loading->Finished(); ++i) Step();
  EXPECT_TRUE(view->FullyHidden());
  // The raw pointer cannot tell that its object is gone; the Ref turns false once it is destroyed.
  engine::Ref<engine::SceneObject> object(root);
  loading->Deinitialize();
  EXPECT_FALSE(object) << "deinitializing destroys its object";
}

TEST_F(AppScenesTests, TheLoadingSceneOwnsInputWhileScenesSwapAndSkipsDestroyedSystems) {
  // The fixture's own event system stands in the active scene; a second one goes with its scene.
  engine::SceneObject* fixtureInput = nullptr;
  for (std::size_t i = 0; i < engine.Scenes().ActiveScene()->RootCount(); ++i) {
    if (engine.Scenes().ActiveScene()->Root(i)->Name() == "EventSystem") fixtureInput = engine.Scenes().ActiveScene()->Root(i);
  }
  ASSERT_NE(fixtureInput, nullptr);
  engine::SceneObject* other = engine.CreateObject("OtherInput");
  other->AddComponent<engine::EventSystem>();
  engine::SceneObject* root = engine.CreateObject("Loading");
  auto* loading = root->AddComponent<LoadingScene>();
  engine::SceneObject* own = root->CreateChild("Input");
  loading->eventSystem = own->AddComponent<engine::EventSystem>();
  RunScene(*loading);
  EXPECT_FALSE(own->ActiveSelf()) << "off after initialisation";

  loading->EnableEventSystem();
  EXPECT_TRUE(own->ActiveSelf());
  EXPECT_FALSE(other->ActiveSelf());
  EXPECT_FALSE(fixtureInput->ActiveSelf());
  EXPECT_EQ(loading->DisabledEventSystems(), 2u);

  // One of the two disabled systems disappears while it is off. DisableEventSystem must pass over
  // it, wake the one that is left and still empty its list, hence a count of 0 and not 1.
  engine.Destroy(other);
  Step();
  loading->DisableEventSystem();
  EXPECT_FALSE(own->ActiveSelf());
  EXPECT_EQ(loading->DisabledEventSystems(), 0u);
  EXPECT_TRUE(fixtureInput->ActiveSelf()) << "the surviving system is back on";
}

}  // namespace

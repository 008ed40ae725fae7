/*
 * Checks how the frontend opens, closes, updates and tears down its views, using a small scene
 * built from JSON. SetUp builds the scene, attaches a driver for its updates, initialises and
 * activates it, then looks up the two views that most tests use. User actions go through the UI
 * driver, and the order of hooks is read from the shared log. Because hooks of earlier steps stay
 * in that log, tests clear it just before the part they measure.
 */
#include <gtest/gtest.h>

#include "client/shell/MainCamera.h"
#include "platform/engine/UiDriver.h"
#include "tests/client/shell/ShellFixture.h"

namespace {

using client::UIView;
using shelltest::Log;
using shelltest::RecordingTab;
using shelltest::RecordingView;
using shelltest::ShellFixture;
using shelltest::TestScene;

// A scene with a frontend on a canvas, a screen opened by default, a pop-up, two tabs.
const char* const ViewScene = R"({
  "name": "S", "rect": {"stretch": true},
  "components": [{"type": "TestScene"}, {"type": "Canvas"}, {"type": "UIFrontend", "canvas": "S", "defaultViews": ["S/Screen"]}],
  "children": [
    {"name": "Screen", "rect": {"stretch": true}, "active": false,
     "components": [{"type": "Image"}, {"type": "RecordingView", "closeButton": "S/Screen/Close"}],
     "children": [{"name": "Close", "rect": {"size": [80, 80], "position": [200, 400]},
                   "components": [{"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Popup", "rect": {"size": [300, 200]}, "active": false,
     "components": [{"type": "Image"}, {"type": "RecordingView", "closeButton": "S/Popup/Close"}],
     "children": [{"name": "Close", "rect": {"size": [60, 60], "position": [100, 50]},
                   "components": [{"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Faded", "components": [{"type": "CanvasGroup"}, {"type": "RecordingView", "mainCanvasGroup": "S/Faded"}]},
    {"name": "TabA", "active": false, "components": [{"type": "RecordingTab", "buttonIndex": 1}]},
    {"name": "TabB", "active": false, "components": [{"type": "RecordingTab", "buttonIndex": 2}]}
  ]})";

class ViewTests : public ShellFixture {
 protected:
  void SetUp() override {
    engine.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    root = Build(ViewScene);
    scene = root->GetComponent<TestScene>();
    engine.CreateObject("Game")->AddComponent<shelltest::SceneDriver>()->scene = scene;
    // Views are registered during initialisation, so the frontend's lookups below have to come
    // after it.
    Initialize(*scene);
    scene->Activate();
    frontend = scene->Frontend();
    ASSERT_NE(frontend, nullptr);
    screen = frontend->FindView<UIView>("Screen");
    popup = frontend->FindView<UIView>("Popup");
    // Drops the hooks from registration and from opening the default view, so a test starts with
    // an empty log.
    Log().clear();
  }
  engine::SceneObject* root = nullptr;
  TestScene* scene = nullptr;
  client::UIFrontend* frontend = nullptr;
  UIView* screen = nullptr;
  UIView* popup = nullptr;
  engine::UiDriver driver{engine};
};

TEST_F(ViewTests, RegistrationShowsBeforeInitialisingAndHidesViewsWithoutACanvasGroup) {
  // Looked at again from a fresh scene: the order of hooks of the pop-up while registering.
  engine::SceneObject* other = Build(ViewScene);
  // Renamed after building, because the references inside the JSON start with "S/", as do the
  // paths the driver uses for the first scene.
  other->SetName("T");
  Log().clear();
  Initialize(*other->GetComponent<TestScene>());
  const std::vector<std::string> popupHooks = [&] {
    std::vector<std::string> out;
    for (const auto& e : Log()) {
      // Searching backwards from position 0 can match only at the start, so this keeps the entries
      // that begin with "Popup:".
      if (e.rfind("Popup:", 0) == 0) out.push_back(e);
    }
    return out;
  }();
  EXPECT_EQ(popupHooks, (std::vector<std::string>{"Popup:OnVisible", "Popup:OnInitialize", "Popup:OnHidden"}));
  EXPECT_FALSE(popup->Owner()->ActiveSelf());
  // With a main canvas group the view stays active and is hidden through OnHidden.
  EXPECT_TRUE(frontend->FindView<UIView>("Faded")->Owner()->ActiveSelf());
  // Screen, Popup, Faded and the two tabs; inactive objects are registered as well.
  EXPECT_EQ(frontend->RegisteredViews().size(), 5u);
}

TEST_F(ViewTests, TheDefaultViewIsOpenAndCurrent) {
  EXPECT_TRUE(screen->IsOpen());
  EXPECT_EQ(frontend->CurrentView(), screen);
  EXPECT_TRUE(driver.IsVisible("S/Screen"));
  EXPECT_FALSE(driver.IsActive("S/Popup"));
}

// The first two flags prepare the close buttons, the other three say what must be open after one
// and after two presses of back.
struct BackCase {
  const char* why;
  bool screenCloseInteractable;
  bool popupCloseActive;
  bool popupOpenAfterFirst;
  bool screenOpenAfterFirst;
  bool screenOpenAfterSecond;
};

TEST_F(ViewTests, TheBackButtonClosesTheTopmostViewWithAnInteractableCloseButton) {
  const BackCase cases[] = {
      {"pop-up first, then the screen", true, true, false, true, false},
      {"a pop-up without an active close button passes the press down", true, false, true, false, false},
      {"nothing interactable: nothing closes", false, false, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    frontend->OpenView(*screen);
    frontend->OpenView(*popup);
    // A close button can be out of use in two ways, and the cases cover both: the button isn't
    // interactable, or its object is inactive. In the second case the pop-up is passed over, so
    // the first press closes the screen while the pop-up stays open.
    screen->GetCloseButton()->interactable = c.screenCloseInteractable;
    popup->GetCloseButton()->Owner()->SetActive(c.popupCloseActive);
    driver.PressBack();
    EXPECT_EQ(popup->IsOpen(), c.popupOpenAfterFirst);
    EXPECT_EQ(screen->IsOpen(), c.screenOpenAfterFirst);
    driver.PressBack();
    EXPECT_EQ(screen->IsOpen(), c.screenOpenAfterSecond);
    // Closes whatever the case left open and restores both buttons, so that the next case starts
    // from the same state. Closing a view that's already closed just returns false.
    frontend->CloseView(*popup, 0);
    frontend->CloseView(*screen, 0);
    screen->GetCloseButton()->interactable = true;
    popup->GetCloseButton()->Owner()->SetActive(true);
  }
}

TEST_F(ViewTests, TappingCloseClosesTheViewAndTheClosedCallbackRunsOnce) {
  frontend->OpenView(*popup);
  int closed = 0;
  popup->closedCallback = [&] { ++closed; };
  driver.Tap("S/Popup/Close");
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_FALSE(driver.IsActive("S/Popup"));
  frontend->OpenView(*popup);
  frontend->CloseView(*popup, 0);
  // The view was closed twice but the callback ran once. It is dropped after use, so a caller has
  // to set it again for each opening it wants to hear about.
  EXPECT_EQ(closed, 1);
  // Closing does not change the current view; only opening does.
  EXPECT_EQ(frontend->CurrentView(), popup);
  EXPECT_FALSE(frontend->CloseView(*popup, 0));
}

TEST_F(ViewTests, TabsOpenWithThePreviousTabIndexAndCloseTowardsTheNextUnhidden) {
  auto* a = frontend->FindView<RecordingTab>("TabA");
  auto* b = frontend->FindView<RecordingTab>("TabB");
  frontend->OpenView(*a);  // the screen is current and no tab: the last opened index, 0
  frontend->OpenView(*b);
  EXPECT_TRUE(frontend->CloseView(*a, 2));
  // TabB opens while TabA is current and so receives TabA's index, 1. TabA is closed with 2 as the
  // next tab.
  EXPECT_EQ(Log(), (std::vector<std::string>{"TabA:OnOpen(0)", "TabB:OnOpen(1)", "TabA:OnClosed(2)"}));
  // With a next tab other than 0, closing doesn't hide the object, and the given index becomes the
  // last opened one.
  EXPECT_TRUE(a->Owner()->ActiveSelf());
  EXPECT_EQ(frontend->LastOpenedTabIndex(), 2);
  Log().clear();
  // By type: the found view becomes current first, so it receives its own index.
  frontend->CloseView(*b, 0);
  EXPECT_EQ(frontend->OpenView<RecordingTab>("TabB"), b);
  EXPECT_EQ(Log(), (std::vector<std::string>{"TabB:OnClosed(0)", "TabB:OnOpen(2)"}));
  EXPECT_EQ(frontend->OpenView<RecordingTab>("Nope"), nullptr);
}

// Names the view that closes others, the views it closes and the update hooks expected in that
// frame.
struct UpdatePassCase {
  const char* why;
  const char* closer;
  std::vector<std::string> closes;
  std::vector<std::string> updated;
};

TEST_F(ViewTests, AViewClosingOthersInItsUpdateSkipsThemAndVisitsNoViewTwice) {
  const UpdatePassCase cases[] = {
      {"closing a later view skips it", "Screen", {"Popup"}, {"Screen:OnUpdate", "Faded:OnUpdate"}},
      {"closing itself and an earlier view", "Popup", {"Screen", "Popup"}, {"Screen:OnUpdate", "Popup:OnUpdate", "Faded:OnUpdate"}},
  };
  auto* faded = frontend->FindView<UIView>("Faded");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    frontend->OpenView(*screen);
    frontend->OpenView(*popup);
    frontend->OpenView(*faded);
    // The cast holds because the scene gives the closer views the RecordingView type. The list is
    // cleared after the case, or the view would go on closing others in the next one.
    static_cast<RecordingView*>(frontend->FindView<UIView>(c.closer))->closeOnUpdate = c.closes;
    Log().clear();
    Step();
    std::vector<std::string> updates;
    for (const auto& e : Log()) {
      if (e.find(":OnUpdate") != std::string::npos) updates.push_back(e);
    }
    // In the first case Screen closes Popup before its turn, so Faded comes next. In the second
    // Popup closes Screen, already visited, and itself. The open views shift during the pass, yet
    // Faded is still updated exactly once.
    EXPECT_EQ(updates, c.updated);
    static_cast<RecordingView*>(frontend->FindView<UIView>(c.closer))->closeOnUpdate.clear();
    for (auto* v : {screen, popup, faded}) frontend->CloseView(*v, 0);
  }
}

TEST_F(ViewTests, DeinitialisingClosesFromTheTopAndUnhooksTheCloseButtons) {
  frontend->OpenView(*popup);
  Log().clear();
  scene->Deinitialize();
  // The pop-up lies above the screen, so its hook has to come first.
  EXPECT_EQ(Log().front(), "Popup:OnHidden");
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_EQ(screen->State(), UIView::EState::Deinitialized);
  // Pressing the close button of a deinitialised view does nothing.
  screen->Owner()->SetActive(true);
  // The screen was made active again so that its button can be hit. If the close handler were
  // still connected, the tap would hide the screen.
  driver.Tap("S/Screen/Close");
  EXPECT_TRUE(screen->Owner()->ActiveSelf());
}

TEST_F(ViewTests, TheFrontendRegistersItsCanvasCameraWithTheMainCamera) {
  engine::SceneObject* game = engine.CreateObject("MainCamera");
  auto* main = game->AddComponent<client::MainCamera>();
  // Made after SetUp, so the frontend has already been initialised without a main camera. That's
  // why the scene is initialised a second time further down.
  EXPECT_EQ(client::MainCamera::Instance(), main);
  // A second main camera destroys itself at creation.
  engine::SceneObject* duplicate = engine.CreateObject("Second");
  duplicate->AddComponent<client::MainCamera>();
  EXPECT_TRUE(duplicate->IsDestroyed());
  EXPECT_EQ(client::MainCamera::Instance(), main);

  auto* overlay = engine.CreateObject("UICamera")->AddComponent<engine::Camera>();
  auto* other = engine.CreateObject("Other")->AddComponent<engine::Camera>();
  main->AddOverlayCamera(other, 5);
  root->GetComponent<engine::Canvas>()->worldCamera = overlay;
  root->GetComponent<engine::Canvas>()->sortingOrder = 2;
  // The canvas camera is registered during initialisation, so the canvas has to be set up first
  // and the scene then taken down and started again.
  scene->Deinitialize();
  Initialize(*scene);
  ASSERT_EQ(main->OverlayCameras().size(), 2u);
  // The canvas has sorting order 2 and the other camera 5, so the canvas camera comes first
  // although it was added later.
  EXPECT_EQ(main->OverlayCameras()[0].camera, overlay);
  scene->Deinitialize();
  ASSERT_EQ(main->OverlayCameras().size(), 1u);
  // Teardown removes the frontend's own camera and leaves the one added by others.
  EXPECT_EQ(main->OverlayCameras()[0].camera, other);
  engine.Destroy(game);
  Step();
  // The instance is empty once its object is gone; asking for it doesn't create a new one.
  EXPECT_EQ(client::MainCamera::Instance(), nullptr);
}

}  // namespace

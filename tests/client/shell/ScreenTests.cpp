/*
 * Loads a menu scene from a JSON document, runs it frame by frame and checks it both through
 * element state and through the pixels it draws. SetUp installs a presenter, loads the scene,
 * initialises it and activates it, in that order, before a test body runs. The tests then open the
 * pop-up through the frontend, step a frame so that the change takes effect, and close it by the
 * back button or by a tap.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/Presenter.h"
#include "platform/engine/UiDriver.h"
#include "tests/client/shell/ShellFixture.h"

namespace {

using client::UIView;
using shelltest::ShellFixture;

// The menu scene from its document, driven through the event system and drawn offscreen; a
// screenshot per step goes under the build folder.
class ScreenTests : public ShellFixture {
 protected:
  void SetUp() override {
    presenter = std::make_unique<engine::Presenter>(engine.GetDevice().screenWidth, engine.GetDevice().screenHeight, false);
    // The engine gets a raw pointer while the fixture keeps ownership, so TearDown has to unset it
    // before the fixture's members are destroyed; the engine sits in the base class and outlives
    // them.
    engine.SetPresenter(presenter.get());
    engine::RegisterSceneDocument(engine.Scenes(), "Menu",
                                  engine::ReadJsonFile(std::filesystem::path(BATTLE_TEST_FIXTURES_DIR) / "scenes/menu-with-popup.json"));
    auto load = engine.Scenes().LoadSceneAsync("Menu", engine::LoadSceneMode::Single);
    Steps(2);
    ASSERT_TRUE(load->IsDone());
    scene = driver.Require("Menu").GetComponent<shelltest::TestScene>();
    ASSERT_NE(scene, nullptr);
    game = engine.CreateObject("Game");
    engine.DontDestroyOnLoad(game);
    // The driver gets its scene before Initialize runs, so the frames stepped during
    // initialisation already reach the scene's update functions.
    game->AddComponent<shelltest::SceneDriver>()->scene = scene;
    Initialize(*scene);
    scene->Activate();
    Step();
  }
  void TearDown() override { engine.SetPresenter(nullptr); }
  void Shot(const std::string& name) {
    const auto file = std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "screens" / (name + ".png");
    // A failed assertion here returns from Shot alone; the calling test carries on with its next
    // line and still ends as failed.
    ASSERT_TRUE(presenter->SaveScreenshot(file)) << file;
  }
  engine::Vector2 Centre(const std::string& path) {
    const engine::Rect r = driver.Require(path).WorldRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  // Reads just inside the element's lower edge, clear of its centred label.
  void ExpectColour(const std::string& path, int r, int g, int b) {
    const engine::Rect box = driver.Require(path).WorldRect();
    // Allows two steps per channel either way, so an expected red of 0x35 (53) accepts 51 to 55.
    const auto p = presenter->ReadPixel({box.x + box.width / 2, box.y + 6});
    EXPECT_NEAR(p.r, r, 2) << path;
    EXPECT_NEAR(p.g, g, 2) << path;
    EXPECT_NEAR(p.b, b, 2) << path;
  }
  std::unique_ptr<engine::Presenter> presenter;
  engine::UiDriver driver{engine};
  shelltest::TestScene* scene = nullptr;
  engine::SceneObject* game = nullptr;
};

TEST_F(ScreenTests, APopUpOverTheScreenClosesOnBackThenTheScreenCloses) {
  Shot("01-main-screen");
  EXPECT_TRUE(driver.IsVisible("Menu/MainScreen"));
  EXPECT_EQ(driver.TextOf("Menu/MainScreen/Title"), "BATTLE");
  EXPECT_TRUE(driver.IsInteractable("Menu/MainScreen/Play"));
  EXPECT_FALSE(driver.IsActive("Menu/SettingsPopup"));
  ExpectColour("Menu/MainScreen/Play", 0x35, 0xC7, 0x59);

  ASSERT_NE(scene->Frontend()->OpenView<UIView>("SettingsPopup"), nullptr);
  Step();
  Shot("02-settings-popup");
  EXPECT_TRUE(driver.IsVisible("Menu/SettingsPopup/Panel"));
  EXPECT_EQ(driver.TextOf("Menu/SettingsPopup/Panel/Title"), "SETTINGS");
  // The pop-up's dim layer covers the screen: its buttons no longer take taps.
  EXPECT_FALSE(driver.IsInteractable("Menu/MainScreen/Play"));
  EXPECT_TRUE(driver.IsInteractable("Menu/SettingsPopup/Panel/Close"));
  ExpectColour("Menu/SettingsPopup/Panel", 0xE8, 0xD9, 0xB5);

  driver.PressBack();
  Shot("03-after-first-back");
  EXPECT_FALSE(driver.IsActive("Menu/SettingsPopup"));
  EXPECT_TRUE(driver.IsVisible("Menu/MainScreen"));
  EXPECT_TRUE(driver.IsInteractable("Menu/MainScreen/Play"));
  ExpectColour("Menu/MainScreen/Play", 0x35, 0xC7, 0x59);

  driver.PressBack();
  Shot("04-after-second-back");
  EXPECT_FALSE(driver.IsActive("Menu/MainScreen"));
  // The button's rectangle can still be read while its screen is inactive. With the screen gone
  // the pixel there has a red of 24, where the button gave 0x35, or 53.
  const auto empty = presenter->ReadPixel(Centre("Menu/MainScreen/Play"));
  EXPECT_EQ(empty.r, 24);
}

TEST_F(ScreenTests, TappingTheDimBackgroundClosesThePopUp) {
  scene->Frontend()->OpenView<UIView>("SettingsPopup");
  Step();
  // A point near the corner, outside the panel, so the dim layer takes the tap. The main screen
  // below must stay open.
  driver.TapAt({20, 20});
  EXPECT_FALSE(driver.IsActive("Menu/SettingsPopup"));
  EXPECT_TRUE(driver.IsActive("Menu/MainScreen"));
}

}  // namespace

/*
 * Drives button components on a test canvas and reads what a player would notice: click counts,
 * layout positions, animator flags and the list of played sounds. Every test builds its buttons in
 * code, attaches the client component beside the engine button, and taps by scene path or by
 * point. Step runs where layout, activation or destruction has to take effect before the next
 * check.
 */
#include <gtest/gtest.h>

#include "client/ui/Buttons.h"
#include "tests/client/ui/WidgetFixture.h"

namespace {

using client::CustomButton;
using client::CustomMainMenuButton;
using client::UISFXButton;

class ButtonsTests : public uitest::WidgetFixture {};

TEST_F(ButtonsTests, AHiddenCustomButtonTakesNoClicksAndNoRoomInItsRow) {
  engine::SceneObject* row = Box("Row", {270, 480}, {500, 100});
  row->AddComponent<engine::HorizontalLayoutGroup>()->spacing = 10;
  engine::Button* first = ButtonBox("First", {}, {100, 80}, row);
  engine::Button* second = ButtonBox("Second", {}, {100, 80}, row);
  auto* custom = first->Owner()->AddComponent<CustomButton>();
  custom->button = first;
  custom->canvasGroup = first->Owner()->AddComponent<engine::CanvasGroup>();
  custom->layoutElement = first->Owner()->AddComponent<engine::LayoutElement>();
  int clicks = 0;
  first->onClick.AddListener([&] { ++clicks; });
  Step();
  const float left = row->WorldRect().x;
  // First is 100 wide and the spacing is 10, so Second starts 110 from the row's left edge.
  EXPECT_FLOAT_EQ(second->Owner()->WorldRect().x, left + 110);

  custom->ShouldEnable(false);
  Step();
  EXPECT_FALSE(driver.IsInteractable("Canvas/Row/First"));
  EXPECT_FALSE(driver.IsVisible("Canvas/Row/First"));
  EXPECT_FLOAT_EQ(second->Owner()->WorldRect().x, left) << "the row closes the gap";
  // Adding half of 100 x 80 to the rect's corner aims at the centre of the hidden button.
  driver.TapAt({first->Owner()->WorldRect().x + 50, first->Owner()->WorldRect().y + 40});
  EXPECT_EQ(clicks, 0);

  custom->ShouldEnable(true);
  Step();
  EXPECT_FLOAT_EQ(second->Owner()->WorldRect().x, left + 110);
  driver.Tap("Canvas/Row/First");
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonsTests, AMainMenuButtonHiddenAndShownAgainIsClickableWithItsFlagsSwappedBack) {
  engine::Button* button = ButtonBox("Gift", {270, 480}, {120, 120});
  auto* menuButton = button->Owner()->AddComponent<CustomMainMenuButton>();
  menuButton->button = button;
  auto* animator = button->Owner()->AddComponent<engine::Animator>();
  menuButton->animator = animator;
  int clicks = 0;
  menuButton->AddListener([&] { ++clicks; });
  menuButton->Hide();
  Step();
  EXPECT_TRUE(driver.IsActive("Canvas/Gift")) << "the object stays while it leaves";
  EXPECT_FALSE(driver.IsInteractable("Canvas/Gift"));
  EXPECT_FALSE(animator->GetBool("Start"));
  EXPECT_TRUE(animator->GetBool("Hide"));
  driver.Tap("Canvas/Gift");
  EXPECT_EQ(clicks, 0);
  // Show and the tap follow each other without a Step, so the button has to be clickable as soon
  // as Show returns.
  menuButton->Show();
  EXPECT_TRUE(animator->GetBool("Start"));
  EXPECT_FALSE(animator->GetBool("Hide"));
  driver.Tap("Canvas/Gift");
  EXPECT_EQ(clicks, 1);
  menuButton->RemoveAllListeners();
  driver.Tap("Canvas/Gift");
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonsTests, ThePressSoundPlaysOnEachClickOfAnInteractableButtonOnly) {
  engine::Button* common = ButtonBox("Common", {150, 480}, {100, 100});
  common->Owner()->AddComponent<UISFXButton>();
  engine::Button* custom = ButtonBox("Custom", {390, 480}, {100, 100});
  custom->Owner()->AddComponent<UISFXButton>()->customSfxOnPress = "UI_Button_Back";
  Step();
  driver.Tap("Canvas/Common");
  driver.Tap("Canvas/Custom");
  // Without customSfxOnPress the press falls back to UI_Button_Common; a set name replaces that
  // sound instead of adding a second one.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"UI_Button_Common", "UI_Button_Back"}));
  common->interactable = false;
  driver.Tap("Canvas/Common");
  // Calling the play method directly adds no sound either, so the interactable check has to hold
  // there and not just on the click path.
  common->Owner()->GetComponent<UISFXButton>()->PlaySfxPress();
  EXPECT_EQ(Sounds().size(), 2u);
  engine.Destroy(custom->Owner()->GetComponent<UISFXButton>());
  // The Step lets the destruction finish before the tap; the engine button itself remains and can
  // still be tapped.
  Step();
  driver.Tap("Canvas/Custom");
  EXPECT_EQ(Sounds().size(), 2u) << "a destroyed companion removes its handler";
}

}  // namespace

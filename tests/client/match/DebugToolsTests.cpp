/*
 * Drives two debug components through the engine fixture: an overlay that turns its own object off
 * on the first step, and a spawn panel whose buttons are filtered by text and stay locked until a
 * path is active. Each test builds its objects by hand, advances them with Step() and reads back
 * the active and interactable flags.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/match/DebugTools.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::DebugTools;
using client::EditorCheats;
using client::SpawnDebugTool;

class DebugToolsTests : public enginetest::EngineFixture {};

TEST_F(DebugToolsTests, TheOverlaySwitchesItselfOffAndNothingIsCreated) {
  EXPECT_EQ(EditorCheats::Instance(), nullptr);
  engine::SceneObject* overlay = engine.CreateObject("DebugTools");
  overlay->AddComponent<DebugTools>();
  Step();
  EXPECT_FALSE(overlay->ActiveSelf());
  EXPECT_EQ(EditorCheats::Instance(), nullptr);
  // Shows that the null results above mean something: once a component exists, Instance() does
  // report it.
  engine.CreateObject("Cheats")->AddComponent<EditorCheats>();
  EXPECT_NE(EditorCheats::Instance(), nullptr);
}

TEST_F(DebugToolsTests, SpawnButtonsFilterBySearchTextAndWaitForAPath) {
  engine::SceneObject* panel = engine.CreateObject("Spawn");
  auto* tool = panel->AddComponent<SpawnDebugTool>();
  tool->searchInput = panel->AddComponent<engine::InputField>();
  std::vector<engine::Button*> buttons;
  for (const char* name : {"Goblin Archer", "ORC", "archer-knight"}) {
    auto* button = engine.CreateObject(name, panel)->AddComponent<engine::Button>();
    tool->_spawnButtons.emplace_back(button, name);
    buttons.push_back(button);
  }
  Step();
  for (engine::Button* button : buttons) EXPECT_FALSE(button->interactable);

  struct Query {
    const char* text;
    std::vector<bool> shown;
  };
  // Matching takes any part of the name and ignores case: "ARCHER" finds "Goblin Archer" and
  // "archer-knight" but not "ORC". An empty text keeps every button.
  const Query queries[] = {{"ARCHER", {true, false, true}}, {"orc", {false, true, false}}, {"", {true, true, true}}, {"mage", {false, false, false}}};
  for (const Query& q : queries) {
    SCOPED_TRACE(q.text);
    tool->searchInput->text = q.text;
    tool->NewSearchQuery();
    for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->Owner()->ActiveSelf(), q.shown[i]) << i;
  }

  // Showing the panel switches the first path on, and the shown spawn buttons can then be pressed.
  engine::SceneObject* pathTemplate = engine.CreateObject("PathButton");
  tool->pathButtonTemplate = pathTemplate;
  tool->pathButtonsContainer = panel;
  // Set before Show(), which makes the first of these names the active path.
  tool->_pathNames = {"Path1", "Path2"};
  tool->Show();
  EXPECT_TRUE(tool->IsVisible());
  EXPECT_EQ(tool->ActivePath(), "Path1");
  Step();
  EXPECT_TRUE(buttons[0]->interactable);
  tool->Toggle();
  EXPECT_FALSE(tool->IsVisible());
  EXPECT_FALSE(panel->ActiveSelf());
}

}  // namespace

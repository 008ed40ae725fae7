// The info panel's document over the bot match: what a player reads while choosing a tower on a
// free holder, and on the tower once it stands.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/match/HudElements.h"
#include "client/match/IngameInfo.h"
#include "client/match/QuickMenu.h"
#include "client/match/QuickMenuSystem.h"
#include "client/ui/LoadingView.h"
#include "tests/client/match/BoardScreenFixture.h"

namespace {

namespace fs = std::filesystem;
using client::IngameInfoType;
using client::QuickMenuActionType;
using client::StatType;

// Plays the bot match through scripted steps and reads the info panel from two sides: system_ for
// the data chosen, view_ for what is shown. Both stay null until MakePanel has run.
class InfoPanelScreenTest : public boardtest::BotMatchBoardTest {
 protected:
  InfoPanelScreenTest() {
    shotsFolder_ = "info";
    client::RegisterUiComponents();
    client::StatIconsConfiguration::Global().LoadFile(fs::path(BATTLE_CONTENT_DIR) / "settings/StatIcons.asset");
  }
  // The icon configuration is global, so it goes back to its default state for the tests that
  // follow.
  ~InfoPanelScreenTest() override { client::StatIconsConfiguration::Global() = {}; }

  // A separate void method, because the fatal assertions need one; the test calls it once the
  // match has run for a while.
  void MakePanel() {
    prefabs_.AddFile("InfoPanel", fs::path(BATTLE_CONTENT_DIR) / "prefabs/InfoPanel.prefab");
    engine::SceneObject* panel = engine.Instantiate(*prefabs_.Find("InfoPanel"));
    system_ = panel->GetComponent<client::IngameInfoSystem>();
    view_ = panel->GetComponent<client::IngameInfoView>();
    ASSERT_NE(system_, nullptr);
    ASSERT_NE(view_, nullptr);
  }
  // Writes the two JSON members without braces, so that the caller can place them inside a step
  // object.
  static std::string Point(engine::Vector2 p) { return R"("x": )" + std::to_string(p.x) + R"(, "y": )" + std::to_string(p.y); }
  // The centre of the shown offer button of that type.
  engine::Vector2 Offer(QuickMenuActionType type) {
    std::vector<client::QuickMenuAction*> actions;
    engine.FindObjectsOfType(actions);
    for (const client::QuickMenuAction* action : actions) {
      // Skips buttons that carry no data or are hidden, be it by a parent, since FindObjectsOfType
      // may list them as well. The first match wins.
      if (action->actionType != type || action->ActionData() == nullptr || !action->Owner()->ActiveInHierarchy()) continue;
      const engine::Rect r = action->Owner()->WorldRect();
      return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // A fatal assertion can't be used in a function that returns a value, so the failure is
    // recorded and the origin returned.
    ADD_FAILURE() << "no shown offer of type " << static_cast<int>(type);
    return {};
  }
  void Tap(engine::Vector2 at, const std::string& shot = "") {
    // The array is left open here so that the screenshot step can be added; the closing bracket
    // comes with RunScript. The 20 frames let menu and panel react before anything is checked.
    std::string steps = R"([{"step": "tapAt", )" + Point(at) + R"(}, {"step": "frames", "frames": 20})";
    if (!shot.empty()) steps += R"(, {"step": "screenshot", "file": ")" + shot + R"("})";
    RunScript(steps + "]");
  }
  [[nodiscard]] bool HasLine(StatType type) const {
    for (const auto& stat : system_->Data().stats) {
      if (stat.type == type) return true;
    }
    return false;
  }

  client::IngameInfoSystem* system_ = nullptr;
  client::IngameInfoView* view_ = nullptr;
};

TEST_F(InfoPanelScreenTest, ATowerOfferThenTheBuiltTowerShowTheirStats) {
  RunScript(R"([{"step": "frames", "frames": 800}])");
  MakePanel();
  RunScript(R"([{"step": "frames", "frames": 2}])");
  client::QuickMenuSystem* menus = client::QuickMenuSystem::Instance();
  ASSERT_NE(menus, nullptr);
  // The tower will stand on this holder, so the same screen point later selects the tower.
  const engine::Vector2 holder = ScreenOf({-2, -1.5f, 0});
  Tap(holder);
  ASSERT_TRUE(menus->IsQuickMenuVisible());
  EXPECT_FALSE(view_->IsVisible()) << "a holder has nothing to tell";

  // The selecting tap on the first tower offer describes the tower it would build.
  const engine::Vector2 offer = Offer(QuickMenuActionType::Tower);
  // The first tap on an offer merely selects it. The point is kept because a second tap on it
  // confirms the purchase.
  Tap(offer, "info-player0-tower-offer");
  ASSERT_TRUE(view_->IsVisible());
  EXPECT_EQ(system_->Data().type, IngameInfoType::Tower);
  // The space is part of the check: the last two characters of a name ending in " II" are "II",
  // which would not match.
  EXPECT_EQ(system_->Data().name.substr(system_->Data().name.size() - 2), " I") << system_->Data().name;
  // What a tower lists depends on its kind, so any one of these lines is enough.
  EXPECT_TRUE(HasLine(StatType::DamageRanged) || HasLine(StatType::DamageMelee) || HasLine(StatType::Health)) << system_->Data().name;
  EXPECT_EQ(view_->title->GetText(), system_->Data().name);

  // Confirmed, the menu closes; built, a tap on the tower shows the tower itself.
  Tap(offer);
  // Leaves time for the tower to be built before it is tapped.
  RunScript(R"([{"step": "frames", "frames": 240}])");
  Tap(holder, "info-player0-tower");
  ASSERT_TRUE(view_->IsVisible());
  EXPECT_EQ(system_->Data().type, IngameInfoType::Tower);
  EXPECT_FALSE(system_->Data().stats.empty());
  // Kept for the message of the last check, where the data no longer describes the tower.
  const std::string built = system_->Data().name;

  Tap(Offer(QuickMenuActionType::Upgrade), "info-player0-upgrade-offer");
  ASSERT_TRUE(view_->IsVisible());
  EXPECT_EQ(system_->Data().name.substr(system_->Data().name.size() - 3), " II") << "the upgrade's level";
  // The upgrade was selected but not confirmed, so the menu is still open and its Sell button can
  // be found. That one is tapped once too, so the tower stays.
  Tap(Offer(QuickMenuActionType::Sell), "info-player0-sell-offer");
  ASSERT_TRUE(view_->IsVisible());
  EXPECT_EQ(system_->Data().type, IngameInfoType::TowerSell);

  // A tap on empty board closes the menu and the panel.
  Tap(ScreenOf({0.3f, -4.2f, 0}));
  EXPECT_FALSE(view_->IsVisible()) << built;
}

}  // namespace

/*
 * Drives the list of picked wave modifiers directly, from the choice of side through the item
 * slots, the toggle and the tooltips to the timed opening. Events built here carry a player, which
 * decides the side; adding a modifier's info alone skips that choice. The local player is a static
 * value shared by every view, so the fixture sets it and puts it back. Opening and closing take
 * engine time, so a test steps frames before it checks their end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "client/localization/LocalizedText.h"
#include "client/match/Entities.h"
#include "client/match/InMatchComponents.h"
#include "client/match/UIWaveModifierSelectedView.h"
#include "platform/engine/ComponentRegistry.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/core/GeneratedRecords.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using client::UIWaveModifierSelectedItemView;
using client::UIWaveModifierSelectedView;

// The level doubles as a marker: tests give their picks different levels to tell which one an item
// holds.
sim::EventOnWaveModifierSelected PickBy(std::int32_t player, std::uint8_t level, const char* settings = "modifiers/buff") {
  sim::EventOnWaveModifierSelected event{};
  event.EventData.player = lockstep::PlayerIndex::FromIndex(player);
  event.EventData.modifierInfo.Level = level;
  // The id is worked out from the name alone, so these tests do not load the simulation content.
  event.EventData.modifierInfo.Settings.Id = sim::authoring::AssetIdOfName(settings);
  return event;
}

// The list made from its document, outside a match: picks arrive as the simulation's events.
class SelectedModifiersTest : public enginetest::EngineFixture {
 protected:
  SelectedModifiersTest() {
    client::RegisterInMatchComponents();
    client::RegisterLocalizationComponents();
    prefabs_.AddFile("SelectedWaveModifiers", fs::path(BATTLE_CONTENT_DIR) / "prefabs/SelectedWaveModifiers.prefab");
    client::Entities::LocalPlayer = 0;
  }
  // The value is static and would otherwise carry over into whichever test runs next.
  ~SelectedModifiersTest() override { client::Entities::LocalPlayer = -1; }

  UIWaveModifierSelectedView* Make(std::int32_t player) {
    engine::SceneObject* root = engine.Instantiate(*prefabs_.Find("SelectedWaveModifiers"));
    auto* view = root->GetComponent<UIWaveModifierSelectedView>();
    view->player = player;
    return view;
  }
  // Runs whole frames at 60 a second. Adding 0.5 rounds to the nearest frame, so a product such as
  // 1.4f * 60 that lands just under 84 does not lose one.
  void Seconds(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) Step(1.0 / 60);
  }
  // Reads the container's active flag, which is already on while the opening still plays.
  static bool ListOpen(const UIWaveModifierSelectedView& view) { return view.itemsContainer->ActiveSelf(); }

  engine::PrefabLibrary prefabs_;
};

// Player 1 sees its own picks in the view of player 0 and the opponent's in the view of player
// 1, as player 0 does.
TEST_F(SelectedModifiersTest, EachViewTakesItsSideForEitherLocalPlayer) {
  struct Row {
    std::int32_t local;
    std::int32_t view;
    std::int32_t picker;
    bool taken;
  };
  // All eight combinations. A pick is taken when "the picker is the local player" and "the view is
  // player 0's" are both true or both false: with local 1, view 1 takes the pick of player 0.
  const Row rows[] = {
      {0, 0, 0, true}, {0, 0, 1, false}, {0, 1, 1, true}, {0, 1, 0, false},
      {1, 0, 1, true}, {1, 0, 0, false}, {1, 1, 0, true}, {1, 1, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "local " << row.local << ", view " << row.view << ", pick by " << row.picker);
    client::Entities::LocalPlayer = row.local;
    // Made after the local player is set, and destroyed at the end of the row so that views do not
    // pile up.
    UIWaveModifierSelectedView* view = Make(row.view);
    view->OnWaveModifierSelected(PickBy(row.picker, 2));
    EXPECT_EQ(view->SelectedModifiers().size(), row.taken ? 1u : 0u);
    engine.Destroy(view->Owner());
  }
}

// Two items show the latest two picks: a third replaces the first; the list keeps them all. The
// toggle does nothing before the first pick, then opens and closes the list.
TEST_F(SelectedModifiersTest, TheLatestTwoPicksShowAndTheToggleWaitsForTheFirst) {
  UIWaveModifierSelectedView* view = Make(0);
  ASSERT_EQ(view->itemViews.size(), 2u);
  // Lets the view start first, so that the refused click below is due to the empty list and not to
  // a view that has not run yet.
  Seconds(0.1f);
  view->OnToggleButtonClick();
  EXPECT_FALSE(ListOpen(*view));
  EXPECT_FALSE(view->OnAnimation());

  view->AddModifierSelected(PickBy(0, 1, "modifiers/buff").EventData.modifierInfo);
  view->AddModifierSelected(PickBy(0, 2, "modifiers/unit").EventData.modifierInfo);
  // Slots are reused in turn: picks 1 and 2 fill items 0 and 1, and pick 3 goes back to item 0.
  // The items therefore end up with levels 3 and 2, newest first only by chance of the count.
  view->AddModifierSelected(PickBy(0, 3, "modifiers/ghost-chance").EventData.modifierInfo);
  EXPECT_EQ(view->SelectedModifiers().size(), 3u);
  const UIWaveModifierSelectedItemView& first = *view->itemViews[0].Get();
  const UIWaveModifierSelectedItemView& second = *view->itemViews[1].Get();
  EXPECT_EQ(first.Modifier().Level, 3) << "the third pick replaced the first";
  EXPECT_EQ(first.levelText->GetText(), "3");
  EXPECT_EQ(second.Modifier().Level, 2);
  EXPECT_EQ(second.levelText->GetText(), "2") << "the copied item writes its own texts";
  EXPECT_TRUE(first.IsVisible());
  EXPECT_TRUE(second.IsVisible());

  view->OnToggleButtonClick();
  EXPECT_TRUE(ListOpen(*view));
  EXPECT_TRUE(view->OnAnimation());
  // If this click counted, it would start closing the list, and the next click after the wait
  // would open it again instead of closing it.
  view->OnToggleButtonClick();
  EXPECT_TRUE(ListOpen(*view)) << "the toggle waits for the opening to end";
  // Half a second outlasts the opening, after which clicks count again.
  Seconds(0.5f);
  EXPECT_FALSE(view->OnAnimation());
  view->OnToggleButtonClick();
  Seconds(0.5f);
  EXPECT_FALSE(ListOpen(*view));
  EXPECT_TRUE(view->iconAnimation->IsTriggerSet("Shine"));
}

// A tap on an item shows its tooltip and closes the other's.
TEST_F(SelectedModifiersTest, ATappedItemShowsItsTooltipAlone) {
  UIWaveModifierSelectedView* view = Make(0);
  view->AddModifierSelected(PickBy(0, 1).EventData.modifierInfo);
  view->AddModifierSelected(PickBy(0, 2).EventData.modifierInfo);
  view->OnToggleButtonClick();
  Seconds(0.5f);
  UIWaveModifierSelectedItemView& first = *view->itemViews[0].Get();
  UIWaveModifierSelectedItemView& second = *view->itemViews[1].Get();
  first.OnButtonClick();
  EXPECT_TRUE(first.IsSelected());
  EXPECT_TRUE(first.tooltip->Owner()->ActiveSelf());
  EXPECT_TRUE(first.selectedImage->ActiveSelf());
  // Only the second item is called; the first has to lose its selection without a call of its own.
  second.OnButtonClick();
  EXPECT_TRUE(second.IsSelected());
  EXPECT_FALSE(first.IsSelected());
  EXPECT_FALSE(first.selectedImage->ActiveSelf());
}

// Armed, the list opens 1.5 s after a pick and closes by itself 9 s after opening; closed by
// hand, it stays closed.
TEST_F(SelectedModifiersTest, ArmedTheListOpensAfterAPickAndClosesByItself) {
  UIWaveModifierSelectedView* view = Make(0);
  // Arms the automatic opening. The two seconds that follow are longer than the 1.5 s delay, so
  // the list still being closed 1.4 s after the pick shows that the delay runs from the pick.
  view->Show();
  Seconds(2);
  view->AddModifierSelected(PickBy(0, 1).EventData.modifierInfo);
  Seconds(1.4f);
  EXPECT_FALSE(ListOpen(*view));
  Seconds(0.2f);
  EXPECT_TRUE(ListOpen(*view));
  // The list opened at 1.5 s and the clock now stands at 10.3 s after the pick, 8.8 s into the
  // open time. The next 0.6 s pass the 9 s mark and leave 0.4 s for the closing to play.
  Seconds(8.7f);
  EXPECT_TRUE(ListOpen(*view));
  Seconds(0.6f);
  EXPECT_FALSE(ListOpen(*view)) << "closed 9 s after opening";
  // The automatic close alone has switched this off, without any click on the toggle. The next
  // pick is then given 3 s, twice the opening delay.
  EXPECT_FALSE(view->canAutoOpenSelectedModifiers);
  view->AddModifierSelected(PickBy(0, 2).EventData.modifierInfo);
  Seconds(3);
  EXPECT_FALSE(ListOpen(*view)) << "the automatic opening was disarmed";
}

}  // namespace

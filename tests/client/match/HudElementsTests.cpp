/*
 * Checks three independent HUD parts: the health bar's text and fill, the doors that open and
 * close through animator states, and the table that maps a stat kind to its sprite. The bar and
 * the doors are assembled by hand from bare scene objects, and the doors need the engine stepped
 * because the object is switched off by an event in the "Open" state. The sprite table needs no
 * engine and is read straight from JSON.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "client/match/HudElements.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::DoorsHud;
using client::HealthBarHudView;
using client::StatIconsConfiguration;
using client::StatType;

class HudElementsTest : public enginetest::EngineFixture {
 protected:
  HealthBarHudView* MakeBar() {
    engine::SceneObject* root = engine.CreateObject("Bar");
    auto* bar = root->AddComponent<HealthBarHudView>();
    engine::SceneObject* fill = engine.CreateObject("Fill");
    fill->SetParent(root);
    bar->healthFill = fill->AddComponent<engine::Image>();
    engine::SceneObject* text = engine.CreateObject("Text");
    text->SetParent(root);
    bar->healthText = text->AddComponent<engine::Text>();
    return bar;
  }
  // The fill is the x scale of the image's object, where 1 is a full bar.
  static float Fill(const HealthBarHudView& bar) { return bar.healthFill->Owner()->localScale.x; }

  // Doors whose "Open" state calls OnOpenCompleted at its end (0.2 s), placed active or not.
  DoorsHud* MakeDoors(bool active) {
    engine::SceneObject* object = engine.CreateObject("Doors");
    // Set before DoorsHud is added, because the doors take their starting state from it: active
    // means closed, inactive means open.
    object->SetActive(active);
    auto* animator = object->AddComponent<engine::Animator>();
    animator->states = nlohmann::json::parse(R"([
      {"name": "Open", "length": 0.2, "events": [{"time": 0.2, "function": "OnOpenCompleted"}]},
      {"name": "Closed", "length": 0.2}])");
    auto* doors = object->AddComponent<DoorsHud>();
    doors->animator = animator;
    return doors;
  }
};

TEST_F(HudElementsTest, TheHealthBarShowsTenfoldHealthRoundedUpAndSkipsAnUnchangedPair) {
  HealthBarHudView* bar = MakeBar();
  // 42.51 x 10 = 425.1 rounds up to 426, and the fill uses the rounded pair: 426 / 1000 = 0.426,
  // not 0.4251.
  bar->UpdateHealth(42.51f, 100);
  EXPECT_EQ(bar->healthText->GetText(), "426/1000");
  EXPECT_NEAR(Fill(*bar), 0.426f, 1e-6f);
  EXPECT_EQ(bar->healthFill->Owner()->localScale.y, 1);

  // The same displayed pair: the bar is not touched (a text set by hand stays).
  bar->healthText->SetText("kept");
  // 42.55 x 10 = 425.5 also rounds up to 426, so the pair is still 426/1000 although the health
  // has changed.
  bar->UpdateHealth(42.55f, 100);
  EXPECT_EQ(bar->healthText->GetText(), "kept");

  bar->UpdateHealth(0, 0);
  EXPECT_EQ(bar->healthText->GetText(), "0/0");
  EXPECT_EQ(Fill(*bar), 0) << "no maximum: an empty fill";
  // 0.05 x 10 = 0.5 rounds up to 1, so the fill is 50 / 1. It is not limited to 1 when health
  // exceeds the maximum.
  bar->UpdateHealth(5, 0.05f);
  EXPECT_EQ(bar->healthText->GetText(), "50/1");
  EXPECT_EQ(Fill(*bar), 50) << "a maximum of at least 1 divides";
}

TEST_F(HudElementsTest, DoorsPlacedActiveStartClosedAndGoInactiveOnceOpened) {
  DoorsHud* doors = MakeDoors(true);
  ASSERT_TRUE(doors->IsClosed());
  doors->Close();
  EXPECT_TRUE(doors->animator->CurrentState().empty()) << "closing closed doors plays nothing";

  doors->Open();
  EXPECT_FALSE(doors->IsClosed());
  EXPECT_EQ(doors->animator->CurrentState(), "Open");
  EXPECT_TRUE(doors->Owner()->ActiveSelf()) << "inactive only once the opening has played";
  // 15 frames are 0.25 s, enough to pass the event at 0.2 s that switches the object off.
  Steps(15);
  EXPECT_FALSE(doors->Owner()->ActiveSelf());

  doors->Open();
  EXPECT_FALSE(doors->Owner()->ActiveSelf()) << "opening open doors does nothing";
  doors->Close();
  EXPECT_TRUE(doors->IsClosed());
  EXPECT_TRUE(doors->Owner()->ActiveSelf()) << "closing shows the doors again";
  EXPECT_EQ(doors->animator->CurrentState(), "Closed");
  // Runs past the end of "Closed" as well: that state has no event, so the doors must stay
  // visible.
  Steps(15);
  EXPECT_TRUE(doors->Owner()->ActiveSelf());
}

TEST_F(HudElementsTest, DoorsPlacedInactiveStartOpenAndCloseWhenAsked) {
  DoorsHud* doors = MakeDoors(false);
  EXPECT_FALSE(doors->IsClosed());
  doors->Open();
  EXPECT_FALSE(doors->Owner()->ActiveSelf());
  doors->Close();
  EXPECT_TRUE(doors->IsClosed());
  EXPECT_TRUE(doors->Owner()->ActiveSelf());
  EXPECT_EQ(doors->animator->CurrentState(), "Closed");
}

TEST(StatIconsConfiguration, TheFirstEntryOfAKindGivesItsSpriteAndAMissingKindNone) {
  // A kind may be given by name or by number, as 12 is for DamageType. The second "Health" entry
  // shows that the order of entries decides between duplicates.
  const StatIconsConfiguration icons = StatIconsConfiguration::FromJson(nlohmann::json::parse(R"({"configByType": [
    {"type": "Health", "sprite": "icon_health"},
    {"type": 12, "sprite": "icon_damage_type"},
    {"type": "Health", "sprite": "icon_health_other"}]})"));
  EXPECT_EQ(icons.GetSprite(StatType::Health), "icon_health");
  EXPECT_EQ(icons.GetSprite(StatType::DamageType), "icon_damage_type");
  EXPECT_EQ(icons.GetSprite(StatType::Armor), "");
  EXPECT_EQ(StatIconsConfiguration{}.GetSprite(StatType::Health), "");
}

TEST(StatIconsConfiguration, AnEntryOfTheWrongShapeIsRefused) {
  // An unknown kind name, the number 22 without a sprite, an entry without a kind, an object in
  // place of the list, and an array at the top. All are valid JSON, so parsing succeeds and the
  // exception comes from FromJson, which must report std::invalid_argument and not let the JSON
  // library's own exception types through.
  for (const char* document : {R"({"configByType": [{"type": "Strength", "sprite": "x"}]})", R"({"configByType": [{"type": 22}]})",
                               R"({"configByType": [{"sprite": "x"}]})", R"({"configByType": {}})", R"([])"}) {
    SCOPED_TRACE(document);
    EXPECT_THROW((void)StatIconsConfiguration::FromJson(nlohmann::json::parse(document)), std::invalid_argument);
  }
}

}  // namespace

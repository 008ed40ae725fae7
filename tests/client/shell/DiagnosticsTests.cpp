/*
 * Checks the on-screen diagnostics: a frame rate counter driven by hand, a meter that samples real
 * frames, and a debug panel that keeps card levels in the preferences. The counter needs no engine
 * and is fed frame durations directly. The meter is a single instance that moves its root to the
 * persistent scene. The panel reads its preferences when it is enabled and writes them when it is
 * disabled or toggled, so the panel tests control activation to decide when each happens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/shell/DebugCardLevels.h"
#include "client/shell/FPSCounter.h"
#include "client/shell/FPSMeter.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::DebugCardLevels;

TEST(FPSCounter, TheFirstCountingUpdateReportsARateBelowOne) {
  client::FPSCounter counter;
  counter.Update(1.0f / 60.0f);
  // The first reading divides one frame by a full extra second plus the frame itself: 1 / 1.0167
  // is about 0.98. The label then shows 0, because the rate is cut to a whole number and not
  // rounded.
  EXPECT_FLOAT_EQ(counter._fps, 1.0f / (1.0f + 1.0f / 60.0f));
  EXPECT_LT(counter._fps, 1.0f);
  EXPECT_FLOAT_EQ(counter._averageFps, counter._fps);
  engine::Text text;
  counter.UpdateText(text);
  EXPECT_EQ(text.GetText(), "0");
}

TEST(FPSCounter, IdlesFirstThenCountsWholeIntervalsAndAveragesEveryUpdate) {
  client::FPSCounter counter;
  // Two updates of 0.03 s use up the idle time of 0.05 s, so counting starts with the third
  // update.
  counter._idleTime = 0.05f;
  counter.Update(0.03f);
  counter.Update(0.03f);
  EXPECT_EQ(counter._quantity, 0) << "idle updates count nothing";
  counter.Update(0.25f);  // the first reading: 1 frame over 1.25 s
  for (int i = 0; i < 3; ++i) counter.Update(0.25f);
  EXPECT_FLOAT_EQ(counter._fps, 0.8f) << "no interval completed since";
  counter.Update(0.25f);  // 4 frames over 1 s
  EXPECT_FLOAT_EQ(counter._fps, 4.0f);
  EXPECT_EQ(counter._quantity, 5);
  // The average is taken over updates, not over readings. Four updates saw 0.8 and the fifth saw
  // 4, so it is 7.2 / 5 = 1.44, whereas averaging the two readings would give 2.4.
  EXPECT_NEAR(counter._averageFps, (0.8f * 4 + 4.0f) / 5, 1e-5) << "every counting update joins the average";
  engine::Text text;
  counter.UpdateText(text);
  EXPECT_EQ(text.GetText(), "4");
}

TEST(FPSMeter, ColourThresholds) {
  struct Case {
    int rate;
    engine::Color expected;
  };
  // Each limit belongs to the lower band: 30 is already orange and 20 already red, while 31 is the
  // first faint white.
  const Case cases[] = {{31, {1, 1, 1, 0.3f}}, {30, {1, 0.5f, 0.3f, 1}}, {21, {1, 0.5f, 0.3f, 1}}, {20, {1, 0, 0, 1}}, {0, {1, 0, 0, 1}}};
  for (const auto& c : cases) EXPECT_EQ(client::FPSMeter::ColorFor(c.rate), c.expected) << c.rate;
}

class DiagnosticsTest : public enginetest::EngineFixture {};

TEST_F(DiagnosticsTest, TheFirstMeterStaysAndShowsTheRateALaterOneRemovesItself) {
  auto* holder = engine.CreateObject("Debug");
  auto* object = engine.CreateObject("Meter", holder);
  auto* text = engine.CreateObject("Label", object)->AddComponent<engine::Text>();
  auto* meter = object->AddComponent<client::FPSMeter>();
  EXPECT_EQ(client::FPSMeter::Instance(), meter);
  // The meter sits on a child, so it is the topmost ancestor that has to move to the persistent
  // scene.
  EXPECT_EQ(holder->Scene(), &engine.Scenes().PersistentScene()) << "its root survives scene changes";

  auto* second = engine.CreateObject("Meter2");
  second->AddComponent<client::FPSMeter>();
  // The later meter takes its whole object with it, and this shows at once, without a frame in
  // between.
  EXPECT_TRUE(second->IsDestroyed());
  EXPECT_EQ(client::FPSMeter::Instance(), meter);

  Steps(30, 1.0 / 50.0);  // the first sample at 0.4 s: 20 frames
  EXPECT_EQ(text->GetText(), "50");
  EXPECT_EQ(text->color, (engine::Color{1, 1, 1, 0.3f}));
  // The window open at the change mixes both rates, so its result is neither 50 nor 25. Twenty
  // slow frames last 0.8 s, enough to finish that window and a full one after it: 10 frames in 0.4
  // s give 25.
  Steps(20, 1.0 / 25.0);
  EXPECT_EQ(text->GetText(), "25");
  EXPECT_EQ(text->color, (engine::Color{1, 0.5f, 0.3f, 1}));
  // The meter lives in the persistent scene and is reachable through a static accessor, so the
  // test removes its root and runs a frame to complete the removal.
  engine.Destroy(holder);
  Step();
}

class DebugCardLevelsTest : public enginetest::EngineFixture {
 protected:
  DebugCardLevels* MakePanel(int fields, bool active = true) {
    auto* panel = engine.CreateObject("Panel");
    // The panel stays inactive while it is wired up, because enabling it reads the preferences and
    // the content object. Both must be set, and the fields must exist, before it is activated.
    panel->SetActive(false);
    auto* content = engine.CreateObject("Content", panel);
    for (int i = 0; i < fields; ++i) {
      auto* field = engine.CreateObject("Level" + std::to_string(i), content)->AddComponent<engine::InputField>();
      if (i == 1) field->Owner()->SetActive(false);  // inactive fields count too
    }
    auto* levels = panel->AddComponent<DebugCardLevels>();
    levels->preferences = &preferences;
    levels->content = content;
    panel->SetActive(active);
    return levels;
  }
  std::vector<std::string> Texts(const DebugCardLevels& panel) {
    std::vector<std::string> texts;
    for (const auto* f : panel.Fields()) texts.push_back(f->text);
    return texts;
  }
  engine::Preferences preferences;
};

TEST_F(DebugCardLevelsTest, StoredLevelsFillTheFieldsAndOneForTheRest) {
  preferences.SetInt(DebugCardLevels::EnabledKey, 1);
  preferences.SetString(DebugCardLevels::ValuesKey, "3,,5,");
  auto* panel = MakePanel(5);
  EXPECT_EQ(Texts(*panel), (std::vector<std::string>{"3", "5", "1", "1", "1"})) << "the empty part between two commas is skipped";
  EXPECT_TRUE(panel->switchOn);
  EXPECT_TRUE(panel->content->ActiveSelf());
  // The result holds the two stored levels, not the five shown: the ones that pad the remaining
  // fields are display defaults.
  EXPECT_EQ(panel->GetLevels(), (std::vector<std::uint8_t>{3, 5}));
}

TEST_F(DebugCardLevelsTest, ReadingKeepsOnlyByteParts) {
  const struct {
    const char* stored;
    std::vector<std::uint8_t> expected;
  } cases[] = {{"1,2,3,", {1, 2, 3}}, {"7,256,-1,x,8", {7, 8}}, {",,", {}}, {"", {}}};
  auto* panel = MakePanel(0);
  for (const auto& c : cases) {
    preferences.SetString(DebugCardLevels::ValuesKey, c.stored);
    // Parts outside 0 to 255 and parts that are not numbers are dropped one by one, and the rest
    // keep their order. A stored empty text gives an empty list, which differs from the missing
    // key below, where there is no list at all.
    EXPECT_EQ(panel->ReadLevels(), c.expected) << c.stored;
  }
  preferences.DeleteKey(DebugCardLevels::ValuesKey);
  EXPECT_FALSE(panel->ReadLevels().has_value());
}

TEST_F(DebugCardLevelsTest, SavingStoresTheSwitchAndLevelsAndABadFieldKeepsTheOldLevels) {
  auto* panel = MakePanel(3);
  EXPECT_FALSE(panel->content->ActiveSelf()) << "off by default";
  EXPECT_FALSE(panel->GetLevels().has_value());
  panel->switchOn = true;
  // Toggling applies a switch value that was set beforehand: it shows or hides the content and
  // stores the setting right away.
  panel->Toggle();
  EXPECT_TRUE(panel->content->ActiveSelf());
  EXPECT_EQ(preferences.GetInt(DebugCardLevels::EnabledKey), 1);

  const std::vector<std::string> values{"4", "9", "12"};
  for (std::size_t i = 0; i < 3; ++i) panel->Fields()[i]->text = values[i];
  panel->Owner()->SetActive(false);  // disabling saves
  EXPECT_EQ(preferences.GetString(DebugCardLevels::ValuesKey), "4,9,12,");

  // 300 does not fit in a byte. One such field rejects the whole list, so the stored text is not
  // shortened to the two valid levels.
  panel->Fields()[2]->text = "300";
  panel->switchOn = false;
  panel->SaveValues();
  EXPECT_EQ(preferences.GetInt(DebugCardLevels::EnabledKey), 0) << "the switch is stored first";
  EXPECT_EQ(preferences.GetString(DebugCardLevels::ValuesKey), "4,9,12,") << "the levels stay as stored";
  EXPECT_FALSE(panel->GetLevels().has_value()) << "switched off";
}

}  // namespace

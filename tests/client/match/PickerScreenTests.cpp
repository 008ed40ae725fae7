/*
 * Plays a bot match up to the wave-modifier selection, taps the first option of the picker and
 * follows that tap to player 0's command and on to the list of picked modifiers. The fixture
 * registers the two prefabs and prepares the texts; the test instantiates them and waits for one
 * stage after another. Each wait has a limit and a name, so a stage that never arrives ends in a
 * named failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/localization/Locale.h"
#include "client/localization/Localization.h"
#include "client/localization/LocalizedText.h"
#include "client/match/UIWaveModifierSelectedView.h"
#include "client/match/WaveModifierPicker.h"
#include "tests/client/match/BoardScreenFixture.h"

namespace {

using namespace boardtest;

// The bot match of the board screen tests with the wave-modifier picker and this side's picked
// modifiers list made from their documents, the interface texts in English.
class PickerScreenTest : public BotMatchBoardTest {
 protected:
  // Localization is static state, so it is reset before the prefabs are used and again in the
  // destructor. The prefabs are registered under the names the test later looks up.
  PickerScreenTest() {
    shotsFolder_ = "picker";
    client::RegisterLocalizationComponents();
    client::Localization::UseContent(nullptr);
    client::Localization::Reset();
    const fs::path content(BATTLE_CONTENT_DIR);
    prefabs_.AddFile("WaveModifierPicker", content / "prefabs/WaveModifierPicker.prefab");
    prefabs_.AddFile("SelectedWaveModifiers", content / "prefabs/SelectedWaveModifiers.prefab");
  }
  ~PickerScreenTest() override { client::Localization::Reset(); }

  // The built-in tables, in English.
  void UseEnglish() {
    // Loading the texts is a routine that runs over frames. It must have finished before the
    // locale is chosen below, and the handle stays alive on this stack frame while the wait refers
    // to it.
    auto handle = engine.Routines().Start(scene_, client::Localization::Init(false));
    driver_.RunUntil([&handle] { return !handle.IsRunning(); }, 60, "the texts");
    client::Localization::ConfigureLocale(client::Locale("en_US"));
  }
  // The rectangle's origin is a corner, so half the size is added: x 2 with width 10 gives 7.
  static engine::Vector2 Centre(const engine::SceneObject& object) {
    const engine::Rect r = object.WorldRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  // The bot picks a modifier too, so commands are filtered by type and by player 0.
  [[nodiscard]] std::vector<const sim::SelectWaveModifierCommand*> Picks() const {
    std::vector<const sim::SelectWaveModifierCommand*> picks;
    for (const auto& c : game_->Sent()) {
      if (const auto* pick = dynamic_cast<const sim::SelectWaveModifierCommand*>(c.Command.get()); pick != nullptr && c.Player == 0) {
        picks.push_back(pick);
      }
    }
    return picks;
  }
};

// Between the warm-up and the first wave the HUD opens the picker: its options are revealed, a
// tap on the first one picks it, the match gets player 0's command with its position, and the
// verified pick shows in this side's list.
TEST_F(PickerScreenTest, ThePickerBetweenWavesSendsTheTappedOption) {
  RunScript(R"([{"step": "frames", "frames": 10}])");
  UseEnglish();
  auto* list = engine.Instantiate(*prefabs_.Find("SelectedWaveModifiers"))->GetComponent<client::UIWaveModifierSelectedView>();
  auto* picker = engine.Instantiate(*prefabs_.Find("WaveModifierPicker"))->GetComponent<client::WaveModifierPickerView>();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(picker, nullptr);
  // The gameplay record may not exist yet, so null counts as not there yet instead of being read.
  driver_.RunUntil([] {
    const sim::Gameplay* gameplay = client::VeyBehaviour::GetGameplay();
    return gameplay != nullptr && gameplay->State == sim::EGameplayState::WaveModifierSelection;
  }, 60 * 60, "the wave-modifier selection");
  // The test opens the options itself, then leaves 50 frames for the reveal, because an option
  // refuses input until it is revealed.
  picker->StartShowingOptions();
  RunScript(R"([{"step": "frames", "frames": 50}, {"step": "screenshot", "file": "picker-player0-open"}])");
  ASSERT_EQ(picker->State(), client::WaveModifierPickerView::WaveModifierSelectionState::SelectingAttackModifier);
  client::WaveModifierOptionView& first = *picker->optionViews[0].Get();
  ASSERT_FALSE(first.InputDisabled()) << "the first option is revealed";
  ASSERT_TRUE(first.CanBeSelected());
  EXPECT_EQ(picker->titleAttack->GetComponent<engine::Text>()->GetText(), "Pick a booster");

  const engine::Vector2 at = Centre(*first.Owner());
  // The tap position is written into the script as decimal text, taken from the option's present
  // place on screen, so the layout may change without breaking the test.
  RunScript(R"([{"step": "tapAt", "x": )" + std::to_string(at.x) + R"(, "y": )" + std::to_string(at.y) +
            R"(}, {"step": "frames", "frames": 6}, {"step": "screenshot", "file": "picker-player0-picked"}])");
  EXPECT_TRUE(first.IsSelected());
  // The option shows as selected before its command has been sent, so the command is waited for
  // separately.
  driver_.RunUntil([this] { return !Picks().empty(); }, 120, "player 0's pick");
  ASSERT_EQ(Picks().size(), 1u);
  EXPECT_EQ(Picks()[0]->ModifierId, 0);
  EXPECT_EQ(Picks()[0]->Player, lockstep::PlayerIndex::FromIndex(0));
  EXPECT_FALSE(picker->Owner()->ActiveSelf()) << "the selection completed";

  // The list is filled from the verified pick, which comes later than the sent command.
  driver_.RunUntil([list] { return !list->SelectedModifiers().empty(); }, 120, "the verified pick");
  ASSERT_EQ(list->SelectedModifiers().size(), 1u) << "the bot's pick goes to the other side's list";
  EXPECT_EQ(list->SelectedModifiers()[0].Settings, first.Modifier().Settings);
  list->OnToggleButtonClick();
  RunScript(R"([{"step": "frames", "frames": 30}, {"step": "screenshot", "file": "modifiers-player0-picked"}])");
  EXPECT_TRUE(list->itemsContainer->ActiveSelf());
}

}  // namespace

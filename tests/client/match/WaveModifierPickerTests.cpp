#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "client/localization/LocalizedText.h"
#include "client/match/ClientEvents.h"
#include "client/match/Entities.h"
#include "client/match/UserInputLock.h"
#include "client/match/WaveModifierPicker.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ui/EventSystem.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "tests/client/match/BoardInputFixture.h"
#include "tests/client/match/InputLockRecorder.h"
#include "tests/tools/battle/SampleMatch.h"

namespace {

namespace fs = std::filesystem;
using client::WaveModifierOptionView;
using client::WaveModifierPickerView;
using State = client::WaveModifierPickerView::WaveModifierSelectionState;

sim::WaveModifierInfo Option(std::uint8_t id, std::uint8_t level, std::uint16_t cost, const char* settings = "modifiers/gold-income") {
  sim::WaveModifierInfo info{};
  info.Id = id;
  info.Level = level;
  info.GoldCost = cost;
  info.Settings.Id = sim::authoring::AssetIdOfName(settings);
  return info;
}

// What the local player's selection looks like in the laid-out frame.
struct Offer {
  std::vector<sim::WaveModifierInfo> options{Option(0, 1, 0, "modifiers/gold-income"), Option(1, 3, 40, "modifiers/buff"),
                                             Option(2, 1, 0, "modifiers/unit")};
  std::uint8_t randomOption = 2;
  std::uint16_t gold = 50;
  std::int32_t stateSeconds = 20;
  // The option the match already applied, if any.
  std::optional<std::size_t> applied;
};

// The picker made from its document over a laid-out frame of the sample content (gold level 3,
// max level 3): the local player 0 in the selection state with its offer. Frames run on the
// manual clock, the picker's animations with them, and commands are decoded as the session sends
// them.
class PickerTest : public inputtest::BoardInputFixture {
 protected:
  PickerTest() {
    client::RegisterLocalizationComponents();
    content_ = &battle::testing::Content();
    config_ = battle::testing::Sample().Config;
    engine.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    prefabs_.AddFile("WaveModifierPicker", fs::path(BATTLE_CONTENT_DIR) / "prefabs/WaveModifierPicker.prefab");
  }
  ~PickerTest() override { client::UserInputLock::Release(); }

  void Open(Offer offer) {
    Start([offer](sim::Frame& frame) {
      auto& gameplay = frame.Entities().GetSingleton<sim::Gameplay>();
      gameplay.State = sim::EGameplayState::WaveModifierSelection;
      gameplay.StateTime = lockstep::FixedPoint::FromInt(offer.stateSeconds);
      const lockstep::EntityHandle entity = frame.Entities().Create();
      auto& player = frame.Entities().AddOrGet<sim::Player>(entity);
      player.PlayerRef = lockstep::PlayerIndex::FromIndex(0);
      player.Gold = offer.gold;
      auto& options = frame.Entities().AddOrGet<sim::WaveModifierManager>(entity).CurrentWaveModifierOptions;
      options.Count = static_cast<std::uint8_t>(offer.options.size());
      options.RandomOption = offer.randomOption;
      options.WaitingSelection = !offer.applied.has_value();
      options.List = frame.Heap().AllocateList<sim::WaveModifierInfo>(3);
      lockstep::FrameList<sim::WaveModifierInfo> list;
      if (frame.Heap().TryResolve(options.List, list)) {
        for (const auto& option : offer.options) list.Add(option);
      }
      if (offer.applied) options.Selected = offer.options[*offer.applied];
    });
    client::Entities::LocalPlayerEntity = sim::rules::FindPlayerEntity(Frame(), lockstep::PlayerIndex::FromIndex(0));
    auto* events = client::ClientEvents::Instance();
    events->EventWaveModifierSelect.Connect(
        client::Signal<const sim::WaveModifierInfo&>::Bind(this, &PickerTest::Picked));
    events->EventWaveModifierSelectionCompleted.Connect(client::Signal<>::Bind(this, &PickerTest::Completed));
    picker_ = engine.Instantiate(*prefabs_.Find("WaveModifierPicker"))->GetComponent<WaveModifierPickerView>();
    ASSERT_NE(picker_, nullptr);
    picker_->StartShowingOptions();
  }
  void Picked(const sim::WaveModifierInfo& info) { picked_.push_back(info); }
  void Completed() { ++completed_; }

  [[nodiscard]] WaveModifierOptionView& View(std::size_t i) const { return *picker_->optionViews[i].Get(); }
  [[nodiscard]] std::vector<std::int32_t> SentIds() const {
    std::vector<std::int32_t> ids;
    for (const auto* command : Sent<sim::SelectWaveModifierCommand>()) {
      EXPECT_EQ(command->Player, lockstep::PlayerIndex::FromIndex(0));
      ids.push_back(command->ModifierId);
    }
    return ids;
  }
  // Runs until the three options are revealed and the bar follows the countdown.
  void RunReveal() {
    driver_.RunUntil([this] { return picker_->IsCounting() && picker_->IsSelectingOption(); }, 120, "the reveal");
  }
  [[nodiscard]] float BarScale() const { return picker_->timerFill->Owner()->localScale.x; }

  engine::PrefabLibrary prefabs_;
  WaveModifierPickerView* picker_ = nullptr;
  std::vector<sim::WaveModifierInfo> picked_;
  int completed_ = 0;
};

// Opening: the lock is taken (the previous holder told), the bar is full, the picking time is
// half the state time, and the options show the offer; clicks count only once an option is
// revealed.
TEST_F(PickerTest, OpensWithHalfTheStateTimeAndIgnoresAClickBeforeTheReveal) {
  matchtest::InputLockRecorder previous;
  client::UserInputLock::Request(&previous);
  Open({});
  EXPECT_EQ(previous.revoked, 1);
  EXPECT_TRUE(client::UserInputLock::HasLock(picker_));
  EXPECT_EQ(picker_->State(), State::SelectingAttackModifier);
  EXPECT_FLOAT_EQ(picker_->TotalSeconds(), 10);
  EXPECT_EQ(picker_->CurrentGold(), 50);
  EXPECT_EQ(picker_->RandomOption(), 2);
  EXPECT_FLOAT_EQ(BarScale(), 1);
  EXPECT_EQ(View(1).levelText->GetText(), "3");
  EXPECT_TRUE(View(1).goldContainer->ActiveSelf()) << "the price shows from the gold level on";
  EXPECT_EQ(View(1).goldText->GetText(), "40");
  EXPECT_FALSE(View(0).goldContainer->ActiveSelf());

  // A tap on the first option before it is revealed.
  EXPECT_TRUE(View(0).InputDisabled());
  const engine::Rect r = View(0).Owner()->WorldRect();
  driver_.TapAt({r.x + r.width / 2, r.y + r.height / 2});
  EXPECT_FALSE(View(0).IsSelected());
  EXPECT_FALSE(picker_->SelectedModifier().has_value());
  RunReveal();
  EXPECT_FALSE(View(0).InputDisabled());
  EXPECT_FALSE(picker_->SelectedModifier().has_value());
  EXPECT_TRUE(picked_.empty());
}

// With 20 s of state time the countdown runs 10 s from the first reveal, the bar shrinking with
// it; then the random option is picked and sent, and the selection completes.
TEST_F(PickerTest, TheTimeOutPicksTheRandomOptionAfterHalfTheStateTime) {
  Open({});
  // The first option is revealed 0.45 s after the opening; the countdown starts there.
  driver_.RunFrames(60 * 5);
  EXPECT_GT(BarScale(), 0.4f);
  EXPECT_LT(BarScale(), 0.6f);
  driver_.RunFrames(60 * 5);
  EXPECT_TRUE(picked_.empty()) << "10 s after the opening the time is not up yet";
  EXPECT_TRUE(picker_->IsSelectingOption());
  driver_.RunFrames(60);
  EXPECT_FLOAT_EQ(BarScale(), 0);
  EXPECT_TRUE(View(2).IsSelected());
  // Raised once the panel's closing ends.
  driver_.RunFrames(60);
  ASSERT_EQ(picked_.size(), 1u);
  EXPECT_EQ(picked_[0].Id, 2);
  driver_.RunFrames(2);
  EXPECT_EQ(SentIds(), std::vector<std::int32_t>{2});
  EXPECT_EQ(completed_, 1);
  EXPECT_FALSE(picker_->Owner()->ActiveSelf());
  EXPECT_FALSE(client::UserInputLock::HasLock(picker_));
}

// A click on a priced option: its cost leaves the picker's gold, and the match gets one command
// naming its position.
TEST_F(PickerTest, AClickedOptionIsPaidForAndSentOnce) {
  Open({});
  RunReveal();
  const engine::Rect r = View(1).Owner()->WorldRect();
  driver_.TapAt({r.x + r.width / 2, r.y + r.height / 2});
  EXPECT_TRUE(View(1).IsSelected());
  driver_.RunFrames(60);
  ASSERT_EQ(picked_.size(), 1u);
  EXPECT_EQ(picked_[0].Id, 1);
  EXPECT_EQ(picker_->CurrentGold(), 10);
  EXPECT_EQ(picker_->State(), State::Completed);
  EXPECT_EQ(SentIds(), std::vector<std::int32_t>{1});
  EXPECT_EQ(completed_, 1);
  EXPECT_FALSE(picker_->Owner()->ActiveSelf());
  // The countdown ended with the pick.
  driver_.RunFrames(60 * 12);
  EXPECT_EQ(SentIds(), std::vector<std::int32_t>{1});
}

// Reopened (a rollback, say) after the match applied a pick, option 0 like any other, the picker
// completes at once and sends nothing.
class ReopenedPickerTest : public PickerTest, public testing::WithParamInterface<std::size_t> {};

TEST_P(ReopenedPickerTest, CompletesAtOnceAndSendsNothing) {
  Offer offer;
  offer.applied = GetParam();
  Open(offer);
  EXPECT_EQ(picker_->State(), State::Completed);
  EXPECT_EQ(completed_, 1);
  EXPECT_FALSE(picker_->Owner()->ActiveSelf());
  EXPECT_FALSE(client::UserInputLock::HasLock(picker_));
  driver_.RunFrames(60);
  EXPECT_TRUE(picked_.empty());
  // The HUD controller's close at the end of the state adds nothing.
  picker_->CloseOptions();
  driver_.RunFrames(60);
  EXPECT_TRUE(picked_.empty());
  EXPECT_TRUE(SentIds().empty());
  EXPECT_EQ(completed_, 1);
}

INSTANTIATE_TEST_SUITE_P(AppliedOption, ReopenedPickerTest, testing::Values(std::size_t{0}, std::size_t{1}));

// The end of the state while the player has not picked: the random option is picked there, and
// sent like any pick.
TEST_F(PickerTest, APickAtTheEndOfTheStateIsStillSent) {
  Open({});
  RunReveal();
  picker_->CloseOptions();
  driver_.RunFrames(60);
  ASSERT_EQ(picked_.size(), 1u);
  EXPECT_EQ(picked_[0].Id, 2);
  EXPECT_EQ(SentIds(), std::vector<std::int32_t>{2});
  EXPECT_EQ(completed_, 1);
}

// A blocked picker keeps its bar and time; unblocked, the countdown goes on.
TEST_F(PickerTest, ABlockedPickerFreezesTheCountdown) {
  Open({});
  RunReveal();
  driver_.RunFrames(60);
  picker_->SetBlockPicker(true);
  const float remaining = picker_->RemainingSeconds();
  const float bar = BarScale();
  driver_.RunFrames(60 * 15);
  EXPECT_FLOAT_EQ(picker_->RemainingSeconds(), remaining);
  EXPECT_FLOAT_EQ(BarScale(), bar);
  EXPECT_TRUE(picked_.empty());
  picker_->SetBlockPicker(false);
  driver_.RunFrames(60);
  EXPECT_LT(picker_->RemainingSeconds(), remaining - 0.9f);
  EXPECT_LT(BarScale(), bar);
  driver_.RunFrames(60 * 10);
  EXPECT_EQ(SentIds(), std::vector<std::int32_t>{2});
}

// The price rows, for a player holding 30 gold: an option is shown unavailable only at the gold
// level itself (equal to, not at least) or past the max level, while a click checks the gold from
// the gold level on.
TEST_F(PickerTest, OptionsAtAndPastTheGoldLevel) {
  struct Row {
    std::int32_t goldLevel;
    std::int32_t maxLevel;
    std::uint8_t level;
    std::uint16_t cost;
    bool shownUnavailable;
    bool picked;
  };
  const Row rows[] = {
      {3, 3, 3, 40, true, false},   // at the gold level, too dear
      {2, 3, 3, 40, false, false},  // past the gold level: shown available, the click fails
      {3, 3, 3, 30, false, true},   // exactly affordable
      {3, 3, 2, 40, false, true},   // below the gold level nothing is paid
      {3, 2, 3, 0, true, false},    // past the max level
  };
  Offer offer;
  offer.gold = 30;
  Open(offer);
  WaveModifierOptionView& view = View(0);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "gold level " << row.goldLevel << ", level " << +row.level << ", cost " << row.cost);
    std::optional<sim::WaveModifierInfo> got;
    view.Configure([&got](const sim::WaveModifierInfo& info) { got = info; }, row.goldLevel, row.maxLevel);
    view.Show(Option(0, row.level, row.cost), sim::EWaveModifierType::Attack, 30);
    EXPECT_EQ(view.ShownUnavailable(), row.shownUnavailable);
    EXPECT_EQ(view.button->interactable, !row.shownUnavailable);
    EXPECT_EQ(view.icon->material, row.shownUnavailable ? view.disabledMaterial : std::string());
    EXPECT_EQ(view.goldContainer->ActiveSelf(), row.level >= row.goldLevel);
    view.Open(nullptr);
    view.animator->ResetTrigger("Wrong");
    view.OnOptionSelected();
    EXPECT_EQ(got.has_value(), row.picked);
    EXPECT_EQ(view.IsSelected(), row.picked);
    EXPECT_EQ(view.animator->IsTriggerSet("Wrong"), !row.picked);
  }
}

// The description of a level: level - 1, clamped into the list; an empty list gives none.
TEST(WaveModifierDescriptionTest, TheLevelPicksTheEntryClampedIntoTheList) {
  const std::vector<std::string> three{"one", "two", "three"};
  EXPECT_EQ(client::WaveModifierDescriptionAt(three, 1), "one");
  EXPECT_EQ(client::WaveModifierDescriptionAt(three, 3), "three");
  EXPECT_EQ(client::WaveModifierDescriptionAt(three, 7), "three");
  EXPECT_EQ(client::WaveModifierDescriptionAt(three, 0), "one");
  EXPECT_EQ(client::WaveModifierDescriptionAt({}, 2), std::nullopt);
}

}  // namespace

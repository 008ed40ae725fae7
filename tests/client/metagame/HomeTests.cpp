/*
 * Tests amount shortening, the battle search's states and the tip picker with no engine running.
 * FakeMenu implements both interfaces that HomeBattle takes, so one log holds match requests and
 * screen changes in the order they happen, and tests compare that log entry by entry. The fake
 * also keeps the callbacks it is given, and a test plays the match manager by calling them later.
 * A typical test starts a search, clears the log, then fires one callback or cancels, and checks
 * the state and the new entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/metagame/CompactAmount.h"
#include "client/metagame/HomeBattle.h"
#include "client/metagame/MatchmakingTips.h"
#include "client/session/GameplayInfo.h"

namespace {

using namespace client::metagame;

TEST(CompactAmountTests, CutsDownToTwoDecimalsInEachUnit) {
  struct Case {
    long long value;
    const char* shown;
  };
  const Case cases[] = {
      {0, "0"},          {999, "999"},         {1000, "1K"},         {1150, "1.15K"},     {1999, "1.99K"},
      {4100, "4.1K"},    {1010, "1.01K"},      {999999, "999.99K"},  {1000000, "1M"},     {1234567, "1.23M"},
      {999999999, "999.99M"}, {2000000000, "2B"}, {1150000000, "1.15B"}, {-1150, "-1.15K"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatCompactAmount(c.value), c.shown) << c.value;
}

// Records the requests and the screen changes in one log.
class FakeMenu : public BattleRequests, public BattleScreen {
 public:
  std::vector<std::string> log;
  // The tutorial, bot, online and event requests share this slot, so it holds the callback of the
  // latest request.
  std::function<void()> started;
  // Set by the online and event requests only; the tutorial and bot requests take no timeout.
  std::function<void()> timeout;
  std::function<void()> eventCancel;
  // Kept as a pointer so that a test can check that the caller's own setting arrived, not a copy.
  client::GameMatchSetting* eventSetting = nullptr;

  void StartTutorial(std::function<void()> onStarted) override { Note("tutorial", std::move(onStarted)); }
  void StartVersusBot(std::function<void()> onStarted) override { Note("bot", std::move(onStarted)); }
  void StartOnline(std::function<void()> onStarted, std::function<void()> onTimeout) override {
    timeout = std::move(onTimeout);
    Note("online", std::move(onStarted));
  }
  // As the match manager, the cancel runs the event match's cancel callback.
  void Cancel() override {
    log.push_back("cancel request");
    // The member is emptied before the callback runs, so a callback that cancels again finds
    // nothing to call. An online search leaves it null, and then the cancel is only logged.
    if (auto cancel = std::exchange(eventCancel, nullptr)) cancel();
  }
  void StartEvent(client::GameMatchSetting& setting, std::function<void()> onStarted, std::function<void()> onTimeout,
                  std::function<void()> onCancel) override {
    eventSetting = &setting;
    timeout = std::move(onTimeout);
    eventCancel = std::move(onCancel);
    Note("event", std::move(onStarted));
  }
  void SelectCollectionTab() override { log.push_back("collection tab"); }
  void ShowEventArena(const client::GameMatchSetting& /*setting*/) override { log.push_back("event arena"); }
  void OnEventCancelled() override { log.push_back("arena and events tab"); }
  void EnterSearching() override { log.push_back("searching"); }
  void LeaveSearching() override { log.push_back("restored"); }
  void ShowBattleButton(bool battle) override { log.push_back(battle ? "battle button" : "cancel button"); }
  void SetCancelInteractable(bool value) override { log.push_back(value ? "cancel on" : "cancel off"); }
  void ShowDeckIncomplete() override { log.push_back("ERROR_DECK_INCOMPLETE"); }

 private:
  void Note(const char* what, std::function<void()> onStarted) {
    started = std::move(onStarted);
    log.push_back(what);
  }
};

struct BattleCase {
  const char* why;
  // The first flag says that the deck has the minimum cards, the second that it is valid: {true,
  // false} is a full but invalid deck, {false, true} a short one.
  DeckCheck deck;
  bool autofill;
  bool tutorialCompleted;
  bool versusBot;
  BattleStartKind kind;
  HomeState state;
};

class BattleStartTests : public ::testing::TestWithParam<BattleCase> {};

TEST_P(BattleStartTests, ChoosesTheRequestFromDeckTutorialAndArena) {
  const BattleCase& c = GetParam();
  FakeMenu menu;
  HomeBattle battle(menu, menu);
  EXPECT_EQ(battle.OnBattleStart(c.deck, c.autofill, c.tutorialCompleted, c.versusBot), c.kind);
  EXPECT_EQ(battle.State(), c.state);
  const char* request = c.kind == BattleStartKind::Tutorial ? "tutorial" : c.kind == BattleStartKind::VersusBot ? "bot" : "online";
  if (c.kind == BattleStartKind::DeckIncomplete) {
    // A refused deck must leave the screen alone, so the message is the whole log.
    EXPECT_EQ(menu.log, std::vector<std::string>{"ERROR_DECK_INCOMPLETE"});
  } else {
    // The request goes out last, when the screen already shows the search and the cancel button
    // can be used.
    EXPECT_EQ(menu.log, (std::vector<std::string>{"searching", "cancel button", "cancel on", request}));
  }
}

// Autofill rescues an invalid deck but not a short one: {true, false} goes online with autofill
// and is refused without it, while {false, true} is refused even with it. The unfinished tutorial
// row also sets the versus-bot flag, which shows that the tutorial is chosen ahead of the bot.
INSTANTIATE_TEST_SUITE_P(
    Table, BattleStartTests,
    ::testing::Values(BattleCase{"invalid deck, autofill on after training", {true, false}, true, true, false, BattleStartKind::Online, HomeState::Searching},
                      BattleCase{"invalid deck, autofill off", {true, false}, false, true, false, BattleStartKind::DeckIncomplete, HomeState::Idle},
                      BattleCase{"valid deck, autofill off", {true, true}, false, true, false, BattleStartKind::Online, HomeState::Searching},
                      BattleCase{"tutorial unfinished", {true, true}, true, false, true, BattleStartKind::Tutorial, HomeState::Searching},
                      BattleCase{"versus-bot arena", {true, true}, true, true, true, BattleStartKind::VersusBot, HomeState::Searching},
                      BattleCase{"short deck even with autofill", {false, true}, true, true, false, BattleStartKind::DeckIncomplete, HomeState::Idle}));

// A timeout counts as a found match: both callbacks lead to BattleFound and turn the cancel button
// off.
TEST(HomeBattleTests, FoundOrTimedOutMatchLocksTheCancelButton) {
  for (bool byTimeout : {false, true}) {
    FakeMenu menu;
    HomeBattle battle(menu, menu);
    battle.OnBattleStart({true, true}, true, true, false);
    menu.log.clear();
    (byTimeout ? menu.timeout : menu.started)();
    EXPECT_EQ(battle.State(), HomeState::BattleFound);
    EXPECT_EQ(menu.log, std::vector<std::string>{"cancel off"});
  }
}

TEST(HomeBattleTests, CancelRestoresTheScreenAndLateCallbacksAreIgnored) {
  FakeMenu menu;
  HomeBattle battle(menu, menu);
  battle.OnBattleStart({true, true}, true, true, false);
  // A copy, because the next start overwrites menu.started; it stands for a callback still on its
  // way when the player cancels.
  auto late = menu.started;
  menu.log.clear();
  battle.OnBattleCancel();
  EXPECT_EQ(battle.State(), HomeState::Idle);
  // The screen is restored before the cancel request goes out, the reverse of the order at the
  // start.
  EXPECT_EQ(menu.log, (std::vector<std::string>{"restored", "battle button", "cancel request"}));
  menu.log.clear();
  late();
  EXPECT_EQ(battle.State(), HomeState::Idle);
  EXPECT_TRUE(menu.log.empty());
  // The next search works as the first.
  battle.OnBattleStart({true, true}, true, true, false);
  // This is the second search's callback, so ignoring the old one must not block the new one.
  menu.started();
  EXPECT_EQ(battle.State(), HomeState::BattleFound);
}

TEST(HomeBattleTests, PauseCancelsOnlyASearch) {
  struct Case {
    bool found;
    bool paused;
    HomeState after;
  };
  // The paused flag makes no difference here: a resume (false) cancels a running search just as a
  // pause does, and neither one touches a found battle.
  for (const Case& c : {Case{false, true, HomeState::Idle}, Case{false, false, HomeState::Idle}, Case{true, true, HomeState::BattleFound},
                        Case{true, false, HomeState::BattleFound}}) {
    FakeMenu menu;
    HomeBattle battle(menu, menu);
    battle.OnBattleStart({true, true}, true, true, false);
    if (c.found) menu.started();
    battle.OnApplicationPause(c.paused);
    EXPECT_EQ(battle.State(), c.after) << c.found << c.paused;
    EXPECT_EQ(std::count(menu.log.begin(), menu.log.end(), "cancel request"), c.found ? 0 : 1);
  }
  // With no search running, a pause makes no request and no screen change.
  FakeMenu idle;
  HomeBattle battle(idle, idle);
  battle.OnApplicationPause(true);
  EXPECT_TRUE(idle.log.empty());
}

TEST(HomeEventMatchTests, OnlyADeckWithTheMinimumCardsThatIsValidStartsTheEventMatch) {
  struct Case {
    DeckCheck deck;
    bool starts;
  };
  for (const Case& c : {Case{{true, true}, true}, Case{{true, false}, false}, Case{{false, true}, false}, Case{{false, false}, false}}) {
    FakeMenu menu;
    HomeBattle battle(menu, menu);
    client::GameMatchSetting setting;
    // Unlike OnBattleStart, this call takes no autofill flag, so both deck flags must be true.
    EXPECT_EQ(battle.StartMatchEvent(c.deck, setting), c.starts);
    if (c.starts) {
      EXPECT_EQ(menu.log, (std::vector<std::string>{"searching", "cancel button", "cancel on", "event arena", "event"}));
      EXPECT_EQ(menu.eventSetting, &setting);
      EXPECT_EQ(battle.State(), HomeState::Searching);
    } else {
      EXPECT_EQ(menu.log, (std::vector<std::string>{"ERROR_DECK_INCOMPLETE", "collection tab"}));
      EXPECT_EQ(menu.eventSetting, nullptr);
      EXPECT_EQ(battle.State(), HomeState::Idle);
    }
  }
}

TEST(HomeEventMatchTests, CallbacksFindTheMatchAndACancelShowsTheEventsTab) {
  for (bool byTimeout : {false, true}) {
    FakeMenu menu;
    HomeBattle battle(menu, menu);
    client::GameMatchSetting setting;
    battle.StartMatchEvent({true, true}, setting);
    menu.log.clear();
    (byTimeout ? menu.timeout : menu.started)();
    EXPECT_EQ(battle.State(), HomeState::BattleFound);
    EXPECT_EQ(menu.log, std::vector<std::string>{"cancel off"});
  }
  FakeMenu menu;
  HomeBattle battle(menu, menu);
  client::GameMatchSetting setting;
  battle.StartMatchEvent({true, true}, setting);
  menu.log.clear();
  // The cancel goes in a circle: HomeBattle calls Cancel, the fake runs the stored event callback,
  // and that callback leads back to OnEventCancelled. This is why the events tab entry follows the
  // cancel request.
  battle.OnBattleCancel();
  EXPECT_EQ(battle.State(), HomeState::Idle);
  EXPECT_EQ(menu.log, (std::vector<std::string>{"restored", "battle button", "cancel request", "arena and events tab"}));
  // A second start while searching makes no second request.
  battle.StartMatchEvent({true, true}, setting);
  menu.log.clear();
  EXPECT_FALSE(battle.StartMatchEvent({true, true}, setting));
  battle.OnBattleStart({true, true}, true, true, false);
  EXPECT_TRUE(menu.log.empty());
}

// The callbacks can outlive the HomeBattle that made them, so they must not reach into it once it
// is destroyed. The menu is still alive here, and an empty log shows that none of the three got
// through.
TEST(HomeEventMatchTests, CallbacksKeptByTheMatchManagerDoNothingOnceTheViewIsGone) {
  FakeMenu menu;
  auto battle = std::make_unique<HomeBattle>(menu, menu);
  client::GameMatchSetting setting;
  battle->StartMatchEvent({true, true}, setting);
  battle.reset();
  menu.log.clear();
  menu.started();
  menu.timeout();
  menu.eventCancel();
  EXPECT_TRUE(menu.log.empty());
}

std::vector<std::string> Tips() {
  std::vector<std::string> tips;
  // Labels count from 0, so a label's number is its index in the list.
  for (int i = 0; i < MatchmakingTips::TipCount; ++i) tips.push_back("tip" + std::to_string(i));
  return tips;
}

TEST(MatchmakingTipsTests, KeysRunFromOneToTen) {
  const auto keys = MatchmakingTips::Keys("MATCH_MAKING_TIP_");
  ASSERT_EQ(keys.size(), 10u);
  EXPECT_EQ(keys.front(), "MATCH_MAKING_TIP_1");
  EXPECT_EQ(keys.back(), "MATCH_MAKING_TIP_10");
}

TEST(MatchmakingTipsTests, TwoSearchesDrawFreshTipsAndKeepTheIndex) {
  // Always the first of what is left: the first run is tip0..tip2, then the picker moves on.
  std::size_t offset = 0;
  // The picker gets the number of tips left and returns an index among them. It reads offset by
  // reference, so a later change to offset steers the next run.
  MatchmakingTips tips(Tips(), 3, [&](std::size_t count) { return offset % count; });
  tips.DrawRun();
  EXPECT_EQ(tips.CurrentRun(), (std::vector<std::string>{"tip0", "tip1", "tip2"}));
  tips.Next();
  tips.Next();
  EXPECT_EQ(tips.CurrentTip(), "tip2");
  offset = 5;
  tips.DrawRun();
  // Index 5 is drawn from 10, 9 and 8 tips left, which gives tip5, tip6 and tip7. The run starts
  // from the full list again: with tip0 to tip2 still missing, index 5 would have been tip8.
  EXPECT_EQ(tips.CurrentRun(), (std::vector<std::string>{"tip5", "tip6", "tip7"}));
  // Drawing a run does not reset the index, so it still stands at 2 after the two Next calls
  // above.
  EXPECT_EQ(tips.CurrentIndex(), 2);
  EXPECT_EQ(tips.CurrentTip(), "tip7");
  // Both directions wrap within the run of three: Next goes from 2 to 0, Previous from 0 to 2.
  tips.Next();
  EXPECT_EQ(tips.CurrentIndex(), 0);
  tips.Previous();
  EXPECT_EQ(tips.CurrentIndex(), 2);
}

TEST(MatchmakingTipsTests, TipsPerRunIsCappedByTheTipCountAndDrawsNoRepeats) {
  for (int perRun : {0, 10, 11, 50}) {
    MatchmakingTips tips(Tips(), perRun);
    tips.DrawRun();
    const auto& run = tips.CurrentRun();
    EXPECT_EQ(static_cast<int>(run.size()), std::min(perRun, 10)) << perRun;
    std::vector<std::string> sorted = run;
    std::sort(sorted.begin(), sorted.end());
    // Sorting puts equal tips side by side, so finding no equal neighbours means that the run has
    // no repeats.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  }
  // With no tips at all, drawing and stepping must still work, and the current tip is empty.
  MatchmakingTips none({}, 3);
  none.DrawRun();
  none.Next();
  EXPECT_EQ(none.CurrentTip(), "");
}

}  // namespace

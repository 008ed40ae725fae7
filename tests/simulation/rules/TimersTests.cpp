// Gold timers, end-of-wave timers and the onslaught event.

#include <gtest/gtest.h>

#include <vector>

#include "simulation/core/Extensions.h"
#include "simulation/rules/TimerSystems.h"
#include "simulation/units/EntityExtensions.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

using GS = EGameplayState;

// Steps matches tick by tick through the timers that start when one player clears a wave before
// the other, and checks when they begin, pay, run out and disappear. Many tests begin with
// PlayerZeroClearsFirst, which leaves one creep alive on player 1's side and returns the tick from
// which deadlines are counted. OnslaughtTest reuses that start with another event type, set before
// the match begins; there the slower player gets a timer instead of the faster one. Deadlines are
// expected on an exact tick, so a change in the order of updates can show up as a difference of
// one.
class TimersTest : public RulesFixture {
 protected:
  // Both players in the first wave's countdown; a creep owned by player 0 (player 1 fights it)
  // keeps player 1's share open, so player 0 clears first. Returns the tick at which player 0's
  // clear was first seen (its timers start then).
  int PlayerZeroClearsFirst() {
    StartReadyMatch();
    EXPECT_GT(StepUntilState(GS::WaveCountdown), 0);
    // The creep is added during the countdown so that it is already there when the wave begins.
    // These waves spawn nothing themselves, and without a creep the wave would close at once.
    creep_ = AddWaveCreep(0);
    EXPECT_GT(StepUntilState(GS::Match), 0);
    // Kept apart from the returned tick, which is one later, for tests that count from the start
    // of the wave.
    match_ = Tick();
    Step();  // the wave's first update: its (empty) spawns are complete
    return Tick();
  }
  // The pointer only carries the component type into the template and is never dereferenced, which
  // is why the helpers below can pass null.
  bool Has(int player, auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    return F().Entities().Has<T>(PlayerEntity(player));
  }
  bool HasGoldTimer(int player) { return Has(player, static_cast<GoldTimer*>(nullptr)); }
  bool HasEndWaveTimer(int player) { return Has(player, static_cast<EndWaveTimer*>(nullptr)); }
  bool HasOnslaught(int player) { return Has(player, static_cast<EndWaveOnslaught*>(nullptr)); }
  bool Alive(EntityHandle entity) { return EntityExtensions::IsAlive(entity, F()); }
  std::vector<int> EnteredAt(GS state) const {
    std::vector<int> ticks;
    // A state entered several times gives several ticks, in the order they were recorded, so
    // back() is the latest entry.
    for (const auto& [tick, entered] : StateChanges()) {
      if (entered == state) ticks.push_back(tick);
    }
    return ticks;
  }

  EntityHandle creep_ = EntityHandle::None;
  int match_ = 0;
};

// ------------------------------------------------------------------ who gets which timer

TEST_F(TimersTest, ThePlayerWhoClearsFirstGetsTheGoldAndTheEndOfWaveTimerOnce) {
  const int cleared = PlayerZeroClearsFirst();
  EXPECT_EQ(cleared, match_ + 1);
  EXPECT_TRUE(HasGoldTimer(0));
  EXPECT_TRUE(HasEndWaveTimer(0));
  EXPECT_FALSE(HasGoldTimer(1));
  EXPECT_FALSE(HasEndWaveTimer(1));
  EXPECT_FALSE(HasOnslaught(1)) << "no onslaught outside ONSLAUGHT matches";
  const GoldTimer& gold = F().Entities().Get<GoldTimer>(PlayerEntity(0));
  EXPECT_EQ(gold.Player, P0);
  EXPECT_EQ(gold.Amount, 5);
  EXPECT_EQ(gold.Total, Seconds(3));
  const EndWaveTimer& end = F().Entities().Get<EndWaveTimer>(PlayerEntity(0));
  EXPECT_EQ(end.Player, P0);
  EXPECT_EQ(end.Total, Seconds(20));
  // The clear is seen again on every tick; the guards keep it at one timer of each.
  Step(300);
  // 300 ticks are about 5 s: long enough for the gold timer to pay once, well short of the 20 s
  // after which the other timer would close the wave.
  EXPECT_EQ(F().Entities().Count<GoldTimer>(), 1);
  EXPECT_EQ(F().Entities().Count<EndWaveTimer>(), 1);
  const auto starts = EventsOf<EventGoldTimerStart>();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].Player, P0);
  EXPECT_EQ(State(), GS::Match);
}

TEST_F(TimersTest, APlayerClearingLaterInAWaveThatCannotCloseGetsAnEndOfWaveTimerButNoGoldTimer) {
  StartReadyMatch();
  ASSERT_GT(StepUntilState(GS::WaveCountdown), 0);
  // Owned by player 0 and therefore fought by player 1, whose share of the wave stays open until
  // it dies.
  const EntityHandle ownedByZero = AddWaveCreep(0);
  AddWaveCreep(-1);  // a creep of nobody: it holds the wave, but neither player's share
  ASSERT_GT(StepUntilState(GS::Match), 0);
  Step();
  ASSERT_TRUE(HasGoldTimer(0));
  ASSERT_FALSE(HasEndWaveTimer(1));
  // Clears player 1's share while the unowned creep keeps the wave running. Without that second
  // creep the wave would close here and take the timers with it.
  KillCreep(ownedByZero);
  Step();
  EXPECT_EQ(State(), GS::Match);
  EXPECT_TRUE(HasEndWaveTimer(1));
  // Gold rewards being first, so player 1 gets none for clearing second, and player 0's timer
  // carries on untouched.
  EXPECT_FALSE(HasGoldTimer(1));
  EXPECT_TRUE(HasGoldTimer(0));
  EXPECT_EQ(F().Entities().Count<GoldTimer>(), 1);
}

TEST_F(TimersTest, DisabledTimersAreNotStarted) {
  StartReadyMatch();
  ASSERT_GT(StepUntilState(GS::WaveCountdown), 0);
  AddWaveCreep(0);
  // Set on the running match's globals, but before the wave starts, since the timers would be
  // created on the wave's first update.
  G()->IsGoldTimerDisabled = true;
  G()->IsEndWaveTimerDisabled = true;
  ASSERT_GT(StepUntilState(GS::Match), 0);
  Step(10);
  EXPECT_EQ(F().Entities().Count<GoldTimer>(), 0);
  EXPECT_EQ(F().Entities().Count<EndWaveTimer>(), 0);
}

// ------------------------------------------------------------------ the gold timer

TEST_F(TimersTest, AGoldTimerOfThreeSecondsPaysFiveGoldEveryThreeSecondsUntilTheWaveCloses) {
  const int created = PlayerZeroClearsFirst();
  // The model of the timer: counted down once per tick from the tick after its creation.
  const FixedPoint dt = FixedPoint::FromRatio(1, 60);
  std::vector<int> expected;
  FixedPoint current = Seconds(3);
  for (int tick = created + 1; expected.size() < 3; ++tick) {
    // One tick is 1092 raw and 3 s are 196608 raw. After 180 ticks 48 raw are left, so the first
    // payment falls on tick 181.
    current -= dt;
    if (current <= FixedPoint::Zero()) {
      expected.push_back(tick);
      // Adding 3 s instead of resetting to 3 s carries the overshoot of 1044 raw forward. The
      // following intervals are therefore 180 ticks, with payments at 181, 361 and 541 ticks after
      // creation.
      current += Seconds(3);
    }
  }
  ASSERT_EQ(expected[0], created + 181) << "3 s is 181 ticks of 1092 raw";
  std::vector<int> paid;
  std::uint16_t gold = PlayerOf(0)->Gold;
  const std::uint16_t otherGold = PlayerOf(1)->Gold;
  while (Tick() < expected.back()) {
    Step();
    // Looking at the gold after every single step records the exact tick of each payment, and also
    // catches a payment of the wrong size.
    if (PlayerOf(0)->Gold != gold) {
      EXPECT_EQ(PlayerOf(0)->Gold, gold + 5);
      paid.push_back(Tick());
      gold = PlayerOf(0)->Gold;
    }
  }
  EXPECT_EQ(paid, expected);
  EXPECT_EQ(PlayerOf(1)->Gold, otherGold);
  const auto rewards = EventsOf<EventGoldTimerReward>();
  ASSERT_EQ(rewards.size(), 3u);
  EXPECT_EQ(rewards[0].Player, P0);
  EXPECT_EQ(rewards[0].Amount, 5);

  // The wave closes: the timer goes, with GoldTimerEnd, and pays no more.
  ClearEvents();
  // The last creep holding the wave open; its death closes the wave within the next step.
  KillCreep(creep_);
  Step();
  EXPECT_EQ(State(), GS::WaveModifierSelection);
  EXPECT_FALSE(HasGoldTimer(0));
  EXPECT_FALSE(HasEndWaveTimer(0));
  const auto ends = EventsOf<EventGoldTimerEnd>();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].Player, P0);
  gold = PlayerOf(0)->Gold;
  // 400 ticks would hold two more payments if the timer were still running.
  Step(400);
  EXPECT_EQ(PlayerOf(0)->Gold, gold);
}

TEST_F(TimersTest, GoldTimerPaymentsSaturateInsteadOfWrapping) {
  const int created = PlayerZeroClearsFirst();
  // 65533 + 5 is 65538, which would wrap to 2 in 16 bits; the payment has to stop at 65535.
  PlayerOf(0)->Gold = 65533;
  while (Tick() < created + 181) Step();
  EXPECT_EQ(PlayerOf(0)->Gold, 65535);
  // Covers the next payment, due 180 ticks after the first, which now meets a purse that is
  // already full.
  Step(181);
  EXPECT_EQ(PlayerOf(0)->Gold, 65535);
}

// ------------------------------------------------------------------ the end-of-wave timer

TEST_F(TimersTest, AnEndOfWaveTimerOfTwentySecondsClosesTheWaveWithTheOtherPlayersCreepsAlive) {
  const int created = PlayerZeroClearsFirst();
  const int closes = created + TicksFor(Seconds(20));
  // 20 s are 1310720 raw. At 1092 per tick, 1200 ticks leave 320 raw, so one more tick is needed.
  EXPECT_EQ(TicksFor(Seconds(20)), 1201);
  while (Tick() < closes - 1) Step();
  EXPECT_EQ(State(), GS::Match);
  // Empties the record just before the closing tick, so the events checked below come from that
  // tick alone.
  ClearEvents();
  Step();
  // The selection is entered and left within one tick, so State() would not show it; only the
  // recorded state changes do.
  EXPECT_EQ(EnteredAt(GS::WaveModifierSelection), std::vector<int>{closes});
  EXPECT_EQ(State(), GS::WaveCountdown) << "nobody waits: the selection ends in the same tick";
  EXPECT_TRUE(Alive(creep_)) << "the creeps stay";
  EXPECT_FALSE(HasGoldTimer(0));
  EXPECT_FALSE(HasEndWaveTimer(0));
  const auto ends = EventsOf<EventGoldTimerEnd>();
  ASSERT_FALSE(ends.empty());
  EXPECT_EQ(ends[0].Player, P0);
  EXPECT_TRUE(EventsOf<EventWaveEnd>().empty()) << "the timer does not raise WaveEnd";
  // The next wave runs with the old creep still on the board.
  ASSERT_GT(StepUntilState(GS::Match), 0);
  EXPECT_TRUE(Alive(creep_));
}

TEST_F(TimersTest, AnEndOfWaveTimerRunningOutOnTheLastWaveEndsTheMatchByLives) {
  struct Case {
    std::uint16_t Lives0;
    std::uint16_t Lives1;
    std::int32_t Winner;
  };
  // More lives win: 20 against 5 goes to player 0 and 3 against 9 to player 1, while 4 against 4
  // is a draw, written as -1.
  for (const Case c : {Case{20, 5, 0}, Case{4, 4, -1}, Case{3, 9, 1}}) {
    SCOPED_TRACE(c.Winner);
    RulesMatch match;
    // The first of the two waves gets no creep and closes by itself. The creep is added in the
    // second countdown, so the timer under test belongs to the last wave.
    match.SetWaveCount(2);
    match.StartReadyMatch();
    ASSERT_GT(match.StepUntilState(GS::Match), 0);
    ASSERT_GT(match.StepUntilState(GS::WaveCountdown), 0) << "the first wave closes at once";
    match.AddWaveCreep(0);
    ASSERT_GT(match.StepUntilState(GS::Match), 0);
    match.Step();
    ASSERT_TRUE(match.F().Entities().Has<EndWaveTimer>(match.PlayerEntity(0)));
    const int created = match.Tick();
    // Lives are changed only once the timer is running, and stay above zero so that they cannot
    // end the match early.
    match.PlayerOf(0)->Lives = c.Lives0;
    match.PlayerOf(1)->Lives = c.Lives1;
    // Counts all state changes so far, not only selections. Exactly one more may follow, the entry
    // into MatchEnd.
    const int selectionsBefore = static_cast<int>(match.StateChanges().size());
    while (match.Tick() < created + TicksFor(Seconds(20))) match.Step();
    EXPECT_EQ(match.State(), GS::MatchEnd);
    EXPECT_EQ(match.G()->Result.Winner, c.Winner);
    EXPECT_EQ(match.G()->Result.Player0Hearts, c.Lives0);
    EXPECT_EQ(match.G()->Result.Player1Hearts, c.Lives1);
    EXPECT_FALSE(match.G()->Result.BossDefeated);
    const auto changes = match.StateChanges();
    ASSERT_EQ(static_cast<int>(changes.size()), selectionsBefore + 1) << "no selection for a wave that never comes";
    EXPECT_EQ(changes.back().second, GS::MatchEnd);
    const auto waveEnds = match.EventsOf<EventWaveEnd>();
    // One WaveEnd per wave. On the last wave the timer does raise the event, unlike on an earlier
    // wave that it closes.
    ASSERT_EQ(waveEnds.size(), 2u);
    EXPECT_EQ(waveEnds[1].WaveNumber, 2);
    EXPECT_EQ(match.F().Entities().Count<EndWaveTimer>(), 0);
    EXPECT_EQ(match.F().Entities().Count<GoldTimer>(), 0);
    match.Step(400);
    EXPECT_EQ(match.State(), GS::Deactivate);
  }
}

TEST_F(TimersTest, OnAStageWhoseEndIsDisabledTheLastWavesTimerStillLeadsToTheSelection) {
  Stage().DisableEndStage = true;
  // Makes the first wave the last one too, so that only the disabled stage end keeps the match
  // from finishing.
  SetWaveCount(1);
  const int created = PlayerZeroClearsFirst();
  while (Tick() < created + TicksFor(Seconds(20))) Step();
  EXPECT_EQ(EnteredAt(GS::WaveModifierSelection).back(), Tick());
}

TEST_F(TimersTest, RemovingTheTimersSkipsPlayersWithoutPlayerComponents) {
  Start();
  // No player data has been sent, so the players have no player components yet. The three calls
  // below must cope with that and create nothing.
  Step();
  G()->RemoveEndWaveTimer(F());
  G()->CreateGoldTimer(F(), P0);
  G()->CreateEndWaveTimer(F(), P1);
  EXPECT_EQ(F().Entities().Count<GoldTimer>(), 0);
  EXPECT_EQ(F().Entities().Count<EndWaveTimer>(), 0);
}

// ------------------------------------------------------------------ the onslaught event

class OnslaughtTest : public TimersTest {
 protected:
  // gtest builds a new fixture for each test, so the event type is in place before any test body
  // starts the match.
  OnslaughtTest() { Config().InGameEventType = static_cast<std::uint8_t>(EInGameEvent::ONSLAUGHT); }
};

TEST_F(OnslaughtTest, TheSlowerPlayersTimerAnnouncesAtTwentySecondsAndTimesOutAtThirty) {
  // The match-wide drop of extra waves comes after the announcement here, so that the
  // announcement's own drop can be seen.
  Gameplay().InGameEvents.EndWaveOnslaughtTimer.TimeToDisableSpawns = Seconds(100);
  const int started = PlayerZeroClearsFirst();
  EXPECT_FALSE(HasGoldTimer(0)) << "the gold and end-of-wave timers are off";
  EXPECT_FALSE(HasEndWaveTimer(0));
  ASSERT_TRUE(HasOnslaught(1));
  EXPECT_FALSE(HasOnslaught(0));
  const EndWaveOnslaught& timer = F().Entities().Get<EndWaveOnslaught>(PlayerEntity(1));
  EXPECT_EQ(timer.PlayerWithRemainingCreeps, P1);
  EXPECT_EQ(timer.ExtraTime, Seconds(1));
  // The announced time of 31 s below is this total of 30 s plus the extra second.
  EXPECT_EQ(timer.Total, Seconds(30));
  const auto starts = EventsOf<EventEndWaveOnslaughtStart>();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].player, P1);
  EXPECT_EQ(starts[0].Time, Seconds(31));

  // The announcement is due after 1201 ticks. The loop stops one tick short, so the checks before
  // and after the next step pin the exact tick.
  const int countdown = started + TicksFor(Seconds(20));
  while (Tick() < countdown - 1) Step();
  EXPECT_TRUE(EventsOf<EventEndWaveOnslaughtStartCountdown>().empty());
  EXPECT_FALSE(WaveManager()->ExtraSpawnsDisabled);
  Step();
  // RecordedOf keeps the tick together with each event, which EventsOf does not give.
  const auto countdowns = RecordedOf<EventEndWaveOnslaughtStartCountdown>();
  ASSERT_EQ(countdowns.size(), 1u);
  EXPECT_EQ(countdowns[0].Tick, countdown);
  // Time left at the announcement: the total of 30 s less the 20 s already gone.
  EXPECT_EQ(countdowns[0].As<EventEndWaveOnslaughtStartCountdown>().Time, Seconds(10));
  EXPECT_EQ(countdowns[0].As<EventEndWaveOnslaughtStartCountdown>().PlayerWithRemainingCreeps, P1);
  EXPECT_TRUE(WaveManager()->ExtraSpawnsDisabled) << "no more extra waves";

  // Counted from the start of the timer, not from the announcement: 30 s take 1801 ticks.
  const int timeOut = started + TicksFor(Seconds(30));
  while (Tick() < timeOut - 1) Step();
  EXPECT_TRUE(Alive(creep_));
  EXPECT_EQ(PlayerOf(1)->Lives, 20);
  Step();
  EXPECT_FALSE(Alive(creep_)) << "the slower player's remaining creeps die";
  EXPECT_EQ(PlayerOf(1)->Lives, 19);
  EXPECT_EQ(PlayerOf(0)->Lives, 20);
  // The wave does not go straight to the selection; it first passes through None, with the
  // selection noted as the next state.
  EXPECT_EQ(State(), GS::None);
  EXPECT_EQ(G()->NextState, GS::WaveModifierSelection);
  const auto timeOuts = RecordedOf<EventOnslaughtTimeOut>();
  ASSERT_EQ(timeOuts.size(), 1u);
  EXPECT_EQ(timeOuts[0].Tick, timeOut);
  EXPECT_EQ(timeOuts[0].As<EventOnslaughtTimeOut>().player, P1);
  EXPECT_TRUE(F().Entities().Get<EndWaveOnslaught>(PlayerEntity(1)).EnemiesKilled) << "kept until the removal";

  // None for its 2 s, then the selection removes the timer. None was entered inside the gameplay
  // group, before the state machine's update of that tick, which already counted it down once.
  ASSERT_GT(StepUntilState(GS::WaveModifierSelection), 0);
  // 2 s take 121 ticks, less the one already counted in the tick of the time-out, so 120 remain.
  EXPECT_EQ(Tick() - timeOut, TicksFor(Seconds(2)) - 1);
  // The timer is checked one step after the selection was entered, once its removal has been
  // carried out.
  Step();
  EXPECT_FALSE(HasOnslaught(1));
}

TEST_F(OnslaughtTest, ASlowerPlayerWhoClearsInTimeClosesTheWaveNormally) {
  PlayerZeroClearsFirst();
  ASSERT_TRUE(HasOnslaught(1));
  // Well before the announcement at 1201 ticks, so the creep dies in an ordinary stretch of the
  // timer.
  Step(100);
  KillCreep(creep_);
  Step();
  EXPECT_EQ(State(), GS::None) << "a wave that leaves two more waves";
  EXPECT_FALSE(HasOnslaught(1));
  EXPECT_EQ(PlayerOf(1)->Lives, 20);
  // Closing the wave in time removes the timer outright: no time-out follows and no life is lost.
  EXPECT_TRUE(EventsOf<EventOnslaughtTimeOut>().empty());
}

TEST_F(OnslaughtTest, ATimeOutForAPlayerWithoutLivesLeavesTheLivesAtZero) {
  Stage().DisableEndStage = true;  // so that 0 lives do not end the match first
  const int started = PlayerZeroClearsFirst();
  ASSERT_TRUE(HasOnslaught(1));
  // Set after the timer has started, so the time-out itself meets a player with nothing left to
  // lose.
  PlayerOf(1)->Lives = 0;
  while (Tick() < started + TicksFor(Seconds(30))) Step();
  EXPECT_EQ(PlayerOf(1)->Lives, 0);
  // The time-out is still announced, even though it has no life to take.
  EXPECT_EQ(EventsOf<EventOnslaughtTimeOut>().size(), 1u);
}

TEST_F(OnslaughtTest, ATimeOutOnTheLastWaveEndsTheMatchByLives) {
  SetWaveCount(1);
  const int started = PlayerZeroClearsFirst();
  while (Tick() < started + TicksFor(Seconds(30))) Step();
  EXPECT_EQ(State(), GS::MatchEnd);
  // Both players had 20 lives, and the life lost to the time-out leaves 20 against 19, which
  // decides the match for player 0.
  EXPECT_EQ(G()->Result.Winner, 0) << "the time-out took one of player 1's lives";
  EXPECT_EQ(G()->Result.Player1Hearts, 19);
  // On the last wave the pause in None is skipped and the match ends directly.
  EXPECT_TRUE(EnteredAt(GS::None).empty());
  EXPECT_EQ(EventsOf<EventOnslaughtTimeOut>().size(), 1u);
  EXPECT_EQ(EventsOf<EventWaveEnd>().size(), 1u);
  EXPECT_EQ(F().Entities().Count<EndWaveOnslaught>(), 0);
}

TEST_F(OnslaughtTest, ExtraWavesStopFiveSecondsAfterTheBaseSpawnsComplete) {
  PlayerZeroClearsFirst();  // the creep keeps the wave open
  // The spawns are complete on the wave's first update, one tick after Match was entered, and the
  // 5 s are counted from there.
  const int base = match_ + 1;
  ASSERT_NE(EventOnslaught::Instance(F()), nullptr);
  EXPECT_TRUE(EventOnslaught::Instance(F())->DisableSpawns);
  // 5 s take 301 ticks; with the signal's own tick counted, the drop falls 300 ticks after it.
  const int drop = base + TicksFor(Seconds(5)) - 1;  // counted down in the tick of the signal too
  while (Tick() < drop - 1) Step();
  EXPECT_FALSE(WaveManager()->ExtraSpawnsDisabled);
  // DisableSpawns marks a drop that is still pending. It is cleared in the same tick in which the
  // manager's ExtraSpawnsDisabled is set.
  EXPECT_TRUE(EventOnslaught::Instance(F())->DisableSpawns);
  Step();
  EXPECT_TRUE(WaveManager()->ExtraSpawnsDisabled);
  EXPECT_FALSE(EventOnslaught::Instance(F())->DisableSpawns);
}

TEST_F(OnslaughtTest, EnteringTheCountdownCancelsAPendingDrop) {
  StartReadyMatch();
  ASSERT_GT(StepUntilState(GS::Match), 0);
  // The empty wave closes at once into None (2 s), shorter than the 5 s of the drop.
  ASSERT_GT(StepUntilState(GS::WaveModifierSelection), 0);
  // The pause of 2 s is over after 121 ticks, before the 301 of the drop, so the drop is still
  // pending when the selection begins.
  EXPECT_TRUE(EventOnslaught::Instance(F())->DisableSpawns);
  ASSERT_GT(StepUntilState(GS::WaveCountdown), 0);
  // Without this cancellation the old countdown would run on and switch off extra waves in a wave
  // it was not started for.
  EXPECT_FALSE(EventOnslaught::Instance(F())->DisableSpawns);
  EXPECT_FALSE(WaveManager()->ExtraSpawnsDisabled);
}

TEST_F(TimersTest, TheOnslaughtObjectExistsOnlyInOnslaughtMatches) {
  StartReadyMatch();
  EXPECT_EQ(EventOnslaught::Instance(F()), nullptr);
  // Both queries have to answer false in a match where the event object does not exist.
  EXPECT_FALSE(EndWaveOnslaughtSystem::IsPlayingOnslaught(F()));
  EXPECT_FALSE(EndWaveOnslaughtSystem::HasStartedEvent(F()));
}

}  // namespace
}  // namespace sim::rulestest

// The gameplay state machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "simulation/rules/GameplaySystem.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

using GS = EGameplayState;
using Changes = std::vector<std::pair<int, GS>>;

// Adds short queries to the shared fixture. Tests adjust the configuration first, then start the
// match and step it, and read back the recorded state changes, events and log lines.
class GameplayTest : public RulesFixture {
 protected:
  std::int32_t IndexOf(std::string_view name) { return Context().Systems().IndexOf(name); }
  // Asks for the state within the hierarchy, so a disabled parent also makes the group count as
  // disabled.
  bool GroupEnabled() { return F().IsSystemEnabledInHierarchy(IndexOf(VeyGameplaySystemGroup::GroupName)); }
  [[nodiscard]] int WaveEnds() const { return static_cast<int>(EventsOf<EventWaveEnd>().size()); }
  // The ticks at which `state` was entered.
  [[nodiscard]] std::vector<int> EnteredAt(GS state) const {
    std::vector<int> ticks;
    for (const auto& [tick, entered] : StateChanges()) {
      if (entered == state) ticks.push_back(tick);
    }
    return ticks;
  }
};

// ------------------------------------------------------------------ the states and their ticks

TEST_F(GameplayTest, AMatchRunsThroughItsStatesAtTheTicksOfTheirDurations) {
  // Durations: Warmup 2 s, selection 5 s (nobody waits, so it is left on its next tick), countdown
  // 3 s, MatchEnd 3 s; three waves without spawns, each complete on its first update.
  StartReadyMatch();
  ASSERT_GT(StepUntilState(GS::Deactivate), 0) << LogText();

  // One tick is 1/60 s rounded down, so 120 ticks fall just short of 2 s and a 121st is needed. In
  // the same way 3 s takes 181 ticks.
  const int warmup = TicksFor(Seconds(2));     // 121 at 60 ticks per second
  const int countdown = TicksFor(Seconds(3));  // 181
  EXPECT_EQ(warmup, 121);
  EXPECT_EQ(countdown, 181);
  // With these numbers the first selection comes at 2 + 121 = 123, the first Match at 123 + 1 +
  // 181 = 305, the second at 488, the third at 671 and the end at 672.
  const int warmupAt = 2;
  const int firstSelection = warmupAt + warmup;
  const int firstMatch = firstSelection + 1 + countdown;
  // The 2 stands for one tick in Match, where the empty wave completes, and one tick in the
  // selection, where nobody waits.
  const int secondMatch = firstMatch + 2 + countdown;
  const int thirdMatch = secondMatch + 2 + countdown;
  const int end = thirdMatch + 1;
  const Changes expected = {
      {0, GS::WaitingForPlayers},
      {warmupAt, GS::Warmup},
      {firstSelection, GS::WaveModifierSelection},
      {firstSelection + 1, GS::WaveCountdown},
      {firstMatch, GS::Match},
      {firstMatch + 1, GS::WaveModifierSelection},
      {firstMatch + 2, GS::WaveCountdown},
      {secondMatch, GS::Match},
      {secondMatch + 1, GS::WaveModifierSelection},  // the wave before the final one
      {secondMatch + 2, GS::WaveCountdown},
      {thirdMatch, GS::Match},
      {end, GS::MatchEnd},
      {end + countdown, GS::Deactivate},  // MatchEnd lasts 3 s too
  };
  EXPECT_EQ(StateChanges(), expected);
  EXPECT_EQ(firstMatch, 305);
  EXPECT_EQ(end, 672);

  const auto waveEnds = EventsOf<EventWaveEnd>();
  ASSERT_EQ(waveEnds.size(), 3u);
  EXPECT_EQ(waveEnds[0].WaveNumber, 1);
  EXPECT_EQ(waveEnds[2].WaveNumber, 3);
  // -1 stands for a draw; otherwise Winner holds the index of the winning player.
  EXPECT_EQ(G()->Result.Winner, -1) << "20 lives against 20";
  EXPECT_EQ(G()->Result.Player0Hearts, 20);
  EXPECT_FALSE(G()->Result.BossDefeated);

  // Deactivate is final.
  Step(500);
  EXPECT_EQ(State(), GS::Deactivate);
}

TEST_F(GameplayTest, AStateOfDurationDEnteredAtTickTIsLeftAtTickTPlusN) {
  struct Case {
    FixedPoint Duration;
    int Ticks;
  };
  // The same rounded value as the tick length, so the cases can sit exactly on the border: a
  // duration of dt is used up after one tick, and one raw unit more needs a second tick.
  const FixedPoint dt = FixedPoint::FromRatio(1, 60);
  const std::vector<Case> cases = {
      {FixedPoint::Zero(), 1},                          // 0 or less: the next tick
      {Seconds(-2), 1},
      {FixedPoint::FromRaw(1), 1},
      {dt, 1},                                          // exactly one tick
      {dt + FixedPoint::FromRaw(1), 2},
      {FixedPoint::FromRatio(1, 2), TicksFor(FixedPoint::FromRatio(1, 2))},
      {Seconds(3), 181},                                // 60 ticks fall short of a second by 16 raw
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Duration.ToString());
    // Each case gets a match of its own, because the duration must be set before the start and the
    // tick count begins anew.
    RulesMatch match;
    match.SetStateDuration(GS::WaveCountdown, c.Duration);
    match.StartReadyMatch();
    ASSERT_GT(match.StepUntilState(GS::Match, 2000), 0);
    // -1 means not seen yet, so just the first entry of each state is kept. The countdown leads
    // straight into Match, so the first Match tick is the tick on which the countdown was left.
    int entered = -1;
    int left = -1;
    for (const auto& [tick, state] : match.StateChanges()) {
      if (state == GS::WaveCountdown && entered < 0) entered = tick;
      if (state == GS::Match && left < 0) left = tick;
    }
    EXPECT_EQ(left - entered, c.Ticks);
  }
}

TEST_F(GameplayTest, AMatchWithoutWaveModifiersGoesFromWarmupToTheCountdownAndNeverPausesTheGroup) {
  Stage().DisableWaveModifiers = true;
  StartReadyMatch();
  bool paused = false;
  ASSERT_GT(StepUntil([&] {
              // The flag latches: one paused tick anywhere on the way to MatchEnd keeps it true,
              // though the group may be enabled again by the time the loop ends.
              paused = paused || !GroupEnabled() || G()->IsPaused;
              return State() == GS::MatchEnd;
            }),
            0);
  EXPECT_FALSE(paused);
  EXPECT_TRUE(G()->IsWaveModifiersDisabled);
  EXPECT_TRUE(EnteredAt(GS::WaveModifierSelection).empty());
  const auto countdowns = EnteredAt(GS::WaveCountdown);
  ASSERT_EQ(countdowns.size(), 3u);
  EXPECT_EQ(countdowns[0], 2 + TicksFor(Seconds(2))) << "straight from Warmup";
  // Modifiers switched off by the stage are a choice, not a missing set, so nothing is logged
  // about them.
  EXPECT_EQ(LogCount("Wave modifier settings not configured"), 0);
}

TEST_F(GameplayTest, WithoutAWaveModifierSetAnywhereTheSelectionIsSkippedAndTheMissingSetLogged) {
  Terrain().WaveModifiers = {};
  StartReadyMatch();
  EXPECT_TRUE(G()->IsWaveModifiersDisabled);
  EXPECT_GE(LogCount("Wave modifier settings not configured"), 1);
}

TEST_F(GameplayTest, AWaveModifiersIndexIsItsPositionInTheMatchsSet) {
  auto& first = AddAsset<WaveModifierSettings>(0x7E57000000000501ull);
  auto& second = AddAsset<WaveModifierSettings>(0x7E57000000000502ull);
  auto& absent = AddAsset<WaveModifierSettings>(0x7E57000000000503ull);
  // `second` stands at positions 1 and 2, so the result tells the first match from the last.
  // `absent` is a stored asset that the set does not list.
  WaveModifierSet().AttackWaveModifiers = {AssetRefWaveModifierSettings{first.Id}, AssetRefWaveModifierSettings{second.Id},
                                           AssetRefWaveModifierSettings{second.Id}};
  Start();
  // 9 is no position in the set, so a written result can be told from an untouched variable. A
  // failed search writes 0, which is also a valid position; callers must go by the returned bool.
  std::uint8_t index = 9;
  EXPECT_TRUE(Gameplay::TryGetWaveModifierIndex(F(), &second, index));
  EXPECT_EQ(index, 1) << "the first match";
  EXPECT_TRUE(Gameplay::TryGetWaveModifierIndex(F(), &first, index));
  EXPECT_EQ(index, 0);
  index = 9;
  EXPECT_FALSE(Gameplay::TryGetWaveModifierIndex(F(), &absent, index));
  EXPECT_EQ(index, 0);
}

TEST_F(GameplayTest, WithoutAWaveModifierSetNoIndexIsFound) {
  auto& modifier = AddAsset<WaveModifierSettings>(0x7E57000000000501ull);
  Stage().DisableWaveModifiers = true;
  Start();
  std::uint8_t index = 9;
  EXPECT_FALSE(Gameplay::TryGetWaveModifierIndex(F(), &modifier, index));
  EXPECT_EQ(index, 0);
}

TEST_F(GameplayTest, TheStagesOwnWaveModifierSetGoesBeforeTheTerrains) {
  auto& modifier = AddAsset<WaveModifierSettings>(0x7E57000000000501ull);
  auto& stageSet = AddAsset<WaveModifiersSettings>(0x7E57000000000510ull);
  // The modifier stands at position 1 in the stage's set and at 0 in the terrain's, so the index
  // shows which set was searched.
  stageSet.AttackWaveModifiers = {AssetRefWaveModifierSettings{lockstep::AssetId{1}}, AssetRefWaveModifierSettings{modifier.Id}};
  WaveModifierSet().AttackWaveModifiers = {AssetRefWaveModifierSettings{modifier.Id}};
  // The test sets both the flag and the reference, which together put the stage's set ahead of the
  // terrain's.
  Stage().OverrideWaveModifiers = true;
  Stage().WaveModifiers = AssetRefWaveModifiersSettings{stageSet.Id};
  Start();
  std::uint8_t index = 0;
  EXPECT_TRUE(Gameplay::TryGetWaveModifierIndex(F(), &modifier, index));
  EXPECT_EQ(index, 1);
}

TEST_F(GameplayTest, TheSelectionPausesTheGroupAndWaitsForAWaitingPlayerUntilItsTimeIsOver) {
  // A set of one modifier: both players are offered it (later again, one level up) and wait for
  // the whole 5 s.
  Gameplay().WaveModifiersSettings.GoldLevel = 3;
  auto& modifier = AddAsset<WaveModifierSettings>(0x7E57000000001000ull);
  modifier.Behavior.Tag = "BARRACKSOLDIERS";
  WaveModifierSet().AttackWaveModifiers.push_back(AssetRefWaveModifierSettings{modifier.Id});
  StartReadyMatch();
  ASSERT_GT(StepUntilState(GS::WaveModifierSelection), 0);
  const int selection = Tick();
  EXPECT_FALSE(GroupEnabled());
  EXPECT_TRUE(G()->IsPaused);
  // GameplaySystem runs on while the group is paused. It has to, since it counts the selection
  // down and leaves the state.
  EXPECT_TRUE(F().IsSystemEnabledInHierarchy(IndexOf("GameplaySystem")));
  ASSERT_GT(StepUntilState(GS::WaveCountdown), 0);
  // 300 ticks fall 80 raw units short of 5 s, so the selection lasts 301 ticks.
  EXPECT_EQ(Tick() - selection, TicksFor(Seconds(5)));
  EXPECT_TRUE(GroupEnabled());
  EXPECT_FALSE(G()->IsPaused);

  // The next selection: the choice made after 10 ticks ends it on the tick after.
  ASSERT_GT(StepUntilState(GS::WaveModifierSelection), 0);
  const int second = Tick();
  Step(10);
  EXPECT_EQ(State(), GS::WaveModifierSelection);
  // Clears the waiting mark of both players by hand in place of a choice. The next update finds
  // nobody waiting and leaves the selection long before its time is over: 10 ticks plus 1.
  for (int player = 0; player < 2; ++player) {
    F().Entities().Get<WaveModifierManager>(PlayerEntity(player)).CurrentWaveModifierOptions.WaitingSelection = false;
  }
  Step();
  EXPECT_EQ(State(), GS::WaveCountdown);
  EXPECT_EQ(Tick() - second, 11);
}

TEST_F(GameplayTest, GameplayTimeGrowsOnlyInMatchSelectionAndCountdown) {
  StartReadyMatch();
  ASSERT_GT(StepUntilState(GS::WaveModifierSelection), 0);
  EXPECT_EQ(G()->GameplayTime, FixedPoint::Zero()) << "not in WaitingForPlayers or Warmup";
  const FixedPoint launch = G()->CurrentTimeSinceLaunch;
  // Time since launch grows by one tick length in each tick from the start, whatever the state. It
  // is the exact product and not a rounded second count, so the comparison can be for equality.
  EXPECT_EQ(launch, FixedPoint::FromRatio(1, 60) * Tick());
  ASSERT_GT(StepUntilState(GS::Match), 0);
  EXPECT_GT(G()->GameplayTime, FixedPoint::Zero());
  ASSERT_GT(StepUntilState(GS::MatchEnd), 0);
  const FixedPoint atEnd = G()->GameplayTime;
  // After the end the gameplay clock must stand still while the launch clock runs on; both are
  // compared after the same 30 ticks.
  Step(30);
  EXPECT_EQ(G()->GameplayTime, atEnd);
  EXPECT_EQ(G()->CurrentTimeSinceLaunch, FixedPoint::FromRatio(1, 60) * Tick());
}

// ------------------------------------------------------------------ readiness

TEST_F(GameplayTest, ASingleReadyPlayerNeverLeavesWaitingForPlayers) {
  Start();
  SendPlayerData(0, EmptyData());
  SendPlayerData(1, EmptyData());
  Step();
  // Readiness is kept on the Player component. Player 0's command is still in force 600 ticks
  // later, when the command of player 1 completes the pair.
  SendReady(0);
  Step(600);
  EXPECT_EQ(State(), GS::WaitingForPlayers);
  EXPECT_TRUE(PlayerOf(0)->IsReady);
  EXPECT_FALSE(PlayerOf(1)->IsReady);
  SendReady(1);
  Step();
  EXPECT_EQ(State(), GS::Warmup) << "two ready players in one tick, one of them from before";
}

TEST_F(GameplayTest, PlayerComponentsOfPlayersOutsideTheMatchNeitherTakeCommandsNorCount) {
  Start();
  SendPlayerData(0, EmptyData());
  SendPlayerData(1, EmptyData());
  Step();
  // A stray ready Player for player index 2, and a second ready Player for player 0.
  auto& store = F().Entities();
  // If either extra component counted, player 0's command would make two ready players and start
  // the match. The 100 ticks give that a chance to show before player 1 is really ready.
  const EntityHandle stray = store.Create();
  Player& strayPlayer = store.AddOrGet<Player>(stray);
  strayPlayer.PlayerRef = PlayerIndex::FromIndex(2);
  strayPlayer.IsReady = true;
  const EntityHandle twin = store.Create();
  Player& twinPlayer = store.AddOrGet<Player>(twin);
  twinPlayer.PlayerRef = P0;
  twinPlayer.IsReady = true;
  SendReady(0);
  Step(100);
  EXPECT_EQ(State(), GS::WaitingForPlayers);
  SendReady(1);
  Step();
  EXPECT_EQ(State(), GS::Warmup);
}

TEST_F(GameplayTest, AReadyCommandOutsideWaitingForPlayersIsNotKeptForLater) {
  StartReadyMatch();
  EXPECT_EQ(State(), GS::Warmup);
  // StartReadyMatch has already used both ready commands to reach Warmup, so this one arrives in a
  // state that has no use for it.
  SendReady(0);
  Step();
  EXPECT_EQ(State(), GS::Warmup);
}

// ------------------------------------------------------------------ the end of a match

// A scripted end in the first Match tick after the players' state is set as given.
struct EndCase {
  const char* Name;
  std::uint16_t Lives0;
  std::uint16_t Lives1;
  bool Killed0;
  bool Killed1;
  // Index of the winner, or -1 for a draw.
  std::int32_t Winner;
  bool BossDefeated;
  // Expected final lives, checked both in the result and on the Player components, because the end
  // writes its outcome back to the players.
  std::uint16_t Hearts0;
  std::uint16_t Hearts1;
  FixedVector2 EndPosition;
};

TEST_F(GameplayTest, ScriptedEndsGiveTheirResults) {
  // Two different positions, neither of them zero, so EndPosition shows whose kill was used or
  // that none was.
  const FixedVector2 kill0{FixedPoint::FromInt(1), FixedPoint::FromInt(-2)};
  const FixedVector2 kill1{FixedPoint::FromInt(-3), FixedPoint::FromInt(4)};
  // Lives are judged before kills: in the last row player 0 has the kill but no lives, so player 1
  // wins, BossDefeated stays false and no position is set. A single kill sets the other player's
  // lives to 0, as in 9 against 4 becoming 9 against 0; two kills set both to 0 and give a draw.
  const std::vector<EndCase> cases = {
      {"both at 0 lives in one tick", 0, 0, false, false, -1, false, 0, 0, {}},
      {"player 1 at 0 lives", 7, 0, false, false, 0, false, 7, 0, {}},
      {"player 0 at 0 lives", 0, 3, false, false, 1, false, 0, 3, {}},
      {"both kill a kill-to-win unit", 9, 9, true, true, -1, true, 0, 0, {}},
      {"player 0 kills a kill-to-win unit", 9, 4, true, false, 0, true, 9, 0, kill0},
      {"player 1 kills a kill-to-win unit", 9, 4, false, true, 1, true, 0, 4, kill1},
      {"lives before kills", 0, 5, true, false, 1, false, 0, 5, {}},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RulesMatch match;
    match.StartFirstWave();
    // The wave stays open, so only the scripted end can end the match.
    match.AddWaveCreep(0);
    match.AddWaveCreep(1);
    Player& p0 = *match.PlayerOf(0);
    p0.Lives = c.Lives0;
    p0.KilledKillToWinUnit = c.Killed0;
    p0.KillToWinUnitPosition = kill0;
    Player& p1 = *match.PlayerOf(1);
    p1.Lives = c.Lives1;
    p1.KilledKillToWinUnit = c.Killed1;
    p1.KillToWinUnitPosition = kill1;
    // Everything is set between two ticks, so this one update sees both players' values together
    // and a tie is a real tie.
    match.Step();
    ASSERT_EQ(match.State(), GS::MatchEnd);
    const VeyGameResult& result = match.G()->Result;
    EXPECT_EQ(result.Winner, c.Winner);
    EXPECT_EQ(static_cast<bool>(result.BossDefeated), c.BossDefeated);
    EXPECT_EQ(result.Player0Hearts, c.Hearts0);
    EXPECT_EQ(result.Player1Hearts, c.Hearts1);
    EXPECT_EQ(result.EndPosition, c.EndPosition);
    EXPECT_EQ(match.PlayerOf(0)->Lives, c.Hearts0);
    EXPECT_EQ(match.PlayerOf(1)->Lives, c.Hearts1);
  }
}

TEST_F(GameplayTest, TheLastWaveIsJudgedByLives) {
  struct Case {
    std::uint16_t Lives0;
    std::uint16_t Lives1;
    std::int32_t Winner;
  };
  for (const Case c : {Case{5, 5, -1}, Case{6, 5, 0}, Case{5, 6, 1}}) {
    SCOPED_TRACE(std::to_string(c.Lives0) + " against " + std::to_string(c.Lives1));
    RulesMatch match;
    // With one wave the first is also the final one. No creeps are added, so it completes in the
    // next step and the lives decide, without either player being at 0.
    match.SetWaveCount(1);
    match.StartFirstWave();
    match.PlayerOf(0)->Lives = c.Lives0;
    match.PlayerOf(1)->Lives = c.Lives1;
    match.Step();
    ASSERT_EQ(match.State(), GS::MatchEnd);
    EXPECT_EQ(match.G()->Result.Winner, c.Winner);
    EXPECT_EQ(match.G()->Result.Player0Hearts, c.Lives0);
    EXPECT_EQ(match.G()->Result.Player1Hearts, c.Lives1);
    EXPECT_EQ(match.EventsOf<EventWaveEnd>().size(), 1u);
  }
}

TEST_F(GameplayTest, TheCreepThatTookTheLastLifeZoomsTheResultToItsPathExit) {
  std::string error;
  // The path comes from the sample content. Without it the test is skipped, not failed.
  if (!UseContentBoard(&error)) GTEST_SKIP() << "sample content: " << error;
  StartFirstWave();
  const PathManager* paths = PathManager::Instance(F());
  ASSERT_NE(paths, nullptr);
  EntityHandle path = EntityHandle::None;
  PathInstance instance{};
  ASSERT_TRUE(paths->TryGetPath(F(), WavePathType::Path1, WaveSubpathType::Center, path, instance));
  const EntityHandle creep = AddWaveCreep(0);
  F().Entities().AddOrGet<FollowPath>(creep).Start(F(), creep, path, P0);
  AddWaveCreep(1);
  // Worked out before the end, while the creep is on its path, with the same player the path was
  // started for.
  const FixedVector3 exit = F().Entities().Get<FollowPath>(creep).GetCurrentPathExitPosition(F(), P0);
  // Zero is what EndPosition holds when no position is found, so an exit at zero would let the
  // comparison below pass for the wrong reason.
  ASSERT_NE((FixedVector2{exit.X, exit.Y}), FixedVector2{});
  PlayerOf(1)->Lives = 0;
  PlayerOf(1)->LastAttacker = creep;
  Step();
  ASSERT_EQ(State(), GS::MatchEnd);
  EXPECT_EQ(G()->Result.Winner, 0);
  // The result keeps X and Y of the exit; the height is dropped.
  EXPECT_EQ(G()->Result.EndPosition, (FixedVector2{exit.X, exit.Y}));
}

TEST_F(GameplayTest, ALastAttackerThatIsGoneOrHasNoPathLeavesTheEndPositionZero) {
  StartFirstWave();
  AddWaveCreep(1);
  const EntityHandle gone = AddWaveCreep(0);
  // The handle stays in `gone` after its entity is destroyed, so LastAttacker refers to something
  // that no longer exists. The end must check for that and leave the position at zero.
  F().Entities().DestroyInstantly(gone);
  PlayerOf(1)->Lives = 0;
  PlayerOf(1)->LastAttacker = gone;
  Step();
  ASSERT_EQ(State(), GS::MatchEnd);
  EXPECT_EQ(G()->Result.EndPosition, FixedVector2{});
}

TEST_F(GameplayTest, TheEndFreezesEveryUnit) {
  StartFirstWave();
  const EntityHandle creep = AddWaveCreep(0);
  AddWaveCreep(1);
  auto& store = F().Entities();
  // Set to true so that the false after the step can come just from the end of the match. Spawn
  // and Despawn are stopped through their own IsDisabled flags.
  store.AddOrGet<Movement>(creep).Enabled = true;
  store.AddOrGet<Spawn>(creep);
  store.AddOrGet<Despawn>(creep);
  PlayerOf(0)->Lives = 0;
  Step();
  ASSERT_EQ(State(), GS::MatchEnd);
  EXPECT_FALSE(store.Get<Movement>(creep).Enabled);
  EXPECT_TRUE(store.Get<Spawn>(creep).IsDisabled);
  EXPECT_TRUE(store.Get<Despawn>(creep).IsDisabled);
}

TEST_F(GameplayTest, WithTheStageEndDisabledAPlayerWithoutLivesLeavesTheMatchInMatchForever) {
  Stage().DisableEndStage = true;
  StartFirstWave();
  EXPECT_TRUE(G()->IsEndStageDisabled);
  PlayerOf(0)->Lives = 0;
  const int waveEnds = WaveEnds();
  Step(2000);
  EXPECT_EQ(State(), GS::Match);
  // Winner is 0 before a result is written, so it is checked along with the hearts. A result
  // written here would show Winner 1, with player 1's 20 lives as hearts.
  EXPECT_EQ(G()->Result.Winner, 0) << "no result written";
  EXPECT_EQ(G()->Result.Player1Hearts, 0);
  EXPECT_EQ(WaveEnds(), waveEnds) << "no wave ends any more";
  EXPECT_TRUE(EnteredAt(GS::MatchEnd).empty());
}

TEST_F(GameplayTest, WithEndWaveDisabledAFinishedWaveStaysOpenUntilTheFlagIsCleared) {
  StartReadyMatch();
  ASSERT_GT(StepUntilState(GS::Match), 0);
  // Set after Match is entered but before its first update, which would otherwise complete the
  // empty wave at once. The flag holds the wave open for 300 ticks, and the first step after
  // clearing it ends the wave.
  G()->IsEndWaveDisabled = true;
  Step(300);
  EXPECT_EQ(State(), GS::Match);
  EXPECT_EQ(WaveEnds(), 0);
  G()->IsEndWaveDisabled = false;
  Step();
  EXPECT_EQ(State(), GS::WaveModifierSelection);
  EXPECT_EQ(WaveEnds(), 1);
}

TEST_F(GameplayTest, AnOnslaughtMatchWaitsInNoneBetweenWavesExceptBeforeTheFinalOne) {
  // The event type has to be in the configuration before the start, because the flags checked at
  // the end of this test follow from it.
  Config().InGameEventType = static_cast<std::uint8_t>(EInGameEvent::ONSLAUGHT);
  SetWaveCount(4);
  StartReadyMatch();
  ASSERT_GT(StepUntilState(GS::MatchEnd), 0) << LogText();
  std::vector<GS> afterMatch;
  const Changes changes = StateChanges();
  // Stops one short of the end because each pass also reads the following change. Writing it as i
  // + 1 < size keeps the bound right for an empty list too.
  for (std::size_t i = 0; i + 1 < changes.size(); ++i) {
    if (changes[i].second == GS::Match) afterMatch.push_back(changes[i + 1].second);
  }
  // Waves 1 and 2 leave two or more waves to play; wave 3 leaves the final one; wave 4 ends it.
  EXPECT_EQ(afterMatch, (std::vector<GS>{GS::None, GS::None, GS::WaveModifierSelection, GS::MatchEnd}));
  // None lasts its 2 s, then the selection.
  for (std::size_t i = 0; i + 1 < changes.size(); ++i) {
    if (changes[i].second != GS::None) continue;
    EXPECT_EQ(changes[i + 1].second, GS::WaveModifierSelection);
    // 2 s take 121 ticks, as for Warmup.
    EXPECT_EQ(changes[i + 1].first - changes[i].first, TicksFor(Seconds(2)));
  }
  EXPECT_TRUE(G()->IsGoldTimerDisabled);
  EXPECT_TRUE(G()->IsEndWaveTimerDisabled);
  EXPECT_TRUE(WaveManager()->ConsiderAllCreepsToEndWave);
  EXPECT_TRUE(G()->IsInGameEvent(EInGameEvent::ONSLAUGHT));
}

TEST_F(GameplayTest, NoneEndsTheMatchWhenAPlayerIsWithoutLives) {
  Config().InGameEventType = static_cast<std::uint8_t>(EInGameEvent::ONSLAUGHT);
  StartReadyMatch();
  // The match has three waves by default. After the first, two are still to play, so None is
  // reached straight after the first Match.
  ASSERT_GT(StepUntilState(GS::None), 0);
  // No wave runs in None, yet the lives are still judged there, so the match does not have to wait
  // for the next Match state to end.
  PlayerOf(1)->Lives = 0;
  Step();
  EXPECT_EQ(State(), GS::MatchEnd);
  EXPECT_EQ(G()->Result.Winner, 0);
}

// ------------------------------------------------------------------ pauses

TEST_F(GameplayTest, ATutorialPauseFreezesTheStateTimeInvisiblyAndTheResumeReturnsToTheExactState) {
  StartReadyMatch();
  ASSERT_GT(StepUntilState(GS::WaveCountdown), 0);
  Step(20);
  // StateTime counts down. After 20 of the 181 ticks, 161 are left, and the pause must not change
  // that.
  const FixedPoint stateTime = G()->StateTime;
  const std::size_t changes = StateChanges().size();
  // The pause swaps the state in place and keeps the old one in PrevState. It does not go through
  // a normal change of state, which would load a new duration and announce the change.
  G()->TutorialPause(F());
  EXPECT_EQ(State(), GS::TutorialPhasePaused);
  EXPECT_TRUE(G()->IsActive());
  EXPECT_EQ(G()->PrevState, GS::WaveCountdown);
  // RegenerationSystem and WaveManagerSystem stand for the systems switched off by the pause. Both
  // must be on again after the resume, or the match would run on without them.
  EXPECT_FALSE(F().IsSystemEnabledInHierarchy(IndexOf("RegenerationSystem")));
  EXPECT_FALSE(F().IsSystemEnabledInHierarchy(IndexOf("WaveManagerSystem")));
  Step(500);
  EXPECT_EQ(State(), GS::TutorialPhasePaused);
  EXPECT_EQ(G()->StateTime, stateTime);
  G()->TutorialResume(F());
  EXPECT_EQ(State(), GS::WaveCountdown);
  EXPECT_EQ(G()->StateTime, stateTime);
  EXPECT_EQ(StateChanges().size(), changes) << "no SetState, no signal, no event";
  EXPECT_TRUE(F().IsSystemEnabledInHierarchy(IndexOf("RegenerationSystem")));
  EXPECT_TRUE(F().IsSystemEnabledInHierarchy(IndexOf("WaveManagerSystem")));
  // StepUntilState returns the number of ticks it stepped, here the remaining 161. A pause that
  // cost or gained a tick would show in this number.
  const int left = StepUntilState(GS::Match);
  EXPECT_EQ(left, TicksFor(stateTime));
}

TEST_F(GameplayTest, PausingTheStateTimeStopsTheCountdownAndFourSystems) {
  StartReadyMatch();
  ASSERT_GT(StepUntilState(GS::WaveCountdown), 0);
  // Unlike the tutorial pause, this one leaves State at WaveCountdown; the time stands still and
  // the systems named below are switched off.
  G()->PauseStateTime(F());
  for (const char* name : {"CardManagerSystem", "EndWaveTimerSystem", "RegenerationSystem", "EndWaveOnslaughtSystem"}) {
    EXPECT_FALSE(F().IsSystemEnabledInHierarchy(IndexOf(name))) << name;
  }
  const FixedPoint stateTime = G()->StateTime;
  // 400 ticks are more than twice the 181 of the countdown, so a clock still running would have
  // left the state.
  Step(400);
  EXPECT_EQ(State(), GS::WaveCountdown);
  EXPECT_EQ(G()->StateTime, stateTime);
  G()->ResumeStateTime(F());
  for (const char* name : {"CardManagerSystem", "EndWaveTimerSystem", "RegenerationSystem", "EndWaveOnslaughtSystem"}) {
    EXPECT_TRUE(F().IsSystemEnabledInHierarchy(IndexOf(name))) << name;
  }
  EXPECT_GT(StepUntilState(GS::Match), 0);
}

// ------------------------------------------------------------------ failures

TEST_F(GameplayTest, AStateWithoutSettingsLogsAndKeepsThePreviousStateTime) {
  auto& states = Gameplay().States;
  // Removes the Warmup entry before the start, so entering Warmup finds no duration. The state is
  // entered all the same, with the time left by the state before.
  states.erase(std::remove_if(states.begin(), states.end(), [](const StateSettings& s) { return s.State == GS::Warmup; }),
               states.end());
  StartReadyMatch();
  EXPECT_EQ(State(), GS::Warmup);
  EXPECT_EQ(LogCount("Missing StateSettings for state Warmup"), 1);
  // WaitingForPlayers' time (0) has run below zero: Warmup is left on its next tick.
  Step();
  EXPECT_EQ(State(), GS::WaveModifierSelection);
}

TEST_F(GameplayTest, AnUnknownStateValueLogsEveryTickAndDoesNothingElse) {
  StartReadyMatch();
  // Writes the field directly, past the normal change of state, so the update meets a value it has
  // no branch for. Five steps give five log lines, and the value itself is left alone.
  G()->State = static_cast<GS>(3);
  Step(5);
  EXPECT_EQ(LogCount("Missing implementation of state update: 3"), 5);
  EXPECT_EQ(static_cast<int>(State()), 3);
}

TEST_F(GameplayTest, WithoutGameplaySettingsNothingIsSetUpAndNothingCrashes) {
  // Cleared before the start. Without these settings the player data sets up no players, so the
  // ready commands have nobody to act on and the match stays in WaitingForPlayers.
  Config().GameplaySettings = {};
  Start();
  SendPlayerData(0, EmptyData());
  SendPlayerData(1, EmptyData());
  Step();
  SendReady(0);
  SendReady(1);
  Step(100);
  ASSERT_NE(G(), nullptr);
  EXPECT_EQ(State(), GS::WaitingForPlayers);
  EXPECT_EQ(PlayerOf(0), nullptr);
  EXPECT_GE(LogCount("Gameplay settings not configured"), 2);
}

TEST_F(GameplayTest, WithoutStageSettingsTheMatchStillRunsOnTheGameplaySettings) {
  // This reference leads to the stage settings. Without it the start lives of 20 still come from
  // the gameplay settings.
  Map().UserAsset = {};
  StartReadyMatch();
  EXPECT_GE(LogCount("Stage settings not configured"), 1);
  ASSERT_NE(PlayerOf(0), nullptr);
  EXPECT_EQ(PlayerOf(0)->Lives, 20);
  EXPECT_EQ(State(), GS::Warmup);
  // No wave set: the wave manager has no wave to start, so the first Match ends the match.
  ASSERT_GT(StepUntilState(GS::Deactivate), 0) << LogText();
  // Nobody lost a life, so 20 against 20 is a draw.
  EXPECT_EQ(G()->Result.Winner, -1);
}

TEST_F(GameplayTest, TheStateChangeEventIsRaisedOnVerifiedFramesOnly) {
  StartReadyMatch();
  const std::size_t before = StateChanges().size();
  // A predicted tick that changes the state raises no event.
  G()->StateTime = FixedPoint::Zero();
  std::array<Frame::PlayerTick, 2> ticks{};
  // The `false` marks the tick as predicted. The state itself changes as on a verified tick; just
  // the event is held back.
  F().Step(ticks, false);
  F().Events().Dispatch(F().Number(), [](std::int32_t, const lockstep::SimulationEvent&) {});
  EXPECT_EQ(State(), GS::WaveModifierSelection);
  EXPECT_EQ(StateChanges().size(), before);
}

}  // namespace
}  // namespace sim::rulestest

namespace sim::rulestest {
namespace {

TEST(GameplayDeterminism, AMatchRestoredFromASnapshotMidWaveRunsOnAsTheStraightRun) {
  // Timers, creeps and state changes in flight at the snapshot.
  auto prepare = [](RulesMatch& match) {
    match.SetWaveCount(3);
    match.StartReadyMatch();
    // ASSERT returns from the function it stands in, so the lambda has to return void, and a
    // failure here leaves the lambda but not the test.
    ASSERT_GT(match.StepUntilState(EGameplayState::WaveCountdown), 0);
    match.AddWaveCreep(0);
    ASSERT_GT(match.StepUntilState(EGameplayState::Match), 0);
    // 200 ticks into the wave there is a creep on the board and a gold timer running, so the
    // snapshot holds more than a freshly started state.
    match.Step(200);
    ASSERT_TRUE(match.F().Entities().Has<GoldTimer>(match.PlayerEntity(0)));
  };
  RulesMatch straight;
  prepare(straight);
  auto writer = lockstep::BitStream::Writer();
  // Serialize works in both directions: a writer stream takes the frame's state, and a reader
  // stream further down replaces it.
  straight.F().Serialize(writer);
  const std::vector<std::uint8_t> snapshot = writer.TakeBytes();

  RulesMatch restored;
  // Start gives the second match its own context and frame. It skips the preparation on purpose,
  // so whatever matches later must have come from the snapshot.
  restored.Start();
  auto reader = lockstep::BitStream::Reader(snapshot);
  restored.F().Serialize(reader);
  // The tick number is part of the snapshot, so both runs stand at the same tick before they are
  // compared.
  ASSERT_EQ(restored.Tick(), straight.Tick());
  // The creep outlives every wave: each wave is closed by the end-of-wave timer; the last one
  // ends the match.
  for (int i = 0; i < 8000 && straight.State() != EGameplayState::Deactivate; ++i) {
    straight.Step();
    restored.Step();
    // Comparing after each step names the first tick at which the runs part; a comparison at the
    // end would show just that they did.
    ASSERT_EQ(restored.F().Checksum(), straight.F().Checksum()) << "tick " << straight.Tick();
  }
  // The loop also ends at its limit of 8000 ticks. This check makes sure that it stopped because
  // the match was over.
  EXPECT_EQ(straight.State(), EGameplayState::Deactivate);
  EXPECT_EQ(restored.G()->Result.Winner, straight.G()->Result.Winner);
}

}  // namespace
}  // namespace sim::rulestest

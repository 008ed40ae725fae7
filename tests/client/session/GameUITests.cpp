#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/MatchDataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/match/ClientEvents.h"
#include "client/match/Entities.h"
#include "client/match/MatchExit.h"
#include "client/session/GameUI.h"
#include "client/session/GameplayInfo.h"
#include "client/session/StandInMatchServices.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/WaveManagerMethods.h"
#include "tests/client/session/SampleMatchHud.h"

namespace {

using client::GameUI;
using State = sim::EGameplayState;

// The HUD controller signed in against the in-process backend, reading test frames: copies of the
// sample match a few ticks in, whose gameplay state, result, waves and lives each test writes. The
// predicted and the verified frame are set apart.
class GameUITest : public session_tests::SampleMatchHudTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_EQ(SignedIn(), backend::ResultType::Success);
    userId_ = backend::DataManagerBase::GetUserId();
    PlaySampleMatch();
    ReadFrames();
    StartMatchInfo("hud-match-1");
    OpenHud();
    client::StandInMatchServiceCalls().clear();
  }

  // The match reports that reached analytics, in order.
  [[nodiscard]] std::vector<std::string> MatchReports() const {
    std::vector<std::string> reports;
    for (const auto& line : analytics.lines) {
      for (const char* kind : {"start-stage:", "stage-draw:", "finish-wave:", "finish-card:", "finish-stage:"}) {
        if (line.rfind(kind, 0) == 0) reports.push_back(line);
      }
    }
    return reports;
  }

  static void SetState(sim::Frame& frame, State state) { GameplayOf(frame).State = state; }
  static void SetEnd(sim::Frame& frame, State state, std::int32_t winner) {
    SetState(frame, state);
    GameplayOf(frame).Result.Winner = winner;
  }
  static void SetLives(sim::Frame& frame, std::int32_t player, std::uint16_t lives) {
    sim::Player::Instance(frame, lockstep::PlayerIndex::FromIndex(player))->Lives = lives;
  }
  static void SetWaveIndex(sim::Frame& frame, std::int8_t index) { sim::WaveManager::Instance(frame)->CurrentWaveIndex = index; }

  // Requests the backend served on one route (its log line "POST /route STATUS").
  std::size_t Requests(const char* route) {
    std::lock_guard lock(logMutex);
    const std::string prefix = std::string("POST /") + route + " ";
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }

  std::string userId_;
};

// The start report goes out the first time the match reaches Match or WaveModifierSelection,
// whichever comes first, and only once; the verified frame is not read during play.
TEST_F(GameUITest, TheStartReportGoesOutOnceAtTheFirstActiveStateWithoutReadingTheVerifiedFrame) {
  for (const State state : {State::Warmup, State::WaveModifierSelection, State::WaveCountdown, State::Match, State::WaveModifierSelection}) {
    SetState(*predicted_, state);
    Update();
    EXPECT_EQ(ui_->State(), state);
  }
  EXPECT_FALSE(ui_->StartReportPending());
  EXPECT_EQ(Requests(backend::RoutesUrl::MATCH_POST_NEW_MATCH), 1u);
  const auto started = backend::MatchDataManager::Instance()->GetMatchData();
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->idPhoton, "hud-match-1");
  EXPECT_EQ(started->status, "started");
  EXPECT_EQ(frames_->VerifiedReads(), 0) << "no catch-up of the session while the match runs";
  EXPECT_EQ(MatchReports(), std::vector<std::string>{"start-stage:hud-match-1"});
}

// A predicted end is only a reason to look at the verified frame: nothing is reported or shown
// until that frame has ended too, a rollback of the predicted end stops the looking, and the
// report carries the verified frame's winner even where the predicted frame had another.
TEST_F(GameUITest, TheEndIsTheVerifiedFramesAndAPredictedEndAloneReportsNothing) {
  SetState(*predicted_, State::Match);
  SetState(*verified_, State::Match);
  Update();
  int ended = 0;
  client::Signal<>::Handler counter;
  counter.call = [&] { ++ended; };
  client::ClientEvents::Instance()->EventMatchEnded.Connect(counter);

  SetEnd(*predicted_, State::MatchEnd, 1);
  for (int frame = 0; frame < 3; ++frame) Update();
  EXPECT_TRUE(ui_->AwaitingVerifiedEnd());
  EXPECT_EQ(frames_->VerifiedReads(), 3) << "read every engine frame while the predicted frame has ended";
  EXPECT_FALSE(ui_->EndHandled());
  EXPECT_EQ(Requests(backend::RoutesUrl::MATCH_POST_END_MATCH), 0u);
  EXPECT_FALSE(ui_->ShownResult().has_value());

  // A rollback takes the predicted end back: the looking stops.
  SetState(*predicted_, State::Match);
  Update();
  Update();
  EXPECT_FALSE(ui_->AwaitingVerifiedEnd());
  EXPECT_EQ(frames_->VerifiedReads(), 3);

  // The predicted frame ends again with the opponent as winner; the verified one ends with this
  // player as winner, four lives and the boss defeated.
  SetEnd(*predicted_, State::MatchEnd, 1);
  Update();
  const auto before = *backend::DataManagerBase::GetUserData();
  SetEnd(*verified_, State::MatchEnd, 0);
  SetLives(*verified_, 0, 4);
  SetLives(*predicted_, 0, 1);
  SetWaveIndex(*verified_, 4);
  SetWaveIndex(*predicted_, 1);
  GameplayOf(*verified_).Result.BossDefeated = true;
  const std::int32_t gamesBefore = backend::SaveGameManager::GetGamesPlayedInArena();
  ui_->OnUpdate(context_);
  EXPECT_TRUE(ui_->EndHandled());
  EXPECT_EQ(ui_->Outcome(), "Win");
  EXPECT_EQ(backend::DataManagerBase::GetUserData()->winGames, before.winGames + 1) << "counted before the answer";
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(ui_->ShownResult().has_value()) << "the result waits for the report's answer";
  Settle();
  EXPECT_EQ(Requests(backend::RoutesUrl::MATCH_POST_END_MATCH), 1u);
  const auto match = backend::MatchDataManager::Instance()->GetMatchData();
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(match->status, "finished");
  EXPECT_EQ(match->userIdWin, userId_) << "the verified winner, not the predicted one";
  const client::MatchEndMedals medals = ui_->Medals();
  EXPECT_TRUE(medals.survivor && medals.unbreakable && medals.conqueror && !medals.blitz && medals.slayer)
      << "wave 5 and four lives as the verified frame has them";
  ASSERT_TRUE(ui_->ShownResult().has_value()) << "without a cinematic the result is shown with the answer";
  EXPECT_EQ(ui_->ShownResult()->Winner, 0);
  EXPECT_EQ(backend::SaveGameManager::GetGamesPlayedInArena(), gamesBefore + 1);

  // Deactivate after MatchEnd, on both frames: handled once.
  SetState(*predicted_, State::Deactivate);
  SetState(*verified_, State::Deactivate);
  Update();
  Update();
  EXPECT_EQ(Requests(backend::RoutesUrl::MATCH_POST_END_MATCH), 1u);
  EXPECT_EQ(ended, 1);
  // The start, the last wave, the hero's result, then the result once the backend took the report.
  const auto reports = MatchReports();
  ASSERT_EQ(reports.size(), 4u) << ::testing::PrintToString(reports);
  EXPECT_EQ(reports[0], "start-stage:hud-match-1");
  EXPECT_EQ(reports[1].rfind("finish-wave:hud-match-1:", 0), 0u) << reports[1];
  EXPECT_EQ(reports[2], "finish-card:win");
  EXPECT_EQ(reports[3], "finish-stage:hud-match-1:Win");
}

// A draw counts as a lost game and earns no medal that needs a win.
TEST_F(GameUITest, ADrawCountsAsLostAndReportsNoWin) {
  SetState(*predicted_, State::Match);
  Update();
  const auto before = *backend::DataManagerBase::GetUserData();
  SetEnd(*predicted_, State::MatchEnd, -1);
  SetEnd(*verified_, State::MatchEnd, -1);
  SetLives(*verified_, 0, 3);
  SetWaveIndex(*verified_, 5);
  ui_->OnUpdate(context_);
  EXPECT_EQ(ui_->Outcome(), "Draw");
  EXPECT_EQ(backend::DataManagerBase::GetUserData()->lostGames, before.lostGames + 1);
  const client::MatchEndMedals medals = ui_->Medals();
  EXPECT_FALSE(medals.conqueror || medals.blitz || medals.slayer);
  EXPECT_TRUE(medals.survivor && medals.unbreakable);
  Settle();
  const auto match = backend::MatchDataManager::Instance()->GetMatchData();
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(match->status, "finished");
  EXPECT_NE(match->userIdWin.value_or(""), userId_);
  const auto reports = MatchReports();
  EXPECT_NE(std::find(reports.begin(), reports.end(), "stage-draw:hud-match-1"), reports.end()) << ::testing::PrintToString(reports);
  EXPECT_NE(std::find(reports.begin(), reports.end(), "finish-stage:hud-match-1:Draw"), reports.end());
}

// The opponent never arrived: the report is a win for that reason and the local counters are
// left alone.
TEST_F(GameUITest, AnOpponentThatNeverArrivedIsReportedAsAWinForThatReason) {
  SetState(*predicted_, State::Match);
  Update();
  const auto before = *backend::DataManagerBase::GetUserData();
  ui_->OnPlayerDisconnectOnPreBattle("Rival<b>");
  EXPECT_EQ(ui_->OpponentName(), "Rival<b>");
  EXPECT_EQ(backend::DataManagerBase::GetUserData()->winGames, before.winGames) << "not counted here";
  Settle();
  const auto match = backend::MatchDataManager::Instance()->GetMatchData();
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(match->status, "finished");
  EXPECT_EQ(match->userIdWin, userId_);
  EXPECT_EQ(ui_->Outcome(), "Win");
}

// Without a match description the end goes straight to the result: no report, no counters.
TEST_F(GameUITest, WithoutAMatchDescriptionTheResultIsShownWithoutAReport) {
  SetState(*predicted_, State::Match);
  Update();
  client::GameplayInfo::Current() = nullptr;
  SetEnd(*predicted_, State::MatchEnd, 0);
  SetEnd(*verified_, State::MatchEnd, 0);
  Update();
  EXPECT_TRUE(ui_->EndHandled());
  EXPECT_TRUE(ui_->ShownResult().has_value());
  EXPECT_EQ(Requests(backend::RoutesUrl::MATCH_POST_END_MATCH), 0u);
}

// Entering WaveCountdown: the countdown's length and speed from the state time.
TEST_F(GameUITest, TheWaveCountdownFollowsTheStateTime) {
  ui_->countdownSpeed = 2;
  struct Case {
    float stateSeconds;
    float seconds, speed;
  } const cases[] = {{0.5f, 1, 1}, {1.0f, 1, 1}, {5, 4, 2}};
  for (const Case& c : cases) {
    SetState(*predicted_, State::Match);
    Update();
    SetState(*predicted_, State::WaveCountdown);
    GameplayOf(*predicted_).StateTime = lockstep::FixedPoint::FromFloat(c.stateSeconds);
    Update();
    EXPECT_EQ(ui_->CountdownSeconds(), c.seconds) << c.stateSeconds;
    EXPECT_EQ(ui_->CountdownSpeedUsed(), c.speed) << c.stateSeconds;
  }
}

// The six medals from the end of the match.
TEST(GameUIMedalsTest, TheMedalTable) {
  struct Case {
    const char* why;
    bool completeTutorial, win;
    std::int32_t wave, lives;
    bool boss, bossWave;
    client::MatchEndMedals expected;
  } const cases[] = {
      {"a win in wave 3 with the boss killed", true, true, 3, 1, true, false, {false, false, true, true, true, false}},
      {"the same when wave 3 is the last", true, true, 3, 1, true, true, {false, false, true, true, true, true}},
      {"a loss in wave 4 with three lives", true, false, 4, 3, true, false, {true, true, false, false, false, false}},
      {"a draw in the last wave", true, false, 6, 2, false, true, {true, false, false, false, false, true}},
      {"a win in the training arena", false, true, 6, 5, true, true, {}},
  };
  for (const Case& c : cases) {
    const client::MatchEndMedals m = GameUI::ComputeMedals(c.completeTutorial, c.win, c.wave, c.lives, c.boss, c.bossWave);
    const client::MatchEndMedals& e = c.expected;
    EXPECT_EQ(m.survivor, e.survivor) << c.why;
    EXPECT_EQ(m.unbreakable, e.unbreakable) << c.why;
    EXPECT_EQ(m.conqueror, e.conqueror) << c.why;
    EXPECT_EQ(m.blitz, e.blitz) << c.why;
    EXPECT_EQ(m.slayer, e.slayer) << c.why;
    EXPECT_EQ(m.challenger, e.challenger) << c.why;
  }
}

}  // namespace

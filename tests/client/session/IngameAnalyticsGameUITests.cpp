/*
 * Puts the match HUD on hand-edited copies of a sample match and checks which facts reach
 * analytics when the match starts and when it ends. The fixture installs a recording reporter,
 * writes known decks into the predicted and the verified frame, and opens the HUD. The test then
 * moves the gameplay state along by hand, updates the HUD and compares what was recorded. The end
 * report also depends on the backend's answer, so it is read only after the pending work has
 * settled.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/backend/MatchDataManager.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/match/Entities.h"
#include "client/session/GameUI.h"
#include "client/session/GameplayInfo.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/WaveManagerMethods.h"
#include "tests/client/session/SampleMatchHud.h"

namespace {

using State = sim::EGameplayState;

// The match reports with the facts this feed fills.
class FactReports final : public backend_tests::RecordingAnalytics {
 public:
  // The bot flag, coins, user level and card list of the start report are dropped here, so this
  // recorder cannot vouch for them.
  struct Start {
    std::string matchId, terrain, stage, waveSet;
    float deckLevel = 0;
  };
  std::vector<Start> starts;
  std::vector<std::string> equipped;
  std::vector<client::EventMatchEnd> ends;
  std::vector<std::string> heroResults;
  struct Trophies {
    std::string refId;
    std::int32_t next = 0, total = 0, earned = 0;
  };
  std::vector<Trophies> trophies;

  void EventStartStage(const std::string& matchId, const std::string& terrain, const std::string& stage,
                       const std::string& waveName, bool, float deckLvl, std::int32_t, std::int32_t,
                       const std::vector<std::string>&) override {
    starts.push_back({matchId, terrain, stage, waveName, deckLvl});
  }
  // Heroes and towers go into one list, so a single comparison checks their levels, their sides
  // and the order of the reports.
  void EventEquippedHero(const std::string&, const std::string&, const std::string&, std::int32_t level,
                         const std::string&, bool local) override {
    equipped.push_back("hero " + std::to_string(level) + (local ? " local" : " opponent"));
  }
  void EventEquippedTower(const std::string&, const std::string&, const std::string&, std::int32_t level,
                          const std::string&, std::int32_t index, bool local) override {
    equipped.push_back("tower " + std::to_string(index) + " " + std::to_string(level) + (local ? " local" : " opponent"));
  }
  // The win flag and the game counts are ignored; what matters here is the hero's name and level.
  void EventFinishStageCard(const std::string& card, bool, std::int32_t level, std::int32_t, std::int32_t) override {
    heroResults.push_back(card + " " + std::to_string(level));
  }
  void EventFinishStage(const client::EventMatchEnd& event) override { ends.push_back(event); }
  void EventTrophyProgression(const std::string& refId, std::int32_t currentStage, const std::string&, std::int32_t,
                              std::int32_t totalTrophies, std::int32_t trophiesEarned, const std::string&, std::int32_t,
                              const client::AnalyticsBalances&) override {
    trophies.push_back({refId, currentStage, totalTrophies, trophiesEarned});
  }
};

// A knight of `heroLevel` with those towers and no powers.
sim::RuntimePlayer KnightDeck(std::uint8_t heroLevel, const std::vector<std::pair<const char*, std::uint8_t>>& towers) {
  // Levels are stored raw. A level of 0 stays 0 in the frame, which lets the test see how the
  // reports treat it.
  sim::RuntimePlayer player;
  player.Hero.Level = heroLevel;
  player.Hero.Settings = sim::AssetRefUnitSettings{sim::authoring::AssetIdOfName("heroes/knight")};
  for (const auto& [name, level] : towers) {
    sim::TowerCardInfo& card = player.Towers.emplace_back();
    card.Level = level;
    card.Settings = sim::AssetRefTowerSettings{sim::authoring::AssetIdOfName(name)};
  }
  return player;
}

// The HUD controller signed in against the in-process backend, reading copies of the sample match
// a few ticks in, with both players' decks written into the frames.
class GameUIAnalyticsTest : public session_tests::SampleMatchHudTest {
 protected:
  // The reporter is installed before the HUD opens, and the decks are written before ReadFrames
  // and OpenHud, so nothing is reported from the sample match's own decks.
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_EQ(SignedIn(), backend::ResultType::Success);
    client::AnalyticsBridge::Install(&reports);
    PlaySampleMatch();
    // Both frames get the same decks, so the deck facts do not depend on which of the two is read.
    for (sim::Frame* frame : {predicted_.get(), verified_.get()}) {
      frame->GetPlayerData(0) = KnightDeck(3, {{"towers/archer", 2}, {"towers/barrack", 0}});
      frame->GetPlayerData(1) = KnightDeck(0, {});
    }
    ReadFrames();
    StartMatchInfo("facts-match-1").BotDifficulty = sim::EBotDifficulty::FirstMatches;
    OpenHud();
  }

  // The analytics bridge is given this object's address, so it lives in the fixture and not in the
  // test body.
  FactReports reports;
};

// The start report names the stage's terrain and wave set and lists both decks of the frame; the
// end reports the local hero by its asset's name, and the result carries the verified frame's
// play time and gold, the match's bot difficulty and the match record the backend returned.
TEST_F(GameUIAnalyticsTest, TheReportsCarryTheFactsOfTheFramesAndOfTheBackendsAnswer) {
  // Moving the predicted frame into Match is enough for one start report on the next update.
  GameplayOf(*predicted_).State = State::Match;
  Update();
  ASSERT_EQ(reports.starts.size(), 1u);
  EXPECT_EQ(reports.starts[0].matchId, "facts-match-1");
  EXPECT_EQ(reports.starts[0].terrain, "meadow");
  EXPECT_EQ(reports.starts[0].waveSet, "waves");
  // The average is (3 + 2) / 2 = 2.5, with the level 0 barrack counted neither in the sum nor in
  // the number of cards.
  EXPECT_FLOAT_EQ(reports.starts[0].deckLevel, 2.5f) << "levels 3 and 2 (the barrack's 0 is an empty slot)";
  // Unlike the average, this list does include the barrack, and a level of 0 is reported as 1,
  // both for it and for the opponent's hero.
  EXPECT_EQ(reports.equipped, (std::vector<std::string>{"hero 3 local", "tower 0 2 local", "tower 1 1 local", "hero 1 opponent"}));

  // The predicted frame ends one update before the verified one. Winner, play time and gold are
  // written into the verified frame alone, so finding them in the report shows which frame it was
  // built from.
  GameplayOf(*predicted_).State = State::MatchEnd;
  Update();
  GameplayOf(*verified_).State = State::MatchEnd;
  GameplayOf(*verified_).Result.Winner = 0;
  // 1235 / 10 is 123.5 seconds; the report is expected to carry 123, so the fraction is cut off
  // and not rounded up.
  GameplayOf(*verified_).GameplayTime = lockstep::FixedPoint::FromRatio(1235, 10);
  sim::Player::Instance(*verified_, lockstep::PlayerIndex::FromIndex(0))->Gold = 77;
  ui_->OnUpdate(context_);
  // The asset is named "heroes/knight" and the report uses just the last part. This report is
  // there right after the update, before Settle.
  EXPECT_EQ(reports.heroResults, std::vector<std::string>{"knight 3"});
  // The end report carries stars from the backend's match record, so the pending answer has to be
  // worked through before it is looked for.
  Settle();
  ASSERT_EQ(reports.ends.size(), 1u);
  const client::EventMatchEnd& end = reports.ends[0];
  EXPECT_EQ(end.matchId, "facts-match-1");
  EXPECT_EQ(end.reason, "Win");
  EXPECT_EQ(end.terrainName, "meadow");
  EXPECT_EQ(end.waveBalance, "waves");
  EXPECT_EQ(end.matchDuration, 123);
  EXPECT_EQ(end.goldRemaining, 77);
  EXPECT_EQ(end.botDifficulty, "FirstMatches");
  // Stars and trophies are compared with the stored record and not with fixed numbers, so the
  // backend's reward rules can change without breaking this test. The checks for more than 0 keep
  // the comparison from passing on an empty record.
  const auto record = backend::MatchDataManager::Instance()->GetMatchData();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(end.stars, record->stars);
  ASSERT_GT(record->stars, 0) << "a won match earns stars and trophies";
  ASSERT_GT(record->trophies, 0);
  // Outside the colosseum: the trophy progression with the record's trophies.
  ASSERT_EQ(reports.trophies.size(), 1u);
  EXPECT_EQ(reports.trophies[0].refId, "facts-match-1");
  EXPECT_EQ(reports.trophies[0].earned, record->trophies);
  // The field named next takes the report's currentStage argument, which is the number of trophies
  // needed for the next reward.
  EXPECT_EQ(reports.trophies[0].next, backend::TrophyRoadDataManager::Instance()->GetNextTrophiesNeededForReward());
}

}  // namespace

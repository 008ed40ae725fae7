#include <gtest/gtest.h>

#include "client/backend/AnalyticsDataCollector.h"

namespace {

TEST(AnalyticsDataCollector, MatchesOfTheSessionSetTheLastResultAndTheFirstMatch) {
  client::AnalyticsDataCollector collector;
  EXPECT_FALSE(collector.GetHasFirstMatch());
  EXPECT_FALSE(collector.GetHasWinLastMatch());
  EXPECT_FALSE(collector.GetHasDefeatLastMatch());
  struct Step {
    bool won;  // a draw counts as a defeat
    bool firstMatch;
  };
  const Step steps[] = {{false, true}, {true, false}, {false, false}};
  for (const auto& step : steps) {
    if (step.won) {
      collector.AddMatchWinned();
    } else {
      collector.AddMatchDefeated();
    }
    EXPECT_EQ(collector.GetHasWinLastMatch(), step.won);
    EXPECT_EQ(collector.GetHasDefeatLastMatch(), !step.won);
    EXPECT_EQ(collector.GetHasFirstMatch(), step.firstMatch);
  }
  collector.IncreaseNumberOfChestsOpened();
  collector.IncreaseNumberOfChestsOpened();
  EXPECT_EQ(collector.NumberOfChestsOpened(), 2);
}

}  // namespace

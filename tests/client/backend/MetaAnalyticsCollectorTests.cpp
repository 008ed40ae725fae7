/*
 * Checks that a trophy road reward is reported as a source once the player's trophies reach it and
 * as a sink once it is claimed, each a single time even across a restart. The test writes the
 * user, the road and the claimed rewards through the data managers, runs the collector's check and
 * reads the recorded flows. What was reported has to outlive the collector object, since a new one
 * must stay silent about it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/backend/DataManager.h"
#include "client/backend/MetaAnalyticsCollectorSystem.h"
#include "client/backend/RoadRecords.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "tests/client/backend/RewardsFixture.h"

namespace backend_tests {
namespace {

using namespace backend;

class MetaAnalyticsCollectorTest : public RewardsTest {
 protected:
  struct Step {
    const char* id;
    const char* type;
    std::int32_t requirement;
  };
  // A player with 100 trophies on a road of three steps; `claimed` names the rewards taken.
  static void World(const std::vector<std::string>& claimed) {
    UserData user;
    user.trophies = 100;
    user.gold = 7;
    DataManagerBase::SetUserData(user, std::string("meta-user"));
    auto road = std::make_shared<ArenasTrophyRoadData>();
    road->ArenaTrophyRoad.emplace();
    ArenaTrophyRoadData arena;
    arena.TrophyRoads.emplace();
    // With 100 trophies the steps at 50 and 80 are reported, and the one at 500 is out of reach.
    // The step at 10 is reached too, but its SoftCoin reward makes no item entry.
    for (const Step& s : {Step{"r-chest", "ChestsRewards", 50}, Step{"r-choice", "CardChoice", 80},
                          Step{"r-far", "CardReward", 500}, Step{"r-coins", "SoftCoin", 10}}) {
      TrophyRoadData step;
      step.trophyRoad.emplace();
      step.trophyRoad->TrophyRequirement = s.requirement;
      step.Rewards.emplace();
      TrophyRoadRewardData reward;
      reward._id = s.id;
      reward.Type = s.type;
      // The report writes this in lower case, as the subfamily "silver".
      reward.ChestType = "Silver";
      step.Rewards->push_back(reward);
      arena.TrophyRoads->push_back(step);
    }
    road->ArenaTrophyRoad->push_back(arena);
    TrophyRoadDataManager::Instance()->SetTrophyRoadArenaData(road);
    auto actions = std::make_shared<UserActionsData>();
    actions->trophyRoadRewardsClaimed = claimed;
    SettingsDataManager::Instance()->SetUserActions(actions);
  }
};

TEST_F(MetaAnalyticsCollectorTest, ATrophyRoadRewardIsASourceOnceAndASinkOnceAcrossARestart) {
  World({});
  MetaAnalyticsCollectorSystem collector;
  collector.CheckTrophyRoad();
  EXPECT_EQ(flows.order, (std::vector<std::string>{"item:chest:source", "item:card_choice:source"}));
  ASSERT_EQ(flows.items.size(), 2u);
  EXPECT_EQ(flows.items[0].subfamily, "silver");
  EXPECT_EQ(flows.items[0].context, "trophy_road");
  EXPECT_EQ(flows.items[0].balances.coins, 7);
  EXPECT_TRUE(flows.opens.empty()) << "no reward data: no chest-open record";

  flows.Clear();
  collector.CheckTrophyRoad();
  EXPECT_TRUE(flows.Silent()) << "nothing changed";

  RestartWorld();
  // The same road with nothing claimed again, so only the memory of earlier reports can keep the
  // new collector silent.
  World({});
  MetaAnalyticsCollectorSystem afterRestart;
  afterRestart.CheckTrophyRoad();
  EXPECT_TRUE(flows.Silent()) << "what was reported before the restart is not reported again";

  // Only the chest is now claimed, so one sink follows and the card choice stays open.
  World({"r-chest"});
  afterRestart.CheckTrophyRoad();
  EXPECT_EQ(flows.order, (std::vector<std::string>{"item:chest:sink"}));
  flows.Clear();
  afterRestart.CheckTrophyRoad();
  EXPECT_TRUE(flows.Silent());
}

}  // namespace
}  // namespace backend_tests

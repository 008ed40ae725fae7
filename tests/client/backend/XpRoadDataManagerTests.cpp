#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/backend/RoutesUrl.h"
#include "client/backend/XpRoadDataManager.h"
#include "tests/client/backend/AccountsFixture.h"

namespace backend_tests {
namespace {

using backend::DataManagerBase;
using backend::ResultType;
using backend::RoadData;
using backend::XpRoadDataManager;
using R = backend::RoutesUrl;

struct Slot {
  std::int32_t level, xp;
  std::vector<std::string> rewards;
};

std::shared_ptr<RoadData> MakeRoad(const std::vector<Slot>& slots) {
  auto road = std::make_shared<RoadData>();
  road->xpRoadsData.emplace();
  for (const auto& s : slots) {
    backend::RoadSlotData slot;
    slot.RoadInfo = backend::RoadInfoData{};
    slot.RoadInfo->PlayerLevel = s.level;
    slot.RoadInfo->XpRequirement = s.xp;
    slot.Rewards.emplace();
    for (const auto& id : s.rewards) {
      backend::RoadRewardData reward;
      reward._id = id;
      slot.Rewards->push_back(reward);
    }
    road->xpRoadsData->push_back(slot);
  }
  return road;
}

void InstallUser(std::int32_t level, std::int32_t xp) {
  backend::UserData user;
  user._id = "u";
  user.token = "t";
  user.playerLevel = level;
  user.playerXP = xp;
  DataManagerBase::SetUserData(user, std::nullopt);
}

const std::vector<Slot> ThreeLevels = {{1, 0, {"r1"}}, {2, 100, {"r2a", "r2b"}}, {3, 250, {"r3"}}};

class XpRoadTest : public AccountsTest {
 protected:
  XpRoadDataManager& Road() { return *XpRoadDataManager::Instance(); }
};

TEST_F(XpRoadTest, LevelProgressIsTheXpWithinTheLevelOverItsSpan) {
  struct Case {
    const char* why;
    std::vector<Slot> road;
    std::int32_t level, xp;
    std::int32_t span, inLevel;
  };
  const std::vector<Case> cases = {
      {"inside a level", ThreeLevels, 2, 130, 150, 30},
      {"past the last slot the span is its own requirement", ThreeLevels, 3, 300, 250, 50},
      {"the first level", ThreeLevels, 1, 40, 100, 40},
      {"below the first slot's level", {{2, 100, {}}, {3, 250, {}}}, 1, 40, 100, 40},
      {"a road without slots: span 0, all XP in the level", {}, 4, 70, 0, 70},
  };
  for (const auto& c : cases) {
    InstallUser(c.level, c.xp);
    Road().SetXpRoadData(MakeRoad(c.road));
    const auto progress = Road().GetUserLvlData();
    ASSERT_NE(progress, nullptr) << c.why;
    EXPECT_EQ(progress->playerLevel, c.level) << c.why;
    EXPECT_EQ(progress->playerMaxXPInLvl, c.span) << c.why;
    EXPECT_EQ(progress->playerCurrentXPInLvl, c.inLevel) << c.why;
  }
}

TEST_F(XpRoadTest, TheProgressKeepsItsLastValuesUntilRecomputed) {
  Road().UpdateXpInLevel();
  EXPECT_EQ(Road().GetUserLvlData(), nullptr) << "no user and no road: nothing is stored";
  InstallUser(2, 130);
  Road().UpdateXpInLevel();
  EXPECT_EQ(Road().GetUserLvlData()->playerMaxXPInLvl, 0) << "no road yet: span 0";
  Road().SetXpRoadData(MakeRoad(ThreeLevels));
  InstallUser(2, 160);
  EXPECT_EQ(Road().GetUserLvlData()->playerCurrentXPInLvl, 30) << "a new user record alone recomputes nothing";
  Road().SetXpRoadData(nullptr);
  EXPECT_NE(Road().GetXpRoadData(), nullptr) << "an absent road keeps the cached one";
  EXPECT_EQ(Road().GetUserLvlData()->playerCurrentXPInLvl, 60) << "storing recomputes";
  DataManagerBase::RemoveUserData();
  Road().UpdateXpInLevel();
  EXPECT_EQ(Road().GetUserLvlData()->playerCurrentXPInLvl, 60) << "without a user the earlier progress stays";
}

TEST_F(XpRoadTest, RoadLookUps) {
  std::vector<std::string> reached = {"stale"};
  Road().GetXpRoadAvailableRewards(reached);
  EXPECT_TRUE(reached.empty()) << "no road: emptied";
  EXPECT_EQ(Road().GetUserMaxLevel(), 0);
  EXPECT_FALSE(Road().GetXpRoadReward("r1"));

  Road().SetXpRoadData(MakeRoad(ThreeLevels));
  reached = {"stale"};
  Road().GetXpRoadAvailableRewards(reached);
  EXPECT_TRUE(reached.empty()) << "no user: emptied";

  InstallUser(2, 120);
  auto claimed = std::make_shared<backend::ClaimedRewardsData>();
  claimed->Reward = std::vector<backend::RoadRewardData>{*Road().GetXpRoadReward("r1")};
  Road().SetXpClaimedRewardsData(claimed);
  Road().GetXpRoadAvailableRewards(reached);
  EXPECT_EQ(reached, (std::vector<std::string>{"r1", "r2a", "r2b"})) << "every reached reward, the claimed one included";
  EXPECT_EQ(Road().GetUserMaxLevel(), 3);
  EXPECT_EQ(Road().GetXpRoadReward("r2b")->_id, "r2b") << "the second reward of a slot";
  EXPECT_EQ(Road().GetXpRoadReward("r2a")->_id, "r2a");
  EXPECT_FALSE(Road().GetXpRoadReward("r9"));

  // A slot without its info counts for no level and no reached reward.
  auto partial = MakeRoad(ThreeLevels);
  (*partial->xpRoadsData)[2].RoadInfo.reset();
  (*partial->xpRoadsData)[0].RoadInfo->XpRequirement = 500;
  Road().SetXpRoadData(partial);
  EXPECT_EQ(Road().GetUserMaxLevel(), 2);
  Road().GetXpRoadAvailableRewards(reached);
  EXPECT_EQ(reached, (std::vector<std::string>{"r2a", "r2b"}));
}

TEST_F(XpRoadTest, TheFetchesStoreTheServedRoadAndClaimedRewards) {
  const Player p = SignUp("road");
  DataManagerBase::SetUserData(*p.Login.user, std::nullopt);
  server->FailRoute(R::URL_XP_ROAD_UI, 503);
  EXPECT_EQ(Await(Road().GetXpRoadAsync())->GetStatus(), ResultType::Error);
  EXPECT_EQ(Road().GetXpRoadData(), nullptr);
  EXPECT_EQ(Road().GetUserLvlData(), nullptr) << "a failed fetch recomputes nothing";
  server->FailRoute(R::URL_XP_ROAD_UI, 0);
  EXPECT_EQ(Await(Road().GetXpRoadAsync())->GetStatus(), ResultType::Success);
  ASSERT_NE(Road().GetXpRoadData(), nullptr);
  EXPECT_EQ(Road().GetUserMaxLevel(), 3);
  const auto progress = Road().GetUserLvlData();
  ASSERT_NE(progress, nullptr) << "storing the road computes the progress";
  EXPECT_EQ(progress->playerLevel, 1);
  EXPECT_EQ(progress->playerMaxXPInLvl, 50) << "a new player on the served road";

  EXPECT_EQ(Await(Road().GetXpClaimedRewardsAsync())->GetStatus(), ResultType::Success);
  ASSERT_NE(Road().GetXpClaimedRewardsData(), nullptr);
  EXPECT_TRUE(Road().GetXpClaimedRewardsData()->Reward->empty());
}

}  // namespace
}  // namespace backend_tests

/*
 * Checks the XP road manager against hand-built roads and users, then against a test server. The
 * progress within a level is derived from two cached records, the user and the road, and stored as
 * a third. Storing a road or calling UpdateXpInLevel recomputes it, while storing a user does not,
 * so the tests install the user first. The last two tests claim rewards and follow one answer into
 * the user, the cards, the action lists, the cached reward and the reported currency and item
 * flows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/backend/RoutesUrl.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/XpRoadDataManager.h"
#include "tests/client/backend/CardsFixture.h"

namespace backend_tests {
namespace {

using backend::DataManagerBase;
using backend::ResultType;
using backend::RoadData;
using backend::XpRoadDataManager;
using R = backend::RoutesUrl;

// One road slot in short form. The xp value is the total XP at which the level starts, not the XP
// needed within it.
struct Slot {
  std::int32_t level, xp;
  std::vector<std::string> rewards;
};

// Fills the optional lists even when there is nothing to put in them, so an empty argument gives a
// road with zero slots. That is a different case from a null road, which SetXpRoadData does not
// store.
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

// Replaces only the user record. Progress computed earlier stays as it was until a road is stored
// or UpdateXpInLevel runs.
void InstallUser(std::int32_t level, std::int32_t xp) {
  backend::UserData user;
  user._id = "u";
  user.token = "t";
  user.playerLevel = level;
  user.playerXP = xp;
  DataManagerBase::SetUserData(user, std::nullopt);
}

// The thresholds add up over the road: level 1 covers 0 to 100 XP and level 2 covers 100 to 250.
// Level 2 has two rewards, so look-ups must search beyond the first reward of a slot.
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
  // In the first row level 2 starts at 100 and level 3 at 250, so the span is 250 - 100 = 150 and
  // 130 XP lies 130 - 100 = 30 into it. At level 3 no next slot exists, so the span is 250 itself
  // and 300 - 250 = 50 is in the level. Below the first slot the level counts as starting at 0,
  // which leaves all 40 XP inside a span of 100.
  const std::vector<Case> cases = {
      {"inside a level", ThreeLevels, 2, 130, 150, 30},
      {"past the last slot the span is its own requirement", ThreeLevels, 3, 300, 250, 50},
      {"the first level", ThreeLevels, 1, 40, 100, 40},
      {"below the first slot's level", {{2, 100, {}}, {3, 250, {}}}, 1, 40, 100, 40},
      {"a road without slots: span 0, all XP in the level", {}, 4, 70, 0, 70},
  };
  for (const auto& c : cases) {
    // The user has to be in place before the road, because storing the road computes the progress
    // from the installed user.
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
  // With 160 XP the value would be 160 - 100 = 60, but the stored 30 from the earlier computation
  // is still served.
  InstallUser(2, 160);
  EXPECT_EQ(Road().GetUserLvlData()->playerCurrentXPInLvl, 30) << "a new user record alone recomputes nothing";
  // Passing null keeps the old road and still triggers the computation, which now picks up the 160
  // XP.
  Road().SetXpRoadData(nullptr);
  EXPECT_NE(Road().GetXpRoadData(), nullptr) << "an absent road keeps the cached one";
  EXPECT_EQ(Road().GetUserLvlData()->playerCurrentXPInLvl, 60) << "storing recomputes";
  DataManagerBase::RemoveUserData();
  Road().UpdateXpInLevel();
  EXPECT_EQ(Road().GetUserLvlData()->playerCurrentXPInLvl, 60) << "without a user the earlier progress stays";
}

TEST_F(XpRoadTest, RoadLookUps) {
  // The leftover entry shows that the output list is cleared first and not appended to, even on
  // the early exits.
  std::vector<std::string> reached = {"stale"};
  Road().GetXpRoadAvailableRewards(reached);
  EXPECT_TRUE(reached.empty()) << "no road: emptied";
  EXPECT_EQ(Road().GetUserMaxLevel(), 0);
  EXPECT_FALSE(Road().GetXpRoadReward("r1"));

  Road().SetXpRoadData(MakeRoad(ThreeLevels));
  reached = {"stale"};
  Road().GetXpRoadAvailableRewards(reached);
  EXPECT_TRUE(reached.empty()) << "no user: emptied";

  // 120 XP reaches the slots at 0 and 100 but not the one at 250, so r3 is left out below.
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
  // Each slot is judged by its own requirement: the first now asks 500 against 120 XP and drops
  // out, yet the second, at 100, is still collected. The third has no info, so the highest level
  // falls from 3 to 2.
  Road().SetXpRoadData(partial);
  EXPECT_EQ(Road().GetUserMaxLevel(), 2);
  Road().GetXpRoadAvailableRewards(reached);
  EXPECT_EQ(reached, (std::vector<std::string>{"r2a", "r2b"}));
}

TEST_F(XpRoadTest, TheFetchesStoreTheServedRoadAndClaimedRewards) {
  const Player p = SignUp("road");
  // Progress needs an installed user, so the one from the sign-up answer is stored before the road
  // is fetched.
  DataManagerBase::SetUserData(*p.Login.user, std::nullopt);
  server->FailRoute(R::URL_XP_ROAD_UI, 503);
  EXPECT_EQ(Await(Road().GetXpRoadAsync())->GetStatus(), ResultType::Error);
  EXPECT_EQ(Road().GetXpRoadData(), nullptr);
  EXPECT_EQ(Road().GetUserLvlData(), nullptr) << "a failed fetch recomputes nothing";
  // Status 0 lifts the forced failure, so the same request now gets the real answer.
  server->FailRoute(R::URL_XP_ROAD_UI, 0);
  EXPECT_EQ(Await(Road().GetXpRoadAsync())->GetStatus(), ResultType::Success);
  ASSERT_NE(Road().GetXpRoadData(), nullptr);
  EXPECT_EQ(Road().GetUserMaxLevel(), 3);
  const auto progress = Road().GetUserLvlData();
  ASSERT_NE(progress, nullptr) << "storing the road computes the progress";
  EXPECT_EQ(progress->playerLevel, 1);
  EXPECT_EQ(progress->playerMaxXPInLvl, 50) << "a new player on the served road";

  EXPECT_EQ(Await(Road().GetXpClaimedRewardsAsync())->GetStatus(), ResultType::Success);
  const auto claimed = DataManagerBase::Cache().GetData<backend::ClaimedRewardsData>();
  ASSERT_NE(claimed, nullptr);
  // The list is present but empty for a new account, which is why it can be dereferenced here.
  EXPECT_TRUE(claimed->Reward->empty());
}

class XpClaimTest : public CardsTest {
 protected:
  XpRoadDataManager& Road() { return *XpRoadDataManager::Instance(); }
};

TEST_F(XpClaimTest, AClaimHandsOverTheRewardAndOnlyTheFlagFormInstallsTheUser) {
  enum class Form { Installing, NotInstalling, CardChoice };
  struct Case {
    const char* why;
    Form form;
    std::int32_t installedGems;  // a new player has 20; the level-1 reward gives 10
    bool currencyReported;
  };
  const Case cases[] = {
      {"without a card choice, installing the user", Form::Installing, 30, true},
      {"without a card choice, keeping the installed user", Form::NotInstalling, 20, true},
      {"with a card choice: no user installed, no currency report", Form::CardChoice, 20, false},
  };
  int run = 0;
  for (const auto& c : cases) {
    RestartWorld();
    flows.Clear();
    const Player p = SignIn("claim-" + std::to_string(run++));
    // The collection is emptied so that the size compared after the claim can only come from the
    // claim's answer.
    Cards().SetCardsData(std::vector<backend::CardData>{});
    // Kept as a callable so the second claim below repeats exactly the same form as the first.
    auto claim = [&] {
      switch (c.form) {
        case Form::Installing: return Road().ClaimXpReward("xp-reward-1", true);
        case Form::NotInstalling: return Road().ClaimXpReward("xp-reward-1", false);
        case Form::CardChoice: return Road().ClaimXpReward("xp-reward-1", "card-archer");
      }
      // The three cases above all return; this line only gives the lambda a result for a value
      // outside the enum.
      return Road().ClaimXpReward("xp-reward-1", true);
    };
    const auto result = Await(claim());
    ASSERT_EQ(result.status, ResultType::Success) << c.why << ": " << result.error.response;
    EXPECT_EQ(DataManagerBase::GetUserData()->gems, c.installedGems) << c.why;
    const auto actions = backend::SettingsDataManager::Instance()->GetUserActions();
    ASSERT_NE(actions, nullptr) << c.why << ": the action lists are handed over";
    EXPECT_EQ(*actions->playerXpRewardsClaimed, (std::vector<std::string>{"xp-reward-1"})) << c.why;
    EXPECT_EQ(Cards().GetCards()->size(), p.Login.cards->size()) << c.why << ": the answer's cards replace the collection";
    const auto cached = DataManagerBase::Cache().GetData<backend::RewardData>();
    ASSERT_NE(cached, nullptr) << c.why;
    EXPECT_EQ(cached->gems, 10) << c.why;
    // Asserted and not just expected, because the first element is read next.
    ASSERT_EQ(flows.currencies.size(), c.currencyReported ? 1u : 0u) << c.why;
    if (c.currencyReported) {
      const auto& flow = flows.currencies[0];
      EXPECT_EQ(flow.currency, "gems");
      EXPECT_EQ(flow.movement, "source");
      EXPECT_EQ(flow.context, "xp_road");
      EXPECT_EQ(flow.amount, 10);
      // The wallet is the balance after the reward, 20 + 10 = 30, even in the row where the
      // installed user still shows 20.
      EXPECT_EQ(flow.wallet, 30);
    }
    EXPECT_TRUE(flows.items.empty()) << c.why << ": a gems reward has no chest and no cards";

    // A second claim of the same reward is refused and changes nothing.
    const auto again = Await(claim());
    EXPECT_EQ(again.status, ResultType::Error) << c.why;
    // Compares the pointers, so a refused claim must leave the very same cached object and not an
    // equal copy.
    EXPECT_EQ(DataManagerBase::Cache().GetData<backend::RewardData>(), cached) << c.why;
    EXPECT_EQ(DataManagerBase::GetUserData()->gems, c.installedGems) << c.why;
  }
}

TEST_F(XpClaimTest, ACardRewardWithoutAChestReportsItsCardAsASource) {
  const Player p = SignIn("card-reward");
  WinMatches(p, 3);
  // Stores the user record again after the matches, so that the level check below reads the level
  // they led to.
  DataManagerBase::SetUserData(User(p), std::nullopt);
  ASSERT_GE(DataManagerBase::GetUserData()->playerLevel, 2);
  const auto result = Await(Road().ClaimXpReward("xp-reward-2", true));
  ASSERT_EQ(result.status, ResultType::Success) << result.error.response;
  ASSERT_EQ(flows.items.size(), 1u);
  const auto& item = flows.items[0];
  EXPECT_EQ(item.family, "card");
  EXPECT_EQ(item.movement, "source");
  EXPECT_EQ(item.context, "xp_road");
  EXPECT_EQ(item.amount, 1);
  EXPECT_FALSE(item.refId.empty());
  const auto barrack = Cards().GetCardDataByRefId("card-barrack");
  ASSERT_TRUE(barrack);
  EXPECT_EQ(barrack->amount, 2) << "the starter copy and the won one";
}

}  // namespace
}  // namespace backend_tests

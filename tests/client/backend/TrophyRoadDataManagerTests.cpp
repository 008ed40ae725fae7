/*
 * Checks what the trophy road manager derives from cached records and what a claim changes. The
 * first fixture puts hand-built roads, users and settings straight into the shared managers and
 * asks questions about them. The second joins a player on the test backend, claims rewards and
 * compares the recorded analytics flows with the caches afterwards. Since answers combine the
 * road, the user, the admin settings and the user actions, a test installs the ones it needs
 * before it asks, and takes one away to see the empty answer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/backend/CardsDataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/StagesData.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "tests/client/backend/RewardsFixture.h"

namespace backend_tests {
namespace {

using namespace backend;
using Ids = std::vector<std::string>;

// Fetches the instance at each call, so no test holds a reference across RestartWorld.
TrophyRoadDataManager& Road() { return *TrophyRoadDataManager::Instance(); }

// The requirement is an absolute trophy count, not an offset from the arena's lower bound: an
// arena starting at 400 has its steps at 400 and 500.
struct Step {
  std::int32_t requirement;
  Ids rewards;  // reward ids, in order
};
// Short form of an arena that MakeRoad expands into the backend's nested records. Steps are taken
// over in the order written; nothing here sorts them.
struct Arena {
  std::string id;
  std::int32_t min, max;
  std::vector<Step> steps;
};

// Fills each optional on the way down, even when there is nothing to put in it. An arena without
// steps thus gets an empty step list rather than an absent one, and a step written as {} gets an
// empty reward list.
std::shared_ptr<ArenasTrophyRoadData> MakeRoad(const std::vector<Arena>& arenas) {
  auto road = std::make_shared<ArenasTrophyRoadData>();
  // Set before the loop, so that MakeRoad({}) is a road with no arenas, a different state from
  // having no road at all.
  road->ArenaTrophyRoad.emplace();
  for (const auto& a : arenas) {
    ArenaTrophyRoadData entry;
    entry.Arena.emplace();
    entry.Arena->_Id = a.id;
    entry.Arena->MinTrophis = a.min;
    entry.Arena->MaxTrophis = a.max;
    entry.TrophyRoads.emplace();
    for (const auto& s : a.steps) {
      TrophyRoadData step;
      step.trophyRoad.emplace();
      step.trophyRoad->TrophyRequirement = s.requirement;
      step.Rewards.emplace();
      for (const auto& id : s.rewards) {
        TrophyRoadRewardData reward;
        reward._id = id;
        // One kind for all rewards, since the look-ups tested with these roads go by id and
        // position.
        reward.Type = "SoftCoin";
        step.Rewards->push_back(reward);
      }
      entry.TrophyRoads->push_back(step);
    }
    road->ArenaTrophyRoad->push_back(entry);
  }
  return road;
}

class TrophyRoadTest : public RewardsTest {
 protected:
  // An installed user at `trophies` in `arena`, and admin settings capping at 4000.
  void Stand(std::int32_t trophies, const std::string& arena = "arena-1") {
    UserData user;
    user._id = "u-road";
    user.token = "t";
    user.trophies = trophies;
    user.currentArena = arena;
    DataManagerBase::SetUserData(user, std::nullopt);
    // Settings already present are kept, so repeated calls in a loop replace the user alone.
    if (!SettingsDataManager::Instance()->GetAdminSettings()) {
      AdminSettingsData admin;
      admin.capTrophies = 4000;
      admin.coliseumId = "arena-colosseum";
      SettingsDataManager::Instance()->SetAdminSettings(admin);
    }
  }
  // Replaces the whole actions record instead of adding to it, so each case starts from its own
  // list. Claimed({}) leaves a present, empty list, which the manager treats differently from an
  // absent one.
  static void Claimed(const Ids& ids) {
    UserActionsData actions;
    actions.trophyRoadRewardsClaimed = ids;
    SettingsDataManager::Instance()->SetUserActions(actions);
  }
};

// The id comes from the user and the admin settings; the entry is then found by matching that id
// in the road. With none of them present the index still reads 0, so the index alone can't tell
// "no arena" from "the first arena".
TEST_F(TrophyRoadTest, TheCurrentArenaFollowsTheTrophyCapAndFallsBackToTheFirstEntry) {
  EXPECT_EQ(GetCurrentArenaId(), "") << "no user, no admin settings";
  EXPECT_EQ(Road().GetCurrentArenaTrophyRoad(), nullptr) << "no road";
  EXPECT_EQ(Road().GetCurrentArenaIndex(), 0);
  Road().SetTrophyRoadArenaData(MakeRoad({{"arena-1", 0, 399, {}}, {"arena-2", 400, 3999, {}}, {"arena-colosseum", 4000, 9999, {}}}));
  struct Case {
    std::int32_t trophies;
    const char* userArena;
    const char* id;
    std::int32_t index;
  };
  // Below the cap the arena recorded with the user decides, not the bounds: 10 trophies lie within
  // arena-1, yet the id stays arena-unknown. 3999 and 4000 are the two sides of the cap.
  const Case cases[] = {
      {500, "arena-2", "arena-2", 1},
      {3999, "arena-2", "arena-2", 1},
      {4000, "arena-2", "arena-colosseum", 2},  // at the cap the colosseum, whatever the user's arena
      {10, "arena-unknown", "arena-unknown", 0},  // an id the road lacks: its first entry
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trophies);
    Stand(c.trophies, c.userArena);
    EXPECT_EQ(GetCurrentArenaId(), c.id);
    const auto current = Road().GetCurrentArenaTrophyRoad();
    ASSERT_NE(current, nullptr);
    // Comparing addresses shows that the result points into the cached road and is no copy.
    EXPECT_EQ(current.get(), &(*Road().GetTrophyRoadData()->ArenaTrophyRoad)[static_cast<std::size_t>(c.index)])
        << "the cached entry itself";
    EXPECT_EQ(Road().GetCurrentArenaIndex(), c.index);
  }
  // The admin settings from the last Stand are still in place, so the missing user alone explains
  // the empty id.
  DataManagerBase::RemoveUserData();
  EXPECT_EQ(GetCurrentArenaId(), "") << "admin settings without a user";
  // With no arenas listed there is no first entry to fall back on, so the answer has to be null.
  Road().SetTrophyRoadArenaData(MakeRoad({}));
  EXPECT_EQ(Road().GetCurrentArenaTrophyRoad(), nullptr) << "a road without arenas";
}

// Both questions must settle on the same step. At 20 trophies the steps 10 and 20 are passed, so
// 30 is needed and the prize is the one holding r30.
TEST_F(TrophyRoadTest, TheNextTrophiesNeededAreTheFirstStepAboveElseTheFirstStep) {
  Road().SetTrophyRoadArenaData(MakeRoad({{"arena-1", 0, 399, {{10, {"r10"}}, {20, {"r20"}}, {30, {"r30"}}}},
                                          {"arena-bare", 400, 799, {}}}));
  struct Case {
    std::int32_t trophies;
    const char* arena;
    std::int32_t needed;
    const char* prize;  // the prize's first reward, "" for none
  };
  // At 35 none of 10, 20 and 30 lies above, so the search wraps to 10. The bare arena has no step
  // to wrap to and answers with its lower bound, 400, which is already below the 500 trophies
  // held.
  const Case cases[] = {
      {20, "arena-1", 30, "r30"},  // a step equal to the trophies is passed
      {35, "arena-1", 10, "r10"},  // past the last step: the first step again
      {9, "arena-1", 10, "r10"},
      {0, "arena-1", 10, "r10"},
      {500, "arena-bare", 400, ""},  // no steps: the arena's lower bound, and no prize
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.trophies) + " in " + c.arena);
    Stand(c.trophies, c.arena);
    EXPECT_EQ(Road().GetNextTrophiesNeededForReward(), c.needed);
    const auto prize = Road().GetCurrentTrophyRoadPrize();
    // A null prize reads as "", which lets the bare arena share the table. Taking front() is valid
    // because each step of this road has a reward.
    EXPECT_EQ(prize ? prize->Rewards->front()._id.value_or("") : "", c.prize);
  }
  // The road stays cached, so the 0 and the null below come from the missing user.
  DataManagerBase::RemoveUserData();
  EXPECT_EQ(Road().GetNextTrophiesNeededForReward(), 0) << "no user";
  EXPECT_EQ(Road().GetCurrentTrophyRoadPrize(), nullptr);
}

// The value is the share of the way from the lower to the upper bound: 125 between 100 and 200
// gives 25 / 100 = 0.25. The function is static and takes the arena by pointer, so it needs no
// road and no user.
TEST_F(TrophyRoadTest, ArenaProgressIsClampedBetweenTheBounds) {
  ArenaData arena;
  arena.MinTrophis = 100;
  arena.MaxTrophis = 200;
  struct Case {
    std::int32_t trophies;
    float value;
  };
  for (const Case& c : {Case{150, 0.5f}, Case{90, 0.0f}, Case{250, 1.0f}, Case{100, 0.0f}, Case{200, 1.0f}, Case{125, 0.25f}}) {
    EXPECT_FLOAT_EQ(TrophyRoadDataManager::GetArenaProgressionValue(&arena, c.trophies), c.value) << c.trophies;
  }
  // Equal bounds leave a span of 0 to divide by. The answer is 0 even though 150 lies above both,
  // so this rule comes before the clamp to 1.
  arena.MaxTrophis = 100;
  EXPECT_EQ(TrophyRoadDataManager::GetArenaProgressionValue(&arena, 150), 0.0f) << "equal bounds";
  EXPECT_EQ(TrophyRoadDataManager::GetArenaProgressionValue(nullptr, 150), 0.0f) << "no arena";
}

// The scan goes by trophies over the whole road and not by the user's current arena: Stand leaves
// the user in arena-1 even at 450, and the reward d of arena-2 is still listed.
TEST_F(TrophyRoadTest, ClaimableRewardsAreTheReachedUnclaimedFirstRewardsOfEveryArena) {
  // The step at 100 has no rewards and must be passed over rather than read; the step at 200 has
  // two, of which b alone counts.
  const auto road = MakeRoad({{"arena-1", 0, 399, {{0, {"a"}}, {100, {}}, {200, {"b", "b-second"}}, {300, {"c"}}}},
                              {"arena-2", 400, 799, {{400, {"d"}}, {500, {"e"}}}}});
  struct Case {
    const char* why;
    std::int32_t trophies;
    Ids claimed;
    Ids available;
  };
  // At 450 with b claimed, the steps up to 400 are reached, which leaves a, c and d; e at 500 is
  // still out of reach.
  const std::vector<Case> cases = {
      {"a step equal to the trophies is reached", 200, {}, {"a", "b"}},
      {"claimed ones are left out", 200, {"a"}, {"b"}},
      {"an earlier arena's unclaimed reward stays", 450, {"b"}, {"a", "c", "d"}},
      {"the second reward is never listed", 999, {"a", "b", "c", "d", "e"}, {}},
      {"a claimed second reward does not hide the first", 200, {"b-second"}, {"a", "b"}},
  };
  Road().SetTrophyRoadArenaData(road);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Stand(c.trophies);
    Claimed(c.claimed);
    // Starts filled to show that the call clears its argument rather than appending to it.
    Ids list = {"left over"};
    Road().GetTrophyRoadAvailableRewards(list);
    EXPECT_EQ(list, c.available);
    EXPECT_EQ(Road().HasTrophyRoadRewardsToClaim(), !c.available.empty());
    // Asking must not use anything up, so the same question gets the same answer.
    EXPECT_EQ(Road().HasTrophyRoadRewardsToClaim(), !c.available.empty()) << "asked twice";
  }

  // Each missing record leaves the list empty.
  const std::vector<std::pair<const char*, std::function<void()>>> missing = {
      {"no claimed list", [] { SettingsDataManager::Instance()->SetUserActions(UserActionsData{}); }},
      {"no user", [] { DataManagerBase::RemoveUserData(); }},
      {"no user actions", [] { DataManagerBase::Cache().RemoveData<UserActionsData>(); }},
  };
  // Each round first builds a state that would list every first reward, 999 trophies and nothing
  // claimed, and then takes one record away. The removal has to come last, since Stand and Claimed
  // would put the record back. A present but empty claimed list lets all rewards through, while an
  // absent one lets none through.
  for (const auto& [why, remove] : missing) {
    SCOPED_TRACE(why);
    Stand(999);
    Claimed({});
    remove();
    Ids list = {"left over"};
    Road().GetTrophyRoadAvailableRewards(list);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(Road().HasTrophyRoadRewardsToClaim());
  }
}

// Without a road the look-ups by id give null, and the list is emptied although the user and the
// actions are there.
TEST_F(TrophyRoadTest, LookUpsReadTheCachedRoadAndGiveNoneWithoutIt) {
  EXPECT_EQ(Road().GetArena("arena-1"), nullptr);
  EXPECT_EQ(Road().GetTrophyRoadReward("a"), nullptr);
  Stand(0);
  Ids list = {"left over"};
  Claimed({});
  Road().GetTrophyRoadAvailableRewards(list);
  EXPECT_TRUE(list.empty()) << "no road";

  Road().SetTrophyRoadArenaData(MakeRoad({{"arena-1", 0, 399, {{0, {"a", "a-second"}}}}, {"arena-2", 400, 799, {{400, {"d"}}}}}));
  const auto road = Road().GetTrophyRoadData();
  const auto arena = Road().GetArena("arena-2");
  ASSERT_NE(arena, nullptr);
  // The inner &* unwraps the optional to get the address of the arena stored in the road, so this
  // too checks identity and not equal content.
  EXPECT_EQ(arena.get(), &*(*road->ArenaTrophyRoad)[1].Arena);
  EXPECT_EQ(Road().GetArena("arena-3"), nullptr);
  const auto reward = Road().GetTrophyRoadReward("d");
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(reward.get(), &(*road->ArenaTrophyRoad)[1].TrophyRoads->front().Rewards->front());
  EXPECT_EQ(Road().GetTrophyRoadReward("a-second"), nullptr) << "only a step's first reward is found";
  // A null road must not displace the one in place; the shared pointer taken earlier proves it is
  // still the same object.
  Road().SetTrophyRoadArenaData(nullptr);
  EXPECT_EQ(Road().GetTrophyRoadData(), road) << "a null road is ignored";
}

TEST_F(TrophyRoadTest, TheScreensValuesLiveInTheSaveGame) {
  EXPECT_EQ(Road().GetTrophiesSinceLastOpenedMenu(), 0);
  EXPECT_EQ(Road().GetArenaSinceLastOpenedMenu(), std::nullopt);
  Road().SetTrophiesSinceLastOpenedMenu(321);
  Road().SetArenaSinceLastOpenedMenu(std::string("arena-2"));
  EXPECT_EQ(SaveGameManager::GetTrophiesSinceLastOpenedMainMenu(), 321);
  // The reads below must not be answered from values still held in memory, hence the restart and
  // the reset before them.
  RestartWorld();
  SaveGameManager::Reset();
  EXPECT_EQ(Road().GetTrophiesSinceLastOpenedMenu(), 321) << "read back from the file";
  EXPECT_EQ(Road().GetArenaSinceLastOpenedMenu(), "arena-2");
}

// Claims on the backend's road: arena-1 has a 100-gold reward and a card choice at 0 trophies
// and a silver chest at 300.
class TrophyClaimTest : public TrophyRoadTest {
 protected:
  // A new player with the road, the admin settings and the action lists loaded, as the log-in
  // leaves them.
  Player Join(const std::string& playerId) {
    // Qualified because this method hides the fixture's Join; an unqualified call would recurse
    // without end.
    const Player joined = TrophyRoadTest::Join(playerId);
    const auto fetched = Await(Road().GetArenaTrophyRoadAsync());
    // EXPECT is used since the function returns a value, and gtest's ASSERT macros work only in
    // functions returning void.
    EXPECT_EQ(fetched->GetStatus(), ResultType::Success);
    EXPECT_EQ(Road().GetTrophyRoadData()->ArenaTrophyRoad->size(), 3u);
    const auto admin = Await(SettingsDataManager::Instance()->GetAdminSettingsAsync());
    EXPECT_EQ(admin->GetStatus(), ResultType::Success);
    const auto actions = Await(SettingsDataManager::Instance()->GetUserActionsAsync());
    EXPECT_EQ(actions->GetStatus(), ResultType::Success);
    return joined;
  }
};

// Claiming with a chosen card refreshes the actions, the cards and the cached reward, but leaves
// the installed user alone.
TEST_F(TrophyClaimTest, ACardChoiceClaimReportsTheProgressionAndInstallsNoUser) {
  const auto p = Join("road-choice");
  const auto installed = DataManagerBase::GetUserData();
  const auto result = Await(Road().ClaimReward("trophy-reward-2", 2, "card-fireball"));
  ASSERT_EQ(result.status, ResultType::Success) << result.error.response;
  EXPECT_EQ(DataManagerBase::GetUserData(), installed) << "the installed record stays";
  ASSERT_EQ(flows.trophies.size(), 1u);
  // The event's own id is copied into the expected record, so it is the one field left unchecked.
  // The balances are those of the user installed before the claim.
  const TrophyProgression& t = flows.trophies[0];
  // A fresh player stands at 0 of arena-1's steps 0, 0 and 300.
  EXPECT_EQ(t, (TrophyProgression{t.id, "", 300, "card_choice", 2, 0, 0, 1, AnalyticsUtils::BalancesOf(*installed)}));
  EXPECT_EQ(flows.order, Ids{"trophy"}) << "no currency or item flows";
  const auto actions = SettingsDataManager::Instance()->GetUserActions();
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(*actions->trophyRoadRewardsClaimed, Ids{"trophy-reward-2"});
  const auto cards = CardsDataManager::Instance()->GetCardsData();
  ASSERT_NE(cards, nullptr);
  EXPECT_EQ(cards->cards->size(), result.rewardData->userCards->size());
  EXPECT_NE(DataManagerBase::Cache().GetData<RewardData>(), nullptr);
  // Two rewards sit at 0 trophies and one at 300. With the choice claimed and the player at 0,
  // trophy-reward-1 is what remains.
  Ids list;
  Road().GetTrophyRoadAvailableRewards(list);
  EXPECT_EQ(list, Ids{"trophy-reward-1"}) << "the claimable set shrinks with the actions";
}

// The reference follows the record handed in, not what is paid out: each case pays 100 gold, yet a
// HardCoin record gives gems_reward and no record gives an empty reference.
TEST_F(TrophyClaimTest, AClaimWithoutChoiceNamesItsReferenceByTheRewardsKind) {
  struct Case {
    const char* why;
    std::optional<std::string> type;  // the reward record passed, by its Type; none when absent
    bool updateUser;
    const char* refId;
  };
  const Case cases[] = {
      {"a gold reward", "SoftCoin", true, "coins_reward"},
      {"any other kind", "HardCoin", true, "gems_reward"},
      {"no reward record", std::nullopt, true, ""},
      {"without installing", "SoftCoin", false, "coins_reward"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A new player per case, because the previous one has already claimed trophy-reward-1.
    Join("road-plain-" + std::to_string(n++));
    const auto installed = DataManagerBase::GetUserData();
    TrophyRoadRewardData record;
    record.Type = c.type;
    // Cleared after joining, so the counts below cover the claim alone.
    flows.Clear();
    const auto result = Await(Road().ClaimReward("trophy-reward-1", c.updateUser, c.type ? &record : nullptr));
    ASSERT_EQ(result.status, ResultType::Success) << result.error.response;
    ASSERT_EQ(flows.currencies.size(), 1u);
    const CurrencyFlow& gold = flows.currencies[0];
    EXPECT_EQ(gold.refId, c.refId);
    EXPECT_EQ(gold.context, "trophy_road");
    EXPECT_EQ(gold.movement, "source");
    EXPECT_EQ(gold.amount, 100);
    // The reported wallet is the balance after the claim even when the user isn't installed. Just
    // the installed record depends on updateUser; the actions, cards and cached reward are updated
    // either way.
    EXPECT_EQ(gold.wallet, installed->gold + 100);
    EXPECT_EQ(DataManagerBase::GetUserData()->gold, installed->gold + (c.updateUser ? 100 : 0));
    EXPECT_EQ(*SettingsDataManager::Instance()->GetUserActions()->trophyRoadRewardsClaimed, Ids{"trophy-reward-1"});
    EXPECT_NE(CardsDataManager::Instance()->GetCardsData(), nullptr);
    EXPECT_EQ(DataManagerBase::Cache().GetData<RewardData>()->gold, 100);
  }
}

TEST_F(TrophyClaimTest, AChestRewardIsReportedAsAChestOfTheTrophyRoad) {
  const auto p = Join("road-chest");
  // Ten won matches: 300 trophies reach the silver chest.
  WinMatches(p, 10, 0);
  // The claimable list goes by the installed user's trophies, so the record has to be installed
  // again after the wins.
  DataManagerBase::SetUserData(User(p), std::nullopt);
  ASSERT_EQ(DataManagerBase::GetUserData()->trophies, 300);
  Ids list;
  Road().GetTrophyRoadAvailableRewards(list);
  ASSERT_EQ(list, (Ids{"trophy-reward-1", "trophy-reward-2", "trophy-reward-3"}));
  flows.Clear();
  const auto result = Await(Road().ClaimReward("trophy-reward-3", true, nullptr));
  ASSERT_EQ(result.status, ResultType::Success) << result.error.response;
  const RewardData& reward = *result.rewardData;
  ASSERT_TRUE(reward.chest);
  const std::string refId = *reward.chest->ref_id;
  // The chest goes out first, then one entry per card reward, then the opening, and the coins
  // last. The card count is taken from the answer: two card rewards would make 1 + 2 + 2 = 5
  // entries.
  Ids order = {"item:chest:sink"};
  order.insert(order.end(), reward.cardRewards->size(), "item:card:source");
  order.insert(order.end(), {"open", "currency:coins:source"});
  EXPECT_EQ(flows.order, order);
  EXPECT_EQ(flows.items[0].context, "trophy_road");
  EXPECT_EQ(flows.opens[0], (EventChestOpen{"trophy_road_chest", "chest-silver", "silver", refId, ""}));
  // The coins carry the chest's own ref_id instead of the coins_reward of a plain claim, which
  // ties them to the opening.
  EXPECT_EQ(flows.currencies[0].refId, refId);
  EXPECT_EQ(flows.currencies[0].context, "trophy_road");
  EXPECT_EQ(DataManagerBase::GetUserData()->gold, reward.user->gold);
}

// One refusal is for too few trophies, the other for a card outside the choice; neither may leave
// a trace in the flows or the caches.
TEST_F(TrophyClaimTest, ARefusedClaimChangesNothing) {
  Join("road-refused");
  const auto installed = DataManagerBase::GetUserData();
  const auto chest = Await(Road().ClaimReward("trophy-reward-3", true, nullptr));
  EXPECT_EQ(chest.status, ResultType::Error) << "300 trophies needed";
  const auto choice = Await(Road().ClaimReward("trophy-reward-2", 2, "card-not-offered"));
  EXPECT_EQ(choice.status, ResultType::Error);
  EXPECT_EQ(choice.error.context, RoutesUrl::URL_CLAIM_TROPHY_REWARD);
  EXPECT_TRUE(flows.Silent());
  EXPECT_EQ(DataManagerBase::GetUserData(), installed);
  // Joining stores neither a reward nor cards, so null here and below shows that the refused
  // claims stored none.
  EXPECT_EQ(DataManagerBase::Cache().GetData<RewardData>(), nullptr);
  EXPECT_TRUE(SettingsDataManager::Instance()->GetUserActions()->trophyRoadRewardsClaimed->empty());
  EXPECT_EQ(CardsDataManager::Instance()->GetCardsData(), nullptr);

  // The route may fail only from here on, since Join needs it to load the road that must survive.
  server->FailRoute(RoutesUrl::URL_TROPHY_ROAD_UI, 500);
  const auto road = Road().GetTrophyRoadData();
  EXPECT_EQ(Await(Road().GetArenaTrophyRoadAsync())->GetStatus(), ResultType::Error);
  EXPECT_EQ(Road().GetTrophyRoadData(), road) << "the cached road stays";
}

// This list comes from a request of its own and is cached as a separate record beside the user
// actions. The claim before it gives the fetch something to return.
TEST_F(TrophyClaimTest, TheClaimedRewardsFetchStoresThem) {
  Join("road-claimed");
  ASSERT_EQ(Await(Road().ClaimReward("trophy-reward-1", true, nullptr)).status, ResultType::Success);
  const auto fetched = Await(Road().GetTrophyClaimedRewardsAsync());
  ASSERT_EQ(fetched->GetStatus(), ResultType::Success);
  const auto claimed = DataManagerBase::Cache().GetData<TrophyClaimedRewardsData>();
  ASSERT_NE(claimed, nullptr);
  ASSERT_EQ(claimed->reward->size(), 1u);
  EXPECT_EQ(claimed->reward->front()._id, "trophy-reward-1");
}

}  // namespace
}  // namespace backend_tests

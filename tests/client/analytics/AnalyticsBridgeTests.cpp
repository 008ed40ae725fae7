/*
 * Tests the static AnalyticsBridge by installing recording services behind it and comparing what
 * arrives with what was sent. Journal notes just the names of operations, Flows keeps the ids and
 * values of a few of them, and Lines turns log calls into text. The bridge holds one installed
 * service at a time as shared state, so each test installs its own and the fixture uninstalls it
 * afterwards. Other tests put an AnalyticsService composite in between, to check that calls and
 * exceptions pass through it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "client/analytics/AnalyticsBridge.h"
#include "client/analytics/AnalyticsService.h"
#include "client/backend/Analytics.h"
#include "client/backend/DataManagerUtils.h"

namespace {

using namespace client;

// Writes the name of every contract operation it receives.
class Journal : public client::IAnalyticsService {
 public:
  // Names in order of arrival; the test clears the list before the call it measures.
  std::vector<std::string> ops;
  bool IsInitialized() override {
    ops.push_back("IsInitialized");
    return true;
  }
  void InitAnalytics() override { ops.push_back("InitAnalytics"); }
  void StartAnalytics(std::int32_t, std::int32_t) override { ops.push_back("StartAnalytics"); }
  void SetUserId(const std::string&) override { ops.push_back("SetUserId"); }
  void SetLanguage(const std::string&) override { ops.push_back("SetLanguage"); }
  // The parameter type needs its namespace because inside this class the plain name means the
  // method. The same holds for the other events whose method and type share a name, while
  // EventMatchEnd and EventOpenPopUp have no such clash.
  void EventAppOpen(const client::EventAppOpen&) override { ops.push_back("EventAppOpen"); }
  void EventAppClose(std::int32_t, std::int32_t, std::int32_t) override { ops.push_back("EventAppClose"); }
  void EventFinishStage(const EventMatchEnd&) override { ops.push_back("EventFinishStage"); }
  void EventFinishWave(const client::EventFinishWave&) override { ops.push_back("EventFinishWave"); }
  void EventFirstRun() override { ops.push_back("EventFirstRun"); }
  void EventStageDraw(const std::string&) override { ops.push_back("EventStageDraw"); }
  void EventStartStage(const std::string&, const std::string&, const std::string&, const std::string&, bool, float, std::int32_t, std::int32_t, const std::vector<std::string>&) override { ops.push_back("EventStartStage"); }
  void EventQuitStage(const std::string&, const std::string&, const std::string&) override { ops.push_back("EventQuitStage"); }
  void EventReconnectStage(const std::string&, const std::string&, const std::string&) override { ops.push_back("EventReconnectStage"); }
  void EventEquippedPower(const std::string&, const std::string&, const std::string&, std::int32_t, const std::string&, std::int32_t, bool) override { ops.push_back("EventEquippedPower"); }
  void EventEquippedTower(const std::string&, const std::string&, const std::string&, std::int32_t, const std::string&, std::int32_t, bool) override { ops.push_back("EventEquippedTower"); }
  void EventEquippedHero(const std::string&, const std::string&, const std::string&, std::int32_t, const std::string&, bool) override { ops.push_back("EventEquippedHero"); }
  void EventSelectedModifier(const std::string&, const std::string&, std::int32_t, const std::string&) override { ops.push_back("EventSelectedModifier"); }
  void EventSpendGoldInTower(std::int32_t) override { ops.push_back("EventSpendGoldInTower"); }
  void EventSpendGoldInAttackPower(std::int32_t) override { ops.push_back("EventSpendGoldInAttackPower"); }
  void EventTowerUpgraded() override { ops.push_back("EventTowerUpgraded"); }
  void EventTowerSkillBought() override { ops.push_back("EventTowerSkillBought"); }
  void EventAttackPowerCast() override { ops.push_back("EventAttackPowerCast"); }
  void EventFTUE(const std::string&) override { ops.push_back("EventFTUE"); }
  void EventFTUECompleted() override { ops.push_back("EventFTUECompleted"); }
  void EventDeckTutorial(std::int32_t) override { ops.push_back("EventDeckTutorial"); }
  void EventFinishStageCard(const std::string&, bool, std::int32_t, std::int32_t, std::int32_t) override { ops.push_back("EventFinishStageCard"); }
  void EventFinishStageModifier(const std::string&, bool) override { ops.push_back("EventFinishStageModifier"); }
  void EventOnTenMatchesGoal() override { ops.push_back("EventOnTenMatchesGoal"); }
  void EventBuildTower(const std::string&, const std::string&, std::int32_t, std::int32_t) override { ops.push_back("EventBuildTower"); }
  void EventUseSpell(const std::string&, const std::string&, std::int32_t, std::int32_t) override { ops.push_back("EventUseSpell"); }
  void LogException(const AnalyticsException&) override { ops.push_back("LogException"); }
  void LogError(const std::string&) override { ops.push_back("LogError"); }
  void Log(const std::string&) override { ops.push_back("Log"); }
  void LogNetworkRequest(const std::string&, const std::string&, std::int64_t, std::int64_t, std::uint64_t) override { ops.push_back("LogNetworkRequest"); }
  void EventXpEarned(const std::string&, std::int32_t, std::int32_t, std::int32_t, const std::string&, std::int32_t, const std::string&, const AnalyticsBalances&) override { ops.push_back("EventXpEarned"); }
  void EventTrophyProgression(const std::string&, std::int32_t, const std::string&, std::int32_t, std::int32_t, std::int32_t, const std::string&, std::int32_t, const AnalyticsBalances&) override { ops.push_back("EventTrophyProgression"); }
  void EventItemFlow(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&, std::int32_t, const std::string&, const std::string&, const AnalyticsBalances&) override { ops.push_back("EventItemFlow"); }
  void EventItemUpgrade(const std::string&, const std::string&, std::int32_t, std::int32_t, std::int32_t) override { ops.push_back("EventItemUpgrade"); }
  void EventCurrencyFlow(const std::string&, const std::string&, const std::string&, std::int32_t, std::int32_t, const std::string&, const std::string&, const AnalyticsBalances&) override { ops.push_back("EventCurrencyFlow"); }
  void EventLeaderboard(const std::string&, std::int32_t, std::int32_t, std::int32_t, const std::string&) override { ops.push_back("EventLeaderboard"); }
  void EventOpenPopup(const EventOpenPopUp&) override { ops.push_back("EventOpenPopup"); }
  void EventChestOpen(const client::EventChestOpen&) override { ops.push_back("EventChestOpen"); }
  void SetConsent(const ConsentMode&) override { ops.push_back("SetConsent"); }
  void EventSceneOpen(const std::string&) override { ops.push_back("EventSceneOpen"); }
  void EventInAppPurchase(const client::EventInAppPurchase&) override { ops.push_back("EventInAppPurchase"); }
  void EventSendOpinion(const std::string&) override { ops.push_back("EventSendOpinion"); }
  void EventMetagameTutorial(const client::EventMetagameTutorial&) override { ops.push_back("EventMetagameTutorial"); }
  void EventMissions(const client::EventMissions&) override { ops.push_back("EventMissions"); }
  void EventMissionsClaimed(const client::EventMissionsClaimed&) override { ops.push_back("EventMissionsClaimed"); }
  void EventMissionsRewardsClaimed(const client::EventMissionsRewardsClaimed&) override { ops.push_back("EventMissionsRewardsClaimed"); }
  void EventUaTracker(const client::EventUaTracker&) override { ops.push_back("EventUaTracker"); }
};

// The flow-carrying operations with what they carried.
class Flows final : public client::EmptyAnalyticsService {
 public:
  // One recorded movement, brought to a common shape, since the operations carry the generated id
  // and the caller's reference in different parameters.
  struct Flow {
    std::string op, flowId, callerRef;
  };
  std::vector<Flow> flows;
  // One row per call: open time, win rate, games played.
  std::vector<std::vector<std::int32_t>> appClose;
  // Copies, so a test can inspect them after the call has returned.
  std::vector<client::EventInAppPurchase> purchases;
  void EventItemFlow(const std::string& refId, const std::string&, const std::string&, const std::string&,
                     const std::string&, std::int32_t, const std::string&, const std::string& itemId,
                     const client::AnalyticsBalances&) override {
    // For items and currencies the generated id arrives as refId, and the caller's own reference
    // comes in the last string parameter.
    flows.push_back({"item", refId, itemId});
  }
  void EventCurrencyFlow(const std::string& refId, const std::string&, const std::string&, std::int32_t, std::int32_t,
                         const std::string&, const std::string& currencyId, const client::AnalyticsBalances&) override {
    flows.push_back({"currency", refId, currencyId});
  }
  void EventXpEarned(const std::string& refId, std::int32_t, std::int32_t, std::int32_t, const std::string&, std::int32_t,
                     const std::string& xpId, const client::AnalyticsBalances&) override {
    // For experience and trophies the two places are swapped: refId is the caller's reference and
    // the last string parameter holds the generated id.
    flows.push_back({"xp", xpId, refId});
  }
  void EventTrophyProgression(const std::string& refId, std::int32_t, const std::string&, std::int32_t, std::int32_t,
                              std::int32_t, const std::string& trophyId, std::int32_t,
                              const client::AnalyticsBalances&) override {
    flows.push_back({"trophy", trophyId, refId});
  }
  void EventAppClose(std::int32_t openTime, std::int32_t winrate, std::int32_t gamesPlayed) override {
    appClose.push_back({openTime, winrate, gamesPlayed});
  }
  void EventInAppPurchase(const client::EventInAppPurchase& event) override { purchases.push_back(event); }
};

class AnalyticsBridgeTest : public ::testing::Test {
 protected:
  // The installed services are locals of the test bodies and are gone by now. Uninstalling keeps
  // the next test from calling through a stale pointer, and it also happens when an ASSERT ends a
  // test early.
  void TearDown() override { AnalyticsBridge::Install(nullptr); }
};

// Accepts exactly 36 characters: lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12,
// joined by hyphens. Upper-case digits or surrounding braces don't match. The pattern is static,
// so it is compiled only once.
bool IsGuid(const std::string& text) {
  static const std::regex guid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
  return std::regex_match(text, guid);
}

// Runs each bridge call twice, first with no service and then with the journal, and expects the
// journal to hold exactly one name, the one in the table.
TEST_F(AnalyticsBridgeTest, EveryOperationReachesItsContractOperationOnceAndNothingWithoutAService) {
  // Pairs a bridge call with the service operation it must reach. The names often differ, for
  // example AppOpenLog arrives as EventAppOpen, so the mapping is written out. The argument values
  // are arbitrary here because Journal ignores them.
  const std::vector<std::pair<std::function<void()>, const char*>> calls = {
      {[] { AnalyticsBridge::IsInitialized(); }, "IsInitialized"},
      {[] { AnalyticsBridge::InitAnalyticsService(); }, "InitAnalytics"},
      {[] { AnalyticsBridge::StartAnalyticsService(1, 2); }, "StartAnalytics"},
      {[] { AnalyticsBridge::SetUserId("u"); }, "SetUserId"},
      {[] { AnalyticsBridge::SetLanguage("en"); }, "SetLanguage"},
      {[] { AnalyticsBridge::AppOpenLog({}); }, "EventAppOpen"},
      {[] { AnalyticsBridge::AppCloseLog(1, 1, 1); }, "EventAppClose"},
      {[] { AnalyticsBridge::FirstRunLog(); }, "EventFirstRun"},
      {[] { AnalyticsBridge::EventLeaderboard("l", 1, 2, 3, "r"); }, "EventLeaderboard"},
      {[] { AnalyticsBridge::TrophyProgressionLog("r", 1, "trophies", 0, 3, 4, 5, {}); }, "EventTrophyProgression"},
      {[] { AnalyticsBridge::FinishStageLog({}); }, "EventFinishStage"},
      {[] { AnalyticsBridge::FinishWaveLog({}); }, "EventFinishWave"},
      {[] { AnalyticsBridge::StageDrawLog("m"); }, "EventStageDraw"},
      {[] { AnalyticsBridge::QuitStageLog("m", "t", "s"); }, "EventQuitStage"},
      {[] { AnalyticsBridge::ReconnectStageLog("m", "t", "s"); }, "EventReconnectStage"},
      {[] { AnalyticsBridge::StartStageLog("m", "t", "s", "w", true, 1.5f, 1, 2, {"a"}); }, "EventStartStage"},
      {[] { AnalyticsBridge::EquippedPowerLog("equipped", "t", "s", 1, "n", 0, true); }, "EventEquippedPower"},
      {[] { AnalyticsBridge::EquippedTowerLog("equipped", "t", "s", 1, "n", 0, true); }, "EventEquippedTower"},
      {[] { AnalyticsBridge::EquippedHeroLog("equipped", "t", "s", 1, "n", true); }, "EventEquippedHero"},
      {[] { AnalyticsBridge::SelectedModifierLog("t", "s", 1, "n"); }, "EventSelectedModifier"},
      {[] { AnalyticsBridge::SpendGoldInTowerLog(5); }, "EventSpendGoldInTower"},
      {[] { AnalyticsBridge::SpendGoldInAttackPowerLog(5); }, "EventSpendGoldInAttackPower"},
      {[] { AnalyticsBridge::TowerUpgradedLog(); }, "EventTowerUpgraded"},
      {[] { AnalyticsBridge::TowerSkillBoughtLog(); }, "EventTowerSkillBought"},
      {[] { AnalyticsBridge::AttackPowerCastLog(); }, "EventAttackPowerCast"},
      {[] { AnalyticsBridge::EventFTUE("step"); }, "EventFTUE"},
      {[] { AnalyticsBridge::EventFTUECompleted(); }, "EventFTUECompleted"},
      {[] { AnalyticsBridge::EventInAppPurchase({}); }, "EventInAppPurchase"},
      {[] { AnalyticsBridge::EventDeckTutorial(3); }, "EventDeckTutorial"},
      {[] { AnalyticsBridge::LogException(std::runtime_error("x")); }, "LogException"},
      {[] { AnalyticsBridge::LogError("e"); }, "LogError"},
      {[] { AnalyticsBridge::Log("l"); }, "Log"},
      {[] { AnalyticsBridge::LogNetworkRequest("u", "GET", 1, 200, 3); }, "LogNetworkRequest"},
      {[] { AnalyticsBridge::FinishStageCardLog("c", true, 1, 2, 3); }, "EventFinishStageCard"},
      {[] { AnalyticsBridge::FinishStageModifierLog("m", false); }, "EventFinishStageModifier"},
      {[] { AnalyticsBridge::OnTenMatchesGoalLog(); }, "EventOnTenMatchesGoal"},
      {[] { AnalyticsBridge::BuildTowerLog("c", "s", 1, 2); }, "EventBuildTower"},
      {[] { AnalyticsBridge::UseSpellLog("c", "s", 1, 2); }, "EventUseSpell"},
      {[] { AnalyticsBridge::EventSceneOpen("StartScene"); }, "EventSceneOpen"},
      {[] { AnalyticsBridge::EarnXpLog("c", 1, 2, 3, "ctx", 4, {}); }, "EventXpEarned"},
      {[] { AnalyticsBridge::ItemFlowLog("r", "source", "f", "s", "n", 1, "ctx", {}); }, "EventItemFlow"},
      {[] { AnalyticsBridge::ItemUpgradeLog("card", "n", 2, 3, 4); }, "EventItemUpgrade"},
      {[] { AnalyticsBridge::CurrencyFlowLog("r", "sink", "gems", 1, 2, "ctx", {}); }, "EventCurrencyFlow"},
      {[] { AnalyticsBridge::SetConsent({}); }, "SetConsent"},
      {[] { AnalyticsBridge::SendOpinionLog("ok"); }, "EventSendOpinion"},
      {[] { AnalyticsBridge::PopUpOpenLog({}); }, "EventOpenPopup"},
      {[] { AnalyticsBridge::ChestOpenLog({}); }, "EventChestOpen"},
      {[] { AnalyticsBridge::MetagameTutorialLog({}); }, "EventMetagameTutorial"},
      {[] { AnalyticsBridge::MissionsLog({}); }, "EventMissions"},
      {[] { AnalyticsBridge::MissionsClaimedLog({}); }, "EventMissionsClaimed"},
      {[] { AnalyticsBridge::MissionsRewardsClaimedLog({}); }, "EventMissionsRewardsClaimed"},
      {[] { AnalyticsBridge::UaTrackerLog({}); }, "EventUaTracker"},
  };
  // One row for each of the 52 operations Journal overrides. The fixed count makes a dropped row
  // fail the test; a new operation needs an override, a row and a new count.
  EXPECT_EQ(calls.size(), 52u);
  Journal journal;
  for (const auto& [call, op] : calls) {
    // Uninstalls the journal left by the previous row, so the next call really runs without a
    // service.
    AnalyticsBridge::Install(nullptr);
    call();  // no service: nothing, and no failure
    AnalyticsBridge::Install(&journal);
    // Cleared after installing, so the comparison covers only what the call itself sends.
    journal.ops.clear();
    call();
    // Comparing the whole list catches a missing call, a wrong one, a repeated one and an
    // additional one alike.
    EXPECT_EQ(journal.ops, std::vector<std::string>{op}) << op;
  }
  AnalyticsBridge::Install(nullptr);
  // With nothing installed the bridge itself answers, and the expected answer is true. Journal
  // also returns true, so uninstalling first is what makes this check meaningful.
  EXPECT_TRUE(AnalyticsBridge::IsInitialized());
}

// Sends the same four movements twice and checks that the generated ids differ between the rounds
// while the caller's references stay the same.
TEST_F(AnalyticsBridgeTest, EachMovementGetsAFlowIdOfItsOwnBesideTheCallersReference) {
  Flows flows;
  AnalyticsBridge::Install(&flows);
  // Identical arguments in both rounds, so an id derived from them alone would repeat and fail the
  // test.
  for (int i = 0; i < 2; ++i) {
    AnalyticsBridge::ItemFlowLog("chest-ref", "source", "chest", "gold", "Gold", 1, "ctx", {});
    AnalyticsBridge::CurrencyFlowLog("match-1", "source", "coins", 5, 10, "match", {});
    AnalyticsBridge::EarnXpLog("archer", 1, 2, 3, "card_upgrade_2", 4, {});
    AnalyticsBridge::TrophyProgressionLog("match-1", 1, "trophies", 0, 3, 4, 5, {});
  }
  // Two rounds of four movements. An ASSERT is needed, because the loop below indexes up to 7 and
  // must not run on a shorter list.
  ASSERT_EQ(flows.flows.size(), 8u);
  // In the order of the calls above. For experience the reference is the first argument, the card,
  // and not the context string.
  const char* refs[] = {"chest-ref", "match-1", "archer", "match-1"};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& first = flows.flows[i];
    // The same movement from the second round, four places on: entry 1 is compared with entry 5,
    // both currency flows.
    const auto& second = flows.flows[i + 4];
    EXPECT_TRUE(IsGuid(first.flowId)) << first.op << " " << first.flowId;
    EXPECT_TRUE(IsGuid(second.flowId)) << second.op;
    // Compares only the two ids of the same kind of movement; ids of different kinds are not
    // compared with each other.
    EXPECT_NE(first.flowId, second.flowId) << first.op;
    EXPECT_EQ(first.callerRef, refs[i]) << first.op;
    EXPECT_EQ(second.callerRef, refs[i]) << second.op;
  }
}

// The bridge takes wins and defeats and the service receives a percentage and a total, so this
// test covers the conversion in between.
TEST_F(AnalyticsBridgeTest, AppCloseReportsTheWinRateAndGamesCutTowardZero) {
  // The first three fields go into the call; the last two are what the service must receive.
  struct Case {
    std::int32_t openTime;
    float wins, defeats;
    std::int32_t winRate, games;
  };
  // 3 wins and 1 defeat give 3 / 4 = 75 % of 4 games; 1 and 2 give 33.3 %, cut to 33, of 3 games.
  // The first row has no games at all, where the division would be 0 / 0, and must report 0.
  const Case cases[] = {{120, 0, 0, 0, 0}, {5, 3, 1, 75, 4}, {7, 1, 2, 33, 3}, {9, 0, 4, 0, 4}, {9, 2, 0, 100, 2}};
  for (const auto& c : cases) {
    // A new recorder for each row, so exactly one report is expected. Installing it also replaces
    // the previous row's recorder, which no longer exists.
    Flows flows;
    AnalyticsBridge::Install(&flows);
    AnalyticsBridge::AppCloseLog(c.openTime, c.wins, c.defeats);
    // The outer braces are the list of calls and the inner ones the single row, so a second report
    // would fail too.
    EXPECT_EQ(flows.appClose, (std::vector<std::vector<std::int32_t>>{{c.openTime, c.winRate, c.games}}))
        << c.wins << "/" << c.defeats;
  }
}

// Both receipt fields must reach the service empty, while the fields that identify and price the
// purchase arrive unchanged.
TEST_F(AnalyticsBridgeTest, APurchaseReportCarriesNoReceipt) {
  Flows flows;
  AnalyticsBridge::Install(&flows);
  client::EventInAppPurchase purchase;
  purchase.inAppPurchaseEventId = "popup-1";
  purchase.purchaseValue = 4.99;
  purchase.productId = "gems_small";
  // Both receipts are filled in, otherwise the checks for empty fields below would pass without
  // the bridge doing anything.
  purchase.receipt = "{\"Payload\":\"secret-receipt\"}";
  purchase.signedReceipt = "signed-secret";
  purchase.transactionId = "GPA.1";
  AnalyticsBridge::EventInAppPurchase(purchase);
  // Guards the access to the first element below.
  ASSERT_EQ(flows.purchases.size(), 1u);
  const auto& sent = flows.purchases[0];
  EXPECT_EQ(sent.receipt, "");
  EXPECT_EQ(sent.signedReceipt, "");
  EXPECT_EQ(sent.inAppPurchaseEventId, "popup-1");
  // An exact comparison of doubles is fine here, because the value is only passed along and not
  // calculated.
  EXPECT_EQ(sent.purchaseValue, 4.99);
  EXPECT_EQ(sent.productId, "gems_small");
  EXPECT_EQ(sent.transactionId, "GPA.1");
}

// An exception thrown by a provider must travel through the composite and the bridge to the
// caller; swallowing it at either level fails this test.
TEST_F(AnalyticsBridgeTest, AProviderFailureReachesTheReporter) {
  // Fails only in Log; the other operations keep the behaviour of EmptyAnalyticsService.
  class Refusing final : public client::EmptyAnalyticsService {
   public:
    void Log(const std::string&) override { throw std::runtime_error("down"); }
  };
  Refusing refusing;
  client::AnalyticsService composite;
  // The composite calls the object that was added, so the provider must outlive it. Declaring the
  // provider first ensures this, as locals are destroyed in reverse order.
  composite.Add(refusing);
  AnalyticsBridge::Install(&composite);
  // The type is checked as well, so wrapping the exception in an unrelated type would fail.
  EXPECT_THROW(AnalyticsBridge::Log("App quit"), std::runtime_error);
}

}  // namespace

namespace {

// What the providers hear of a failed web call, as the backend layer reports it directly.
class Lines final : public client::EmptyAnalyticsService {
 public:
  // One list for the four operations, so their relative order is checked together with their text.
  std::vector<std::string> all;
  void Log(const std::string& msg) override { all.push_back("log " + msg); }
  void LogError(const std::string& error) override { all.push_back("error " + error); }
  void LogException(const client::AnalyticsException& exception) override {
    // Only the message is kept, which by then already contains the context.
    all.push_back("exception " + exception.message);
  }
  void LogNetworkRequest(const std::string& url, const std::string& method, std::int64_t, std::int64_t responseCode,
                         std::uint64_t) override {
    // The duration and the last number are left out, so the test makes no claim about them.
    all.push_back("request " + method + " " + url + " " + std::to_string(responseCode));
  }
};

// Uses the fixture from the first unnamed namespace, which is the same namespace throughout one
// translation unit. Here the calls enter through the backend layer instead of the client's bridge,
// yet must reach the service installed on that bridge.
TEST_F(AnalyticsBridgeTest, AWebLayerFailureReachesEveryProvider) {
  Lines first, second;
  client::AnalyticsService composite;
  composite.Add(first);
  // Two providers, to show that the composite passes a call on to both and doesn't stop after the
  // first.
  composite.Add(second);
  AnalyticsBridge::Install(&composite);
  // The error data holds a message and a context, which arrive joined in one string.
  backend::DataManagerUtils::LogException(backend::ErrorData("Deserialize Error", "logic/open-chest"));
  // Log puts "Error: " in front, which LogException does not. The message ends in a space, so the
  // expected text has two spaces before the bracket.
  backend::DataManagerUtils::Log(backend::ErrorData("HTTP/1.1 500 ", "user/login"));
  // 500 is the response code, the only one of the three numbers that Lines records.
  backend::AnalyticsBridge::LogNetworkRequest("https://api.example/user", "POST", 12, 500, 0);
  const std::vector<std::string> expected = {"exception Deserialize Error (CONTEXT: 'logic/open-chest')",
                                             "log Error: HTTP/1.1 500  (CONTEXT: 'user/login')",
                                             "request POST https://api.example/user 500"};
  // Both providers must have the same lines in the order of the three calls; comparing whole lists
  // also rules out duplicates.
  EXPECT_EQ(first.all, expected);
  EXPECT_EQ(second.all, expected);
}

}  // namespace

/*
 * Tests the game's analytics provider from its calls down to the JSON a collector receives. A call
 * on the service fills an event, which passes through the main-thread runner and the library's
 * queue and is posted on a tick; Flush drives that path by hand and Of reads the result back. The
 * collector keeps all bodies of a test, so checks compare with an earlier count or look at the
 * last event. User data, saved games, the library instance and the main-thread poster are global,
 * and the fixture sets them up and clears them around each test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "client/analytics/telvarn/TelvarnService.h"
#include "client/analytics/telvarn/TelvarnPauseRelay.h"
#include "client/analytics/publisher/TelvarnEvent.h"
#include "client/backend/DataManager.h"
#include "client/backend/SaveGameManager.h"
#include "tests/client/analytics/publisher/CollectorFixture.h"
#include "tests/platform/engine/EngineFixture.h"

namespace client {
namespace {

using telvarn::testing::Collector;
using telvarn::testing::FreshFolder;
using telvarn::testing::Library;
using Events = std::vector<nlohmann::json>;

// The provider over a real library that posts to the in-process collector; the library's timer,
// clock and main thread are driven by hand.
class TelvarnServiceTest : public enginetest::EngineFixture {
 protected:
  // The order matters. The collector takes the production keys so that it checks posts against the
  // same ones the provider uses, and the library must exist and be installed as the instance
  // before the service is built on a plain pointer to it.
  TelvarnServiceTest() : folder(FreshFolder("provider")) {
    engine.GetDevice().persistentDataPath = folder.string();
    backend::SaveGameManager::Reset();
    const auto production = telvarn::EnvironmentsDefinition::GetEnvironmentProperties("production");
    collector.apiKey = production->ApiKey;
    collector.hmacKey = production->HmacKey;
    lib = std::make_unique<Library>(folder, collector.IngestAddress());
    telvarn::ITelvarn::SetInstance(lib->telvarn.get());
    telvarn::TelvarnEvent::SetMainThreadPoster(lib->main.Poster());
    SetUser(3, 1, 0);
    service = std::make_unique<TelvarnService>(lib->telvarn.get());
  }
  // The service goes first because it holds a plain pointer to the library. The global poster and
  // instance are cleared before lib is destroyed, so nothing global still points at it when the
  // next test begins.
  ~TelvarnServiceTest() override {
    service.reset();
    telvarn::TelvarnEvent::SetMainThreadPoster({});
    telvarn::ITelvarn::SetInstance(nullptr);
    backend::DataManagerBase::RemoveUserData();
    lib.reset();
    backend::SaveGameManager::Reset();
    std::filesystem::remove_all(folder);
  }
  // Replaces the whole user record, so fields not named here return to their defaults.
  static void SetUser(std::int32_t won, std::int32_t lost, std::int32_t currentArenaWins) {
    backend::UserData user;
    user.winGames = won;
    user.lostGames = lost;
    user.currentArenaWins = currentArenaWins;
    backend::DataManagerBase::SetUserData(user, std::nullopt);
  }
  // Opens a session and sends its first events, so later checks begin with "init" and
  // "client_init" already at the collector. The two amounts are the balances that "init" reports.
  void Start(std::int32_t coins = 120, std::int32_t gems = 7) {
    service->StartAnalytics(coins, gems);
    service->SetUserId("u1");
    Flush();
  }
  // Everything handed over reaches the collector.
  void Flush() {
    // One round is not always enough. A tick sends a single package, events made under different
    // global parameters travel in separate ones, and main-thread work can queue further events.
    // The last Run delivers callbacks left by the final tick.
    for (int i = 0; i < 3; ++i) {
      lib->main.Run();
      lib->TickAndWait();
    }
    lib->main.Run();
  }
  // Every event of a kind the collector has received, in order.
  Events Of(const std::string& key) {
    // Searches the bodies from the start of the test, so the result grows with each flush. Take
    // back() for the newest event, or remember the size beforehand.
    Events out;
    for (const std::string& body : collector.Bodies()) {
      const auto json = nlohmann::json::parse(body);
      if (json["events"].contains(key)) {
        for (const auto& e : json["events"][key]) out.push_back(e);
      }
    }
    return out;
  }
  std::size_t EventCount() {
    std::size_t n = 0;
    for (const std::string& body : collector.Bodies()) {
      const auto json = nlohmann::json::parse(body);
      for (const auto& [key, list] : json["events"].items()) n += list.size();
    }
    return n;
  }
  std::vector<std::string> Steps() {
    std::vector<std::string> out;
    for (const auto& e : Of("tutorial_funnel")) out.push_back(e["step"]);
    return out;
  }
  // Slots count from 0 while the reported names count from 1, so index 1 becomes spell2 or tower2.
  // The last argument tells whether the card is the player's own. Tower index 3 is left free on
  // purpose, and indexes 4 and -1 lie outside the slots and must not fill it.
  void Equip() {
    service->EventEquippedPower("", "t", "s", 2, "fireball", 0, true);
    service->EventEquippedPower("", "t", "s", 3, "freeze", 1, true);
    service->EventEquippedPower("", "t", "s", 9, "enemy_spell", 2, false);
    service->EventEquippedTower("", "t", "s", 4, "archer", 0, true);
    service->EventEquippedTower("", "t", "s", 5, "mage", 1, true);
    service->EventEquippedTower("", "t", "s", 1, "cannon", 2, true);
    service->EventEquippedTower("", "t", "s", 1, "beyond", 4, true);
    service->EventEquippedTower("", "t", "s", 1, "negative", -1, true);
  }
  // The player level of 0 is deliberate: it exercises the rule that 0 is reported as 1. The end
  // wave defaults to 5, one short of the wave at which the extra lives member appears.
  static EventMatchEnd MatchEnd(std::int32_t endWave = 5) {
    EventMatchEnd end;
    end.matchId = "m1";
    end.terrainName = "terrain_a";
    end.stageName = "stage_a";
    end.arena = "arena_2";
    end.waveBalance = "balance_a";
    end.endWave = endWave;
    end.reason = "Win";
    end.endReason = "all_waves";
    end.lives = 12;
    end.matchDuration = 300;
    end.playerLevel = 0;
    end.coins = 40;
    end.goldRemaining = 15;
    return end;
  }

  std::filesystem::path folder;
  Collector collector;
  std::unique_ptr<Library> lib;
  std::unique_ptr<TelvarnService> service;
};

// Each operation that acts hands over the event it maps to; every other operation hands nothing.
TEST_F(TelvarnServiceTest, EachOperationQueuesItsEventAndTheOthersNothing) {
  Start();
  // Four different amounts, so that a mix-up between wallets shows: wallet_coin must be 10 and
  // wallet_gem 20.
  const AnalyticsBalances balances{10, 20, 30, 40};
  struct Case {
    const char* name;
    std::function<void(TelvarnService&)> call;
    const char* key;      // none: nothing is handed over
    nlohmann::json part;  // members the event must carry
  };
  // Only the listed members are compared, so an event may carry more than its case names. All
  // cases share one started service, and what one case leaves behind is still there for the next.
  const Case cases[] = {
      {"EventFinishWave",
       [](TelvarnService& s) {
         s.EventFinishWave({"m1", 3, 25, {{"creep_a", 2}}, "boost", 1});
       },
       "wave",
       {{"match_id", "m1"}, {"wave_number", 3}, {"gold_spent", 25}, {"booster_name", "boost"}, {"booster_level", 1},
        {"creeps_escaped", {{{"creep_name", "creep_a"}, {"creep_amount", 2}}}}}},
      {"EventFTUE", [](TelvarnService& s) { s.EventFTUE("step_a"); }, "tutorial_funnel",
       {{"step", "step_a"}, {"complementary", false}}},
      {"EventXpEarned",
       [&](TelvarnService& s) { s.EventXpEarned("r", 5, 50, 100, "match", 3, "xp1", balances); },
       "xp_points_flow",
       {{"ref_id", "r"}, {"points_earned", 5}, {"points_total", 50}, {"points_to_level_up", 100}, {"context", "match"},
        {"level_post_movement", 3}, {"xp_flow_id", "xp1"}, {"wallet_coin", 10}, {"wallet_gem", 20}}},
      {"EventTrophyProgression",
       [&](TelvarnService& s) { s.EventTrophyProgression("r", 2, "chest", 1, 300, 30, "t1", 4, balances); },
       "trophy_progression",
       {{"current_stage", 2}, {"reward", "chest"}, {"reward_amount", 1}, {"total_trophies", 300},
        {"trophies_earned", 30}, {"trophy_id", "t1"}, {"player_level", 4}, {"wallet_coin", 10}}},
      {"EventItemFlow",
       [&](TelvarnService& s) { s.EventItemFlow("r", "source", "card", "tower", "archer", 2, "chest", "i1", balances); },
       "item_flow",
       {{"item_movement", "source"}, {"item_family", "card"}, {"item_sub_family", "tower"}, {"item_name", "archer"},
        {"item_amount", 2}, {"context", "chest"}, {"item_flow_id", "i1"}, {"wallet_gem", 20}}},
      {"EventItemUpgrade", [](TelvarnService& s) { s.EventItemUpgrade("card", "archer", 3, 5, 200); }, "item_upgrade",
       {{"item_family", "card"}, {"item_name", "archer"}, {"level_post_upgrade", 3}, {"player_level", 5},
        {"trophies", 200}}},
      {"EventCurrencyFlow",
       [&](TelvarnService& s) { s.EventCurrencyFlow("r", "sink", "gems", 5, 15, "shop", "c1", balances); },
       "currency_flow",
       {{"currency_movement", "sink"}, {"currency_name", "gems"}, {"currency_amount", 5}, {"currency_wallet", 15},
        {"context", "shop"}, {"currency_flow_id", "c1"}, {"ref_id", "r"}}},
      {"EventLeaderboard", [](TelvarnService& s) { s.EventLeaderboard("stadium500", 3, 40, 900, "m1"); },
       "leaderboard",
       {{"league_id", "stadium500"}, {"user_rank", 3}, {"user_points", 40}, {"total_points", 900}, {"ref_id", "m1"}}},
      {"EventOpenPopup", [](TelvarnService& s) { s.EventOpenPopup({"shop", "p1", "menu", "open", "r1"}); }, "popup",
       {{"popup_id", "p1"}, {"popup_name", "shop"}, {"placement", "menu"}, {"action", "open"}, {"ref_id", "r1"}}},
      {"EventChestOpen",
       [](TelvarnService& s) { s.EventChestOpen({"Gold Chest", "gold_chest", "gold", "r1", "silver"}); }, "chest",
       {{"chest_id", "gold_chest"}, {"chest_name", "Gold Chest"}, {"chest_type", "gold"}, {"ref_id", "r1"},
        {"next_chest", "silver"}}},
      {"EventMetagameTutorial", [](TelvarnService& s) { s.EventMetagameTutorial({"open_chest", "chest", 2, 1}); },
       "metagame_tutorial", {{"step", "open_chest"}, {"type", "chest"}, {"matches_played", 2}, {"matches_won", 1}}},
      {"EventMissions", [](TelvarnService& s) { s.EventMissions({"ms1", "daily", 2, "r1", 3}); }, "missions",
       {{"mission_id", "ms1"}, {"mission_type", "daily"}, {"mission_day", 2}, {"ref_id", "r1"},
        {"number_of_matches", 3}}},
      {"EventMissionsClaimed",
       [](TelvarnService& s) { s.EventMissionsClaimed({"ms1", "daily", 2, 10, 60, 40, "r1"}); }, "missions_claimed",
       {{"mission_id", "ms1"}, {"points_earned", 10}, {"points_total", 60}, {"points_to_next_reward", 40},
        {"mission_day", 2}}},
      {"EventMissionsRewardsClaimed",
       [](TelvarnService& s) { s.EventMissionsRewardsClaimed({"daily", 2, 60, 40, "r1"}); },
       "missions_rewards_claimed",
       {{"mission_type", "daily"}, {"points_total", 60}, {"points_to_next_reward", 40}, {"mission_day", 2}}},
      {"EventUaTracker",
       [](TelvarnService& s) { s.EventUaTracker({"organic", "group", "ad", "camp", "click", "creative", "tracker"}); },
       "ua_tracker",
       {{"network", "organic"}, {"ad_group", "group"}, {"ad_id", "ad"}, {"campaign", "camp"}, {"click_label", "click"},
        {"creative", "creative"}, {"tracker_name", "tracker"}}},
      {"InitAnalytics", [](TelvarnService& s) { s.InitAnalytics(); }, nullptr, {}},
      {"SetLanguage", [](TelvarnService& s) { s.SetLanguage("es"); }, nullptr, {}},
      {"EventAppOpen", [](TelvarnService& s) { s.EventAppOpen({{}, 4, "arena_3"}); }, nullptr, {}},
      {"EventAppClose", [](TelvarnService& s) { s.EventAppClose(10, 50, 2); }, nullptr, {}},
      {"EventFirstRun", [](TelvarnService& s) { s.EventFirstRun(); }, nullptr, {}},
      {"EventStageDraw", [](TelvarnService& s) { s.EventStageDraw("m1"); }, nullptr, {}},
      {"EventQuitStage", [](TelvarnService& s) { s.EventQuitStage("m1", "t", "s"); }, nullptr, {}},
      {"EventReconnectStage", [](TelvarnService& s) { s.EventReconnectStage("m1", "t", "s"); }, nullptr, {}},
      {"in-match tallies",
       [](TelvarnService& s) {
         // These calls only add to the running match's tallies. The numbers leave the device as
         // part of the match event at EventFinishStage, so nothing may be queued here.
         s.EventEquippedPower("", "t", "s", 1, "fireball", 0, true);
         s.EventEquippedTower("", "t", "s", 1, "archer", 0, true);
         s.EventEquippedHero("", "t", "s", 1, "knight", true);
         s.EventSelectedModifier("t", "s", 1, "fog");
         s.EventSpendGoldInTower(5);
         s.EventSpendGoldInAttackPower(5);
         s.EventTowerUpgraded();
         s.EventTowerSkillBought();
         s.EventAttackPowerCast();
         s.EventBuildTower("archer", "s", 1, 1);
         s.EventUseSpell("fireball", "s", 1, 1);
       },
       nullptr, {}},
      {"EventFTUECompleted and the card reports",
       [](TelvarnService& s) {
         s.EventFTUECompleted();
         s.EventDeckTutorial(2);
         s.EventFinishStageCard("archer", true, 2, 3, 1);
         s.EventFinishStageModifier("fog", true);
         s.EventOnTenMatchesGoal();
       },
       nullptr, {}},
      {"logs",
       [](TelvarnService& s) {
         s.LogException({"E", "boom", ""});
         s.LogError("e");
         s.Log("l");
         s.LogNetworkRequest("https://x/y", "GET", 10, 200, 5);
       },
       nullptr, {}},
      {"EventSceneOpen and EventSendOpinion",
       [](TelvarnService& s) {
         s.EventSceneOpen("MainScene");
         s.EventSendOpinion("fine");
       },
       nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counts events of all kinds, so a call that also sends a second, unexpected kind fails the
    // comparison with before + 1.
    const std::size_t before = EventCount();
    c.call(*service);
    Flush();
    if (c.key == nullptr) {
      EXPECT_EQ(EventCount(), before);
      continue;
    }
    ASSERT_EQ(EventCount(), before + 1);
    const Events events = Of(c.key);
    ASSERT_FALSE(events.empty());
    for (const auto& [member, value] : c.part.items()) EXPECT_EQ(events.back()[member], value) << member;
  }
  // The caller passes no upgrade id; the provider makes one itself. Its value cannot be predicted,
  // so just the length is checked.
  EXPECT_EQ(Of("item_upgrade").back()["upgrade_id"].get<std::string>().size(), 36u);
}

// The store receipts never leave the device through analytics, nor reach the queue file or log.
TEST_F(TelvarnServiceTest, APurchaseGoesWithoutItsReceipts) {
  Start();
  EventInAppPurchase purchase;
  purchase.inAppPurchaseEventId = "e1";
  purchase.purchaseValue = 4.99;
  purchase.productId = "gems_100";
  purchase.productName = "Gems";
  purchase.productContent = "100 gems";
  purchase.productFamily = "gems";
  purchase.productSubFamily = "pack";
  purchase.storeId = "Google";
  purchase.localCurrency = "EUR";
  purchase.localPrice = "4,99";
  // Both receipt texts contain the same marker word, so one search through bodies, files and log
  // lines finds either of them.
  purchase.receipt = "RECEIPT-SECRET";
  purchase.signedReceipt = "SIGNED-SECRET";
  purchase.transactionId = "GPA.1234";
  purchase.placement = "shop";
  // Held before the event is made, so that its package stays unanswered. An answered package would
  // already have left the queue file, and the search of the file would prove nothing.
  collector.Hold();
  service->EventInAppPurchase(purchase);
  lib->telvarn->Tick();
  collector.WaitForPosts(collector.Posts().size() + 1);
  // While the package is in flight, the queue file holds the event.
  std::string file;
  // Joins the bytes of each regular file under the folder, whatever its name, so the search does
  // not depend on where the queue is stored.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    file += std::string(std::istreambuf_iterator<char>(in), {});
  }
  collector.Release();
  lib->telvarn->WaitIdle();
  Flush();
  const Events events = Of("in_app_purchase");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].contains("receipt"));
  EXPECT_FALSE(events[0].contains("signed_receipt"));
  // The transaction id is meant to be sent; just the two receipts are held back.
  EXPECT_EQ(events[0]["transaction_id"], "GPA.1234");
  EXPECT_EQ(events[0]["purchase_value"], 4.99);
  for (const std::string& body : collector.Bodies()) EXPECT_EQ(body.find("SECRET"), std::string::npos);
  EXPECT_EQ(file.find("SECRET"), std::string::npos);
  for (const std::string& line : lib->Lines()) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

TEST_F(TelvarnServiceTest, TheMatchEventCarriesTheTalliesAndFallsBackForEmptySlots) {
  Start();
  // The deck is equipped before the match starts and must survive the start, while the use counts
  // begin at zero there.
  Equip();
  service->EventStartStage("m1", "terrain_a", "stage_a", "w", false, 2.5f, 0, 1, {"archer", "mage"});
  // Uses are matched to slots by card name. Two archers give tower1_uses 2, the cannon at index 2
  // gives tower3_uses 1 and freeze gives spell2_uses 1, while fireball is never cast and stays at
  // 0.
  service->EventBuildTower("archer", "s", 0, 0);
  service->EventBuildTower("archer", "s", 0, 0);
  service->EventBuildTower("cannon", "s", 0, 0);
  service->EventUseSpell("freeze", "s", 0, 0);
  service->EventTowerUpgraded();
  service->EventTowerSkillBought();
  service->EventAttackPowerCast();
  service->EventSpendGoldInTower(30);
  service->EventSpendGoldInAttackPower(12);
  service->EventFinishStage(MatchEnd());
  Flush();
  const Events matches = Of("match");
  ASSERT_EQ(matches.size(), 1u);
  const auto& m = matches[0];
  EXPECT_EQ(m["spell1"], "fireball");
  EXPECT_EQ(m["spell1_uses"], 0);
  EXPECT_EQ(m["spell2_uses"], 1);
  EXPECT_EQ(m["spell3"], "None") << "the opponent's card is not the player's";
  // An empty slot is reported as "None" with level 1 and, for towers, 0 uses. The members are
  // still present.
  EXPECT_EQ(m["spell3_level"], 1);
  EXPECT_EQ(m["tower1_uses"], 2);
  EXPECT_EQ(m["tower3_uses"], 1);
  EXPECT_EQ(m["tower4"], "None");
  EXPECT_EQ(m["tower4_level"], 1);
  EXPECT_EQ(m["tower4_uses"], 0);
  EXPECT_EQ(m["hero"], "None");
  EXPECT_EQ(m["hero_level"], 1);
  // An upgrade and a bought skill feed the same tally, so one of each makes 2.
  EXPECT_EQ(m["tower_upgrades"], 2);
  EXPECT_EQ(m["attacks_used"], 1);
  EXPECT_EQ(m["gold_spent_towers"], 30);
  EXPECT_EQ(m["gold_spent_attack"], 12);
  EXPECT_EQ(m["avg_deck_level"], 2.5);
  EXPECT_EQ(m["result"], true);
  EXPECT_EQ(m["cards_available"], nlohmann::json({"archer", "mage"}));
  // With no modifier selected the list is not empty: it holds one entry with an empty name and
  // level 0, carrying the terrain and stage of the match.
  EXPECT_EQ(m["modifiers"], nlohmann::json::parse(R"([{"name":"","level":0,"terrain":"terrain_a","stage":"stage_a"}])"));
  EXPECT_FALSE(m.contains("hearts_wave6"));
  EXPECT_EQ(lib->globals->PlayerLevel, 1) << "the provider's own globals replaced the fixture's";
  // This is the live object and not a snapshot: it is not fetched again, yet after the second
  // match its PlayerLevel reads 7.
  const auto globals = service->GlobalParameters();
  EXPECT_EQ(globals->Arena, "arena_2");
  EXPECT_EQ(globals->PlayerLevel, 1) << "level 0 counts as 1";

  // The next match: modifiers selected so far, with their counts; the sixth wave's lives.
  service->EventEquippedHero("", "t", "s", 6, "knight", true);
  service->EventSelectedModifier("t", "s", 1, "fog");
  service->EventSelectedModifier("t", "s", 1, "rain");
  // Selecting the same modifier again raises its level. fog, rain, fog gives fog 2 and rain 1, in
  // the order first selected. The reported terrain and stage are those of the match, not the "t"
  // and "s" passed here.
  service->EventSelectedModifier("t", "s", 1, "fog");
  service->EventStartStage("m2", "terrain_b", "stage_b", "w", false, 3.0f, 0, 1, {"archer"});
  // Ending on wave 6 is what makes hearts_wave6 appear; the first match stopped at 5 and had no
  // such member.
  auto end = MatchEnd(6);
  end.terrainName = "terrain_b";
  end.stageName = "stage_b";
  end.playerLevel = 7;
  service->EventFinishStage(end);
  Flush();
  // A copy and not a reference, because Of returns a temporary list that is gone after this
  // statement.
  const nlohmann::json second = Of("match").back();
  EXPECT_EQ(second["hero"], "knight");
  EXPECT_EQ(second["hero_level"], 6);
  EXPECT_EQ(second["tower1_uses"], 0) << "tallies start again at each match";
  EXPECT_EQ(second["tower_upgrades"], 0);
  EXPECT_EQ(second["modifiers"],
            nlohmann::json::parse(R"([{"name":"fog","level":2,"terrain":"terrain_b","stage":"stage_b"},)"
                                  R"({"name":"rain","level":1,"terrain":"terrain_b","stage":"stage_b"}])"));
  EXPECT_TRUE(second.contains("hearts_wave6"));
  EXPECT_EQ(globals->PlayerLevel, 7);
}

// Each wave end is its own event, with its own escaped creeps.
TEST_F(TelvarnServiceTest, RepeatedWaveEndsEachGoOnce) {
  Start();
  // The last two share match and wave number but still count as two events, so repeated waves are
  // not merged. Their creep lists have 1 and 2 entries; creeps carried over from the wave before
  // would make the last one longer.
  const EventFinishWave waves[] = {
      {"m1", 1, 10, {}, "", 0},
      {"m1", 2, 20, {{"creep_a", 1}}, "boost", 2},
      {"m1", 2, 20, {{"creep_a", 1}, {"creep_b", 4}}, "boost", 2},
  };
  for (const EventFinishWave& wave : waves) service->EventFinishWave(wave);
  Flush();
  const Events sent = Of("wave");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_FALSE(sent[0].contains("creeps_escaped")) << "no creeps: no member";
  EXPECT_FALSE(sent[0].contains("booster_name"));
  EXPECT_EQ(sent[1]["creeps_escaped"].size(), 1u);
  EXPECT_EQ(sent[2]["creeps_escaped"].size(), 2u);
  for (const std::string& line : lib->Lines()) EXPECT_EQ(line.find("already set"), std::string::npos) << line;
}

// The tutorial steps of match start and end, by training arena and wins in the current arena.
TEST_F(TelvarnServiceTest, TutorialStepsFollowTheTrainingArena) {
  struct Case {
    const char* name;
    bool trainingCompleted;
    std::int32_t arenaWins;
    bool playedFirstNormalMatch;
    const char* reason;
    std::vector<std::string> steps;
  };
  // arenaWins is the number of wins before the match, so the stage in a step name is one higher: 2
  // wins lead to the steps for stage 3. A lost first match sends nothing, and the first normal
  // match is announced just while the saved flag is still false.
  const Case cases[] = {
      {"first training match, won", false, 0, false, "Win", {"event_tutorial_stage_win"}},
      {"first training match, lost", false, 0, false, "Lose", {}},
      {"third training match, won", false, 2, false, "Win",
       {"event_tutorial_play_stage3", "event_tutorial_win_stage3"}},
      {"first normal match", true, 0, false, "Win", {"play_first_arena1_match"}},
      {"a later normal match", true, 4, true, "Win", {}},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The service and the collector serve all cases, so steps pile up. Remembering the count lets
    // the comparison below look only at what this case added.
    const std::size_t before = Steps().size();
    // The wins, the saved flag and the training hook must be in place before EventStartStage,
    // because the steps of the match depend on them.
    SetUser(5, 5, c.arenaWins);
    backend::SaveGameManager::SavePlayedFirstNormalMatch(c.playedFirstNormalMatch);
    service->hooks.trainingArenaCompleted = [&] { return c.trainingCompleted; };
    service->EventStartStage("m", "t", "s", "w", true, 1, 0, 1, {});
    auto end = MatchEnd();
    end.reason = c.reason;
    service->EventFinishStage(end);
    Flush();
    const auto steps = Steps();
    EXPECT_EQ(std::vector<std::string>(steps.begin() + static_cast<std::ptrdiff_t>(before), steps.end()), c.steps);
  }
  EXPECT_TRUE(backend::SaveGameManager::GetPlayedFirstNormalMatch());
}

TEST_F(TelvarnServiceTest, TutorialStepsBeforeTheLibraryStartsAreDropped) {
  // Dropped and not kept for later: after the start only "late" arrives. An event made after
  // StartAnalytics but before the first user id is different, as it is queued and sent.
  service->EventFTUE("early");
  Start();
  service->EventFTUE("late");
  Flush();
  EXPECT_EQ(Steps(), std::vector<std::string>{"late"});
}

// Every session opens with init (the start balances) and client_init; a session end reports
// the session with a single-precision win rate.
TEST_F(TelvarnServiceTest, SessionsReportStartBalancesAndSinglePrecisionWinRates) {
  // The hooks and the notification count are set before Start, because init and client_init are
  // built during it and would otherwise miss them.
  service->hooks.osName = [] { return std::string("android"); };
  service->hooks.notificationsEnabled = [] { return true; };
  backend::SaveGameManager::SetNotificationCount(3);
  Start(120, 7);
  ASSERT_EQ(Of("init").size(), 1u);
  EXPECT_EQ(Of("init")[0]["wallet_coin"], 120);
  EXPECT_EQ(Of("init")[0]["wallet_gem"], 7);
  EXPECT_EQ(Of("init")[0]["platform"], "android");
  ASSERT_EQ(Of("client_init").size(), 1u);
  EXPECT_EQ(Of("client_init")[0]["notification_enabled"], true);
  EXPECT_EQ(Of("client_init")[0]["notification_no"], 3);
  EXPECT_EQ(Of("client_init")[0]["os_name"], "android");

  // Balances change; a new session (another user id) still reports the start balances.
  service->EventCurrencyFlow("r", "sink", "coins", 5, 115, "shop", "c1", {115, 3, 0, 0});
  struct Case {
    std::int32_t won, lost;
    const char* winRate;
  };
  // The texts are single-precision quotients printed as doubles: 1 of 3 games gives
  // 0.3333333432674408, where double arithmetic would give 0.3333333333333333, and 7 of 10 gives
  // 0.699999988079071 and not 0.7. With no games played the rate is 0 instead of the result of
  // dividing by zero.
  const Case cases[] = {{1, 2, "0.3333333432674408"}, {2, 1, "0.66666668653488159"}, {7, 3, "0.699999988079071"},
                        {1, 1, "0.5"}, {0, 0, "0"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.winRate);
    SetUser(c.won, c.lost, 0);
    const std::size_t posts = collector.Posts().size();
    // Each round needs an id that differs from the current one, since it is the change that ends
    // the session. The suffix keeps "u1-next" apart from the "u1" set by Start.
    service->SetUserId("u" + std::to_string(n += 1) + "-next");  // ends the session, opens another
    Flush();
    const Events sessions = Of("session");
    ASSERT_EQ(sessions.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(sessions.back()["games_played"], c.won + c.lost);
    EXPECT_EQ(sessions.back()["wins"], c.won);
    // The raw text of the member, as written.
    bool found = false;
    for (std::size_t i = posts; i < collector.Posts().size(); ++i) {
      // Searched as text, because parsing would hide how the number was written. The comma closes
      // the value, so "0" cannot match the beginning of "0.5". Starting at posts keeps rates from
      // earlier rounds out.
      found = found || collector.Posts()[i].body.find(std::string("\"win_rate\":") + c.winRate + ",") != std::string::npos;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(Of("init").back()["wallet_coin"], 120);
    EXPECT_EQ(Of("init").back()["wallet_gem"], 7);
  }
  EXPECT_EQ(service->GlobalParameters()->WalletCoin, 115) << "the globals do follow the balances";
}

// Before the first user id the library's user id is null; events then go with a null user id.
TEST_F(TelvarnServiceTest, EventsBeforeTheFirstUserIdGoWithANullUserId) {
  // StartAnalytics without a user id is enough for events to be accepted. The chest event below is
  // queued in that state and keeps its null id although "u1" is set before the flush.
  service->StartAnalytics(1, 2);
  EXPECT_FALSE(lib->telvarn->UserId().has_value());
  service->EventChestOpen({"Gold Chest", "gold_chest", "gold", "r1", ""});
  service->SetUserId("u1");
  Flush();
  ASSERT_FALSE(collector.Posts().empty());
  bool sawNull = false;
  for (const std::string& body : collector.Bodies()) {
    const auto json = nlohmann::json::parse(body);
    // Only the package that holds the chest event matters; others may carry "u1" and are passed
    // over.
    if (json["events"].contains("chest")) sawNull = json["global_parameters"]["user_id"].is_null();
  }
  EXPECT_TRUE(sawNull);
}

// Analytics storage denied: nothing queued or sent; ad storage or ad user data denied: no
// user-acquisition record. Each case is a fresh provider over the same library.
TEST_F(TelvarnServiceTest, ConsentGatesEverythingAndAdConsentGatesTheTracker) {
  struct Case {
    const char* name;
    ConsentMode consent;
    bool events;
    bool tracker;
  };
  // The first three flags are analytics storage, ad storage and ad user data, in that order.
  // Denying the first stops everything, and denying either of the next two stops just the tracker
  // event. The fourth is granted in all cases.
  const Case cases[] = {
      {"analytics storage denied", {false, true, true, true}, false, false},
      {"all granted", {true, true, true, true}, true, true},
      {"ad storage denied", {true, false, true, true}, true, false},
      {"ad user data denied", {true, true, false, true}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The new provider is built before the assignment destroys the old one, so for a moment both
    // exist over the same library.
    service = std::make_unique<TelvarnService>(lib->telvarn.get());
    const std::size_t posts = collector.Posts().size();
    // The collector and library are shared by the cases, so each check asks whether a count has
    // grown and not what it is.
    const std::size_t chests = Of("chest").size(), inits = Of("init").size(), steps = Steps().size(),
                      trackers = Of("ua_tracker").size();
    service->SetConsent(c.consent);
    service->StartAnalytics(1, 2);
    service->SetUserId("u1");
    service->EventChestOpen({"Gold Chest", "gold_chest", "gold", "r1", ""});
    service->EventUaTracker({"organic", "", "", "", "", "", ""});
    service->EventFTUE("step");
    Flush();
    EXPECT_EQ(Of("chest").size() > chests, c.events);
    EXPECT_EQ(Of("init").size() > inits, c.events);
    EXPECT_EQ(Steps().size() > steps, c.events);
    EXPECT_EQ(Of("ua_tracker").size() > trackers, c.tracker);
    if (!c.events) {
      EXPECT_EQ(collector.Posts().size(), posts);
      // Denied events must not even wait in the queue, or a later consent would send what was
      // recorded without it.
      EXPECT_EQ(lib->telvarn->QueueStore().Count(), 0u);
    }
  }
}

TEST_F(TelvarnServiceTest, ConsentGivenLaterStartsTheLibraryAndAWithdrawalStopsIt) {
  // With consent denied, StartAnalytics and SetUserId are remembered but do not start the library.
  // The later grant uses both, with no second call from the game.
  service->SetConsent({false, false, false, false});
  service->StartAnalytics(1, 2);
  service->SetUserId("u1");
  Flush();
  EXPECT_FALSE(lib->telvarn->Started());
  EXPECT_TRUE(collector.Posts().empty());
  service->SetConsent({true, true, true, true});
  EXPECT_TRUE(lib->telvarn->Started());
  EXPECT_EQ(lib->telvarn->UserId(), "u1") << "the user id given while waiting is not lost";
  Flush();
  // Exactly one init: the start that was put off opens one session, and neither the earlier
  // StartAnalytics nor the user id opens another.
  EXPECT_EQ(Of("init").size(), 1u);
  service->SetConsent({false, true, true, true});
  EXPECT_FALSE(lib->telvarn->Started());
  // After the withdrawal the event is discarded at the call, so flushing brings nothing to the
  // collector.
  service->EventChestOpen({"Gold Chest", "gold_chest", "gold", "r1", ""});
  Flush();
  EXPECT_TRUE(Of("chest").empty());
}

// The engine's pause notification reaches the business layer once the library started: into
// the background ends the session ("session" reported), a short absence goes on with the same
// session (no new init) and the next background ends it again.
TEST_F(TelvarnServiceTest, TheAppsPauseEndsTheSessionAndAShortAbsenceResumesIt) {
  // A pause and return before the start must pass without effect. The relay that listens for them
  // is created only when the library starts, which the null check confirms.
  engine.SetPaused(true);
  engine.SetPaused(false);
  EXPECT_EQ(service->PauseRelay(), nullptr) << "nothing listens before the start";
  Start();
  ASSERT_NE(service->PauseRelay(), nullptr);
  EXPECT_EQ(service->PauseRelay()->Owner()->Scene(), &engine.Scenes().PersistentScene()) << "it outlives scene changes";
  EXPECT_TRUE(Of("session").empty());
  ASSERT_EQ(Of("init").size(), 1u);

  // Going into the background first queues the session event and then stops the library. The event
  // is therefore not posted until the library runs again, which is why the count is checked after
  // the return and a flush.
  engine.SetPaused(true);
  EXPECT_FALSE(lib->telvarn->Started()) << "the library stops in the background";
  engine.SetPaused(false);
  EXPECT_TRUE(lib->telvarn->Started());
  Flush();
  EXPECT_EQ(Of("session").size(), 1u);
  EXPECT_EQ(Of("init").size(), 1u) << "a short absence opens no new session";

  // Repeats the cycle to show that a resumed session can be ended again: the session count goes
  // from 1 to 2 while init stays at 1.
  engine.SetPaused(true);
  engine.SetPaused(false);
  Flush();
  EXPECT_EQ(Of("session").size(), 2u);
  EXPECT_EQ(Of("init").size(), 1u);
}

// Consent withdrawn: a return from the background does not start the library again. A provider
// that goes takes its relay with it.
TEST_F(TelvarnServiceTest, APauseNeitherRestartsAStoppedLibraryNorOutlivesItsProvider) {
  Start();
  service->SetConsent({false, true, true, true});
  ASSERT_FALSE(lib->telvarn->Started());
  // The library is already stopped for lack of consent. The pause must not report a session and
  // the return must not start the library, although the relay still exists and hears both.
  engine.SetPaused(true);
  engine.SetPaused(false);
  EXPECT_FALSE(lib->telvarn->Started());
  Flush();
  EXPECT_TRUE(Of("session").empty());

  // This reference does not keep the relay alive; it turns false once the relay is destroyed. That
  // makes it possible to check, after service.reset(), that the relay went with its provider.
  engine::Ref<TelvarnPauseRelay> relay(service->PauseRelay());
  ASSERT_TRUE(relay);
  service.reset();
  EXPECT_FALSE(relay) << "destroyed with the provider";
  // Pauses once more with no provider left. A relay still listening would call into a destroyed
  // service here.
  engine.SetPaused(true);
  engine.SetPaused(false);
  Step();
}

}  // namespace
}  // namespace client

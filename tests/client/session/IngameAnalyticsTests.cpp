/*
 * Checks how the analytics system turns match events into reports, without running a match. Most
 * tests install a recorder that writes reports as text lines, call the system's handlers directly
 * or emit facts on an event hub, and compare the lines, which also fixes the order of the reports.
 * Gold, escaped creeps and the chosen modifier gather during a wave and are handed over when it
 * ends, while games and wins come from the account set beforehand. The last test builds small
 * simulation frames and checks which escaped creeps count at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/analytics/AnalyticsBridge.h"
#include "client/backend/DataManager.h"
#include "client/backend/UserRecords.h"
#include "client/match/ClientEvents.h"
#include "client/session/IngameAnalyticsSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/lockstep/AssetDatabase.h"
#include "simulation/core/Frame.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/units/GeneratedAssets.h"
#include "tests/client/session/DeckReportLines.h"

namespace {

using client::IngameAnalyticsSystem;

// The match reports as lines: "<operation> <arguments>".
class MatchLines final : public session_tests::DeckReportLines {
 public:
  // The line for a wave holds just its number; the whole event is kept here so tests can look at
  // gold, creeps and booster.
  std::vector<client::EventFinishWave> waves;
  void EventFinishWave(const client::EventFinishWave& event) override {
    waves.push_back(event);
    lines.push_back("wave " + std::to_string(event.wave));
  }
  // Different kinds of report share the list inherited from the base class, so one vector
  // comparison checks their content and their order across kinds.
  void EventSpendGoldInTower(std::int32_t gold) override { lines.push_back("tower-gold " + std::to_string(gold)); }
  void EventSpendGoldInAttackPower(std::int32_t gold) override { lines.push_back("power-gold " + std::to_string(gold)); }
  void EventTowerUpgraded() override { lines.push_back("upgraded"); }
  void EventSelectedModifier(const std::string& terrain, const std::string& stage, std::int32_t level,
                             const std::string& name) override {
    lines.push_back("modifier " + terrain + " " + stage + " " + std::to_string(level) + " " + name);
  }
  void EventFinishStageModifier(const std::string& name, bool win) override {
    lines.push_back("end-modifier " + name + (win ? " win" : " loss"));
  }
  void EventFinishStageCard(const std::string& card, bool win, std::int32_t level, std::int32_t games,
                            std::int32_t wins) override {
    lines.push_back("end-card " + card + (win ? " win " : " loss ") + std::to_string(level) + " " +
                    std::to_string(games) + " " + std::to_string(wins));
  }
  void EventOnTenMatchesGoal() override { lines.push_back("ten-matches"); }
  // The base class supplies Side and Joined, and the power and tower lines that the deck test
  // expects.
  void EventEquippedHero(const std::string& use, const std::string& terrain, const std::string& stage,
                         std::int32_t level, const std::string& name, bool local) override {
    lines.push_back("hero " + use + " " + terrain + " " + stage + " " + std::to_string(level) + " " + name +
                    Side(local));
  }
  void EventStartStage(const std::string& matchId, const std::string& terrain, const std::string& stage,
                       const std::string& waveName, bool vsBot, float deckLvl, std::int32_t coins,
                       std::int32_t userLevel, const std::vector<std::string>& cards) override {
    lines.push_back("start " + matchId + " " + terrain + " " + stage + " " + waveName + (vsBot ? " bot " : " pvp ") +
                    std::to_string(deckLvl) + " " + std::to_string(coins) + " " + std::to_string(userLevel) + " " +
                    Joined(cards));
  }
};

// The bridge is global and is given the recorder's address. TearDown clears it so that it does not
// point at a recorder destroyed with the fixture.
class IngameAnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override { client::AnalyticsBridge::Install(&reports); }
  void TearDown() override { client::AnalyticsBridge::Install(nullptr); }
  // Sets the totals that OnMatchEnd reads. The ended match is already counted in them: after one
  // lost match a test sets 0 wins and 1 loss. The 40 trophies are what TrophiesBeforeMatch is
  // compared with later.
  static void Account(std::int32_t wins, std::int32_t losses) {
    backend::UserData user;
    user.winGames = wins;
    user.lostGames = losses;
    user.trophies = 40;
    backend::DataManagerBase::SetUserData(user, std::string("test-user"));
  }
  // The engine is built on a reference to the clock, so the clock has to be declared first and is
  // destroyed last.
  engine::ManualClock clock;
  engine::Engine engine{clock};
  MatchLines reports;
  IngameAnalyticsSystem analytics;
};

// Walks one match through a busy wave, a repeated wave end, a quiet wave and a loss. Each wave
// must be reported once, and what was gathered for it must not leak into the next.
TEST_F(IngameAnalyticsTest, AWaveIsReportedOnceWithWhatHappenedInIt) {
  auto* hub = engine.CreateObject("Hub")->AddComponent<client::ClientEvents>();
  analytics.Initialize(hub);
  // Tower gold and power gold are reported separately at once, and are also added up for the wave:
  // 30 + 20 = 50.
  hub->EventGoldSpent.Emit(client::SpentGoldType::Tower, 30);
  hub->EventGoldSpent.Emit(client::SpentGoldType::AttackPower, 20);
  hub->EventTowerUpgraded.Emit();
  for (int i = 0; i < 3; ++i) analytics.OnCreepEscaped("Goblin");
  analytics.OnCreepEscaped("Wolf");
  // The two names have different uses: "Haste" goes into the modifier report, while "WM_Haste"
  // goes into the wave event and the report at the match's end.
  analytics.OnWaveModifierSelected("forest", "stage_1", "Haste", "WM_Haste", 2);
  analytics.OnWaveEnd(1, "m-1");
  analytics.OnWaveEnd(1, "m-1");  // the same wave again: nothing
  analytics.OnWaveEnd(2, "m-1");  // a quiet wave
  Account(0, 1);
  // Wave 2 was reported by OnWaveEnd, so the match end adds no third event. The hero's level 0
  // comes out as 1, and the counts are 1 game and 0 wins, giving "loss 1 1 0".
  analytics.OnMatchEnd(false, 2, "m-1", "Hero_Ashbite", 0);  // its last wave was reported already
  ASSERT_EQ(reports.waves.size(), 2u);
  const auto& first = reports.waves[0];
  EXPECT_EQ(first.matchId, "m-1");
  EXPECT_EQ(first.goldSpent, 50);
  // Escapes are grouped by name, so three goblins and a wolf make two entries.
  EXPECT_EQ(first.creepsEscaped, (std::vector<client::CreepEscaped>{{"Goblin", 3}, {"Wolf", 1}}));
  EXPECT_EQ(first.boosterName, "WM_Haste");
  EXPECT_EQ(first.boosterLevel, 2);
  const auto& quiet = reports.waves[1];
  EXPECT_EQ(quiet.wave, 2);
  // The quiet wave shows that gold, escapes and booster are all cleared once a wave has been
  // reported.
  EXPECT_EQ(quiet.goldSpent, 0);
  EXPECT_TRUE(quiet.creepsEscaped.empty());
  EXPECT_EQ(quiet.boosterName, "");
  EXPECT_EQ(quiet.boosterLevel, 0);
  // The booster of wave 1 is gone from wave 2's event, yet it is still listed at the match's end,
  // because the list of chosen modifiers lasts for the whole match.
  EXPECT_EQ(reports.lines, (std::vector<std::string>{"tower-gold 30", "power-gold 20", "upgraded",
                                                     "modifier forest stage_1 2 Haste", "wave 1", "wave 2",
                                                     "end-card Hero_Ashbite loss 1 1 0", "end-modifier WM_Haste loss"}));
  // Unsubscribed: the hub's facts reach nothing more.
  analytics.Deinitialize();
  // The lines are cleared first, so anything found afterwards could only come from a subscription
  // that survived Deinitialize.
  reports.lines.clear();
  hub->EventGoldSpent.Emit(client::SpentGoldType::Tower, 5);
  EXPECT_TRUE(reports.lines.empty());
}

// Here the last wave has not ended by itself, so the match end has to report it. Haste is chosen
// twice but must appear once among the modifiers.
TEST_F(IngameAnalyticsTest, TheMatchEndReportsTheLastWaveAndEachModifierOnce) {
  // The system works without a hub; the handlers are then called directly.
  analytics.Initialize(nullptr);
  analytics.OnWaveModifierSelected("t", "s", "Haste", "WM_Haste", 1);
  analytics.OnWaveEnd(1, "m");
  analytics.OnWaveModifierSelected("t", "s", "Shield", "WM_Shield", 1);
  analytics.OnWaveEnd(2, "m");
  analytics.OnWaveModifierSelected("t", "s", "Haste", "WM_Haste", 3);
  Account(4, 3);
  // With 4 wins and 3 losses the hero line reads 4 + 3 = 7 games and 4 wins. Wave 3 had no
  // OnWaveEnd of its own, so this call reports it with the booster level chosen last, 3.
  analytics.OnMatchEnd(true, 3, "m", "Hero_Vines", 5);
  EXPECT_EQ(analytics.BoostersSelected(), (std::vector<std::string>{"WM_Haste", "WM_Shield"}));
  EXPECT_EQ(analytics.TrophiesBeforeMatch(), 40);
  ASSERT_EQ(reports.waves.size(), 3u);
  EXPECT_EQ(reports.waves[2].wave, 3);
  EXPECT_EQ(reports.waves[2].boosterLevel, 3);
  // The last three lines are the hero's card and then one line for each modifier, in the order
  // they were first chosen. The check on three waves above makes sure there are enough lines to
  // step back over.
  const std::vector<std::string> tail(reports.lines.end() - 3, reports.lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"end-card Hero_Vines win 5 7 4", "end-modifier WM_Haste win",
                                            "end-modifier WM_Shield win"}));
  // The next match lists its own modifiers.
  analytics.OnMatchStart({});
  // The list survives the match end, so results can still be read from it, and is emptied by the
  // next match start.
  EXPECT_TRUE(analytics.BoostersSelected().empty());
}

TEST_F(IngameAnalyticsTest, OnlyTheTenthMatchReportsTheGoal) {
  struct Case {
    std::int32_t wins, losses;
    bool goal;
  };
  // The goal depends on games played and not on wins: 6 + 4 and 0 + 10 both make ten, while 9 and
  // 11 miss it on either side.
  const Case cases[] = {{9, 0, false}, {6, 4, true}, {0, 10, true}, {5, 6, false}};
  for (const auto& c : cases) {
    reports.lines.clear();
    // A new system for each case keeps the state of one match out of the next.
    IngameAnalyticsSystem match;
    match.Initialize(nullptr);
    Account(c.wins, c.losses);
    match.OnMatchEnd(true, -1, "m", "Hero", 1);
    const bool reported = std::find(reports.lines.begin(), reports.lines.end(), "ten-matches") != reports.lines.end();
    EXPECT_EQ(reported, c.goal) << c.wins << "+" << c.losses;
  }
}

TEST_F(IngameAnalyticsTest, DeckLevels) {
  // The results fit rounding to the nearest half, with ties going to the even number of halves and
  // nothing below 1. For example 1.25 is 2.5 halves and becomes 2, so 1.0; 1.75 is 3.5 halves and
  // becomes 4, so 2.0. An average of 0 is lifted to 1.
  const std::pair<double, float> cases[] = {{0.8, 1.0f}, {1.0, 1.0f}, {1.25, 1.0f}, {1.75, 2.0f},
                                            {2.3, 2.5f}, {2.75, 3.0f}, {3.24, 3.0f}, {0.0, 1.0f}};
  for (const auto& [average, level] : cases) EXPECT_EQ(IngameAnalyticsSystem::DeckLevel(average), level) << average;
}

// The decks come first, local before opponent, and inside a deck the hero, the powers and then the
// towers. The start line closes the sequence.
TEST_F(IngameAnalyticsTest, TheMatchStartReportsBothDecksThenTheStart) {
  client::MatchStartFacts facts;
  facts.matchId = "m-7";
  facts.terrainName = "Forest";
  facts.stageName = "Stage 3";
  facts.waveSetName = "Waves_Easy";
  facts.vsBot = true;
  // The start line shows this as 2.000000, because the average passes through the deck level's
  // rounding to halves.
  facts.averageCardLevel = 1.75;
  facts.coins = 120;
  facts.playerLevel = 4;
  facts.ownedCardNames = {"MG_TowerArcherCardData", "MG_HeroAshbiteCardData"};
  // A deck is a hero, a list of powers and a list of towers. Indices start again at 0 in each
  // list, a level of 0 is reported as 1, and "MG_TowerArcherCardData" is shortened to "archer".
  facts.localDeck = {{"MG_HeroAshbiteCardData", 3}, {{"MG_FireballCardData", 0}}, {{"MG_TowerArcherCardData", 2}, {"MG_TowerMageCardData", 1}}};
  // The empty power list gives no line at all, so the opponent's tower line directly follows the
  // hero line.
  facts.opponentDeck = {{"MG_HeroVinesCardData", 0}, {}, {{"MG_TowerTeslaCardData", 4}}};
  analytics.Initialize(nullptr);
  analytics.OnMatchStart(facts);
  EXPECT_EQ(reports.lines, (std::vector<std::string>{
                               "hero equipped Forest Stage 3 3 ashbite local",
                               "power 0 1 fireball local",
                               "tower 0 2 archer local",
                               "tower 1 1 mage local",
                               "hero equipped Forest Stage 3 1 vines opponent",
                               "tower 0 4 tesla opponent",
                               "start m-7 Forest Stage 3 Waves_Easy bot 2.000000 120 4 archer,ashbite",
                           }));
}

}  // namespace

namespace {

// One creep and the player looking at it. Each case that must not count breaks one condition of a
// creep that would.
struct EscapedCase {
  const char* why;
  std::int32_t owner;       // -1: no owner
  bool unit, settings, destroyed;
  std::int32_t localPlayer;
  const char* counted;      // the name counted, or null
};

// An escaped creep counts by its unit-settings asset's own name, and only while it exists, is the
// local player's opponent's and is a unit with settings.
TEST(IngameAnalyticsEscapes, OnlyTheOpponentsExistingUnitsWithSettingsCountByTheirAssetName) {
  lockstep::AssetDatabase assets;
  auto bat = std::make_unique<sim::UnitSettings>();
  // The settings asset is found again through this id, and the expected name "bat" is the last
  // part of its path.
  bat->Id = {7};
  bat->Path = "units/bat";
  ASSERT_TRUE(assets.Add(std::move(bat)));
  // The context is given the database's address, so the database is declared before it and
  // outlives it.
  const sim::SimulationContext context(sim::RuntimeConfig{}, sim::SystemSetup::CreateSystems(), 60, &assets);
  const EscapedCase cases[] = {
      {"the opponent's bat", 1, true, true, false, 0, "bat"},
      {"player 1's opponent is player 0", 0, true, true, false, 1, "bat"},
      {"the local player's own creep", 0, true, true, false, 0, nullptr},
      {"no owner", -1, true, true, false, 0, nullptr},
      {"not a unit", 1, false, false, false, 0, nullptr},
      {"a unit without settings", 1, true, false, false, 0, nullptr},
      {"gone from the frame", 1, true, true, true, 0, nullptr},
      {"no local player", 1, true, true, false, -1, nullptr},
  };
  for (const EscapedCase& c : cases) {
    SCOPED_TRACE(c.why);
    sim::Frame frame(context);
    auto& store = frame.Entities();
    const lockstep::EntityHandle creep = store.Create();
    // For an owner of -1 the component is not added at all, which is different from an owner with
    // an invalid index.
    if (c.owner >= 0) store.AddOrGet<sim::Owner>(creep).Player = lockstep::PlayerIndex::FromIndex(c.owner);
    // A unit without settings still has the Unit component, but with a default reference that
    // leads to no asset.
    if (c.unit) store.AddOrGet<sim::Unit>(creep).Settings = c.settings ? sim::AssetRefUnitSettings{lockstep::AssetId{7}} : sim::AssetRefUnitSettings{};
    if (c.destroyed) {
      // DestroyPending follows Destroy so that the creep is really gone when its handle is looked
      // up below.
      store.Destroy(creep);
      store.DestroyPending();
    }
    // Being owned by someone else is not enough: with no local player (-1) a creep of player 1 has
    // a different owner and still must not count.
    const auto name = IngameAnalyticsSystem::EscapedCreepName(frame, creep, c.localPlayer);
    ASSERT_EQ(name.has_value(), c.counted != nullptr);
    if (name) {
      EXPECT_EQ(*name, c.counted);
    }
  }
}

}  // namespace

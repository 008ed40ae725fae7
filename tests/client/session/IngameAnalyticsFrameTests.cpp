/*
 * Checks how facts about a match travel from a simulation frame into analytics reports. The
 * fixture edits the decks of the predicted frame and the asset wrappers, the gathering functions
 * read both, and the analytics system sends its reports through an installed bridge to a recorder
 * that keeps them as text lines for comparison. Recorder and wrappers belong to the fixture, so
 * each fixture test starts with new ones, and the bridge must be installed before a report is sent
 * and emptied before the recorder goes away. The last tests leave the frame aside and check card
 * names, account results and difficulty names, partly through managers shared by the whole
 * process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/analytics/AnalyticsBridge.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/MatchRecords.h"
#include "client/backend/SettingsDataManager.h"
#include "client/match/ViewLooks.h"
#include "client/session/IngameAnalyticsSystem.h"
#include "client/session/MatchAnalyticsFacts.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Frame.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/WaveManagerMethods.h"
#include "tests/client/session/DeckReportLines.h"
#include "tests/client/session/SampleMatchFrames.h"

namespace {

using client::IngameAnalyticsSystem;
using client::MatchDeckCard;
using sim::authoring::AssetIdOfName;

// The reports of the match start, of both decks and of the wave modifiers, as lines.
class Reports final : public session_tests::DeckReportLines {
 public:
  // The fields become one bar-separated line, so a test can compare a whole report at once, for
  // example "modifier meadow|Sample Meadow|2|SpellHex".
  void EventSelectedModifier(const std::string& terrain, const std::string& stage, std::int32_t level,
                             const std::string& name) override {
    lines.push_back("modifier " + terrain + "|" + stage + "|" + std::to_string(level) + "|" + name);
  }
  // The first three strings are left out of the line. Level comes before name so that a test can
  // match the start "hero 4 " without knowing the name.
  void EventEquippedHero(const std::string&, const std::string&, const std::string&, std::int32_t level,
                         const std::string& name, bool local) override {
    lines.push_back("hero " + std::to_string(level) + " " + name + Side(local));
  }
  void EventStartStage(const std::string& matchId, const std::string& terrain, const std::string& stage,
                       const std::string& waveName, bool, float deckLvl, std::int32_t, std::int32_t,
                       const std::vector<std::string>& cards) override {
    // std::to_string writes a float with six decimals, so an average level of 2 is recorded as
    // "2.000000", and expected lines have to be spelled that way.
    lines.push_back("start " + matchId + "|" + terrain + "|" + stage + "|" + waveName + "|" + std::to_string(deckLvl) +
                    "|" + Joined(cards));
  }
};

// Builds the player data a test wants to find in the frame, turning asset names into ids and
// leaving the other fields at their defaults. Cards keep the order of the lists, which matters
// because the gathered decks and the numbered card reports are compared in that order.
sim::RuntimePlayer Deck(const char* hero, std::uint8_t heroLevel, std::vector<std::pair<const char*, std::uint8_t>> powers,
                        std::vector<std::pair<const char*, std::uint8_t>> towers) {
  sim::RuntimePlayer player;
  player.Hero.Level = heroLevel;
  player.Hero.Settings = sim::AssetRefUnitSettings{AssetIdOfName(hero)};
  for (const auto& [name, level] : powers) {
    sim::PowerCardInfo& card = player.Powers.emplace_back();
    card.Level = level;
    card.Settings = sim::AssetRefPowerSettings{AssetIdOfName(name)};
  }
  for (const auto& [name, level] : towers) {
    sim::TowerCardInfo& card = player.Towers.emplace_back();
    card.Level = level;
    card.Settings = sim::AssetRefTowerSettings{AssetIdOfName(name)};
  }
  return player;
}

// A frame of the sample stage a few ticks in, both decks installed, and the engine-side wrappers
// of the content with the project's HUD looks, the stage named "Sample Meadow", the buff
// modifier given the hex power's HUD data and the gold-income modifier none.
class MatchFramesTest : public ::testing::Test, protected session_tests::SampleMatchFrames {
 protected:
  void SetUp() override {
    client::AnalyticsBridge::Install(&reports);
    PlaySampleMatch();
    // The hero and the hex get level 0 on purpose: the average has to skip them, while the start
    // report has to raise them to 1.
    predicted_->GetPlayerData(0) = Deck("heroes/knight", 0, {{"powers/fireball", 2}, {"powers/hex", 0}},
                                        {{"towers/barrack", 3}, {"towers/archer", 1}, {"towers/mortar", 2}});
    // This deck differs from player 0's in hero level and in the number of cards, so a mix-up of
    // the local and the opposing deck shows in the tests.
    predicted_->GetPlayerData(1) = Deck("heroes/knight", 4, {{"powers/reinforcements", 1}}, {{"towers/wizard", 5}});

    const lockstep::AssetDatabase& content = battle::testing::Content();
    // The wrappers are built anew for each test, so the names and HUD data changed below do not
    // carry over to the next one.
    wrappers_ = std::make_unique<sim::authoring::EngineAssetDatabase>(content);
    client::ViewLooks looks;
    looks.LoadFile(std::filesystem::path(BATTLE_CONTENT_DIR) / "settings/ViewLooks.asset");
    // The project's looks go on first, so that the changes to single wrappers below have the last
    // word.
    looks.Apply(*wrappers_, content);
    if (const auto* stage = content.Find(AssetIdOfName("stages/sample/settings"))) {
      // The cast gives null for a wrapper of another type, and the rename is then skipped; the
      // tests would notice through the missing "Sample Meadow".
      if (auto* wrapper = dynamic_cast<sim::authoring::StageSettingsAsset*>(wrappers_->FindAsset(*stage))) wrapper->Name = "Sample Meadow";
    }
    if (const auto* buff = content.Find(AssetIdOfName("modifiers/buff"))) {
      if (auto* wrapper = dynamic_cast<sim::authoring::WaveModifierSettingsAsset*>(wrappers_->FindAsset(*buff))) {
        wrapper->HudData = sim::AssetRefHudDataSettings{AssetIdOfName("hud/powers/hex")};
      }
    }
    if (const auto* income = content.Find(AssetIdOfName("modifiers/gold-income"))) {
      if (auto* wrapper = dynamic_cast<sim::authoring::WaveModifierSettingsAsset*>(wrappers_->FindAsset(*income))) wrapper->HudData = {};
    }
  }
  // The bridge was given the address of a fixture member, so it has to let go before the fixture
  // is destroyed.
  void TearDown() override { client::AnalyticsBridge::Install(nullptr); }

  // Builds the event data of a modifier pick. A null name becomes a default asset id, which stands
  // for an invalid reference.
  static sim::WaveModifierSelectedData Pick(const char* modifier, std::int32_t player, std::uint8_t level) {
    sim::WaveModifierSelectedData data{};
    data.modifierInfo.Level = level;
    data.modifierInfo.Settings = sim::AssetRefWaveModifierSettings{modifier != nullptr ? AssetIdOfName(modifier) : lockstep::AssetId{}};
    data.player = lockstep::PlayerIndex::FromIndex(player);
    return data;
  }

  // The clock must stay declared before the engine: members are built in this order and destroyed
  // in reverse, and the engine is constructed from the clock.
  engine::ManualClock clock;
  engine::Engine engine{clock};
  Reports reports;
  std::unique_ptr<sim::authoring::EngineAssetDatabase> wrappers_;
};

TEST_F(MatchFramesTest, TheFactsOfTheSampleStageNameItsPartsAndBothDecksInOrder) {
  sim::Gameplay::Instance(*predicted_)->GameplayTime = lockstep::FixedPoint::FromRatio(759, 10);  // 75.9 s
  sim::Player::Instance(*predicted_, lockstep::PlayerIndex::FromIndex(0))->Gold = 321;
  const client::MatchFrameFacts facts = client::GatherMatchFrameFacts(*predicted_, 0, *wrappers_);
  EXPECT_EQ(facts.terrainName, "meadow");
  EXPECT_EQ(facts.stageName, "Sample Meadow");
  EXPECT_EQ(facts.waveSetName, "waves") << "the own name of stages/sample/waves";
  EXPECT_EQ(facts.localDeck.hero, (MatchDeckCard{"knight", 0}));
  // Powers are expected under names such as "SpellHex", not under the last part of their asset
  // path, as heroes and towers are. Level 0 is still reported as it is here.
  EXPECT_EQ(facts.localDeck.powers, (std::vector<MatchDeckCard>{{"SpellFireball", 2}, {"SpellHex", 0}}));
  EXPECT_EQ(facts.localDeck.towers,
            (std::vector<MatchDeckCard>{{"barrack", 3}, {"archer", 1}, {"mortar", 2}}));
  EXPECT_EQ(facts.opponentDeck.hero, (MatchDeckCard{"knight", 4}));
  EXPECT_EQ(facts.opponentDeck.powers, (std::vector<MatchDeckCard>{{"SpellReinforcements", 1}}));
  EXPECT_EQ(facts.opponentDeck.towers, (std::vector<MatchDeckCard>{{"wizard", 5}}));
  // Levels 2, 3, 1, 2 (the hero's 0 and the hex's 0 are empty slots): 2.
  EXPECT_DOUBLE_EQ(facts.averageCardLevel, 2.0);
  EXPECT_EQ(facts.heroObjectName, "knight");
  EXPECT_EQ(facts.heroLevel, 0);
  EXPECT_EQ(facts.goldRemaining, 321);
  EXPECT_EQ(facts.matchDuration, 75) << "the whole part of the gameplay time";

  // Player 1's view of the same frame swaps the decks.
  const client::MatchFrameFacts other = client::GatherMatchFrameFacts(*predicted_, 1, *wrappers_);
  EXPECT_EQ(other.localDeck.hero.level, 4);
  EXPECT_EQ(other.opponentDeck.towers.size(), 3u);
  // 10/3 has no exact fixed-point value, hence the tolerance, while the average of 2 above can be
  // compared directly. The hero's level 4 counts here because it is not 0.
  EXPECT_NEAR(other.averageCardLevel, 10.0 / 3.0, 1e-4) << "levels 4, 1, 5 in fixed point";
}

// What the start report makes of those facts: every level at least 1, local deck first.
TEST_F(MatchFramesTest, TheStartReportOfTheFrameFloorsLevelsAtOne) {
  const client::MatchFrameFacts match = client::GatherMatchFrameFacts(*predicted_, 0, *wrappers_);
  client::MatchStartFacts facts;
  facts.matchId = "m-1";
  facts.terrainName = match.terrainName;
  facts.stageName = match.stageName;
  facts.waveSetName = match.waveSetName;
  facts.averageCardLevel = match.averageCardLevel;
  facts.localDeck = match.localDeck;
  facts.opponentDeck = match.opponentDeck;
  IngameAnalyticsSystem analytics;
  analytics.Initialize(nullptr);
  analytics.OnMatchStart(facts);
  // Six lines for the local deck (a hero, two powers, three towers), three for the opponent's (one
  // of each) and the start line at the end.
  ASSERT_EQ(reports.lines.size(), 10u);
  // Cuts a line before its second space, so "hero 1 knight" becomes "hero 1".
  const auto level = [](const std::string& line) { return line.substr(0, line.find(' ', line.find(' ') + 1)); };
  EXPECT_EQ(level(reports.lines[0]), "hero 1") << reports.lines[0];
  // The second power, index 1, is the hex: its level 0 is reported as 1. The trailing space keeps
  // a level such as 10 from matching.
  EXPECT_EQ(reports.lines[2].rfind("power 1 1 ", 0), 0u) << reports.lines[2];
  EXPECT_EQ(reports.lines[3].rfind("tower 0 3 ", 0), 0u) << reports.lines[3];
  EXPECT_EQ(reports.lines[6].rfind("hero 4 ", 0), 0u) << reports.lines[6];
  EXPECT_NE(reports.lines[6].find(" opponent"), std::string::npos);
  // The average is passed on as gathered, without the floor. With the two zeros raised to 1 it
  // would be 10 / 6, about 1.67, instead of 2.
  EXPECT_EQ(reports.lines[9].rfind("start m-1|meadow|Sample Meadow|waves|2.000000|", 0), 0u) << reports.lines[9];
}

// A frame that lacks a piece gives empty or zero facts for it.
TEST_F(MatchFramesTest, MissingPiecesGiveNeutralFacts) {
  // Database, context and frame are each built from the one before, so this order also makes them
  // go away in reverse.
  const lockstep::AssetDatabase empty;
  const sim::SimulationContext bare(sim::RuntimeConfig{}, sim::SystemSetup::CreateSystems(), 60, &empty);
  const sim::Frame blank(bare);
  const sim::authoring::EngineAssetDatabase noWrappers(empty);
  struct Case {
    const char* why;
    const sim::Frame* frame;
    const sim::authoring::EngineAssetDatabase* wrappers;
    std::int32_t localPlayer;
    // The first flag says whether terrain and wave set names are expected. The second says whether
    // the player index is accepted, not that cards are expected: the blank frame sets it and still
    // has empty decks.
    bool names, decks;
  };
  const Case cases[] = {
      {"no local player", predicted_.get(), wrappers_.get(), -1, true, false},
      {"a player outside the match", predicted_.get(), wrappers_.get(), 2, true, false},
      {"no stage, no wave manager, no players", &blank, &noWrappers, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const client::MatchFrameFacts facts = client::GatherMatchFrameFacts(*c.frame, c.localPlayer, *c.wrappers);
    EXPECT_EQ(facts.terrainName.empty(), !c.names);
    EXPECT_EQ(facts.waveSetName.empty(), !c.names);
    if (!c.decks) {
      EXPECT_TRUE(facts.localDeck.powers.empty() && facts.localDeck.towers.empty() && facts.opponentDeck.towers.empty());
      EXPECT_EQ(facts.heroObjectName, "");
      EXPECT_EQ(facts.goldRemaining, 0);
      // With no levels to average the result must be 0, not the outcome of dividing by zero.
      EXPECT_EQ(facts.averageCardLevel, 0.0);
    } else {
      // Default player data: a hero slot without settings and no cards.
      EXPECT_EQ(facts.localDeck.hero.name, "");
      EXPECT_TRUE(facts.localDeck.towers.empty());
      EXPECT_EQ(facts.heroObjectName, "");
    }
  }
  // Without the wrappers the deck names are empty, the levels still there.
  const client::MatchFrameFacts unnamed = client::GatherMatchFrameFacts(*predicted_, 0, noWrappers);
  EXPECT_EQ(unnamed.stageName, "");
  // The terrain name survives without wrappers, unlike the stage name, so it does not depend on
  // them.
  EXPECT_EQ(unnamed.terrainName, "meadow");
  ASSERT_EQ(unnamed.localDeck.towers.size(), 3u);
  EXPECT_EQ(unnamed.localDeck.towers[0], (MatchDeckCard{"", 3}));
}

// Only the local player's pick of a modifier with HUD data is reported, by its HUD name, and
// the match end lists it by the modifier asset's own name.
TEST_F(MatchFramesTest, OnlyTheLocalPlayersPickOfAModifierWithHudDataIsReported) {
  struct Case {
    const char* why;
    const char* modifier;  // null: an invalid reference
    std::int32_t player, localPlayer;
    const char* reported;  // null: nothing
  };
  // The second case makes player 1 local, which shows that the pick is compared with the local
  // player given and not with player 0.
  const Case cases[] = {
      {"the local player's pick", "modifiers/buff", 0, 0, "modifier meadow|Sample Meadow|2|SpellHex"},
      {"player 1 as the local player", "modifiers/buff", 1, 1, "modifier meadow|Sample Meadow|2|SpellHex"},
      {"the opponent's pick", "modifiers/buff", 1, 0, nullptr},
      {"an invalid reference", nullptr, 0, 0, nullptr},
      {"a modifier without HUD data", "modifiers/gold-income", 0, 0, nullptr},
      {"no local player", "modifiers/buff", 0, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The recorder is shared by the cases and has to be emptied, while the analytics system is new
    // in each case, so its list of boosters starts empty.
    reports.lines.clear();
    IngameAnalyticsSystem analytics;
    analytics.Initialize(nullptr);
    analytics.OnWaveModifierSelected(*predicted_, Pick(c.modifier, c.player, 2), c.localPlayer, *wrappers_);
    if (c.reported == nullptr) {
      EXPECT_TRUE(reports.lines.empty());
      // A pick that is not reported must not enter the list for the match end either.
      EXPECT_TRUE(analytics.BoostersSelected().empty());
    } else {
      EXPECT_EQ(reports.lines, std::vector<std::string>{c.reported});
      EXPECT_EQ(analytics.BoostersSelected(), std::vector<std::string>{"buff"});
    }
  }
}

// The owned cards in the cards data manager's order, by their names; none without a collection.
TEST_F(MatchFramesTest, OwnedCardNamesFollowTheCollection) {
  backend::CardsDataManager* cards = backend::CardsDataManager::Instance();
  // This check has to come before SetCardsData, which fills the shared manager.
  EXPECT_TRUE(client::OwnedCardNames().empty());
  // The middle card stays unnamed: it must keep its place as an empty string instead of being
  // dropped.
  std::vector<backend::CardData> collection(3);
  collection[0].name = "MG_TowerArcherCardData";
  collection[2].name = "MG_HeroKnightData";
  cards->SetCardsData(collection);
  EXPECT_EQ(client::OwnedCardNames(), (std::vector<std::string>{"MG_TowerArcherCardData", "", "MG_HeroKnightData"}));
}

// The match record the end-of-match answer installed gives the stars, trophies and medals; an
// answer without a match leaves an earlier match's cached record unread.
TEST_F(MatchFramesTest, TheResultTakesOnlyTheMatchRecordTheAnswerInstalled) {
  auto capped = std::make_shared<backend::MatchData>();
  // Stars differ from the answer's 3 and the medals are set only here, so expecting 2 and 4 proves
  // that the values come from the cached record.
  capped->stars = 2;
  capped->trophies = 25;
  capped->medalsWins = 4;
  backend::DataManagerBase::Cache().UpdateOrAddData(capped);
  backend::AdminSettingsData admin;
  admin.capTrophies = 4000;
  backend::SettingsDataManager::Instance()->SetAdminSettings(std::make_shared<backend::AdminSettingsData>(admin));
  backend::MatchResultData withMatch;
  withMatch.match = backend::MatchData{};
  withMatch.match->stars = 3;  // before the star chest's cap
  withMatch.match->trophies = 25;
  // Its match stays unset, which must give zeros although the cache still holds a record with 2
  // stars.
  const backend::MatchResultData withoutMatch;
  struct Case {
    const char* why;
    const backend::MatchResultData* answer;
    std::int32_t stars, trophies, medals;
  };
  const Case cases[] = {
      {"the answer's match, as cached", &withMatch, 2, 25, 4},
      {"an answer without its match", &withoutMatch, 0, 0, 0},
      {"no answer", nullptr, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    client::MatchResultFacts facts;
    client::AddAccountResultFacts(facts, c.answer);
    EXPECT_EQ(facts.stars, c.stars);
    EXPECT_EQ(facts.trophiesEarned, c.trophies);
    EXPECT_EQ(facts.medalsWon, c.medals);
    // The cap comes from the admin settings, so it is expected even when there is no answer.
    EXPECT_EQ(facts.trophyCap, 4000);
  }
}

TEST(MatchFactNames, BotDifficulties) {
  EXPECT_EQ(client::BotDifficultyName(sim::EBotDifficulty::FirstMatches), "FirstMatches");
  EXPECT_EQ(client::BotDifficultyName(sim::EBotDifficulty::Normal), "Normal");
  EXPECT_EQ(client::BotDifficultyName(sim::EBotDifficulty::VeryKPO), "VeryKPO");
  // A value outside the enum gives an empty name.
  EXPECT_EQ(client::BotDifficultyName(static_cast<sim::EBotDifficulty>(42)), "");
}

}  // namespace

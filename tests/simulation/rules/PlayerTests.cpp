// Players and their set-up, with the check of the peer's player data.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/rules/PlayerDataValidation.h"
#include "simulation/units/ConfigurationSettings.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

using GS = EGameplayState;

// Follows a player from the data that arrives to the Player component: validation, defaults, stage
// overrides, bots and hero spawning, then the costs, gold and lookups that rest on it. Tests
// change stage, gameplay content or configuration before the match starts, since the set-up reads
// them once. Data takes one of two ways in: sent like a peer's and handled in the next step, or
// set directly after the first tick with the result readable at once. Tests that try many data
// sets build a new match for each, because a player is set up only once.
class PlayerTest : public RulesFixture {
 protected:
  // Refers to the frame's own copy, so after the set-up it shows the deck as completed or
  // replaced, not as it was sent.
  RuntimePlayer& Data(int player) { return F().GetPlayerData(player); }
  std::vector<std::uint64_t> TowerIds(int player) {
    std::vector<std::uint64_t> ids;
    for (const auto& card : Data(player).Towers) ids.push_back(card.Settings.Id.Value);
    return ids;
  }
  std::vector<std::uint8_t> TowerLevels(int player) {
    std::vector<std::uint8_t> levels;
    for (const auto& card : Data(player).Towers) levels.push_back(card.Level);
    return levels;
  }
  std::vector<std::uint64_t> EmoteIds(int player) {
    std::vector<std::uint64_t> ids;
    for (const auto& emote : Data(player).Emotes) ids.push_back(emote.Settings.Id.Value);
    return ids;
  }
  // Consecutive ids from base: Range(Ids::Tower, 4) is Tower + 0 to Tower + 3, the shape of the
  // default lists.
  static std::vector<std::uint64_t> Range(std::uint64_t base, int count) {
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < count; ++i) ids.push_back(base + static_cast<std::uint64_t>(i));
    return ids;
  }
  // Start, the first tick (OnInit) without data, then the data of both players set directly.
  void SetUpBoth(const RuntimePlayer& data0, const RuntimePlayer& data1) {
    Start();
    // The first tick has to run before the data is set; no step is needed afterwards, as setting
    // the data sets the player up.
    Step();
    SetLocalPlayerData(0, data0);
    SetLocalPlayerData(1, data1);
  }
};

// ------------------------------------------------------------------ set-up

TEST_F(PlayerTest, EmptyDataGetsTheDefaultsAndTheStartingGoldAndLives) {
  StartReadyMatch();
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    const Player* player = PlayerOf(p);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->Init);
    EXPECT_EQ(player->PlayerRef, PlayerIndex::FromIndex(p));
    EXPECT_EQ(player->Gold, 100);
    EXPECT_EQ(player->Lives, 20);
    EXPECT_FALSE(player->IsBot);
    EXPECT_EQ(TowerIds(p), Range(Ids::Tower, 4)) << "the first 4 of AllTowers";
    EXPECT_EQ(TowerLevels(p), (std::vector<std::uint8_t>{1, 1, 1, 1}));
    ASSERT_EQ(Data(p).Powers.size(), 3u);
    // Index 2 is the last of the three default powers, so this covers both the order and the count
    // of the list.
    EXPECT_EQ(Data(p).Powers[2].Settings.Id.Value, Ids::Power + 2);
    EXPECT_EQ(Data(p).Powers[2].Level, 1);
    EXPECT_EQ(EmoteIds(p), Range(Ids::Emote, 8));
    EXPECT_EQ(Data(p).Hero.Settings.Id.Value, Ids::Hero);
    EXPECT_EQ(Data(p).Hero.Level, 1);
    EXPECT_TRUE(F().Entities().Has<EmoteManager>(PlayerEntity(p)));
    // OnPlayerInitialized reached its handlers.
    EXPECT_TRUE(F().Entities().Has<DailyMissions>(PlayerEntity(p)));
    EXPECT_TRUE(F().Entities().Has<BoosterLevelManager>(PlayerEntity(p)));
  }
  // Each player lives on an entity of its own.
  EXPECT_NE(PlayerEntity(0), PlayerEntity(1));
}

TEST_F(PlayerTest, AFullDeckIsKeptAsItCame) {
  // Level 3 tells the deck's cards from the defaults, which come at level 1 with the same tower
  // ids.
  SetUpBoth(DeckData(3), EmptyData());
  EXPECT_EQ(TowerIds(0), Range(Ids::Tower, 4));
  EXPECT_EQ(TowerLevels(0), (std::vector<std::uint8_t>{3, 3, 3, 3}));
  EXPECT_EQ(Data(0).Hero.Level, 3);
  EXPECT_EQ(EmoteIds(0), Range(Ids::Emote, 8));
}

TEST_F(PlayerTest, DataWithTwoTowerCardsKeepsThoseTwo) {
  RuntimePlayer data = EmptyData();
  // Listed in descending order and outside the first four, so the result shows that the cards are
  // neither sorted nor topped up to four.
  data.Towers = {Tower(5, 2), Tower(4, 1)};
  StartReadyMatch(data);
  EXPECT_EQ(TowerIds(0), (std::vector<std::uint64_t>{Ids::Tower + 5, Ids::Tower + 4}));
  EXPECT_EQ(TowerIds(1), Range(Ids::Tower, 4));
}

TEST_F(PlayerTest, ShortDefaultListsGiveWhatTheyHave) {
  // The default lists are cut before the match starts: two towers, no powers, three emotes.
  Gameplay().AllTowers.resize(2);
  Gameplay().AllPowers.clear();
  Gameplay().AllEmotes.resize(3);
  StartReadyMatch();
  EXPECT_EQ(TowerIds(0), Range(Ids::Tower, 2));
  EXPECT_TRUE(Data(0).Powers.empty());
  EXPECT_EQ(EmoteIds(0), Range(Ids::Emote, 3));
  // An empty power list does not keep the match from starting.
  EXPECT_EQ(State(), GS::Warmup);
}

TEST_F(PlayerTest, AStageOverridingTowersGivesLevelZeroCardsAndFiveEmotesEndAsTheEightDefaults) {
  Stage().OverrideTowers = true;
  // A stage list holds asset references without levels, which is why the cards made from it end at
  // level 0.
  Stage().Towers.List = {Tower(5, 0).Settings, Tower(4, 0).Settings};
  Stage().OverrideEmotes = true;
  // Adds emotes 9, 8, 7, 6 and 5. Two of them lie outside the defaults 0 to 7, so a list merely
  // filled up to eight would not match the expected one.
  for (std::uint64_t i = 0; i < 5; ++i) Stage().Emotes.List.push_back(Emote(9 - i).Settings);
  Stage().OverridePowers = true;
  Stage().Powers.List = {Power(3, 0).Settings};
  // Player 0 brings a level-4 deck and player 1 nothing, yet both have to end with the same stage
  // cards.
  SetUpBoth(DeckData(4), EmptyData());
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(TowerIds(p), (std::vector<std::uint64_t>{Ids::Tower + 5, Ids::Tower + 4}));
    EXPECT_EQ(TowerLevels(p), (std::vector<std::uint8_t>{0, 0}));
    ASSERT_EQ(Data(p).Powers.size(), 1u);
    EXPECT_EQ(Data(p).Powers[0].Settings.Id.Value, Ids::Power + 3);
    EXPECT_EQ(Data(p).Powers[0].Level, 0);
    EXPECT_EQ(EmoteIds(p), Range(Ids::Emote, 8)) << "a stage list of fewer than 8 is replaced";
  }
}

TEST_F(PlayerTest, TheStageOverridesGoldLivesBoosterLevelAndHero) {
  Stage().OverrideGold = true;
  Stage().StartGold = 450;
  Stage().OverrideLives = true;
  Stage().StartLives = 3;
  Stage().OverrideBoosterLevel = true;
  Stage().BoosterLevel = 6;
  Stage().OverrideHero = true;
  Stage().Hero.Hero = AssetRefUnitSettings{lockstep::AssetId{Ids::OtherHero}};
  // Player 0's hero card has level 5 and player 1 has no card, which separates the hero the stage
  // sets from the level the data brings.
  SetUpBoth(DeckData(5), EmptyData());
  EXPECT_EQ(PlayerOf(0)->Gold, 450);
  EXPECT_EQ(PlayerOf(0)->Lives, 3);
  EXPECT_EQ(Data(0).BoosterLevel, 6);
  EXPECT_EQ(Data(0).Hero.Settings.Id.Value, Ids::OtherHero);
  EXPECT_EQ(Data(0).Hero.Level, 5) << "the stage hero keeps the card's level";
  EXPECT_EQ(Data(1).Hero.Settings.Id.Value, Ids::OtherHero);
  EXPECT_EQ(Data(1).Hero.Level, 0) << "empty data: level 0 stays, the unit factory raises it to 1";
}

TEST_F(PlayerTest, AStageWithDisableEmotesCreatesNoEmoteManagerForEitherPlayer) {
  Stage().DisableEmotes = true;
  StartReadyMatch();
  EXPECT_FALSE(F().Entities().Has<EmoteManager>(PlayerEntity(0)));
  EXPECT_FALSE(F().Entities().Has<EmoteManager>(PlayerEntity(1)));
}

TEST_F(PlayerTest, APlayerIsSetUpOnce) {
  SetUpBoth(EmptyData(), EmptyData());
  // 7 is neither the starting gold nor a stage value, so a second set-up would show by overwriting
  // it.
  PlayerOf(0)->Gold = 7;
  const EntityHandle entity = PlayerEntity(0);
  SetLocalPlayerData(0, DeckData(2));
  EXPECT_EQ(PlayerOf(0)->Gold, 7);
  EXPECT_EQ(PlayerEntity(0), entity);
  // Setting data again adds no second component for player 0.
  EXPECT_EQ(F().Entities().Count<Player>(), 2);
}

TEST_F(PlayerTest, DataArrivingForAPlayerAlreadySetUpIsRefusedByTheFrame) {
  StartReadyMatch();
  const auto towers = TowerIds(0);
  RuntimePlayer late = EmptyData("late");
  // Tower 5 is not among the default four, so it would be seen at once if the late data were
  // applied.
  late.Towers = {Tower(5, 1)};
  SendPlayerData(0, late);
  Step();
  EXPECT_EQ(TowerIds(0), towers) << "the set-up's deck stays";
  // The name is kept along with the deck: the late data is refused as a whole, not card by card.
  EXPECT_EQ(Data(0).PlayerName.ToString(), "zero");
  EXPECT_EQ(LogCount("RuntimePlayer of player 0 refused: the player is already set up"), 1);
}

TEST_F(PlayerTest, DataBeforeTheFirstTickIsSetUpInThatTick) {
  Start();
  // Sent before any step, so the data waits for the first tick, which both initialises the match
  // and sets the player up.
  SendPlayerData(0, DeckData(2, "ann"));
  Step();
  ASSERT_NE(PlayerOf(0), nullptr);
  EXPECT_EQ(Data(0).PlayerName.ToString(), "ann");
  EXPECT_EQ(PlayerOf(1), nullptr) << "no data yet";
}

// ------------------------------------------------------------------ bots

TEST_F(PlayerTest, AgainstTheBotPlayerOneIsTheBotAndReadyAtOnce) {
  Config().PlayVersusBot = true;
  Start();
  SendPlayerData(0, EmptyData());
  SendPlayerData(1, EmptyData("bot"));
  Step();
  EXPECT_TRUE(PlayerOf(1)->IsBot);
  EXPECT_TRUE(PlayerOf(1)->IsReady);
  EXPECT_FALSE(PlayerOf(0)->IsBot);
  EXPECT_FALSE(PlayerOf(0)->IsReady);
  // The bot's readiness alone does not start the match: after 100 ticks it still waits for player
  // 0, whose ready command then starts it within one tick.
  Step(100);
  EXPECT_EQ(State(), GS::WaitingForPlayers);
  SendReady(0);
  Step();
  EXPECT_EQ(State(), GS::Warmup);
  // No bot settings here: the bot keeps its own data and gets the defaults.
  EXPECT_GE(LogCount("Bot settings not configured"), 1);
  // Without bot settings the bot's empty data is completed like a human player's.
  EXPECT_EQ(TowerIds(1), Range(Ids::Tower, 4));
  EXPECT_EQ(Data(1).PlayerName.ToString(), "bot");
}

TEST_F(PlayerTest, BotAgainstBotMakesBothPlayersBotsThatStartAlone) {
  Config().BotVsBot = true;
  Start();
  SendPlayerData(0, EmptyData());
  SendPlayerData(1, EmptyData());
  Step();
  EXPECT_TRUE(PlayerOf(0)->IsBot);
  EXPECT_TRUE(PlayerOf(1)->IsBot);
  // The first step set both bots up as ready, so this one reaches Warmup without a ready command
  // from anyone.
  Step();
  EXPECT_EQ(State(), GS::Warmup);
}

// ------------------------------------------------------------------ the peer's data

struct DataCase {
  const char* Name;
  // Applied to a valid level-3 deck, so the one thing it changes decides whether the data is
  // accepted.
  std::function<void(RuntimePlayer&)> Change;
  bool Accepted;
};

TEST_F(PlayerTest, ThePeersDataIsRefusedForUnknownAssetsWrongKindsLevelsAndCounts) {
  // An id no asset has. The lambda below captures it by reference, which holds because the cases
  // are used within this function.
  const AssetRefTowerSettings unknownTower{lockstep::AssetId{0x1234}};
  const std::vector<DataCase> cases = {
      {"a full deck", [](RuntimePlayer&) {}, true},
      {"level 8", [](RuntimePlayer& d) { d.Towers[0].Level = 8; }, true},
      {"an empty tower slot", [](RuntimePlayer& d) { d.Towers[1] = TowerCardInfo{}; }, true},
      {"a level-0 tower card", [](RuntimePlayer& d) { d.Towers[1].Level = 0; }, true},
      {"no hero", [](RuntimePlayer& d) { d.Hero = HeroCardInfo{}; }, true},
      {"another hero", [](RuntimePlayer& d) { d.Hero.Settings.Id = lockstep::AssetId{Ids::OtherHero}; }, true},
      {"an unknown tower", [&](RuntimePlayer& d) { d.Towers[2].Settings = unknownTower; }, false},
      {"a power as tower", [](RuntimePlayer& d) { d.Towers[0].Settings.Id = lockstep::AssetId{Ids::Power}; }, false},
      {"a tower as power", [](RuntimePlayer& d) { d.Powers[0].Settings.Id = lockstep::AssetId{Ids::Tower}; }, false},
      {"a tower as hero (its settings derive from a unit's)",
       [](RuntimePlayer& d) { d.Hero.Settings.Id = lockstep::AssetId{Ids::Tower}; }, false},
      {"a power as hero", [](RuntimePlayer& d) { d.Hero.Settings.Id = lockstep::AssetId{Ids::Power}; }, false},
      {"an emote as hero", [](RuntimePlayer& d) { d.Hero.Settings.Id = lockstep::AssetId{Ids::Emote}; }, false},
      {"an unknown emote", [](RuntimePlayer& d) { d.Emotes[3].Settings.Id = lockstep::AssetId{0x55}; }, false},
      {"an empty emote", [](RuntimePlayer& d) { d.Emotes[3] = EmoteInfo{}; }, false},
      {"a tower card without asset", [](RuntimePlayer& d) { d.Towers[0].Settings = {}; }, false},
      {"tower level 9", [](RuntimePlayer& d) { d.Towers[0].Level = 9; }, false},
      {"power level 200", [](RuntimePlayer& d) { d.Powers[1].Level = 200; }, false},
      {"hero level 9", [](RuntimePlayer& d) { d.Hero.Level = 9; }, false},
      {"5 towers", [](RuntimePlayer& d) { d.Towers.push_back(Tower(4, 1)); }, false},
      {"4 powers", [](RuntimePlayer& d) { d.Powers.push_back(Power(3, 1)); }, false},
      {"9 emotes", [](RuntimePlayer& d) { d.Emotes.push_back(Emote(8)); }, false},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new match per case: a player is set up once, so a second data set in the same match would
    // no longer be applied.
    RulesMatch match;
    match.Start();
    match.Step();
    RuntimePlayer data = DeckData(3, "peer");
    // The booster level is no card; together with the name it shows below what outlives a refusal.
    data.BoosterLevel = 4;
    c.Change(data);
    std::string reason;
    // The check is called directly first, then the same data goes through the set-up, and both
    // have to reach the same verdict.
    EXPECT_EQ(PlayerDataValidation::IsAcceptable(match.F(), data, &reason), c.Accepted) << reason;
    match.SetLocalPlayerData(0, data);
    const RuntimePlayer& applied = match.F().GetPlayerData(0);
    ASSERT_NE(match.PlayerOf(0), nullptr);
    // An accepted deck leaves no refusal in the log, a refused one exactly one line.
    EXPECT_EQ(match.LogCount("RuntimePlayer of player 0 refused"), c.Accepted ? 0 : 1) << match.LogText();
    EXPECT_EQ(applied.PlayerName.ToString(), "peer");
    EXPECT_EQ(applied.BoosterLevel, 4);
    if (c.Accepted) continue;
    // Set up as if the data had no cards.
    ASSERT_EQ(applied.Towers.size(), 4u);
    // One bad card costs the whole deck: even when only an emote was wrong, the level-3 towers
    // give way to the level-1 defaults.
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(applied.Towers[i].Settings.Id.Value, Ids::Tower + i);
      EXPECT_EQ(applied.Towers[i].Level, 1);
    }
    EXPECT_EQ(applied.Powers.size(), 3u);
    EXPECT_EQ(applied.Emotes.size(), 8u);
    EXPECT_EQ(applied.Hero.Settings.Id.Value, Ids::Hero);
    EXPECT_EQ(applied.Hero.Level, 1);
  }
}

// A hero card naming anything but a hero's settings says what it names: a tower's settings are a
// unit's by kind, yet no hero.
TEST_F(PlayerTest, AHeroCardOfAnotherKindIsRefusedNamingWhatItIs) {
  struct Case {
    const char* Name;
    std::uint64_t Id;
    std::string Reason;
  };
  // The reasons print asset ids in decimal, so 0x4321 reads 17185. A change to the fixture's tower
  // or power ids changes these strings as well.
  const Case cases[] = {
      {"a tower", Ids::Tower, "hero card names asset 9103745171752747264, a TowerSettings, which is no hero's UnitSettings"},
      {"a power", Ids::Power + 1, "hero card names asset 9103745171752747521, a PowerSettings, which is no hero's UnitSettings"},
      {"nothing in the content", 0x4321, "hero card names asset 17185, which is not in the content"},
  };
  Start();
  Step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RuntimePlayer data = DeckData();
    data.Hero.Settings.Id = lockstep::AssetId{c.Id};
    std::string reason;
    // Here the data is only judged and never set, so one match serves all cases.
    EXPECT_FALSE(PlayerDataValidation::IsAcceptable(F(), data, &reason));
    EXPECT_EQ(reason, c.Reason);
  }
}

// The highest card level follows the meta-game's, which the gameplay content carries.
TEST_F(PlayerTest, TheHighestCardLevelAcceptedIsTheGameplaySettingOrEight) {
  struct Case {
    std::uint8_t Setting;
    std::uint8_t Level;
    bool Accepted;
  };
  // Setting 0 means the fallback of 8. Any other setting takes its place in both directions: 10
  // lets level 10 through and 5 already refuses 6.
  const Case cases[] = {{0, 8, true}, {0, 9, false}, {10, 10, true}, {10, 11, false}, {5, 5, true}, {5, 6, false}};
  for (const Case& c : cases) {
    // Converted to int because a stream prints a std::uint8_t as a character.
    SCOPED_TRACE(::testing::Message() << "setting " << int{c.Setting} << ", level " << int{c.Level});
    RulesMatch match;
    // The limit is part of the content and is set before the start.
    match.Gameplay().MaxCardLevel = c.Setting;
    match.Start();
    match.Step();
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // three would have different types and the braced list could not be deduced. Tower, power and
    // hero levels thus go through the same limit.
    for (auto change : {+[](RuntimePlayer& d, std::uint8_t l) { d.Towers[0].Level = l; },
                        +[](RuntimePlayer& d, std::uint8_t l) { d.Powers[2].Level = l; },
                        +[](RuntimePlayer& d, std::uint8_t l) { d.Hero.Level = l; }}) {
      RuntimePlayer data = DeckData(1);
      change(data, c.Level);
      std::string reason;
      EXPECT_EQ(PlayerDataValidation::IsAcceptable(match.F(), data, &reason), c.Accepted) << reason;
    }
  }
}

TEST_F(PlayerTest, RefusedStreamBytesKeepThePreviousDataAndSetNobodyUp) {
  Start();
  // Three bytes that do not form player data, sent raw past the serialisation of SendPlayerData.
  SendRawPlayerData(0, {1, 2, 3});
  Step();
  EXPECT_EQ(PlayerOf(0), nullptr);
  // The refusal is logged once, and the player stays without a component.
  EXPECT_EQ(LogCount("RuntimePlayer"), 1);
}

// ------------------------------------------------------------------ heroes

class HeroTest : public PlayerTest {
 protected:
  // All three expectations on position need a y other than zero, or the mirrored point would equal
  // the original.
  const FixedVector3 spawn{FixedPoint::FromInt(2), FixedPoint::FromInt(-3), FixedPoint::Zero()};
  FixedVector3 PositionOf(EntityHandle entity) { return F().Entities().Get<VeyTransform>(entity).Position; }
};

TEST_F(HeroTest, HeroesSpawnInWarmupAtTheSpawnPointMirroredForPlayerOne) {
  AddHeroSpawn(spawn, false);
  StartReadyMatch();
  // The match has just entered Warmup here; the heroes come with the state's first tick, not with
  // the change of state.
  EXPECT_FALSE(G()->AreHeroesSpawned);
  Step();  // the first Warmup tick
  EXPECT_TRUE(G()->AreHeroesSpawned);
  const EntityHandle hero0 = PlayerOf(0)->Hero;
  const EntityHandle hero1 = PlayerOf(1)->Hero;
  ASSERT_TRUE(F().Entities().Exists(hero0));
  ASSERT_TRUE(F().Entities().Exists(hero1));
  EXPECT_EQ(PositionOf(hero0), spawn);
  // Only y changes sign: (2, -3, 0) becomes (2, 3, 0) for player 1.
  EXPECT_EQ(PositionOf(hero1), (FixedVector3{spawn.X, -spawn.Y, spawn.Z}));
  EXPECT_EQ(F().Entities().Get<Owner>(hero1).Player, P1);
  EXPECT_EQ(F().Entities().Get<Unit>(hero0).Settings.Id.Value, Ids::Hero);
  EXPECT_EQ(F().Entities().Get<Unit>(hero0).Level, 1);
}

TEST_F(HeroTest, BothHeroesFaceLeftWhenTheSpawnPointFlips) {
  // The second argument is the flip. It turns both heroes to -x, and the mirroring of player 1 in
  // y leaves that direction alone.
  AddHeroSpawn(spawn, true);
  StartReadyMatch();
  Step();
  for (int p = 0; p < 2; ++p) {
    const EntityHandle hero = PlayerOf(p)->Hero;
    EXPECT_EQ(F().Entities().Get<VeyTransform>(hero).Direction,
              (FixedVector3{-FixedPoint::OneValue(), FixedPoint::Zero(), FixedPoint::Zero()}))
        << p;
  }
}

TEST_F(HeroTest, SpawningAgainSpawnsOnlyForAPlayerWhoseHeroIsGone) {
  AddHeroSpawn(spawn, false);
  StartReadyMatch();
  Step();
  const EntityHandle hero0 = PlayerOf(0)->Hero;
  const EntityHandle hero1 = PlayerOf(1)->Hero;
  const std::int32_t units = F().Entities().Count<Unit>();
  // Without an override position the spawn point is used. Both heroes exist, so nothing is spawned
  // and the unit count stays.
  G()->SpawnHeroes(F(), std::nullopt);
  EXPECT_EQ(F().Entities().Count<Unit>(), units);
  EXPECT_EQ(PlayerOf(0)->Hero, hero0);
  F().Entities().DestroyInstantly(hero1);
  // Player 0 still has a hero and ignores the override; player 1's hero is gone and comes back at
  // (1, -1), the given point with y mirrored.
  G()->SpawnHeroes(F(), FixedVector2{FixedPoint::FromInt(1), FixedPoint::FromInt(1)});
  EXPECT_EQ(PlayerOf(0)->Hero, hero0);
  const EntityHandle again = PlayerOf(1)->Hero;
  ASSERT_TRUE(F().Entities().Exists(again));
  // The new hero has a handle of its own, so the old one does not come back to life.
  EXPECT_NE(again, hero1);
  EXPECT_EQ(PositionOf(again), (FixedVector3{FixedPoint::FromInt(1), FixedPoint::FromInt(-1), FixedPoint::Zero()}))
      << "the override position, mirrored, z 0";
}

TEST_F(HeroTest, NoHeroForAStageWithDisableHeroADisabledPlayerOrAMissingHeroAsset) {
  AddHeroSpawn(spawn, false);
  Stage().DisableHero = true;
  StartReadyMatch();
  // Several ticks of Warmup, so a hero that merely spawned late would be noticed.
  Step(5);
  EXPECT_TRUE(G()->DisableHeroAtStart);
  EXPECT_FALSE(G()->AreHeroesSpawned);
  EXPECT_EQ(PlayerOf(0)->Hero, EntityHandle::None);

  PlayerOf(0)->IsDisabled = true;
  // Written into the frame after the set-up, because data naming an unknown hero would have been
  // refused earlier and replaced by the default hero.
  F().GetPlayerData(1).Hero.Settings.Id = lockstep::AssetId{0x4321};
  // Called by hand so that one call meets both reasons: player 0 is disabled and player 1's hero
  // has no asset.
  G()->SpawnHeroes(F(), std::nullopt);
  EXPECT_EQ(PlayerOf(0)->Hero, EntityHandle::None);
  EXPECT_EQ(PlayerOf(1)->Hero, EntityHandle::None);
}

TEST_F(HeroTest, WithoutASpawnPointTheHeroesStandAtTheOrigin) {
  StartReadyMatch();
  Step();
  PositionTag tag{};
  // With no matching tag on the map the position is zero and the tag passed in stays zeroed.
  EXPECT_EQ(PositionTag::GetPosition(F(), EPositionTag::HeroSpawn, tag), FixedVector3{});
  EXPECT_EQ(tag.Tag, static_cast<EPositionTag>(0));
  // Mirroring zero gives zero, so player 1's hero stands on the same point as player 0's.
  EXPECT_EQ(PositionOf(PlayerOf(1)->Hero), FixedVector3{});
}

// ------------------------------------------------------------------ costs and gold

TEST_F(PlayerTest, TheBuildCostFollowsTheTowerTypeModifierAndNeverFallsBelowOne) {
  auto& configuration = AddAsset<ConfigurationSettings>(0x7E57000000000400ull);
  ConfigurationValue cost;
  cost.Key = "cost";
  cost.Type = ConfigurationValueType::FP;
  // One cost per card level: level 1 costs 100 and level 2 costs 150.
  cost.FP.Values = {FixedPoint::FromInt(100), FixedPoint::FromInt(150)};
  configuration.Value.Dict.Values.push_back(cost);
  auto tower = std::make_unique<TowerSettings>();
  tower->Id = lockstep::AssetId{0x7E57000000000401ull};
  tower->TowerType = TowerType::Mage;
  tower->ConfigurationAsset = AssetRefConfigurationSettings{configuration.Id};
  // The id is copied first, since the pointer is empty once the asset has been moved into the
  // match.
  const auto towerId = tower->Id;
  AddAsset(std::move(tower));
  RuntimePlayer data = EmptyData();
  TowerCardInfo card{};
  card.Level = 1;
  card.Settings = AssetRefTowerSettings{towerId};
  TowerCardInfo second = card;
  second.Level = 2;
  // Slots 0 and 1 hold the same mage tower at levels 1 and 2; slot 2 holds a tower without a cost
  // setting.
  data.Towers = {card, second, Tower(0, 1)};
  SetUpBoth(data, EmptyData());

  Player& player = *PlayerOf(0);
  // The modifier is a percentage that starts at 100, which leaves the costs as the asset states
  // them.
  EXPECT_EQ(player.GetTowerCostModifier(F(), TowerType::Mage), FixedPoint::FromInt(100));
  EXPECT_EQ(player.GetTowerBuildCost(F(), 0), 100);
  EXPECT_EQ(player.GetTowerBuildCost(F(), 1), 150);
  // The change is added to the percentage: 100 - 20 = 80, so 100 gold becomes 80 and 150 becomes
  // 120.
  player.AddTowerCostModifier(F(), TowerType::Mage, FixedPoint::FromInt(-20));
  EXPECT_EQ(player.GetTowerCostModifier(F(), TowerType::Mage), FixedPoint::FromInt(80));
  EXPECT_EQ(player.GetTowerBuildCost(F(), 0), 80);
  EXPECT_EQ(player.GetTowerBuildCost(F(), 1), 120);
  // Takes the remaining 80 away. At 0 percent the product is 0, which the lower bound raises to 1.
  player.AddTowerCostModifier(F(), TowerType::Mage, FixedPoint::FromInt(-80));
  EXPECT_EQ(player.GetTowerBuildCost(F(), 0), 1);
  EXPECT_EQ(player.GetTowerCostModifier(F(), TowerType::Archer), FixedPoint::FromInt(100)) << "other types untouched";
  // A tower without a "cost" costs 1 (0 rises to 1) and warns.
  EXPECT_EQ(player.GetTowerBuildCost(F(), 2), 1);
  EXPECT_GE(LogCount("Tower has no cost setting in json file."), 1);
  // An index outside the deck is a caller error: logged, and no price that makes a tower free.
  EXPECT_EQ(player.GetTowerBuildCost(F(), 3), 65535);
}

TEST_F(PlayerTest, GoldChangesSaturate) {
  SetUpBoth(EmptyData(), EmptyData());
  Player& player = *PlayerOf(0);
  // 65530 + 10 would be 65540, beyond the 65535 the gold can hold, so it stops there instead of
  // wrapping round to a small number.
  player.Gold = 65530;
  player.AddGold(10);
  EXPECT_EQ(player.Gold, 65535);
  // 65535 - 70000 is negative and ends at 0. The amount itself exceeds 16 bits, so it must not be
  // narrowed before the sum.
  player.AddGold(-70000);
  EXPECT_EQ(player.Gold, 0);
  player.AddGold(12);
  // An ordinary change after both bounds shows that adding goes on normally from 0.
  EXPECT_EQ(player.Gold, 12);
}

TEST_F(PlayerTest, InstanceFindsTheFirstPlayerComponentOfThePlayer) {
  SetUpBoth(EmptyData(), EmptyData());
  EntityHandle entity = EntityHandle::None;
  EXPECT_EQ(Player::Instance(F(), P1, &entity), PlayerOf(1));
  EXPECT_EQ(entity, PlayerEntity(1));
  // The handle still holds player 1's entity from the call above, so this also shows that a failed
  // lookup resets it to None.
  EXPECT_EQ(Player::Instance(F(), PlayerIndex::FromIndex(2), &entity), nullptr);
  EXPECT_EQ(entity, EntityHandle::None);
  // Queries about a player that does not exist answer with a neutral value: no lives, no attacker,
  // no kill.
  EXPECT_EQ(Gameplay::GetPlayerLives(F(), PlayerIndex::FromIndex(2)), 0);
  EXPECT_EQ(Gameplay::GetPlayerLastAttacker(F(), PlayerIndex::FromIndex(2)), EntityHandle::None);
  EXPECT_FALSE(Gameplay::PlayerKilledKillToWinUnit(F(), PlayerIndex::FromIndex(2)));
}

TEST_F(PlayerTest, DataForAPlayerOutsideTheMatchSetsNobodyUp) {
  Start();
  Step();
  // Index 3 is a valid index with no player in this match, and None is no index at all. Both are
  // turned away, each with a log line of its own.
  G()->PlayerDataSet(F(), PlayerIndex::FromIndex(3));
  G()->PlayerDataSet(F(), PlayerIndex::None);
  EXPECT_EQ(F().Entities().Count<Player>(), 0);
  EXPECT_EQ(LogCount("outside the match ignored"), 2);
}

}  // namespace
}  // namespace sim::rulestest

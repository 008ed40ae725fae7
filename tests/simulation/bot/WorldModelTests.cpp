// The bot's set-up in a match and its world model: influence map, supply and demand, purchase
// utility and damage handicap.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "simulation/bot/AIUtils.h"
#include "simulation/core/Extensions.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/rules/PlayerDataValidation.h"
#include "tests/simulation/bot/BotFixture.h"
#include "tests/simulation/bot/BotMatch.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::bottest {
namespace {

using D = AITileDirection;
using lockstep::DictPtr;
using lockstep::FrameDictionary;
using lockstep::FrameList;
using lockstep::ListPtr;
using lockstep::PlayerIndex;
using rulestest::P0;
using rulestest::P1;
using rulestest::RulesMatch;

Owner OwnedBy(PlayerIndex player) {
  Owner owner{};
  owner.Player = player;
  return owner;
}

// The cast cuts toward zero, so a fraction that binary cannot hold lands just below its value:
// Fx(0.1) is raw 6553, not 6554. Halves and quarters are exact, which is why most of the
// comparisons below can ask for equality.
FixedPoint Fx(double value) { return FixedPoint::FromRaw(static_cast<std::int64_t>(value * 65536)); }

template <typename T>
ListPtr<T> MakeList(Frame& frame, const std::vector<T>& values) {
  // The capacity is at least 1, so an empty vector still gives an allocated list with a count of
  // 0.
  const auto list = frame.Heap().AllocateList<T>(std::max<std::int32_t>(1, static_cast<std::int32_t>(values.size())));
  for (const T& value : values) frame.Heap().ResolveList(list).Add(value);
  return list;
}

template <typename T>
std::vector<T> Read(Frame& frame, ListPtr<T> list) {
  std::vector<T> values;
  // A handle that does not resolve gives an empty vector, the same as an empty list. A test that
  // must tell the two apart has to look at the handle.
  FrameList<T> view;
  if (!frame.Heap().TryResolve(list, view)) return values;
  for (std::int32_t i = 0; i < view.Count(); ++i) values.push_back(view.Get(i));
  return values;
}

// ------------------------------------------------------------------ the bot's set-up

std::string DeckText(const RuntimePlayer& data) {
  // The text holds the name and each card's id and level in deck order, so two decks compare equal
  // only if their order matches too. The hero is not part of it.
  std::string text = data.PlayerName.ToString();
  for (const auto& card : data.Towers) text += " t" + std::to_string(card.Settings.Id.Value) + "/" + std::to_string(card.Level);
  for (const auto& card : data.Powers) text += " p" + std::to_string(card.Settings.Id.Value) + "/" + std::to_string(card.Level);
  return text;
}

TEST(BotSetUp, TheBotDrawsItsNameAndDeckAtTheOpponentsLevelAndGetsItsWorldModel) {
  BotMatch match;
  // Player 0 brings cards of level 3 and the bot brings empty data, so each card found on player 1
  // afterwards was drawn during the start, and its level 3 can only follow the opponent's.
  match.StartReadyMatch(RulesMatch::DeckData(3), RulesMatch::EmptyData("bot"));
  const RuntimePlayer& bot = match.Data(1);
  const std::set<std::string> names = {"Bramble", "Thistle", "Marigold"};
  EXPECT_TRUE(names.contains(bot.PlayerName.ToString())) << bot.PlayerName.ToString();
  ASSERT_EQ(bot.Towers.size(), 2u);  // one per tower slot
  ASSERT_EQ(bot.Powers.size(), 2u);
  for (const auto& card : bot.Towers) {
    EXPECT_EQ(card.Level, 3);
    EXPECT_TRUE(card.Settings.IsValid());
  }
  for (const auto& card : bot.Powers) EXPECT_EQ(card.Level, 3);
  // The sample deck's one hero, a hero's settings, at the same level.
  EXPECT_EQ(bot.Hero.Settings.Id, authoring::AssetIdOfName("heroes/knight"));
  EXPECT_EQ(bot.Hero.Level, 3);
  const auto* hero = match.F().Assets().Get<UnitSettings>(bot.Hero.Settings);
  // The checks below dereference the hero's settings, so a missing asset has to end the test here.
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE(PlayerDataValidation::IsHeroSettings(*hero));
  EXPECT_TRUE(HasFlag(hero->Tags, EUnitTags::Hero));
  EXPECT_EQ(match.LogCount("Bot asset bot/deck is misconfigured"), 0) << match.LogText();

  const AIManager* map = match.On<AIManager>(1);
  const AIUtilityManager* utility = match.On<AIUtilityManager>(1);
  ASSERT_NE(map, nullptr);
  ASSERT_NE(utility, nullptr);
  EXPECT_EQ(map->Owner, P1);
  // The utility lists below have one entry for each card drawn, 2 towers and 2 powers, so a card's
  // index in the deck can serve as its index in the list.
  EXPECT_EQ(map->PathTileCount, 4u);  // tiles 26, 32, 38 and 44
  EXPECT_EQ(Read(match.F(), utility->UtilityByTower).size(), 2u);
  EXPECT_EQ(Read(match.F(), utility->UtilityByPower).size(), 2u);
  // The human player's entity carries neither component. Code that reads them for a player has to
  // allow for a null result.
  EXPECT_EQ(match.On<AIManager>(0), nullptr);
  EXPECT_EQ(match.On<AIUtilityManager>(0), nullptr);
}

TEST(BotSetUp, TheSeedFixesTheDeck) {
  std::set<std::string> decks;
  // Each seed plays two separate matches. The first run records the deck, so its own comparison
  // holds trivially and the second run does the checking.
  for (const std::int32_t seed : {1, 2, 3, 4, 5, 6}) {
    std::string first;
    for (int run = 0; run < 2; ++run) {
      BotMatch match(seed);
      match.StartReadyMatch(RulesMatch::DeckData(2), RulesMatch::EmptyData("bot"));
      const std::string deck = DeckText(match.Data(1));
      if (run == 0) first = deck;
      EXPECT_EQ(deck, first) << "seed " << seed;
    }
    decks.insert(first);
  }
  // Two different decks among the six seeds are enough, since several seeds may well draw the same
  // one.
  EXPECT_GT(decks.size(), 1u) << "every seed drew the same bot";
}

TEST(BotSetUp, UnderBotAgainstBotTheFirstPlayerStillGetsCardsOfLevelOne) {
  // The second argument turns on bot against bot. Both players come with empty data, so there are
  // no opponent's cards to take a level from and both decks end up at level 1.
  BotMatch match(1, true);
  match.StartReadyMatch(RulesMatch::EmptyData("a"), RulesMatch::EmptyData("b"));
  for (int player = 0; player < 2; ++player) {
    const RuntimePlayer& data = match.Data(player);
    ASSERT_EQ(data.Towers.size(), 2u) << player;
    for (const auto& card : data.Towers) EXPECT_EQ(card.Level, 1) << "player " << player;
    for (const auto& card : data.Powers) EXPECT_EQ(card.Level, 1) << "player " << player;
    EXPECT_NE(match.On<AIManager>(player), nullptr) << player;
  }
}

// The bot's branch answers whether the stage's deck overrides apply: not to a bot that drew its deck.
TEST(BotSetUp, TheStagesTowersGoToABotWithoutBotSettingsOnly) {
  const TowerCardInfo stageTower = RulesMatch::Tower(5, 0);
  for (const bool botSettings : {true, false}) {
    SCOPED_TRACE(botSettings ? "with bot settings" : "without bot settings");
    BotMatch match;
    // The bot settings and the stage's overrides have to be in place before StartReadyMatch,
    // because the decks are settled during the start.
    if (!botSettings) match.Terrain().BotSettings = AssetRefBotSettings{};
    match.Stage().OverrideTowers = true;
    match.Stage().Towers.List = {stageTower.Settings};
    match.StartReadyMatch(RulesMatch::DeckData(3), RulesMatch::EmptyData("bot"));
    const auto& towers = match.Data(1).Towers;
    // The stage lists one tower while a drawn deck has two, so the size and the settings together
    // tell which of the two decks the bot holds.
    const bool stages = towers.size() == 1 && towers[0].Settings == stageTower.Settings;
    EXPECT_EQ(stages, !botSettings) << DeckText(match.Data(1));
    ASSERT_EQ(match.Data(0).Towers.size(), 1u) << "the player always gets the stage's";
    EXPECT_EQ(match.Data(0).Towers[0].Settings, stageTower.Settings);
  }
}

// ------------------------------------------------------------------ influence map

TEST(InfluenceMap, ALookAheadTimeNamesALayer) {
  using Task = AIManager::UpdateTask;
  // Half a second already moves on to the next layer: 0.49 stays on the current tiles, 0.5 names
  // one second and 1.5 names two. 2.5 stays with two seconds, and a negative time counts as now.
  const std::vector<std::pair<double, Task>> cases = {
      {0, Task::TilesCurrent},  {0.5, Task::Tiles1Second},  {1, Task::Tiles1Second}, {1.5, Task::Tiles2Seconds},
      {2, Task::Tiles2Seconds}, {2.5, Task::Tiles2Seconds}, {-1, Task::TilesCurrent}, {0.49, Task::TilesCurrent}};
  for (const auto& [delay, task] : cases) EXPECT_EQ(AIManager::UpdateTaskFromFP(Fx(delay)), task) << delay;
}

TEST(InfluenceMap, AnUnknownLayerGivesNoGridAndDoesNotThrow) {
  AIManager manager{};
  // The handles 7 and 5 point at no real dictionary. That is enough here, as the test compares
  // handles and resolves none of them.
  manager.GroundTileData = DictPtr<std::uint16_t, AITileData>{7};
  DictPtr<std::uint16_t, AITileData> ground{5};
  DictPtr<std::uint16_t, AITileData> flying{5};
  lockstep::LogCapture capture;
  // Both outputs start at 5 and must come back as 0, so a caller that ignores the false result
  // holds a null handle and not the grid of an earlier call.
  EXPECT_FALSE(manager.GetDensityGrid(3, ground, flying));
  EXPECT_EQ(ground.Handle, 0u);
  EXPECT_EQ(flying.Handle, 0u);
  EXPECT_TRUE(manager.GetDensityGrid(0, ground, flying));
  EXPECT_EQ(ground.Handle, 7u);
}

TEST(InfluenceMap, CreepsNearTheExitWeighMore) {
  // Below a distance of 0.2 (raw 13107) the weight is divided by the distance, and from 0.2 on it
  // stays as it is. Zero is left out of the boost because there is no reciprocal to take.
  const FixedPoint w = FixedPoint::FromInt(10);
  EXPECT_EQ(AIManager::ApplyNearExitBoost(w, FixedPoint::Zero()), w) << "at the exit";
  EXPECT_EQ(AIManager::ApplyNearExitBoost(w, FixedPoint::FromRaw(13107)), w) << "at 0.2";
  // 0.1 (raw 6553): raw 2^32 / 6553 = 655420, about 10.001.
  EXPECT_EQ(AIManager::ApplyNearExitBoost(w, FixedPoint::FromRaw(6553)), w * FixedPoint::FromRaw(655420));
  // One raw step under the limit the boost is already about 5: 2^32 / 13106 gives raw 327710, so
  // 10 becomes roughly 50.005. The weight thus jumps at the limit instead of growing smoothly.
  EXPECT_EQ(AIManager::ApplyNearExitBoost(w, FixedPoint::FromRaw(13106)).RoundToInt(), 50);
  EXPECT_EQ(AIManager::ApplyNearExitBoost(w, Fx(0.5)), w);
}

// A 3 x 3 board of path tiles below y = 0, every tile with all four sides open except the ones
// the case closes.
struct SmallBoard : BotFixture {
  explicit SmallBoard(std::vector<std::uint16_t> passable = {}) {
    Start("");
    auto& store = F().Entities();
    GridManager grid{};
    grid.ColumnCount = 3;
    grid.RowCount = 3;
    grid.TileSize = FixedPoint::OneValue();
    std::vector<TileType> types(9, TileType::Path);
    // Tiles named in `passable` change their type and so leave the path, but they keep their
    // directions in TileData. A case that differs by such a tile therefore tests the tile type
    // alone.
    for (const auto tile : passable) types[tile] = TileType::Passable;
    grid.TileTypes = MakeList(F(), types);
    store.Set(store.Create(), grid);
    AITileManager tiles{};
    tiles.TileData = F().Heap().AllocateDictionary<std::uint16_t, AITileDirection>(9);
    for (std::uint16_t tile = 0; tile < 9; ++tile) {
      F().Heap().ResolveDictionary(tiles.TileData).Set(tile, static_cast<D>(31));
    }
    store.Set(store.Create(), tiles);
    // The layer starts empty, so Tiles() later returns just the tiles that a creep's weight has
    // reached.
    layer = F().Heap().AllocateDictionary<std::uint16_t, AITileData>(8);
  }
  // Tile centres: column + 0.5, -(row + 0.5).
  FixedPoint Add(FixedVector2 position, FixedPoint weight) {
    // The maximum starts from zero on each call while the layer keeps its weights. What comes back
    // is thus the heaviest sum this call touched, including what earlier calls left on the tile.
    FixedPoint maximum = FixedPoint::Zero();
    AIManager::AddWeightToTile(F(), position, weight, maximum, layer, *GridManager::Instance(F()),
                               *AITileManager::Instance(F()));
    return maximum;
  }
  // Copies the layer into an ordered map, so a test can compare the number of tiles and look them
  // up without depending on the dictionary's order.
  [[nodiscard]] std::map<std::uint16_t, AITileData> Tiles() {
    std::map<std::uint16_t, AITileData> tiles;
    for (const auto entry : F().Heap().ResolveDictionary(layer)) tiles[entry.Key] = entry.Value;
    return tiles;
  }
  DictPtr<std::uint16_t, AITileData> layer{};
};

// Weights in quarters: C, U, D, L, R.
std::vector<std::int64_t> Quarters(const AITileData& tile) {
  // A quarter is raw 16384, so a weight of 0.75 reads as 3 and a weight of 1 as 4. The division
  // drops anything smaller than a quarter.
  const auto q = [](FixedPoint w) { return w.Raw / (FixedPoint::One / 4); };
  return {q(tile.CenterWeight), q(tile.UpWeight), q(tile.DownWeight), q(tile.LeftWeight), q(tile.RightWeight)};
}

TEST(InfluenceMap, ACreepsWeightSpreadsOverItsSectorsAndOneNeighbour) {
  struct Case {
    const char* why;
    FixedVector2 position;
    std::vector<std::uint16_t> passable;
    std::map<std::uint16_t, std::vector<std::int64_t>> tiles;
  };
  // Tile 4 is the middle of the board, around (1.5, -1.5). A creep at its centre gives the full
  // weight to the centre and 0.75 to each side. At (1.5, -1.2) it is in the up sector: up gets 1,
  // the centre 0.75, left and right 0.5, down nothing, and tile 1 above gets 0.75 on its down
  // side, the one facing the creep.
  const std::vector<Case> cases = {
      {"centre", {Fx(1.5), Fx(-1.5)}, {}, {{4, {4, 3, 3, 3, 3}}}},
      {"up: the tile above gets its down share", {Fx(1.5), Fx(-1.2)}, {}, {{4, {3, 4, 0, 2, 2}}, {1, {0, 0, 3, 0, 0}}}},
      {"down", {Fx(1.5), Fx(-1.8)}, {}, {{4, {3, 0, 4, 2, 2}}, {7, {0, 3, 0, 0, 0}}}},
      {"left", {Fx(1.2), Fx(-1.5)}, {}, {{4, {3, 2, 2, 4, 0}}, {3, {0, 0, 0, 0, 3}}}},
      {"right", {Fx(1.8), Fx(-1.45)}, {}, {{4, {3, 2, 2, 0, 4}}, {5, {0, 0, 0, 3, 0}}}},
      {"up in the top row: no tile above", {Fx(1.5), Fx(-0.2)}, {}, {{1, {3, 4, 0, 2, 2}}}},
      {"a neighbour off the path still gets its share", {Fx(1.5), Fx(-1.2)}, {1}, {{4, {3, 4, 0, 2, 2}}, {1, {0, 0, 3, 0, 0}}}},
      {"a creep on a tile off the path adds nothing", {Fx(1.5), Fx(-1.5)}, {4}, {}},
  };
  for (const auto& c : cases) {
    SmallBoard board(c.passable);
    const FixedPoint maximum = board.Add(c.position, FixedPoint::OneValue());
    const auto tiles = board.Tiles();
    ASSERT_EQ(tiles.size(), c.tiles.size()) << c.why;
    for (const auto& [tile, quarters] : c.tiles) {
      ASSERT_TRUE(tiles.contains(tile)) << c.why << ": tile " << tile;
      EXPECT_EQ(Quarters(tiles.at(tile)), quarters) << c.why << ": tile " << tile;
    }
    // The largest single share is the creep's full weight of 1. When its own tile is off the path
    // nothing is written and the maximum stays at zero.
    EXPECT_EQ(maximum, c.tiles.empty() ? FixedPoint::Zero() : FixedPoint::OneValue()) << c.why;
  }
}

TEST(InfluenceMap, TwoCreepsInOneSectorAddUpAndRaiseTheMaximum) {
  SmallBoard board;
  board.Add({Fx(1.5), Fx(-1.5)}, FixedPoint::OneValue());
  const FixedPoint maximum = board.Add({Fx(1.5), Fx(-1.5)}, FixedPoint::FromInt(2));
  // The maximum follows the sum on the tile, 1 + 2 = 3, and not the heavier creep's 2. Each side
  // holds 0.75 x 3 = 2.25, which is 9 quarters.
  EXPECT_EQ(maximum, FixedPoint::FromInt(3));
  EXPECT_EQ(Quarters(board.Tiles().at(4)), (std::vector<std::int64_t>{12, 9, 9, 9, 9}));
}

TEST(InfluenceMap, EachActiveTickRebuildsOneLayerFromTheOpponentsCreepsOnAndOffThePath) {
  BotMatch match;
  match.StartFirstWave();
  auto& store = match.F().Entities();
  // Places a living creep of player 0 by hand. FollowPath is what the count below looks for, so a
  // creep without it would be missing from that count.
  const auto creep = [&](FixedVector2 at) {
    const EntityHandle entity = match.AddWaveCreep(0);
    store.Get<VeyTransform>(entity).Position = {at.X, at.Y, FixedPoint::Zero()};
    store.AddOrGet<FollowPath>(entity);
    store.AddOrGet<Target>(entity);  // targetable
    return entity;
  };
  creep({Fx(-0.5), Fx(-1.5)});  // tile 32, on the path
  creep({Fx(2.5), Fx(-1.5)});   // tile 35, beside it
  // One tick rebuilds one of the three layers, so three ticks are needed before all of them show
  // the creeps placed above. With fewer steps, a layer checked below could still be without them.
  match.Step(3);
  const AIManager& map = *match.On<AIManager>(1);
  // The expected count is taken from the store and not fixed at 2, because the wave that was
  // started may have creeps of its own. The filter keeps living units of player 0, the bot's
  // opponent.
  int counted = 0;
  store.ForEach<FollowPath, Health>([&](EntityHandle entity, FollowPath&, Health& health) {
    if (EntityExtensions::Owner(entity, match.F()) == P0 && health.IsAlive()) ++counted;
  });
  EXPECT_GE(counted, 2);
  EXPECT_EQ(map.CreepCount, static_cast<std::uint32_t>(counted)) << "a creep off the path is counted too";
  for (const auto layer : {map.GroundTileData, map.GroundTileData1Seconds, map.GroundTileData2Seconds}) {
    AITileData tile{};
    // Tile 32 must have an entry in each of the three layers, and the assertion stops the test
    // before the weights of a missing one are compared.
    ASSERT_TRUE(match.F().Heap().ResolveDictionary(layer).TryGet(32, tile));
    EXPECT_GT(tile.CenterWeight, FixedPoint::Zero());
    EXPECT_LE(tile.CenterWeight, FixedPoint::OneValue()) << "normalised by the heaviest creep";
  }
  // Every creep placed here walks on the ground, so the tile's summary has ground weight and no
  // flying weight.
  AITileWeightData weights{};
  ASSERT_TRUE(match.F().Heap().ResolveDictionary(map.TileWeight2Sec).TryGet(32, weights));
  EXPECT_GT(weights.GroundWeight, FixedPoint::Zero());
  EXPECT_EQ(weights.FlyingWeight, FixedPoint::Zero());
}

// ------------------------------------------------------------------ supply and demand

AIPathWaveData Ground(double value) {
  // Fields that are not set stay zero, so a demand built here asks for ground value alone and a
  // supply of another kind cannot hide in it.
  AIPathWaveData data{};
  data.GroundValue = Fx(value);
  return data;
}
AIPathWaveData Flying(double value) {
  AIPathWaveData data{};
  data.FlyingValue = Fx(value);
  return data;
}

// With the default coverage multiplier of 0 the holder's coverage has no effect on the level,
// which keeps the sums in the tests below simple.
AITowerLevelData Physical(double damage, double coverageMultiplier = 0) {
  AITowerLevelData level{};
  level.GroundPhysicalDamage = Fx(damage);
  level.CoverageMultiplier = Fx(coverageMultiplier);
  return level;
}

// Two paths; the bot (player 1) holds an AIUtilityManager filled by hand: wave 0 demands on both
// paths, wave 1 ("short") lists path 0 only, and modifier 0 of the set has two levels.
struct TwoPaths : RulesMatch {
  TwoPaths() {
    // The modifier asset, the modifier set and the bot flag have to be in place before
    // StartReadyMatch. The lists after it are written into the running match and replace what the
    // manager held.
    auto& modifier = AddAsset<WaveModifierSettings>(0x7E57000000000900ull);
    modifierRef = AssetRefWaveModifierSettings{modifier.Id};
    WaveModifierSet().AttackWaveModifiers = {modifierRef};
    Config().PlayVersusBot = true;
    StartReadyMatch();
    Frame& f = F();
    auto& store = f.Entities();
    botEntity = PlayerEntity(1);
    auto& manager = store.AddOrGet<AIUtilityManager>(botEntity);
    // The supply starts with a hero who deals 1 physical ground damage on both paths. As
    // ToSupplyAtPath maps it, that is a ground value of 1 and a ground magic resistance value of 1
    // for each path.
    const AIPathWaveData hero = Physical(1).ToSupplyAtPath(FixedPoint::OneValue(), FixedPoint::OneValue());
    // Demand, balance and supply each get one entry for each of the two paths. The path index ties
    // the three lists together, so their lengths have to agree.
    manager.UtilityDemand.UtilityByPath = MakeList(f, std::vector<AIPathWaveData>(2));
    manager.UtilityBalance.UtilityByPath = MakeList(f, std::vector<AIPathWaveData>(2));
    manager.UtilitySupply.UtilityByPath = MakeList(f, std::vector<AIPathWaveData>{hero, hero});
    AITowerData card{};
    card.Level1 = Physical(1);
    card.Level2 = Physical(3, 1);
    manager.UtilityByTower = MakeList(f, std::vector<AITowerData>{card});
    AIWaveModifierData levels{};
    // Both records list path 0 only. Level 1 adds a ground demand of 1 and level 2 adds 2.
    levels.WaveData = MakeList(f, std::vector<AIWaveData>{Wave({Ground(1)}), Wave({Ground(2)})});
    manager.UtilityByWaveModifier = MakeList(f, std::vector<AIWaveModifierData>{levels});

    AIWaveManager* waves = AIWaveManager::Instance(f);
    EXPECT_NE(waves, nullptr);
    // The waves made by the match own nested lists on the frame heap. They are released before the
    // handle is overwritten, as nothing could reach them afterwards.
    waves->FreeWaveData(f);
    waves->WaveData = MakeList(f, std::vector<AIWaveData>{Wave({Ground(4), Flying(2)}), Wave({Ground(1)})});
  }
  AIWaveData Wave(const std::vector<AIPathWaveData>& paths) {
    AIWaveData wave{};
    wave.PathWaveData = MakeList(F(), paths);
    return wave;
  }
  // Fetches the component anew for each use, so no test holds a reference to it while entities and
  // components are being added.
  AIUtilityManager& Manager() { return F().Entities().Get<AIUtilityManager>(botEntity); }
  void AddOpponentModifier(std::uint8_t level) {
    // The modifier belongs to player 0, because the bot's demand grows with what its opponent has
    // chosen. It sits on an entity of its own and not on the player's.
    WaveModifier modifier{};
    modifier.Player = P0;
    modifier.Level = level;
    modifier.Settings = modifierRef;
    F().Entities().Set(F().Entities().Create(), modifier);
  }
  // Demand for the wave, then the balance, as the systems run them.
  std::vector<AIPathWaveData> Balance(std::int8_t wave) {
    // The order matters: UpdateDemand reads the current wave and raises the pending flag, and
    // Update then works out the balance and clears the flag. The two expectations pin down that
    // handshake.
    WaveManager()->CurrentWaveIndex = wave;
    Manager().UpdateDemand(F(), P1);
    EXPECT_TRUE(Manager().HasPendingBalanceUpdate);
    Manager().Update(F(), botEntity, P1);
    EXPECT_FALSE(Manager().HasPendingBalanceUpdate);
    return Read(F(), Manager().UtilityBalance.UtilityByPath);
  }

  AssetRefWaveModifierSettings modifierRef{};
  EntityHandle botEntity{};
};

TEST(SupplyDemand, TheBalanceIsTheDemandNotCoveredNormalisedByItsLargestValue) {
  TwoPaths match;
  // The bot's supply on each path answers 1 of ground value; the wave asks 4 and 2 of flying.
  const auto balance = match.Balance(0);
  // The demand left uncovered is 4 - 1 = 3 on path 0 and 2 - 0 = 2 on path 1. All values are
  // divided by the largest, 3, which gives 1 and 2/3.
  EXPECT_EQ(balance[0].GroundValue, Fx(1));      // (4 - 1) / 3
  EXPECT_EQ(balance[1].FlyingValue, Fx(2) / Fx(3));
  EXPECT_EQ(balance[1].GroundValue, FixedPoint::Zero());  // supply beyond demand is floored
  // The gold-saving value is divided by the same 3, but in the balance only. The demand keeps its
  // raw 3275, so a further Update does not shrink it again.
  EXPECT_EQ(match.Manager().UtilityBalance.UtilitySaveGold, FixedPoint::FromRaw(3275) / Fx(3));
  EXPECT_EQ(match.Manager().UtilityDemand.UtilitySaveGold.Raw, 3275);
}

TEST(SupplyDemand, AShortWaveLeavesTheOtherPathsDemandAsItWas) {
  TwoPaths match;
  // Wave 0 is run first to leave a flying demand of 2 on path 1. Wave 1 has no entry for that
  // path, so this older value has to survive.
  match.Balance(0);
  const auto balance = match.Balance(1);
  const auto demand = Read(match.F(), match.Manager().UtilityDemand.UtilityByPath);
  EXPECT_EQ(demand[0].GroundValue, Fx(1));
  EXPECT_EQ(demand[1].FlyingValue, Fx(2));
  // Path 0 asks for 1 and the hero covers 1, so nothing is left there. The 2 on path 1 is then the
  // largest value and becomes 1.
  EXPECT_EQ(balance[0].GroundValue, FixedPoint::Zero());
  EXPECT_EQ(balance[1].FlyingValue, Fx(1));
}

TEST(SupplyDemand, AnOpponentsModifierAddsTheRecordOfItsLevelAndNothingBeyondTheList) {
  struct Case {
    std::uint8_t level;
    double groundDemand;
  };
  // Level 0 would read the entry before the list; level 5 lies past its two levels.
  for (const Case& c : {Case{1, 5}, Case{2, 6}, Case{0, 4}, Case{5, 4}}) {
    TwoPaths match;
    match.AddOpponentModifier(c.level);
    match.Balance(0);
    const auto demand = Read(match.F(), match.Manager().UtilityDemand.UtilityByPath);
    EXPECT_EQ(demand[0].GroundValue, Fx(c.groundDemand)) << "level " << int{c.level};
    EXPECT_EQ(demand[1].FlyingValue, Fx(2)) << "a one-path record adds to the first path only";
  }
}

// A tower of the bot on holder 0 (path weights 1 and 0.5, coverage 2).
struct TwoPathsWithTower : TwoPaths {
  explicit TwoPathsWithTower(std::vector<FixedPoint> pathWeights = {Fx(1), Fx(0.5)}) {
    Frame& f = F();
    auto& store = f.Entities();
    // The holder entity and its record are separate: the coverage and path weights lie in the
    // AIHolderManager's list, which has a single record for this one holder.
    AIHolderData holderData{};
    holderData.Coverage = Fx(2);
    holderData.PathWeight = MakeList(f, pathWeights);
    AIHolderManager holders{};
    holders.UtilityByHolder = MakeList(f, std::vector<AIHolderData>{holderData});
    store.Set(store.Create(), holders);
    holder = store.Create();
    TowerHolder towerHolder{};
    store.Set(holder, towerHolder);
    tower = store.Create();
    ::sim::Tower component{};
    component.Holder = holder;
    store.Set(tower, component);
    store.Set(tower, OwnedBy(P1));
    Unit unit{};
    // The tower stands at level 1, but the supply does not include it yet. A test has to call
    // OnTowerBought to add its share.
    unit.UpgradeLevel = 1;
    store.Set(tower, unit);
  }
  std::vector<FixedPoint> GroundPhysicalSupply() {
    std::vector<FixedPoint> values;
    // Physical damage counts as an answer to magic resistance, so the supply of a tower that deals
    // physical damage is read from GroundMagicResistanceValue.
    for (const auto& path : Read(F(), Manager().UtilitySupply.UtilityByPath)) values.push_back(path.GroundMagicResistanceValue);
    return values;
  }
  EntityHandle holder{};
  EntityHandle tower{};
};

TEST(SupplyDemand, AnUpgradeTakesTheOldLevelsShareWithTheNewCoverageFactor) {
  TwoPathsWithTower match;
  match.Manager().OnTowerBought(match.F(), match.tower, P1);
  // Level 1 ignores coverage: 1 x path weight on top of the hero's 1.
  EXPECT_EQ(match.GroundPhysicalSupply(), (std::vector<FixedPoint>{Fx(2), Fx(1.5)}));
  // The level is raised before the call, because OnTowerUpgraded takes the unit's level as the new
  // one and the level below it as the old. The share taken off uses the new factor of 2, so path 0
  // loses 2 and not the 1 that the purchase added.
  match.F().Entities().Get<Unit>(match.tower).UpgradeLevel = 2;
  match.Manager().OnTowerUpgraded(match.F(), match.tower, P1);
  // Level 2's coverage factor is 1 x (2 - 1) + 1 = 2: (2 - 1 x 2) + 3 x 2 on path 0,
  // (1.5 - 0.5 x 2) + 3 x 0.5 x 2 on path 1.
  EXPECT_EQ(match.GroundPhysicalSupply(), (std::vector<FixedPoint>{Fx(6), Fx(3.5)}));
  EXPECT_TRUE(match.Manager().HasPendingBalanceUpdate);
}

TEST(SupplyDemand, AHolderWithFewerPathWeightsThanPathsAddsNoSupply) {
  // There is one path weight for two paths. Even path 0, which has a weight, gains nothing, so the
  // supply is never updated for just some of the paths. With nothing changed, no new balance is
  // asked for.
  TwoPathsWithTower match({Fx(1)});
  match.Manager().OnTowerBought(match.F(), match.tower, P1);
  EXPECT_EQ(match.GroundPhysicalSupply(), (std::vector<FixedPoint>{Fx(1), Fx(1)}));
  EXPECT_FALSE(match.Manager().HasPendingBalanceUpdate);
}

TEST(SupplyDemand, RemovingTheManagerFreesTheNestedListsToo) {
  TwoPaths match;
  Frame& f = match.F();
  // This is a copy, so its handles can still be read after the component is gone. The nested
  // handles below must be read before the removal too, since their outer list is freed with it.
  const auto manager = match.Manager();
  const auto modifierWaves = Read(f, manager.UtilityByWaveModifier).front().WaveData;
  const auto paths = Read(f, modifierWaves).front().PathWaveData;
  f.Entities().Remove<AIUtilityManager>(match.botEntity);
  for (const std::uint32_t handle : {manager.UtilityDemand.UtilityByPath.Handle, manager.UtilityBalance.UtilityByPath.Handle,
                                     manager.UtilitySupply.UtilityByPath.Handle, modifierWaves.Handle, paths.Handle}) {
    // Free answers false for a handle that is no longer allocated. A true here would mean that
    // removing the component had left the list behind.
    EXPECT_FALSE(f.Heap().Free(handle)) << "handle " << handle << " was still allocated";
  }
}

// ------------------------------------------------------------------ purchase utility

// A rules match with the AI settings of a bot, a WaveManager at a chosen wave of 4, the bot's
// influence map with no creeps, and a holder of distance 2 to the exit.
struct Purchase : RulesMatch {
  Purchase() {
    auto& ai = AddAsset<AISettings>(0x7E57000000000A01ull);
    // The reach grows in a straight line from 1 at the start of the match to 3 at its end. The
    // wave's share of all waves is the position on the curve.
    ai.CustomConfig.BuyTower.MaxDistanceToExitByWaveNumber.Keys = {FixedCurveKey{Fx(0), Fx(1)}, FixedCurveKey{Fx(1), Fx(3)}};
    ai.CustomConfig.BuyTower.TowerTypeRatio = {
        TowerTypeRatioAIConfig{TowerType::Archer, FixedCurve{{FixedCurveKey{Fx(0), Fx(0)}, FixedCurveKey{Fx(1), Fx(1)}}}}};
    auto& bot = AddAsset<BotSettings>(0x7E57000000000A02ull);
    bot.AISettings = AssetRefAISettings{ai.Id};
    Terrain().BotSettings = AssetRefBotSettings{bot.Id};
    // With 4 waves, wave n lies at n / 4 of the match, which gives round positions on the curves.
    SetWaveCount(4);
    Config().PlayVersusBot = true;
    StartReadyMatch();
    Frame& f = F();
    // This is a copy of the bot's component. A test can change counts in it without touching the
    // match, but its dictionary handles still lead to the match's own data, so the tile set below
    // is visible through both.
    manager = f.Entities().Get<AIManager>(PlayerEntity(1));
    // Creeps two seconds ahead on tile 5, next to the holder: a defending level finds work there.
    AITileData crowded{};
    crowded.EnabledDirections = D::Center;
    crowded.CenterWeight = Fx(1);
    f.Heap().ResolveDictionary(manager.GroundTileData2Seconds).Set(5, crowded);
    AITileManager tiles{};
    tiles.TileDistanceToExitWeightData = f.Heap().AllocateDictionary<std::uint16_t, FixedPoint>(1);
    f.Heap().ResolveDictionary(tiles.TileDistanceToExitWeightData).Set(5, Fx(1));
    f.Entities().Set(f.Entities().Create(), tiles);
    holderData.DistanceToExit = Fx(2);
    // The holder's path weights and the need below both have one entry, for the same single path.
    // Tile 5 is the holder's one neighbour and also the tile with creeps and an exit weight.
    holderData.PathWeight = MakeList(f, std::vector<FixedPoint>{Fx(1)});
    holderData.AdjacentTiles = MakeList(f, std::vector<std::uint16_t>{5});
    need = MakeList(f, std::vector<AIPathWaveData>{Ground(1)});
  }
  FixedPoint Utility(std::int32_t wave, const AITowerData& card, const AITowerLevelData& level) {
    // The index is one less than the wave's number, so wave 0 sets it to -1, the state before the
    // first wave.
    WaveManager()->CurrentWaveIndex = static_cast<std::int8_t>(wave - 1);
    return AIUtils::GetPurchaseUtility(F(), EntityHandle::None, EntityHandle::None, manager, need, holderData, card, level);
  }
  AIManager manager{};
  AIHolderData holderData{};
  ListPtr<AIPathWaveData> need{};
};

AITowerData Card(TowerType type, double attack = 0) {
  AITowerData card{};
  card.TowerType = type;
  // Only level 1 is filled in. The attack value is what makes a level count as an attack on the
  // opponent, so with the default of 0 the card is a defending one.
  card.Level1 = Physical(1);
  card.Level1.Attack = Fx(attack);
  return card;
}

TEST(PurchaseUtility, EarlyWavesBuyNoAttackAndNoSecondBarrack) {
  Purchase match;
  // With a distance of 0 the holder is within reach at any wave, so a score of zero below can only
  // come from the rules for early waves.
  match.holderData.DistanceToExit = FixedPoint::Zero();
  // An attacking level is worth most where no creeps come near: this holder has no neighbours.
  const auto adjacent = match.holderData.AdjacentTiles;
  match.holderData.AdjacentTiles = {};
  const AITowerData attack = Card(TowerType::Archer, 1);
  for (const std::int32_t wave : {0, 1, 2, 3}) {
    EXPECT_EQ(match.Utility(wave, attack, attack.Level1), FixedPoint::Zero()) << "wave " << wave;
  }
  EXPECT_GT(match.Utility(4, attack, attack.Level1), FixedPoint::Zero());

  // The barrack is a defending card, so it needs the crowded neighbour back in order to score
  // above zero.
  match.holderData.AdjacentTiles = adjacent;
  const AITowerData barrack = Card(TowerType::Barrack);
  EXPECT_GT(match.Utility(1, barrack, barrack.Level1), FixedPoint::Zero()) << "the first barrack";
  // One barrack already stands, which rules out another on wave 1. From wave 2 on the limit is
  // gone and the same card scores again.
  match.manager.TowerBarrackCount = 1;
  EXPECT_EQ(match.Utility(1, barrack, barrack.Level1), FixedPoint::Zero());
  EXPECT_GT(match.Utility(2, barrack, barrack.Level1), FixedPoint::Zero());
}

TEST(PurchaseUtility, AHolderBeyondTheReachOfThisStageOfTheMatchScoresNothing) {
  Purchase match;  // reach 1 at the start, 3 at the last wave; the holder is 2 from the exit
  const AITowerData archer = Card(TowerType::Archer);
  EXPECT_EQ(match.Utility(0, archer, archer.Level1), FixedPoint::Zero());
  EXPECT_EQ(match.Utility(1, archer, archer.Level1), FixedPoint::Zero());  // 1.5 at 1 of 4
  // The reach is exactly 2 here, equal to the holder's distance, so the limit itself still counts
  // as within reach.
  EXPECT_GT(match.Utility(2, archer, archer.Level1), FixedPoint::Zero());  // 2 at 2 of 4
}

TEST(PurchaseUtility, TheTypeRatioCurveWeighsACardByItsShareOfTheBotsTowers) {
  Purchase match;
  Frame& f = match.F();
  // A distance of 0 keeps the reach rule out of this test, leaving the type ratio as the one thing
  // that changes between the two calls.
  match.holderData.DistanceToExit = FixedPoint::Zero();
  AIHolderManager holders{};
  holders.UtilityByHolder = MakeList(f, std::vector<AIHolderData>{match.holderData});
  AIUtilityManager utility{};
  utility.UtilityBalance.UtilityByPath = match.need;
  utility.UtilityByTower = MakeList(f, std::vector<AITowerData>{Card(TowerType::Archer)});
  const EntityHandle holder = f.Entities().Create();
  f.Entities().Set(holder, TowerHolder{});
  match.WaveManager()->CurrentWaveIndex = 1;

  // 9 is past the end of the one-card list, so a 0 afterwards proves that the call has set the
  // index.
  std::uint8_t index = 9;
  // With no towers standing the share is (0 + 1) / (0 + 1) = 1: the card is counted as if it were
  // already built. The curve gives 1 there, so this result is the unweighted utility.
  const FixedPoint alone = AIUtils::GetBestBuyTowerUtility(f, holder, match.manager, holders, utility, index);
  EXPECT_GT(alone, FixedPoint::Zero());
  EXPECT_EQ(index, 0);
  // One archer of two towers: (1 + 1) / (2 + 1).
  match.manager.TowerCount = 2;
  match.manager.TowerCountByType = f.Heap().AllocateDictionary<TowerType, std::uint16_t>(2);
  f.Heap().ResolveDictionary(match.manager.TowerCountByType).Set(TowerType::Archer, 1);
  // Two raw units of tolerance allow for the different order of rounding in the two products.
  EXPECT_NEAR(AIUtils::GetBestBuyTowerUtility(f, holder, match.manager, holders, utility, index).Raw,
              (alone * FixedPoint::FromRatio(2, 3)).Raw, 2);
}

TEST(PurchaseUtility, CostsAndTheUtilityPerGold) {
  // The utility is multiplied by 200 / 100, so a card at half the third value doubles its utility.
  // A cost of zero skips the division.
  EXPECT_EQ(AIUtils::ApplyCost(Fx(2), Fx(100), Fx(200)), Fx(4));
  EXPECT_EQ(AIUtils::ApplyCost(Fx(2), FixedPoint::Zero(), Fx(200)), Fx(2)) << "no cost: unchanged";
  // A multiplier of 0 gives a neutral 1 whatever the coverage. A coverage below 1 is returned as
  // it is, and above 1 the surplus is scaled: 2 x (1.5 - 1) + 1 = 2.
  EXPECT_EQ(AIUtils::GetCoverageMultiplier(Fx(0), Fx(3)), Fx(1));
  EXPECT_EQ(AIUtils::GetCoverageMultiplier(Fx(2), Fx(0.5)), Fx(0.5));
  EXPECT_EQ(AIUtils::GetCoverageMultiplier(Fx(2), Fx(1.5)), Fx(2));

  Purchase match;
  Frame& f = match.F();
  const EntityHandle holder = f.Entities().Create();
  TowerHolder blocked{};
  blocked.IsBlocked = true;
  // The cost is tried on a blocked holder, where the unblock cost comes on top of the card's. The
  // sum has to stay at the 16-bit maximum.
  blocked.UnblockCost = 100;
  f.Entities().Set(holder, blocked);
  // A card index past the deck costs 65535; the unblock cost must not wrap it to 99.
  EXPECT_EQ(AIUtils::GetBuildTowerCost(f, holder, P1, 40), FixedPoint::FromInt(65535));
}

TEST(PurchaseUtility, ATilesWeightTakesTheSectorOfTheLastRecordRead) {
  Purchase match;
  Frame& f = match.F();
  auto& heap = f.Heap();
  const auto layer = [&](D sector, double weight) {
    auto dict = heap.AllocateDictionary<std::uint16_t, AITileData>(1);
    AITileData tile{};
    tile.EnabledDirections = static_cast<D>(31);
    // The low centre weight of 0.1 gives each record a rival sector, so the heavier one has to be
    // chosen. For a centre record the next assignment replaces it.
    tile.CenterWeight = Fx(0.1);
    (sector == D::Up ? tile.UpWeight : sector == D::Down ? tile.DownWeight : tile.CenterWeight) = Fx(weight);
    heap.ResolveDictionary(dict).Set(5, tile);
    return dict;
  };
  // Each layer has its weight in a different sector, so the sector that comes back tells which
  // record was read last.
  const auto ground = layer(D::Up, 1);
  const auto flying = layer(D::Down, 2);
  const auto coverage = layer(D::Center, 3);
  const auto distance = AITileManager::Instance(f)->TileDistanceToExitWeightData;
  const DictPtr<std::uint16_t, AITileData> none{};
  struct Case {
    const char* why;
    DictPtr<std::uint16_t, AITileData> flyingGrid;
    double swarm;
    D sector;
    double weight;
  };
  // With a swarm defence of 0 the coverage layer is not read, and the sector stays that of the
  // ground or flying record. With 1 it is read last: the sector becomes the centre and the weights
  // add up to 1 + 2 + 3 + 6 = 12.
  const std::vector<Case> cases = {
      {"ground only", none, 0, D::Up, 1},
      {"flying read after ground", flying, 0, D::Down, 1 + 2},
      {"coverage read last with a swarm defence", flying, 1, D::Center, 1 + 2 + 3 * 1 + 3 * 2},
  };
  for (const auto& c : cases) {
    D sector = D::None;
    const FixedPoint weight = AIUtils::GetTileWeight(f, 5, Fx(1), Fx(1), Fx(c.swarm), Fx(c.swarm), Fx(1), Fx(1), ground,
                                                     c.flyingGrid, coverage, distance, sector);
    EXPECT_EQ(sector, c.sector) << c.why;
    EXPECT_EQ(weight, Fx(c.weight)) << c.why;
  }
  // Tile 6 has no entry in the distance dictionary, which holds tile 5 alone.
  D sector = D::None;
  EXPECT_EQ(AIUtils::GetTileWeight(f, 6, Fx(1), Fx(1), Fx(0), Fx(0), Fx(1), Fx(1), layer(D::Up, 1), none, coverage,
                                   distance, sector),
            FixedPoint::Zero())
      << "a tile without an exit-distance weight weighs nothing";
}

TEST(PurchaseUtility, ALevelWithoutDamageGetsAResistancesFactorOfOne) {
  Purchase match;
  Frame& f = match.F();
  // The tile has creeps with armour, so there is something to weigh. A level with no damage of
  // either kind still ends at 1, which leaves a utility multiplied by it unchanged.
  AITileWeightData crowded{};
  crowded.TotalWeight = Fx(1);
  crowded.GroundWeight = Fx(1);
  crowded.GroundArmorWeight = Fx(0.5);
  f.Heap().ResolveDictionary(match.manager.TileWeight2Sec).Set(5, crowded);
  EXPECT_EQ(AIUtils::GetTowerAdjacentTilesResistancesWeight(f, match.manager, match.holderData.AdjacentTiles,
                                                            AITowerLevelData{}),
            FixedPoint::OneValue());
  // Physical damage against half-armoured ground creeps: 0.5 x 0.5 + 1.
  EXPECT_EQ(AIUtils::GetTowerAdjacentTilesResistancesWeight(f, match.manager, match.holderData.AdjacentTiles, Physical(1)),
            FixedPoint::OneValue());
}

TEST(PurchaseUtility, EqualSkillsChooseTheSecond) {
  Purchase match;
  Frame& f = match.F();
  auto& store = f.Entities();
  match.holderData.DistanceToExit = FixedPoint::Zero();
  AIHolderManager holders{};
  holders.UtilityByHolder = MakeList(f, std::vector<AIHolderData>{match.holderData});
  AIUtilityManager utility{};
  utility.UtilityBalance.UtilityByPath = match.need;
  const EntityHandle tower = store.Create();
  store.Set(tower, ::sim::Tower{});
  store.Set(tower, OwnedBy(P1));
  store.Set(tower, Unit{});
  const EntityHandle holder = store.Create();
  TowerHolder standing{};
  // The holder points at a tower that already stands, since a skill is bought for an existing
  // tower and not for an empty holder. The tower in turn has an owner and a unit.
  standing.Tower = tower;
  store.Set(holder, standing);
  match.WaveManager()->CurrentWaveIndex = 1;
  // The first skill wins only when it is strictly better: 2 against 1 gives index 0, while 1
  // against 1 gives index 1.
  for (const auto& [first, second, chosen] : {std::tuple{1.0, 1.0, 1}, std::tuple{2.0, 1.0, 0}, std::tuple{1.0, 2.0, 1}}) {
    AITowerData card = Card(TowerType::Archer);
    card.Skill1 = Physical(first);
    card.Skill2 = Physical(second);
    utility.UtilityByTower = MakeList(f, std::vector<AITowerData>{card});
    std::uint8_t index = 9;
    EXPECT_GT(AIUtils::GetPurchaseTowerSkillUtility(f, holder, match.manager, holders, utility, index), FixedPoint::Zero());
    EXPECT_EQ(index, chosen) << first << " against " << second;
  }
}

// ------------------------------------------------------------------ damage handicap

struct Handicap : RulesMatch {
  explicit Handicap(std::vector<WaveFPValue> towers) {
    auto& bot = AddAsset<BotSettings>(0x7E57000000000B01ull);
    BotDifficulty normal{};
    normal.TowersDamageMultiplierByWave = std::move(towers);
    // The hero's table is the same for every test: 1.5 on wave 1, which is 50 %. It shows that the
    // hero's handicap does not depend on the towers' table.
    normal.HeroDamageMultiplierByWave = {WaveFPValue{EWaveNumber::Wave1, Fx(1.5)}};
    bot.Difficulties = {normal};
    Terrain().BotSettings = AssetRefBotSettings{bot.Id};
    Config().PlayVersusBot = true;
    StartReadyMatch();
    // Index 0 is wave 1, the wave that the tables' first entries are written for.
    WaveManager()->CurrentWaveIndex = 0;
  }
  EntityHandle AddTower(PlayerIndex owner) {
    auto& store = F().Entities();
    const EntityHandle tower = store.Create();
    store.Set(tower, ::sim::Tower{});
    store.Set(tower, OwnedBy(owner));
    // The handicap is stored as a modifier on the unit's damage, so the tower needs UnitStats to
    // carry it.
    store.Set(tower, UnitStats{});
    return tower;
  }
  // The damage modifiers of the unit owned by the bot's player entity, as percentages.
  std::vector<FixedPoint> BotModifiers(EntityHandle unit) {
    std::vector<FixedPoint> percents;
    for (const auto& modifier : Read(F(), F().Entities().Get<UnitStats>(unit).Damage.StatModifiers)) {
      // Modifiers from other owners are skipped, so a buff from elsewhere would not be counted as
      // handicap. PercentValue is a fraction: 0.2 comes back as 20.
      if (modifier.Owner == PlayerEntity(1)) percents.push_back(modifier.PercentValue * FixedPoint::FromInt(100));
    }
    return percents;
  }
  // Calls the update for the start of a wave directly. Towers that should get their modifier from
  // it have to exist before the call.
  void WaveStart() { F().Entities().Get<AIManager>(PlayerEntity(1)).UpdateDamageMultipliers(F(), PlayerEntity(1)); }
};

TEST(DamageHandicap, AWaveStartPutsTheDifficultysPercentageOnTheBotsTowersOnly) {
  struct Case {
    const char* why;
    std::vector<WaveFPValue> table;
    double percent;
  };
  // A multiplier m becomes (m - 1) x 100 percent. A wave before the table's first entry counts as
  // 1, the same as an empty table, so a table that starts at wave 3 adds nothing on wave 1.
  const std::vector<Case> cases = {
      {"1.2 adds 20 %", {WaveFPValue{EWaveNumber::Wave1, Fx(1.2)}}, 20},
      {"1 leaves the damage", {WaveFPValue{EWaveNumber::Wave1, Fx(1)}}, 0},
      {"an empty table leaves the damage", {}, 0},
      {"no entry yet leaves the damage", {WaveFPValue{EWaveNumber::Wave3, Fx(2)}}, 0},
  };
  for (const auto& c : cases) {
    Handicap match(c.table);
    const EntityHandle bot = match.AddTower(P1);
    const EntityHandle human = match.AddTower(P0);
    match.WaveStart();
    const AIManager& manager = match.F().Entities().Get<AIManager>(match.PlayerEntity(1));
    // The value is rounded because 1.2 is not exact in fixed point: raw 78643 less 65536 leaves
    // 13107, about 19.9997 %.
    EXPECT_EQ(manager.BotTowerDamageMultiplier.RoundToInt(), static_cast<std::int64_t>(c.percent)) << c.why;
    // At the start of a wave the bot's tower gets a modifier even when it is 0 %. The assertion
    // also protects front() on the next line from an empty vector.
    ASSERT_EQ(match.BotModifiers(bot).size(), 1u) << c.why;
    EXPECT_EQ(match.BotModifiers(bot).front().RoundToInt(), static_cast<std::int64_t>(c.percent)) << c.why;
    EXPECT_TRUE(match.BotModifiers(human).empty()) << c.why;
    EXPECT_EQ(manager.BotHeroDamageMultiplier.RoundToInt(), 50) << c.why;
  }
}

TEST(DamageHandicap, ATowerBuiltAtZeroPercentGetsNoModifier) {
  Handicap match({WaveFPValue{EWaveNumber::Wave1, Fx(1)}});
  // The wave start comes first, so the manager already holds its 0 % when the tower is bought.
  // Unlike the wave start, a purchase at 0 % adds no modifier at all.
  match.WaveStart();
  const EntityHandle tower = match.AddTower(P1);
  AIManager& manager = match.F().Entities().Get<AIManager>(match.PlayerEntity(1));
  manager.OnTowerBought(match.F(), match.PlayerEntity(1), tower);
  EXPECT_TRUE(match.BotModifiers(tower).empty());
}

}  // namespace
}  // namespace sim::bottest

// The wave-modifier behaviours: the dispatch, extra waves, gold income, spell cooldowns, barrack
// soldiers, single cast, tower costs and the levelled unit.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "simulation/core/Extensions.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/units/ConfigurationSettings.h"
#include "simulation/units/ConfigurationValue.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

// Card i uses the id PowerBase + i, so three cards end in 00, 01 and 02. The wave assets start
// 0x100 higher and cannot collide with them.
constexpr std::uint64_t PowerBase = 0x7E57000000D00000ull;  // the deck's power cards 0..2
constexpr std::uint64_t ExtraWaves = 0x7E57000000D00100ull;
constexpr std::uint64_t NoWaves = 0x7E57000000D00101ull;

PlayerIndex Pl(int player) { return PlayerIndex::FromIndex(player); }
// Percentages are whole numbers here: Percent(10) is the value 10, not 0.1. Checks against a
// multiplier therefore divide by 100, while tower cost modifiers are compared with Percent(100)
// directly.
FixedPoint Percent(std::int64_t value) { return FixedPoint::FromInt(value); }


// A match in its first wave countdown whose players hold three powers of the given types; the
// behaviours under test live outside the frame and act for an owner entity of their own.
class BehaviorMatch : public RulesMatch {
 public:
  // Only fills settings, assets and the deck; the match starts in Begin. The default types put
  // Damage at indexes 0 and 2 with Utility between them, so a change by type shows as first and
  // third changed, second untouched.
  explicit BehaviorMatch(std::vector<EPowerType> powerTypes = {EPowerType::Damage, EPowerType::Utility,
                                                               EPowerType::Damage}) {
    SetStateDuration(EGameplayState::WaveCountdown, Seconds(600));
    // The limit lies far above the 20 percent the cooldown tests take off, so they see the full
    // reduction.
    Gameplay().MaxSpellCooldownReduction = FixedPoint::FromInt(90);
    // A deck without powers keeps none: no defaults to fill it.
    if (powerTypes.empty()) Gameplay().AllPowers.clear();
    for (std::size_t i = 0; i < powerTypes.size(); ++i) {
      auto& power = AddAsset<PowerSettings>(PowerBase + i);
      power.Type = powerTypes[i];
      power.Cooldown = Seconds(10);
      deck_.Powers.push_back(Power(PowerBase + i));
    }
    auto& waves = AddAsset<StageWaveSettings>(ExtraWaves);
    // Wave n has n + 1 spawns, so the entry taken shows in the spawn count.
    for (std::int32_t n = 0; n < 2; ++n) {
      WaveSettings wave;
      wave.Subwaves.push_back(SubwaveSettings{});
      WaveSpawnSettings spawn{};
      spawn.Count = n + 1;
      wave.Subwaves.back().Spawns.push_back(spawn);
      waves.Waves.push_back(wave);
    }
    // This asset exists but its wave list stays empty, which is a different case from an id that
    // resolves to nothing.
    AddAsset<StageWaveSettings>(NoWaves);
  }

  static PowerCardInfo Power(std::uint64_t id) {
    PowerCardInfo card{};
    card.Level = 1;
    card.Settings = AssetRefPowerSettings{lockstep::AssetId{id}};
    return card;
  }

  // Gives both players the same deck and steps to the countdown. Anything that changes settings or
  // content has to come before this call. On false the failure and log are already recorded, and
  // callers wrap the call in ASSERT_TRUE so that they stop there.
  bool Begin() {
    StartReadyMatch(deck_, deck_);
    if (StepUntilState(EGameplayState::WaveCountdown) < 0) {
      ADD_FAILURE() << "never reached the countdown\n" << LogText();
      return false;
    }
    for (int player = 0; player < 2; ++player) {
      const EntityHandle entity = PlayerEntity(player);
      auto& manager = F().Entities().AddOrGet<CardManager>(entity);
      // A zero handle means the hand has no powers list yet. Only then is it filled here from the
      // player's data, so a hand the match has already set up is not initialized twice.
      if (manager.AvailablePowers.Handle == 0) {
        manager.Initialize(F(), entity, Pl(player), F().GetPlayerData(player).Powers, *rules::GameplaySettingsOf(F()));
      }
    }
    return true;
  }

  // An owner entity as a stage randomizer or perk has one.
  EntityHandle OwnerEntity(int player) {
    // Every call creates a new entity, so a test that spans several life cycle calls keeps one
    // handle and passes it to each of them.
    const EntityHandle entity = F().Entities().Create();
    F().Entities().AddOrGet<Owner>(entity).Player = Pl(player);
    F().Entities().AddOrGet<VeyTransform>(entity);
    return entity;
  }

  CardManager& Hand(int player) { return F().Entities().Get<CardManager>(PlayerEntity(player)); }
  // Copies the values in hand order, so entry i belongs to power i of the deck. An empty hand
  // gives an empty vector.
  std::vector<FixedPoint> Multipliers(int player) {
    std::vector<FixedPoint> values;
    auto hand = F().Heap().ResolveList(Hand(player).AvailablePowers);
    for (std::int32_t i = 0; i < hand.Count(); ++i) values.push_back(hand[i].CooldownMultiplier);
    return values;
  }
  // Returns copies, so a size taken before a Run stays comparable afterwards. The copied waves
  // still refer to spawn lists on the frame heap, so SpawnCount can read them only while the match
  // exists.
  std::vector<Wave> ExtraWavesOf(int player) {
    std::vector<Wave> waves;
    const auto list = player == 0 ? WaveManager()->ExtraWavesPlayer0 : WaveManager()->ExtraWavesPlayer1;
    lockstep::FrameList<Wave> view;
    // A list that does not resolve counts as no waves instead of failing the test.
    if (!F().Heap().TryResolve(list, view)) return waves;
    for (std::int32_t i = 0; i < view.Count(); ++i) waves.push_back(view[i]);
    return waves;
  }
  std::int32_t SpawnCount(const Wave& wave) {
    lockstep::FrameList<WaveSpawn> spawns;
    // An unresolved list gives 0, which cannot be mistaken for the 1 or 2 spawns the fixture's
    // waves have.
    return F().Heap().TryResolve(wave.Spawns, spawns) ? spawns.Count() : 0;
  }

 private:
  RuntimePlayer deck_ = EmptyData();
};

// Clears the whole object, tag included, so no kind is selected. Tests then call a kind's
// accessor, such as GoldIncome(), which selects that kind and returns its fields, all still zero.
// The cast to void* tells the compiler that overwriting a class type bytewise is intended.
WaveModifierBehavior Zeroed() {
  WaveModifierBehavior behavior;
  std::memset(static_cast<void*>(&behavior), 0, sizeof behavior);
  return behavior;
}

// ---------------------------------------------------------------- dispatch

TEST(WaveModifierBehaviorDispatch, AnUnknownKindLogsForTheLifeCycleAndIgnoresTheHooks) {
  // Tag 0 is also what Zeroed leaves when no kind has been selected.
  for (const std::int32_t tag : {0, 11}) {
    SCOPED_TRACE("tag " + std::to_string(tag));
    BehaviorMatch m;
    ASSERT_TRUE(m.Begin());
    WaveModifierBehavior behavior = Zeroed();
    behavior._field_used_ = tag;
    const EntityHandle entity = m.OwnerEntity(0);
    // Starting the match may log too, so the checks compare with this count and not with zero.
    const int before = m.LogCount("Method not implemented");
    const auto rng = m.F().Globals().RngSession;

    behavior.OnUnitSpawn(m.F(), entity, entity);
    behavior.OnUnitDeath(m.F(), entity, entity, EntityHandle::None, Pl(0), 1);
    behavior.OnHolderBought(m.F(), entity, Pl(0));
    behavior.OnTowerBought(m.F(), entity, Pl(0), entity, Pl(0));
    behavior.OnReset(m.F());
    // The five calls above are notifications, and an unknown kind must let them pass without a log
    // line.
    EXPECT_EQ(m.LogCount("Method not implemented"), before);

    behavior.Initialize(m.F(), entity, Pl(0));
    behavior.Configure(m.F(), entity, Tree({}), 1);
    behavior.Run(m.F(), entity, Pl(0), 1, 0);
    behavior.Deinitialize(m.F(), entity, Pl(0));
    // One line each for Initialize, Configure, Run and Deinitialize makes four.
    EXPECT_EQ(m.LogCount("Method not implemented"), before + 4);
    // The random session belongs to the whole frame, so a stray draw here would shift the results
    // of every later draw.
    EXPECT_EQ(DrawsSince(rng, m.F().Globals().RngSession), 0);
  }
}

// ---------------------------------------------------------------- EnqueueWave

TEST(EnqueueWaveBehavior, AddsTheLevelsWaveForThePlayerDelayedByItsOrder) {
  struct Case {
    const char* Name;
    int Player;
    std::int32_t Level;
    std::int32_t Order;
    bool WithWaves;
    int ExpectedSpawns;  // -1: no wave added
    int ExpectedDelayTicks;
  };
  // Each step of order adds 180 ticks: order 2 gives 360 and order 3 gives 540. Level n takes
  // entry n - 1, so level 1 has one spawn and level 2 has two. Level 3 would need entry 2, which
  // does not exist, and falls back to the last one, again with two spawns.
  const Case cases[] = {
      {"first held modifier", 0, 1, 0, true, 1, 0},
      {"third held modifier", 0, 1, 2, true, 1, 6 * 60},
      {"fourth held modifier", 1, 1, 3, true, 1, 9 * 60},
      {"level 2 takes the second wave", 0, 2, 0, true, 2, 0},
      {"level 3 of two waves takes the last", 1, 3, 0, true, 2, 0},
      {"an empty wave asset adds nothing", 0, 1, 0, false, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BehaviorMatch m;
    ASSERT_TRUE(m.Begin());
    WaveModifierBehavior behavior = Zeroed();
    behavior.EnqueueWave()->Wave = AssetRefStageWaveSettings{lockstep::AssetId{c.WithWaves ? ExtraWaves : NoWaves}};
    const auto before = m.ExtraWavesOf(c.Player).size();
    const auto otherBefore = m.ExtraWavesOf(1 - c.Player).size();

    behavior.Run(m.F(), m.OwnerEntity(c.Player), Pl(c.Player), c.Level, c.Order);

    const auto waves = m.ExtraWavesOf(c.Player);
    EXPECT_EQ(m.ExtraWavesOf(1 - c.Player).size(), otherBefore);
    if (c.ExpectedSpawns < 0) {
      EXPECT_EQ(waves.size(), before);
      continue;
    }
    // Stops the test before back() could be called on an empty vector.
    ASSERT_EQ(waves.size(), before + 1);
    const Wave& wave = waves.back();
    EXPECT_EQ(m.SpawnCount(wave), c.ExpectedSpawns);
    EXPECT_EQ(wave.StartDelayTick, c.ExpectedDelayTicks);
    // The wave carries the level passed to Run, even when the entry was limited: the level 3 case
    // takes the second wave but still reports 3.
    EXPECT_EQ(wave.Level, c.Level);
    EXPECT_EQ(wave.Type, WaveCreepType::Booster);
    const EWaveFlags side = c.Player == 0 ? EWaveFlags::Player0 : EWaveFlags::Player1;
    // Compares the complete flag value, so the other player's side or an additional flag would
    // fail as well.
    EXPECT_EQ(wave.Flags, side | EWaveFlags::NoReward);
  }
}

// ---------------------------------------------------------------- GoldIncome

TEST(GoldIncomeBehavior, ALevelChangeReplacesThePreviousIncreaseAtTheNextRun) {
  BehaviorMatch m;
  ASSERT_TRUE(m.Begin());
  const FixedPoint base = m.PlayerOf(0)->GoldMultiplier;
  // The list holds one value per level: level 1 reads 10 and level 2 reads 20.
  const ConfigurationValue configuration = Tree({Fixed("goldPercentage", {Percent(10), Percent(20)})});
  WaveModifierBehavior behavior = Zeroed();
  // This value applies until the first Configure replaces it.
  behavior.GoldIncome()->Percentage = Percent(5);
  const EntityHandle entity = m.OwnerEntity(0);

  behavior.Initialize(m.F(), entity, Pl(0));
  behavior.Run(m.F(), entity, Pl(0), 1, 0);
  EXPECT_EQ(m.PlayerOf(0)->GoldMultiplier, base + Percent(5) / 100) << "unconfigured: the authored percentage";

  behavior.Configure(m.F(), entity, configuration, 1);
  behavior.Run(m.F(), entity, Pl(0), 1, 0);
  // The second Run must not stack. The result is base + 0.10, neither base + 0.20 nor base + 0.15
  // with the earlier 5 percent left in.
  behavior.Run(m.F(), entity, Pl(0), 1, 0);
  EXPECT_EQ(m.PlayerOf(0)->GoldMultiplier, base + Percent(10) / 100);

  // Configure only changes the stored percentage. The next Run takes back the 0.10 applied before
  // and adds 0.20, so the total is base + 0.20 and not base + 0.30.
  behavior.Configure(m.F(), entity, configuration, 2);
  EXPECT_EQ(m.PlayerOf(0)->GoldMultiplier, base + Percent(10) / 100) << "configuring alone applies nothing";
  behavior.Run(m.F(), entity, Pl(0), 2, 0);
  EXPECT_EQ(m.PlayerOf(0)->GoldMultiplier, base + Percent(20) / 100);
  EXPECT_EQ(m.PlayerOf(1)->GoldMultiplier, base);

  behavior.Deinitialize(m.F(), entity, Pl(0));
  // The comparison is exact, so the amount taken back must equal the amount added, with no
  // rounding remainder.
  EXPECT_EQ(m.PlayerOf(0)->GoldMultiplier, base);
}

// ---------------------------------------------------------------- SpellCooldown

TEST(SpellCooldownBehavior, ChangesTheTargetedPowersOnceAndTakesBackWhatItApplied) {
  const FixedPoint one = FixedPoint::OneValue();
  // One minus 0.2, about 0.8. It is written as a subtraction because 80/100 converted directly
  // could round differently, and the multipliers are compared exactly.
  const FixedPoint reduced = one - FixedPoint::FromRatio(20, 100);
  struct Case {
    const char* Name;
    TargetSpell Target;
    EPowerType Type;
    std::vector<bool> Changed;  // empty: exactly one, the drawn one
  };
  const Case cases[] = {
      {"by type: the two damage powers", TargetSpell::ByType, EPowerType::Damage, {true, false, true}},
      {"by type: no power of the type", TargetSpell::ByType, EPowerType::Summon, {false, false, false}},
      {"all powers", TargetSpell::All, EPowerType::Damage, {true, true, true}},
      {"a random power", TargetSpell::Random, EPowerType::Damage, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BehaviorMatch m;
    ASSERT_TRUE(m.Begin());
    WaveModifierBehavior behavior = Zeroed();
    // A reference into the behaviour itself, so the checks below see what Initialize and
    // Deinitialize write to its fields.
    auto& cooldown = *behavior.SpellCooldown();
    cooldown.TargetSpell = c.Target;
    cooldown.PowerType = c.Type;
    cooldown.Percentage = Percent(-20);
    const EntityHandle entity = m.OwnerEntity(1);
    const auto rng = m.F().Globals().RngSession;

    behavior.Initialize(m.F(), entity, Pl(1));
    // Only the random target may use the generator, and it draws once, in Initialize. The later
    // Runs keep the chosen index.
    EXPECT_EQ(DrawsSince(rng, m.F().Globals().RngSession), c.Target == TargetSpell::Random ? 1 : 0);
    std::vector<bool> changed = c.Changed;
    if (changed.empty()) {
      // The index is checked first because it is used to write into the three-element vector
      // below.
      ASSERT_GE(cooldown.TargetSpellIndex, 0);
      ASSERT_LT(cooldown.TargetSpellIndex, 3);
      changed.assign(3, false);
      changed[static_cast<std::size_t>(cooldown.TargetSpellIndex)] = true;
    } else {
      EXPECT_EQ(cooldown.TargetSpellIndex, -1);
    }

    behavior.Run(m.F(), entity, Pl(1), 1, 0);
    // A repeated Run leaves the multiplier at 0.8; taking off another 20 percent would show here.
    behavior.Run(m.F(), entity, Pl(1), 1, 0);
    const auto multipliers = m.Multipliers(1);
    ASSERT_EQ(multipliers.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(multipliers[i], changed[i] ? reduced : one) << "power " << i;
    EXPECT_EQ(m.Multipliers(0), (std::vector<FixedPoint>{one, one, one}));

    behavior.Deinitialize(m.F(), entity, Pl(1));
    EXPECT_EQ(m.Multipliers(1), (std::vector<FixedPoint>{one, one, one}));
    // Deinitialize must also drop the record of what was applied and clear the drawn index, so
    // nothing refers to the old hand any more.
    EXPECT_EQ(cooldown.PercentageApplied.Handle, 0u);
    EXPECT_EQ(cooldown.TargetSpellIndex, -1);
  }
}

TEST(SpellCooldownBehavior, ARandomTargetWithoutPowersDrawsNothingAndChangesNothing) {
  // The empty list is passed explicitly, since leaving the argument out would give the three
  // default powers.
  BehaviorMatch m(std::vector<EPowerType>{});
  ASSERT_TRUE(m.Begin());
  WaveModifierBehavior behavior = Zeroed();
  behavior.SpellCooldown()->TargetSpell = TargetSpell::Random;
  behavior.SpellCooldown()->Percentage = Percent(-20);
  const EntityHandle entity = m.OwnerEntity(0);
  const auto rng = m.F().Globals().RngSession;

  behavior.Initialize(m.F(), entity, Pl(0));
  behavior.Run(m.F(), entity, Pl(0), 1, 0);

  // With no powers there is no range to draw from, so the generator stays untouched and the index
  // stays at -1, the value for no single target.
  EXPECT_EQ(DrawsSince(rng, m.F().Globals().RngSession), 0);
  EXPECT_EQ(behavior.SpellCooldown()->TargetSpellIndex, -1);
  EXPECT_TRUE(m.Multipliers(0).empty());
  // Taking back must also work when nothing was ever applied.
  behavior.Deinitialize(m.F(), entity, Pl(0));
}

// ---------------------------------------------------------------- held effects

TEST(HeldBehaviors, BarrackSoldiersAndSingleCastLastUntilDeinitialized) {
  BehaviorMatch m;
  ASSERT_TRUE(m.Begin());
  const std::int32_t base = m.PlayerOf(0)->ExtraBarrackSoldiers;
  // Three separate behaviours act for the same owner and player, so their effects have to add up
  // and be removed one by one.
  WaveModifierBehavior two = Zeroed();
  two.BarrackSoldiers()->Count = 2;
  WaveModifierBehavior one = Zeroed();
  one.BarrackSoldiers()->Count = 1;
  // This kind needs no field set; the accessor is called below only to select it.
  WaveModifierBehavior single = Zeroed();
  (void)single.SpellSingleCast();
  const EntityHandle entity = m.OwnerEntity(0);

  two.Initialize(m.F(), entity, Pl(0));
  one.Initialize(m.F(), entity, Pl(0));
  single.Initialize(m.F(), entity, Pl(0));
  // The soldiers are granted in Initialize. If Run granted them again, the count would be base + 5
  // instead of base + 3.
  two.Run(m.F(), entity, Pl(0), 1, 0);
  EXPECT_EQ(m.PlayerOf(0)->ExtraBarrackSoldiers, base + 3);
  EXPECT_TRUE(m.Hand(0).SingleCast);
  EXPECT_FALSE(m.Hand(1).SingleCast);

  // Removes only its own two soldiers. The behaviour with a count of one is still held, which
  // leaves base + 1.
  two.Deinitialize(m.F(), entity, Pl(0));
  single.Deinitialize(m.F(), entity, Pl(0));
  EXPECT_EQ(m.PlayerOf(0)->ExtraBarrackSoldiers, base + 1);
  EXPECT_FALSE(m.Hand(0).SingleCast);
  EXPECT_EQ(m.PlayerOf(1)->ExtraBarrackSoldiers, base);
}

// ---------------------------------------------------------------- TowerTypeCost

TEST(TowerTypeCostBehavior, AppliesOnceOrOnEveryBuildOfTheDrawnTypeAndTakesAllBack) {
  for (const bool eachBuild : {false, true}) {
    SCOPED_TRACE(eachBuild ? "on each build" : "once");
    BehaviorMatch m;
    ASSERT_TRUE(m.Begin());
    WaveModifierBehavior behavior = Zeroed();
    behavior.TowerTypeCost()->ApplyOnEachBuild = eachBuild;
    const EntityHandle entity = m.OwnerEntity(0);
    // Configure comes before Initialize here because the variant that applies once changes the
    // cost during Initialize and needs the -10 by then.
    behavior.Configure(m.F(), entity, Tree({Fixed("costPercentage", {Percent(-10)})}), 1);
    const auto rng = m.F().Globals().RngSession;

    behavior.Initialize(m.F(), entity, Pl(0));
    EXPECT_EQ(DrawsSince(rng, m.F().Globals().RngSession), 1);
    const TowerType drawn = behavior.TowerTypeCost()->TowerType;
    // Valid tower types run from 1 to 4. The zero the field started with would mean that no type
    // was drawn.
    ASSERT_GE(static_cast<int>(drawn), 1);
    ASSERT_LE(static_cast<int>(drawn), 4);
    // Picks the next type, wrapping round, so it always differs from the drawn one: 2 gives 3 and
    // 4 gives 1.
    const TowerType other = static_cast<TowerType>(static_cast<int>(drawn) % 4 + 1);
    const auto cost = [&](TowerType type) { return m.PlayerOf(0)->GetTowerCostModifier(m.F(), type); };
    // The variant that applies once is already at 90, while the other waits at 100 for the first
    // build.
    EXPECT_EQ(cost(drawn), eachBuild ? Percent(100) : Percent(90));

    // The first player passed to the hook is the one the behaviour acts for, the second is the
    // buyer. Varying the second shows whether purchases by others are ignored.
    const auto build = [&](TowerType type, int player) {
      const EntityHandle tower = m.F().Entities().Create();
      m.F().Entities().AddOrGet<Tower>(tower).TowerType = type;
      behavior.OnTowerBought(m.F(), entity, Pl(0), tower, Pl(player));
    };
    build(drawn, 0);
    build(drawn, 1);
    build(other, 0);
    build(drawn, 0);
    // Of the four builds only the first and last are the drawn type bought by player 0. Applied on
    // each build, that makes 100 - 10 - 10 = 80; applied once, the cost stays at 90.
    EXPECT_EQ(cost(drawn), eachBuild ? Percent(80) : Percent(90));
    EXPECT_EQ(cost(other), Percent(100));
    EXPECT_EQ(m.PlayerOf(1)->GetTowerCostModifier(m.F(), drawn), Percent(100));

    behavior.Deinitialize(m.F(), entity, Pl(0));
    // For the variant applied on each build, both steps of 10 have to be taken back, not just the
    // last.
    EXPECT_EQ(cost(drawn), Percent(100));
  }
}

// ---------------------------------------------------------------- player look-ups

TEST(WaveModifierBehaviorPlayers, KindsActingOnAPlayerThrowForOneThatDoesNotExist) {
  struct Case {
    const char* Name;
    void (*Prepare)(WaveModifierBehavior&);
    // Tells which call looks the player up: gold income does so in Run, the other two already in
    // Initialize.
    bool OnRun;
  };
  const Case cases[] = {
      {"gold income", [](WaveModifierBehavior& b) { b.GoldIncome()->Percentage = Percent(10); }, true},
      {"barrack soldiers", [](WaveModifierBehavior& b) { b.BarrackSoldiers()->Count = 1; }, false},
      {"tower type cost", [](WaveModifierBehavior& b) { b.TowerTypeCost()->Percentage = Percent(10); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BehaviorMatch m;
    ASSERT_TRUE(m.Begin());
    WaveModifierBehavior behavior = Zeroed();
    c.Prepare(behavior);
    const EntityHandle entity = m.OwnerEntity(0);
    // The match has players 0 and 1, so index 5 is a well-formed value that matches nobody. The
    // message repeats the index unchanged.
    const PlayerIndex nobody = PlayerIndex::FromIndex(5);
    try {
      if (c.OnRun) {
        behavior.Run(m.F(), entity, nobody, 1, 0);
      } else {
        behavior.Initialize(m.F(), entity, nobody);
      }
      // Reached only when nothing was thrown. An exception of another type passes the catch below
      // and is reported by the test framework.
      ADD_FAILURE() << "no error";
    } catch (const PlayerNotFoundError& error) {
      EXPECT_STREQ(error.what(), "Player 5 doesn't exist.");
    }
  }
}

// ---------------------------------------------------------------- Unit

TEST(UnitBehaviorKind, ALiveUnitFollowsTheLevelAndNoSecondComes) {
  BehaviorMatch m;
  ASSERT_TRUE(m.Begin());
  auto& store = m.F().Entities();
  const EntityHandle entity = m.OwnerEntity(0);
  WaveModifierBehavior behavior = Zeroed();
  (void)behavior.Unit();

  // The first Run gives the owner its SubUnit and records player and source, which the second part
  // of the test builds on.
  behavior.Run(m.F(), entity, Pl(0), 1, 0);
  ASSERT_TRUE(store.Has<SubUnit>(entity)) << "the owner keeps its units in a SubUnit";
  EXPECT_EQ(behavior.TryUnit()->Player, Pl(0));
  EXPECT_EQ(behavior.TryUnit()->Source, entity);

  const EntityHandle unit = store.Create();
  store.AddOrGet<Unit>(unit).Level = 1;
  // The destroyed member goes into the list first, so Run has to get past a dead handle before it
  // finds the live unit.
  const EntityHandle gone = store.Create();
  auto& subUnit = store.Get<SubUnit>(entity);
  subUnit.subunitsList = m.F().Heap().AllocateList<SubUnitUnit>(2);
  auto members = m.F().Heap().ResolveList(subUnit.subunitsList);
  SubUnitUnit member{};
  member.Entity = gone;
  members.Add(member);
  member.Entity = unit;
  members.Add(member);
  // Destroyed only after the list is filled, which leaves a stale handle in it.
  store.DestroyInstantly(gone);
  // Counted after the destruction, so the comparison at the end sees only what the next Run does.
  const auto units = store.Count<Unit>();

  // As one listed unit is alive, Run raises its level from 1 to 3 and spawns no replacement for
  // the dead entry.
  behavior.Run(m.F(), entity, Pl(0), 3, 0);
  EXPECT_EQ(store.Get<Unit>(unit).Level, 3);
  EXPECT_EQ(store.Count<Unit>(), units);
}

// ---------------------------------------------------------------- the sample pool

TEST(WaveModifierBehaviorPool, EveryKindIsAuthoredAndRunsThroughItsLevels) {
  const std::pair<const char*, std::int32_t> pool[] = {
      {"modifiers/enqueue-wave", WaveModifierBehavior::ENQUEUEWAVE},
      {"modifiers/buff", WaveModifierBehavior::BUFF},
      {"modifiers/gold-income", WaveModifierBehavior::GOLDINCOME},
      {"modifiers/spell-cooldown", WaveModifierBehavior::SPELLCOOLDOWN},
      {"modifiers/ghost-chance", WaveModifierBehavior::GHOSTCHANCE},
      {"modifiers/unit", WaveModifierBehavior::UNIT},
      {"modifiers/modify-holder", WaveModifierBehavior::MODIFYHOLDER},
      {"modifiers/barrack-soldiers", WaveModifierBehavior::BARRACKSOLDIERS},
      {"modifiers/spell-single-cast", WaveModifierBehavior::SPELLSINGLECAST},
      {"modifiers/tower-type-cost", WaveModifierBehavior::TOWERTYPECOST},
  };
  // All kinds run in this one match, one after the other, so anything a kind fails to take back
  // stays visible for the checks after the loop.
  BehaviorMatch m;
  std::string error;
  // The content has to be in place before Begin starts the match.
  ASSERT_TRUE(m.UseContentBoard(&error)) << error;
  ASSERT_TRUE(m.Begin());
  const FixedPoint baseIncome = m.PlayerOf(0)->GoldMultiplier;
  for (const auto& [name, tag] : pool) {
    SCOPED_TRACE(name);
    const auto* settings = m.Assets().Get<WaveModifierSettings>(authoring::AssetIdOfName(name));
    ASSERT_NE(settings, nullptr);
    WaveModifierBehavior behavior = Zeroed();
    MaterializationContext context{};
    settings->Behavior.Materialize(m.F(), behavior, context);
    // Shows that the authored asset produces the kind its name is paired with, before any of its
    // calls are tried.
    EXPECT_EQ(behavior.Field(), tag);
    const auto* configuration = m.Assets().Get<ConfigurationSettings>(settings->Configuration);
    // Named so that the reference below has something lasting to bind to when the asset has no
    // configuration.
    const ConfigurationValue empty = Tree({});
    const ConfigurationValue& tree = configuration != nullptr ? configuration->Value : empty;
    // A wave modifier's entity: no Owner, created before its first configuration.
    const EntityHandle entity = m.F().Entities().Create();
    // Initialize runs before any Configure here, the reverse of the tower cost test, so each kind
    // must cope with starting on its authored values.
    behavior.Initialize(m.F(), entity, Pl(0));
    for (std::int32_t level = 1; level <= 3; ++level) {
      behavior.Configure(m.F(), entity, tree, level);
      behavior.Run(m.F(), entity, Pl(0), level, 0);
    }
    behavior.Deinitialize(m.F(), entity, Pl(0));
  }
  EXPECT_EQ(m.PlayerOf(0)->GoldMultiplier, baseIncome);
  // Counts from the start of the match: no kind in the pool may end up in the branch for unknown
  // tags.
  EXPECT_EQ(m.LogCount("Method not implemented"), 0);
}

}  // namespace
}  // namespace sim::rulestest

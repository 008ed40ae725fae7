// Perks: their creation from a deck, their runs and the spell-unit bonus of power perks.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/core/FrameSignals.h"
#include "simulation/match/GeneratedPrototypes.h"
#include "simulation/rules/PerksSystem.h"
#include "simulation/units/ConfigurationSettings.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

// Checks how the perks named by a player's hero, tower and power assets become entities, act and
// are undone. Each test registers perk assets, writes entries into the card assets' Perks lists,
// and only then starts the match, because the set-up tick creates the perks from those lists.
// PerkMatch supplies the cards and reads the result back from the frame. Ids tie it together: a
// perk's index is added to PerkBase when it is registered or listed, and subtracted again when a
// perk entity is identified.
constexpr std::uint64_t PerkBase = 0x7E57000000004000ull;
constexpr std::uint64_t HeroId = 0x7E57000000005000ull;
constexpr std::uint64_t TowerBase = 0x7E57000000005100ull;
constexpr std::uint64_t PowerBase = 0x7E57000000005200ull;
constexpr std::uint64_t WavesId = 0x7E57000000005300ull;
constexpr std::uint64_t ConfigurationId = 0x7E57000000005400ull;

// The entry holds an id and no more, so it can name a perk that was never registered, as
// PerkEntry(9) does below.
Perk_Prototype PerkEntry(int perk) {
  Perk_Prototype entry;
  entry.Settings = AssetRefPerkSettings{lockstep::AssetId{PerkBase + static_cast<std::uint64_t>(perk)}};
  return entry;
}

// A match whose cards list perks: a hero, three towers and two powers of its own.
class PerkMatch : public RulesMatch {
 public:
  // Registers the card assets with empty perk lists; the kept pointers let a test fill the lists
  // before the match starts.
  PerkMatch() {
    auto& hero = AddAsset<UnitSettings>(HeroId);
    hero.UnitType = EUnitType::Unit;
    hero.Tags = EUnitTags::Hero;
    hero_ = &hero;
    for (std::uint64_t i = 0; i < 3; ++i) {
      auto& tower = AddAsset<TowerSettings>(TowerBase + i);
      tower.UnitType = EUnitType::Tower;
      towers_.push_back(&tower);
    }
    for (std::uint64_t i = 0; i < 2; ++i) powers_.push_back(&AddAsset<PowerSettings>(PowerBase + i));
  }

  // Perk `index` adds `soldiers` barrack soldiers to its player while it exists.
  PerkSettings& AddPerk(int index, EPerkCategory category, std::int32_t soldiers = 1) {
    auto& perk = AddAsset<PerkSettings>(PerkBase + static_cast<std::uint64_t>(index));
    perk.PerkCategory = category;
    // The tag picks the behaviour and the field of the matching name holds its parameters. Tests
    // that need another behaviour overwrite the tag.
    perk.Behavior.Tag = "BARRACKSOLDIERS";
    perk.Behavior.BarrackSoldiers.Count = soldiers;
    return perk;
  }
  UnitSettings& Hero() { return *hero_; }
  TowerSettings& Tower(int i) { return *towers_[static_cast<std::size_t>(i)]; }
  PowerSettings& Power(int i) { return *powers_[static_cast<std::size_t>(i)]; }

  // The hero, the given towers and powers of this match.
  static RuntimePlayer Deck(const std::vector<int>& towers, const std::vector<int>& powers) {
    // Everything but the cards stays as EmptyData has it. Cards keep the order of the arguments,
    // so {2, 1, 0} puts tower 2 first in the deck.
    RuntimePlayer data = EmptyData();
    data.Hero.Level = 1;
    data.Hero.Settings = AssetRefUnitSettings{lockstep::AssetId{HeroId}};
    for (const int t : towers) {
      TowerCardInfo card{};
      card.Level = 1;
      card.Settings = AssetRefTowerSettings{lockstep::AssetId{TowerBase + static_cast<std::uint64_t>(t)}};
      data.Towers.push_back(card);
    }
    for (const int p : powers) {
      PowerCardInfo card{};
      card.Level = 1;
      card.Settings = AssetRefPowerSettings{lockstep::AssetId{PowerBase + static_cast<std::uint64_t>(p)}};
      data.Powers.push_back(card);
    }
    return data;
  }
  // Both data sets are sent before the single step, so that one tick sets up both players and
  // creates their perks. Changes to perk lists have to come before this call.
  void SetUp(const RuntimePlayer& player0, const RuntimePlayer& player1) {
    Start();
    SendPlayerData(0, player0);
    SendPlayerData(1, player1);
    Step();
  }

  // The perk entities of the player, in entity order.
  std::vector<EntityHandle> PerksOf(int player) {
    std::vector<EntityHandle> perks;
    F().Entities().ForEach<Perk>([&](EntityHandle entity, Perk& perk) {
      if (perk.Player == PlayerIndex::FromIndex(player)) perks.push_back(entity);
    });
    return perks;
  }
  // Reverses the id sum of PerkEntry and AddPerk, so it gives the index the test used.
  int PerkIndex(EntityHandle perk) { return static_cast<int>(F().Entities().Get<Perk>(perk).Settings.Id.Value - PerkBase); }

  // A unit with initialised stats, as a power would have created it.
  EntityHandle StatsUnit() {
    auto& store = F().Entities();
    const EntityHandle unit = store.Create();
    store.Add<UnitStats>(unit);
    store.Get<UnitStats>(unit).Initialize(F());
    return unit;
  }
  // Copies the frame-heap list into a vector; a stat that never had a modifier gives an empty one.
  std::vector<StatModifier> Modifiers(EntityHandle unit, EStatType type) {
    std::vector<StatModifier> modifiers;
    const UnitStat stat = F().Entities().Get<UnitStats>(unit).GetUnitStat(type);
    lockstep::FrameList<StatModifier> list;
    if (!F().Heap().TryResolve(stat.StatModifiers, list)) return modifiers;  // none before the first
    for (std::int32_t i = 0; i < list.Count(); ++i) modifiers.push_back(list.Get(i));
    return modifiers;
  }

 private:
  UnitSettings* hero_ = nullptr;
  std::vector<TowerSettings*> towers_;
  std::vector<PowerSettings*> powers_;
};

TEST(PerksCreation, ThePerksOfHeroTowersAndPowersBecomeEntitiesInDeckOrder) {
  PerkMatch m;
  // Perks 0 to 3 add 1, 2, 3 and 4 soldiers, so a missing or doubled perk shows in the total.
  for (int i = 0; i < 4; ++i) m.AddPerk(i, EPerkCategory::Tower, i + 1);
  m.Hero().Perks = {PerkEntry(0)};
  m.Tower(0).Perks = {PerkEntry(1), PerkEntry(2)};
  m.Tower(2).Perks = {PerkEntry(1)};  // listed twice in the deck: two perks
  m.Power(1).Perks = {PerkEntry(3)};
  m.AddAsset<ConfigurationSettings>(ConfigurationId);
  // Zero soldiers keep this perk out of the total; it is here for its configuration.
  m.AddPerk(4, EPerkCategory::Tower, 0).Configuration = AssetRefConfigurationSettings{lockstep::AssetId{ConfigurationId}};
  m.Hero().Perks.Mutable().push_back(PerkEntry(4));
  // Asset references the deck does not resolve are passed over.
  m.Tower(1).Perks = {PerkEntry(9), Perk_Prototype{}};
  // Tower 1 sits in the middle of the deck with two entries that lead to no asset, so the towers
  // around it show that passing over them disturbs nothing.
  m.SetUp(PerkMatch::Deck({2, 1, 0}, {1}), PerkMatch::EmptyData());

  std::vector<int> order;
  for (const EntityHandle perk : m.PerksOf(0)) order.push_back(m.PerkIndex(perk));
  // The hero gives 0 and 4, tower 2 gives 1, tower 1 nothing, tower 0 gives 1 and 2, and power 1
  // gives 3.
  EXPECT_EQ(order, (std::vector<int>{0, 4, 1, 1, 2, 3}));
  EXPECT_EQ(m.PlayerOf(0)->ExtraBarrackSoldiers, 1 + 2 + 2 + 3 + 4) << "every perk's behaviour is initialised";

  // Player 1's default deck lists no perks: a manager and no perk.
  EXPECT_TRUE(m.PerksOf(1).empty());
  EXPECT_TRUE(m.F().Entities().Has<PerksManager>(m.PlayerEntity(1)));
  EXPECT_EQ(m.PlayerOf(1)->ExtraBarrackSoldiers, 0);

  const EntityHandle first = m.PerksOf(0).front();
  EXPECT_EQ(m.F().Entities().Get<Owner>(first).Player, P0);
  EXPECT_EQ(m.F().Entities().Get<VeyTransform>(first).Position,
            (FixedVector3{FixedPoint::Zero(), -FixedPoint::OneValue(), FixedPoint::Zero()}));
  // Position 1 in entity order is perk 4, the one with a configuration asset.
  EXPECT_EQ(m.F().Entities().Get<Configuration>(m.PerksOf(0)[1]).Settings.Id.Value, ConfigurationId);
}

TEST(PerksCreation, APerkOfPlayerOneStandsAboveTheBoard) {
  PerkMatch m;
  m.AddPerk(0, EPerkCategory::Unit);
  m.Hero().Perks = {PerkEntry(0)};
  // Only player 1's deck names the hero that lists the perk; the expected y is +1 where player 0's
  // perks have -1.
  m.SetUp(PerkMatch::EmptyData(), PerkMatch::Deck({}, {}));
  ASSERT_EQ(m.PerksOf(1).size(), 1u);
  EXPECT_EQ(m.F().Entities().Get<VeyTransform>(m.PerksOf(1).front()).Position,
            (FixedVector3{FixedPoint::Zero(), FixedPoint::OneValue(), FixedPoint::Zero()}));
}

TEST(PerksCreation, RemovingAPerkUndoesItsBehaviour) {
  PerkMatch m;
  m.AddPerk(0, EPerkCategory::Tower, 2);
  m.AddPerk(1, EPerkCategory::Tower, 5);
  m.Tower(0).Perks = {PerkEntry(0), PerkEntry(1)};
  m.SetUp(PerkMatch::Deck({0}, {}), PerkMatch::EmptyData());
  ASSERT_EQ(m.PlayerOf(0)->ExtraBarrackSoldiers, 7);
  // Taking the component off is enough to trigger the undo. The last perk is the one worth 5, so 7
  // falls to 2.
  m.F().Entities().Remove<Perk>(m.PerksOf(0).back());
  EXPECT_EQ(m.PlayerOf(0)->ExtraBarrackSoldiers, 2);
}

// ------------------------------------------------------------------ the wave start

TEST(PerksRuns, WithTwoPlayersAnExtraWavePerkEnqueuesItsWaveTwice) {
  PerkMatch m;
  auto& waves = m.AddAsset<StageWaveSettings>(WavesId);
  waves.Waves = {WaveSettings{}};
  auto& perk = m.AddPerk(0, EPerkCategory::Unit);
  // Replaces the soldier tag AddPerk set, so the perk enqueues a wave instead.
  perk.Behavior.Tag = "ENQUEUEWAVE";
  perk.Behavior.EnqueueWave.Wave = AssetRefStageWaveSettings{waves.Id};
  m.Hero().Perks = {PerkEntry(0)};
  // The extra waves are read in the Match state, so the match has to be readied and run on rather
  // than only set up.
  m.StartReadyMatch(PerkMatch::Deck({}, {}), PerkMatch::EmptyData());
  ASSERT_GT(m.StepUntilState(EGameplayState::Match), 0);

  const auto extra = m.F().Heap().ResolveList(m.WaveManager()->ExtraWavesPlayer0);
  // Player 1 has a perks manager even without perks, so one perk of player 0 is enqueued by two
  // managers, and both copies land in player 0's list.
  ASSERT_EQ(extra.Count(), 2) << "once per perks manager";
  EXPECT_EQ(extra.Get(0).StartDelayTick, 0);
  EXPECT_EQ(extra.Get(1).StartDelayTick, 0);
}

// ------------------------------------------------------------------ the spell-unit bonus

// A Power perk whose buff targets spells and carries one modifier effect of damage +3 / +10 %,
// range +1 and armour +4.
PerkSettings& AddSpellBuffPerk(PerkMatch& m, int index, EPerkCategory category, ERangeType rangeType) {
  auto& perk = m.AddPerk(index, category);
  // Clears the soldier behaviour AddPerk filled in before the buff is described.
  perk.Behavior = WaveModifierBehavior_Prototype{};
  perk.Behavior.Tag = "BUFF";
  perk.Behavior.Buff.TargetingParams.RangeType = rangeType;
  TargetEffect_Prototype effect;
  effect.Tag = "MODIFIER";
  const auto stat = [](EStatType type, std::int64_t absolute, std::int64_t percent) {
    BuffBehavior_Prototype behavior;
    behavior.Tag = "STATS";
    behavior.Stats.StatType = type;
    behavior.Stats.AbsoluteValue = FixedPoint::FromInt(absolute);
    behavior.Stats.PercentValue = FixedPoint::FromInt(percent);
    return behavior;
  };
  // Armour stands between the two stats that count, so the search must skip it and still find
  // range.
  effect.Modifier.Behaviors = {stat(EStatType::Damage, 3, 10), stat(EStatType::Armor, 4, 0), stat(EStatType::Range, 1, 0)};
  TargetEffect_Prototype damage;
  damage.Tag = "DAMAGE";
  // The damage effect comes first, so the modifier has to be found behind an effect of another
  // kind.
  perk.Behavior.Buff.TargetEffects = {damage, effect};
  return perk;
}

TEST(PerksSpellBonus, PowerPerksWithASpellBuffGiveTheirPlayersSpellUnitsDamageAndRange) {
  // Each case without a bonus differs from the first in a single field, so that field alone
  // withholds it.
  struct Case {
    const char* Name;
    EPerkCategory Category;
    ERangeType RangeType;
    int UnitOwner;
    bool Bonus;
  };
  const std::vector<Case> cases = {
      {"a power perk of the unit's player", EPerkCategory::Power, ERangeType::Spell, 0, true},
      {"the other player's unit", EPerkCategory::Power, ERangeType::Spell, 1, false},
      {"a buff of another range type", EPerkCategory::Power, ERangeType::FiniteRange, 0, false},
      {"a perk of another category", EPerkCategory::Tower, ERangeType::Spell, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PerkMatch m;
    AddSpellBuffPerk(m, 0, c.Category, c.RangeType);
    m.Power(0).Perks = {PerkEntry(0)};
    m.SetUp(PerkMatch::Deck({}, {0}), PerkMatch::EmptyData());
    const EntityHandle unit = m.StatsUnit();
    // The signal is raised by hand with the case's owner; the unit itself carries nothing but its
    // stats.
    m.F().Signals().OnSpellUnitSpawned(unit, PlayerIndex::FromIndex(c.UnitOwner));

    const auto damage = m.Modifiers(unit, EStatType::Damage);
    const auto range = m.Modifiers(unit, EStatType::Range);
    // Holds in the bonus case too: the perk's armour +4 is never passed on.
    EXPECT_TRUE(m.Modifiers(unit, EStatType::Armor).empty());
    if (!c.Bonus) {
      EXPECT_TRUE(damage.empty());
      EXPECT_TRUE(range.empty());
      continue;
    }
    ASSERT_EQ(damage.size(), 1u);
    ASSERT_EQ(range.size(), 1u);
    EXPECT_EQ(damage[0].Owner, unit);
    EXPECT_EQ(damage[0].AbsoluteValue, FixedPoint::FromInt(3));
    // The content writes 10 for ten percent, while the modifier stores the fraction 10/100.
    EXPECT_EQ(damage[0].PercentValue, FixedPoint::FromRatio(10, 100));
    EXPECT_EQ(range[0].Owner, unit);
    EXPECT_EQ(range[0].AbsoluteValue, FixedPoint::OneValue());
  }
}

TEST(PerksSpellBonus, APowerPerkThatIsNoBuffStaysAsItWas) {
  PerkMatch m;
  m.AddPerk(0, EPerkCategory::Power, 3);
  m.Power(0).Perks = {PerkEntry(0)};
  m.SetUp(PerkMatch::Deck({}, {0}), PerkMatch::EmptyData());
  const EntityHandle perk = m.PerksOf(0).front();
  // The hash taken before the signal reveals a change to the perk component without naming its
  // fields.
  const std::int32_t before = m.F().Entities().Get<Perk>(perk).GetHashCode();
  const EntityHandle unit = m.StatsUnit();
  m.F().Signals().OnSpellUnitSpawned(unit, P0);
  EXPECT_EQ(m.F().Entities().Get<Perk>(perk).GetHashCode(), before);
  EXPECT_TRUE(m.Modifiers(unit, EStatType::Damage).empty());
  // The perk still works as a soldier perk; it is only passed over for the spell bonus.
  EXPECT_EQ(m.PlayerOf(0)->ExtraBarrackSoldiers, 3);
}

}  // namespace
}  // namespace sim::rulestest

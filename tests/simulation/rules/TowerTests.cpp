// Towers: prices from the per-level configuration, the refund, levels, skill look-up and unlock,
// and upgrade sounds.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "simulation/match/GeneratedPrototypes.h"
#include "simulation/authoring/ConfigurationImporter.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/rules/TowerHolderSystemSignalsOnly.h"
#include "simulation/units/ConfigurationSettings.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

using GS = EGameplayState;
using lockstep::AssetId;
using Economy = TowerHolderSystemSignalsOnly;

namespace Id {
inline constexpr std::uint64_t TowerPrefab = 0x7E57000000004001ull;
inline constexpr std::uint64_t SoldierPrefab = 0x7E57000000004002ull;
inline constexpr std::uint64_t Formation = 0x7E57000000004003ull;
inline constexpr std::uint64_t Soldier = 0x7E57000000004004ull;
// Two upgrades with sounds; skills "volley" (tower) and "missing" (no such ability).
inline constexpr std::uint64_t Ranger = 0x7E57000000004100ull;
// Build 120, one upgrade of 80, skill 100.
inline constexpr std::uint64_t Scout = 0x7E57000000004101ull;
// A barrack without upgrades: skill 0 "enable_spawn" on the tower, skill 1 "guard" on the soldiers.
inline constexpr std::uint64_t Keep = 0x7E57000000004102ull;
// Config adds its n to this base and the fixture uses 0 to 6, so the ids up to 0x7E57000000004206
// are taken. Another configuration needs an unused n.
inline constexpr std::uint64_t Configuration = 0x7E57000000004200ull;  // + n
}  // namespace Id

AssetRefTowerSettings Ref(std::uint64_t id) { return AssetRefTowerSettings{AssetId{id}}; }

// The ability starts as Unlockable, which gives the unlock tests a state to move away from: they
// look for Unlocked afterwards.
UnitBehavior_Ability_Prototype Ability(const char* name) {
  UnitBehavior_Ability_Prototype ability{};
  ability.Name = name;
  ability.UnlockableType = AbilityUnlockableType::Unlockable;
  return ability;
}

// The name is the link between a skill record and an ability: the look-up searches the tower or
// its soldiers, depending on the source, for an ability of the same name.
UnlockableSkillSettings Skill(UnlockableSkillSource source, const char* name) {
  UnlockableSkillSettings skill{};
  skill.Source = source;
  skill.Name = name;
  return skill;
}

// The delay counts frames. The SfxInfo made from it is expected to last one frame longer, so a
// delay of 0 gives a duration of 1 and a delay of 3 gives 4.
SfxInfoSettings_Prototype Sound(const char* prefix, std::uint8_t delay) {
  SfxInfoSettings_Prototype sound{};
  sound.Prefix = prefix;
  sound.DelayFrame = delay;
  return sound;
}

// A match in a long WaveCountdown whose towers are placed through the economy's operations on
// holders of player 0 made for the purpose.
class TowerBoard : public RulesMatch {
 public:
  TowerBoard() {
    AddPrefab(Id::TowerPrefab, false);
    AddPrefab(Id::SoldierPrefab, true);
    // Two positions, a quarter to either side of the centre. The look-up test counts on two
    // soldiers, so that one is left when the first is destroyed.
    AddAsset<FormationSettings>(Id::Formation).Positions = {{FixedPoint::FromRatio(1, 4), {}}, {FixedPoint::FromRatio(-1, 4), {}}};
    auto& soldier = AddAsset<UnitSettings>(Id::Soldier);
    soldier.Prefab = lockstep::EntityPrototypeRef{Id::SoldierPrefab};
    // "guard" exists on the soldier and not on the Keep tower, so the second skill of Keep can be
    // found through a soldier only.
    soldier.Abilities = {Ability("guard")};

    auto& ranger = AddTower(Id::Ranger, TowerType::Archer);
    // Each list is indexed by card level, starting at level 1: skill 0 costs 100 at level 1 and
    // 110 at level 2. The key number is the skill index plus one, so costUnlockable2 prices skill
    // 1.
    ranger.ConfigurationAsset = Config(0, R"({"cost": [50], "costUnlockable1": [100, 110], "costUnlockable2": [130]})");
    // No upgrade entry refers to this configuration; a test puts it on the tower by hand. It has
    // no costUnlockable2, which makes skill 1 a skill without a price.
    after_ = Config(1, R"({"costUnlockable1": [7, 8]})");
    ranger.UpgradeSettings.resize(2);
    // The first entry has prices for two card levels and the second entry for one. The price test
    // uses the difference to show that a level past the end of a list takes the last price.
    ranger.UpgradeSettings[0].Configuration = Config(2, R"({"cost": [80, 90]})");
    ranger.UpgradeSettings[0].HasSfx = true;
    ranger.UpgradeSettings[0].Sfx = Sound("up_one", 0);
    ranger.UpgradeSettings[1].Configuration = Config(3, R"({"cost": [60]})");
    ranger.UpgradeSettings[1].HasSfx = true;
    ranger.UpgradeSettings[1].Sfx = Sound("up_two", 3);
    ranger.Abilities = {Ability("volley")};
    // The position in this list is the skill index. "missing" matches no ability of the tower, yet
    // it still has a price through costUnlockable2.
    ranger.UnlockableSkillSettings = {Skill(UnlockableSkillSource::Tower, "volley"), Skill(UnlockableSkillSource::Tower, "missing")};

    auto& scout = AddTower(Id::Scout, TowerType::Archer);
    scout.ConfigurationAsset = Config(4, R"({"cost": [120]})");
    scout.UpgradeSettings.resize(1);
    // The skill price stands in the upgrade's configuration and not in the base one, so skill 0 of
    // this tower has a price only once the upgrade is bought.
    scout.UpgradeSettings[0].Configuration = Config(5, R"({"cost": [80], "costUnlockable1": [100]})");
    scout.Abilities = {Ability("volley")};
    scout.UnlockableSkillSettings = {Skill(UnlockableSkillSource::Tower, "volley")};

    auto& keep = AddTower(Id::Keep, TowerType::Barrack);
    keep.ConfigurationAsset = Config(6, R"({"cost": [90], "costUnlockable1": [10], "costUnlockable2": [20]})");
    keep.IsTowerBarrack = true;
    keep.TowerBarrack.Unit = AssetRefUnitSettings{AssetId{Id::Soldier}};
    keep.TowerBarrack.Formation = AssetRefFormationSettings{AssetId{Id::Formation}};
    keep.TowerBarrack.Range = FixedPoint::OneValue();
    keep.Abilities = {Ability("enable_spawn")};
    keep.UnlockableSkillSettings = {Skill(UnlockableSkillSource::Tower, "enable_spawn"),
                                    Skill(UnlockableSkillSource::BarrackUnit, "guard")};

    // The countdown must outlast the steps of the tests, since the end of it would start the match
    // and its waves.
    SetStateDuration(GS::WaveCountdown, Seconds(10000));
  }

  // Starts the match with the assets that the constructor registered, so it comes first in each
  // test that places a tower. It returns nothing because ASSERT_GT can be used only in a void
  // function.
  void Begin() {
    RuntimePlayer deck = EmptyData();
    for (const std::uint64_t id : {Id::Ranger, Id::Scout, Id::Keep}) {
      TowerCardInfo card{};
      card.Level = 1;
      card.Settings = Ref(id);
      deck.Towers.push_back(card);
    }
    StartReadyMatch(deck, deck);
    ASSERT_GT(StepUntilState(GS::WaveCountdown), 0) << LogText();
  }

  // A tower of player 0 on a new holder, its build time over.
  EntityHandle Place(std::uint64_t tower) {
    auto& store = F().Entities();
    const EntityHandle holder = store.Create();
    store.AddOrGet<Owner>(holder).Player = P0;
    store.AddOrGet<TowerHolder>(holder);
    store.AddOrGet<VeyTransform>(holder).Position = {FixedPoint::FromRatio(1, 2), FixedPoint::FromRatio(-3, 2), {}};
    // The gold is set anew on each call, so a test that checks amounts must set its own after its
    // last Place.
    PlayerOf(0)->Gold = 1000;
    Economy::TryBuyingTower(F(), P0, holder, Ref(tower));
    // The purchase writes the new tower into the holder. If it is turned down, the handle read
    // here is not valid and goes back to the caller unchanged.
    const EntityHandle built = store.Get<TowerHolder>(holder).Tower;
    if (built.IsValid()) {
      // Taking off Spawn ends the building at once, with no need to wait it out. The step after it
      // lets the systems run on the finished tower.
      store.Remove<Spawn>(built);
      Step();
    }
    return built;
  }
  Unit& UnitOf(EntityHandle tower) { return F().Entities().Get<Unit>(tower); }
  ::sim::Tower& TowerOf(EntityHandle tower) { return F().Entities().Get<::sim::Tower>(tower); }
  // Meant for a tower with a TowerBarrack component, such as Keep. The list holds handles, and a
  // handle may outlive its soldier.
  lockstep::FrameList<EntityHandle> Soldiers(EntityHandle tower) {
    return F().Heap().ResolveList(F().Entities().Get<TowerBarrack>(tower).Soldiers);
  }
  AssetRefConfigurationSettings After() const { return after_; }

 private:
  void AddPrefab(std::uint64_t id, bool soldier) {
    auto& prefab = AddAsset<EntityPrototypeAsset>(id);
    prefab.Components.push_back(std::make_unique<VeyTransform_Prototype>());
    prefab.Components.push_back(std::make_unique<Unit_Prototype>());
    if (soldier) prefab.Components.push_back(std::make_unique<Health_Prototype>());
    if (!soldier) prefab.Components.push_back(std::make_unique<Tower_Prototype>());
    // The components are sorted once, after the last one is added, so a new component belongs
    // above this line.
    SortByComponentTypeId(prefab.Components);
  }
  // The caller goes on filling the returned settings while Config adds more assets, so AddAsset
  // has to leave the assets it already holds in place.
  TowerSettings& AddTower(std::uint64_t id, TowerType type) {
    auto& settings = AddAsset<TowerSettings>(id);
    settings.Prefab = lockstep::EntityPrototypeRef{Id::TowerPrefab};
    settings.UnitType = EUnitType::Tower;
    settings.TowerType = type;
    return settings;
  }
  // The JSON text goes through the same parser as authored configurations, so the tests cover its
  // key names too. Malformed text makes json::parse throw.
  AssetRefConfigurationSettings Config(std::uint64_t n, const char* json) {
    auto& configuration = AddAsset<ConfigurationSettings>(Id::Configuration + n);
    authoring::ConfigurationSettingsTools::Parse(nlohmann::json::parse(json), configuration.Value.Dict.Values);
    return AssetRefConfigurationSettings{configuration.Id};
  }

  AssetRefConfigurationSettings after_{};
};

// GoogleTest builds a new fixture for each test, so levels, gold and destroyed soldiers of one
// test do not reach the next.
class TowerTest : public ::testing::Test, public TowerBoard {};

// ------------------------------------------------------------------ prices

TEST_F(TowerTest, TheUpgradePriceIsTheNextEntrysCostAtTheCardLevel) {
  Begin();
  const EntityHandle tower = Place(Id::Ranger);
  struct Case {
    std::uint8_t UpgradeLevel;
    std::uint8_t CardLevel;
    std::uint16_t Price;
  };
  // The entry is the upgrade level minus one, and both indexes stop at the last element. Upgrade
  // level 1 with card level 9 reads entry 0, whose list [80, 90] ends at 90. Upgrade level 7 reads
  // the last entry and gives 60.
  const Case cases[] = {
      {1, 1, 80}, {1, 2, 90}, {1, 9, 90}, {2, 1, 60}, {2, 2, 60}, {7, 1, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "upgrade level " << int{c.UpgradeLevel} << ", card level " << int{c.CardLevel});
    // Both levels are written straight into the unit. Buying upgrades could not reach a level such
    // as 7, as the tower has two entries.
    UnitOf(tower).UpgradeLevel = c.UpgradeLevel;
    UnitOf(tower).Level = c.CardLevel;
    EXPECT_EQ(::sim::Tower::GetUpgradeCost(F(), tower), c.Price);
  }
}

TEST_F(TowerTest, SkillPricesComeFromTheTowersConfigurationComponentAtTheCardLevel) {
  Begin();
  const EntityHandle tower = Place(Id::Ranger);
  EXPECT_EQ(::sim::Tower::GetUnlockableSkillCost(F(), tower, 0), 100);
  EXPECT_EQ(::sim::Tower::GetUnlockableSkillCost(F(), tower, 1), 130);
  UnitOf(tower).Level = 2;
  EXPECT_EQ(::sim::Tower::GetUnlockableSkillCost(F(), tower, 0), 110);
  // After upgrades the component names the last bought upgrade's configuration.
  F().Entities().Get<Configuration>(tower).Settings = After();
  // The card level is still 2 from above, so the list [7, 8] gives 8.
  EXPECT_EQ(::sim::Tower::GetUnlockableSkillCost(F(), tower, 0), 8);

  // The message names the skill index and not the number in the key: index 1 looks for
  // costUnlockable2.
  const char* missing1 = "Unlockable Skill 1 has no upgrade cost setting in json file.";
  EXPECT_EQ(::sim::Tower::GetUnlockableSkillCost(F(), tower, 1), 0) << "a key the configuration lacks";
  EXPECT_EQ(LogCount(missing1), 1);
  // Indexes outside the records, above or below, end like a missing key: a price of 0 and one line
  // in the log.
  EXPECT_EQ(::sim::Tower::GetUnlockableSkillCost(F(), tower, 2), 0);
  EXPECT_EQ(LogCount("Unlockable Skill 2 has no upgrade cost setting in json file."), 1);
  EXPECT_EQ(::sim::Tower::GetUnlockableSkillCost(F(), tower, -1), 0);
  EXPECT_EQ(LogCount("Unlockable Skill -1 has no upgrade cost setting in json file."), 1);
  F().Entities().Remove<Configuration>(tower);
  EXPECT_EQ(::sim::Tower::GetUnlockableSkillCost(F(), tower, 0), 0) << "no configuration component";
}

TEST(TowerRefund, HalfTheCostWithTheFractionDroppedAndCostsThatStopAtTheTop) {
  struct Case {
    std::uint16_t Cost;
    std::uint16_t Added;
    std::uint16_t CostAfter;
    std::uint16_t Refund;
  };
  // Halving drops the fraction, so 75 gives 37. The sum is held at the 16-bit limit: 65500 + 100
  // would be 65600, so the cost stays at 65535 and the refund is 32767.
  const Case cases[] = {
      {75, 0, 75, 37}, {125, 0, 125, 62}, {0, 0, 0, 0}, {120, 180, 300, 150}, {65500, 100, 65535, 32767}, {65535, 65535, 65535, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Cost << " + " << c.Added);
    Tower tower{};
    tower.CurrentCost = c.Cost;
    tower.AddCost(c.Added);
    EXPECT_EQ(tower.CurrentCost, c.CostAfter);
    EXPECT_EQ(tower.SellGoldRefund(), c.Refund);
  }
}

TEST_F(TowerTest, CostsAddUpAndASaleReturnsHalfOfThem) {
  Begin();
  const EntityHandle tower = Place(Id::Scout);
  // What 300 gold leaves after the build price of 120. The remaining 180 pays for exactly the
  // upgrade of 80 and the skill of 100.
  PlayerOf(0)->Gold = 300 - 120;
  // The upgrade has to come first, because it brings the configuration that holds the price of the
  // skill.
  Economy::TryUpgradingTower(F(), P0, tower);
  Economy::TryUnlockingTowerSkill(F(), P0, tower, 0);
  EXPECT_EQ(PlayerOf(0)->Gold, 0) << LogText();
  EXPECT_EQ(TowerOf(tower).CurrentCost, 300);
  // The purse is empty at this point, so the 150 found afterwards is the refund alone: half of 120
  // + 80 + 100.
  Economy::SellTowerInternal(F(), P0, tower);
  EXPECT_EQ(PlayerOf(0)->Gold, 150);
}

// ------------------------------------------------------------------ levels and skills

TEST_F(TowerTest, TheMaximumLevelIsOneMoreThanTheUpgradeEntries) {
  Begin();
  const EntityHandle ranger = Place(Id::Ranger);
  const EntityHandle keep = Place(Id::Keep);
  EXPECT_EQ(TowerSettingsExtensions::MaxLevel(*Assets().Get<TowerSettings>(Ref(Id::Ranger))), 3);
  EXPECT_FALSE(::sim::Tower::IsAtMaximumLevel(F(), ranger));
  UnitOf(ranger).UpgradeLevel = 3;
  EXPECT_TRUE(::sim::Tower::IsAtMaximumLevel(F(), ranger));
  EXPECT_TRUE(::sim::Tower::IsAtMaximumLevel(F(), keep)) << "no entries: maximum level 1";

  struct Flags {
    bool First, Second, Locked;
  };
  // All four combinations: a skill counts as locked until both flags are set.
  for (const Flags f : {Flags{false, false, true}, Flags{true, false, true}, Flags{false, true, true}, Flags{true, true, false}}) {
    TowerOf(ranger).IsSkill1Unlocked = f.First;
    TowerOf(ranger).IsSkill2Unlocked = f.Second;
    EXPECT_EQ(TowerOf(ranger).HasLockedSkill(), f.Locked) << f.First << f.Second;
  }
}

TEST_F(TowerTest, ASkillsAbilityIsOnTheTowerOrOnTheFirstLiveSoldier) {
  Begin();
  const EntityHandle ranger = Place(Id::Ranger);
  const EntityHandle keep = Place(Id::Keep);
  auto soldiers = Soldiers(keep);
  // An ASSERT, because the next lines read both elements.
  ASSERT_EQ(soldiers.Count(), 2);
  const EntityHandle first = soldiers[0];
  const EntityHandle second = soldiers[1];

  const TowerSkillAbility onTower = ::sim::Tower::GetUnlockableSkillByIndex(F(), ranger, 0);
  EXPECT_EQ(onTower.Carrier, ranger);
  // The behaviour index is compared with the unit's own search by name, so the test does not
  // depend on where abilities stand in the behaviour list.
  EXPECT_EQ(onTower.BehaviourIndex, UnitOf(ranger).GetAbilityByName(F(), Utf8String16::FromString("volley")));
  EXPECT_EQ(::sim::Tower::GetUnlockableType(F(), onTower), AbilityUnlockableType::Unlockable);
  EXPECT_FALSE(::sim::Tower::GetUnlockableSkillByIndex(F(), ranger, 1).Found()) << "the tower has no ability of that name";
  EXPECT_FALSE(::sim::Tower::GetUnlockableSkillByIndex(F(), ranger, 2).Found()) << "no third record";
  EXPECT_FALSE(::sim::Tower::GetUnlockableSkillByIndex(F(), ranger, -1).Found());

  EXPECT_EQ(::sim::Tower::GetUnlockableSkillByIndex(F(), keep, 1).Carrier, first);
  // The soldier is gone when the call returns, so the next look-up sees the change without a step.
  F().Entities().DestroyInstantly(first);
  EXPECT_EQ(::sim::Tower::GetUnlockableSkillByIndex(F(), keep, 1).Carrier, second) << "a stale first soldier is skipped";
  F().Entities().DestroyInstantly(second);
  EXPECT_FALSE(::sim::Tower::GetUnlockableSkillByIndex(F(), keep, 1).Found()) << "no soldier left";
}

TEST_F(TowerTest, ASoldierSkillUnlocksOnEveryLiveSoldierAndIsThenRefused) {
  Begin();
  const EntityHandle keep = Place(Id::Keep);
  // Exactly the price of skill 1 from costUnlockable2, so a purse of 0 afterwards shows that it
  // was paid once and not once per soldier.
  PlayerOf(0)->Gold = 20;
  Economy::TryUnlockingTowerSkill(F(), P0, keep, 1);
  EXPECT_EQ(PlayerOf(0)->Gold, 0) << LogText();
  EXPECT_TRUE(TowerOf(keep).IsSkill2Unlocked);
  EXPECT_FALSE(TowerOf(keep).IsSkill1Unlocked);
  auto soldiers = Soldiers(keep);
  for (std::int32_t i = 0; i < soldiers.Count(); ++i) {
    SCOPED_TRACE(i);
    const Unit& unit = UnitOf(soldiers[i]);
    const std::int32_t index = unit.GetAbilityByName(F(), Utf8String16::FromString("guard"));
    EXPECT_EQ(F().Heap().ResolveList(unit.Behaviors)[index].TryAbility()->UnlockableType, AbilityUnlockableType::Unlocked);
  }
  // The gold is filled up again so that the refusal comes from the unlocked skill and not from a
  // lack of money.
  PlayerOf(0)->Gold = 20;
  Economy::TryUnlockingTowerSkill(F(), P0, keep, 1);
  EXPECT_EQ(LogCount("Ability with index 1 is already unlocked."), 1);
  EXPECT_EQ(PlayerOf(0)->Gold, 20);
}

// ------------------------------------------------------------------ sounds

TEST_F(TowerTest, AnUpgradePlaysTheSoundOfTheEntryBeingBoughtAtTheTower) {
  Begin();
  const EntityHandle tower = Place(Id::Ranger);
  const FixedVector3 position = F().Entities().Get<VeyTransform>(tower).Position;
  struct Expected {
    const char* Prefix;
    std::uint8_t Duration;
  };
  for (const Expected e : {Expected{"up_one", 1}, Expected{"up_two", 4}}) {
    SCOPED_TRACE(e.Prefix);
    std::vector<EntityHandle> before;
    // Sounds from placing the tower or from the previous round may still exist, so the entities
    // present before the upgrade are noted and left out of the count.
    F().Entities().ForEach<SfxInfo>([&](EntityHandle entity, SfxInfo&) { before.push_back(entity); });
    // Place left 1000 - 50 = 950 gold, enough for both upgrades of 80 and 60. The first round buys
    // entry 0 and the second entry 1, so the order of the expected sounds matters.
    Economy::TryUpgradingTower(F(), P0, tower);
    std::vector<SfxInfo> added;
    F().Entities().ForEach<SfxInfo>([&](EntityHandle entity, SfxInfo& sound) {
      if (std::find(before.begin(), before.end(), entity) == before.end()) added.push_back(sound);
    });
    ASSERT_EQ(added.size(), 1u) << LogText();
    EXPECT_EQ(added[0].Prefix.ToString(), e.Prefix);
    EXPECT_EQ(added[0].Duration, e.Duration);
    EXPECT_EQ(added[0].Entity, tower);
    // The sound keeps a flat position: X and Y of the tower, without Z.
    EXPECT_EQ(added[0].Postition, (FixedVector2{position.X, position.Y}));
  }
}

}  // namespace
}  // namespace sim::rulestest

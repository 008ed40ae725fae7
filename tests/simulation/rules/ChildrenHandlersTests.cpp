// Parents and children on upgrades, bought tower skills and moves: which children an upgrade
// replaces and which it keeps, the children a skill adds only once it is paid for, and the facing a
// moving parent gives its children.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "simulation/core/Extensions.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/lifecycle/Children.h"
#include "simulation/lifecycle/UnitFactories.h"
#include "simulation/match/GeneratedPrototypes.h"
#include "simulation/authoring/ConfigurationImporter.h"
#include "simulation/rules/TowerHolderSystemSignalsOnly.h"
#include "simulation/units/ConfigurationSettings.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/UnitFactories.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

using GS = EGameplayState;
using lockstep::AssetId;
using Economy = TowerHolderSystemSignalsOnly;

namespace Id {
// One prefab serves the child units and the tower alike, so what tells them apart in these tests
// is the settings asset they were created from.
inline constexpr std::uint64_t Prefab = 0x7E57000000007001ull;
inline constexpr std::uint64_t Shooter = 0x7E57000000007002ull;   // a child unit
inline constexpr std::uint64_t Banner = 0x7E57000000007003ull;    // another
inline constexpr std::uint64_t Tower = 0x7E57000000007004ull;     // built for 20, skill 0 for 15, with a banner
inline constexpr std::uint64_t Config = 0x7E57000000007005ull;
}  // namespace Id

AssetRefUnitSettings UnitRef(std::uint64_t id) { return AssetRefUnitSettings{AssetId{id}}; }

// Attaches at the floor and leaves every other child setting at its default, so tests compare
// children by their settings id alone.
ChildrenSettings ChildOf(std::uint64_t id) {
  ChildrenSettings child{};
  child.Settings = UnitRef(id);
  child.AttachPoint = EAttachPoint::Floor;
  return child;
}

class ChildrenMatch : public RulesMatch {
 public:
  // Registers the assets before any match starts: a prefab, two plain unit settings and one tower
  // whose only skill carries a banner child. Begin() later puts the tower into both decks.
  ChildrenMatch() {
    auto& prefab = AddAsset<EntityPrototypeAsset>(Id::Prefab);
    prefab.Components.push_back(std::make_unique<VeyTransform_Prototype>());
    prefab.Components.push_back(std::make_unique<Unit_Prototype>());
    prefab.Components.push_back(std::make_unique<Tower_Prototype>());
    SortByComponentTypeId(prefab.Components);
    for (const std::uint64_t id : {Id::Shooter, Id::Banner}) {
      auto& unit = AddAsset<UnitSettings>(id);
      unit.Prefab = lockstep::EntityPrototypeRef{Id::Prefab};
      unit.UnitType = EUnitType::Unit;
    }
    auto& tower = AddAsset<TowerSettings>(Id::Tower);
    tower.Prefab = lockstep::EntityPrototypeRef{Id::Prefab};
    tower.UnitType = EUnitType::Tower;
    tower.TowerType = TowerType::Artillery;
    auto& configuration = AddAsset<ConfigurationSettings>(Id::Config);
    // Prices come from parsed configuration rather than from fields of the tower. The tower costs
    // 20, and the skill at index 0 is charged from "costUnlockable1", which is 15. The gold
    // amounts in the skill test depend on both numbers.
    authoring::ConfigurationSettingsTools::Parse(nlohmann::json::parse(R"({"cost": [20], "costUnlockable1": [15]})"),
                                                 configuration.Value.Dict.Values);
    tower.ConfigurationAsset = AssetRefConfigurationSettings{configuration.Id};
    UnlockableSkillSettings skill{};
    skill.Source = UnlockableSkillSource::Tower;
    skill.Name = "banner";
    skill.Children = {ChildOf(Id::Banner)};
    tower.UnlockableSkillSettings = {skill};
    UnitBehavior_Ability_Prototype ability{};
    // The ability repeats the skill's name, "banner", and is marked unlockable; keep the two names
    // the same when changing either.
    ability.Name = "banner";
    ability.UnlockableType = AbilityUnlockableType::Unlockable;
    tower.Abilities = {ability};
    // Makes the countdown far longer than any test runs, so the match stays in one state while a
    // test steps, for instance during the wait of up to 600 steps for a tower to be built.
    SetStateDuration(GS::WaveCountdown, Seconds(10000));
  }

  // Must run before a test creates units or sends signals. Both players get the same deck with the
  // one tower at level 1, and the match is stepped until the wave countdown begins.
  void Begin() {
    RuntimePlayer deck = EmptyData();
    TowerCardInfo card{};
    card.Level = 1;
    card.Settings = AssetRefTowerSettings{AssetId{Id::Tower}};
    deck.Towers = {card};
    StartReadyMatch(deck, deck);
    ASSERT_GT(StepUntilState(GS::WaveCountdown), 0) << LogText();
  }

  EntityHandle Unit(std::uint64_t settings, FixedVector3 at = {}) {
    return CreateUnit(F(), P0, at, *Assets().Get<UnitSettings>(UnitRef(settings)), 1, EntityHandle::None, 1, ESpawnerType::None);
  }
  // Copies the handles into a vector in list order, so a result taken earlier stays valid for
  // comparison after the list changes. A parent with no children component and one whose list does
  // not resolve both give an empty result.
  std::vector<EntityHandle> ChildrenOf(EntityHandle parent) {
    std::vector<EntityHandle> found;
    const auto* children = F().Entities().TryGet<::sim::Children>(parent);
    lockstep::FrameList<EntityHandle> list;
    if (children == nullptr || !F().Heap().TryResolve(children->List, list)) return found;
    for (std::int32_t i = 0; i < list.Count(); ++i) found.push_back(list[i]);
    return found;
  }
  // Needs an entity that has a unit component, so it does not suit the bare entity used in the
  // movement test.
  AssetRefUnitSettings SettingsOf(EntityHandle unit) { return F().Entities().Get<::sim::Unit>(unit).Settings; }
};

// Sends the upgrade signal directly, first with no children and then with two, and checks the
// resulting list by handle, order and settings.
TEST(ChildrenHandlers, AnUpgradeWithChildrenReplacesTheNonDynamicOnesAndKeepsTheDynamic) {
  ChildrenMatch m;
  m.Begin();
  // Parent and both first children use the shooter settings, so any banner found later can only
  // have come from the upgrade.
  const EntityHandle parent = m.Unit(Id::Shooter);
  const EntityHandle fixed = m.Unit(Id::Shooter);
  const EntityHandle dynamic = m.Unit(Id::Shooter);
  AddChild(m.F(), parent, fixed, EAttachPoint::Floor);
  AddChild(m.F(), parent, dynamic, EAttachPoint::Floor, {.isDynamic = true});

  UpgradeUnitSettings none{};
  m.F().Signals().OnUnitUpgrade(parent, none);
  EXPECT_EQ(m.ChildrenOf(parent), (std::vector<EntityHandle>{fixed, dynamic})) << "an upgrade without children changes none";

  UpgradeUnitSettings upgrade{};
  // Two equal entries must give two separate children. The list goes from two to three: the fixed
  // child leaves, the dynamic one stays and two banners join.
  upgrade.Children = {ChildOf(Id::Banner), ChildOf(Id::Banner)};
  m.F().Signals().OnUnitUpgrade(parent, upgrade);
  const auto children = m.ChildrenOf(parent);
  ASSERT_EQ(children.size(), 3u);
  // The replaced child has to be destroyed, not just dropped from the list.
  EXPECT_FALSE(m.F().Entities().Exists(fixed));
  // The surviving dynamic child moves up to index 0 and the new children follow it, which is why
  // the loop below starts at 1.
  EXPECT_EQ(children[0], dynamic);
  for (std::size_t i = 1; i < children.size(); ++i) EXPECT_EQ(m.SettingsOf(children[i]).Id.Value, Id::Banner);
}

TEST(ChildrenHandlers, ASkillAddsItsChildrenOnlyOnceItIsBought) {
  ChildrenMatch m;
  m.Begin();
  auto& store = m.F().Entities();
  // Builds a holder by hand with an owner, a holder component and a transform, so the purchase
  // does not depend on the stage's own holders.
  const EntityHandle holder = store.Create();
  store.AddOrGet<Owner>(holder).Player = P0;
  store.AddOrGet<TowerHolder>(holder);
  store.AddOrGet<VeyTransform>(holder);
  // Enough for the tower but not for the skill as well: 30 - 20 leaves 10, less than the 15 the
  // skill costs.
  m.PlayerOf(0)->Gold = 30;
  Economy::TryBuyingTower(m.F(), P0, holder, AssetRefTowerSettings{AssetId{Id::Tower}});
  const EntityHandle tower = store.Get<TowerHolder>(holder).Tower;
  ASSERT_TRUE(store.Exists(tower)) << m.LogText();
  // The tower entity exists as soon as it is bought but becomes active only later, so the match is
  // stepped until then. The unit is fetched afresh on each check instead of holding a reference
  // across steps.
  ASSERT_GT(m.StepUntil([&] { return m.F().Entities().Get<::sim::Unit>(tower).IsActive(); }, 600), 0) << "never built";
  EXPECT_TRUE(m.ChildrenOf(tower).empty());

  // Asked for without the gold: refused, and no child comes with the refusal.
  m.F().Signals().UnlockTowerSkill(P0, tower, 0);
  EXPECT_TRUE(m.ChildrenOf(tower).empty()) << m.LogText();
  // Asked for with an index past the skills: nothing.
  m.PlayerOf(0)->Gold = 100;
  // With 100 gold the price is no obstacle, so only the index can stop this request; the tower has
  // a single skill, at index 0.
  m.F().Signals().UnlockTowerSkill(P0, tower, 7);
  EXPECT_TRUE(m.ChildrenOf(tower).empty());

  m.F().Signals().UnlockTowerSkill(P0, tower, 0);
  ASSERT_EQ(m.ChildrenOf(tower).size(), 1u) << m.LogText();
  EXPECT_EQ(m.SettingsOf(m.ChildrenOf(tower)[0]).Id.Value, Id::Banner);
  // Exactly one charge of 15 was taken from 100, which also shows that the request for index 7
  // cost nothing.
  EXPECT_EQ(m.PlayerOf(0)->Gold, 85);
  // Asked for again: already unlocked, so no second banner.
  m.F().Signals().UnlockTowerSkill(P0, tower, 0);
  EXPECT_EQ(m.ChildrenOf(tower).size(), 1u);
}

// Calls the children update directly instead of stepping the match, so nothing else gets a chance
// to turn the entities between setup and check.
TEST(ChildrenHandlers, AMovingParentTurnsItsChildrenButNotOneBusyWithABehaviour) {
  ChildrenMatch m;
  m.Begin();
  auto& store = m.F().Entities();
  const EntityHandle parent = m.Unit(Id::Shooter);
  const EntityHandle idle = m.Unit(Id::Shooter);
  const EntityHandle busy = m.Unit(Id::Shooter);
  // Has a transform but no unit component, and so no running behaviour to look up; the update must
  // still turn it.
  const EntityHandle plain = store.Create();  // not a unit
  store.AddOrGet<VeyTransform>(plain);
  for (const EntityHandle child : {idle, busy, plain}) {
    AddChild(m.F(), parent, child, EAttachPoint::Floor, {.preventMovement = true});
    // Set after attaching, so each child starts from a known facing along +X whatever attaching
    // did to it.
    EntityExtensions::SetDirection(child, m.F(), {FixedPoint::FromInt(1), FixedPoint::Zero(), FixedPoint::Zero()});
  }
  // A non-zero running behaviour is what marks this child as busy; it is the only difference
  // between it and the idle one.
  store.Get<::sim::Unit>(busy).RunningBehaviourId = 1;
  const FixedVector3 left{FixedPoint::FromInt(-1), FixedPoint::Zero(), FixedPoint::Zero()};
  // The parent faces the opposite way from its children, so the sign of X alone shows whether a
  // child was turned.
  EntityExtensions::SetDirection(parent, m.F(), left);

  // Standing still: nobody turns.
  lifecycle::Update(m.F(), m.F().Entities().Get<::sim::Children>(parent), parent);
  EXPECT_EQ(EntityExtensions::Direction(idle, m.F()).X, FixedPoint::FromInt(1));

  // Walking its path.
  store.AddOrGet<Movement>(parent).Enabled = true;
  // Movement has to be enabled and the path flag set for the parent to count as moving; the
  // assertion below confirms this before the update relies on it.
  store.AddOrGet<FollowPath>(parent).Flags = 1;
  ASSERT_TRUE(Movement::IsMoving(m.F(), parent));
  lifecycle::Update(m.F(), m.F().Entities().Get<::sim::Children>(parent), parent);
  EXPECT_EQ(EntityExtensions::Direction(idle, m.F()), left);
  EXPECT_EQ(EntityExtensions::Direction(plain, m.F()), left);
  // The busy child keeps +X although the same update turned its two siblings.
  EXPECT_EQ(EntityExtensions::Direction(busy, m.F()).X, FixedPoint::FromInt(1));
}

}  // namespace
}  // namespace sim::rulestest

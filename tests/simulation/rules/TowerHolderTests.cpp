// Holders and the tower economy: mirroring, the five requests with their refusals, and the
// ownership test of the commands.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/lockstep/BitStream.h"
#include "simulation/core/Commands.h"
#include "simulation/match/GeneratedPrototypes.h"
#include "simulation/authoring/ConfigurationImporter.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/units/ConfigurationSettings.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

using GS = EGameplayState;
using lockstep::AssetId;

namespace Id {
inline constexpr std::uint64_t HolderPrefab = 0x7E57000000003001ull;
inline constexpr std::uint64_t TowerPrefab = 0x7E57000000003002ull;
// Build 60/65/70 by card level, upgrades 40/45 then 70/75, skills 50 and 80.
inline constexpr std::uint64_t Archer = 0x7E57000000003100ull;
// In nobody's deck.
inline constexpr std::uint64_t Stranger = 0x7E57000000003101ull;
// One upgrade entry and no configuration anywhere: every price is missing.
inline constexpr std::uint64_t Unpriced = 0x7E57000000003102ull;
// No upgrade entries: at its maximum level from the start.
inline constexpr std::uint64_t Instant = 0x7E57000000003103ull;
// Its unit respawns after death instead of being destroyed.
inline constexpr std::uint64_t Phoenix = 0x7E57000000003104ull;
// Three soldiers; two unpriced upgrades.
inline constexpr std::uint64_t Barrack = 0x7E57000000003105ull;
inline constexpr std::uint64_t Soldier = 0x7E57000000003106ull;
inline constexpr std::uint64_t SoldierPrefab = 0x7E57000000003003ull;
inline constexpr std::uint64_t Formation = 0x7E57000000003004ull;
inline constexpr std::uint64_t Configuration = 0x7E57000000003200ull;  // + n
}  // namespace Id

AssetRefTowerSettings Ref(std::uint64_t id) { return AssetRefTowerSettings{AssetId{id}}; }

// Value-initialises the card, so whatever is not set here stays zero or empty. The level counts
// from 1 and picks the price: an Archer card of level 1 costs 60, one of level 3 costs 70.
TowerCardInfo Card(std::uint64_t id, std::uint8_t level) {
  TowerCardInfo card{};
  card.Level = level;
  card.Settings = Ref(id);
  return card;
}

// A match with two authored holders of player 0 (mirrored for player 1 at start) and a few towers;
// Begin() leaves it in a long WaveCountdown, where tower commands are consumed.
class HolderMatch : public RulesMatch {
 public:
  // With blockedHolders the authored holders are blocked (25 gold); the generic holder never is.
  explicit HolderMatch(bool blockedHolders = false) : blockedHolders_(blockedHolders) {
    // This prefab carries a TowerHolder_Prototype with its defaults, and the Gameplay settings
    // name it as the generic holder. The mirrors of player 1 take their blocking from it, so they
    // are unblocked with cost 0 even when the authored holders are blocked.
    auto& holder = AddAsset<EntityPrototypeAsset>(Id::HolderPrefab);
    holder.Components.push_back(std::make_unique<TowerHolder_Prototype>());
    holder.Components.push_back(std::make_unique<VeyTransform_Prototype>());
    holder.Components.push_back(std::make_unique<Selectable_Prototype>());
    SortByComponentTypeId(holder.Components);
    Gameplay().GenericHolder = lockstep::EntityPrototypeRef{Id::HolderPrefab};

    // All towers of this fixture share this one prefab; what sets them apart comes from their
    // TowerSettings. It lists no Spawn and no Owner, so those two, which the tests find on a
    // bought tower, are added by the purchase.
    auto& tower = AddAsset<EntityPrototypeAsset>(Id::TowerPrefab);
    tower.Components.push_back(std::make_unique<VeyTransform_Prototype>());
    tower.Components.push_back(std::make_unique<Unit_Prototype>());
    tower.Components.push_back(std::make_unique<Tower_Prototype>());
    SortByComponentTypeId(tower.Components);

    // Both holders lie below the line Y = 0, so the mirror of each lands on a different spot.
    // Holder 0 at (-2, -1.5) with its rally point at (-2, -1) gets a mirror at (-2, 1.5) that
    // rallies at (-2, 1).
    AddAuthoredHolder(0, {FixedPoint::FromInt(-2), FixedPoint::FromRatio(-3, 2), FixedPoint::Zero()},
                      {FixedPoint::FromInt(-2), FixedPoint::FromInt(-1)});
    AddAuthoredHolder(1, {FixedPoint::FromInt(1), FixedPoint::FromRatio(-3, 2), FixedPoint::Zero()},
                      {FixedPoint::FromInt(1), FixedPoint::FromInt(-1)});

    auto& archer = AddTowerSettings(Id::Archer, TowerType::Archer);
    // A price array is read by card level: level 1 takes the first value, 60, and level 3 the
    // third, 70. The tests reckon with these numbers, so a change here must be carried into their
    // gold, cost and refund columns.
    archer.ConfigurationAsset = Config(0, R"({"cost": [60, 65, 70]})");
    // Two entries make three upgrade levels. A new tower is at level 1, the first entry takes it
    // to 2, the second to 3, and there it is at its maximum.
    archer.UpgradeSettings.resize(2);
    archer.UpgradeSettings[0].Configuration = Config(1, R"({"cost": [40, 45]})");
    // Skill prices live in the last upgrade's configuration, which the tower carries once it is bought.
    archer.UpgradeSettings[1].Configuration = Config(2, R"({"cost": [70, 75], "costUnlockable1": [50, 55], "costUnlockable2": [80, 85]})");
    // Ability and skill are tied by their name, and the place in UnlockableSkillSettings is the
    // index a command sends: 0 is "volley" for 50 gold at card level 1, 1 is "enable_spawn" for
    // 80. Index 2 and above name nothing.
    archer.Abilities = {Ability("volley"), Ability("enable_spawn")};
    archer.UnlockableSkillSettings = {Skill("volley"), Skill("enable_spawn")};
    // The Stranger has a valid price of 10, so when its purchase is refused the reason is the deck
    // and not the price.
    AddTowerSettings(Id::Stranger, TowerType::Mage).ConfigurationAsset = Config(3, R"({"cost": [10]})");
    AddTowerSettings(Id::Unpriced, TowerType::Mage).UpgradeSettings.resize(1);
    auto& instant = AddTowerSettings(Id::Instant, TowerType::Artillery);
    // Without upgrade entries there is no later configuration to hold a skill price, so
    // costUnlockable1 sits beside the build cost. A tower bought for 20 can unlock its "blast" for
    // 15 as soon as its build time is over.
    instant.ConfigurationAsset = Config(4, R"({"cost": [20], "costUnlockable1": [15]})");
    instant.Abilities = {Ability("blast")};
    instant.UnlockableSkillSettings = {Skill("blast")};
    auto& phoenix = AddTowerSettings(Id::Phoenix, TowerType::Mage);
    phoenix.ConfigurationAsset = Config(5, R"({"cost": [60]})");
    // The delay is what makes a death of this tower start a respawn. The sale test needs it to
    // show that a sold tower is gone at once all the same.
    phoenix.RespawnDelay = FixedPoint::FromInt(5);

    auto& soldierPrefab = AddAsset<EntityPrototypeAsset>(Id::SoldierPrefab);
    soldierPrefab.Components.push_back(std::make_unique<VeyTransform_Prototype>());
    soldierPrefab.Components.push_back(std::make_unique<Unit_Prototype>());
    soldierPrefab.Components.push_back(std::make_unique<Health_Prototype>());
    SortByComponentTypeId(soldierPrefab.Components);
    auto& soldier = AddAsset<UnitSettings>(Id::Soldier);
    soldier.Prefab = lockstep::EntityPrototypeRef{Id::SoldierPrefab};
    soldier.Health.BaseHealth = FixedPoint::FromInt(10);
    // Three positions, the centre and one unit to either side along X, give the barrack its three
    // soldiers.
    AddAsset<FormationSettings>(Id::Formation).Positions = {{}, {FixedPoint::OneValue(), {}}, {-FixedPoint::OneValue(), {}}};
    auto& barrack = AddTowerSettings(Id::Barrack, TowerType::Barrack);
    barrack.ConfigurationAsset = Config(6, R"({"cost": [70]})");
    // Neither entry gets a configuration, so both upgrades lack a price and are free. The scripted
    // match relies on this for the two barrack upgrades it sends.
    barrack.UpgradeSettings.resize(2);
    barrack.IsTowerBarrack = true;
    barrack.TowerBarrack.Unit = AssetRefUnitSettings{AssetId{Id::Soldier}};
    barrack.TowerBarrack.Formation = AssetRefFormationSettings{AssetId{Id::Formation}};

    // The countdown is far longer than any test steps, so the match does not leave the state in
    // which it takes tower commands while a test is still at work.
    SetStateDuration(GS::WaveCountdown, Seconds(10000));
  }

  static RuntimePlayer Deck(std::vector<TowerCardInfo> towers) {
    RuntimePlayer data = EmptyData();
    data.Towers = std::move(towers);
    return data;
  }
  static RuntimePlayer DefaultDeck() {
    return Deck({Card(Id::Archer, 1), Card(Id::Unpriced, 1), Card(Id::Instant, 1), Card(Id::Phoenix, 1)});
  }
  static RuntimePlayer BarrackDeck() { return Deck({Card(Id::Archer, 2), Card(Id::Barrack, 1)}); }

  // Both decks default to the same four level 1 cards. The ASSERT on failure leaves only this
  // method, as is usual in GoogleTest, so the calling test runs on with a match that did not reach
  // WaveCountdown.
  void Begin(const RuntimePlayer& deck0 = DefaultDeck(), const RuntimePlayer& deck1 = DefaultDeck()) {
    StartReadyMatch(deck0, deck1);
    ASSERT_GT(StepUntilState(GS::WaveCountdown), 0) << LogText();
  }

  // Searches all holders that have an Owner and gives None if no one fits. A holder whose Owner
  // was removed is no longer found, so a test that removes it must take the handle first.
  EntityHandle Holder(int player, int index) {
    EntityHandle found = EntityHandle::None;
    F().Entities().ForEach<TowerHolder, Owner>([&](EntityHandle entity, TowerHolder& holder, Owner& owner) {
      if (owner.Player == PlayerIndex::FromIndex(player) && holder.HolderIndex == index) found = entity;
    });
    return found;
  }
  // Looks the holder up anew on each call, so the tests can step the match between two uses
  // without keeping a reference of their own. The holder asked for must exist and have its Owner.
  TowerHolder& HolderComponent(int player, int index) { return F().Entities().Get<TowerHolder>(Holder(player, index)); }
  EntityHandle TowerOn(int player, int index) { return HolderComponent(player, index).Tower; }
  // Returns a reference, so the tests both read and set the gold through it. The type has 16 bits;
  // the amounts used here go up to 2000.
  std::uint16_t& Gold(int player) { return PlayerOf(player)->Gold; }

  // Builds through a command, with gold enough, and ends the build time as the spawn would.
  EntityHandle Build(int player, int holder, std::uint64_t tower, bool finish = true) {
    // Overwrites the player's gold, so a test that cares about the amount must set it after Build
    // and not before. A new Archer of level 1 leaves 940, enough for both upgrades at 40 and 70
    // and then both skills at 50 and 80.
    Gold(player) = 1000;
    BuyTowerCommand command;
    command.Holder = Holder(player, holder);
    command.Tower = Ref(tower);
    SendCommand(player, command);
    Step();
    // Reads the tower from the holder instead of from an event. If the purchase is refused on an
    // empty holder the result is invalid; on an occupied holder it is the tower that already stood
    // there.
    const EntityHandle built = TowerOn(player, holder);
    if (finish && built.IsValid()) FinishBuild(built);
    return built;
  }
  void FinishBuild(EntityHandle tower) {
    // Removing Spawn alone does not end the build: the tick that follows lets the unit leave its
    // spawning state. Without that Step a skill request would still meet an inactive tower.
    F().Entities().Remove<Spawn>(tower);
    Step();
  }
  // Sends the request without touching the gold or checking the result. It lives on what Build
  // left over, so callers use it after Build and before they set the gold of their case.
  void Upgrade(int player, EntityHandle tower) {
    UpgradeTowerCommand command;
    command.Tower = tower;
    SendCommand(player, command);
    Step();
  }
  // An entity of the player's with nothing else.
  EntityHandle OwnedEntity(int player) {
    const EntityHandle entity = F().Entities().Create();
    F().Entities().AddOrGet<Owner>(entity).Player = PlayerIndex::FromIndex(player);
    return entity;
  }

  // Sends the command in one tick and checks that the tick ended as one without it would have (the
  // mission counters included: a refusal counts for nothing).
  void ExpectNoChange(int player, const lockstep::PlayerCommand& command) {
    // The control is a copy of the frame taken just before the command. Both frames then run one
    // tick, the real one with the command and the copy with no input, and must end with equal
    // checksums. Comparing with the frame before the tick would fail, since a tick changes the
    // frame by itself.
    Frame control(F());
    SendCommand(player, command);
    Step();
    std::array<Frame::PlayerTick, Frame::PlayerCount> nothing{};
    // The control steps with the same kind of tick but empty input for both players. Anything a
    // test arranges must be done before ExpectNoChange is called, or it would be in one frame and
    // not in the other.
    control.Step(nothing, true);
    EXPECT_EQ(F().Checksum(), control.Checksum()) << "the command changed the frame";
  }

 private:
  // Called from the constructor's body, after blockedHolders_ has been set in the initialiser
  // list. The entity gets no Owner here; that it belongs to player 0 is the work of the match
  // start, which the set-up test checks.
  void AddAuthoredHolder(std::uint8_t index, FixedVector3 position, FixedVector2 rallyPoint) {
    ComponentPrototypes components;
    auto holder = std::make_unique<TowerHolder_Prototype>();
    holder->HolderIndex = index;
    holder->RallyPoint = rallyPoint;
    // The id differs by index, so a mirror that copied the flag of the wrong holder would fail the
    // set-up test.
    holder->FlagAnimations = AssetRefAnimationSettings{AssetId{0xF1A6u + index}};
    holder->IsBlocked = blockedHolders_;
    holder->UnblockCost = blockedHolders_ ? 25 : 0;
    components.push_back(std::move(holder));
    auto transform = std::make_unique<VeyTransform_Prototype>();
    transform->Position = position;
    components.push_back(std::move(transform));
    components.push_back(std::make_unique<Selectable_Prototype>());
    SortByComponentTypeId(components);
    Map().Entities.push_back(std::move(components));
  }
  TowerSettings& AddTowerSettings(std::uint64_t id, TowerType type) {
    auto& settings = AddAsset<TowerSettings>(id);
    // The settings come back by reference with the prefab and types filled in and with no price,
    // abilities or upgrades. A tower left like this, such as Unpriced, has no configuration to
    // read a cost from.
    settings.Prefab = lockstep::EntityPrototypeRef{Id::TowerPrefab};
    settings.UnitType = EUnitType::Tower;
    settings.TowerType = type;
    return settings;
  }
  // The number n is added to a base id, so each call needs its own; the constructor uses 0 to 6.
  // The text must be valid JSON, since nlohmann's parse throws on anything else and the fixture
  // would not be built.
  AssetRefConfigurationSettings Config(std::uint64_t n, const char* json) {
    auto& configuration = AddAsset<ConfigurationSettings>(Id::Configuration + n);
    authoring::ConfigurationSettingsTools::Parse(nlohmann::json::parse(json), configuration.Value.Dict.Values);
    return AssetRefConfigurationSettings{configuration.Id};
  }
  static UnitBehavior_Ability_Prototype Ability(const char* name) {
    UnitBehavior_Ability_Prototype ability{};
    ability.Name = name;
    // Unlockable is the locked start state. Buying the skill of the same name turns it into
    // Unlocked, which UnlockableTypeOf reads back.
    ability.UnlockableType = AbilityUnlockableType::Unlockable;
    return ability;
  }
  static UnlockableSkillSettings Skill(const char* name) {
    UnlockableSkillSettings skill{};
    skill.Source = UnlockableSkillSource::Tower;
    skill.Name = name;
    return skill;
  }

  bool blockedHolders_;
};

// The unlockable type of the tower's ability of that name.
AbilityUnlockableType UnlockableTypeOf(Frame& frame, EntityHandle tower, const char* name) {
  // The name is turned into an index into the unit's behaviour list, and the entry there is used
  // as an ability without a check. The tower must therefore have an ability of that name.
  const Unit& unit = frame.Entities().Get<Unit>(tower);
  const std::int32_t index = unit.GetAbilityByName(frame, Utf8String16::FromString(name));
  return frame.Heap().ResolveList(unit.Behaviors)[index].TryAbility()->UnlockableType;
}

// ------------------------------------------------------------------ set-up

TEST(TowerHolderSetup, AuthoredHoldersBecomePlayer0sAndEachGetsOneMirrorForPlayer1) {
  // The authored holders are blocked on purpose: only then does the test tell a mirror that takes
  // its blocking from the generic holder from one that copies it.
  HolderMatch m(true);
  m.Start();
  m.Step();
  auto& store = m.F().Entities();
  // Two authored holders and one mirror each make 4. If the set-up also mirrored the mirrors it
  // was just creating, the count would be higher.
  EXPECT_EQ(store.Count<TowerHolder>(), 4) << "two authored, two mirrors, no mirror of a mirror";
  for (int index = 0; index < 2; ++index) {
    SCOPED_TRACE(index);
    const EntityHandle authored = m.Holder(0, index);
    const EntityHandle mirror = m.Holder(1, index);
    ASSERT_TRUE(authored.IsValid() && mirror.IsValid());
    const TowerHolder& a = store.Get<TowerHolder>(authored);
    const TowerHolder& b = store.Get<TowerHolder>(mirror);
    const FixedVector3 pa = store.Get<VeyTransform>(authored).Position;
    const FixedVector3 pb = store.Get<VeyTransform>(mirror).Position;
    EXPECT_EQ(pb.X, pa.X);
    // Only Y changes its sign, for the position as for the rally point. X stays, so the holder and
    // its mirror face each other across the line Y = 0.
    EXPECT_EQ(pb.Y, -pa.Y);
    EXPECT_EQ(b.RallyPoint.X, a.RallyPoint.X);
    EXPECT_EQ(b.RallyPoint.Y, -a.RallyPoint.Y);
    EXPECT_EQ(b.FlagAnimations, a.FlagAnimations);
    EXPECT_TRUE(a.IsBlocked);
    EXPECT_FALSE(b.IsBlocked) << "blocking comes from the generic holder, not the authored one";
    EXPECT_EQ(b.UnblockCost, 0);
    for (const auto& [holder, player] : {std::pair{authored, 0}, std::pair{mirror, 1}}) {
      EXPECT_EQ(store.Get<Target>(holder).OwnerPlayerRef, PlayerIndex::FromIndex(player));
      // None of these components is in the holder prototypes of the fixture, so the set-up has to
      // add them, to the authored holders as well as to the mirrors.
      EXPECT_TRUE(store.Has<Health>(holder) && store.Has<Modifiers>(holder) && store.Has<UnitStats>(holder));
    }
  }
}

// ------------------------------------------------------------------ buying a tower

TEST(TowerHolderBuy, TheTowerIsAUnitOfTheFirstMatchingCardInItsBuildTime) {
  HolderMatch m;
  // Two cards of the same settings: the first one's level (3, cost 70) counts.
  m.Begin(HolderMatch::Deck({Card(Id::Archer, 3), Card(Id::Archer, 1)}));
  // With 100 gold the two cards lead to different remainders: the level 3 card costs 70 and leaves
  // 30, while the level 1 card would cost 60 and leave 40.
  m.Gold(0) = 100;
  BuyTowerCommand command;
  command.Holder = m.Holder(0, 1);
  command.Tower = Ref(Id::Archer);
  m.SendCommand(0, command);
  m.Step();

  auto& store = m.F().Entities();
  const EntityHandle tower = m.TowerOn(0, 1);
  ASSERT_TRUE(store.Exists(tower)) << m.LogText();
  EXPECT_EQ(m.Gold(0), 30);
  const Unit& unit = store.Get<Unit>(tower);
  EXPECT_EQ(unit.Level, 3);
  EXPECT_EQ(unit.UpgradeLevel, 1);
  EXPECT_EQ(unit.State, UnitState::Spawning);
  EXPECT_EQ(store.Get<Owner>(tower).Player, P0);
  // The tower stands exactly where its holder stands. The test uses holder 1, so a purchase that
  // always took the first holder would be caught by TowerOn as well as by the position.
  EXPECT_EQ(store.Get<VeyTransform>(tower).Position, store.Get<VeyTransform>(command.Holder).Position);
  const Tower& component = store.Get<Tower>(tower);
  EXPECT_EQ(component.CurrentCost, 70);
  EXPECT_EQ(component.TowerType, TowerType::Archer);
  EXPECT_EQ(component.TowerSettings, Ref(Id::Archer));
  EXPECT_EQ(component.Holder, command.Holder);
  const Spawn& spawn = store.Get<Spawn>(tower);
  EXPECT_EQ(spawn.TotalTime.Raw, 78643);
  // Remaining and total time are still equal after the tick of the purchase, so that tick takes
  // nothing off the build time yet.
  EXPECT_EQ(spawn.RemainingTime.Raw, 78643);
  EXPECT_TRUE(spawn.ShowProgressBar);
  EXPECT_TRUE(spawn.HideChildren);
  EXPECT_EQ(spawn.State, SpawnState::SpawningProgressBar);
  EXPECT_TRUE(store.Get<Selectable>(command.Holder).IsDisabled) << "the bare holder can no longer be selected";
  const auto built = m.EventsOf<EventTowerBuilt>();
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0].player, P0);
  EXPECT_EQ(built[0].tower, tower);
}

TEST(TowerHolderBuy, EachRequestIsCheckedInOrderAndARefusalChangesNothing) {
  // Each row has one reason to be refused, or two where the order matters. With two, the expected
  // line shows which check comes first: settings outside the deck win over an invalid holder, and
  // occupied wins over blocked.
  struct Case {
    const char* Name;
    std::uint16_t Gold;
    std::uint64_t Tower;
    // Makes the holder of the request (holder 0 of player 0 unless it returns another entity).
    std::function<EntityHandle(HolderMatch&)> Arrange;
    const char* Refusal;  // null: the tower is built
  };
  const auto holder0 = [](HolderMatch& m) { return m.Holder(0, 0); };
  // All rows use level 1 cards, so the Archer costs 60: exactly 60 gold is enough and leaves 0,
  // while 59 is refused.
  const Case cases[] = {
      {"gold equal to the cost", 60, Id::Archer, holder0, nullptr},
      {"one gold less", 59, Id::Archer, holder0, "Not enough gold to buy tower"},
      {"settings outside the deck, on a holder that is none", 1000, Id::Stranger,
       [](HolderMatch& m) { return m.OwnedEntity(0); }, "Tower not found for player"},
      {"an owned entity that is no holder", 1000, Id::Archer, [](HolderMatch& m) { return m.OwnedEntity(0); },
       "Invalid holder"},
      {"occupied and blocked: occupancy first", 1000, Id::Archer,
       [](HolderMatch& m) {
         m.Build(0, 0, Id::Archer);
         // The block is set after Build, because a purchase on a blocked holder would itself be
         // refused and leave the holder empty.
         m.HolderComponent(0, 0).IsBlocked = true;
         return m.Holder(0, 0);
       },
       "Holder is occupied"},
      {"blocked", 1000, Id::Archer,
       [](HolderMatch& m) {
         m.HolderComponent(0, 0).IsBlocked = true;
         return m.Holder(0, 0);
       },
       "Holder is blocked"},
      {"its tower destroyed without a sale: free", 60, Id::Archer,
       [](HolderMatch& m) {
         // Creates an entity and destroys it at once, which leaves a handle that has a value but
         // names nothing alive. The holder then still holds a handle, and the purchase must look
         // at whether the entity exists and not at whether the handle is set.
         const EntityHandle gone = m.F().Entities().Create();
         m.F().Entities().DestroyInstantly(gone);
         m.HolderComponent(0, 0).Tower = gone;
         return m.Holder(0, 0);
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HolderMatch m;
    m.Begin();
    const EntityHandle holder = c.Arrange(m);
    // Arrange runs first because it may call Build, which sets the gold to 1000 and spends part of
    // it. The events are cleared for the same reason: the tower built there must not be counted as
    // the one of the request.
    m.Gold(0) = c.Gold;
    m.ClearEvents();
    BuyTowerCommand command;
    command.Holder = holder;
    command.Tower = Ref(c.Tower);
    if (c.Refusal == nullptr) {
      m.SendCommand(0, command);
      m.Step();
      EXPECT_TRUE(m.F().Entities().Has<Tower>(m.TowerOn(0, 0))) << m.LogText();
      // The 60 is the price of the level 1 Archer, which both accepted rows buy. A new accepted
      // row with another tower would need a price of its own here.
      EXPECT_EQ(m.Gold(0), c.Gold - 60);
      EXPECT_EQ(m.EventsOf<EventTowerBuilt>().size(), 1u);
    } else {
      m.ExpectNoChange(0, command);
      EXPECT_EQ(m.LogCount(c.Refusal), 1) << m.LogText();
      EXPECT_TRUE(m.EventsOf<EventTowerBuilt>().empty());
    }
  }
}

// ------------------------------------------------------------------ upgrading

TEST(TowerHolderUpgrade, PricesComeFromTheEntryBeingBoughtAndRefusalsChangeNothing) {
  // GoldAfter and CostAfter are read only for accepted requests. CostAfter is the running total
  // kept on the tower: 60 to build and 40 for the first entry make 100, and 70 for the second
  // makes 170.
  struct Case {
    const char* Name;
    std::uint64_t Tower;
    int UpgradesBefore;
    std::uint16_t Gold;
    // The entity of the request; the built tower unless it returns another one.
    std::function<EntityHandle(HolderMatch&, EntityHandle)> Arrange;
    const char* Refusal;
    std::uint16_t GoldAfter = 0;
    std::uint16_t CostAfter = 0;
  };
  const auto same = [](HolderMatch&, EntityHandle tower) { return tower; };
  // The second entry costs 70, so 75 gold leaves 5. For the unpriced tower the 7 gold stays whole
  // while the expected total on the tower is 1.
  const Case cases[] = {
      {"from upgrade level 1, gold equal to the first entry's price", Id::Archer, 0, 40, same, nullptr, 0, 100},
      {"one gold less", Id::Archer, 0, 39, same, "Not enough gold to upgrade tower"},
      {"from upgrade level 2, the second entry", Id::Archer, 1, 75, same, nullptr, 5, 170},
      {"at the maximum level of two entries", Id::Archer, 2, 1000, same, "Trying to upgrade a tower at max level"},
      {"no entries: at its maximum level at once", Id::Instant, 0, 1000, same, "Trying to upgrade a tower at max level"},
      {"a missing price is free", Id::Unpriced, 0, 7, same, nullptr, 7, 1},
      {"stunned", Id::Archer, 0, 1000,
       [](HolderMatch& m, EntityHandle tower) {
         m.F().Entities().Get<Unit>(tower).StunCount = 1;
         return tower;
       },
       "Trying to upgrade a stunned tower"},
      {"an owned entity without a unit", Id::Archer, 0, 1000, [](HolderMatch& m, EntityHandle) { return m.Holder(0, 0); },
       "Trying to upgrade a tower without unit component"},
      {"a unit without a tower", Id::Archer, 0, 1000,
       [](HolderMatch& m, EntityHandle) {
         const EntityHandle unit = m.OwnedEntity(0);
         // The state is set by hand, so the row does not rest on what a newly added Unit starts
         // with. The lack of a Tower is then the reason for the refusal.
         m.F().Entities().AddOrGet<Unit>(unit).State = UnitState::Idle;
         return unit;
       },
       "Trying to upgrade a tower without tower component"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HolderMatch m;
    m.Begin();
    const EntityHandle tower = m.Build(0, 0, c.Tower);
    ASSERT_TRUE(tower.IsValid()) << m.LogText();
    // The earlier upgrades are paid from what Build left, so they must run before the gold of the
    // case is set. Clearing the events afterwards keeps them out of the count below.
    for (int i = 0; i < c.UpgradesBefore; ++i) m.Upgrade(0, tower);
    const EntityHandle target = c.Arrange(m, tower);
    m.Gold(0) = c.Gold;
    m.ClearEvents();
    UpgradeTowerCommand command;
    command.Tower = target;
    if (c.Refusal == nullptr) {
      m.SendCommand(0, command);
      m.Step();
      // A new tower is at level 1 and the request adds one more, so the level is the number of
      // earlier upgrades plus 2: with one upgrade before, it ends at 3.
      EXPECT_EQ(m.F().Entities().Get<Unit>(tower).UpgradeLevel, c.UpgradesBefore + 2) << m.LogText();
      EXPECT_EQ(m.Gold(0), c.GoldAfter);
      EXPECT_EQ(m.F().Entities().Get<Tower>(tower).CurrentCost, c.CostAfter);
      EXPECT_EQ(m.EventsOf<EventTowerUpgraded>().size(), 1u);
    } else {
      m.ExpectNoChange(0, command);
      EXPECT_EQ(m.LogCount(c.Refusal), 1) << m.LogText();
      EXPECT_TRUE(m.EventsOf<EventTowerUpgraded>().empty());
    }
  }
}

TEST(TowerHolderUpgrade, AMissingPriceWarnsOnce) {
  HolderMatch m;
  m.Begin();
  const EntityHandle tower = m.Build(0, 0, Id::Unpriced);
  // The count is taken after Build, so a line logged while the tower was bought does not matter.
  // One upgrade must then add exactly one line.
  const int before = m.LogCount("Tower has no upgrade cost setting in json file.");
  m.Upgrade(0, tower);
  EXPECT_EQ(m.LogCount("Tower has no upgrade cost setting in json file."), before + 1);
}

// ------------------------------------------------------------------ skills

TEST(TowerHolderSkill, UnlocksOnlyAtTheMaximumLevelAndOnlyOnce) {
  // Upgrades and FinishBuild bring the tower into the wanted state, Arrange may then change it or
  // name another entity. GoldAfter counts only for accepted requests; the price is the difference,
  // for example 100 - 20 = 80 for skill 1.
  struct Case {
    const char* Name;
    std::uint64_t Tower;
    int Upgrades;
    bool FinishBuild;
    std::int32_t Index;
    std::uint16_t Gold;
    std::function<EntityHandle(HolderMatch&, EntityHandle)> Arrange;
    const char* Refusal;
    std::uint16_t GoldAfter = 0;
  };
  const auto same = [](HolderMatch&, EntityHandle tower) { return tower; };
  const Case cases[] = {
      {"skill 0 with gold equal to its price", Id::Archer, 2, true, 0, 50, same, nullptr, 0},
      {"skill 1", Id::Archer, 2, true, 1, 100, same, nullptr, 20},
      {"one gold less", Id::Archer, 2, true, 0, 49, same,
       "Player 0 current gold 49 is not enough to unlock this tower skill."},
      {"below the maximum level", Id::Archer, 1, true, 0, 1000, same,
       "Trying to buy an unlockable skill on a tower that's not at max level"},
      {"in the build time", Id::Instant, 0, false, 0, 1000, same, "Trying to unlock a skill of an inactive tower"},
      {"no upgrade entries: skills at once", Id::Instant, 0, true, 0, 15, same, nullptr, 0},
      {"index 2", Id::Archer, 2, true, 2, 1000, same, "Unlockable ability with index 2 not found."},
      {"a negative index", Id::Archer, 2, true, -1, 1000, same, "Unlockable ability with index -1 not found."},
      {"already unlocked", Id::Archer, 2, true, 0, 1000,
       [](HolderMatch& m, EntityHandle tower) {
         // The index is left at its default, which the expected line about index 0 relies on being
         // 0. The gold is set to 1000 again after this first unlock, so the second request cannot
         // fail for lack of gold.
         UnlockTowerSkillCommand first;
         first.Tower = tower;
         m.SendCommand(0, first);
         m.Step();
         return tower;
       },
       "Ability with index 0 is already unlocked."},
      {"a stunned tower may unlock", Id::Archer, 2, true, 0, 50,
       [](HolderMatch& m, EntityHandle tower) {
         // The stun comes after the two upgrades, since a stunned tower refuses an upgrade and
         // would not reach its maximum level.
         m.F().Entities().Get<Unit>(tower).StunCount = 1;
         return tower;
       },
       nullptr, 0},
      {"an owned entity without a unit", Id::Archer, 2, true, 0, 1000,
       [](HolderMatch& m, EntityHandle) { return m.Holder(0, 0); }, "Trying to unlock a skill of an entity without a unit component"},
      {"a unit without a tower", Id::Archer, 2, true, 0, 1000,
       [](HolderMatch& m, EntityHandle) {
         const EntityHandle unit = m.OwnedEntity(0);
         m.F().Entities().AddOrGet<Unit>(unit).State = UnitState::Idle;
         return unit;
       },
       "Trying to unlock a skill of an entity without a tower component"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HolderMatch m;
    m.Begin();
    // With FinishBuild false the tower keeps its Spawn. The row uses Instant, which needs no
    // upgrades, so the build time is the one thing that stands in the way of the skill.
    const EntityHandle tower = m.Build(0, 0, c.Tower, c.FinishBuild);
    ASSERT_TRUE(tower.IsValid()) << m.LogText();
    for (int i = 0; i < c.Upgrades; ++i) m.Upgrade(0, tower);
    const EntityHandle target = c.Arrange(m, tower);
    m.Gold(0) = c.Gold;
    // Read before the request, since the skill price is added to the total on the tower. A fully
    // upgraded Archer stands at 170 and ends at 220 with skill 0; the Instant goes from 20 to 35.
    const std::uint16_t costBefore = m.F().Entities().Get<Tower>(tower).CurrentCost;
    UnlockTowerSkillCommand command;
    command.Tower = target;
    command.UnlockableSkillIndex = c.Index;
    if (c.Refusal == nullptr) {
      m.SendCommand(0, command);
      m.Step();
      const Tower& component = m.F().Entities().Get<Tower>(tower);
      // Accepted rows use index 0 or 1 and nothing else, so every index other than 0 can stand for
      // the second skill here.
      EXPECT_TRUE(c.Index == 0 ? component.IsSkill1Unlocked : component.IsSkill2Unlocked) << m.LogText();
      EXPECT_EQ(m.Gold(0), c.GoldAfter);
      EXPECT_EQ(component.CurrentCost, costBefore + (c.Gold - c.GoldAfter));
    } else {
      m.ExpectNoChange(0, command);
      EXPECT_EQ(m.LogCount(c.Refusal), 1) << m.LogText();
    }
  }
}

TEST(TowerHolderSkill, TheAbilityIsUnlockedAndAnEnableSpawnOneCastAtOnce) {
  HolderMatch m;
  m.Begin();
  const EntityHandle tower = m.Build(0, 0, Id::Archer);
  m.Upgrade(0, tower);
  m.Upgrade(0, tower);
  // Both skills are paid from the gold Build left: 1000 - 60 - 40 - 70 = 830, less 50 and 80. Each
  // request gets its own tick.
  for (const std::int32_t index : {0, 1}) {
    UnlockTowerSkillCommand command;
    command.Tower = tower;
    command.UnlockableSkillIndex = index;
    m.SendCommand(0, command);
    m.Step();
  }
  auto& frame = m.F();
  EXPECT_EQ(UnlockableTypeOf(frame, tower, "volley"), AbilityUnlockableType::Unlocked);
  EXPECT_EQ(UnlockableTypeOf(frame, tower, "enable_spawn"), AbilityUnlockableType::Unlocked);
  const Unit& unit = frame.Entities().Get<Unit>(tower);
  auto behaviours = frame.Heap().ResolveList(unit.Behaviors);
  const auto ability = [&](const char* name) {
    // Hands back a copy of the ability, so what is checked is the state after the last Step. The
    // name must be one the tower has, as the found entry is used without a check.
    return *behaviours[unit.GetAbilityByName(frame, Utf8String16::FromString(name))].TryAbility();
  };
  EXPECT_FALSE(ability("volley").CastRequested);
  // The unlock's cast request is taken by the ability's run in the same tick: it performed once.
  EXPECT_FALSE(ability("enable_spawn").CastRequested);
  EXPECT_GE(ability("enable_spawn").GlobalPerformCount, 1);
  // Both skills of the Archer are bought, so no locked one may be left. With only one bought this
  // would have to be true.
  EXPECT_FALSE(frame.Entities().Get<Tower>(tower).HasLockedSkill());
}

// ------------------------------------------------------------------ selling

TEST(TowerHolderSell, HalfTheCostComesBackAndTheHolderIsFreed) {
  // The refund is half of the tower's running total, rounded down: 125 gives 62, and the plain
  // build price of 60 gives 30. Neither the build time nor a stun changes that.
  struct Case {
    const char* Name;
    std::uint64_t Tower;
    bool FinishBuild;
    bool Stunned;
    std::uint16_t CurrentCost;  // 0: as paid
    std::uint16_t Refund;
  };
  const Case cases[] = {
      {"an odd cost drops the half gold", Id::Archer, true, false, 125, 62},
      {"a tower in its build time", Id::Archer, false, false, 0, 30},
      {"a stunned tower", Id::Archer, true, true, 0, 30},
      {"a tower whose death would start a respawn", Id::Phoenix, true, false, 0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HolderMatch m;
    m.Begin();
    const EntityHandle tower = m.Build(0, 0, c.Tower, c.FinishBuild);
    ASSERT_TRUE(tower.IsValid()) << m.LogText();
    auto& store = m.F().Entities();
    // The total is written straight onto the tower, because the prices a level 1 deck can reach
    // through building alone do not give an odd number here.
    if (c.CurrentCost != 0) store.Get<Tower>(tower).CurrentCost = c.CurrentCost;
    if (c.Stunned) store.Get<Unit>(tower).StunCount = 1;
    // Starting from 0 makes the gold after the tick equal to the refund. Build had left 940, so
    // this must come after it.
    m.Gold(0) = 0;
    m.ClearEvents();
    SellTowerCommand command;
    command.Tower = tower;
    m.SendCommand(0, command);
    m.Step();
    EXPECT_EQ(m.Gold(0), c.Refund);
    // The tower has to be gone at the end of the very tick of the sale. For the Phoenix this shows
    // that the sale does not go through the death that would start its respawn delay.
    EXPECT_FALSE(store.Exists(tower));
    EXPECT_FALSE(m.HolderComponent(0, 0).Tower.IsValid());
    EXPECT_FALSE(store.Get<Selectable>(m.Holder(0, 0)).IsDisabled);
    const auto sold = m.EventsOf<EventTowerSold>();
    ASSERT_EQ(sold.size(), 1u);
    EXPECT_EQ(sold[0].tower, tower);
    // The holder takes a new tower at once.
    EXPECT_TRUE(m.Build(0, 0, Id::Archer).IsValid());
  }
}

TEST(TowerHolderSell, AnEntityThatIsNoTowerIsRefusedWithALine) {
  HolderMatch m;
  m.Begin();
  const EntityHandle unit = m.OwnedEntity(0);
  m.F().Entities().AddOrGet<Unit>(unit);
  // The line count is taken before the request and compared afterwards, so the refusal may log its
  // own line and nothing beside it.
  const std::size_t lines = m.LogLines().size();
  SellTowerCommand command;
  command.Tower = unit;
  m.ExpectNoChange(0, command);
  EXPECT_EQ(m.LogCount("Trying to sell an entity without a tower component"), 1) << m.LogText();
  EXPECT_EQ(m.LogLines().size(), lines + 1) << m.LogText();
}

// ------------------------------------------------------------------ unblocking

TEST(TowerHolderUnblock, ABlockedHolderIsBoughtForItsCost) {
  struct Case {
    const char* Name;
    bool Blocked;
    std::uint16_t Gold;
    const char* Refusal;
  };
  const Case cases[] = {
      {"gold equal to the cost", true, 30, nullptr},
      {"one gold less", true, 29, "Not enough gold to buy holder"},
      {"a holder that is not blocked", false, 1000, "Invalid holder to unblock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HolderMatch m;
    m.Begin();
    const EntityHandle holder = m.Holder(0, 1);
    // The holders of this match start unblocked, so block, price and unit type are all set by
    // hand. The third row keeps the price of 30 but no block, which shows that the block itself
    // decides and not the price.
    m.HolderComponent(0, 1).IsBlocked = c.Blocked;
    m.HolderComponent(0, 1).UnblockCost = 30;
    m.F().Entities().AddOrGet<Unit>(holder).UnitType = EUnitType::UnlockableHolder;
    m.Gold(0) = c.Gold;
    BuyHolderCommand command;
    command.Holder = holder;
    if (c.Refusal == nullptr) {
      m.SendCommand(0, command);
      m.Step();
      EXPECT_EQ(m.Gold(0), 0);
      EXPECT_EQ(m.F().Entities().Get<Unit>(holder).UnitType, EUnitType::Holder);
      // No blocking behaviour is live here: the purchase alone lifts the block, and a tower follows.
      EXPECT_FALSE(m.HolderComponent(0, 1).IsBlocked);
      EXPECT_EQ(m.HolderComponent(0, 1).UnblockCost, 0);
      // Build raises the gold to 1000 first, so the purchase can fail only on the holder. A block
      // left behind would refuse it.
      EXPECT_TRUE(m.Build(0, 1, Id::Archer).IsValid()) << m.LogText();
    } else {
      m.ExpectNoChange(0, command);
      EXPECT_EQ(m.LogCount(c.Refusal), 1) << m.LogText();
    }
  }
}

// ------------------------------------------------------------------ the commands

TEST(TowerHolderCommands, ACommandNamingWhatIsNotTheSendersChangesNothingAndLogsWhy) {
  struct Case {
    const char* Name;
    // Make runs when both players already have a finished Instant on their holder 0. It may change
    // the match before it returns the command, and the command is held through its base class so
    // that rows of every type share one loop.
    std::function<std::unique_ptr<lockstep::PlayerCommand>(HolderMatch&)> Make;
    std::string Line;  // the one line the refusal logs
  };
  constexpr const char* NotTheirs = ": the entity is not the player's";
  constexpr const char* Nothing = ": the entity does not exist";
  const Case cases[] = {
      {"a tower on the other player's holder",
       [](HolderMatch& m) {
         auto c = std::make_unique<BuyTowerCommand>();
         // This holder is already occupied by the other player's tower, yet the expected line is
         // about the owner: ownership is tested before the request looks at the holder.
         c->Holder = m.Holder(1, 0);
         c->Tower = Ref(Id::Archer);
         return c;
       },
       std::string("Tower purchase refused") + NotTheirs},
      {"a holder without an owner",
       [](HolderMatch& m) {
         auto c = std::make_unique<BuyTowerCommand>();
         c->Holder = m.Holder(0, 1);
         c->Tower = Ref(Id::Archer);
         // The handle is already in the command. Once the Owner is gone, Holder would not find
         // this entity any more.
         m.F().Entities().Remove<Owner>(c->Holder);
         return c;
       },
       std::string("Tower purchase refused") + NotTheirs},
      {"unblocking the other player's holder",
       [](HolderMatch& m) {
         // Blocked, so that the request would have something to buy. The refusal then comes from
         // the owner alone and not from a holder that needs no unblocking.
         m.HolderComponent(1, 0).IsBlocked = true;
         auto c = std::make_unique<BuyHolderCommand>();
         c->Holder = m.Holder(1, 0);
         return c;
       },
       std::string("Holder purchase refused") + NotTheirs},
      {"selling the other player's tower",
       [](HolderMatch& m) {
         auto c = std::make_unique<SellTowerCommand>();
         c->Tower = m.TowerOn(1, 0);
         return c;
       },
       std::string("Tower sale refused") + NotTheirs},
      {"upgrading the other player's tower",
       [](HolderMatch& m) {
         auto c = std::make_unique<UpgradeTowerCommand>();
         c->Tower = m.TowerOn(1, 0);
         return c;
       },
       std::string("Tower upgrade refused") + NotTheirs},
      {"a skill of the other player's tower, index below 0",
       [](HolderMatch& m) {
         auto c = std::make_unique<UnlockTowerSkillCommand>();
         c->Tower = m.TowerOn(1, 0);
         // Both the owner and the index are wrong here. The line about the owner shows that the
         // index is not looked at before the ownership test.
         c->UnlockableSkillIndex = -5;
         return c;
       },
       std::string("Tower skill unlock refused") + NotTheirs},
      {"a tower sold in an earlier tick",
       [](HolderMatch& m) {
         // The handle is kept from before the sale. After that sale's tick it names an entity that
         // no longer exists, so the second sale must end in the line for that and must not refund
         // again.
         const EntityHandle tower = m.TowerOn(0, 0);
         SellTowerCommand sell;
         sell.Tower = tower;
         m.SendCommand(0, sell);
         m.Step();
         auto c = std::make_unique<SellTowerCommand>();
         c->Tower = tower;
         return c;
       },
       std::string("Tower sale refused") + Nothing},
      {"a handle that names nothing",
       [](HolderMatch&) {
         auto c = std::make_unique<UpgradeTowerCommand>();
         c->Tower = EntityHandle{4000, 1};
         return c;
       },
       std::string("Tower upgrade refused") + Nothing},
      {"selling entity 99999",
       [](HolderMatch&) {
         auto c = std::make_unique<SellTowerCommand>();
         c->Tower = EntityHandle{99999, 1};
         return c;
       },
       std::string("Tower sale refused") + Nothing},
      // The sender's own entities, refused by the request's own checks.
      {"selling the player's holder, which is no tower",
       [](HolderMatch& m) {
         auto c = std::make_unique<SellTowerCommand>();
         c->Tower = m.Holder(0, 1);
         return c;
       },
       "Trying to sell an entity without a tower component"},
      {"upgrading the player's holder without a tower",
       [](HolderMatch& m) {
         auto c = std::make_unique<UpgradeTowerCommand>();
         c->Tower = m.Holder(0, 1);
         return c;
       },
       "Trying to upgrade a tower without unit component"},
      {"a skill of index -1 on the player's tower",
       [](HolderMatch& m) {
         auto c = std::make_unique<UnlockTowerSkillCommand>();
         c->Tower = m.TowerOn(0, 0);
         // The tower belongs to the sender, is finished and is at its maximum level, so the
         // request gets as far as the index. The next row does the same with the largest value of
         // the type, where adding 1 would overflow.
         c->UnlockableSkillIndex = -1;
         return c;
       },
       "Unlockable ability with index -1 not found."},
      {"a skill of index INT32_MAX on the player's tower",
       [](HolderMatch& m) {
         auto c = std::make_unique<UnlockTowerSkillCommand>();
         c->Tower = m.TowerOn(0, 0);
         c->UnlockableSkillIndex = std::numeric_limits<std::int32_t>::max();
         return c;
       },
       "Unlockable ability with index 2147483647 not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HolderMatch m;
    m.Begin();
    // Instant is at its maximum level without upgrades, so the skill rows reach the check they are
    // about. Build waits out the build time for both players.
    m.Build(0, 0, Id::Instant);
    m.Build(1, 0, Id::Instant);
    const auto command = c.Make(m);
    m.Gold(0) = 1000;
    m.Gold(1) = 1000;
    // Counted after Make, which may itself step the match and sell a tower. One more line in total
    // and one line with the expected text together mean that the refusal logged just that.
    const std::size_t lines = m.LogLines().size();
    m.ExpectNoChange(0, *command);
    EXPECT_EQ(m.LogLines().size(), lines + 1) << m.LogText();
    EXPECT_EQ(m.LogCount(c.Line), 1) << m.LogText();
  }
}

// The daily missions count what a tower request did, never a refused request.
TEST(TowerHolderCommands, OnlyADoneRequestCountsForTheDailyMissions) {
  struct Counts {
    std::uint32_t Build;
    std::uint32_t Upgrade;
    std::uint32_t Skill;
  };
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<lockstep::PlayerCommand>(HolderMatch&)> Make;
    // The expected growth of each of the three counters. A row that is served raises exactly one
    // of them by 1 and leaves the others alone.
    Counts Added;
  };
  const Case cases[] = {
      {"a tower outside the deck",
       [](HolderMatch& m) {
         auto c = std::make_unique<BuyTowerCommand>();
         c->Holder = m.Holder(0, 1);
         c->Tower = Ref(Id::Stranger);
         return c;
       },
       {0, 0, 0}},
      {"a tower of the deck",
       [](HolderMatch& m) {
         auto c = std::make_unique<BuyTowerCommand>();
         c->Holder = m.Holder(0, 1);
         c->Tower = Ref(Id::Archer);
         return c;
       },
       {1, 0, 0}},
      {"an upgrade of a holder without a tower",
       [](HolderMatch& m) {
         auto c = std::make_unique<UpgradeTowerCommand>();
         c->Tower = m.Holder(0, 1);
         return c;
       },
       {0, 0, 0}},
      {"an upgrade of a tower",
       [](HolderMatch& m) {
         auto c = std::make_unique<UpgradeTowerCommand>();
         // The tower is built inside Make, before the counters are first read, so its purchase
         // does not show up in the expected difference.
         c->Tower = m.Build(0, 1, Id::Archer);
         return c;
       },
       {0, 1, 0}},
      {"a skill of index -1",
       [](HolderMatch& m) {
         auto c = std::make_unique<UnlockTowerSkillCommand>();
         c->Tower = m.TowerOn(0, 0);
         c->UnlockableSkillIndex = -1;
         return c;
       },
       {0, 0, 0}},
      {"a skill",
       [](HolderMatch& m) {
         auto c = std::make_unique<UnlockTowerSkillCommand>();
         // The index keeps its default, which names the first skill, the only one the Instant has.
         c->Tower = m.TowerOn(0, 0);
         return c;
       },
       {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HolderMatch m;
    m.Begin();
    m.Build(0, 0, Id::Instant);  // at its maximum level: its skill can be unlocked
    const auto command = c.Make(m);
    m.Gold(0) = 1000;
    // Reads the component again at each call and returns plain numbers, so the values from before
    // the tick are not touched by it.
    const auto counts = [&m]() {
      const TowersMissionInfo& towers = m.F().Entities().Get<DailyMissions>(m.PlayerEntity(0)).Towers;
      return Counts{towers.BuildCount, towers.UpgradeCount, towers.SkillCount};
    };
    const Counts before = counts();
    m.SendCommand(0, *command);
    m.Step();
    const Counts after = counts();
    EXPECT_EQ(after.Build - before.Build, c.Added.Build) << m.LogText();
    EXPECT_EQ(after.Upgrade - before.Upgrade, c.Added.Upgrade) << m.LogText();
    EXPECT_EQ(after.Skill - before.Skill, c.Added.Skill) << m.LogText();
  }
}

TEST(TowerHolderCommands, CommandsOutsideTheActiveMatchOrInTheModifierSelectionAreLost) {
  HolderMatch m;
  // Starts the match without Begin, since Begin would step past the Warmup and the modifier
  // selection that this test is about.
  m.StartReadyMatch(HolderMatch::DefaultDeck(), HolderMatch::DefaultDeck());
  ASSERT_EQ(m.State(), GS::Warmup);
  BuyTowerCommand command;
  command.Holder = m.Holder(0, 0);
  command.Tower = Ref(Id::Archer);
  // The same command object is sent in three states. It is valid throughout, so where nothing is
  // built the state is the reason.
  m.SendCommand(0, command);
  m.Step();
  EXPECT_FALSE(m.TowerOn(0, 0).IsValid()) << "Warmup";

  ASSERT_GT(m.StepUntilState(GS::WaveModifierSelection), 0);
  m.SendCommand(0, command);
  m.Step();
  ASSERT_GT(m.StepUntilState(GS::WaveCountdown), 0);
  // A few ticks more in the state that does take commands, to show that the one sent during the
  // selection was dropped and not put off.
  m.Step(3);
  EXPECT_FALSE(m.TowerOn(0, 0).IsValid()) << "WaveModifierSelection, nor kept for later";
  // The starting gold of 100 is whole, so the two lost commands cost nothing. It is also enough
  // for the 60 of the last request.
  EXPECT_EQ(m.Gold(0), 100);

  m.SendCommand(0, command);
  m.Step();
  EXPECT_TRUE(m.TowerOn(0, 0).IsValid()) << m.LogText();
}

TEST(TowerHolderCommands, BothPlayersRequestsOfOneTickAreServed) {
  HolderMatch m;
  m.Begin();
  for (int p = 0; p < 2; ++p) {
    // Exactly the price for each player. Both must end at 0, so each tower is paid by its own
    // buyer.
    m.Gold(p) = 60;
    BuyTowerCommand command;
    command.Holder = m.Holder(p, 1);
    command.Tower = Ref(Id::Archer);
    // Both commands are handed over before the single Step that follows, so they arrive in the
    // same tick.
    m.SendCommand(p, command);
  }
  m.Step();
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    const EntityHandle tower = m.TowerOn(p, 1);
    ASSERT_TRUE(tower.IsValid());
    EXPECT_EQ(m.F().Entities().Get<Owner>(tower).Player, PlayerIndex::FromIndex(p));
    EXPECT_EQ(m.Gold(p), 0);
  }
}

// ------------------------------------------------------------------ determinism

// A scripted match: buys (a barrack among them), upgrades, a skill and sales by both players. The
// build times end at tick 3, as the spawn would end them.
void ScriptTick(HolderMatch& m, Frame& frame, int tick, std::array<std::vector<std::uint8_t>, Frame::PlayerCount>& sent) {
  // Searches the frame passed in and not the match's own one, because the replay runs the script
  // on a separate Frame. Going through HolderMatch here would read the wrong state.
  const auto holder = [&](int player, int index) {
    EntityHandle found = EntityHandle::None;
    frame.Entities().ForEach<TowerHolder, Owner>([&](EntityHandle entity, TowerHolder& h, Owner& owner) {
      if (owner.Player == PlayerIndex::FromIndex(player) && h.HolderIndex == index) found = entity;
    });
    return found;
  };
  const auto towerOn = [&](int player, int index) { return frame.Entities().Get<TowerHolder>(holder(player, index)).Tower; };
  // Writes the command to bytes as a tick's input carries it. The bytes replace what was there, so
  // the script can send one command per player and tick.
  const auto send = [&](int player, const lockstep::PlayerCommand& command) {
    auto stream = lockstep::BitStream::Writer();
    m.Context().Commands().WriteCommand(stream, command);
    sent[static_cast<std::size_t>(player)] = stream.TakeBytes();
  };
  BuyTowerCommand buy;
  UpgradeTowerCommand upgrade;
  SellTowerCommand sell;
  UnlockTowerSkillCommand unlock;
  switch (tick) {
    case 0:
      buy.Holder = holder(0, 0);
      buy.Tower = Ref(Id::Archer);
      send(0, buy);
      buy.Holder = holder(1, 0);
      buy.Tower = Ref(Id::Barrack);
      send(1, buy);
      break;
    case 3:
      // Changes the frame directly and not through a command, before the frame steps. Any run that
      // starts before tick 3 must do the same on that tick to agree; the rollback starts later, so
      // its snapshot already holds the result.
      frame.Entities().ForEach<::sim::Tower>([&](EntityHandle tower, ::sim::Tower&) { frame.Entities().Remove<Spawn>(tower); });
      break;
    case 5:
    case 7:
      // The two upgrades, on ticks 5 and 7, take both towers to their maximum level. That is what
      // lets the skill be unlocked on tick 9.
      upgrade.Tower = towerOn(0, 0);
      send(0, upgrade);
      upgrade.Tower = towerOn(1, 0);
      send(1, upgrade);
      break;
    case 9:
      unlock.Tower = towerOn(0, 0);
      send(0, unlock);
      sell.Tower = towerOn(1, 0);
      send(1, sell);
      break;
    case 11:
      // This second barrack is bought after the build times were cut short on tick 3, so the
      // script leaves its Spawn alone.
      buy.Holder = holder(1, 1);
      buy.Tower = Ref(Id::Barrack);
      send(1, buy);
      sell.Tower = towerOn(0, 0);
      send(0, sell);
      break;
    default:
      break;
  }
}

// Ticks 0 to 15. The last commands go out on tick 11, which leaves four ticks without input in
// which a late difference can still show.
constexpr int ScriptTicks = 16;

// The checksum after each scripted tick from `from` on.
std::vector<std::uint64_t> RunScript(HolderMatch& m, Frame& frame, int from) {
  // Entry 0 belongs to the tick `from`, so a run that starts later gives a shorter list and has to
  // be compared with the matching tail of a full run.
  std::vector<std::uint64_t> sums;
  for (int tick = from; tick < ScriptTicks; ++tick) {
    std::array<std::vector<std::uint8_t>, Frame::PlayerCount> sent;
    ScriptTick(m, frame, tick, sent);
    std::array<Frame::PlayerTick, Frame::PlayerCount> inputs{};
    for (std::size_t p = 0; p < inputs.size(); ++p) inputs[p].Command = sent[p];
    frame.Step(inputs, true);
    sums.push_back(frame.Checksum());
  }
  return sums;
}

TEST(TowerHolderDeterminism, TwoRunsAndARolledBackRunAgreeOnEveryTick) {
  // Falls between the two upgrades, so the replay has to repeat an upgrade, the skill, both sales
  // and the second barrack from a state in the middle of the script.
  constexpr int RollbackAt = 6;
  HolderMatch a;
  a.Begin(HolderMatch::BarrackDeck(), HolderMatch::BarrackDeck());
  // Far more than the script spends: the Archer of level 2 costs 65, its upgrades 45 and 75 and
  // its skill 55, together 240, and each barrack 70.
  a.Gold(0) = a.Gold(1) = 2000;
  const std::vector<std::uint64_t> first = RunScript(a, a.F(), 0);
  // The script did what it says: every request was served.
  EXPECT_EQ(a.LogCount("Trying to"), 0) << a.LogText();
  EXPECT_EQ(a.LogCount("not enough"), 0) << a.LogText();
  EXPECT_FALSE(a.TowerOn(0, 0).IsValid()) << "the archer was sold";
  EXPECT_FALSE(a.TowerOn(1, 0).IsValid()) << "the first barrack was sold";
  EXPECT_TRUE(a.F().Entities().Has<TowerBarrack>(a.TowerOn(1, 1)));

  HolderMatch b;
  b.Begin(HolderMatch::BarrackDeck(), HolderMatch::BarrackDeck());
  b.Gold(0) = b.Gold(1) = 2000;
  std::optional<Frame> snapshot;
  std::vector<std::uint64_t> second;
  // The same loop as RunScript, written out because the frame has to be copied on the way.
  for (int tick = 0; tick < ScriptTicks; ++tick) {
    // The copy is taken before the script and the step of tick 6, so it holds the state after tick
    // 5 and the replay starts with tick 6.
    if (tick == RollbackAt) snapshot.emplace(b.F());
    std::array<std::vector<std::uint8_t>, Frame::PlayerCount> sent;
    ScriptTick(b, b.F(), tick, sent);
    std::array<Frame::PlayerTick, Frame::PlayerCount> inputs{};
    for (std::size_t p = 0; p < inputs.size(); ++p) inputs[p].Command = sent[p];
    b.F().Step(inputs, true);
    second.push_back(b.F().Checksum());
  }
  EXPECT_EQ(second, first) << "a second run";

  // A misprediction from the snapshot on (no input at all), then the rollback to it and the
  // replay with the real input.
  Frame replay(*snapshot);
  // Ten ticks without the real commands let the frame drift away from the true run. Without this
  // the assignment below would have nothing to undo.
  for (int tick = RollbackAt; tick < ScriptTicks; ++tick) {
    std::array<Frame::PlayerTick, Frame::PlayerCount> nothing{};
    replay.Step(nothing, false);
  }
  // Assigns over the drifted frame instead of making a new one, so anything the assignment failed
  // to restore would show in the checksums.
  replay = *snapshot;
  // The match serves only to encode the commands here; the state comes from the replay frame.
  const std::vector<std::uint64_t> replayed = RunScript(b, replay, RollbackAt);
  EXPECT_EQ(replayed, std::vector<std::uint64_t>(first.begin() + RollbackAt, first.end())) << "the rolled-back run";
}

// ------------------------------------------------------------------ the sample content

TEST(TowerHolderSampleContent, TheSampleTowersAreBoughtAndUpgradedForTheirConfiguredPrices) {
  RulesMatch m;
  std::string error;
  ASSERT_TRUE(m.UseContentBoard(&error)) << error;
  // This match does not use the HolderMatch fixture, so the generic holder, from which the mirrors
  // are made, has to be named here.
  m.Gameplay().GenericHolder = lockstep::EntityPrototypeRef{authoring::AssetIdOfName("prototypes/holder").Value};
  m.SetStateDuration(GS::WaveCountdown, Seconds(10000));
  const auto archer = AssetRefTowerSettings{authoring::AssetIdOfName("towers/archer")};
  const auto barrack = AssetRefTowerSettings{authoring::AssetIdOfName("towers/barrack")};
  RuntimePlayer deck = RulesMatch::EmptyData();
  for (const auto tower : {archer, barrack}) {
    TowerCardInfo card{};
    card.Level = 1;
    card.Settings = tower;
    deck.Towers.push_back(card);
  }
  m.StartReadyMatch(deck, deck);
  ASSERT_GT(m.StepUntilState(GS::WaveCountdown), 0) << m.LogText();

  auto& store = m.F().Entities();
  std::array<EntityHandle, 2> holders{};
  store.ForEach<TowerHolder, Owner>([&](EntityHandle entity, TowerHolder& holder, Owner& owner) {
    // Takes holder 0 of each player and files it under the player's index, so holders[0] is the
    // authored one and holders[1] its mirror.
    if (holder.HolderIndex == 0) holders[static_cast<std::size_t>(owner.Player.Index())] = entity;
  });
  EXPECT_EQ(store.Count<TowerHolder>(), 4) << "two authored holders and their mirrors";
  for (int p = 0; p < 2; ++p) {
    m.PlayerOf(p)->Gold = 1000;
    BuyTowerCommand buy;
    buy.Holder = holders[static_cast<std::size_t>(p)];
    // One match covers both sample towers: player 0 buys the archer for 70 and player 1 the
    // barrack for 90.
    buy.Tower = p == 0 ? archer : barrack;
    m.SendCommand(p, buy);
  }
  m.Step();
  EXPECT_EQ(m.PlayerOf(0)->Gold, 1000 - 70) << m.LogText();
  EXPECT_EQ(m.PlayerOf(1)->Gold, 1000 - 90);
  const EntityHandle archerTower = store.Get<TowerHolder>(holders[0]).Tower;
  const EntityHandle barrackTower = store.Get<TowerHolder>(holders[1]).Tower;
  ASSERT_TRUE(store.Has<TowerBarrack>(barrackTower));
  // Read right after the purchase tick, so the three soldiers are already listed while the barrack
  // still has its Spawn.
  EXPECT_EQ(m.F().Heap().ResolveList(store.Get<TowerBarrack>(barrackTower).Soldiers).Count(), 3);

  store.Remove<Spawn>(archerTower);
  store.Remove<Spawn>(barrackTower);
  m.Step();
  // Each pass measures the gold spent by one upgrade, 110 and then 160. The archer's owner goes
  // from 930 to 820 and then to 660, which is what remains for the skill.
  for (const std::uint16_t price : {110, 160}) {
    const std::uint16_t before = m.PlayerOf(0)->Gold;
    UpgradeTowerCommand upgrade;
    upgrade.Tower = archerTower;
    m.SendCommand(0, upgrade);
    m.Step();
    EXPECT_EQ(before - m.PlayerOf(0)->Gold, price) << m.LogText();
  }
  // Checked before the skill is bought, since a tower below its maximum level would refuse the
  // unlock. The sample archer therefore must have exactly two upgrade entries.
  EXPECT_TRUE(::sim::Tower::IsAtMaximumLevel(m.F(), archerTower));
  UnlockTowerSkillCommand unlock;
  unlock.Tower = archerTower;
  m.SendCommand(0, unlock);
  m.Step();
  EXPECT_TRUE(store.Get<::sim::Tower>(archerTower).IsSkill1Unlocked) << m.LogText();
}

}  // namespace
}  // namespace sim::rulestest

// The tutorial match: its commands, the buff of a wave's last creeps, the player's units that
// enemies cannot block, and the refusal of tutorial commands outside a match played on one
// machine.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "simulation/core/Commands.h"
#include "simulation/lifecycle/UnitFactories.h"
#include "simulation/match/GeneratedPrototypes.h"
#include "simulation/rules/DailyMissionsSystem.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/units/UnitFactories.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

using Type = ETutorialCommandType;

constexpr std::uint64_t WalkerBody = 0x7E57000000F00000ull;  // a creep with stats that walks and animates
constexpr std::uint64_t Walker = 0x7E57000000F00001ull;
constexpr std::uint64_t GuardBody = 0x7E57000000F00002ull;   // a unit that can block and be targeted
constexpr std::uint64_t Guard = 0x7E57000000F00003ull;

// Compared with whole log lines here, so it has to match the text of the message to the letter.
const char* const Refused = "Tutorial command refused: the match is not played on one machine";

FixedPoint Fx(std::int64_t numerator, std::int64_t denominator = 1) { return FixedPoint::FromRatio(numerator, denominator); }
FixedVector2 At(std::int64_t x, std::int64_t y) { return {Fx(x), Fx(y)}; }

// A target of -1 names no single player. SetMinGold, for instance, then applies to both players.
TutorialCommand Command(Type type) {
  TutorialCommand command;
  command.Type = static_cast<std::int32_t>(type);
  command.Player = -1;
  return command;
}

struct Options {
  bool Local = true;        // a match against the bot
  bool TutorialMap = true;  // the map carries the Tutorial
};

// A tutorial match on the sample board (against the bot unless told otherwise). The first wave
// countdown lasts long enough to play in.
class TutorialMatch : public RulesMatch {
 public:
  // The content board is loaded first, and the tutorial entity is then added to its map. The
  // checks here are EXPECT, since GoogleTest's ASSERT macros cannot be used in a constructor.
  explicit TutorialMatch(Options options = {}) {
    std::string error;
    EXPECT_TRUE(UseContentBoard(&error)) << error;
    Config().PlayVersusBot = options.Local;
    // Without this entity the match still runs, but tutorial commands such as GiveGold are refused
    // because the stage has no tutorial.
    if (options.TutorialMap) {
      ComponentPrototypes tutorial;
      tutorial.push_back(std::make_unique<Tutorial_Prototype>());
      Map().Entities.push_back(std::move(tutorial));
    }
    // Tests that need the wave cut this time short with SkipStateTime.
    SetStateDuration(EGameplayState::WaveCountdown, Seconds(600));

    auto& walkerBody = AddAsset<EntityPrototypeAsset>(WalkerBody);
    walkerBody.Components.push_back(std::make_unique<VeyTransform_Prototype>());
    walkerBody.Components.push_back(std::make_unique<Unit_Prototype>());
    walkerBody.Components.push_back(std::make_unique<Health_Prototype>());
    // UnitStats carries the damage that the buff test compares. Movement and Animator below carry
    // the IsPaused flags that the freeze test reads.
    walkerBody.Components.push_back(std::make_unique<UnitStats_Prototype>());
    walkerBody.Components.push_back(std::make_unique<Movement_Prototype>());
    walkerBody.Components.push_back(std::make_unique<FollowPath_Prototype>());
    walkerBody.Components.push_back(std::make_unique<Animator_Prototype>());
    SortByComponentTypeId(walkerBody.Components);
    auto& walker = AddAsset<UnitSettings>(Walker);
    walker.Prefab = lockstep::EntityPrototypeRef{WalkerBody};
    walker.UnitType = EUnitType::Unit;
    walker.Tags = EUnitTags::Creep;
    walker.HasHealth = true;
    walker.Health.BaseHealth = Fx(10);
    walker.HasMovement = true;
    walker.Movement.MovementSpace = EMovementSpace::Ground;
    // The speed must not be zero, as the freeze test tells a released creep from a frozen one by
    // its changed position.
    walker.Movement.MovementSpeed = Fx(1, 2);

    auto& guardBody = AddAsset<EntityPrototypeAsset>(GuardBody);
    guardBody.Components.push_back(std::make_unique<VeyTransform_Prototype>());
    // The body has no Health, and the settings below leave HasHealth alone to match. Block and
    // Target are there for the rules about units that cannot be blocked or targeted.
    guardBody.Components.push_back(std::make_unique<Unit_Prototype>());
    guardBody.Components.push_back(std::make_unique<Block_Prototype>());
    guardBody.Components.push_back(std::make_unique<Target_Prototype>());
    SortByComponentTypeId(guardBody.Components);
    auto& guard = AddAsset<UnitSettings>(Guard);
    guard.Prefab = lockstep::EntityPrototypeRef{GuardBody};
    guard.UnitType = EUnitType::Unit;
    // HasTutorialSettings marks the settings below it as present; the flag for blocking is part of
    // them.
    guard.HasTutorialSettings = true;
    guard.TutorialSettings.NonBlockableByEnemy = true;
  }

  // One wave of `entries` walkers, one every half second on the main path.
  void WalkerWave(int entries) {
    WaveSettings wave;
    SubwaveSettings subwave;
    subwave.PathType = WavePathType::Path1;
    for (int i = 0; i < entries; ++i) {
      WaveSpawnSettings spawn{};
      spawn.UnitSettings = AssetRefUnitSettings{lockstep::AssetId{Walker}};
      // One creep per entry, so the last four entries of the wave are also the last four creeps of
      // each player.
      spawn.Count = 1;
      spawn.DelayNextSpawn = Fx(1, 2);
      spawn.SubPath = WaveSubpathType::Center;
      subwave.Spawns.push_back(spawn);
    }
    wave.Subwaves.push_back(subwave);
    // Replaces all the waves of the board. The tests call this before Begin, so the match starts
    // with the new wave.
    Waves().Waves = {wave};
  }

  // A negative result of StepUntilState means the state was not reached. The failure is recorded
  // with ADD_FAILURE, which works in a function that returns a value, and the caller is expected
  // to stop on false.
  bool Begin(EGameplayState until = EGameplayState::WaveCountdown) {
    StartReadyMatch();
    if (StepUntilState(until) < 0) {
      ADD_FAILURE() << "never reached the state\n" << LogText();
      return false;
    }
    return true;
  }

  // Sends the command with the next tick and steps it.
  void Send(const TutorialCommand& command, int player = 0) {
    SendCommand(player, command);
    Step();
  }
  // A shorthand for commands with just a value and a target. The target goes into the command,
  // while the sender stays player 0.
  void Send(Type type, FixedPoint value = FixedPoint::Zero(), std::int32_t target = -1) {
    TutorialCommand command = Command(type);
    command.Value = value;
    command.Player = target;
    Send(command);
  }

  std::uint16_t Gold(int player) { return PlayerOf(player)->Gold; }
  template <typename T>
  std::vector<EntityHandle> With() {
    // The handles are copied out first, so callers can change the store while they go through the
    // result.
    std::vector<EntityHandle> found;
    F().Entities().ForEach<T>([&](EntityHandle entity, T&) { found.push_back(entity); });
    return found;
  }
  FixedVector3 PositionOf(EntityHandle entity) { return F().Entities().Get<VeyTransform>(entity).Position; }
  // A bare holder with an owner and no position, enough for the ownership check on bot towers.
  EntityHandle Holder(int owner) {
    auto& store = F().Entities();
    const EntityHandle holder = store.Create();
    store.Add<TowerHolder>(holder);
    store.AddOrGet<Owner>(holder).Player = Pl(owner);
    return holder;
  }
  // Counts lines equal to the whole text, so a longer message that contains it does not count.
  [[nodiscard]] int Exactly(std::string_view text) const {
    int count = 0;
    for (const auto& line : LogLines()) count += line.Text == text ? 1 : 0;
    return count;
  }
};

struct EdgeCase {
  const char* Name;
  // Receives a match that has not begun. Each case calls Begin itself, which lets it change waves
  // or stage settings before that.
  std::function<void(TutorialMatch&)> Run;
};

TEST(TutorialEdgeCases, Table) {
  const std::vector<EdgeCase> cases = {
      {"gold is given to every player and raised to a minimum for the one named",
       [](TutorialMatch& m) {
         if (!m.Begin()) return;
         // Each player starts with 100, so 50 more makes 150.
         m.Send(Type::GiveGold, Fx(50));
         EXPECT_EQ(m.Gold(0), 150);
         EXPECT_EQ(m.Gold(1), 150);
         m.Send(Type::SetMinGold, Fx(200), 0);
         EXPECT_EQ(m.Gold(0), 200);
         EXPECT_EQ(m.Gold(1), 150);
         m.Send(Type::SetMinGold, Fx(120), 0);
         EXPECT_EQ(m.Gold(0), 200) << "never lowered";
         // With no player named, the minimum holds for both: player 0 already has 200 and keeps
         // it, player 1 goes from 150 to 180.
         m.Send(Type::SetMinGold, Fx(180), -1);
         EXPECT_EQ(m.Gold(0), 200);
         EXPECT_EQ(m.Gold(1), 180);
         // 200 + 2.5 is 202.5, which is stored as 203.
         m.Send(Type::GiveGold, Fx(5, 2));
         EXPECT_EQ(m.Gold(0), 203) << "halves go up";
       }},
      {"gold changes stop at 0 and 65535 instead of wrapping",
       [](TutorialMatch& m) {
         if (!m.Begin()) return;
         // The amount alone is larger than 16 bits can hold. The reverse change below takes 70000
         // from 65535 and must end at 0.
         m.Send(Type::GiveGold, Fx(70000));
         EXPECT_EQ(m.Gold(0), 65535);
         EXPECT_EQ(m.Gold(1), 65535);
         m.Send(Type::GiveGold, Fx(-70000));
         EXPECT_EQ(m.Gold(0), 0);
         m.Send(Type::SetMinGold, Fx(70000), 1);
         EXPECT_EQ(m.Gold(1), 65535);
         EXPECT_EQ(m.Gold(0), 0);
         // A negative minimum is below any purse, so it leaves the 0 as it is.
         m.Send(Type::SetMinGold, Fx(-5), 0);
         EXPECT_EQ(m.Gold(0), 0);
       }},
      {"heroes spawn at the spawn point or at an override mirrored for player 1, never twice",
       [](TutorialMatch& m) {
         m.Stage().DisableHero = true;
         // A living hero is not spawned again, so the override position needs a second match in
         // which no hero has appeared yet.
         TutorialMatch other;
         other.Stage().DisableHero = true;
         if (!m.Begin() || !other.Begin()) return;
         ASSERT_EQ(m.PlayerOf(0)->Hero, EntityHandle::None);
         m.Send(Type::SpawnHero);
         const EntityHandle hero0 = m.PlayerOf(0)->Hero;
         const EntityHandle hero1 = m.PlayerOf(1)->Hero;
         ASSERT_TRUE(m.F().Entities().Exists(hero0));
         EXPECT_EQ(m.PositionOf(hero0), (FixedVector3{Fx(2), Fx(-3), Fx(0)}));
         // Player 1's hero has the same X and the opposite Y: (2, -3) becomes (2, 3). The override
         // below follows the same rule, from (2, -5) to (2, 5).
         EXPECT_EQ(m.PositionOf(hero1), (FixedVector3{Fx(2), Fx(3), Fx(0)}));
         // The number of units is compared as well as the handle, since a surplus hero could exist
         // without being the one the player refers to.
         const auto units = m.With<Unit>().size();
         m.Send(Type::SpawnHero);
         EXPECT_EQ(m.With<Unit>().size(), units) << "living heroes are skipped";
         EXPECT_EQ(m.PlayerOf(0)->Hero, hero0);

         TutorialCommand overridden = Command(Type::SpawnHero);
         overridden.Position = At(2, -5);
         other.Send(overridden);
         EXPECT_EQ(other.PositionOf(other.PlayerOf(0)->Hero), (FixedVector3{Fx(2), Fx(-5), Fx(0)}));
         EXPECT_EQ(other.PositionOf(other.PlayerOf(1)->Hero), (FixedVector3{Fx(2), Fx(5), Fx(0)}));
       }},
      {"the creeps of a wave's last four entries not owned by player 1 are buffed",
       [](TutorialMatch& m) {
         m.WalkerWave(10);
         if (!m.Begin()) return;
         // Sent during the countdown, before any creep of the wave exists. The countdown is
         // skipped after that.
         m.Send(Type::BuffLastCreeps);
         EXPECT_TRUE(Tutorial::Instance(m.F())->BuffLastCreeps);
         m.Send(Type::SkipStateTime);
         // The creeps of each player in the order they appear.
         std::vector<EntityHandle> seen[2];
         // Runs after every step and adds creeps not seen before, so the position in a list is the
         // order of appearance and a creep that leaves later keeps its place.
         const auto collect = [&] {
           for (const EntityHandle creep : m.With<WaveCreep>()) {
             const int owner = m.F().Entities().Get<Owner>(creep).Player.Index();
             auto& list = seen[owner];
             if (std::find(list.begin(), list.end(), creep) == list.end()) list.push_back(creep);
           }
         };
         // Ten entries half a second apart need about four and a half seconds. The limit of 480
         // ticks ends the loop if creeps fail to appear, and the size checks below then report it.
         for (int tick = 0; tick < 60 * 8 && seen[0].size() < 10; ++tick) {
           m.Step();
           collect();
         }
         ASSERT_EQ(seen[0].size(), 10u) << m.LogText();
         ASSERT_EQ(seen[1].size(), 10u);
         auto& store = m.F().Entities();
         // Player 1's first creep serves as the measure for all others, because player 1's creeps
         // are not buffed.
         const FixedPoint plain = store.Get<Health>(seen[1][0]).MaxHealth;
         ASSERT_GT(plain, FixedPoint::Zero());
         const FixedPoint plainDamage = store.Get<UnitStats>(seen[1][0]).GetFinalValue(m.F(), EStatType::Damage);
         for (std::size_t i = 0; i < 10; ++i) {
           SCOPED_TRACE(i);
           // Of ten creeps the last four have the indexes 6 to 9. Their maximum health is 20 times
           // the plain value and their damage is 7 higher.
           const bool buffed = i >= 6;
           const Health& health = store.Get<Health>(seen[0][i]);
           EXPECT_EQ(health.MaxHealth, buffed ? plain * Fx(20) : plain);
           // The buff must raise the current health along with the maximum, or a creep would
           // appear already wounded.
           EXPECT_EQ(health.CurrentHealth, health.MaxHealth);
           const FixedPoint damage = store.Get<UnitStats>(seen[0][i]).GetFinalValue(m.F(), EStatType::Damage);
           EXPECT_EQ(damage, buffed ? plainDamage + Fx(7) : plainDamage);
           EXPECT_EQ(store.Get<Health>(seen[1][i]).MaxHealth, plain) << "player 1's creeps stay as they are";
         }
       }},
      {"freezing the entities stops walking, animation and spawning until they are released",
       [](TutorialMatch& m) {
         m.WalkerWave(10);
         if (!m.Begin()) return;
         m.Send(Type::SkipStateTime);
         // Four creeps out of twenty, both players counted, leave most of the wave still to come.
         // Otherwise an unchanged number during the freeze would prove nothing.
         ASSERT_GT(m.StepUntil([&] { return m.With<WaveCreep>().size() >= 4; }, 600), 0);
         m.Step(10);
         m.Send(Type::DisableEntities);
         const auto creeps = m.With<WaveCreep>();
         // Positions are kept in the order of the creeps list, so both are read with the same
         // index below.
         std::vector<FixedVector3> frozen;
         for (const EntityHandle creep : creeps) {
           frozen.push_back(m.PositionOf(creep));
           EXPECT_TRUE(m.F().Entities().Get<Movement>(creep).IsPaused);
           EXPECT_TRUE(m.F().Entities().Get<Animator>(creep).IsPaused);
         }
         m.Step(120);
         EXPECT_EQ(m.With<WaveCreep>().size(), creeps.size()) << "no spawn while frozen";
         for (std::size_t i = 0; i < creeps.size(); ++i) EXPECT_EQ(m.PositionOf(creeps[i]), frozen[i]);
         m.Send(Type::EnableEntities);
         // Time for the next entries of the wave to spawn and for the first creep to move on from
         // where it stood.
         m.Step(60);
         EXPECT_GT(m.With<WaveCreep>().size(), creeps.size());
         EXPECT_FALSE(m.F().Entities().Get<Movement>(creeps[0]).IsPaused);
         EXPECT_FALSE(m.F().Entities().Get<Animator>(creeps[0]).IsPaused);
         EXPECT_NE(m.PositionOf(creeps[0]), frozen[0]);
       }},
      {"a command of type None, or of a type past the table, is ignored",
       [](TutorialMatch& m) {
         // The control match goes through the same ticks without the command. Equal checksums then
         // show that the command left no trace in the state, beyond what single checks could find.
         TutorialMatch control;
         if (!m.Begin() || !control.Begin()) return;
         for (const std::int32_t type : {0, 25, -1}) {
           TutorialCommand command = Command(Type::None);
           command.Type = type;
           // A value that would show up as gold if the type were mistaken for GiveGold.
           command.Value = Fx(50);
           m.Send(command);
           control.Step();
           EXPECT_EQ(m.F().Checksum(), control.F().Checksum()) << "type " << type;
         }
         // The match is local, so the refusal for matches of two peers must not be the reason the
         // command had no effect.
         EXPECT_EQ(m.Exactly(Refused), 0);
       }},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TutorialMatch match;
    c.Run(match);
  }
}

// ------------------------------------------------------------------ the other commands

TEST(TutorialCommands, PauseKeepsTheStateToReturnToAndResumeOnlyLeavesAPause) {
  TutorialMatch m;
  m.WalkerWave(10);
  if (!m.Begin()) return;
  // The card manager is set up by hand with a single power, so its cooldown is known to the test.
  auto& hand = m.F().Entities().AddOrGet<CardManager>(m.PlayerEntity(0));
  hand.Initialize(m.F(), m.PlayerEntity(0), Pl(0), {RulesMatch::Power(0, 1)}, *rules::GameplaySettingsOf(m.F()));
  // The list is a view of the frame's data and not a copy, so later reads of powers[0] show the
  // cooldown as the systems have changed it.
  lockstep::FrameList<PowerState> powers = m.F().Heap().ResolveList(hand.AvailablePowers);
  PowerState running = powers[0];
  running.CooldownRemaining = Seconds(5);
  // An element is changed by copying it, editing the copy and setting it back. Five seconds leave
  // enough cooldown to see it stand still and then run.
  powers.Set(0, running);

  // The pause comes after the tick's gameplay and cards have run.
  m.Send(Type::PauseStage);
  EXPECT_EQ(m.State(), EGameplayState::TutorialPhasePaused);
  const FixedPoint stateTime = m.G()->StateTime;
  const FixedPoint cooldown = powers[0].CooldownRemaining;
  // If a second pause overwrote PrevState, the state to return to would be the pause itself and
  // ResumeStage could not lead back to the countdown.
  m.Send(Type::PauseStage);
  EXPECT_EQ(m.G()->PrevState, EGameplayState::WaveCountdown) << "a second pause keeps the state to return to";
  m.Step(30);
  EXPECT_EQ(m.G()->StateTime, stateTime);
  EXPECT_EQ(powers[0].CooldownRemaining, cooldown) << "cooldowns stand still in a tutorial pause";
  m.Send(Type::ResumeStage);
  EXPECT_EQ(m.State(), EGameplayState::WaveCountdown);
  // ResumeStage changes the state within its own tick. One more tick is stepped before the time
  // and the cooldown are expected to be lower.
  m.Step();
  EXPECT_LT(m.G()->StateTime, stateTime);
  EXPECT_LT(powers[0].CooldownRemaining, cooldown);

  m.Send(Type::SkipStateTime);
  // SkipStateTime uses up the time, but the change of state comes with the check in the following
  // tick.
  m.Step();
  ASSERT_EQ(m.State(), EGameplayState::Match) << "the countdown ends at its next check";
  m.Send(Type::ResumeStage);
  EXPECT_EQ(m.State(), EGameplayState::Match) << "a resume without a pause changes no state";
}

TEST(TutorialCommands, SwitchesOfTheBotTheWaveEndAndTheStateTime) {
  TutorialMatch m;
  if (!m.Begin()) return;
  auto& store = m.F().Entities();
  // The bot and its unit are made by hand and carry just the component that holds the flags, so
  // the switches are tested without a playing bot.
  const EntityHandle bot = store.Create();
  store.Add<AIBot>(bot);
  const EntityHandle unit = store.Create();
  store.Add<AIBotUnit>(unit);
  const auto index = [&](std::string_view name) { return m.Context().Systems().IndexOf(name); };

  // A command and the condition that has to hold right after its tick.
  struct Switch {
    Type Command;
    std::function<bool()> Holds;
  };
  // The order matters: each Disable comes before its Enable. An Enable checked first would pass
  // without doing anything, since the flags start out cleared.
  const std::vector<Switch> switches = {
      {Type::DisableTowersAI, [&] { return bool(store.Get<AIBot>(bot).TowersDisabled); }},
      {Type::EnableTowersAI, [&] { return !store.Get<AIBot>(bot).TowersDisabled; }},
      {Type::DisableSpellsAI, [&] { return bool(store.Get<AIBot>(bot).SpellsDisabled); }},
      {Type::EnableSpellsAI, [&] { return !store.Get<AIBot>(bot).SpellsDisabled; }},
      {Type::DisableUnitsAI, [&] { return store.Get<AIBot>(bot).UnitsDisabled && store.Get<AIBotUnit>(unit).IsDisabled; }},
      {Type::EnableUnitsAI, [&] { return !store.Get<AIBot>(bot).UnitsDisabled && !store.Get<AIBotUnit>(unit).IsDisabled; }},
      {Type::DisableEndWave, [&] { return bool(m.G()->IsEndWaveDisabled); }},
      {Type::EnableEndWave, [&] { return !m.G()->IsEndWaveDisabled; }},
      {Type::DisableOpponent, [&] { return m.PlayerOf(1)->IsDisabled && !m.PlayerOf(0)->IsDisabled; }},
      {Type::EnableOpponent, [&] { return !m.PlayerOf(1)->IsDisabled; }},
      {Type::PauseStateTime,
       [&] { return m.G()->StateTimePaused && !m.F().IsSystemEnabledInHierarchy(index("CardManagerSystem")); }},
      {Type::ResumeStateTime,
       [&] { return !m.G()->StateTimePaused && m.F().IsSystemEnabledInHierarchy(index("CardManagerSystem")); }},
      {Type::DisableTrollTime,
       [&] {
         // One command stops three things: the gold timer, the end-wave timer flag and the system
         // that runs that timer.
         return m.G()->IsGoldTimerDisabled && m.G()->IsEndWaveTimerDisabled &&
                !m.F().IsSystemEnabledInHierarchy(index("EndWaveTimerSystem"));
       }},
  };
  for (const Switch& s : switches) {
    SCOPED_TRACE(static_cast<int>(s.Command));
    m.Send(s.Command);
    EXPECT_TRUE(s.Holds());
  }
}

TEST(TutorialCommands, TheBotAICommandRemovesTheBotUnitsReasoning) {
  TutorialMatch m;
  if (!m.Begin()) return;
  auto& store = m.F().Entities();
  std::vector<EntityHandle> units;
  std::vector<lockstep::DictPtr<std::uint16_t, AITileData>> weights;
  for (int i = 0; i < 2; ++i) {
    const EntityHandle unit = store.Create();
    store.Add<AIBotUnit>(unit);
    // The dictionary lives on the frame heap and not in the component, so removing the component
    // does not by itself give the memory back.
    store.Get<AIBotUnit>(unit).TileDistanceWeight = m.F().Heap().AllocateDictionary<std::uint16_t, AITileData>(4);
    // A copy of the pointer, kept because the component that holds it will be gone when the test
    // checks that the memory was released.
    weights.push_back(store.Get<AIBotUnit>(unit).TileDistanceWeight);
    units.push_back(unit);
  }
  // DisableUnitsAI is false by default, so this command must leave both components in place.
  TutorialBotAICommand keep;
  m.SendCommand(0, keep);
  m.Step();
  EXPECT_EQ(m.With<AIBotUnit>().size(), 2u);
  TutorialBotAICommand remove;
  remove.DisableUnitsAI = true;
  m.SendCommand(0, remove);
  m.Step();
  EXPECT_TRUE(m.With<AIBotUnit>().empty());
  // Only the bot's component goes; the units themselves stay in the match.
  for (const EntityHandle unit : units) EXPECT_TRUE(store.Exists(unit));
  lockstep::FrameDictionary<std::uint16_t, AITileData> view;
  // A pointer that no longer resolves shows that the dictionary was freed together with its
  // component.
  for (const auto weight : weights) EXPECT_FALSE(m.F().Heap().TryResolve(weight, view));
}

TEST(TutorialCommands, ThePlayersMarkedUnitsCanNeitherBeBlockedNorTargeted) {
  TutorialMatch m;
  if (!m.Begin()) return;
  const auto* guard = m.Assets().Get<UnitSettings>(lockstep::AssetId{Guard});
  // Both units come from the same settings with the same level, so the owner is what decides
  // between the two results below.
  const EntityHandle mine = CreateUnit(m.F(), Pl(0), {Fx(1), Fx(-1), Fx(0)}, *guard, 1, EntityHandle::None, 1, ESpawnerType::None);
  const EntityHandle bots = CreateUnit(m.F(), Pl(1), {Fx(1), Fx(1), Fx(0)}, *guard, 1, EntityHandle::None, 1, ESpawnerType::None);
  // The units need these steps to get from spawning to Idle. The check of the state comes first,
  // so that a unit still spawning is not mistaken for a missing flag.
  m.Step(2);
  auto& store = m.F().Entities();
  ASSERT_EQ(store.Get<Unit>(mine).State, UnitState::Idle) << "spawned";
  EXPECT_TRUE(store.Get<Block>(mine).IgnoreBlock);
  EXPECT_TRUE(store.Get<Unit>(mine).Untargetable);
  EXPECT_FALSE(store.Get<Block>(bots).IgnoreBlock);
  EXPECT_FALSE(store.Get<Unit>(bots).Untargetable);
}

// ------------------------------------------------------------------ refusals

struct Refusal {
  const char* Name;
  Options Match;
  std::function<void(TutorialMatch&)> Request;  // sends and steps
  std::string Message;                          // empty: ignored without a line
  // Left as nullptr where the log line is the whole check; the loop then skips it.
  std::function<bool(TutorialMatch&)> Unchanged;
};

TEST(TutorialRefusals, EachIsLoggedOnceAndChangesNothing) {
  // Both players still hold the 100 they started with.
  const auto gold = [](TutorialMatch& m) { return m.Gold(0) == 100 && m.Gold(1) == 100; };
  const std::vector<Refusal> refusals = {
      {"gold in a match of two peers", {false, true}, [](TutorialMatch& m) { m.Send(Type::GiveGold, Fx(50)); },
       Refused, gold},
      {"the bot AI command in a match of two peers", {false, true},
       [](TutorialMatch& m) {
         // The unit gives the command something to remove, so finding it afterwards shows that the
         // refusal had effect.
         const EntityHandle unit = m.F().Entities().Create();
         m.F().Entities().Add<AIBotUnit>(unit);
         TutorialBotAICommand command;
         command.DisableUnitsAI = true;
         // Player 1 is the sender here, in contrast to the gold row above: the refusal covers both
         // peers.
         m.SendCommand(1, command);
         m.Step();
       },
       Refused, [](TutorialMatch& m) { return m.With<AIBotUnit>().size() == 1; }},
      {"gold on a map without a tutorial", {true, false}, [](TutorialMatch& m) { m.Send(Type::GiveGold, Fx(50)); },
       "Tutorial command refused: the stage has no tutorial", gold},
      {"a command of type None", {}, [](TutorialMatch& m) { m.Send(Command(Type::None)); },
       "Tutorial command refused: its type is None", gold},
      {"the bot AI command that disables nothing", {},
       [](TutorialMatch& m) {
         const EntityHandle unit = m.F().Entities().Create();
         m.F().Entities().Add<AIBotUnit>(unit);
         m.SendCommand(1, TutorialBotAICommand{});
         m.Step();
       },
       "Tutorial bot command refused: it disables nothing", [](TutorialMatch& m) { return m.With<AIBotUnit>().size() == 1; }},
      {"a bot tower on the player's holder", {},
       [](TutorialMatch& m) {
         TutorialCommand command = Command(Type::BotBuildTower);
         // A proper holder that belongs to player 0, so the owner is the one thing that can cause
         // the refusal. The next row does the opposite: the bot's own entity, which is no holder.
         command.Entity = m.Holder(0);
         command.AssetRef = lockstep::AssetId{Ids::Tower};
         m.Send(command);
       },
       "Tutorial tower refused: the entity is not a holder of the bot",
       [](TutorialMatch& m) { return DailyMissionsSystem::Counters(m.F(), Pl(1))->Towers.BuildCount == 0; }},
      {"a bot tower on an entity that is no holder", {},
       [](TutorialMatch& m) {
         TutorialCommand command = Command(Type::BotBuildTower);
         command.Entity = m.PlayerEntity(1);
         m.Send(command);
       },
       "Tutorial tower refused: the entity is not a holder of the bot",
       [](TutorialMatch& m) { return DailyMissionsSystem::Counters(m.F(), Pl(1))->Towers.BuildCount == 0; }},
      {"moving the other player's hero", {},
       [](TutorialMatch& m) {
         TutorialCommand command = Command(Type::MoveHero);
         // The command comes from player 0 and names a hero of player 1.
         command.Entity = m.PlayerOf(1)->Hero;
         command.Position = At(1, 2);
         m.Send(command);
       },
       "Tutorial move refused: the entity is not a unit of the player", nullptr},
      {"moving an entity that does not exist", {},
       [](TutorialMatch& m) {
         TutorialCommand command = Command(Type::MoveHero);
         command.Entity = EntityHandle{999, 3};
         command.Position = At(1, -2);
         m.Send(command);
       },
       "Tutorial move refused: the entity is not a unit of the player", nullptr},
      {"moving the hero off the board", {},
       [](TutorialMatch& m) {
         TutorialCommand command = Command(Type::MoveHero);
         command.Entity = m.PlayerOf(0)->Hero;
         // The hero is the sender's own, so what is left to refuse is the position: X 9 has no
         // tile under it.
         command.Position = At(9, -2);
         m.Send(command);
       },
       "Tutorial move refused: no tile of the board under the position", nullptr},
      {"a second pause", {},
       [](TutorialMatch& m) {
         // The first pause is accepted and logs no refusal, so the single line expected comes from
         // the second one.
         m.Send(Type::PauseStage);
         m.Send(Type::PauseStage);
       },
       "Tutorial pause refused: the stage is paused already",
       [](TutorialMatch& m) { return m.G()->PrevState == EGameplayState::WaveCountdown; }},
      {"a resume without a pause", {}, [](TutorialMatch& m) { m.Send(Type::ResumeStage); },
       "Tutorial resume refused: the stage is not paused",
       [](TutorialMatch& m) { return m.State() == EGameplayState::WaveCountdown; }},
      {"a type past the last", {},
       [](TutorialMatch& m) {
         TutorialCommand command = Command(Type::None);
         command.Type = 25;
         m.Send(command);
       },
       "Tutorial command refused: unknown type 25", gold},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.Name);
    TutorialMatch m(refusal.Match);
    // A match that fails to begin has already recorded its failure, and the other rows still run.
    if (!m.Begin()) continue;
    m.Step(3);  // the heroes of the warm-up exist by now
    // Lines from the start of the match are left out, so only what the request causes is counted.
    const std::size_t before = m.LogLines().size();
    refusal.Request(m);
    int refusals = 0;
    for (std::size_t i = before; i < m.LogLines().size(); ++i) {
      const auto& line = m.LogLines()[i];
      // Other lines may be logged in the same ticks. Those with "refused" must equal the expected
      // message in full and have the severity Error.
      if (line.Text.find("refused") != std::string::npos) {
        ++refusals;
        EXPECT_EQ(line.Text, refusal.Message);
        EXPECT_EQ(line.Severity, lockstep::LogSeverity::Error);
      }
    }
    EXPECT_EQ(refusals, refusal.Message.empty() ? 0 : 1) << m.LogText();
    // An empty std::function converts to false, and calling it would throw, so rows without a
    // condition stop here.
    if (refusal.Unchanged) {
      EXPECT_TRUE(refusal.Unchanged(m));
    }
  }
}

TEST(TutorialCommands, TheBotsTowerAndTheHeroMoveAreHandedOn) {
  TutorialMatch m;
  if (!m.Begin()) return;
  m.Step(3);
  // The count is taken after the first steps and compared at the end, so a refusal of either
  // command below would change it.
  const int refusedBefore = m.LogCount("refused");
  TutorialCommand build = Command(Type::BotBuildTower);
  // Player 1 is the bot, so this holder passes the ownership check that the refused rows fail.
  build.Entity = m.Holder(1);
  build.AssetRef = lockstep::AssetId{Ids::Tower};
  m.Send(build);
  // The daily mission counter stands in as evidence that the purchase was carried out in the name
  // of the bot. Player 0 sent the command, yet its own counter must stay at 0.
  EXPECT_EQ(DailyMissionsSystem::Counters(m.F(), Pl(1))->Towers.BuildCount, 1u) << "BuyTower raised for the bot";
  EXPECT_EQ(DailyMissionsSystem::Counters(m.F(), Pl(0))->Towers.BuildCount, 0u);

  TutorialCommand move = Command(Type::MoveHero);
  move.Entity = m.PlayerOf(0)->Hero;
  move.Position = At(1, -2);
  m.Send(move);
  // Shows that the move was accepted. Whether the hero arrives at (1, -2) is not checked here.
  EXPECT_EQ(m.LogCount("refused"), refusedBefore) << m.LogText();
}

}  // namespace
}  // namespace sim::rulestest

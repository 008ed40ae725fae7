/*
 * Pins down how systems are listed, built by name and reached by signals. The list from
 * SystemSetup is flattened and compared row by row with a fixed table, since a system's position
 * also decides its place in the signal order. Small hand-made lists then show the dispatch rules,
 * and the last test writes the handlers of the whole match as text and compares it with an
 * expected block. A change to the system list, a signal interface or a component hook therefore
 * has to be carried into the table, the text or both.
 */
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/Signals.h"
#include "simulation/match/SystemSetup.h"

namespace sim {
namespace {

using lockstep::SystemKind;

// One expected row. The parent is a position in this same flattened table, or -1 for a root; the
// children of the group at position 7 hold 7.
struct Listed {
  const char* name;
  SystemKind kind;
  std::int32_t parent;
};

constexpr SystemKind T = SystemKind::PerTick;
constexpr SystemKind S = SystemKind::SignalOnly;
constexpr SystemKind F = SystemKind::Framework;
constexpr SystemKind G = SystemKind::Group;

// The flattened list: its positions are the systems' bits in the enabled-systems set.
constexpr Listed FlattenedList[] = {
    {"Culling2DSystem", F, -1}, {"EntityPrototypeSystem", S, -1}, {"PlayerConnectedSystem", F, -1},
    {"StageRandomizersSystem", T, -1}, {"PerksSystem", T, -1}, {"WaveModifierSystem", T, -1},
    {"StoreProjectilesSystem", S, -1}, {"Gameplay system group", G, -1},
    {"TimeToLiveSystem", T, 7}, {"SpawnDelaySystem", T, 7}, {"SpawnSystem", T, 7}, {"DespawnSystem", T, 7},
    {"FadeInSceneSystem", T, 7}, {"SortingOrderSystem", T, 7}, {"GoldTimerSystem", T, 7},
    {"EndWaveTimerSystem", T, 7}, {"EndWaveOnslaughtSystem", T, 7}, {"CardManagerSystem", T, 7},
    {"EmotesManagerSystem", T, 7}, {"ModifiersSystem", T, 7}, {"ProjectileSystem", T, 7}, {"BlockSystem", T, 7},
    {"WaveManagerSystem", T, 7}, {"TowerHolderSystem", T, 7}, {"AnimatorSystem", T, 7},
    {"AttachPointsSystem", T, 7}, {"RotationSystem", T, 7}, {"ParentSystem", T, 7}, {"ChildrenSystem", T, 7},
    {"SelectableSystem", T, 7}, {"TappableSystem", T, 7}, {"SquadSystem", T, 7}, {"SubUnitSystem", T, 7},
    {"TargetLockSystem", T, 7}, {"ModifierLockSystem", T, 7}, {"StandingUnitGridManagerSystem", T, 7},
    {"RespawnSystem", T, 7}, {"UnitSystem", T, 7}, {"HealthSystem", T, 7}, {"RegenerationSystem", T, 7},
    {"SfxSystem", T, 7}, {"MovementSystem", T, 7},
    {"GameplaySystem", T, -1}, {"TutorialSystem", T, -1}, {"BotComponentSystem", S, -1}, {"BotTimerSystem", T, -1},
    {"AISetupSystem", T, -1}, {"AIManagerSystem", T, -1}, {"AIBotSystem", T, -1}, {"AIBotUnitSystem", T, -1},
    {"AIWaveManagerSystem", T, -1}, {"AIUtilityManagerSystem", T, -1}, {"UnitCountManagerSystem", T, -1},
    {"AbilityLockManagerSystem", T, -1}, {"EventOnslaughtSystem", T, -1}, {"ModifiersSystemSignalsOnly", S, -1},
    {"BlockSystemSignalsOnly", S, -1}, {"TowerHolderSystemSignalsOnly", S, -1}, {"UnitSystemSignalsOnly", S, -1},
    {"PathManagerSystem", S, -1}, {"FollowPathSystem", S, -1}, {"TowerBarrackSystem", S, -1},
    {"ConfigurationSystem", S, -1}, {"TargetSystem", S, -1}, {"UnitStatsSystem", S, -1},
    {"SpawnCountSystem", S, -1}, {"SpawnInSceneSystem", T, -1}, {"WaveLevelSystem", S, -1},
    {"CreepShinyManagerSystem", S, -1}, {"DailyMissionsSystem", S, -1},
};

struct ListedSystemForTest : ListedSystem {
  ListedSystemForTest() : ListedSystem("A", SystemKind::PerTick) {}
};

TEST(SystemSetup, CreatesTheFixedListInItsOrder) {
  // Flattening puts a group directly before its children: the first seven roots take positions 0
  // to 6, the group is 7, its children run from 8 to 41, and GameplaySystem, the next root, is 42.
  const lockstep::SystemList<Frame> list(SystemSetup::CreateSystems());
  EXPECT_EQ(list.Roots().size(), static_cast<std::size_t>(SystemSetup::RootCount));
  // Stops the test on a length mismatch, because the loop reads one system for each table row.
  ASSERT_EQ(list.Count(), std::size(FlattenedList));
  for (std::size_t i = 0; i < std::size(FlattenedList); ++i) {
    const auto& system = list.At(static_cast<std::int32_t>(i));
    EXPECT_EQ(system.Name(), FlattenedList[i].name) << "position " << i;
    EXPECT_EQ(system.Kind(), FlattenedList[i].kind) << FlattenedList[i].name;
    EXPECT_EQ(system.ParentIndex(), FlattenedList[i].parent) << FlattenedList[i].name;
  }
  EXPECT_EQ(list.At(7).Children().size(), static_cast<std::size_t>(SystemSetup::GameplayChildCount));
}

TEST(SystemSetup, RefusesANameThatIsNeitherBuiltNorStillToCome) {
  // A built system, a placeholder and two misspellings of the same built system.
  const auto built = SystemSetup::CreateListed("HealthSystem", T);
  const auto placeholder = SystemSetup::CreateListed("Culling2DSystem", T);
  // typeid reports the dynamic type when given an object of a polymorphic class, so the pointers
  // are first turned into references to the base. A result of exactly ListedSystem marks a
  // placeholder; a built system shows its own derived type.
  const lockstep::System<Frame>& builtSystem = *built;
  const lockstep::System<Frame>& placeholderSystem = *placeholder;
  EXPECT_NE(typeid(builtSystem), typeid(ListedSystem));
  EXPECT_EQ(typeid(placeholderSystem), typeid(ListedSystem));
  EXPECT_EQ(placeholder->Name(), "Culling2DSystem");
  // One name lacks a letter and the other differs only in case, so the look-up has to be exact,
  // and an unknown name throws instead of quietly becoming a placeholder.
  for (const char* misspelt : {"HealthSytem", "healthSystem"}) {
    EXPECT_THROW(static_cast<void>(SystemSetup::CreateListed(misspelt, T)), std::logic_error) << misspelt;
  }
  // The table refuses a second entry under a taken name, even when both entries use the same
  // maker; the first call is the one that succeeds.
  SystemMakers makers;
  AddSystemMakers(makers, {{"A", &MakeSystem<ListedSystemForTest>}});
  EXPECT_THROW(AddSystemMakers(makers, {{"A", &MakeSystem<ListedSystemForTest>}}), std::logic_error);
}

// Systems of a test list that record the signal calls they answer.
struct DeathLog {
  std::vector<std::string> Calls;
};
// Where DeathListener writes. It is neither owned nor checked for null, so a test has to set it
// before raising OnDeath and keep the log alive until the last raise.
DeathLog* activeLog = nullptr;

// Answers two signals in one class: OnDeath leaves the listener's name in the log, which shows the
// call order, while StatsModifierAdded changes the caller's modifier, which shows how many
// listeners ran.
class DeathListener : public ListedSystem, public ISignalOnDeath, public ISignalStatsModifierAdded {
 public:
  explicit DeathListener(const char* name) : ListedSystem(name, SystemKind::SignalOnly) {}
  void OnDeath(Frame&, EntityHandle, EntityHandle) override { activeLog->Calls.push_back(Name()); }
  void StatsModifierAdded(Frame&, EntityHandle, EStatType, StatModifier* modifier) override {
    modifier->AbsoluteValue = modifier->AbsoluteValue + FixedPoint::FromInt(1);
  }
};

// Flattened, the list is first 0, the group 1, child 2, silent 3 and last 4. The three
// DeathListeners handle OnDeath, while silent implements no signal interface and so must not
// appear among the handlers.
TEST(Signals, ReachEnabledHandlersInListOrderAndSkipADisabledGroup) {
  std::vector<SystemPtr> children;
  children.push_back(std::make_unique<DeathListener>("child"));
  std::vector<SystemPtr> roots;
  roots.push_back(std::make_unique<DeathListener>("first"));
  roots.push_back(std::make_unique<VeyGameplaySystemGroup>(std::move(children)));
  roots.push_back(std::make_unique<ListedSystem>("silent", SystemKind::PerTick));
  roots.push_back(std::make_unique<DeathListener>("last"));
  const SimulationContext context(RuntimeConfig{}, std::move(roots));
  ASSERT_EQ(context.Signals().Of<ISignalOnDeath>().size(), 3u);
  EXPECT_TRUE(context.Signals().Of<ISignalOnWaveModifierSelected>().empty());
  Frame frame(context);

  DeathLog log;
  activeLog = &log;
  frame.Signals().OnDeath({}, {});
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"first", "child", "last"}));
  log.Calls.clear();
  // Names position 1 alone; the child at position 2 falls silent through its parent.
  frame.SystemDisable(1);  // the group
  frame.Signals().OnDeath({}, {});
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"first", "last"}));
  // A signal that nobody handles may still be raised, and the call has to pass quietly.
  frame.Signals().OnWaveModifierSelected(WaveModifierSelectedData{});

  StatModifier modifier{};
  // The group is still off, so two listeners run: the value goes from 0 to 1 at first and to 2 at
  // last. Handlers given copies would leave it at 0, and a running child would bring it to 3.
  frame.Signals().StatsModifierAdded({}, EStatType::AttackSpeed, &modifier);
  EXPECT_EQ(modifier.AbsoluteValue, FixedPoint::FromInt(2)) << "handlers share the raiser's modifier";
  // The log lives on this test's stack, so the global must not keep its address past the end.
  activeLog = nullptr;
}

// The match's handlers of every signal and component hook, as "name: system system" lines in list
// order, and whether each handler is its system as that interface.
template <typename I>
std::string SignalName() {
  // Turns the interface type into the short name used in the expected text: sim::ISignalOnDeath
  // becomes OnDeath. If demangling fails, status is not 0 and the mangled name is used instead,
  // which the text comparison would then show.
  int status = 0;
  // The demangler allocates its result with malloc, so the pointer has to be released with free
  // and not with delete.
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(typeid(I).name(), nullptr, nullptr, &status),
                                                  &std::free);
  std::string text = status == 0 ? name.get() : typeid(I).name();
  const std::string prefix = "sim::ISignal";
  return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
}

struct HandlerLines {
  std::string Text;
  bool EachIsItsSystem = true;

  template <typename I>
  void AddSignal(const SimulationContext& context) {
    const auto& handlers = context.Signals().Of<I>();
    // Signals nobody answers leave no line, so a first handler for one of them shows up as an
    // added line.
    if (handlers.empty()) return;
    Text += SignalName<I>() + ":";
    for (const auto& handler : handlers) {
      auto& system = context.Systems().At(handler.SystemIndex);
      Text += " " + system.Name();
      // A signal interface is a base inside the system object and may sit at its own offset, so
      // the stored handler is compared with the system after a cast to that interface. The cast
      // gives null for a system that lacks the interface, which cannot equal a real handler. One
      // mismatch keeps the flag false for good.
      EachIsItsSystem = EachIsItsSystem && handler.Handler == dynamic_cast<I*>(&system);
    }
    Text += "\n";
  }
  // The comma fold runs left to right, so the lines follow the order of the types in
  // SignalInterfaces.
  template <std::size_t... N>
  void AddSignals(const SimulationContext& context, std::index_sequence<N...>) {
    (AddSignal<std::tuple_element_t<N, SignalInterfaces>>(context), ...);
  }
  // The kind must be the one the hooks were fetched with, since here it supplies nothing but the
  // component's name. The word "removed", the kind of Health and a hook of HealthSystem give the
  // line "removed Health: HealthSystem".
  void AddHooks(const SimulationContext& context, const char* what, const std::vector<ComponentHookHandler>& hooks,
                std::int32_t kind) {
    if (hooks.empty()) return;
    Text += std::string(what) + " " + ComponentKinds[static_cast<std::size_t>(kind)].Name + ":";
    for (const auto& hook : hooks) Text += " " + context.Systems().At(hook.SystemIndex).Name();
    Text += "\n";
  }
};

HandlerLines HandlersOf(const SimulationContext& context) {
  HandlerLines lines;
  lines.AddSignals(context, std::make_index_sequence<SignalHandlers::Count>{});
  // Both hook lists of a kind are written before the next kind, so an added line stands directly
  // above the removed line of the same component.
  for (std::int32_t kind = 0; kind < static_cast<std::int32_t>(ComponentKindCount); ++kind) {
    lines.AddHooks(context, "added", context.AddedHooks(kind), kind);
    lines.AddHooks(context, "removed", context.RemovedHooks(kind), kind);
  }
  return lines;
}

TEST(Signals, MatchSystemsAnswerTheSameSignalsAndHooksInEveryContext) {
  // The literal starts right after its opening parenthesis and ends with a line break, because
  // each written line ends with one. Within a line the systems stand in flattened order: for
  // OnDeath, StoreProjectilesSystem (6) comes before SelectableSystem (29), and
  // ModifiersSystemSignalsOnly follows the group's children.
  const std::string expected = R"(OnGameplayStateChanged: StageRandomizersSystem PerksSystem WaveModifierSystem WaveManagerSystem AISetupSystem AIBotSystem AIUtilityManagerSystem EventOnslaughtSystem ModifiersSystemSignalsOnly UnitSystemSignalsOnly WaveLevelSystem
OnPlayerInitialized: PerksSystem AISetupSystem WaveLevelSystem DailyMissionsSystem
OnWaveCleared: EndWaveOnslaughtSystem
UsePower: CardManagerSystem
UseMercenaryPower: CardManagerSystem
OnDeath: StageRandomizersSystem PerksSystem WaveModifierSystem StoreProjectilesSystem SelectableSystem SfxSystem MovementSystem ModifiersSystemSignalsOnly BlockSystemSignalsOnly UnitSystemSignalsOnly FollowPathSystem TargetSystem DailyMissionsSystem
OnPendingDamageAdded: ModifiersSystemSignalsOnly
OnHealthChanged: DailyMissionsSystem
AddPlayerGold: GameplaySystem
PayUnitGoldReward: GameplaySystem
ApplyLivesPenalty: GameplaySystem
KilledKillToWinUnit: GameplaySystem
BuyTower: TowerHolderSystemSignalsOnly
BuyHolder: TowerHolderSystemSignalsOnly
HolderBought: StageRandomizersSystem
SellTower: StoreProjectilesSystem TowerHolderSystemSignalsOnly
UpgradeTower: TowerHolderSystemSignalsOnly
UnlockTowerSkill: TowerHolderSystemSignalsOnly
OnTowerBought: StageRandomizersSystem AIManagerSystem AIUtilityManagerSystem DailyMissionsSystem
OnTowerUpgraded: DailyMissionsSystem
CreateTower: TowerHolderSystemSignalsOnly
StatsModifierAdded: HealthSystem
StatsModifierRemoved: HealthSystem
OnBeforeEntityDestroyed: SpawnCountSystem
OnUnitCreated: UnitCountManagerSystem ConfigurationSystem SpawnCountSystem
OnSquadConfigured: AISetupSystem
OnSpawn: AnimatorSystem SelectableSystem MovementSystem TutorialSystem ModifiersSystemSignalsOnly BlockSystemSignalsOnly FollowPathSystem TargetSystem
OnSpawnCompleted: StageRandomizersSystem PerksSystem WaveModifierSystem
OnUnitUpgrade: AnimatorSystem ChildrenSystem AIUtilityManagerSystem UnitSystemSignalsOnly TowerBarrackSystem ConfigurationSystem
OnLevelUp: ConfigurationSystem
OnRespawnTimeCompleted: SpawnSystem HealthSystem UnitSystemSignalsOnly
OnWaveCreepSpawned: TutorialSystem AISetupSystem WaveLevelSystem
OnHeroSpawned: AIManagerSystem
InitializeUnit: UnitSystemSignalsOnly
InitializeSpawn: UnitSystemSignalsOnly
StopBehaviour: UnitSystemSignalsOnly
SetUnitStunned: UnitSystemSignalsOnly
DisappearEntity: UnitSystemSignalsOnly
ReappearEntity: UnitSystemSignalsOnly
RunBehaviourNow: UnitSystemSignalsOnly
CastAbility: UnitSystemSignalsOnly
OnUnitDamageReceived: UnitSystemSignalsOnly
OnDeathAnimationCompleted: UnitSystemSignalsOnly
OnUnitDestinationReached: UnitSystemSignalsOnly
RemoveModifiersByPlayer: UnitSystemSignalsOnly
OnUnitPolymorphed: CreepShinyManagerSystem
UseEmote: EmotesManagerSystem
EmoteSent: AIBotSystem
OnPathCompleted: ModifiersSystemSignalsOnly BlockSystemSignalsOnly UnitSystemSignalsOnly TargetSystem
OnSpellUnitSpawned: PerksSystem DailyMissionsSystem
OnSpellCasted: DailyMissionsSystem
DragSelectable: SelectableSystem
OnTowerSkillPurchased: ChildrenSystem AIUtilityManagerSystem DailyMissionsSystem
OnWaveStart: AIManagerSystem
OnWaveBaseSpawnsCompleted: EventOnslaughtSystem
DrawBotPlayer: AISetupSystem
SetUpBotReasoning: AISetupSystem
OnWaveModifierSelectionStart: AIBotSystem
SetBotDisabled: AIBotSystem
RemoveBotUnits: AIBotUnitSystem
OnMapChanged: GameplaySystem
OnPlayerDataSet: GameplaySystem
added AIBlackboardComponent: BotComponentSystem
removed AIBlackboardComponent: BotComponentSystem
removed AIBotUnit: AIBotUnitSystem
removed AIBotWaveModifiers: AIBotSystem
added AIManager: AIManagerSystem
removed AIUtilityManager: AIUtilityManagerSystem
removed AIWaveManager: AIWaveManagerSystem
added AbilityLockManager: AbilityLockManagerSystem
removed AbilityLockManager: AbilityLockManagerSystem
added Animator: AnimatorSystem
removed Animator: AnimatorSystem
removed Buff: ModifiersSystemSignalsOnly
removed CardManager: CardManagerSystem
removed Children: ChildrenSystem
removed CreepShinyManager: CreepShinyManagerSystem
removed EmoteManager: CardManagerSystem
removed GoldTimer: GoldTimerSystem
removed Health: HealthSystem
added Modifiers: ModifiersSystemSignalsOnly
removed Modifiers: ModifiersSystemSignalsOnly
removed Owner: UnitCountManagerSystem
removed Parent: ParentSystem
removed Perk: PerksSystem
removed Player: CardManagerSystem
removed Projectile: ProjectileSystem
added Selectable: AISetupSystem
removed SfxInfo: SfxSystem
added SpawnCount: SpawnCountSystem
removed SpawnCount: SpawnCountSystem
removed SpawnCountItem: SpawnCountSystem
removed Squad: SquadSystem
removed StageRandomizer: StageRandomizersSystem
added StandingUnitGridManager: StandingUnitGridManagerSystem
removed StandingUnitGridManager: StandingUnitGridManagerSystem
added SubUnit: SubUnitSystem
removed SubUnit: SubUnitSystem
removed TowerBarrack: TowerBarrackSystem
added UTAgent: BotComponentSystem
removed UTAgent: BotComponentSystem
removed Unit: UnitSystemSignalsOnly
removed UnitCountManager: UnitCountManagerSystem
added UnitStats: UnitStatsSystem
removed UnitStats: UnitStatsSystem
removed VisualEffect: UnitSystemSignalsOnly
removed WaveManager: WaveManagerSystem
removed WaveModifier: WaveModifierSystem
removed WaveModifierManager: WaveModifierSystem
)";
  // The second context of the same system types must point at its own systems.
  for (int round = 0; round < 2; ++round) {
    const SimulationContext context(RuntimeConfig{}, SystemSetup::CreateSystems());
    const HandlerLines lines = HandlersOf(context);
    EXPECT_EQ(lines.Text, expected) << "context " << round;
    // Names are equal in both rounds, so the text alone could not reveal a handler that belongs to
    // another context's system; this flag can.
    EXPECT_TRUE(lines.EachIsItsSystem) << "context " << round;
  }
}

}  // namespace
}  // namespace sim

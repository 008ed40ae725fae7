/*
 * Checks how a unit's behaviours are updated, started, replaced and stopped, in two layers. The
 * first drives the scheduling functions with a scripted list whose log string records the order of
 * calls, so one table row can state a whole pass. The second builds real behaviour values in a
 * frame's heap to check sorting, tag dispatch and disabling, then sends them through the same
 * scheduling functions, with static hooks in place of the behaviours' own code. Those hooks and
 * the record of their calls outlive a test, so the fixture clears them around each one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/lifecycle/BehaviourPasses.h"
#include "simulation/lifecycle/UnitLife.h"
#include "simulation/lifecycle/UnitScheduling.h"

namespace sim {
namespace {

// A scripted behaviour list: each entry answers the scheduling queries from its fields and logs the
// calls it receives.
struct FakeBehaviour {
  // The tables fill these fields by position, and five of them are bools, so a reordering would
  // still compile and change what the rows mean. {0, 0, true, false, false, false, true} is id 0,
  // priority 0, a Run that succeeds, and CastWhileInactive.
  std::uint8_t Id;
  std::uint8_t Priority;  // the scheduling priority (GetPriority)
  // The default makes a short entry such as {1, 1} one whose Run fails.
  bool RunResult = false;
  bool Passive = false;
  bool IgnoreStun = false;
  bool Cancelable = false;
  bool CastWhileInactive = false;
};

// Offers the calls the scheduling templates make on their ops argument, so no base class is
// needed. It stays an aggregate because the tests build it with designated initialisers; a
// constructor would break them.
struct FakeOps {
  std::vector<FakeBehaviour> List;
  bool Stunned = false;
  bool CanRun = true;
  std::string Log;  // "u1 r2 s3": update, run, stop by id

  std::int32_t Count() { return static_cast<std::int32_t>(List.size()); }
  std::uint8_t Id(std::int32_t i) { return List[i].Id; }
  std::uint8_t GetPriority(std::int32_t i) { return List[i].Priority; }
  bool IsPassive(std::int32_t i) { return List[i].Passive; }
  bool ShouldIgnoreStun(std::int32_t i) { return List[i].IgnoreStun; }
  bool CanBeCanceled(std::int32_t i) { return List[i].Cancelable; }
  bool CanCastWhileInactive(std::int32_t i) { return List[i].CastWhileInactive; }
  void Update(std::int32_t i) { Note('u', i); }
  // The call is logged before the result is known, so a failed attempt shows up too: "r1 r2" can
  // mean that 1 was tried and refused and 2 then started.
  bool Run(std::int32_t i) {
    Note('r', i);
    return List[i].RunResult;
  }
  void StopRunning(std::int32_t i) { Note('s', i); }
  bool IsStunned() { return Stunned; }
  // A stun blocks running even while CanRun is true. CanRun is a separate switch, so a test can
  // fail the precondition without stunning the unit.
  bool CanRunBehaviors() { return CanRun && !Stunned; }
  // Constant, because the unit in the FakeOps tests stays in place for the whole pass. The case of
  // a caster that goes away is tested with the real passes further down.
  bool Kept() { return true; }
  // Turns an id into a list position, first match first. An id that is not in the list, such as 9
  // against a list holding 1, gives -1.
  std::int32_t IndexOfId(std::uint8_t id) {
    for (std::int32_t i = 0; i < Count(); ++i) {
      if (List[i].Id == id) return i;
    }
    return -1;
  }
  // Takes a list position but logs the id found there. The space goes in front of every entry but
  // the first, so expected strings have none at either end. std::to_string widens the 8-bit id to
  // an integer; appended directly it would become a raw character instead of a digit.
  void Note(char what, std::int32_t i) {
    if (!Log.empty()) Log += ' ';
    Log += what;
    Log += std::to_string(List[i].Id);
  }
};

// Zeroes the whole component first, so any field a test does not set starts from the same known
// value. The cast to void* keeps the compiler from warning about memset on a class type.
Unit MakeUnit(UnitState state, std::uint8_t running, bool cancelable) {
  Unit unit;
  std::memset(static_cast<void*>(&unit), 0, sizeof unit);
  unit.State = state;
  unit.RunningBehaviourId = running;
  unit.IsRunningBehaviourCancelable = cancelable;
  return unit;
}

// expectedRunning is ambiguous at 0, which stands both for nothing running and for the behaviour
// with id 0. The expected log and state tell the two apart: the dying unit's row ends with "r0"
// and RunningAbility, the stunned one's with "" and Idle.
struct StartCase {
  const char* why;
  UnitState state;
  std::uint8_t running;
  bool cancelable;
  std::vector<FakeBehaviour> list;
  bool stunned;
  std::string expectedLog;
  std::uint8_t expectedRunning;
  UnitState expectedState;
};

TEST(UnitScheduling, StartPassTable) {
  // A smaller priority number is more important, and a replacement runs before the old behaviour
  // is stopped. In the last row 1 starts with priority 5, then 2 with priority 2 beats it, runs,
  // and 1 is stopped: "r1 r2 s1". In the first row 2 starts, and 3 is then not even tried, since
  // its priority 3 is weaker than 2.
  const StartCase cases[] = {
      {"idle: the first behaviour whose Run succeeds starts; a later one cannot replace it",
       UnitState::Idle, 0, false, {{1, 1, false}, {2, 2, true}, {3, 3, true}}, false, "r1 r2", 2,
       UnitState::RunningAbility},
      {"a cancelable running behaviour is replaced by a more important one before it",
       UnitState::RunningAbility, 3, true, {{2, 2, true}, {3, 3, true}}, false, "r2 s3", 2,
       UnitState::RunningAbility},
      {"a non-cancelable running behaviour is never replaced by the start pass",
       UnitState::RunningAbility, 3, false, {{2, 2, true}, {3, 3, true}}, false, "", 3,
       UnitState::RunningAbility},
      {"the loop stops at the running behaviour", UnitState::RunningAbility, 1, true,
       {{1, 1, true}, {2, 2, true}}, false, "", 1, UnitState::RunningAbility},
      {"passive behaviours are skipped", UnitState::Idle, 0, false,
       {{1, 1, true, /*passive*/ true}, {2, 2, true}}, false, "r2", 2, UnitState::RunningAbility},
      {"a stunned unit starts nothing", UnitState::Idle, 0, false, {{1, 1, true}}, true, "", 0, UnitState::Idle},
      {"a spawning unit starts nothing, not even a cast-while-inactive one", UnitState::Spawning, 0, false,
       {{0, 0, true, false, false, false, true}}, false, "", 0, UnitState::Spawning},
      {"a dying unit may start a cast-while-inactive behaviour, and becomes RunningAbility", UnitState::Dying, 0,
       false, {{1, 1, true}, {0, 0, true, false, false, false, true}}, false, "r0", 0 /* id 0 */,
       UnitState::RunningAbility},
      {"a dead unit whose death made it cancelable offers every behaviour", UnitState::Dying, 0, true,
       {{1, 1, false}, {2, 2, true}}, false, "r1 r2", 2, UnitState::RunningAbility},
      {"an override priority lets a later behaviour replace an earlier start in one pass", UnitState::Idle, 0, false,
       {{1, 5, true}, {2, 2, true}}, false, "r1 r2 s1", 2, UnitState::RunningAbility},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.why);
    // Each row gets its own unit and ops, so neither a log nor a running id carries over to the
    // next.
    Unit unit = MakeUnit(c.state, c.running, c.cancelable);
    FakeOps ops{.List = c.list, .Stunned = c.stunned, .CanRun = true, .Log = {}};
    scheduling::LateUpdate(unit, ops);
    EXPECT_EQ(ops.Log, c.expectedLog);
    EXPECT_EQ(unit.RunningBehaviourId, c.expectedRunning);
    // Checked apart from the id because a start by behaviour 0 leaves RunningBehaviourId at 0 and
    // shows in the state alone.
    EXPECT_EQ(unit.State, c.expectedState);
  }
}

// Has no column for the starting state: the loop below starts each row from RunningAbility and not
// cancelable, so both expected values are the outcome of the pass.
struct ActiveCase {
  const char* why;
  std::uint8_t running;
  std::vector<FakeBehaviour> list;
  bool stunned;
  std::string expectedLog;
  std::uint8_t expectedRunning;
  UnitState expectedState;
  bool expectedCancelable;
};

TEST(UnitScheduling, ActiveStatePassTable) {
  // The passive entry in the first row fails its Run, yet no stop follows, whereas the failed run
  // of the running behaviour in the third row gives "r2 s2" and clears the id. In the stun row 5
  // ignores the stun and is updated, 1 does not and ends the pass, so 2 is neither updated nor
  // re-run and the unit keeps id and state. The stale id 9 is left as it is; only the state drops
  // to Idle.
  const ActiveCase cases[] = {
      {"every behaviour is updated, passive ones also run", 0, {{1, 1}, {2, 2, false, true}}, false, "u1 u2 r2", 0,
       UnitState::Idle, false},
      {"the running behaviour is re-run and keeps the unit RunningAbility with its cancelability", 2,
       {{1, 1}, {2, 2, true, false, false, true}}, false, "u1 u2 r2", 2, UnitState::RunningAbility, true},
      {"a running behaviour whose Run fails is stopped and cleared", 2, {{1, 1}, {2, 2, false}}, false,
       "u1 u2 r2 s2", 0, UnitState::Idle, false},
      {"a stun ends the pass at the first behaviour that does not ignore it", 2,
       {{5, 5, false, false, true}, {1, 1}, {2, 2, true}}, true, "u5", 2, UnitState::RunningAbility, false},
      {"a stale running id counts as nothing running", 9, {{1, 1}}, false, "u1", 9, UnitState::Idle, false},
  };
  for (const ActiveCase& c : cases) {
    SCOPED_TRACE(c.why);
    // Starting as RunningAbility with cancelable false makes the Idle rows prove that the pass
    // lowers the state, and the row expecting true prove that the flag is taken from the
    // behaviour.
    Unit unit = MakeUnit(UnitState::RunningAbility, c.running, false);
    FakeOps ops{.List = c.list, .Stunned = c.stunned, .CanRun = true, .Log = {}};
    scheduling::UpdateActiveState(unit, ops);
    EXPECT_EQ(ops.Log, c.expectedLog);
    EXPECT_EQ(unit.RunningBehaviourId, c.expectedRunning);
    EXPECT_EQ(unit.State, c.expectedState);
    EXPECT_EQ(static_cast<bool>(unit.IsRunningBehaviourCancelable), c.expectedCancelable);
  }
}

// The third argument is a position in the list, not an id: 2 names the behaviour with id 4, and 0
// the one with id 2. The last argument says whether the preconditions are asked first.
TEST(UnitScheduling, DirectTryRunComparesPrioritiesOnly) {
  Unit unit = MakeUnit(UnitState::RunningAbility, 3, false);
  FakeOps ops{.List = {{2, 2, true}, {3, 3, true}, {4, 4, true}}, .Stunned = false, .CanRun = true, .Log = {}};
  // The candidate's priority 4 is weaker than the runner's 3, so the call ends before Run.
  scheduling::TryRunBehaviour(unit, ops, 2, true);
  EXPECT_EQ(ops.Log, "") << "a less important candidate is not even run";
  // Priority 2 beats 3. The runner was marked not cancelable, which holds back the start pass but
  // not this direct call.
  scheduling::TryRunBehaviour(unit, ops, 0, true);
  EXPECT_EQ(ops.Log, "r2 s3") << "a non-cancelable runner is replaced by a more important candidate";
  EXPECT_EQ(unit.RunningBehaviourId, 2);
  // Resets what the earlier calls left: with the running id at 0, which no entry has, the calls
  // below have no runner to compare with or to stop.
  ops.CanRun = false;
  ops.Log.clear();
  unit.RunningBehaviourId = 0;
  scheduling::TryRunBehaviour(unit, ops, 0, true);
  EXPECT_EQ(ops.Log, "") << "preconditions are checked when asked";
  // With the check skipped, CanRun being false no longer matters. The log is "r2" without a stop,
  // because nothing was running.
  scheduling::TryRunBehaviour(unit, ops, 0, false);
  EXPECT_EQ(ops.Log, "r2") << "and skipped when not";
}

// The real behaviour list, built and sorted in the frame heap.
class UnitBehaviourListTest : public ::testing::Test {
 protected:
  // frame_ is built from context_, so this relies on context_ being declared before it: members
  // are initialised in declaration order, whatever the order written here.
  UnitBehaviourListTest() : context_(RuntimeConfig{}, {}, 60), frame_(context_) {}

  // Builds a behaviour of the given kind from zeroed memory. The accessor calls in the switch drop
  // their result; they are made to select the kind that Field() reports afterwards. That has to
  // come before SetId, which itself goes by the kind. A tag without a case here leaves the value
  // without a kind.
  static UnitBehavior Make(std::int32_t tag, std::uint8_t id, std::uint8_t priority, bool overridePriority) {
    UnitBehavior b;
    std::memset(static_cast<void*>(&b), 0, sizeof b);
    switch (tag) {
      case UnitBehavior::SPAWNONDEATH: b.SpawnOnDeath(); break;
      case UnitBehavior::ABILITY: b.Ability(); break;
      case UnitBehavior::TELEPORTONDRAG: b.TeleportOnDrag(); break;
      case UnitBehavior::RAYFOLLOW: b.RayFollow(); break;
      default: break;
    }
    b.SetId(id);
    VisitPriority(b, priority, overridePriority);
    return b;
  }
  // Asks Field() before touching an accessor, because in Make the same accessors are what selects
  // the kind. A kind that is not listed keeps the priority it had.
  static void VisitPriority(UnitBehavior& b, std::uint8_t priority, bool overridePriority) {
    if (auto* m = b.Field() == UnitBehavior::ABILITY ? b.Ability() : nullptr) {
      m->Priority = priority;
      m->OverridePriority = overridePriority;
    } else if (b.Field() == UnitBehavior::SPAWNONDEATH) {
      b.SpawnOnDeath()->Priority = priority;
      b.SpawnOnDeath()->OverridePriority = overridePriority;
    } else if (b.Field() == UnitBehavior::TELEPORTONDRAG) {
      b.TeleportOnDrag()->Priority = priority;
      b.TeleportOnDrag()->OverridePriority = overridePriority;
    } else if (b.Field() == UnitBehavior::RAYFOLLOW) {
      b.RayFollow()->Priority = priority;
      b.RayFollow()->OverridePriority = overridePriority;
    }
  }

  // Returns the ids in sorted order, so a test can compare plain numbers. The list is allocated
  // for four entries, which is the most a caller here passes.
  std::vector<std::uint8_t> SortedIds(const std::vector<UnitBehavior>& behaviours) {
    auto ptr = frame_.Heap().AllocateList<UnitBehavior>(4);
    for (const UnitBehavior& b : behaviours) frame_.Heap().ResolveList(ptr).Add(b);
    lifecycle::SortBehaviorByPriority(frame_, ptr);
    std::vector<std::uint8_t> ids;
    // Resolved again after the sort, and the ids are copied out before the list is freed, since
    // the view reaches into the heap.
    auto list = frame_.Heap().ResolveList(ptr);
    for (std::int32_t i = 0; i < list.Count(); ++i) ids.push_back(list[i].Id());
    frame_.Heap().Free(ptr);
    return ids;
  }

  // Must stay above frame_, which is constructed from it and, by C++ rules, destroyed before it.
  SimulationContext context_;
  Frame frame_;
};

// Sorting goes by the stored Priority and not by GetPriority. In the second list the stored values
// are 5, 0, 5 for ids 1, 2, 3, which gives 2, 1, 3. By GetPriority they would be 5, 2, 3 and the
// order 2, 3, 1, so the expected result tells the two keys apart.
TEST_F(UnitBehaviourListTest, SortIsStableOnTheRawPriorityField) {
  EXPECT_EQ(SortedIds({Make(UnitBehavior::SPAWNONDEATH, 0, 0, false), Make(UnitBehavior::TELEPORTONDRAG, 1, 0, false),
                       Make(UnitBehavior::ABILITY, 2, 0, false), Make(UnitBehavior::ABILITY, 3, 0, false)}),
            (std::vector<std::uint8_t>{0, 1, 2, 3}))
      << "no priorities authored: the authored order stays";
  EXPECT_EQ(SortedIds({Make(UnitBehavior::ABILITY, 1, 5, true), Make(UnitBehavior::ABILITY, 2, 0, false),
                       Make(UnitBehavior::ABILITY, 3, 5, false)}),
            (std::vector<std::uint8_t>{2, 1, 3}))
      << "priority 0 moves before 5 whatever OverridePriority; equal values keep their order";
}

// This is the other key: the stored 9 counts only with OverridePriority set, otherwise the id 4 is
// the answer.
TEST_F(UnitBehaviourListTest, GetPriorityIsTheIdUnlessOverridden) {
  EXPECT_EQ(Make(UnitBehavior::ABILITY, 4, 9, false).GetPriority(), 4);
  EXPECT_EQ(Make(UnitBehavior::ABILITY, 4, 9, true).GetPriority(), 9);
}

TEST_F(UnitBehaviourListTest, DispatchAnswersByTag) {
  const UnitBehavior spawnOnDeath = Make(UnitBehavior::SPAWNONDEATH, 0, 0, false);
  const UnitBehavior teleport = Make(UnitBehavior::TELEPORTONDRAG, 1, 0, false);
  UnitBehavior ray = Make(UnitBehavior::RAYFOLLOW, 2, 0, false);
  // Set outright, so the passive answer below does not rest on what the zeroed memory happens to
  // mean for this field.
  ray.RayFollow()->Animation = AnimationType::None;
  EXPECT_TRUE(spawnOnDeath.HadHighestPriority());
  EXPECT_TRUE(spawnOnDeath.CanCastWhileInactive());
  EXPECT_FALSE(teleport.CanCastWhileInactive());
  EXPECT_TRUE(teleport.ShouldIgnoreStun());
  EXPECT_FALSE(spawnOnDeath.ShouldIgnoreStun());
  EXPECT_TRUE(ray.IsPassive()) << "a ray without an animation is passive";
  EXPECT_FALSE(teleport.IsPassive());

  // All zero bytes leave the tag at 0, which belongs to no kind. Reading the id then falls back to
  // 0, and reading and setting it each log a line instead of crashing, hence two lines.
  UnitBehavior unknown;
  std::memset(static_cast<void*>(&unknown), 0, sizeof unknown);
  // Has to exist before the calls whose log lines it is to collect.
  lockstep::LogCapture capture;
  EXPECT_EQ(unknown.Id(), 0);
  unknown.SetId(3);
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0].Text, "UnitBehaviour type not found 0");
}

// Code that asks whether a behaviour is disabled has to know its kind: an ability changes State
// and leaves IsDisabled false, while a teleport sets the flag.
TEST_F(UnitBehaviourListTest, DisableMarksEveryKindItsOwnWay) {
  UnitBehavior ability = Make(UnitBehavior::ABILITY, 1, 0, false);
  UnitBehavior teleport = Make(UnitBehavior::TELEPORTONDRAG, 2, 0, false);
  ability.Disable(frame_, lockstep::EntityHandle::None);
  teleport.Disable(frame_, lockstep::EntityHandle::None);
  EXPECT_EQ(ability.Ability()->State, AbilityState::Disabled);
  EXPECT_FALSE(ability.Ability()->IsDisabled);
  EXPECT_TRUE(teleport.TeleportOnDrag()->IsDisabled);
}

// A behaviour whose Run summons units, as a spawn behaviour does: the scheduler holds the caster's
// Unit& across the call and writes through it afterwards. The summons add Unit components (and
// others) to the store; the held reference must still be the caster's component.
TEST_F(UnitBehaviourListTest, ASchedulerKeepsItsUnitReferenceWhileABehaviourCreatesUnits) {
  auto& store = frame_.Entities();
  const lockstep::EntityHandle caster = store.Create();
  // This reference is taken before the summons and used after them, as the scheduler does with its
  // own.
  Unit& unit = store.AddOrGet<Unit>(caster);
  unit.State = UnitState::Idle;

  // Run hides the base version rather than overriding it, as FakeOps has no virtual functions. It
  // is reached because the scheduler is a template that sees the real type; through a FakeOps& the
  // base Run would be called and nothing summoned.
  struct SummoningOps : FakeOps {
    Frame* frame = nullptr;
    std::int32_t firstSummon = 0;
    std::int32_t summoned = 0;
    bool Run(std::int32_t i) {
      auto& entities = frame->Entities();
      for (int n = 0; n < 200; ++n) {
        const lockstep::EntityHandle summon = entities.Create();
        entities.AddOrGet<Unit>(summon).State = UnitState::Spawning;
        entities.AddOrGet<VeyTransform>(summon);
        ++summoned;
      }
      // Removing earlier summons frees places the next adds reuse; the caster's stays put.
      entities.Remove<Unit>(lockstep::EntityHandle{firstSummon, 1});
      // Leaves the log and the scripted result to the base, so the scheduler sees an ordinary
      // successful run.
      return FakeOps::Run(i);
    }
  };
  SummoningOps ops;
  ops.frame = &frame_;
  // Counts on the store handing out the next index for the first summon. If that changed, the
  // removal would miss and the count at the end would be 201.
  ops.firstSummon = caster.Index + 1;
  ops.List = {{7, 1, true}};
  scheduling::TryRunBehaviour(unit, ops, 0, false);

  EXPECT_EQ(ops.summoned, 200);
  // Compares addresses: had the store moved the component while growing, the scheduler's writes
  // would have gone to the old place.
  EXPECT_EQ(&store.Get<Unit>(caster), &unit);
  EXPECT_EQ(store.Get<Unit>(caster).RunningBehaviourId, 7);
  EXPECT_EQ(store.Get<Unit>(caster).State, UnitState::RunningAbility);
  // One caster plus 200 summons, less the one that was removed.
  EXPECT_EQ(store.Count<Unit>(), 200);
}

// The unit's passes keep its list, stun and owner between the scheduler's questions; a member's own
// code may change any of them, and the next question sees the change. The members here are
// spawners on death whose own Update and Run each test scripts.
struct ScriptedMembers {
  // Static because the passes call the members below as static functions, with no object to carry
  // state. An empty hook means that the behaviour does nothing.
  static inline std::function<void(Frame&, UnitBehavior&, lockstep::EntityHandle)> OnUpdate;
  static inline std::function<bool(Frame&, UnitBehavior&, lockstep::EntityHandle)> OnRun;

  // This and the next two decline, so the passes go on to Update and RunFrom, where the hooks are
  // called.
  static bool UpdateAlone(Frame&, UnitBehavior&, lockstep::EntityHandle, Unit*) { return false; }
  static bool TryRunAlone(Frame&, UnitBehavior&, lockstep::EntityHandle, bool, bool&) { return false; }
  static AloneRun SearchAlone(Frame&, UnitBehavior&, lockstep::PlayerIndex, lockstep::EntityHandle, bool&) {
    return AloneRun::Undecided;
  }
  // The test for an empty hook is needed, since calling an empty std::function throws.
  static void Update(Frame& frame, UnitBehavior& b, lockstep::PlayerIndex, lockstep::EntityHandle entity) {
    if (OnUpdate) OnUpdate(frame, b, entity);
  }
  static bool RunFrom(Frame& frame, UnitBehavior& b, lockstep::PlayerIndex, lockstep::EntityHandle entity, std::uint8_t,
                      std::uint8_t, AloneRun) {
    // Without a hook the run fails, so no behaviour starts by accident.
    return OnRun ? OnRun(frame, b, entity) : false;
  }
  static void StopRunning(Frame&, UnitBehavior&, lockstep::PlayerIndex, lockstep::EntityHandle) {}
  static void OnStunned(Frame&, UnitBehavior&, lockstep::PlayerIndex, lockstep::EntityHandle) {}
};

class BehaviourPassTest : public UnitBehaviourListTest {
 protected:
  BehaviourPassTest() { calls_.clear(); }
  // The hooks are static, so one left set would run inside the next test that uses these members.
  ~BehaviourPassTest() override {
    ScriptedMembers::OnUpdate = nullptr;
    ScriptedMembers::OnRun = nullptr;
  }

  // A unit whose list holds spawners on death.
  lockstep::EntityHandle UnitWith(const std::vector<std::uint8_t>& ids) {
    auto& store = frame_.Entities();
    const lockstep::EntityHandle entity = store.Create();
    Unit& unit = store.AddOrGet<Unit>(entity);
    unit.State = UnitState::Idle;
    unit.Settings = AssetRefUnitSettings{lockstep::AssetId{5}};
    unit.Behaviors = ListOf(ids);
    return entity;
  }
  // With priority 0 and no override, each entry's scheduling priority is its id. In an ascending
  // list the first entry is therefore the most important one.
  lockstep::ListPtr<UnitBehavior> ListOf(const std::vector<std::uint8_t>& ids) {
    const auto list = frame_.Heap().AllocateList<UnitBehavior>(static_cast<std::int32_t>(ids.size()));
    for (const std::uint8_t id : ids) frame_.Heap().ResolveList(list).Add(Make(UnitBehavior::SPAWNONDEATH, id, 0, false));
    return list;
  }
  // The unit's two passes, as lifecycle::Update (past Spawning) and LateUpdate run them.
  void ActiveStatePass(lockstep::EntityHandle entity) {
    // Looks the unit up and builds new passes on each call, so nothing kept during one pass can
    // hide a change from the next.
    Unit& unit = frame_.Entities().Get<Unit>(entity);
    lifecycle::BehaviourPasses<ScriptedMembers> ops(frame_, unit, entity);
    scheduling::UpdateActiveState(unit, ops);
  }
  void StartPass(lockstep::EntityHandle entity) {
    Unit& unit = frame_.Entities().Get<Unit>(entity);
    lifecycle::BehaviourPasses<ScriptedMembers> ops(frame_, unit, entity);
    scheduling::LateUpdate(unit, ops);
  }

  // Static so that hooks without captures can write to it; the constructor empties it for each
  // test.
  static inline std::vector<std::uint8_t> calls_;
};

TEST_F(BehaviourPassTest, AStunRaisedByAnUpdateStopsTheRestOfTheActiveStatePass) {
  ScriptedMembers::OnUpdate = [](Frame& frame, UnitBehavior& b, lockstep::EntityHandle entity) {
    calls_.push_back(b.Id());
    if (b.Id() == 1) lifecycle::SetStunned(frame, frame.Entities().Get<Unit>(entity), entity, true);
  };
  const lockstep::EntityHandle entity = UnitWith({1, 2, 3});
  ActiveStatePass(entity);
  EXPECT_EQ(calls_, (std::vector<std::uint8_t>{1})) << "the stun raised by the first update holds the others";
  // A count of 1 shows that the stun was raised once and that this test's hook did not come round
  // again.
  EXPECT_EQ(frame_.Entities().Get<Unit>(entity).StunCount, 1);

  calls_.clear();
  ActiveStatePass(entity);
  EXPECT_TRUE(calls_.empty()) << "a stunned unit updates none";
}

// Both passes ask first whether the unit is stunned, by its own stun or one up its parent chain.
TEST_F(BehaviourPassTest, AStunOnTheUnitOrUpItsParentChainHoldsBothPasses) {
  ScriptedMembers::OnUpdate = [](Frame&, UnitBehavior& b, lockstep::EntityHandle) { calls_.push_back(b.Id()); };
  ScriptedMembers::OnRun = [](Frame&, UnitBehavior& b, lockstep::EntityHandle) {
    // The offset of 10 separates runs from updates in one list: 2 is an update of behaviour 2, and
    // 12 is a run of it.
    calls_.push_back(static_cast<std::uint8_t>(b.Id() + 10));
    // Failing keeps the unit without a runner, so the weaker behaviour 2 is offered as well.
    return false;
  };
  struct Case {
    const char* name;
    bool ownStun;
    bool grandparentStun;
    bool held;
  };
  for (const Case& c : {Case{"no stun", false, false, false}, Case{"its own stun", true, false, true},
                        Case{"a stun two parents up", false, true, true}}) {
    calls_.clear();
    auto& store = frame_.Entities();
    // The two ancestors hold a behaviour with id 9 but are not passed themselves, so a 9 in the
    // calls would mean that a pass had used the wrong list.
    const lockstep::EntityHandle grandparent = UnitWith({9});
    const lockstep::EntityHandle parent = UnitWith({9});
    const lockstep::EntityHandle entity = UnitWith({1, 2});
    store.AddOrGet<Parent>(entity).ParentEntity = parent;
    store.AddOrGet<Parent>(parent).ParentEntity = grandparent;
    store.Get<Unit>(entity).StunCount = c.ownStun ? 1 : 0;
    // The parent between them has no stun, so the search must not end at the first unstunned
    // ancestor.
    store.Get<Unit>(grandparent).StunCount = c.grandparentStun ? 1 : 0;

    ActiveStatePass(entity);
    StartPass(entity);
    // Nothing is running, so the active-state pass adds only the updates 1 and 2, and the start
    // pass the runs 11 and 12.
    const std::vector<std::uint8_t> expected = c.held ? std::vector<std::uint8_t>{} : std::vector<std::uint8_t>{1, 2, 11, 12};
    EXPECT_EQ(calls_, expected) << c.name;
  }
}

TEST_F(BehaviourPassTest, AListReplacedByARunIsTheListTheStartPassGoesOnWith) {
  // Static so that the hook can use it without a capture, and assigned anew below because each
  // test has its own heap.
  static lockstep::ListPtr<UnitBehavior> replacement;
  replacement = ListOf({5, 6, 7});
  ScriptedMembers::OnRun = [](Frame& frame, UnitBehavior& b, lockstep::EntityHandle entity) {
    calls_.push_back(b.Id());
    if (calls_.size() == 1) {
      // As an upgrade does: the old list goes, a longer one takes its place.
      Unit& unit = frame.Entities().Get<Unit>(entity);
      frame.Heap().Free(unit.Behaviors);
      unit.Behaviors = replacement;
    }
    return false;
  };
  const lockstep::EntityHandle entity = UnitWith({1, 2});
  StartPass(entity);
  // The swap happens while position 0 is on offer, so the pass goes on at position 1 of the new
  // list, which is 6, and skips 5. Reaching 7 at position 2 shows that the count is read again
  // too, as the old list had only two entries.
  EXPECT_EQ(calls_, (std::vector<std::uint8_t>{1, 6, 7})) << "the second and third offers go to the new list";
  EXPECT_EQ(frame_.Entities().Get<Unit>(entity).RunningBehaviourId, 0);
}

// A behaviour that destroys its own caster at once and then creates a unit: the new unit takes the
// caster's place in the store, so the scheduler's Unit& now reaches it. Neither pass may write the
// caster's running state or behaviour onto it.
TEST_F(BehaviourPassTest, ACasterDestroyedByItsOwnBehaviourLeavesTheUnitTakingItsPlaceAlone) {
  static lockstep::EntityHandle summon;
  // The order matters: the caster has to be gone at once, before the new unit is added, or its
  // place would not be free to reuse.
  const auto destroyAndSummon = [](Frame& frame, lockstep::EntityHandle entity) {
    auto& store = frame.Entities();
    store.DestroyInstantly(entity);
    summon = store.Create();
    Unit& unit = store.AddOrGet<Unit>(summon);
    unit.State = UnitState::Spawning;
    unit.Behaviors = frame.Heap().AllocateList<UnitBehavior>(1);
    frame.Heap().ResolveList(unit.Behaviors).Add(Make(UnitBehavior::SPAWNONDEATH, 9, 0, false));
  };
  struct Case {
    const char* name;
    bool activeStatePass;  // else the start pass
    bool inUpdate;         // the caster goes in its behaviour's Update, else in its Run
    bool runResult;
  };
  for (const Case& c : {Case{"start pass, the run succeeds", false, false, true},
                        Case{"active-state pass, in an update", true, true, false},
                        Case{"active-state pass, the running behaviour's run succeeds", true, false, true},
                        Case{"active-state pass, the running behaviour's run fails", true, false, false}}) {
    SCOPED_TRACE(c.name);
    static bool runResult;
    runResult = c.runResult;
    // Clears what the previous case set; its Update hook would otherwise destroy the caster before
    // Run is reached.
    ScriptedMembers::OnUpdate = nullptr;
    ScriptedMembers::OnRun = nullptr;
    const auto destroy = [destroyAndSummon](Frame& frame, UnitBehavior& b, lockstep::EntityHandle entity) {
      // If the pass copied the behaviour back to position 0 of the unit's list, the summon's
      // behaviour would show 4 instead of 9.
      b.SetId(4);  // a change the write-back would carry
      destroyAndSummon(frame, entity);
    };
    if (c.inUpdate) {
      ScriptedMembers::OnUpdate = destroy;
    } else {
      ScriptedMembers::OnRun = [destroy](Frame& frame, UnitBehavior& b, lockstep::EntityHandle entity) {
        destroy(frame, b, entity);
        return runResult;
      };
    }
    auto& store = frame_.Entities();
    const lockstep::EntityHandle caster = UnitWith({1, 2});
    // Kept for its address alone; by the time it is compared, another unit lives there.
    const Unit* place = &store.Get<Unit>(caster);
    if (c.activeStatePass) {
      store.Get<Unit>(caster).State = UnitState::RunningAbility;
      // Makes the second behaviour the runner, since the active-state pass re-runs the running one
      // and the Run hook would otherwise not be reached.
      store.Get<Unit>(caster).RunningBehaviourId = 2;
      ActiveStatePass(caster);
    } else {
      StartPass(caster);
    }

    ASSERT_FALSE(store.Exists(caster));
    ASSERT_EQ(&store.Get<Unit>(summon), place) << "the fixture needs the summon in the caster's place";
    const Unit& unit = store.Get<Unit>(summon);
    EXPECT_EQ(unit.State, UnitState::Spawning);
    EXPECT_EQ(unit.RunningBehaviourId, 0);
    EXPECT_FALSE(unit.IsRunningBehaviourCancelable);
    const auto list = frame_.Heap().ResolveList(unit.Behaviors);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].Id(), 9);
    // Gives the place back, so that the next case starts with no unit left from this one.
    store.DestroyInstantly(summon);
  }
}

}  // namespace
}  // namespace sim

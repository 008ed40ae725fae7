// A polymorph on a tower reads the rules' Tower and TowerBarrack fields, and asks the rules for the
// temporary tower (CreateTower) and the unit's life for each soldier's stun (SetUnitStunned), at
// the points where it does that work. A recorder stands in for both answers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "simulation/combat/Transforms.h"
#include "simulation/rules/GeneratedRecords.h"  // the Tower and TowerBarrack the board is built with
#include "tests/simulation/combat/CombatFixture.h"
#include "tests/support/UnitLifeRequests.h"

namespace sim::testing {
namespace {

using lockstep::EntityHandle;

// Records CreateTower in the life requests' list, answering with `Answer` when it is set.
class TowerRequests : public ListedSystem, public ISignalCreateTower {
 public:
  explicit TowerRequests(UnitLifeRequests& log) : ListedSystem("TowerRequests", lockstep::SystemKind::SignalOnly), log_(log) {}

  // Writes one line per call, so a level 3 tower asked for by player 1 at (3, 4) reads
  // "CreateTower p1 at 3,4 settings 555 level 3". Coordinates are floored to whole numbers, which
  // means two positions within the same unit square give the same text.
  void CreateTower(Frame&, PlayerIndex owner, lockstep::FixedVector3 position, AssetRefTowerSettings settings,
                   std::uint8_t level, EntityHandle* tower) override {
    log_.Raised.push_back("CreateTower " + UnitLifeRequests::Name(owner) + " at " + std::to_string(position.X.FloorToInt()) +
                          "," + std::to_string(position.Y.FloorToInt()) + " settings " + std::to_string(settings.Id.Value) +
                          " level " + std::to_string(level));
    // With no answer set, the caller's handle is left untouched, so whatever it held before the
    // signal is what the polymorph goes on with.
    if (Answer.IsValid()) *tower = Answer;
  }

  EntityHandle Answer = EntityHandle::None;

 private:
  // Borrowed from the life recorder so that both kinds of request land in one sequence. Two
  // separate lists could not show that the soldiers' stuns come before CreateTower.
  UnitLifeRequests& log_;
};

constexpr std::uint64_t PenSettings = 555;

class TowerPolymorphRequestsTest : public CombatTest {
 protected:
  // Recorders() runs while the base is being built, before this class's own members exist. It
  // therefore leaves its pointers in the statics, and they are copied into the instance here,
  // after the members' nullptr initialisers have run.
  TowerPolymorphRequestsTest() : CombatTest(Recorders()) {
    requests_ = life_;
    towers_ = towerRecorder_;
  }

  static std::vector<SystemPtr> Recorders() {
    // The life recorder has to come first: the next line dereferences life_ to give the tower
    // recorder its list.
    std::vector<SystemPtr> systems = WithRecorder({}, life_);
    return WithRecorder(std::move(systems), towerRecorder_, *life_);
  }

  // A tower of player 0 at (3, 4), level 3, on a holder of player 1.
  EntityHandle NewTower(bool onHolder = true) {
    auto& store = frame_.Entities();
    // The tower itself belongs to player 0 and its holder to player 1, so "p1" in a CreateTower
    // line shows that the owner was read from the holder.
    const EntityHandle tower = Creep(Player0, Fx(3), Fx(4));
    store.Get<Unit>(tower).Level = 3;
    if (onHolder) {
      const EntityHandle holder = store.Create();
      store.AddOrGet<Owner>(holder).Player = Player1;
      store.AddOrGet<Tower>(tower).Holder = holder;
    } else {
      // Holder keeps its default, which the polymorph reports as owner "p-1".
      store.AddOrGet<Tower>(tower);
    }
    return tower;
  }

  // Gives the tower a barrack of five soldiers: live, dead, destroyed, without a Unit, live.
  std::vector<EntityHandle> GiveSoldiers(EntityHandle tower) {
    auto& store = frame_.Entities();
    // Just the soldiers at index 0 and 4 should be asked for; each of the others fails for a
    // different reason. All five handles are taken before index 2 is destroyed, so none of them
    // can reuse its slot.
    std::vector<EntityHandle> soldiers = {Creep(Player0, Fx(0), Fx(0)), Creep(Player0, Fx(0), Fx(0)), store.Create(),
                                          store.Create(), Creep(Player0, Fx(0), Fx(0))};
    store.Get<Health>(soldiers[1]).CurrentHealth = lockstep::FixedPoint::Zero();
    store.DestroyInstantly(soldiers[2]);
    // Given health so that the missing Unit is what rules this soldier out, not a lack of life.
    store.AddOrGet<Health>(soldiers[3]).CurrentHealth = Fx(10);
    const auto list = frame_.Heap().AllocateList<EntityHandle>(5);
    for (const EntityHandle soldier : soldiers) frame_.Heap().ResolveList(list).Add(soldier);
    store.AddOrGet<TowerBarrack>(tower).Soldiers = list;
    return soldiers;
  }

  static BuffBehavior_Polymorph Polymorph(bool revert, EntityHandle towerPolymorphed = EntityHandle::None) {
    BuffBehavior_Polymorph self;
    // The local starts with no dependable values, and Run reads WasActived from it, so every field
    // is cleared before the few that matter are set.
    std::memset(static_cast<void*>(&self), 0, sizeof self);
    self.RevertPolymorph = revert;
    self.Duration = Fx(1);
    self.Tower = AssetRefTowerSettings{lockstep::AssetId{PenSettings}};
    self.towerPolymorphed = towerPolymorphed;
    return self;
  }

  // The polymorph's life on the target: its start, updates until it has acted, and its end.
  void Run(BuffBehavior_Polymorph& self, EntityHandle target) {
    Buff buff;
    std::memset(static_cast<void*>(&buff), 0, sizeof buff);
    buff.Target = target;
    Transforms::StartPolymorph(frame_, self, buff);
    // A polymorph that already acted in its start skips the loop; one that never acts stops after
    // 200 updates instead of hanging the test.
    for (int tick = 0; tick < 200 && !self.WasActived; ++tick) Transforms::UpdatePolymorph(frame_, self, buff);
    // A failed ASSERT leaves Run alone, not the test: EndPolymorph is skipped and the calling case
    // still returns its expected list.
    ASSERT_TRUE(self.WasActived);
    Transforms::EndPolymorph(frame_, self, buff);
  }

  static std::string Name(EntityHandle entity) { return UnitLifeRequests::Name(entity); }

  static inline UnitLifeRequests* life_ = nullptr;
  static inline TowerRequests* towerRecorder_ = nullptr;
  UnitLifeRequests* requests_ = nullptr;
  TowerRequests* towers_ = nullptr;
};

// Cases share one frame, and entities made by earlier ones stay on the board. Expected lines are
// therefore built from the handles each case creates, not from fixed entity numbers.
TEST_F(TowerPolymorphRequestsTest, EachStepOfATowerSwapAsksAtItsPoint) {
  struct Case {
    const char* Action;
    // Builds the board and runs the polymorph; returns the requests expected, in order.
    std::function<std::vector<std::string>()> Act;
  };
  auto& store = frame_.Entities();
  // The level is the one NewTower puts on the replaced tower's Unit, so finding 3 here shows it
  // was carried over to the request.
  const std::string pen = " settings " + std::to_string(PenSettings) + " level 3";
  const Case cases[] = {
      {"the swap: the live soldiers' stuns, the temporary tower with the holder's owner, the tower out of play",
       [&] {
         const EntityHandle tower = NewTower();
         const std::vector<EntityHandle> soldiers = GiveSoldiers(tower);
         // The recorder builds nothing itself, so the tower it will answer with has to be on the
         // board beforehand.
         const EntityHandle made = NewTower();
         towers_->Answer = made;
         BuffBehavior_Polymorph self = Polymorph(true);
         Run(self, tower);
         EXPECT_EQ(self.towerPolymorphed, made);
         return std::vector<std::string>{"SetUnitStunned " + Name(soldiers[0]) + " on",
                                         "SetUnitStunned " + Name(soldiers[4]) + " on", "CreateTower p1 at 3,4" + pen,
                                         "DisappearEntity " + Name(tower)};
       }},
      {"unanswered: no temporary tower, the tower stays in play",
       [&] {
         const EntityHandle tower = NewTower();
         BuffBehavior_Polymorph self = Polymorph(true);
         Run(self, tower);
         EXPECT_EQ(self.towerPolymorphed, EntityHandle::None);
         // There is no DisappearEntity line: without a temporary tower to take its place, the
         // original is not taken away.
         return std::vector<std::string>{"CreateTower p1 at 3,4" + pen};
       }},
      {"a tower on no holder asks for a tower of nobody",
       [&] {
         const EntityHandle tower = NewTower(false);
         BuffBehavior_Polymorph self = Polymorph(true);
         Run(self, tower);
         return std::vector<std::string>{"CreateTower p-1 at 3,4" + pen};
       }},
      {"the way back: the first tower's soldiers are released and it comes back",
       [&] {
         const EntityHandle first = NewTower();
         const std::vector<EntityHandle> soldiers = GiveSoldiers(first);
         // This tower has no barrack, so the stun releases expected below can come only from the
         // first tower's soldiers.
         const EntityHandle temporary = NewTower();
         // Passing false with the first tower already stored sets up the return leg, and the
         // polymorph then runs on the temporary tower.
         BuffBehavior_Polymorph self = Polymorph(false, first);
         Run(self, temporary);
         EXPECT_TRUE(store.Has<TimeToLive>(temporary)) << "the temporary tower expires";
         return std::vector<std::string>{"SetUnitStunned " + Name(soldiers[0]) + " off",
                                         "SetUnitStunned " + Name(soldiers[4]) + " off", "ReappearEntity " + Name(first)};
       }},
      {"a unit is no tower: it is stunned itself and no tower is asked for",
       [&] {
         const EntityHandle unit = Creep(Player0, Fx(3), Fx(4));
         BuffBehavior_Polymorph self = Polymorph(true);
         Run(self, unit);
         // Run also ends the polymorph, yet no matching "off" is expected from this buff.
         return std::vector<std::string>{"SetUnitStunned " + Name(unit) + " on"};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Action);
    requests_->Raised.clear();
    // The swap case leaves its tower here; without the reset the unanswered case would receive it.
    towers_->Answer = EntityHandle::None;
    // Act has to finish before the comparison, since it both raises the requests and learns the
    // handles named in the expected lines.
    const std::vector<std::string> expected = c.Act();
    EXPECT_EQ(requests_->Raised, expected);
  }
}

}  // namespace
}  // namespace sim::testing

// What a unit's death and escape owe the players reaches the rules as requests the life cycle
// raises (answered by the rules' GameplaySystem in a match): the reward once spent, the lives an
// escape costs, a kill-to-win unit's death. Each is raised at its point in the unit's answer, with
// what the unit held there; nothing of the rules is linked here.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "simulation/core/FrameSignals.h"
#include "tests/simulation/combat/CombatFixture.h"
#include "tests/support/LayerSystems.h"
#include "tests/support/UnitLifeRequests.h"

namespace sim::testing {
namespace {

using lockstep::EntityHandle;

// Records the players' requests as text, and runs the case's check as each is raised.
class PlayerRequests : public ListedSystem,
                       public RequestLog,
                       public ISignalPayUnitGoldReward,
                       public ISignalApplyLivesPenalty,
                       public ISignalKilledKillToWinUnit {
 public:
  PlayerRequests() : ListedSystem("PlayerRequests", lockstep::SystemKind::SignalOnly) {}

  void PayUnitGoldReward(Frame& f, PlayerIndex unitOwner, std::int32_t reward) override {
    Record(f, "PayUnitGoldReward " + UnitLifeRequests::Name(unitOwner) + " " + std::to_string(reward));
  }
  void ApplyLivesPenalty(Frame& f, EntityHandle attacker, PlayerIndex defender, std::int32_t penalty) override {
    Record(f, "ApplyLivesPenalty " + UnitLifeRequests::Name(attacker) + " " + UnitLifeRequests::Name(defender) + " " +
                  std::to_string(penalty));
  }
  void KilledKillToWinUnit(Frame& f, PlayerIndex player, lockstep::FrameBool hasPosition,
                           lockstep::FixedVector2 position) override {
    Record(f, "KilledKillToWinUnit " + UnitLifeRequests::Name(player) +
                  (hasPosition ? " at " + std::to_string(position.X.FloorToInt()) + "," + std::to_string(position.Y.FloorToInt())
                               : std::string(" nowhere")));
  }
};

class PlayerRequestsTest : public CombatTest {
 protected:
  PlayerRequestsTest() : CombatTest(WithRecorder(LayerSystems(), recorder_)) { requests_ = recorder_; }

  static inline PlayerRequests* recorder_ = nullptr;
  PlayerRequests* requests_ = nullptr;
};

// Each request checks, as it is raised, where it stands in the unit's answer: the reward is spent
// first; a kill-to-win unit counts once played dying or destroyed; the lives follow the unit's own
// answer to its escape and come before its fade-out.
TEST_F(PlayerRequestsTest, DeathAndEscapeRaiseWhatTheUnitOwesAtTheirPoint) {
  struct Case {
    const char* Action;
    bool Escapes;  // OnPathCompleted; else OnDeath
    std::uint16_t Reward;
    std::int32_t Penalty;
    bool KillToWin;
    bool Placed;  // a VeyTransform at (7, 8)
    bool PreventDestroy;
    std::vector<std::string> Requests;  // "#u" stands for the unit
  };
  const Case cases[] = {
      {"a killed unit pays its reward, its owner named", false, 10, 3, false, true, false, {"PayUnitGoldReward p0 10"}},
      {"a killed unit without reward pays nothing", false, 0, 3, false, true, false, {}},
      {"a killed kill-to-win unit counts for the opponent, at its position", false, 4, 1, true, true, false,
       {"PayUnitGoldReward p0 4", "KilledKillToWinUnit p1 at 7,8"}},
      {"a kill-to-win unit without a transform has no position", false, 0, 1, true, false, false,
       {"KilledKillToWinUnit p1 nowhere"}},
      {"a kill-to-win unit kept by PreventDestroy is no kill", false, 4, 1, true, true, true, {"PayUnitGoldReward p0 4"}},
      {"an escaped unit pays its reward, then costs the defender its penalty", true, 5, 3, false, true, false,
       {"PayUnitGoldReward p0 5", "ApplyLivesPenalty #u p1 3"}},
      {"an escape without reward or penalty still asks for the penalty, of none", true, 0, 0, false, true, false,
       {"ApplyLivesPenalty #u p1 0"}},
  };
  auto& store = frame_.Entities();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Action);
    const EntityHandle unit = Creep(Player0, Fx(7), Fx(8));
    if (!c.Placed) store.Remove<VeyTransform>(unit);
    Unit& own = store.Get<Unit>(unit);
    own.GoldReward = c.Reward;
    own.LivesPenalty = c.Penalty;
    own.PreventDestroy = c.PreventDestroy;
    if (c.KillToWin) own.Flags = EUnitFlags::KillToWin;
    store.AddOrGet<WaveCreep>(unit);
    requests_->Raised.clear();
    requests_->AtRequest = [&](Frame& f, const std::string& request) {
      if (request.starts_with("PayUnitGoldReward")) {
        EXPECT_EQ(f.Entities().Get<Unit>(unit).GoldReward, 0) << "spent first";
      }
      if (request.starts_with("KilledKillToWinUnit")) {
        EXPECT_TRUE(f.Entities().IsDestroyPending(unit)) << "once played dying or destroyed";
      }
      if (request.starts_with("ApplyLivesPenalty")) {
        EXPECT_TRUE(f.Entities().Get<Unit>(unit).ImmuneToModifiers) << "after the unit's own answer";
        EXPECT_FALSE(f.Entities().Has<Despawn>(unit)) << "before the fade-out";
        EXPECT_TRUE(f.Entities().Has<WaveCreep>(unit));
      }
    };
    if (c.Escapes) {
      frame_.Signals().OnPathCompleted(unit);
    } else {
      frame_.Signals().OnDeath(unit, EntityHandle::None);
    }
    std::vector<std::string> expected = c.Requests;
    for (std::string& request : expected) {
      if (const auto at = request.find("#u"); at != std::string::npos) request.replace(at, 2, UnitLifeRequests::Name(unit));
    }
    EXPECT_EQ(requests_->Raised, expected);
    requests_->AtRequest = nullptr;
    if (store.Exists(unit)) store.DestroyInstantly(unit);
  }
}

}  // namespace
}  // namespace sim::testing

// A polymorph that hits a tower: the sample's hex power, cast by player 1, turns player 0's garrison
// (a barrack) into a sheep pen for a while and back, on the sample board.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulation/core/Extensions.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/rules/Powers.h"
#include "simulation/rules/TowerHolderSystemSignalsOnly.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

using authoring::AssetIdOfName;

AssetRefTowerSettings TowerNamed(const char* name) { return AssetRefTowerSettings{AssetIdOfName(name)}; }

// Player 0's garrison on its first holder, in a long wave countdown.
class HexMatch : public RulesMatch {
 public:
  HexMatch() {
    std::string error;
    EXPECT_TRUE(UseContentBoard(&error)) << error;
    SetStateDuration(EGameplayState::WaveCountdown, Seconds(10000));
  }

  void Begin() {
    RuntimePlayer deck = EmptyData();
    TowerCardInfo card{};
    card.Level = 3;
    card.Settings = TowerNamed("towers/garrison");
    deck.Towers.push_back(card);
    StartReadyMatch(deck, deck);
    ASSERT_GT(StepUntilState(EGameplayState::WaveCountdown), 0) << LogText();
    F().Entities().ForEach<TowerHolder>([&](EntityHandle entity, TowerHolder&) {
      if (!holder_.IsValid() && EntityExtensions::Owner(entity, F()) == P0) holder_ = entity;
    });
    ASSERT_TRUE(holder_.IsValid());
    PlayerOf(0)->Gold = 1000;
    TowerHolderSystemSignalsOnly::TryBuyingTower(F(), P0, holder_, TowerNamed("towers/garrison"));
    garrison_ = F().Entities().Get<TowerHolder>(holder_).Tower;
    ASSERT_TRUE(F().Entities().Exists(garrison_)) << LogText();
    ASSERT_EQ(Soldiers().size(), 3u);
    // Built, and its soldiers at their posts.
    Step(180);
    ASSERT_TRUE(InPlay(garrison_));
  }

  // Player 1 casts the hex onto the garrison.
  void Hex() {
    const auto* hex = Assets().Get<PowerSettings>(AssetIdOfName("powers/hex"));
    ASSERT_NE(hex, nullptr);
    PowerSettingsExtensions::CreatePower(F(), *hex, P1, F().Entities().Get<VeyTransform>(garrison_).Position, 1);
  }

  std::vector<EntityHandle> Soldiers() {
    std::vector<EntityHandle> soldiers;
    lockstep::FrameList<EntityHandle> list;
    if (!F().Heap().TryResolve(F().Entities().Get<TowerBarrack>(garrison_).Soldiers, list)) return soldiers;
    for (std::int32_t i = 0; i < list.Count(); ++i) soldiers.push_back(list[i]);
    return soldiers;
  }
  bool SoldiersStunned() {
    for (const EntityHandle soldier : Soldiers()) {
      if (!Unit::IsStunned(F(), soldier)) return false;
    }
    return true;
  }
  // The live tower made from the sheep pen's settings.
  EntityHandle Pen() {
    EntityHandle found = EntityHandle::None;
    const lockstep::AssetId pen = AssetIdOfName("towers/sheep-pen");
    F().Entities().ForEach<::sim::Tower>([&](EntityHandle entity, ::sim::Tower& tower) {
      if (tower.TowerSettings.Id == pen && !F().Entities().IsDestroyPending(entity)) found = entity;
    });
    return found;
  }
  bool InPlay(EntityHandle tower) {
    return F().Entities().Exists(tower) && !Unit::IsStunned(F(), tower) && !F().Entities().Get<Target>(tower).IsDisabled;
  }

  EntityHandle holder_ = EntityHandle::None;
  EntityHandle garrison_ = EntityHandle::None;
};

class TowerPolymorphTest : public ::testing::Test, public HexMatch {};

// The whole swap and its way back, tick by tick from the cast: the soldiers are stunned on the hex's
// first update, the pen takes the garrison's place half a second later with the holder's owner,
// the garrison's level and its locks; four seconds on (the hex's revert duration) plus the pen's
// own half second it is given 0.01 s to live and hands the locks back, and on the next tick the
// garrison and its soldiers are in play again. Each swap raises its EventOnChangeTower.
TEST_F(TowerPolymorphTest, TheHexSwapsTheGarrisonForAPenAndBack) {
  Begin();
  auto& store = F().Entities();
  const int cast = Tick();
  Hex();
  struct Seen {
    int Stunned = -1, Swapped = -1, PenExpires = -1, Back = -1, Released = -1;
  } seen;
  EntityHandle pen = EntityHandle::None;
  std::uint8_t lockAtSwap = 0;
  while (Tick() - cast < 600 && seen.Released < 0) {
    if (seen.Stunned >= 0 && seen.Swapped < 0 && !store.Has<ModifierLock>(garrison_)) {
      // Locks put on the garrison while the hex works go with it to the pen.
      ModifierLock& lock = store.AddOrGet<ModifierLock>(garrison_);
      lock.RemainingTicks = 200;
      lock.PlayerModifierLocked = P1;
      store.AddOrGet<TargetLock>(garrison_).RemainingTicks = 200;
    }
    if (seen.Swapped >= 0 && Tick() - cast == 250) {
      // And those put on the pen go back with the garrison (a lock lasts at most 255 ticks, less
      // than the pen stands).
      ModifierLock& lock = store.AddOrGet<ModifierLock>(pen);
      lock.RemainingTicks = 100;
      lock.PlayerModifierLocked = P1;
      store.AddOrGet<TargetLock>(pen).RemainingTicks = 100;
    }
    Step();
    const int t = Tick() - cast;
    if (seen.Stunned < 0 && SoldiersStunned()) seen.Stunned = t;
    if (seen.Swapped < 0 && Pen().IsValid()) {
      seen.Swapped = t;
      pen = Pen();
      ASSERT_TRUE(store.Has<ModifierLock>(pen)) << "the modifier lock moved";
      lockAtSwap = store.Get<ModifierLock>(pen).RemainingTicks;
      EXPECT_EQ(store.Get<ModifierLock>(pen).PlayerModifierLocked, P1);
      EXPECT_TRUE(store.Has<TargetLock>(pen)) << "the target lock moved";
      EXPECT_FALSE(store.Has<ModifierLock>(garrison_));
      EXPECT_FALSE(store.Has<TargetLock>(garrison_));
      EXPECT_EQ(EntityExtensions::Owner(pen, F()), P0) << "the holder's owner";
      EXPECT_EQ(store.Get<Unit>(pen).Level, 3) << "the garrison's level";
      EXPECT_EQ(store.Get<VeyTransform>(pen).Position, store.Get<VeyTransform>(garrison_).Position);
      EXPECT_FALSE(InPlay(garrison_)) << "the garrison is out of play";
      EXPECT_TRUE(store.Get<Health>(garrison_).IsInvulnerable());
    }
    if (seen.PenExpires < 0 && pen.IsValid() && store.Exists(pen) && store.Has<TimeToLive>(pen)) {
      seen.PenExpires = t;
      EXPECT_EQ(store.Get<TimeToLive>(pen).TargetTime, FixedPoint::FromRaw(655)) << "0.01 s";
      ASSERT_TRUE(store.Has<ModifierLock>(garrison_)) << "the locks went back";
      EXPECT_EQ(store.Get<ModifierLock>(garrison_).RemainingTicks, 45);
      EXPECT_EQ(store.Get<ModifierLock>(garrison_).PlayerModifierLocked, P1);
      EXPECT_TRUE(store.Has<TargetLock>(garrison_));
      EXPECT_FALSE(store.Has<ModifierLock>(pen));
      EXPECT_FALSE(store.Has<TargetLock>(pen));
    }
    if (seen.Back < 0 && seen.Swapped >= 0 && InPlay(garrison_)) seen.Back = t;
    if (seen.Back >= 0 && seen.Released < 0 && !SoldiersStunned()) seen.Released = t;
  }
  EXPECT_EQ(seen.Stunned, 2);
  EXPECT_EQ(seen.Swapped, 33);
  EXPECT_EQ(lockAtSwap, 169);
  EXPECT_EQ(seen.PenExpires, 305);
  EXPECT_EQ(seen.Back, 306);
  EXPECT_EQ(seen.Released, 306) << "the soldiers come back with their tower";
  EXPECT_FALSE(store.Exists(pen)) << "the pen is gone";
  for (const EntityHandle soldier : Soldiers()) EXPECT_EQ(store.Get<Unit>(soldier).StunCount, 0);

  const std::vector<RecordedEvent> changes = RecordedOf<EventOnChangeTower>();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].As<EventOnChangeTower>().OldTower, garrison_);
  EXPECT_EQ(changes[0].As<EventOnChangeTower>().NewTower, pen);
  EXPECT_EQ(changes[0].Tick - cast, seen.Swapped);
  EXPECT_EQ(changes[1].As<EventOnChangeTower>().OldTower, pen);
  EXPECT_EQ(changes[1].As<EventOnChangeTower>().NewTower, garrison_);
  EXPECT_EQ(changes[1].Tick - cast, seen.Back);
}

}  // namespace
}  // namespace sim::rulestest

// The holder behaviour: the shared choice of holders, blocking and buying back, the draw anew after
// a reset, and the bounds of the draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "simulation/units/ConfigurationValue.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

// A match in its first wave countdown; each player gets the holders a case asks for.
class HolderModifierMatch : public RulesMatch {
 public:
  // The long countdown leaves room for the few steps a test takes without a change of state.
  HolderModifierMatch() { SetStateDuration(EGameplayState::WaveCountdown, Seconds(600)); }

  // The holders are added once the countdown is reached. A count of 0 leaves that player without
  // any from this fixture.
  bool Begin(int holders0, int holders1) {
    StartReadyMatch();
    if (StepUntilState(EGameplayState::WaveCountdown) < 0) {
      ADD_FAILURE() << "never reached the countdown\n" << LogText();
      return false;
    }
    AddHolders(0, holders0);
    AddHolders(1, holders1);
    return true;
  }
  void AddHolders(int player, int count) {
    auto& store = F().Entities();
    for (int i = 0; i < count; ++i) {
      const EntityHandle holder = store.Create();
      store.AddOrGet<Owner>(holder).Player = Pl(player);
      store.AddOrGet<Unit>(holder).UnitType = EUnitType::Holder;
      // Indices start at 0 for each player, so one shared index names a holder on both sides. As
      // Begin adds a player's holders in one go, the index also equals the position in holders_,
      // which lets tests compare Blocked with Affected. The cast limits a player to 256 distinct
      // indices.
      store.AddOrGet<TowerHolder>(holder).HolderIndex = static_cast<std::uint8_t>(i);
      holders_[player].push_back(holder);
    }
  }
  const std::vector<EntityHandle>& Holders(int player) const { return holders_[player]; }

  EntityHandle OwnerEntity(int player) {
    const EntityHandle entity = F().Entities().Create();
    // A negative player leaves the entity without an Owner component.
    if (player >= 0) F().Entities().AddOrGet<Owner>(entity).Player = Pl(player);
    return entity;
  }

  // A behaviour set up as a stage randomizer: configured first, then initialised.
  WaveModifierBehavior Randomizer(int player, EModifyHolderType type, std::int64_t amount, std::int16_t cost = 30) {
    WaveModifierBehavior behavior;
    std::memset(static_cast<void*>(&behavior), 0, sizeof behavior);
    // The type is set directly because the configuration below carries just the amount and the
    // cost. It has to be in place before Initialize, where a Disable type already blocks holders.
    behavior.ModifyHolder()->ModificationType = type;
    const EntityHandle entity = OwnerEntity(player);
    behavior.Configure(F(), entity, Tree({Fixed("amount", {FixedPoint::FromInt(amount)}), Ints("cost", {cost})}), 0);
    behavior.Initialize(F(), entity, Pl(player));
    // Callers may drop the returned behaviour: the blocking itself is stored on the holders in the
    // match.
    return behavior;
  }

  // The positions in the player's holder list of its blocked holders.
  std::vector<int> Blocked(int player) {
    // Positions come out in ascending order, so results can be compared without sorting.
    std::vector<int> blocked;
    for (std::size_t i = 0; i < holders_[player].size(); ++i) {
      if (F().Entities().Get<TowerHolder>(holders_[player][i]).IsBlocked) blocked.push_back(static_cast<int>(i));
    }
    return blocked;
  }
  std::vector<std::int32_t> Affected() {
    std::vector<std::int32_t> indices;
    lockstep::FrameList<std::int32_t> list;
    // No shared choice and an empty one both give an empty result. Tests that must tell them apart
    // look at the handle.
    if (!F().Heap().TryResolve(G()->AffectedHolders, list)) return indices;
    for (std::int32_t i = 0; i < list.Count(); ++i) indices.push_back(list[i]);
    return indices;
  }

 private:
  std::vector<EntityHandle> holders_[2];
};

TEST(ModifyHolder, TwoDisableRandomizersBlockTheSameIndicesOfBothPlayers) {
  HolderModifierMatch m;
  ASSERT_TRUE(m.Begin(4, 4));
  (void)m.Randomizer(0, EModifyHolderType::Disable, 2);
  // Taken after the first randomizer has made its choice, so that the count covers the second one
  // alone.
  const auto rng = m.F().Globals().RngSession;
  (void)m.Randomizer(1, EModifyHolderType::Disable, 2);
  EXPECT_EQ(DrawsSince(rng, m.F().Globals().RngSession), 0) << "the second reuses the first one's choice";

  const auto blocked = m.Blocked(0);
  ASSERT_EQ(blocked.size(), 2u);
  EXPECT_EQ(m.Blocked(1), blocked);
  auto affected = m.Affected();
  // The shared list need not be in ascending order, whereas Blocked is.
  std::sort(affected.begin(), affected.end());
  EXPECT_EQ(std::vector<int>(affected.begin(), affected.end()), blocked);
  for (int player = 0; player < 2; ++player) {
    for (std::size_t i = 0; i < 4; ++i) {
      const EntityHandle holder = m.Holders(player)[i];
      const bool isBlocked = std::find(blocked.begin(), blocked.end(), static_cast<int>(i)) != blocked.end();
      // 30 is the default cost of Randomizer. A holder that was not chosen keeps cost 0 and its
      // plain unit type.
      EXPECT_EQ(m.F().Entities().Get<TowerHolder>(holder).UnblockCost, isBlocked ? 30 : 0);
      EXPECT_EQ(m.F().Entities().Get<Unit>(holder).UnitType,
                isBlocked ? EUnitType::UnlockableHolder : EUnitType::Holder);
    }
  }
}

TEST(ModifyHolder, BuyingBackUnblocksForTheDisableTypeOnly) {
  HolderModifierMatch m;
  ASSERT_TRUE(m.Begin(3, 0));
  WaveModifierBehavior disable = m.Randomizer(0, EModifyHolderType::Disable, 2);
  // A second behaviour for the same player, of a type that does not block. The two blocked holders
  // must still be the same number afterwards.
  WaveModifierBehavior buff = m.Randomizer(0, EModifyHolderType::Buff, 1);
  const auto blocked = m.Blocked(0);
  ASSERT_EQ(blocked.size(), 2u);
  const EntityHandle first = m.Holders(0)[static_cast<std::size_t>(blocked[0])];
  const EntityHandle second = m.Holders(0)[static_cast<std::size_t>(blocked[1])];

  // The Buff behaviour has to go first: once the Disable behaviour has freed the holder, this call
  // could no longer show that it leaves the block in place.
  buff.OnHolderBought(m.F(), first, Pl(0));
  EXPECT_TRUE(m.F().Entities().Get<TowerHolder>(first).IsBlocked);
  disable.OnHolderBought(m.F(), first, Pl(0));
  EXPECT_FALSE(m.F().Entities().Get<TowerHolder>(first).IsBlocked);
  EXPECT_EQ(m.F().Entities().Get<TowerHolder>(first).UnblockCost, 0);
  // Buying one holder back leaves the other one blocked.
  EXPECT_TRUE(m.F().Entities().Get<TowerHolder>(second).IsBlocked);
}

TEST(ModifyHolder, ABuffRandomizerKeepsItsHoldersUntilAResetThenDrawsAnew) {
  HolderModifierMatch m;
  ASSERT_TRUE(m.Begin(4, 4));
  WaveModifierBehavior buff = m.Randomizer(0, EModifyHolderType::Buff, 1);
  // Run is given the entity the behaviour was initialised with, which it keeps as its Source.
  const EntityHandle entity = buff.TryModifyHolder()->Source;
  EXPECT_TRUE(m.Affected().empty()) << "a Buff type chooses at its first run";

  buff.Run(m.F(), entity, Pl(0), 1, 0);
  ASSERT_EQ(m.Affected().size(), 1u);
  const auto rng = m.F().Globals().RngSession;
  // A repeated run without a reset finds the choice already made and takes no draw.
  buff.Run(m.F(), entity, Pl(0), 1, 0);
  EXPECT_EQ(DrawsSince(rng, m.F().Globals().RngSession), 0);
  EXPECT_TRUE(m.Blocked(0).empty());

  for (int wave = 0; wave < 3; ++wave) {
    // The reset drops the shared choice, shown by the handle going to 0, so the next Run has to
    // choose again. Repeating this for three waves shows that it does not work just once.
    buff.OnReset(m.F());
    EXPECT_EQ(m.G()->AffectedHolders.Handle, 0u);
    const auto before = m.F().Globals().RngSession;
    buff.Run(m.F(), entity, Pl(0), 1, 0);
    // One holder is asked for, so one draw is expected. The new index may equal the old one, hence
    // the test checks its range and not that it changed.
    EXPECT_EQ(DrawsSince(before, m.F().Globals().RngSession), 1);
    ASSERT_EQ(m.Affected().size(), 1u);
    EXPECT_LT(m.Affected()[0], 4);
  }
}

TEST(ModifyHolder, TheDrawStaysWithinTheHoldersThereAre) {
  struct Case {
    const char* Name;
    int Holders0;
    int Holders1;
    std::int64_t Amount;
    int OwnerPlayer;  // -1: an entity without Owner, as a wave modifier's
    std::vector<int> Blocked0;
    std::vector<int> Blocked1;  // after a second Disable behaviour of player 1
  };
  // The amount is cut to the holders of the choosing player: 6 asked of 4 gives all four. The
  // other player then takes the same indices as far as it has them: of 0 to 3, a player with two
  // holders gets 0 and 1 blocked. Expected lists are possible because these cases take all holders
  // or none, so chance plays no part.
  const Case cases[] = {
      {"more holders asked than there are", 4, 4, 6, 0, {0, 1, 2, 3}, {0, 1, 2, 3}},
      {"the player has no holders", 0, 2, 1, 0, {}, {}},
      {"none asked", 3, 3, 0, 0, {}, {}},
      {"the other player has fewer holders", 4, 2, 4, 0, {0, 1, 2, 3}, {0, 1}},
      {"a behaviour whose entity has no Owner", 2, 2, 2, -1, {0, 1}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    HolderModifierMatch m;
    ASSERT_TRUE(m.Begin(c.Holders0, c.Holders1));
    WaveModifierBehavior behavior;
    std::memset(static_cast<void*>(&behavior), 0, sizeof behavior);
    behavior.ModifyHolder()->ModificationType = EModifyHolderType::Disable;
    // Set directly, as this behaviour is initialised without a Configure call.
    behavior.ModifyHolder()->HoldersAmount = static_cast<std::int32_t>(c.Amount);
    const EntityHandle entity = m.OwnerEntity(c.OwnerPlayer);
    const auto rng = m.F().Globals().RngSession;

    behavior.Initialize(m.F(), entity, Pl(0));

    // The player comes from the argument of Initialize, so it is right even for the entity without
    // an Owner.
    EXPECT_EQ(behavior.TryModifyHolder()->Player, Pl(0));
    EXPECT_EQ(m.Blocked(0), c.Blocked0);
    // A player without holders must neither use up a draw nor leave a choice behind, or the other
    // player would inherit an empty one.
    if (c.Holders0 == 0) {
      EXPECT_EQ(DrawsSince(rng, m.F().Globals().RngSession), 0);
      EXPECT_EQ(m.G()->AffectedHolders.Handle, 0u) << "no choice is shared";
    }
    (void)m.Randomizer(1, EModifyHolderType::Disable, c.Amount);
    if (c.Holders0 == 0) {
      // Player 1 now makes the choice itself, one of its two holders. Which one is up to the draw,
      // so the number is checked and the Blocked1 column is not used.
      EXPECT_EQ(m.Blocked(1).size(), std::min<std::size_t>(static_cast<std::size_t>(c.Amount), 2u))
          << "the first behaviour with holders chooses";
    } else {
      EXPECT_EQ(m.Blocked(1), c.Blocked1);
    }
  }
}

TEST(ModifyHolder, DeinitializeFreesTheSharedChoiceAndTheHolderList) {
  HolderModifierMatch m;
  ASSERT_TRUE(m.Begin(3, 3));
  WaveModifierBehavior behavior = m.Randomizer(0, EModifyHolderType::Disable, 1);
  // Both references are copied beforehand, because Deinitialize sets the stored ones to 0. The
  // copies show whether the lists were really freed and not just forgotten.
  const auto holders = behavior.TryModifyHolder()->HoldersInStage;
  const auto affected = m.G()->AffectedHolders;
  // Without a choice to begin with, the checks below would pass without showing anything.
  ASSERT_NE(affected.Handle, 0u);

  behavior.Deinitialize(m.F(), behavior.TryModifyHolder()->Source, Pl(0));

  lockstep::FrameList<EntityHandle> holderList;
  lockstep::FrameList<std::int32_t> affectedList;
  EXPECT_EQ(behavior.TryModifyHolder()->HoldersInStage.Handle, 0u);
  EXPECT_EQ(m.G()->AffectedHolders.Handle, 0u);
  EXPECT_FALSE(m.F().Heap().TryResolve(holders, holderList));
  EXPECT_FALSE(m.F().Heap().TryResolve(affected, affectedList));
}

TEST(ModifyHolder, TwoRunsOfTheSameMatchAgree) {
  std::uint64_t checksums[2] = {};
  std::vector<int> blocked[2];
  // Each run builds its own match and makes the same calls in the same order, so both must end
  // alike.
  for (int run = 0; run < 2; ++run) {
    HolderModifierMatch m;
    ASSERT_TRUE(m.Begin(5, 5));
    (void)m.Randomizer(0, EModifyHolderType::Disable, 3);
    WaveModifierBehavior buff = m.Randomizer(1, EModifyHolderType::Buff, 2);
    // The reset comes before Run so that the Buff behaviour makes a draw of its own, which brings
    // a second choice into the compared state.
    buff.OnReset(m.F());
    buff.Run(m.F(), buff.TryModifyHolder()->Source, Pl(1), 1, 0);
    m.Step(10);
    blocked[run] = m.Blocked(0);
    checksums[run] = m.F().Checksum();
  }
  // The blocked holders are compared besides the checksum, so a failure also tells whether the
  // choice itself differed.
  EXPECT_EQ(blocked[0], blocked[1]);
  EXPECT_EQ(checksums[0], checksums[1]);
}

}  // namespace
}  // namespace sim::rulestest

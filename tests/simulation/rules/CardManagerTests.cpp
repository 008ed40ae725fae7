// The card hands: their set-up, cooldowns, percentage changes, casts and refusals, and the
// mercenary powers of the coin-farm event.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/lockstep/BitStream.h"
#include "simulation/core/Commands.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/match/GeneratedPrototypes.h"
#include "simulation/rules/DailyMissionsSystem.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/units/ConfigurationSettings.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {


// The ids are plain offsets from a base, so PowerBase + i names card i, while 10 and 20 are added
// for assets that a single test registers. The powers lead to a unit through a chain of
// references: a PowerSettings names Statue, a UnitSettings, and that in turn names StatueBody, the
// prototype holding the components.
constexpr std::uint64_t PowerBase = 0x7E57000000C00000ull;      // the deck's power cards 0..3
constexpr std::uint64_t MercenaryBase = 0x7E57000000C00100ull;  // mercenary powers
constexpr std::uint64_t ConfigurationBase = 0x7E57000000C00200ull;
constexpr std::uint64_t StatueBody = 0x7E57000000C00300ull;     // the prototype of the powers' unit
constexpr std::uint64_t Statue = 0x7E57000000C00301ull;         // the powers' unit: it never moves
// CoinFarm lists this id as its second mercenary entry. The entry still takes a place in the hand,
// which makes index 1 an invalid power and index 2 the first one out of range.
constexpr std::uint64_t Missing = 0x7E57000000C00FFFull;        // names no asset

// Player 0's side has negative y and player 1's has positive y. Mercenary powers are registered
// for the enemy side, so player 0 casts its deck powers at OwnHalf0 but its mercenary power at
// OwnHalf1.
const FixedVector2 OwnHalf0{FixedPoint::FromInt(1), FixedPoint::FromInt(-2)};
const FixedVector2 OwnHalf1{FixedPoint::FromInt(1), FixedPoint::FromInt(2)};
// The ratio is rounded down, so 60 of these add up to slightly less than one second. A cooldown of
// 4 seconds therefore still has a sliver left after 240 ticks and needs one more to reach 0.
const FixedPoint Dt = FixedPoint::FromRatio(1, 60);

FixedVector2 At(std::int64_t x, std::int64_t y) { return {FixedPoint::FromInt(x), FixedPoint::FromInt(y)}; }


PowerCardInfo Card(std::uint64_t id, std::uint8_t level) {
  // Value-initialised, so whatever is not set here is zero. An untouched PowerCardInfo is also
  // what the refusal table uses as an empty deck slot.
  PowerCardInfo card{};
  card.Level = level;
  card.Settings = AssetRefPowerSettings{lockstep::AssetId{id}};
  return card;
}

// A match on the sample board whose decks hold powers of 10, 6 and 4 seconds (and an 8-second one
// beside them) that each put a unit that stays where it lands. The first wave countdown lasts long enough
// to play in.
class CardMatch : public RulesMatch {
 public:
  // Without the board the stage has no grid.
  explicit CardMatch(bool board = true) {
    // A failure to load the board is reported with EXPECT because the ASSERT macros return from
    // the function, which a constructor does not allow. The test then carries on with the failure
    // recorded.
    std::string error;
    if (board) {
      EXPECT_TRUE(UseContentBoard(&error)) << error;
    }
    // The cap is in percent: at 90 a power's multiplier cannot be pushed below 1 - 0.9 = 0.1. A
    // test that wants another cap overwrites this before Begin.
    Gameplay().MaxSpellCooldownReduction = FixedPoint::FromInt(90);
    // The longest waits in these tests are about ten seconds, so with 600 the countdown cannot run
    // out and change the state in the middle of one.
    SetStateDuration(EGameplayState::WaveCountdown, Seconds(600));
    auto& body = AddAsset<EntityPrototypeAsset>(StatueBody);
    body.Components.push_back(std::make_unique<VeyTransform_Prototype>());
    body.Components.push_back(std::make_unique<Unit_Prototype>());
    body.Components.push_back(std::make_unique<Health_Prototype>());
    // The components are added in an order that is easy to read, then put in component type id
    // order before the prototype is used.
    SortByComponentTypeId(body.Components);
    auto& statue = AddAsset<UnitSettings>(Statue);
    statue.Prefab = lockstep::EntityPrototypeRef{StatueBody};
    statue.UnitType = EUnitType::Unit;
    statue.HasHealth = true;
    statue.Health.BaseHealth = FixedPoint::FromInt(10);
    // Slot i of a deck gets the cooldown at i: Deck uses the first three, so hands start with 10,
    // 6 and 4 seconds. The expected times in the tests are these numbers, and changing one means
    // changing them too.
    const std::int64_t cooldowns[] = {10, 6, 4, 8};
    for (std::uint64_t i = 0; i < 4; ++i) AddPower(PowerBase + i, Seconds(cooldowns[i]));
  }

  // Returns the registered asset itself, so a caller can still attach a Configuration to it, as
  // CoinFarm does. That has to happen before the hands are built, since their entries take level,
  // cost and cooldown from it.
  PowerSettings& AddPower(std::uint64_t id, FixedPoint cooldown, TargetPlayerSide side = TargetPlayerSide::LocalPlayer) {
    auto& power = AddAsset<PowerSettings>(id);
    power.Cooldown = cooldown;
    power.TargetPlayerSide = side;
    // The tag names the behaviour and the member of the same name carries its data, so the two
    // lines have to change together.
    power.Behavior.Tag = "SPAWN_UNIT";
    power.Behavior.Spawn_Unit.UnitSettings = AssetRefUnitSettings{lockstep::AssetId{Statue}};
    return power;
  }
  ConfigurationSettings& AddConfiguration(std::uint64_t id, std::vector<ConfigurationValue> values) {
    auto& configuration = AddAsset<ConfigurationSettings>(id);
    configuration.Value.Dict.Values = std::move(values);
    return configuration;
  }
  // The coin-farm event with a mercenary power that may only be dropped on the opponent's half
  // (costing 10 gold at every level unless its configuration says otherwise), followed by an
  // entry that names no power.
  PowerSettings& CoinFarm(FixedPoint cooldown = Seconds(5), std::vector<ConfigurationValue> configuration = {Ints("cost", {10})}) {
    // This changes the match's configuration and assets, so call it before Begin: the mercenary
    // hand is built during the set-up and stays empty when the event is not the coin farm.
    Config().InGameEventType = static_cast<std::uint8_t>(EInGameEvent::COINFARM);
    // With the Enemy side, the half check is the reverse of a deck power's: player 0 may drop it
    // at y = 2 and is refused at y = -3.
    auto& mercenary = AddPower(MercenaryBase, cooldown, TargetPlayerSide::Enemy);
    AddConfiguration(ConfigurationBase, std::move(configuration));
    mercenary.Configuration = AssetRefConfigurationSettings{lockstep::AssetId{ConfigurationBase}};
    Gameplay().AllMercenaryPowers = {AssetRefPowerSettings{lockstep::AssetId{MercenaryBase}},
                                     AssetRefPowerSettings{lockstep::AssetId{Missing}}};
    Gameplay().MercenaryPowerSettings = AssetRefPowerSettings{lockstep::AssetId{MercenaryBase}};
    return mercenary;
  }

  static RuntimePlayer Deck(std::uint8_t level = 1) {
    // Slots 0, 1 and 2 hold the powers of 10, 6 and 4 seconds, so index 3 is the first one past
    // the hand.
    RuntimePlayer data = EmptyData();
    for (std::uint64_t i = 0; i < 3; ++i) data.Powers.push_back(Card(PowerBase + i, level));
    return data;
  }

  // Both players' data, then the first wave countdown with both hands built. False (with a
  // failure) when the countdown is never reached.
  bool Begin(const RuntimePlayer& data0 = Deck(), const RuntimePlayer& data1 = Deck()) {
    StartReadyMatch(data0, data1);
    // A negative result means the state was not reached. The failure is recorded here, so callers
    // just leave their case when Begin returns false.
    if (StepUntilState(EGameplayState::WaveCountdown) < 0) {
      ADD_FAILURE() << "never reached the countdown\n" << LogText();
      return false;
    }
    // Both hands are built now because Hand builds a missing one on first use. Left until later, a
    // mere read in a test could change the frame between two checksums that are meant to be equal.
    Hand(0);
    Hand(1);
    return true;
  }

  // The player's card manager, built from the player's data when the set-up has not built it.
  CardManager& Hand(int player) {
    // Reading through this helper can write: a player whose card manager was removed gets a new
    // one. The refusal for a player without a manager therefore must not reach Hand, Powers or
    // Mercenaries for that player before its checksums are compared.
    const EntityHandle entity = PlayerEntity(player);
    auto& manager = F().Entities().AddOrGet<CardManager>(entity);
    // A zero list handle marks a manager that has not been initialised. One that the match's
    // set-up already built is left as it is, so its running cooldowns and multipliers survive this
    // call.
    if (manager.AvailablePowers.Handle == 0) {
      manager.Initialize(F(), entity, Pl(player), F().GetPlayerData(player).Powers, *rules::GameplaySettingsOf(F()));
    }
    // Looked up afresh instead of returning the reference from above, because Initialize is handed
    // the whole frame in between.
    return F().Entities().Get<CardManager>(entity);
  }
  template <typename T>
  std::vector<T> Read(lockstep::ListPtr<T> list) {
    // The result is a copy, so a vector taken before an action keeps the old values for
    // comparison, and editing it does not touch the frame. A list that cannot be resolved reads as
    // empty, just like one without entries.
    std::vector<T> values;
    lockstep::FrameList<T> view;
    if (!F().Heap().TryResolve(list, view)) return values;
    for (std::int32_t i = 0; i < view.Count(); ++i) values.push_back(view[i]);
    return values;
  }
  std::vector<PowerState> Powers(int player) { return Read(Hand(player).AvailablePowers); }
  std::vector<PowerState> Mercenaries(int player) { return Read(Hand(player).AvailableMercenaryPowers); }
  void SetPower(int player, std::int32_t index, const PowerState& entry) {
    // Overwrites the whole entry, so start from one read through Powers and change just the fields
    // that matter; a fresh PowerState would lose the power's id, level and multiplier.
    F().Heap().ResolveList(Hand(player).AvailablePowers).Set(index, entry);
  }

  void Cast(int player, std::uint8_t index, FixedVector2 position) {
    UseCardCommand command;
    command.CardIndex = index;
    command.Position = position;
    // The command is handled in the one tick stepped here, after that tick's cooldowns have run. A
    // cast therefore leaves its own power at the full cooldown, and each further Cast or Step
    // takes one Dt off it.
    SendCommand(player, command);
    Step();
  }
  void CastMercenary(int player, std::uint8_t index, FixedVector2 position) {
    UseMercenaryCardCommand command;
    command.CardIndex = index;
    command.Position = position;
    // The position is sent as the player gives it. For player 1 the rules mirror it, so (2, 3)
    // lands at (2, -3).
    SendCommand(player, command);
    Step();
  }
  // Requests raised outside a tick, as the bot raises them.
  void Signal(int player, std::uint8_t index, FixedVector2 position) {
    // No tick passes, so the cooldowns stand still and any change of the frame's checksum comes
    // from the request itself. The refusal table depends on this.
    F().Signals().UsePower(PlayerEntity(player), Pl(player), index, position);
  }
  void SignalMercenary(int player, std::uint8_t index, FixedVector2 position) {
    F().Signals().UseMercenaryPower(PlayerEntity(player), Pl(player), index, position);
  }

  // The units the player's powers created.
  std::vector<EntityHandle> SpellUnits(int player) {
    std::vector<EntityHandle> units;
    F().Entities().ForEach<Unit, Spawner, Owner>([&](EntityHandle entity, Unit&, Spawner& spawner, Owner& owner) {
      // Both conditions count: units also come from other spawners, and both players' powers
      // create the same kind of unit. The mercenary powers' units are included, as they carry the
      // Spell spawner type too.
      if (spawner.Type == ESpawnerType::Spell && owner.Player == Pl(player)) units.push_back(entity);
    });
    return units;
  }
  FixedVector2 PositionOf(EntityHandle entity) {
    const auto& position = F().Entities().Get<VeyTransform>(entity).Position;
    return {position.X, position.Y};
  }
  [[nodiscard]] int Exactly(std::string_view text) const {
    int count = 0;
    // The whole line has to match, unlike in CastRefusals, so index, cooldown and position are
    // checked along with the wording.
    for (const auto& line : LogLines()) count += line.Text == text ? 1 : 0;
    return count;
  }
  // The refusals of casts logged so far.
  [[nodiscard]] int CastRefusals() const {
    // Counts lines containing one of four fragments. The break keeps a line from counting twice
    // when it holds several. Refusals worded otherwise, such as the one for missing gold, are not
    // among them, so a count of 0 does not rule those out.
    int count = 0;
    for (const auto& line : LogLines()) {
      for (const char* text : {"card use request", "spell use request", "spell with cooldown", "Power cast"}) {
        if (line.Text.find(text) != std::string::npos) {
          ++count;
          break;
        }
      }
    }
    return count;
  }
};

std::string CooldownMessage(int index, FixedPoint total, FixedPoint remaining) {
  // The times are compared as printed text, so an expected remainder has to be exact to the last
  // raw unit. Dt * 29 is, because it equals 29 single subtractions of Dt; a remainder worked out
  // from seconds, such as 29/60, could differ by its rounding.
  return "Trying to use spell with cooldown remaining. Index: " + std::to_string(index) + " Cooldown: " +
         total.ToString() + " Current: " + remaining.ToString();
}

struct EdgeCase {
  const char* Name;
  // Receives a match that has not begun, so a case can change settings or add the coin farm first
  // and then call Begin itself.
  std::function<void(CardMatch&)> Run;
};

// ------------------------------------------------------------------ edge cases

TEST(CardManagerEdgeCases, Table) {
  const std::vector<EdgeCase> cases = {
      {"every power is ready at the start and the cooldowns run before the commands",
       [](CardMatch& m) {
         if (!m.Begin()) return;
         // A hand starts with nothing left to wait for, although each entry already carries its
         // full CooldownTotal.
         for (const PowerState& entry : m.Powers(0)) EXPECT_EQ(entry.CooldownRemaining, FixedPoint::Zero());
         for (std::uint8_t k = 0; k < 3; ++k) m.Cast(0, k, OwnHalf0);
         EXPECT_EQ(m.SpellUnits(0).size(), 3u) << m.LogText();
         const auto powers = m.Powers(0);
         // Three casts take three ticks. Power 0, cast on the first, has had two ticks taken off;
         // power 1 has had one; power 2, cast on the last, still shows the full 4 seconds because
         // cooldowns run before commands.
         EXPECT_EQ(powers[0].CooldownRemaining, Seconds(10) - Dt - Dt);
         EXPECT_EQ(powers[1].CooldownRemaining, Seconds(6) - Dt);
         EXPECT_EQ(powers[2].CooldownRemaining, Seconds(4));
         EXPECT_EQ(powers[2].CooldownTotal, Seconds(4));
         EXPECT_EQ(m.CastRefusals(), 0) << m.LogText();
         // The daily mission counter moves with successful casts, so the three units and the count
         // of 3 have to agree.
         EXPECT_EQ(DailyMissionsSystem::Counters(m.F(), Pl(0))->Spells.CastCount, 3u);
         EXPECT_TRUE(m.SpellUnits(1).empty());
       }},
      {"a power whose cooldown reaches 0 on a tick is cast on that tick",
       [](CardMatch& m) {
         if (!m.Begin()) return;
         m.Cast(0, 2, OwnHalf0);
         const int ticks = TicksFor(Seconds(4));
         // After the first cast 4 seconds remain. These ticks - 2 steps and the step inside the
         // next Cast make ticks - 1 subtractions, leaving the sliver that refuses it. The Cast
         // after that runs the last subtraction before its command is handled and succeeds.
         m.Step(ticks - 2);
         m.Cast(0, 2, OwnHalf0);  // one tick short: 64 raw remain
         EXPECT_EQ(m.Exactly(CooldownMessage(2, Seconds(4), Seconds(4) - Dt * (ticks - 1))), 1) << m.LogText();
         m.Cast(0, 2, OwnHalf0);
         EXPECT_EQ(m.SpellUnits(0).size(), 2u);
       }},
      {"the second of two casts in one tick meets the restarted cooldown",
       [](CardMatch& m) {
         if (!m.Begin()) return;
         // Raised back to back with no tick between them, so the second request sees the cooldown
         // exactly as the first left it, 10 of 10 seconds.
         m.Signal(0, 0, OwnHalf0);
         m.Signal(0, 0, OwnHalf0);
         EXPECT_EQ(m.SpellUnits(0).size(), 1u);
         EXPECT_EQ(m.Exactly(CooldownMessage(0, Seconds(10), Seconds(10))), 1) << m.LogText();
       }},
      {"a single cast restarts every other power at its multiplied cooldown",
       [](CardMatch& m) {
         if (!m.Begin()) return;
         // Halves power 1 before the cast, so its restart shows whether the multiplier is applied:
         // 6 seconds become 3, while power 2, at multiplier 1, restarts at its plain 4.
         m.Hand(0).AddSpellCooldownPercentage(m.F(), 1, FixedPoint::FromInt(-50));
         m.Hand(0).SetSingleCast(true);
         m.Cast(0, 0, OwnHalf0);
         auto powers = m.Powers(0);
         EXPECT_EQ(powers[0].CooldownRemaining, Seconds(10));
         EXPECT_EQ(powers[1].CooldownRemaining, Seconds(3));
         EXPECT_EQ(powers[1].CooldownTotal, Seconds(3));
         EXPECT_EQ(powers[2].CooldownRemaining, Seconds(4));
         // The flag belongs to one player's hand, so the opponent's powers stay ready.
         for (const PowerState& entry : m.Powers(1)) EXPECT_EQ(entry.CooldownRemaining, FixedPoint::Zero());
         // Cleared again, a cast leaves the others alone.
         m.Hand(0).SetSingleCast(false);
         // Long enough for all three cooldowns to run out. Power 1 is then at 0 before the next
         // cast, and finding it still at 0 afterwards shows that the cast did not restart it.
         m.Step(TicksFor(Seconds(10)));
         m.Cast(0, 0, OwnHalf0);
         powers = m.Powers(0);
         EXPECT_EQ(powers[0].CooldownRemaining, Seconds(10));
         EXPECT_EQ(powers[1].CooldownRemaining, FixedPoint::Zero());
       }},
      {"a zero percentage or a bad index returns 0 and changes nothing",
       [](CardMatch& m) {
         if (!m.Begin()) return;
         CardManager& hand = m.Hand(0);
         // The last argument switches the feedback flag on here. The three calls that follow pass
         // false and must return before storing it, which is why the flag is still expected to be
         // true at the end.
         EXPECT_NE(hand.AddSpellCooldownPercentage(m.F(), 0, FixedPoint::FromInt(-10), true), FixedPoint::Zero());
         const auto before = m.Powers(0);
         EXPECT_EQ(hand.AddSpellCooldownPercentage(m.F(), 0, FixedPoint::Zero(), false), FixedPoint::Zero());
         // The hand holds indices 0 to 2, so 3 is the first one past its end; the next line tries
         // the one before its start.
         EXPECT_EQ(hand.AddSpellCooldownPercentage(m.F(), 3, FixedPoint::FromInt(-10), false), FixedPoint::Zero());
         EXPECT_EQ(hand.AddSpellCooldownPercentage(m.F(), -1, FixedPoint::FromInt(-10), false), FixedPoint::Zero());
         const auto after = m.Powers(0);
         EXPECT_TRUE(after[0].ShowMultiplierFeedback);
         EXPECT_EQ(after[0].CooldownMultiplier, before[0].CooldownMultiplier);
       }},
      {"reductions stop at the floor of the default cap and rescale a running cooldown",
       [](CardMatch& m) {
         if (!m.Begin()) return;
         PowerState running = m.Powers(0)[0];
         // The running state is written by hand to have round numbers: 8 of 10 seconds left, which
         // a reduction of 50 turns into 4 of 5. The share of the cooldown still to wait stays the
         // same.
         running.CooldownRemaining = Seconds(8);
         running.CooldownTotal = Seconds(10);
         m.SetPower(0, 0, running);
         CardManager& hand = m.Hand(0);
         EXPECT_EQ(hand.AddSpellCooldownPercentage(m.F(), 0, FixedPoint::FromInt(-50)), FixedPoint::FromInt(-50));
         EXPECT_EQ(m.Powers(0)[0].CooldownRemaining, Seconds(4));
         EXPECT_EQ(m.Powers(0)[0].CooldownTotal, Seconds(5));
         const FixedPoint second = hand.AddSpellCooldownPercentage(m.F(), 0, FixedPoint::FromInt(-50));
         // The multiplier stands at 0.5 and may not go below 0.1, so of the 50 asked for just 40
         // are applied and returned. The tolerance covers the rounding of 0.1 in fixed point. A
         // third request finds nothing left to take and returns 0.
         EXPECT_LT(lockstep::Abs(second + FixedPoint::FromInt(40)), FixedPoint::FromRatio(1, 100)) << second.ToString();
         EXPECT_EQ(m.Powers(0)[0].CooldownMultiplier, FixedPoint::FromInt(10) / FixedPoint::FromInt(100));
         EXPECT_EQ(hand.AddSpellCooldownPercentage(m.F(), 0, FixedPoint::FromInt(-50)), FixedPoint::Zero());
         // A raise past 1 is not capped.
         hand.AddSpellCooldownPercentage(m.F(), 1, FixedPoint::FromInt(50));
         EXPECT_EQ(m.Powers(0)[1].CooldownMultiplier, FixedPoint::FromRatio(3, 2));
       }},
      {"with a cap of 100 the multiplier reaches 0 and the cooldown collapses to 0",
       [](CardMatch& m) {
         // Set before Begin, replacing the constructor's 90. The floor of the multiplier is now 1
         // - 1 = 0.
         m.Gameplay().MaxSpellCooldownReduction = FixedPoint::FromInt(100);
         if (!m.Begin()) return;
         PowerState running = m.Powers(0)[0];
         running.CooldownRemaining = Seconds(8);
         running.CooldownTotal = Seconds(10);
         m.SetPower(0, 0, running);
         CardManager& hand = m.Hand(0);
         hand.AddSpellCooldownPercentage(m.F(), 0, FixedPoint::FromInt(-50));
         // Asks for 60 but has 50 left above the floor, so 50 is what it returns. The return value
         // is the change made, not the change requested, and a caller undoing a reduction later
         // has to use that.
         EXPECT_EQ(hand.AddSpellCooldownPercentage(m.F(), 0, FixedPoint::FromInt(-60)), FixedPoint::FromInt(-50));
         EXPECT_EQ(m.Powers(0)[0].CooldownMultiplier, FixedPoint::Zero());
         EXPECT_EQ(m.Powers(0)[0].CooldownRemaining, FixedPoint::Zero());
         // 0.2 is not exact in fixed point: the change returned is 20 to that precision.
         const FixedPoint raised = hand.AddSpellCooldownPercentage(m.F(), 0, FixedPoint::FromInt(20));
         EXPECT_LT(lockstep::Abs(raised - FixedPoint::FromInt(20)), FixedPoint::FromRatio(1, 100)) << raised.ToString();
         const PowerState entry = m.Powers(0)[0];
         EXPECT_EQ(entry.CooldownMultiplier, FixedPoint::FromRatio(1, 5));
         // Raising the multiplier from 0 to 0.2 does not bring a wait back: the total and the
         // remainder have both collapsed to 0, and the power stays ready.
         EXPECT_EQ(entry.CooldownRemaining, FixedPoint::Zero());
         EXPECT_EQ(entry.CooldownTotal, FixedPoint::Zero());
       }},
      {"a mercenary power whose time lands exactly on 0 stays depleted on that tick",
       [](CardMatch& m) {
         // Three ticks in all: the two steps leave one Dt, and the tick of the second cast takes
         // it to exactly 0. That cast is still refused, with 0 as the remaining time in its
         // message, and the one on the tick after succeeds. A deck power would already have been
         // cast at 0.
         m.CoinFarm(Dt * 3);
         if (!m.Begin()) return;
         m.CastMercenary(0, 0, OwnHalf1);
         EXPECT_TRUE(m.Mercenaries(0)[0].Depleted);
         m.Step(2);
         m.CastMercenary(0, 0, OwnHalf1);
         EXPECT_EQ(m.Mercenaries(0)[0].CooldownRemaining, FixedPoint::Zero());
         EXPECT_EQ(m.Exactly(CooldownMessage(0, Dt * 3, FixedPoint::Zero())), 1) << m.LogText();
         m.CastMercenary(0, 0, OwnHalf1);
         EXPECT_EQ(m.SpellUnits(0).size(), 2u) << m.LogText();
         // Two casts at 10 gold each were paid for; the refused one in between cost nothing.
         EXPECT_EQ(m.PlayerOf(0)->Gold, 100 - 20);
       }},
      {"a mercenary request outside the coin-farm event does nothing but say so",
       [](CardMatch& m) {
         // The list names a real power, so the empty hand checked below results from the match not
         // being the event and not from a lack of powers.
         m.Gameplay().AllMercenaryPowers = {AssetRefPowerSettings{lockstep::AssetId{PowerBase}}};
         if (!m.Begin()) return;
         EXPECT_TRUE(m.Mercenaries(0).empty());
         const std::uint64_t before = m.F().Checksum();
         m.SignalMercenary(0, 0, OwnHalf1);
         // Calls the card manager directly, past the signal's handler. It changes nothing either
         // and adds no line, which is why the message is expected twice for three attempts.
         m.Hand(0).UseMercenaryCard(m.F(), m.PlayerEntity(0), Pl(0), 0, OwnHalf1);
         EXPECT_EQ(m.F().Checksum(), before);
         m.CastMercenary(0, 0, OwnHalf1);
         EXPECT_TRUE(m.SpellUnits(0).empty());
         EXPECT_EQ(m.PlayerOf(0)->Gold, 100);
         EXPECT_EQ(m.Exactly("Mercenary card use refused: the match is not the coin-farm event"), 2)
             << "the signal and the command, each once\n"
             << m.LogText();
       }},
      {"a mercenary power of player 1 lands at the mirrored position, player 0's where asked",
       [](CardMatch& m) {
         m.CoinFarm();
         if (!m.Begin()) return;
         m.ClearEvents();
         m.CastMercenary(1, 0, At(2, 3));
         m.CastMercenary(0, 0, At(2, 3));
         ASSERT_EQ(m.SpellUnits(1).size(), 1u) << m.LogText();
         ASSERT_EQ(m.SpellUnits(0).size(), 1u) << m.LogText();
         // Mirroring negates y and keeps x, so player 1 asks for (2, 3) and hits (2, -3), player
         // 0's half. Both players can thus give the same coordinates for a drop on their opponent.
         EXPECT_EQ(m.PositionOf(m.SpellUnits(1)[0]), At(2, -3));
         EXPECT_EQ(m.PositionOf(m.SpellUnits(0)[0]), At(2, 3));
         EXPECT_EQ(m.PlayerOf(0)->Gold, 90);
         EXPECT_EQ(m.PlayerOf(1)->Gold, 90);
         const auto used = m.EventsOf<EventEventMercenaryPowerUsed>();
         ASSERT_EQ(used.size(), 2u);
         EXPECT_EQ(used[0].PlayerRef, Pl(1));
         EXPECT_EQ(used[1].PlayerRef, Pl(0));
         // The line prints the remaining and the total time from before the cooldown is restarted,
         // hence 0 of 5.
         EXPECT_EQ(m.Exactly("Use Mercenary power cd: 0/5"), 2);
         EXPECT_EQ(m.Exactly("Use Mercenary power index: 0"), 2);
         const PowerState entry = m.Mercenaries(1)[0];
         EXPECT_TRUE(entry.Depleted);
         EXPECT_EQ(entry.CooldownTotal, Seconds(5));
       }},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    CardMatch match;
    // Each case gets a match of its own, so settings, gold and cooldowns do not carry over. A case
    // that returns early ends its lambda and not the test, and the remaining cases still run.
    c.Run(match);
  }
}

// A stage without a grid has no board edge: a cast is checked only for the side it lands on.
TEST(CardManagerCasts, AStageWithoutAGridChecksOnlyTheSide) {
  CardMatch m(false);
  if (!m.Begin()) return;
  // The premise of the test: with a grid, x = 9 is off the board and the very same cast is
  // refused, as the refusal table shows.
  ASSERT_EQ(GridManager::Instance(m.F()), nullptr);
  m.Cast(0, 0, At(9, -2));
  EXPECT_EQ(m.SpellUnits(0).size(), 1u) << m.LogText();
  m.Signal(1, 0, At(1, -2));
  EXPECT_TRUE(m.SpellUnits(1).empty());
  EXPECT_EQ(m.Exactly("Power cast outside the player's side of the board. Index: 0 Position: 1, -2"), 1) << m.LogText();
  EXPECT_EQ(m.CastRefusals(), 1) << m.LogText();
}

// ------------------------------------------------------------------ refusals

struct Refusal {
  const char* Name;
  std::function<void(CardMatch&)> Setup;    // after the match began
  std::function<void(CardMatch&)> Request;  // outside a tick
  // The expected line is compared in full and with severity Error, so any change to the wording,
  // or to how a position or time is printed, has to be repeated in the table.
  std::string Message;                      // empty: refused without a line
};

// Setup may step the match and change it; the checksum, the number of log lines and the units are
// noted after it, then the request is raised without a tick. Comparing afterwards pins the refusal
// as free of side effects: no gold spent, no cooldown restarted, no unit created.
TEST(CardManagerRefusals, EachIsLoggedOnceAndChangesNothing) {
  const auto none = [](CardMatch&) {};
  const std::vector<Refusal> refusals = {
      {"a card index past the hand", none, [](CardMatch& m) { m.Signal(0, 3, OwnHalf0); },
       "Out of range card use request Index: 3"},
      {"card index 255", none, [](CardMatch& m) { m.Signal(0, 255, OwnHalf0); },
       "Out of range card use request Index: 255"},
      {"an empty slot of the deck", none, [](CardMatch& m) { m.Signal(1, 1, OwnHalf1); },
       "Invalid spell use request. Index: 1"},
      {"a running cooldown",
       [](CardMatch& m) {
         m.Cast(0, 0, OwnHalf0);
         m.Step(29);
       },
       [](CardMatch& m) { m.Signal(0, 0, OwnHalf0); }, CooldownMessage(0, Seconds(10), Seconds(10) - Dt * 29)},
      {"a cast off the board", none, [](CardMatch& m) { m.Signal(0, 0, At(9, -2)); },
       "Power cast outside the board. Index: 0 Position: 9, -2"},
      {"a cast past the board's far edge", none, [](CardMatch& m) { m.Signal(1, 0, At(1, 5)); },
       "Power cast outside the board. Index: 0 Position: 1, 5"},
      {"a cast on the opponent's half", none, [](CardMatch& m) { m.Signal(0, 0, At(1, 2)); },
       "Power cast outside the player's side of the board. Index: 0 Position: 1, 2"},
      {"player 1's cast on player 0's half", none, [](CardMatch& m) { m.Signal(1, 0, At(1, -2)); },
       "Power cast outside the player's side of the board. Index: 0 Position: 1, -2"},
      {"mercenary index 3", none, [](CardMatch& m) { m.SignalMercenary(0, 3, OwnHalf1); },
       "Out of range card use request Index: 3"},
      {"a mercenary index past the mercenary hand", none, [](CardMatch& m) { m.SignalMercenary(0, 2, OwnHalf1); },
       "Out of range card use request Index: 2"},
      {"a mercenary entry that names no power", none, [](CardMatch& m) { m.SignalMercenary(0, 1, OwnHalf1); },
       "Invalid spell use request. Index: 1"},
      {"a depleted mercenary power", [](CardMatch& m) { m.CastMercenary(0, 0, OwnHalf1); },
       [](CardMatch& m) { m.SignalMercenary(0, 0, OwnHalf1); }, CooldownMessage(0, Seconds(5), Seconds(5))},
      {"a mercenary power without the gold for it", [](CardMatch& m) { m.PlayerOf(0)->Gold = 9; },
       [](CardMatch& m) { m.SignalMercenary(0, 0, OwnHalf1); }, "Not enough gold to use mercenary power. Index: 0"},
      {"a card of a player without a card manager",
       [](CardMatch& m) { m.F().Entities().Remove<CardManager>(m.PlayerEntity(0)); },
       [](CardMatch& m) { m.Signal(0, 0, OwnHalf0); }, "Card use refused: the player has no card manager"},
      {"an enemy-side mercenary power on the caster's half", none,
       [](CardMatch& m) { m.SignalMercenary(0, 0, At(2, -3)); },
       "Power cast outside the player's side of the board. Index: 0 Position: 2, -3"},
      {"player 1's mercenary power mirrored onto its own half", none,
       [](CardMatch& m) { m.SignalMercenary(1, 0, At(2, -3)); },
       "Power cast outside the player's side of the board. Index: 0 Position: 2, 3"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.Name);
    CardMatch m;
    // The event is on for all rows, including those about deck cards, so one set-up serves both
    // hands.
    m.CoinFarm();
    RuntimePlayer withGap = CardMatch::Deck();
    // Blanks the middle slot of player 1's deck. The hand keeps its length and order, so index 1
    // is in range but names no power, while player 1's index 0 still works for the position
    // checks.
    withGap.Powers[1] = PowerCardInfo{};
    if (!m.Begin(CardMatch::Deck(), withGap)) continue;
    refusal.Setup(m);
    const std::uint64_t before = m.F().Checksum();
    const std::size_t lines = m.LogLines().size();
    const auto units = m.SpellUnits(0).size() + m.SpellUnits(1).size();
    refusal.Request(m);
    EXPECT_EQ(m.F().Checksum(), before) << m.LogText();
    EXPECT_EQ(m.SpellUnits(0).size() + m.SpellUnits(1).size(), units);
    if (refusal.Message.empty()) {
      EXPECT_EQ(m.LogLines().size(), lines) << m.LogText();
    } else {
      // Fatal on purpose, since the two checks below read the last line and would look at an older
      // one if the request had logged nothing.
      ASSERT_EQ(m.LogLines().size(), lines + 1) << m.LogText();
      EXPECT_EQ(m.LogLines().back().Text, refusal.Message);
      EXPECT_EQ(m.LogLines().back().Severity, lockstep::LogSeverity::Error);
    }
  }
}

// ------------------------------------------------------------------ the hands

TEST(CardManagerHands, EntriesFollowTheDeckWithTheCooldownOfTheCardLevel) {
  CardMatch m;
  // The asset's own 99 seconds must not turn up in the hand: the configuration's cardCooldown list
  // takes its place, with one value per level.
  auto& tiered = m.AddPower(PowerBase + 10, Seconds(99));
  m.AddConfiguration(ConfigurationBase + 10, {Fixed("cardCooldown", {Seconds(10), Seconds(8), Seconds(6)})});
  tiered.Configuration = AssetRefConfigurationSettings{lockstep::AssetId{ConfigurationBase + 10}};
  RuntimePlayer data = RulesMatch::EmptyData();
  // The same power appears twice at different levels, and each slot keeps its own entry. Level 2
  // takes the second value, 8; level 7 is beyond the list of three and takes the last, 6; the card
  // between them has no configuration and uses its asset's 6.
  data.Powers = {Card(PowerBase + 10, 2), Card(PowerBase + 1, 3), Card(PowerBase + 10, 7)};
  if (!m.Begin(data, CardMatch::Deck())) return;

  const auto powers = m.Powers(0);
  ASSERT_EQ(powers.size(), 3u);
  EXPECT_EQ(m.Hand(0).AvailablePowersCount, 3);
  const std::int64_t bases[] = {8, 6, 6};  // level 2 of the tree, the asset's own, level 7 clamped
  const std::uint8_t levels[] = {2, 3, 7};
  for (std::size_t i = 0; i < powers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(powers[i].Level, levels[i]);
    EXPECT_EQ(powers[i].CooldownBase, Seconds(bases[i]));
    EXPECT_EQ(powers[i].CooldownTotal, Seconds(bases[i]));
    EXPECT_EQ(powers[i].CooldownMultiplier, FixedPoint::OneValue());
    EXPECT_EQ(powers[i].CooldownRemaining, FixedPoint::Zero());
    EXPECT_EQ(powers[i].Cost, 0);
  }
  EXPECT_TRUE(m.Mercenaries(0).empty()) << "no mercenary hand outside the coin-farm event";
  std::int32_t ready = -1;
  EXPECT_TRUE(m.Hand(0).TryGetRandomAvailablePowerIndex(m.F(), ready));
  // Despite the method's name, the test pins the index: 0 while all three are ready, then 1 once
  // power 0 is cooling down.
  EXPECT_EQ(ready, 0);
  m.Cast(0, 0, OwnHalf0);
  EXPECT_TRUE(m.Hand(0).TryGetRandomAvailablePowerIndex(m.F(), ready));
  EXPECT_EQ(ready, 1);
  // Without a mercenary hand the result is an entry whose power id is 0, so callers can tell that
  // there is none.
  EXPECT_EQ(m.Hand(0).GetMercenaryPower(m.F()).PowerSettings.Id.Value, 0u);
}

// The mercenary level comes from the players' mean deck level and the creep level step; the hand
// is priced at that level.
TEST(CardManagerHands, TheMercenaryHandIsBuiltAtTheMercenaryLevel) {
  struct Case {
    const char* Name;
    std::optional<FixedPoint> Step;  // nullopt: no creep level multipliers at all
    // False leaves the step key out of the configuration, which then counts as a step of 1. It has
    // no bearing when Step is nullopt, because no configuration is added at all.
    bool StepKey;
    std::uint8_t Low, High;  // a deck of hero, towers and powers at these levels
    // The level expected: the mean divided by the step, rounded down, and at least 1. For a mean
    // of 3.4, step 1 gives 3 and step 0.5 gives 6.8, so 6. Without multipliers it is 1 whatever
    // the decks hold.
    std::uint8_t Level;
  };
  const Case cases[] = {
      {"no creep level multipliers", std::nullopt, true, 3, 4, 1},
      {"step 1 of a mean of 3.4", FixedPoint::OneValue(), true, 3, 4, 3},
      {"step 0.5 of a mean of 3.4", FixedPoint::Half(), true, 3, 4, 6},
      {"a tree without a step counts 1", FixedPoint::OneValue(), false, 3, 4, 3},
      {"a mean of 5", FixedPoint::OneValue(), true, 5, 5, 5},
      {"decks of level 0 count for no one", FixedPoint::OneValue(), true, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CardMatch m;
    // The costs rise by 1 from 11, so a price of 10 + level shows which level was used. The
    // cooldown list has two values, so level 1 waits 30 seconds and the levels above it share the
    // last, 25.
    m.CoinFarm(Seconds(5), {Ints("cost", {11, 12, 13, 14, 15, 16}), Fixed("cardCooldown", {Seconds(30), Seconds(25)})});
    if (c.Step) {
      std::vector<ConfigurationValue> values;
      if (c.StepKey) values.push_back(Fixed("step", {*c.Step}));
      m.AddConfiguration(ConfigurationBase + 20, std::move(values));
      m.Gameplay().CreepLevelMultipliers = AssetRefConfigurationSettings{lockstep::AssetId{ConfigurationBase + 20}};
    }
    // The hero, a tower and a power at Low, two powers at High: (3 x 3 + 2 x 4) / 5 = 3.4.
    RuntimePlayer data = RulesMatch::EmptyData();
    data.Hero.Level = c.Low;
    data.Hero.Settings = AssetRefUnitSettings{lockstep::AssetId{Ids::Hero}};
    data.Towers = {RulesMatch::Tower(0, c.Low)};
    data.Powers = {Card(PowerBase, c.Low), Card(PowerBase + 1, c.High), Card(PowerBase + 2, c.High)};
    // Both players bring the same deck, so the mean over the players equals the mean of one deck.
    if (!m.Begin(data, data)) continue;

    const auto mercenaries = m.Mercenaries(0);
    ASSERT_EQ(mercenaries.size(), 2u);
    EXPECT_EQ(mercenaries[0].Level, c.Level);
    EXPECT_EQ(mercenaries[0].Cost, 10 + c.Level);
    EXPECT_EQ(mercenaries[0].CooldownBase, c.Level == 1 ? Seconds(30) : Seconds(25));
    EXPECT_EQ(mercenaries[0].PowerSettings.Id.Value, MercenaryBase);
    // The entry that names no asset is kept in its place instead of being dropped, so the indices
    // of the hand match those of the AllMercenaryPowers setting.
    EXPECT_EQ(mercenaries[1].PowerSettings.Id.Value, Missing);
    const auto configs = m.Read(m.Hand(0).AllMercenaryPowers);
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[0].index, 0);
    EXPECT_EQ(configs[1].index, 1);
    EXPECT_EQ(configs[0].Cost, 10 + c.Level);
    const MercenaryPowersState& state = m.Hand(0).MercenaryPowersState;
    // The state starts at level index 0 with the configuration of level 1, whatever level the hand
    // was built at. The price of a cast is the entry's own, which GetMercenaryPower returns.
    EXPECT_EQ(state.CurrentMercenaryLevel, 0);
    EXPECT_EQ(state.MercenaryPowersConfig.Cost, 11) << "the state's configuration is the one of level 1";
    EXPECT_EQ(m.Hand(0).GetMercenaryPower(m.F()).Level, c.Level);
  }
}

TEST(CardManagerHands, RemovingThePlayersComponentsFreesTheirLists) {
  CardMatch m;
  m.CoinFarm();
  if (!m.Begin()) return;
  const EntityHandle entity = m.PlayerEntity(0);
  auto& store = m.F().Entities();
  // Copied by value, as are the player and the emotes below: the copies keep the list handles
  // after the components are gone, and the handles are what the heap is asked about.
  const CardManager hand = m.Hand(0);
  const Player player = *m.PlayerOf(0);
  ASSERT_TRUE(store.Has<EmoteManager>(entity));
  const EmoteManager emotes = store.Get<EmoteManager>(entity);
  // The handles have to be non-zero first, because a list that was never allocated would fail to
  // resolve as well and the test would prove nothing.
  ASSERT_NE(hand.AllMercenaryPowers.Handle, 0u);
  ASSERT_NE(player.TowerTypeCostModifier.Handle, 0u);
  ASSERT_NE(emotes.AvailableEmotes.Handle, 0u);

  // The lists live in the frame's heap and not inside the components, so removing a component has
  // to free them explicitly. Otherwise each removal would leave its lists behind in the heap.
  store.Remove<CardManager>(entity);
  store.Remove<EmoteManager>(entity);
  store.Remove<Player>(entity);
  auto& heap = m.F().Heap();
  lockstep::FrameList<PowerState> states;
  lockstep::FrameList<MercenaryPowerConfig> configs;
  lockstep::FrameList<EmoteState> slots;
  lockstep::FrameDictionary<TowerType, FixedPoint> costs;
  EXPECT_FALSE(heap.TryResolve(hand.AvailablePowers, states));
  EXPECT_FALSE(heap.TryResolve(hand.AvailableMercenaryPowers, states));
  EXPECT_FALSE(heap.TryResolve(hand.AllMercenaryPowers, configs));
  EXPECT_FALSE(heap.TryResolve(emotes.AvailableEmotes, slots));
  EXPECT_FALSE(heap.TryResolve(player.TowerTypeCostModifier, costs));
  // The other player's lists are untouched.
  EXPECT_TRUE(heap.TryResolve(m.Hand(1).AvailablePowers, states));
  // Guards against freeing too much: player 1 has components of the same types, and their lists
  // must still resolve.
  EXPECT_TRUE(heap.TryResolve(m.PlayerOf(1)->TowerTypeCostModifier, costs));
}

// The casts of a match played twice from the same seed agree on every tick.
TEST(CardManagerDeterminism, TwoRunsWithTheSameCastsAgreeOnEveryTick) {
  CardMatch a;
  CardMatch b;
  a.CoinFarm();
  b.CoinFarm();
  // Both matches are prepared by the same steps before the loop, so a difference found there stems
  // from the ticks and not from the set-up.
  if (!a.Begin() || !b.Begin()) return;
  for (int tick = 0; tick < 200; ++tick) {
    for (CardMatch* m : {&a, &b}) {
      // Deck casts fall on ticks 0, 50, 100 and 150 with indices 0, 1, 2 and 0. The fourth comes
      // 150 ticks after the first, well inside power 0's 10 seconds. The mercenary casts on ticks
      // 7, 57, 107 and 157 all fall within the 5 seconds after the first.
      if (tick % 50 == 0) {
        m->Cast(0, static_cast<std::uint8_t>(tick / 50 % 3), OwnHalf0);
      } else if (tick % 50 == 7) {
        m->CastMercenary(1, 0, At(1, 2));
      } else {
        m->Step();
      }
    }
    // Compared on each tick and fatal, so the failure names the first tick on which the runs
    // differ instead of a later consequence.
    ASSERT_EQ(a.F().Checksum(), b.F().Checksum()) << "tick " << a.Tick();
  }
  EXPECT_EQ(a.SpellUnits(0).size(), 3u) << "the fourth cast meets the first power's cooldown";
  EXPECT_EQ(a.SpellUnits(1).size(), 1u) << "the mercenary power is depleted after its first cast";
}

// A copy of the frame taken mid-match (a rollback's snapshot) replays the same casts to the same
// checksums: the hands live in the frame alone.
TEST(CardManagerDeterminism, ACopiedFrameReplaysToTheSameChecksums) {
  CardMatch m;
  m.CoinFarm();
  if (!m.Begin()) return;
  m.Cast(0, 0, OwnHalf0);
  // Copied while power 0 is cooling down, so the copy has to carry a running cooldown and a
  // created unit and not just a fresh hand.
  Frame copy(m.F());
  for (int tick = 0; tick < 160; ++tick) {
    // Stays empty on ticks without a cast, which gives the copy a tick without a command, just as
    // the match gets one.
    std::vector<std::uint8_t> bytes;
    if (tick % 40 == 0) {
      UseCardCommand command;
      command.CardIndex = static_cast<std::uint8_t>(tick / 40 % 3);
      command.Position = OwnHalf0;
      auto stream = lockstep::BitStream::Writer();
      // The copy is stepped directly and has no SendCommand, so the command is serialised here
      // with the match's own command table. Both then receive the same command for the same tick.
      m.Context().Commands().WriteCommand(stream, command);
      bytes = stream.TakeBytes();
      m.SendCommand(0, command);
    }
    m.Step();
    std::array<Frame::PlayerTick, Frame::PlayerCount> ticks{};
    ticks[0].Command = bytes;
    // The second argument marks the tick as verified. Player 1's entry stays default, as player 1
    // sends nothing in this test.
    copy.Step(ticks, true);
    ASSERT_EQ(copy.Checksum(), m.F().Checksum()) << "tick " << m.Tick();
  }
  // Casts come on ticks 0, 40, 80 and 120 with indices 0, 1, 2 and 0. Power 0 was cast just before
  // the copy, so it is refused on ticks 0 and 120, and refusals have to replay identically too.
  EXPECT_EQ(m.SpellUnits(0).size(), 3u) << "powers 1 and 2 joined the first; power 0 was cooling each time";
}

}  // namespace
}  // namespace sim::rulestest

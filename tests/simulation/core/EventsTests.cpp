/*
 * Checks the simulation's event kinds from their table to their delivery. KindCases holds the
 * expected name, sync flag and hash seed by id, and is compared with both the kind table and the
 * event record types. HashCases builds filled events next to hashes worked out independently with
 * Fold. The EventRaisers fixture then raises events on a real queue and records what Dispatch
 * hands out, which shows how predicted and verified frames differ.
 */
#include "simulation/core/FrameEvents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/lockstep/EventQueue.h"
#include "simulation/match/GeneratedTestSupport.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::PlayerIndex;

// The row's position in KindCases is the event id, so rows must stay in id order and a new kind
// needs its row at the matching place.
struct KindCase {
  const char* name;
  bool synced;
  std::int32_t seed;
};

// Row i is id i. Unsynced: 8..15, 31, 32. Seeds: the (id + 1)-th prime from 37.
constexpr KindCase KindCases[] = {
    {"EventGameplayStateChanged", true, 37},
    {"EventScoreGained", true, 41},
    {"EventOnChangeTower", true, 43},
    {"EventOnBuffAddedOrRemoved", true, 47},
    {"EventEventMercenaryPowerUsed", true, 53},
    {"EventMercenaryPowersChanged", true, 59},
    {"EventDeath", true, 61},
    {"EventOnHealthChanged", true, 67},
    {"EventOnDamageResisted", false, 71},
    {"EventOnProjectileReachedDestination", false, 73},
    {"EventOnPlaySfx", false, 79},
    {"EventOnRemoveSfx", false, 83},
    {"EventTowerBuilt", false, 89},
    {"EventTowerSold", false, 97},
    {"EventTowerUpgraded", false, 101},
    {"EventTowerSpawned", false, 103},
    {"EventPlayMusic", true, 107},
    {"EventEventCreateEmote", true, 109},
    {"EventEndWaveOnslaughtStartCountdown", true, 113},
    {"EventOnslaughtTimeOut", true, 127},
    {"EventEndWaveOnslaughtStart", true, 131},
    {"EventEndWaveTimerStart", true, 137},
    {"EventGoldTimerStart", true, 139},
    {"EventGoldTimerReward", true, 149},
    {"EventGoldTimerEnd", true, 151},
    {"EventDebugVectors", true, 157},
    {"EventOnStageRandomizerChosen", true, 163},
    {"EventOnEffectApplied", true, 167},
    {"EventOnDamageApplied", true, 173},
    {"EventOnAbilityRun", true, 179},
    {"EventOnVisualEffectRemoved", true, 181},
    {"EventNextWaveStart", false, 191},
    {"EventExtraWaveStart", false, 193},
    {"EventWaveEnd", true, 197},
    {"EventWaveCreepEscaped", true, 199},
    {"EventOnWaveCreepSpawned", true, 211},
    {"EventOnWaveModifierSelected", true, 223},
};
// A kind added or removed without its row stops the build, and the loops below can therefore index
// KindCases up to EventKindCount.
static_assert(std::size(KindCases) == EventKindCount);

TEST(Events, KindsHaveTheirIdsFlagsAndSeedsInOrder) {
  for (std::size_t i = 0; i < EventKindCount; ++i) {
    const KindCase& c = KindCases[i];
    SCOPED_TRACE(c.name);
    const lockstep::EventKindInfo& kind = events::GetEventType(static_cast<std::int32_t>(i));
    EXPECT_EQ(std::string_view(kind.Name), c.name);
    EXPECT_EQ(kind.Id, static_cast<std::int32_t>(i));
    EXPECT_EQ(kind.Synced, c.synced);
    EXPECT_EQ(kind.Seed, c.seed);
    // A parent id of -1 means that the kind has no parent, which holds for the whole table.
    EXPECT_EQ(events::GetParentEventID(kind.Id), -1);
  }
  // The record types agree with the kind table the queue is built from.
  std::int32_t id = 0;
  // The pointer argument serves only to carry the event type into the lambda. The running id ties
  // the visiting order to the table: the first type visited must have Id 0, the next 1, and so on.
  ForEachEventType([&id](auto* type) {
    using E = std::remove_pointer_t<decltype(type)>;
    SCOPED_TRACE(KindCases[id].name);
    EXPECT_EQ(E::Id, id);
    EXPECT_EQ(E::Synced, KindCases[id].synced);
    EXPECT_EQ(E::Seed, KindCases[id].seed);
    // The table's size must be that of the complete record, since the queue is built from this
    // table and not from the C++ types.
    EXPECT_EQ(static_cast<std::int32_t>(sizeof(E)), EventKinds[id].Size);
    ++id;
  });
  // Without this check the walk could end early and the remaining kinds would go uncompared.
  EXPECT_EQ(id, static_cast<std::int32_t>(EventKindCount));
}

TEST(Events, GetEventTypeRefusesIdsOutsideTheTable) {
  // The last valid id is 36, so 37 is the first one past the end; -1 and 1000 cover a negative id
  // and one far outside.
  for (std::int32_t bad : {37, -1, 1000}) {
    SCOPED_TRACE(bad);
    try {
      (void)events::GetEventType(bad);
      ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& error) {
      EXPECT_NE(std::string(error.what()).find("eventID"), std::string::npos) << error.what();
    }
  }
  EXPECT_STREQ(events::GetEventType(25).Name, "EventDebugVectors") << "declared although nothing raises it";
}

// h = seed, then h * 31 + each field hash, in 32-bit wrapping arithmetic.
constexpr std::uint32_t Fold(std::initializer_list<std::uint32_t> seedThenFields) {
  // Unsigned arithmetic is used because its overflow is defined to wrap. For example, Fold({149,
  // 2, 200}) goes 149, then 149 * 31 + 2 = 4621, then 4621 * 31 + 200 = 143451.
  std::uint32_t h = 0;
  bool first = true;
  for (std::uint32_t v : seedThenFields) {
    h = first ? v : h * 31u + v;
    first = false;
  }
  return h;
}

struct HashCase {
  const char* why;
  std::int32_t hash;
  std::uint32_t expected;
};

// Each hash is taken when its row is added, so an event can be changed and reused for a later row.
// The events start value-initialized, which is why a field that is not set counts as 0 in the
// expected folds.
std::vector<HashCase> HashCases() {
  std::vector<HashCase> cases;

  EventTowerBuilt built{};
  built.player = PlayerIndex::FromIndex(0);
  built.tower = EntityHandle{2, 1};
  // The fold written out: 89 * 31 + 1 = 2760 for the player, then 2760 * 31 + 118419 = 203979 for
  // the tower, whose own hash is 1 + 2 * 59209.
  cases.push_back({"player index 0 hashes as 1, the tower as version + index x 59209", built.GetHashCode(),
                   89u * 961u + 1u * 31u + (1u + 2u * 59209u)});
  built.Tick = 99;
  cases.push_back({"the tick stamp is not hashed", built.GetHashCode(), 89u * 961u + 1u * 31u + (1u + 2u * 59209u)});

  // The player is left unset and hashes to 0, but it still takes its place in the fold: 131 * 31 +
  // 0 = 4061, then 4061 * 31 + 65536 = 191427.
  EventEndWaveOnslaughtStart onslaught{};
  onslaught.Time = FixedPoint::FromRaw(65536);
  cases.push_back({"a FixedPoint of raw 65536 (1.0) hashes to 65536", onslaught.GetHashCode(), Fold({131, 0, 65536})});

  EventOnAbilityRun ability{};
  // Raw -1 has all 64 bits set, so its low and high words are equal and their XOR is 0.
  ability.range = FixedPoint::FromRaw(-1);
  ability.source = EntityHandle{3, 2};
  cases.push_back({"a FixedPoint folds its high word in: raw -1 hashes to 0", ability.GetHashCode(),
                   Fold({179, 0, 2u + 3u * 59209u})});
  // The high word is 7 and the low word 1, so the field hashes to 7 XOR 1 = 6. A hash that took
  // just the low word would give 1.
  ability.range = FixedPoint::FromRaw(0x0000000700000001);
  cases.push_back({"low word XOR high word", ability.GetHashCode(), Fold({179, 7u ^ 1u, 2u + 3u * 59209u})});

  cases.push_back({"no fields: the seed", EventScoreGained{}.GetHashCode(), 41});
  cases.push_back({"no fields: the seed", EventOnStageRandomizerChosen{}.GetHashCode(), 163});

  EventDeath death{};
  // 100000 * 59209 = 5920900000 does not fit 32 bits and leaves 1625932704; the version 7 is added
  // to that. The expected side multiplies in 64 bits and then cuts the result down.
  death.Entity = EntityHandle{100000, 7};
  cases.push_back({"an entity hash wraps in 32 bits", death.GetHashCode(),
                   61u * 31u + (static_cast<std::uint32_t>(100000u * 59209ull) + 7u)});

  EventGoldTimerReward reward{};
  reward.Player = PlayerIndex::FromIndex(1);
  // 200 has the top bit of a byte set, so a signed reading would add -56 to the fold instead of
  // 200.
  reward.Amount = 200;
  cases.push_back({"a byte is itself, not sign-extended", reward.GetHashCode(), Fold({149, 2, 200})});

  EventWaveEnd waveEnd{};
  // -5 enters the fold as 0xFFFFFFFB, which has the same effect as subtracting 5: 197 * 31 - 5 =
  // 6102.
  waveEnd.WaveNumber = -5;
  cases.push_back({"a negative integer wraps", waveEnd.GetHashCode(), Fold({197, 0xFFFFFFFBu})});

  EventGameplayStateChanged state{};
  state.State = EGameplayState::WaveCountdown;
  cases.push_back({"an enumeration is its value", state.GetHashCode(), Fold({37, 7})});

  EventOnEffectApplied effect{};
  // The values 2, 5, 9 and 3 are all different, so two fields folded in the wrong order would
  // change the result.
  effect.entityRef = EntityHandle{1, 1};
  effect.damageType = EDamageType{2};
  effect.value = FixedPoint::FromRaw(5);
  effect.range = FixedPoint::FromRaw(9);
  effect.source = EntityHandle{0, 3};
  cases.push_back({"fields fold in declaration order", effect.GetHashCode(), Fold({167, 1u + 59209u, 2, 5, 9, 3})});

  EventEventCreateEmote emote{};
  emote.PlayerRef = PlayerIndex::FromIndex(0);
  emote.Settings.Id.Value = 0x0000000500000003;
  cases.push_back({"the emote asset hashes as its id", emote.GetHashCode(), Fold({109, 1, 5u ^ 3u})});

  // One source feeds the fills that follow. The expected values call the record's own GetHashCode,
  // so these rows check how a record's hash enters the event's fold and not how the record arrives
  // at it.
  testing::FillSource source;
  EventOnHealthChanged health{};
  testing::Fill(health.Data, source);
  cases.push_back({"a record is its own hash", health.GetHashCode(),
                   Fold({67, static_cast<std::uint32_t>(health.Data.GetHashCode())})});
  EventNextWaveStart wave{};
  testing::Fill(wave.WaveReference, source);
  wave.WaveNumber = 3;
  cases.push_back({"a record, then an integer", wave.GetHashCode(),
                   Fold({191, static_cast<std::uint32_t>(wave.WaveReference.GetHashCode()), 3})});
  EventOnWaveModifierSelected selected{};
  testing::Fill(selected.EventData, source);
  cases.push_back({"the selected-modifier record", selected.GetHashCode(),
                   Fold({223, static_cast<std::uint32_t>(selected.EventData.GetHashCode())})});
  EventOnPlaySfx sfx{};
  testing::Fill(sfx.Sfx, source);
  cases.push_back({"a component value", sfx.GetHashCode(), Fold({79, static_cast<std::uint32_t>(sfx.Sfx.GetHashCode())})});
  return cases;
}

TEST(Events, HashFoldsTheFieldsFromTheKindsSeed) {
  for (const HashCase& c : HashCases()) {
    // The event returns a signed hash and Fold an unsigned one. The cast keeps the bits, so hashes
    // above the signed range compare correctly.
    EXPECT_EQ(static_cast<std::uint32_t>(c.hash), c.expected) << c.why;
  }
}

// The session's queue, and what its dispatch handed out.
struct EventRaisers : ::testing::Test {
  // Returns the kind ids in the order they were delivered. The last tower and emote events are
  // copied into members, so a test can look at their fields after the dispatch has ended.
  std::vector<std::int32_t> Dispatch(std::int32_t finalTick) {
    std::vector<std::int32_t> kinds;
    queue.Dispatch(finalTick, [&](std::int32_t kind, const lockstep::SimulationEvent& e) {
      kinds.push_back(kind);
      // EventAs gives null for a different kind, so each copy is made only for its own event type.
      if (const auto* built = lockstep::EventAs<EventTowerBuilt>(kind, e)) lastBuilt = *built;
      if (const auto* emote = lockstep::EventAs<EventEventCreateEmote>(kind, e)) lastEmote = *emote;
    });
    return kinds;
  }
  lockstep::EventQueue queue{EventKinds};
  EventTowerBuilt lastBuilt{};
  EventEventCreateEmote lastEmote{};
};

// The tower event is unsynced and goes out straight from a predicted frame, while the synced state
// change waits for its tick to be final. With both raised at tick 10, Dispatch(9) therefore hands
// out just the tower event.
TEST_F(EventRaisers, APredictedFrameQueuesTowerBuiltButNotTheStateChange) {
  const PlayerIndex player = PlayerIndex::FromIndex(1);
  const EntityHandle tower{4, 2};
  EXPECT_NE(events::TowerBuilt(queue, false, 10, player, tower), nullptr);
  EXPECT_NE(events::GameplayStateChanged(queue, false, 10, EGameplayState::Match), nullptr) << "held for the tick";
  EXPECT_EQ(Dispatch(9), (std::vector<std::int32_t>{EventTowerBuilt::Id}));
  // The raiser stamps the event with the tick it was given, 10, and not with the final tick of the
  // dispatch.
  EXPECT_EQ(lastBuilt.Tick, 10);
  EXPECT_EQ(lastBuilt.player, player);
  EXPECT_EQ(lastBuilt.tower, tower);

  // Tick 10 verified: the state change comes now, the tower event was delivered already.
  queue.BeginStep(10, true);
  // The verified pass raises the same two events for tick 10 again. The tower event must not be
  // delivered a second time, and the state change comes out once although it was raised in both
  // passes.
  events::TowerBuilt(queue, true, 10, player, tower);
  auto* state = events::GameplayStateChanged(queue, true, 10, EGameplayState::Match);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->State, EGameplayState::Match);
  EXPECT_EQ(Dispatch(10), (std::vector<std::int32_t>{EventGameplayStateChanged::Id}));
}

TEST_F(EventRaisers, RaisersWriteTheFieldsInDeclarationOrder) {
  AssetRefEmoteSettings settings{};
  settings.Id.Value = 0xE0;
  events::EventCreateEmote(queue, true, 3, PlayerIndex::FromIndex(0), settings);
  events::EventMercenaryPowerUsed(queue, true, 3, PlayerIndex::FromIndex(1));
  // This kind declares the player before the time and the countdown kind below declares them the
  // other way round, and the raisers' parameters follow suit. Both events are read through the
  // returned pointers before Dispatch runs.
  auto* onslaught = events::EndWaveOnslaughtStart(queue, true, 3, PlayerIndex::FromIndex(1), FixedPoint::FromRaw(65536 * 5));
  EXPECT_EQ(onslaught->player, PlayerIndex::FromIndex(1));
  EXPECT_EQ(onslaught->Time.Raw, 65536 * 5);
  auto* countdown = events::EndWaveOnslaughtStartCountdown(queue, true, 3, FixedPoint::FromRaw(7), PlayerIndex::FromIndex(0));
  EXPECT_EQ(countdown->Time.Raw, 7);
  EXPECT_EQ(countdown->PlayerWithRemainingCreeps, PlayerIndex::FromIndex(0));
  // Delivery follows the order of raising within the tick, not the ids, which here run 17, 4, 20,
  // 18.
  EXPECT_EQ(Dispatch(3), (std::vector<std::int32_t>{EventEventCreateEmote::Id, EventEventMercenaryPowerUsed::Id,
                                                    EventEndWaveOnslaughtStart::Id, EventEndWaveOnslaughtStartCountdown::Id}));
  EXPECT_EQ(lastEmote.PlayerRef, PlayerIndex::FromIndex(0));
  EXPECT_EQ(lastEmote.Settings, settings);
}

}  // namespace
}  // namespace sim

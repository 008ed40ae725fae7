/*
 * Runs a deterministic match simulation in several ways and demands the same checksum per tick
 * from all of them: straight through, from a restored snapshot, and as two peers that roll back. A
 * busy test system keeps random draws, entities and heap lists changing, so state that a copy or
 * restore loses soon shows in a checksum. Most of the frame tests start from a fixture with one
 * frame 120 ticks in, whose snapshot they change, seal or restore into a second frame. Snapshots
 * have to be refused with the right message and must leave that second frame untouched. The last
 * test counts the events that a client receives while ticks are simulated again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/lockstep/Checksum.h"
#include "platform/lockstep/Session.h"
#include "platform/lockstep/Transport.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/MatchSimulation.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/match/GeneratedAssets.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

// Pins the kind ids to the order of registration: neighbours in that order differ by exactly one.
// Adding, removing or moving a component kind changes these counts or neighbours, so the numbers
// here have to follow such a change.
TEST(ComponentRegistration, TypeIdsFollowTheRegistrationOrderOncePerProcess) {
  const auto& registry = GameComponents();
  EXPECT_EQ(registry.Count(), 97);
  EXPECT_EQ(TypeIdOf<VeyTransform>(), TypeIdOf<Health>() + 1);
  EXPECT_EQ(TypeIdOf<ModifierLock>(), TypeIdOf<VeyTransform>() + 1);
  EXPECT_STREQ(registry.Kind(TypeIdOf<WaveModifierManager>()).Name, "WaveModifierManager");
  EXPECT_EQ(TypeIdOf<View>(), TypeIdOf<WaveModifierManager>() + 1) << "the view link after every kind of the game";
  int singletons = 0;
  for (int id = 0; id < registry.Count(); ++id) singletons += registry.Kind(id).IsSingleton() ? 1 : 0;
  EXPECT_EQ(singletons, 14);

  // Concurrent first users all see the one registry.
  std::vector<const lockstep::ComponentRegistry*> seen(4);
  // Each thread writes only its own element, so the vector needs no lock, and the joins come
  // before the elements are read. The index is captured by value because the loop goes on changing
  // it while the threads run.
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&seen, i] { seen[static_cast<std::size_t>(i)] = &GameComponents(); });
  for (auto& t : threads) t.join();
  for (const auto* r : seen) EXPECT_EQ(r, &registry);
}

// A system that keeps the frame busy: it draws from the frame's generator, creates and destroys
// units with heap lists, and answers the players' ready commands, so any state a copy, a rollback
// or a restore loses shows in the checksum.
class BusySystem : public ListedSystem {
 public:
  // A tick of 0 switches the divergence off. Any other value makes this instance draw one extra
  // random number on that tick, which moves the generator away from that of a run without the
  // draw.
  explicit BusySystem(std::int32_t divergeAtTick = 0)
      : ListedSystem("BusySystem", lockstep::SystemKind::PerTick), divergeAtTick_(divergeAtTick) {}

  // The result depends on the order of the draws: ready commands first, then the chance of a
  // spawn, then one draw per Health in iteration order. Two runs agree only if they visit the
  // entities in the same order and draw equally often.
  void Update(Frame& f) override {
    // Taken by reference from the globals, so each draw advances the state stored in the frame. A
    // generator held in the system would not go back with a rollback.
    auto& random = f.Globals().RngSession;
    for (int p = 0; p < Frame::PlayerCount; ++p) {
      if (dynamic_cast<const PlayerReadyCommand*>(f.GetPlayerCommand(p)) != nullptr) Spawn(f, p);
    }
    // The second draw happens only when the first gives 0, one of seven values, so the number of
    // draws varies from tick to tick. A generator that is out of step therefore soon changes which
    // units exist, too.
    if (random.NextInclusive(0, 6) == 0) Spawn(f, random.Next(0, 2));
    // The value is thrown away; only the advance of the generator counts. The test depends on the
    // frame's number and not on a counter in the system, so a rollback that simulates this tick
    // again diverges again in the same way.
    if (divergeAtTick_ != 0 && f.Number() == divergeAtTick_) (void)random.NextU64();
    f.Entities().ForEach<Health>([&](EntityHandle e, Health& health) {
      health.CurrentHealth = health.CurrentHealth - FixedPoint::FromInt(random.NextInclusive(0, 3));
      // A unit starts with 40 and loses 0 to 3 per update, so it takes at least 14 updates to get
      // here: 13 losses of 3 leave 1.
      if (health.CurrentHealth.Raw <= 0) {
        f.Entities().Destroy(e);
        // The health reference and its list belong to an entity that has just been destroyed, so
        // nothing below may touch them.
        return;
      }
      auto pending = f.Heap().ResolveList(health.PendingDamages);
      HealthData hit{};
      hit.Target = e;
      // Cycles through 0 to 4 with the tick number, so the entries of one list differ and a lost
      // or reordered entry changes the bytes.
      hit.Value = FixedPoint::FromInt(f.Number() % 5);
      pending.Add(hit);
    });
  }

 private:
  static void Spawn(Frame& f, int player) {
    const EntityHandle e = f.Entities().Create();
    f.Entities().Add<Owner>(e);
    f.Entities().Get<Owner>(e).Player = lockstep::PlayerIndex::FromIndex(player);
    auto& transform = f.Entities().AddOrGet<VeyTransform>(e);
    transform.Position.X = FixedPoint::FromInt(f.Number() % 13);
    auto& health = f.Entities().AddOrGet<Health>(e);
    health.CurrentHealth = FixedPoint::FromInt(40);
    // Room for two entries, while each update that the unit survives adds one and nothing here
    // takes any out. From the third on the list has to outgrow its capacity, which keeps the heap
    // allocating during the match.
    health.PendingDamages = f.Heap().AllocateList<HealthData>(2);
  }

  std::int32_t divergeAtTick_;
};

// Builds a new system for each context. The vector is filled with push_back because a unique_ptr
// cannot be copied out of an initializer list.
std::vector<SystemPtr> BusySystems(std::int32_t divergeAtTick = 0) {
  std::vector<SystemPtr> roots;
  roots.push_back(std::make_unique<BusySystem>(divergeAtTick));
  return roots;
}

// The runs that are compared with each other share this seed and map, so they start from the same
// state and any difference comes from how they were stepped.
RuntimeConfig TestConfig() {
  RuntimeConfig config;
  config.Seed = 1234;
  config.Map = lockstep::AssetId{77};
  return config;
}

// Encodes the command through the context's own command table, giving the bytes that a session or
// a tick input carries. BusySystem tests only the type of the decoded command, so it needs no
// fields.
std::vector<std::uint8_t> ReadyCommand(const SimulationContext& context) {
  auto stream = lockstep::BitStream::Writer();
  context.Commands().WriteCommand(stream, PlayerReadyCommand{});
  return stream.TakeBytes();
}

constexpr lockstep::SessionConfig SessionSettings{60, 2, 2, 64};
// The last command is sent at step 1200, so the runs go on long after it and a late effect of a
// command still has time to show.
constexpr std::int32_t MatchTicks = 2000;
// Steps at which a player sends its ready command.
constexpr std::pair<std::int32_t, std::int32_t> ReadySchedule[] = {{5, 0}, {9, 1}, {300, 0}, {301, 1}, {1200, 1}};

// Gives the reference that other tests compare with: the verified checksum of each tick, keyed by
// tick. The context, the game and the session are all new per call, so two calls share no
// simulation state.
std::map<std::int32_t, std::uint64_t> StraightRun(std::int32_t divergeAtTick = 0) {
  SimulationContext context(TestConfig(), BusySystems(divergeAtTick));
  MatchSimulation game(context);
  auto session = lockstep::Session<MatchSimulation>::Local(game, SessionSettings);
  std::map<std::int32_t, std::uint64_t> checksums;
  // Set before the first step, or the checksums of the first ticks would be missing and the size
  // check against MatchTicks would fail.
  session.OnVerified([&](std::int32_t tick, std::uint64_t checksum) { checksums[tick] = checksum; });
  for (std::int32_t step = 1; step <= MatchTicks; ++step) {
    // Commands are handed over before the step with the same number. The snapshot and peer tests
    // copy this timing, and a command sent after Step would land on another tick and change the
    // checksums from there on.
    for (const auto& [at, player] : ReadySchedule) {
      if (at == step) session.SendCommand(player, ReadyCommand(context));
    }
    session.Step();
  }
  return checksums;
}

TEST(Frame, TwoStraightRunsAgreeOnEveryTick) {
  const auto first = StraightRun();
  // Checked first, because two maps that were both empty would also compare equal.
  ASSERT_EQ(first.size(), static_cast<std::size_t>(MatchTicks));
  EXPECT_EQ(first, StraightRun());
}

// Steps frames by hand, without a session, so the schedule has to be turned into per-tick inputs
// that match what the session does in StraightRun.
TEST(Frame, ASnapshotRestoredIntoAFreshFrameContinuesAsTheStraightRun) {
  const auto straight = StraightRun();
  SimulationContext context(TestConfig(), BusySystems());
  MatchSimulation game(context);
  auto frame = game.CreateFrame();
  auto step = [&](Frame& f) {
    // Step moves the frame on to the next tick, so the inputs are chosen for the current number
    // plus one.
    const std::int32_t tick = f.Number() + 1;
    std::vector<std::vector<std::uint8_t>> commands(2);
    // Commands sent at step s apply to tick s + input delay.
    for (const auto& [at, player] : ReadySchedule) {
      if (at + SessionSettings.InputDelay == tick) commands[static_cast<std::size_t>(player)] = ReadyCommand(context);
    }
    std::vector<lockstep::PlayerTickInput> inputs(2);
    for (int p = 0; p < 2; ++p) inputs[static_cast<std::size_t>(p)].Command = commands[static_cast<std::size_t>(p)];
    game.Step(f, inputs, true);
  };
  // The snapshot lies between the scheduled commands: those of steps 5 to 301 have been applied by
  // now, and that of step 1200 is still to come. The restored frame therefore has to take a
  // command as well as carry on the old state.
  for (int i = 0; i < 700; ++i) step(*frame);
  const auto snapshot = game.Snapshot(*frame);
  auto restored = game.CreateFrame();
  game.Restore(*restored, snapshot);
  // Writing the restored frame again must give the same bytes. Stepping alone could hide a field
  // that is lost but not used until later.
  EXPECT_EQ(game.Snapshot(*restored), snapshot);
  // Guards against a vacuous pass: a snapshot without entities would say little about restoring
  // components and heap lists.
  EXPECT_GT(restored->Entities().EntityCount(), 0);
  while (restored->Number() < MatchTicks) {
    step(*restored);
    // An ASSERT, since after one wrong tick the later ones would differ too and bury the first
    // difference.
    ASSERT_EQ(game.Checksum(game.Snapshot(*restored)), straight.at(restored->Number()))
        << "first difference at tick " << restored->Number();
  }
}

// A frame some way into the busy match, with a unit-like entity holding a heap list and a parent link.
struct RestoreFixture {
  // The order of the members matters: they are built in the order of declaration, the game from
  // the context and both frames from the game.
  SimulationContext context{TestConfig(), BusySystems()};
  MatchSimulation game{context};
  std::unique_ptr<Frame> frame = game.CreateFrame();
  std::unique_ptr<Frame> target = game.CreateFrame();
  lockstep::EntityHandle holder;

  // Does the same steps and allocations each time, so two fixtures hold the same handles. Tests
  // rely on this when they damage a state in one fixture and expect its handle numbers from
  // another.
  RestoreFixture() {
    std::vector<lockstep::PlayerTickInput> none(2);
    for (int i = 0; i < 120; ++i) game.Step(*frame, none, true);
    auto& store = frame->Entities();
    // The holder is created after the last step, so no update has touched it and its damage list
    // is still empty. Tests count on that when they expect a certain entry number in a message.
    holder = store.Create();
    store.AddOrGet<Health>(holder).PendingDamages = frame->Heap().AllocateList<HealthData>(4);
    // The right side of an assignment is evaluated first, so the parent entity exists before the
    // reference into the Parent component is taken.
    store.AddOrGet<Parent>(holder).ParentEntity = store.Create();
    // Thirty ticks against the other frame's 120, so the target has contents of its own. A restore
    // has to replace them, and a refused restore can be seen to have kept them.
    for (int i = 0; i < 30; ++i) game.Step(*target, none, true);
  }
  // A body sealed with a header that matches it.
  static std::vector<std::uint8_t> Seal(std::vector<std::uint8_t> body) {
    std::vector<std::uint8_t> snapshot(SnapshotHeader::Bytes, 0);
    auto put = [&](std::size_t at, std::uint64_t value, std::size_t bytes) {
      // Lowest byte first, whatever the machine's byte order: a body of 3 bytes is written as 03
      // 00 00 00 in the length field.
      for (std::size_t i = 0; i < bytes; ++i) snapshot[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    // The version takes bytes 0 to 3, the length of the body 4 to 7 and its checksum 8 to 15.
    // Tests that change a body and seal it again get past these header checks, so the refusal has
    // to come from reading the body.
    put(0, SnapshotHeader::FormatVersion, 4);
    put(4, body.size(), 4);
    put(8, lockstep::Checksum64(body), 8);
    snapshot.insert(snapshot.end(), body.begin(), body.end());
    return snapshot;
  }
  [[nodiscard]] std::vector<std::uint8_t> Body() const {
    const auto snapshot = game.Snapshot(*frame);
    return {snapshot.begin() + SnapshotHeader::Bytes, snapshot.end()};
  }
};

TEST(Frame, ASnapshotCarriesItsFormatVersionBodyLengthAndTheFramesChecksum) {
  RestoreFixture f;
  const auto snapshot = f.game.Snapshot(*f.frame);
  ASSERT_GT(snapshot.size(), SnapshotHeader::Bytes);
  // Snapshot runs twice here, once directly and once inside Body, so this also shows that taking a
  // snapshot does not change what the next one holds.
  EXPECT_EQ(snapshot, RestoreFixture::Seal(f.Body()));
  EXPECT_EQ(f.game.Checksum(snapshot), f.frame->Checksum());
  EXPECT_EQ(f.game.FrameChecksum(*f.frame), f.frame->Checksum());
  f.game.Restore(*f.target, snapshot);
  EXPECT_EQ(f.game.Snapshot(*f.target), snapshot);
}

// The checksum starts from the entities' kept structure hash while their structure is unchanged
// and hashes it again after it changed, and hashes again only the kinds reached mutably since:
// either way it is the snapshot's, on ticks that spawn or destroy and on ticks that only write
// components, after a copy and after a restore.
TEST(Frame, TheChecksumIsTheSnapshotsWhetherTheStructureHashIsKeptOrNot) {
  RestoreFixture f;
  const auto snapshotChecksum = [&](const Frame& frame) { return f.game.Checksum(f.game.Snapshot(frame)); };
  std::vector<lockstep::PlayerTickInput> none(2);
  int kept = 0;
  int dropped = 0;
  for (int i = 0; i < 80; ++i) {
    // Besides comparing, this call makes the frame hash its structure, so after the step below the
    // flag tells what that one step did.
    ASSERT_EQ(f.frame->Checksum(), snapshotChecksum(*f.frame)) << f.frame->Number();
    f.game.Step(*f.frame, none, true);
    // Has to be read before the next Checksum, which would compute the hash again and turn the
    // flag back to kept. The conditional picks which counter to increment.
    ++(f.frame->Entities().StructureHashKept() ? kept : dropped);
    ASSERT_EQ(f.frame->Checksum(), snapshotChecksum(*f.frame)) << f.frame->Number();
  }
  // Both counters must be above zero, or the loop would have tried only one of the two ways.
  EXPECT_GT(kept, 0) << "ticks that only write components keep the hash";
  EXPECT_GT(dropped, 0);

  Frame copy(*f.frame);
  EXPECT_TRUE(copy.Entities().StructureHashKept());
  ASSERT_GT(copy.Entities().Count<Health>(), 0);
  // Units start at 40 and only lose health, so 99 is a new value for them and the copy's checksum
  // has to move away from the original's.
  copy.Entities().ForEach<Health>([](EntityHandle, Health& health) { health.CurrentHealth = FixedPoint::FromInt(99); });
  EXPECT_EQ(copy.Checksum(), snapshotChecksum(copy));
  EXPECT_NE(copy.Checksum(), f.frame->Checksum());
  *f.target = copy;
  EXPECT_TRUE(f.target->Entities().StructureHashKept());
  EXPECT_EQ(f.target->Checksum(), copy.Checksum());

  f.game.Restore(*f.target, f.game.Snapshot(*f.frame));
  // Restore brings no kept hash with it. The first Checksum below computes and keeps one, and the
  // second must give the same answer from it.
  EXPECT_FALSE(f.target->Entities().StructureHashKept());
  EXPECT_EQ(f.target->Checksum(), f.frame->Checksum());
  EXPECT_TRUE(f.target->Entities().StructureHashKept());
  EXPECT_EQ(f.target->Checksum(), f.frame->Checksum());
}

// The heap's part of the checksum is taken from the hashes it keeps per container: each write to a
// container through the frame, each allocation and free, changes the checksum to the snapshot's,
// on the frame, on a copy and after assignments either way.
TEST(Frame, HeapWritesReachTheChecksumAsTheSnapshotsDo) {
  RestoreFixture f;
  const auto snapshotChecksum = [&](const Frame& frame) { return f.game.Checksum(f.game.Snapshot(frame)); };
  Frame& frame = *f.frame;
  // Looks the component up again on each use and returns a reference to the stored list pointer,
  // so the same helper serves for reading the handle and for replacing it.
  auto damages = [&]() -> lockstep::ListPtr<HealthData>& { return frame.Entities().Get<Health>(f.holder).PendingDamages; };
  HealthData hit{};
  hit.Target = f.holder;
  std::uint64_t last = frame.Checksum();
  ASSERT_EQ(last, snapshotChecksum(frame));
  // Compares with the checksum left by the previous call and then stores the new one, so each edit
  // is judged alone. It has to be called after each edit: two edits in one go could hide that one
  // of them was missed.
  const auto changed = [&](const char* what) {
    SCOPED_TRACE(what);
    const std::uint64_t now = frame.Checksum();
    EXPECT_NE(now, last);
    EXPECT_EQ(now, snapshotChecksum(frame));
    EXPECT_EQ(frame.Checksum(), now) << "from the kept hashes";
    last = now;
  };
  // Five entries into a list made for four, so the list has to grow.
  for (int i = 1; i <= 5; ++i) {
    hit.Value = FixedPoint::FromInt(i);
    frame.Heap().ResolveList(damages()).Add(hit);
  }
  changed("adds past the capacity");
  hit.Value = FixedPoint::FromInt(9);
  frame.Heap().ResolveList(damages()).Set(0, hit);
  changed("set");
  // Writes through the resolved elements and not through the list's own methods. The values are
  // now 9, -2, 3, 4, 5, and removing index 2 next leaves 9, -2, 4, 5.
  frame.Heap().ResolveElements(damages())[1].Value = FixedPoint::FromInt(-2);
  changed("a write through ResolveElements");
  frame.Heap().ResolveList(damages()).RemoveAt(2);
  changed("remove");
  frame.Heap().ResolveList(damages()).Clear();
  changed("clear");
  frame.Heap().Free(damages());
  // The handle is cleared only after Free has used it to find the list.
  damages() = {};
  changed("free");
  damages() = frame.Heap().AllocateList<HealthData>(1);
  changed("allocation");

  Frame copy(frame);
  EXPECT_EQ(copy.Checksum(), last);
  // The add goes to the copy alone. The last line of the test checks that the original frame still
  // has its earlier checksum.
  copy.Heap().ResolveList(copy.Entities().Get<Health>(f.holder).PendingDamages).Add(hit);
  EXPECT_NE(copy.Checksum(), last);
  EXPECT_EQ(copy.Checksum(), snapshotChecksum(copy));
  *f.target = copy;
  EXPECT_EQ(f.target->Checksum(), copy.Checksum());
  *f.target = frame;  // over the hashes kept for the copy's contents
  EXPECT_EQ(f.target->Checksum(), last);
  EXPECT_EQ(frame.Checksum(), last);
}

// The checksum hashes the stored bytes as they lie, padding and union storage included, so those
// are zero from construction on: a record built in place or on the stack, and a union switched to
// another member, whose earlier member was wider.
TEST(Frame, PaddingAndUnionStorageStayZeroSoTheStoredBytesAreThePortableForm) {
  // Built on the stack with no initializer, so its own construction has to have cleared the
  // padding.
  DailyMissions missions;
  EXPECT_TRUE(lockstep::AllZero(missions._padding0, sizeof missions._padding0));
  EXPECT_TRUE(lockstep::AllZero(missions._padding1, sizeof missions._padding1));
  WaveModifierBehavior behaviour;
  behaviour.Buff()->Source = EntityHandle{7, 7};
  // Fills the union's storage with junk but leaves its tag on Buff. The next access therefore
  // switches members, and the switch has to clear the bytes that GoldIncome does not cover.
  std::memset(behaviour._storage, 0xA5, sizeof behaviour._storage);
  behaviour.GoldIncome()->Percentage = FixedPoint::FromInt(3);
  // A null result means that the check found nothing to report.
  EXPECT_EQ(WaveModifierBehavior::CheckStored(reinterpret_cast<const std::uint8_t*>(&behaviour)), nullptr);

  RestoreFixture f;
  auto& modifier = f.frame->Entities().AddOrGet<WaveModifier>(f.holder);
  modifier.Behavior = behaviour;
  static_cast<void>(f.frame->Entities().AddOrGet<DailyMissions>(f.holder));
  const std::uint64_t clean = f.frame->Checksum();
  const auto snapshot = f.game.Snapshot(*f.frame);
  ASSERT_EQ(f.game.Checksum(snapshot), clean);
  f.game.Restore(*f.target, snapshot);
  EXPECT_EQ(f.target->Checksum(), clean);
  const Frame copy(*f.frame);
  EXPECT_EQ(const_cast<Frame&>(copy).Checksum(), clean);
  // Junk where no field lies reaches the checksum too, and a snapshot holding it is refused.
  f.frame->Entities().Get<DailyMissions>(f.holder)._padding1[0] = 1;
  EXPECT_NE(f.frame->Checksum(), clean);
}

// The heap's arena reaches the checksum's hash where it lies: whatever the frame writes before it
// leaves the stream at a byte boundary, so the arena is not shifted through the writer's buffer,
// which would hand it over in pieces of a few KB.
TEST(Frame, TheChecksumHashesTheHeapsArenaInPlace) {
  // Records only the size of the largest piece handed over. A single piece at least as long as the
  // live heap blocks shows that they were passed on in one go.
  struct LongestPiece final : lockstep::ByteSink {
    std::size_t Longest = 0;
    void Consume(const std::uint8_t*, std::size_t count) override { Longest = std::max(Longest, count); }
  };
  RestoreFixture f;
  auto damages = f.frame->Heap().ResolveList(f.frame->Entities().Get<Health>(f.holder).PendingDamages);
  for (int i = 0; i < 2000; ++i) damages.Add(HealthData{});
  LongestPiece sink;
  auto stream = lockstep::BitStream::Writer(sink);
  f.frame->Serialize(stream);
  // Hands over what the writer still buffers, so it comes before the sink is read.
  stream.Finish();
  EXPECT_GE(sink.Longest, f.frame->Heap().Measure().LiveBlockBytes);
  // Makes the comparison above mean something: a heap of a few KB could fit in one buffered piece
  // even if it had been copied.
  EXPECT_GT(f.frame->Heap().Measure().LiveBlockBytes, 32000u);
}

// Each case damages a snapshot or a frame in one way and names a piece of the message it expects.
// Without the message check, a snapshot refused for some other reason would pass unnoticed.
TEST(Frame, RestoreRefusesBadSnapshotsSaysWhyAndLeavesTheTargetFrameAsItWas) {
  RestoreFixture f;
  const auto good = f.game.Snapshot(*f.frame);
  const auto body = f.Body();
  auto withVersion = good;
  withVersion[0] = 5;  // the same body, whose frame checksum hashed the component and heap bytes as stored
  auto longer = good;
  longer.push_back(0);
  auto shorter = good;
  shorter.pop_back();
  auto flipped = good;
  // Bit 4 of a byte in the middle, which lies in the body; the header still holds the old
  // checksum.
  flipped[good.size() / 2] ^= 0x10;
  auto padded = body;
  padded.push_back(0);

  // State whose handles name nothing: a freed list, an entity slot that was never there.
  auto freedList = [&] {
    RestoreFixture g;
    // The handle is changed in the stored component and the snapshot taken afterwards, so length
    // and checksum are right and only following the handle can find the fault.
    g.frame->Entities().Get<Health>(g.holder).PendingDamages.Handle = 4000;
    return g.game.Snapshot(*g.frame);
  }();
  auto noSuchEntity = [&] {
    RestoreFixture g;
    g.frame->Entities().Get<Parent>(g.holder).ParentEntity = lockstep::EntityHandle{100000, 1};
    return g.game.Snapshot(*g.frame);
  }();
  auto futureVersion = [&] {
    RestoreFixture g;
    auto& parent = g.frame->Entities().Get<Parent>(g.holder).ParentEntity;
    // The slot exists and only its version is wrong, so a check of the index alone would let it
    // through.
    parent.Version += 5;
    return g.game.Snapshot(*g.frame);
  }();
  // Stored bytes no code of the record could have stored.
  const auto storedBytes = [](auto change) {
    // Each change gets a fixture of its own, so the damage of one case does not reach another and
    // the handles stay the same from case to case.
    RestoreFixture g;
    change(g);
    return g.game.Snapshot(*g.frame);
  };
  const auto junkPadding = storedBytes([](RestoreFixture& g) {
    g.frame->Entities().AddOrGet<DailyMissions>(g.holder)._padding0[1] = 0x40;
  });
  const auto boolOutOfRange = storedBytes([](RestoreFixture& g) {
    g.frame->Entities().Get<Health>(g.holder).UsePlayerLivesAsLevel.Value = 2;
  });
  const auto enumOutOfRange = storedBytes([](RestoreFixture& g) {
    g.frame->Entities().Get<Health>(g.holder).HealthBarSize = static_cast<EHealthBarSize>(200);
  });
  const auto unionTail = storedBytes([](RestoreFixture& g) {
    auto& behaviour = g.frame->Entities().AddOrGet<WaveModifier>(g.holder).Behavior;
    behaviour.GoldIncome()->Percentage = FixedPoint::FromInt(1);
    // The first byte after GoldIncome's own fields. The tag is valid and the member is intact, so
    // only a check of the rest of the storage finds it.
    behaviour._storage[sizeof(WaveModifierBehavior_GoldIncome)] = 1;
  });
  const auto unknownMember = storedBytes([](RestoreFixture& g) {
    g.frame->Entities().AddOrGet<WaveModifier>(g.holder).Behavior._field_used_ = 99;
  });
  const auto globalsBool = storedBytes([](RestoreFixture& g) {
    g.frame->Globals().BotTimerData._padding0[2] = 0x7F;
  });
  // Handles in a union's stored member, and the entries of the containers the state reaches.
  const std::string holder = std::to_string(f.holder.Index);
  const auto unionEntity = storedBytes([](RestoreFixture& g) {
    g.frame->Entities().AddOrGet<WaveModifier>(g.holder).Behavior.Buff()->Source = EntityHandle{100000, 1};
  });
  const auto unionList = storedBytes([](RestoreFixture& g) {
    g.frame->Entities().AddOrGet<WaveModifier>(g.holder).Behavior.SpellCooldown()->PercentageApplied.Handle = 4001;
  });
  // Read from the undamaged fixture. The damaged ones made the same allocations, so their list has
  // the same handle and the expected text can name it.
  const auto pending = f.frame->Entities().Get<Health>(f.holder).PendingDamages.Handle;
  const auto addDamage = [](RestoreFixture& g, auto change) {
    HealthData hit{};
    change(hit);
    g.frame->Heap().ResolveList(g.frame->Entities().Get<Health>(g.holder).PendingDamages).Add(hit);
  };
  const auto entryBool = storedBytes([&](RestoreFixture& g) {
    // A good entry goes in first, so the bad one is entry 1 and the message has to give the right
    // index.
    addDamage(g, [](HealthData&) {});
    addDamage(g, [](HealthData& hit) { hit.IsReturnDamage.Value = 2; });
  });
  const auto entryEntity = storedBytes([&](RestoreFixture& g) {
    addDamage(g, [](HealthData& hit) { hit.Source = EntityHandle{100000, 1}; });
  });
  const auto dictionaryKey = storedBytes([](RestoreFixture& g) {
    auto& player = g.frame->Entities().AddOrGet<Player>(g.holder);
    player.TowerTypeCostModifier = g.frame->Heap().AllocateDictionary<TowerType, FixedPoint>(2);
    g.frame->Heap().ResolveDictionary(player.TowerTypeCostModifier).Set(static_cast<TowerType>(9), FixedPoint::FromInt(1));
  });
  // A unit's behaviours (unions, in a list): the second holds a list of visual effects whose second
  // entry names an entity that is not there, or a list that is not there.
  std::uint32_t behaviours = 0;
  std::uint32_t effects = 0;
  // Puts damage two levels down, in a list inside a union inside a list. It also notes the two
  // list handles for the expected messages; both calls allocate in the same order, so the second
  // call stores the same numbers again.
  const auto unitBehaviour = [&](bool missingList) {
    return storedBytes([&](RestoreFixture& g) {
      auto& heap = g.frame->Heap();
      auto& unit = g.frame->Entities().AddOrGet<Unit>(g.holder);
      unit.Behaviors = heap.AllocateList<UnitBehavior>(2);
      UnitBehavior teleport{};
      auto& drag = *teleport.TeleportOnDrag();
      drag.AppearVisualEffects = heap.AllocateList<VisualEffectSettings>(2);
      VisualEffectSettings effect{};
      heap.ResolveList(drag.AppearVisualEffects).Add(effect);
      if (missingList) {
        // This one sits in the union member itself, so its message names only the behaviours list.
        // The bad entity below sits in an effect entry, so its message names both lists.
        drag.DisappearVisualEffects.Handle = 4002;
      } else {
        effect.Sfx.Entity = EntityHandle{100000, 1};
      }
      heap.ResolveList(drag.AppearVisualEffects).Add(effect);
      heap.ResolveList(unit.Behaviors).Add(UnitBehavior{});
      // Added last, once its fields are set: the list holds its own copy, and later changes to the
      // local would not reach it. The plain behaviour before it makes this entry 1.
      heap.ResolveList(unit.Behaviors).Add(teleport);
      behaviours = unit.Behaviors.Handle;
      effects = drag.AppearVisualEffects.Handle;
    });
  };
  const auto entryList = unitBehaviour(true);
  const auto nestedEntity = unitBehaviour(false);
  // A wave whose spawns are the list of waves itself: a list of the same entry size, so each
  // handle names a list of its type.
  std::uint32_t waves = 0;
  const auto cycle = storedBytes([&](RestoreFixture& g) {
    auto& manager = g.frame->Entities().AddOrGet<WaveManager>(g.holder);
    manager.Waves = g.frame->Heap().AllocateList<Wave>(2);
    Wave wave{};
    // The list's only entry points back at the list. A reader that simply follows handles would
    // never finish, so Restore has to notice that it is inside the same list again.
    wave.Spawns.Handle = manager.Waves.Handle;
    g.frame->Heap().ResolveList(manager.Waves).Add(wave);
    waves = manager.Waves.Handle;
  });
  // Has to come after the cycle snapshot is built, since that call sets the handle number.
  const std::string wavesText = std::to_string(waves);

  const struct {
    const char* why;
    std::vector<std::uint8_t> snapshot;
    std::string says;
  } cases[] = {
      {"too short for a header", std::vector<std::uint8_t>(good.begin(), good.begin() + 10), "too few for the header"},
      {"another format version", withVersion, "format version 5, expected 6"},
      {"a trailing byte", longer, "follow"},
      {"a byte missing", shorter, "follow"},
      {"a flipped bit", flipped, "does not match its checksum"},
      {"a whole byte left in the body", RestoreFixture::Seal(padded), "left unread"},
      {"a body that is not a frame", RestoreFixture::Seal({1, 2, 3}), "does not read as a frame"},
      {"a list handle that names no list", freedList, "list handle 4000"},
      {"an entity beyond the slots", noSuchEntity, "entity handle (100000, 1)"},
      {"an entity version never given out", futureVersion, "names no entity slot"},
      {"junk in a component's padding", junkPadding, "padding of DailyMissions not zero"},
      {"a bool stored as 2", boolOutOfRange, "Health of entity"},
      {"an enumeration past its values", enumOutOfRange, "EHealthBarSize out of range"},
      {"bytes past a union's member", unionTail, "WaveModifierBehavior holds bytes past its member"},
      {"a union tag no member has", unknownMember, "WaveModifierBehavior has an unknown member tag"},
      {"junk in the globals' padding", globalsBool, "malformed frame globals: padding of BotTimerData"},
      {"a union member's entity handle", unionEntity,
       "entity handle (100000, 1) names no entity slot in the WaveModifier of entity " + holder},
      {"a union member's list handle", unionList, "list handle 4001 names no list of its type in the WaveModifier of entity"},
      {"a list entry breaking its type's rule", entryBool,
       "a bool is neither 0 nor 1 in entry 1 of list " + std::to_string(pending) + " in the Health of entity " + holder},
      {"a list entry's entity handle", entryEntity,
       "entity handle (100000, 1) names no entity slot in entry 0 of list " + std::to_string(pending)},
      {"a dictionary key past its values", dictionaryKey, "TowerType out of range in entry 0 of dictionary"},
      {"a list handle in a union in a list", entryList,
       "list handle 4002 names no list of its type in entry 1 of list " + std::to_string(behaviours) + " in the Unit of entity " +
           holder},
      {"an entity handle two lists down", nestedEntity,
       "entity handle (100000, 1) names no entity slot in entry 1 of list " + std::to_string(effects) + " in entry 1 of list " +
           std::to_string(behaviours) + " in the Unit of entity " + holder},
      {"a list holding itself", cycle,
       "list handle " + wavesText + " is reached again from its own entries in entry 0 of list " + wavesText +
           " in the WaveManager of entity " + holder},
  };
  // The cases share one target, so a refusal that changed it would show at once, under the name of
  // the case that did it.
  const auto before = f.game.Snapshot(*f.target);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    try {
      f.game.Restore(*f.target, c.snapshot);
      ADD_FAILURE() << "accepted";
    } catch (const SnapshotRefused& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
    // Outside the try block, so the target is compared whether the snapshot was refused or wrongly
    // accepted.
    EXPECT_EQ(f.game.Snapshot(*f.target), before);
  }
}

// Writes the frame without a header, which is the part that Seal expects.
std::vector<std::uint8_t> BodyOf(Frame& frame) {
  auto stream = lockstep::BitStream::Writer();
  frame.Serialize(stream);
  return stream.TakeBytes();
}

// Grows the frame's heap until the frame's body is `bodyBytes` long, or up to 7 bytes shorter, and
// returns the body. Each list of bytes fills a block of its own size class (a power of two, or 16
// or 32 bytes) and takes an 8-byte handle slot; a fresh frame's heap reuses no handle or block.
std::vector<std::uint8_t> GrowBodyTo(Frame& frame, std::size_t bodyBytes) {
  // The target size should lie at least 80 bytes above the present body. The arithmetic is
  // unsigned, so with too little room the subtractions would wrap round to huge sizes.
  lockstep::FrameHeap& heap = frame.Heap();
  // The part of the body outside the heap. Only the heap grows here, so it is measured once, and
  // the room left then follows from BytesInUse without writing the whole body again each time.
  const std::size_t others = BodyOf(frame).size() - heap.BytesInUse();
  const auto left = [&] { return bodyBytes - others - heap.BytesInUse(); };
  const auto add = [&](std::size_t blockBytes) {
    (void)heap.AllocateList<std::uint8_t>(static_cast<std::int32_t>(blockBytes - 16));
  };
  // Powers of two while 80 bytes are left over, which blocks of 16 and 32 bytes make up.
  while (left() >= 16 + 8 + 80) add(std::bit_floor(left() - 8 - 80));
  std::size_t rest = left() - left() % 8;
  // With their slots the blocks take 40 and 24 bytes. At most two of 40 make a multiple of 8
  // divisible by 24, hence the 80 kept back: 88 becomes 48, which two of 24 fill, while 80 goes to
  // 40 and then to 0.
  for (; rest % 24 != 0; rest -= 40) add(32);
  for (; rest != 0; rest -= 24) add(16);
  return BodyOf(frame);
}

// Snapshot and Restore keep one size limit, the body's: a heap past the 16 MiB its reader once
// stopped at round-trips, a body at the limit round-trips, and a body a block over it is refused by
// Snapshot and by Restore alike.
TEST(Frame, SnapshotAndRestoreTakeTheSameSizesUpToTheBodyLimit) {
  // Taken from the header type, so the cases move along when the limit is changed.
  constexpr std::size_t Limit = SnapshotHeader::MaxBodyBytes;
  struct SizeCase {
    const char* why;
    std::size_t bodyBytes;
    bool fits;
  };
  const SizeCase cases[] = {
      {"a heap past 16 MiB", std::size_t{20} << 20, true},
      {"the limit", Limit, true},
      {"a 16-byte block over the limit", Limit + 24, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RestoreFixture f;
    // A new frame and not the fixture's: that one has been stepped, and blocks or handles freed by
    // destroyed units would upset the sums in GrowBodyTo.
    std::unique_ptr<Frame> frame = f.game.CreateFrame();
    const std::vector<std::uint8_t> body = GrowBodyTo(*frame, c.bodyBytes);
    ASSERT_LE(body.size(), c.bodyBytes);
    // With the line above, this holds the body within 7 bytes of the wanted size. For the last
    // case it is then at least 17 bytes over the limit, so it cannot slip under by rounding.
    ASSERT_GT(body.size() + 8, c.bodyBytes);
    if (c.fits) {
      const auto snapshot = f.game.Snapshot(*frame);
      // EXPECT_TRUE: a failure prints no megabytes.
      EXPECT_TRUE(snapshot == RestoreFixture::Seal(body));
      f.game.Restore(*f.target, snapshot);
      EXPECT_TRUE(f.game.Snapshot(*f.target) == snapshot);
      EXPECT_EQ(f.target->Checksum(), frame->Checksum());
      continue;
    }
    const std::uint64_t before = f.target->Checksum();
    // The two directions report the limit with different exception types: Snapshot lets the
    // stream's error out, while Restore raises its own refusal.
    try {
      (void)f.game.Snapshot(*frame);
      ADD_FAILURE() << "Snapshot wrote a body of " << body.size() << " bytes";
    } catch (const lockstep::BitStreamError& error) {
      EXPECT_NE(std::string(error.what()).find("over the limit"), std::string::npos) << error.what();
    }
    try {
      // Sealed with the right length and checksum, so the size is the only reason left to refuse
      // it.
      f.game.Restore(*f.target, RestoreFixture::Seal(body));
      ADD_FAILURE() << "Restore took a body of " << body.size() << " bytes";
    } catch (const SnapshotRefused& error) {
      EXPECT_NE(std::string(error.what()).find("over the limit"), std::string::npos) << error.what();
    }
    EXPECT_EQ(f.target->Checksum(), before);
  }
}

TEST(Frame, EverySingleBitFlipOfASnapshotIsRefused) {
  RestoreFixture f;
  const auto good = f.game.Snapshot(*f.frame);
  const auto before = f.game.Snapshot(*f.target);
  // Every bit of the header, then bits spread over the body.
  std::vector<std::size_t> bits;
  for (std::size_t bit = 0; bit < SnapshotHeader::Bytes * 8; ++bit) bits.push_back(bit);
  // A step of 97 bits is 12 bytes and one bit, so the flips move through all eight bit positions
  // of a byte and never settle on one.
  for (std::size_t bit = SnapshotHeader::Bytes * 8; bit < good.size() * 8; bit += 97) bits.push_back(bit);
  for (const std::size_t bit : bits) {
    auto bad = good;
    // Starts from a new copy each time, so exactly one bit is wrong per attempt.
    bad[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    EXPECT_THROW(f.game.Restore(*f.target, bad), SnapshotRefused) << "bit " << bit;
  }
  EXPECT_EQ(f.game.Snapshot(*f.target), before);
  // The checksum of a snapshot is its frame's, so a snapshot that does not restore has none.
  EXPECT_EQ(f.game.Checksum(good), f.frame->Checksum());
  auto flipped = good;
  flipped.back() ^= 1u;
  // Checksum has to compare the body with the header as well; returning the number stored in the
  // header would report a good checksum for a damaged body.
  EXPECT_THROW((void)f.game.Checksum(flipped), SnapshotRefused);
}

struct PeerResult {
  std::map<std::int32_t, std::uint64_t> Checksums[2];
  std::vector<std::int32_t> Mismatches;
  std::int32_t Rollbacks = 0;
};

// Runs a match between two peers in one thread. Each has its own context, game and systems, so
// they can agree only through the commands and data that pass over the link. Only the second peer
// gets the divergence.
PeerResult PeerRun(std::int32_t divergeAtTick) {
  SimulationContext contexts[2] = {SimulationContext(TestConfig(), BusySystems()),
                                   SimulationContext(TestConfig(), BusySystems(divergeAtTick))};
  MatchSimulation games[2] = {MatchSimulation(contexts[0]), MatchSimulation(contexts[1])};
  lockstep::InProcessLink link(3, 5, 42);
  auto a = lockstep::Session<MatchSimulation>::Peer(games[0], SessionSettings, 0, link.Endpoint(0));
  auto b = lockstep::Session<MatchSimulation>::Peer(games[1], SessionSettings, 1, link.Endpoint(1));
  lockstep::Session<MatchSimulation>* sessions[2] = {&a, &b};
  PeerResult result;
  for (int side = 0; side < 2; ++side) {
    // The side is captured by value because the loop variable is gone by the time the callback
    // runs, while the result outlives the stepping below.
    sessions[side]->OnVerified([&result, side](std::int32_t tick, std::uint64_t c) { result.Checksums[side][tick] = c; });
    sessions[side]->OnChecksumMismatch(
        [&result](std::int32_t tick, std::uint64_t, std::uint64_t, const std::vector<std::uint8_t>& snapshot) {
          EXPECT_FALSE(snapshot.empty()) << "the local snapshot of the tick is kept for the report";
          result.Mismatches.push_back(tick);
        });
  }
  // Verification lags behind the steps, since a tick waits for the other side's commands. The 12
  // extra steps let both sides verify up to MatchTicks.
  for (std::int32_t step = 1; step <= MatchTicks + 12; ++step) {
    for (const auto& [at, player] : ReadySchedule) {
      // A player's command goes in through that player's own session, so the other side learns of
      // it only over the link.
      if (at == step) sessions[player]->SendCommand(player, ReadyCommand(contexts[player]));
    }
    a.Step();
    b.Step();
  }
  result.Rollbacks = a.Rollbacks() + b.Rollbacks();
  return result;
}

TEST(Frame, TwoPeersWithLateJitteredCommandsVerifyTheLocalRunOnEveryTick) {
  const auto straight = StraightRun();
  const auto peers = PeerRun(0);
  // Without a rollback the peers would never have predicted wrongly, and the test would say
  // nothing about simulating ticks again.
  EXPECT_GT(peers.Rollbacks, 0);
  EXPECT_TRUE(peers.Mismatches.empty());
  for (int side = 0; side < 2; ++side) {
    for (const auto& [tick, checksum] : straight) {
      // Using at() makes a tick that a peer never verified an error, where operator[] would
      // quietly insert a zero.
      ASSERT_EQ(peers.Checksums[side].at(tick), checksum) << "side " << side << ", first difference at tick " << tick;
    }
  }
}

TEST(Frame, APeerThatDivergesOnPurposeIsCaughtAtThatTick) {
  const auto peers = PeerRun(812);
  ASSERT_FALSE(peers.Mismatches.empty());
  // The extra draw changes the generator in the globals, which are part of the checksum. The
  // mismatch therefore shows on the very tick, before any unit is affected.
  EXPECT_EQ(peers.Mismatches.front(), 812);
}

TEST(Frame, AnEmptyMatchStepsWithAChecksumPerTick) {
  // Uses the game's own systems in place of the busy one. Both frames are stepped by the same
  // game, so state kept outside the frame could set them apart.
  SimulationContext context(TestConfig(), SystemSetup::CreateSystems());
  MatchSimulation game(context);
  auto frame = game.CreateFrame();
  auto again = game.CreateFrame();
  std::uint64_t previous = 0;
  std::vector<lockstep::PlayerTickInput> none(2);
  for (int tick = 1; tick <= 3000; ++tick) {
    game.Step(*frame, none, true);
    game.Step(*again, none, true);
    const auto checksum = frame->Checksum();
    ASSERT_EQ(checksum, again->Checksum()) << tick;
    ASSERT_NE(checksum, previous) << "the tick number is state";
    previous = checksum;
  }
}

TEST(Frame, SetPlayerInputRefusesPlayersOutsideTheMatchAndNeverChangesTheSnapshot) {
  SimulationContext context(TestConfig(), SystemSetup::CreateSystems());
  MatchSimulation game(context);
  auto frame = game.CreateFrame();
  const auto before = game.Snapshot(*frame);
  frame->SetPlayerInput(1, Input{});
  EXPECT_EQ(game.Snapshot(*frame), before);
  // The match has players 0 and 1, so 2 is the first index past the end; the others cover a
  // negative index and one far out.
  for (int player : {2, -1, 1000}) EXPECT_THROW(frame->SetPlayerInput(player, Input{}), std::out_of_range) << player;
  EXPECT_EQ(game.Snapshot(*frame), before);
}

TEST(Frame, ACopyHasTheSameGlobalsAndKeepsItsOwnSettingsCache) {
  SimulationContext context(TestConfig(), BusySystems());
  MatchSimulation game(context);
  auto frame = game.CreateFrame();
  std::vector<lockstep::PlayerTickInput> none(2);
  for (int i = 0; i < 50; ++i) game.Step(*frame, none, true);
  const StageSettings stage;
  const TerrainSettings terrain;
  frame->Settings().Stage = &stage;
  Frame copy(*frame);
  // Compares the raw bytes, padding included, which matters because the checksum hashes the stored
  // bytes.
  EXPECT_EQ(std::memcmp(&copy.Globals(), &frame->Globals(), sizeof(FrameGlobals)), 0);
  EXPECT_EQ(copy.Settings().Stage, nullptr) << "caches are not frame state";
  auto other = game.CreateFrame();
  other->Settings().Terrain = &terrain;
  *other = *frame;
  // Assignment copies the frame's state but leaves the target's own cache alone, while the copy
  // constructor above starts with an empty one.
  EXPECT_EQ(other->Settings().Terrain, &terrain);
  EXPECT_EQ(game.Snapshot(*other), game.Snapshot(*frame));
  // The copy's hooks act on the copy: destroying there frees the copy's heap lists only.
  game.Step(copy, none, true);
  EXPECT_NE(game.Snapshot(copy), game.Snapshot(*frame));
}

TEST(Frame, PlayerDataIsAppliedOnItsTickAndRefusedDataKeepsThePrevious) {
  SimulationContext context(TestConfig(), SystemSetup::CreateSystems());
  MatchSimulation game(context);
  auto frame = game.CreateFrame();
  RuntimePlayer player;
  player.PlayerName = Utf8String24::FromString("Ann");
  player.CurrentArenaIndex = 3;
  const auto good = RuntimePlayer::ToByteArray(player, 8192);
  std::vector<lockstep::PlayerTickInput> inputs(2);
  // The input holds only a pointer, so the bytes have to stay alive until Step returns.
  inputs[0].PlayerData = &good;
  game.Step(*frame, inputs, true);
  EXPECT_EQ(frame->GetPlayerData(0).CurrentArenaIndex, 3);
  const std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 3);
  inputs[0].PlayerData = &truncated;
  // Set up after the good data was applied, so the single line counted below comes from the
  // refused data.
  lockstep::LogCapture capture;
  game.Step(*frame, inputs, true);
  EXPECT_EQ(frame->GetPlayerData(0).CurrentArenaIndex, 3);
  EXPECT_EQ(capture.Lines().size(), 1u);
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// Raises one unsynced and one synced event per tick, with payloads that depend on the frame.
class EventSystem : public ListedSystem {
 public:
  // Keeps no state of its own. The events depend only on the frame, so simulating a tick again
  // with the same command raises the same events.
  EventSystem() : ListedSystem("EventSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& f) override {
    // The command reaches the other peer late. Until then that peer predicts a tick without it and
    // puts 0 in the payload, and the verified run of the same tick puts 1.
    const bool ready = dynamic_cast<const PlayerReadyCommand*>(f.GetPlayerCommand(1)) != nullptr;
    events::OnDamageResisted(f.Events(), f.IsVerified(), f.Number(), EntityHandle{ready ? 1 : 0, f.Number()},
                             EDamageType::Magic);
    events::Death(f.Events(), f.IsVerified(), f.Number(), EntityHandle{f.Number(), 1});
  }
};

TEST(Frame, EventsOfReSimulatedTicksReachTheClientOnce) {
  // The list of systems is built by a lambda called on the spot, and each context gets a system of
  // its own.
  SimulationContext first(TestConfig(), [] {
    std::vector<SystemPtr> roots;
    roots.push_back(std::make_unique<EventSystem>());
    return roots;
  }());
  SimulationContext second(TestConfig(), [] {
    std::vector<SystemPtr> roots;
    roots.push_back(std::make_unique<EventSystem>());
    return roots;
  }());
  MatchSimulation gameA(first), gameB(second);
  lockstep::InProcessLink link(4, 4, 3);
  auto a = lockstep::Session<MatchSimulation>::Peer(gameA, SessionSettings, 0, link.Endpoint(0));
  auto b = lockstep::Session<MatchSimulation>::Peer(gameB, SessionSettings, 1, link.Endpoint(1));
  std::map<std::int32_t, int> resisted;
  std::map<std::int32_t, int> deaths;
  constexpr std::int32_t steps = 300;
  for (std::int32_t step = 1; step <= steps; ++step) {
    // Commands come only from player 1, so the first peer, whose events are counted, is the one
    // that has to predict and roll back.
    if (step % 17 == 0) b.SendCommand(1, ReadyCommand(second));
    a.Step();
    b.Step();
    // Called after each step with the latest verified tick, so events of predicted ticks are
    // offered while they may still be corrected. That is the situation in which an event could be
    // delivered twice.
    first.Events().Dispatch(a.VerifiedTick(), [&](std::int32_t kind, const lockstep::SimulationEvent& event) {
      if (kind == EventOnDamageResisted::Id) resisted[event.Tick]++;
      if (kind == EventDeath::Id) deaths[event.Tick]++;
    });
    second.Events().Dispatch(b.VerifiedTick(), [](std::int32_t, const lockstep::SimulationEvent&) {});
  }
  ASSERT_GT(a.Rollbacks(), 0);
  const std::int32_t verified = a.VerifiedTick();
  // Makes sure that the loop below covers at least 281 ticks. Ticks after the verified one are
  // left out, since they are still predictions.
  ASSERT_GT(verified, steps - 20);
  for (std::int32_t tick = 1; tick <= verified; ++tick) {
    // A tick whose event never arrived reads as 0 from the map and fails here.
    EXPECT_EQ(deaths[tick], 1) << "a synced event comes from the verified frame only, tick " << tick;
    // A wrong prediction changes the payload, so that tick's event reaches the client twice:
    // once as predicted, once as verified. A right one is recognised and delivered once.
    const bool commandTick = (tick - SessionSettings.InputDelay) % 17 == 0;
    if (commandTick) {
      EXPECT_GE(resisted[tick], 1) << tick;
    } else {
      EXPECT_EQ(resisted[tick], 1) << "an unsynced event of a re-simulated tick is delivered once, tick " << tick;
    }
  }
}

}  // namespace
}  // namespace sim

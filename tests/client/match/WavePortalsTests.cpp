/*
 * Checks how the portal system opens the portals that a wave's spawns come from and closes them
 * again. A test builds paths and portals as scene objects, runs one engine frame so the system
 * collects them, then hands it a wave and steps it by hand with a tick counter. A spawn is due at
 * its start tick less the lead of 60, counted from the wave's start offset, and a frame takes at
 * most one spawn off the schedule. The frame counts follow from that rule and from a closing timer
 * of 3 s, or 180 ticks.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "client/match/Entities.h"
#include "client/match/WavePortals.h"
#include "platform/engine/Particles.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::PortalRender;
using client::WavePortalsSystem;
using State = client::PortalRender::State;
using lockstep::FixedPoint;

constexpr std::int32_t Lead = 60;  // one second at 60 ticks a second
const FixedPoint Tick = FixedPoint::FromRatio(1, 60);

sim::WaveSpawn Spawn(std::uint16_t tick, sim::WavePathType path) {
  sim::WaveSpawn spawn{};
  spawn.StartTick = tick;
  spawn.Path = path;
  return spawn;
}

// A board with authored paths and portals; the system finds them on its first frame.
class WavePortalsTest : public enginetest::EngineFixture {
 protected:
  // LocalPlayer outlives the fixture, so a test that picks a player must not leave its choice to
  // the next one. In the destructor the reset also runs when an ASSERT ends the test body early.
  ~WavePortalsTest() override { client::Entities::LocalPlayer = -1; }

  // A path whose first node sits at (x, y), simulation space.
  void AddPath(float x, float y) {
    // The manager is made on the first call, so a test that adds no path has none in its scene.
    // Setting manager_ back to null makes the next call build a new one.
    if (manager_ == nullptr) manager_ = engine.CreateObject("Paths")->AddComponent<client::EntityComponentPathManager>();
    engine::SceneObject* path = engine.CreateObject("Path" + std::to_string(manager_->paths.size()), manager_->Owner());
    auto* instance = path->AddComponent<client::EntityComponentPathInstance>();
    engine::SceneObject* entry = path->CreateChild("Node0");
    entry->SetPosition({x, y, 0});
    engine::SceneObject* exit = path->CreateChild("Node1");
    exit->SetPosition({x, -y, 0});
    instance->nodes = {entry, exit};
    manager_->paths.emplace_back(path);
  }
  PortalRender* AddPortal(const std::string& name, float x, float y, std::vector<sim::WavePathType> paths) {
    engine::SceneObject* object = engine.CreateObject(name);
    object->SetPosition({x, y, 0});
    auto* portal = object->AddComponent<PortalRender>();
    portal->_pathTypes = std::move(paths);
    portal->particleSystem = object->CreateChild("Particles")->AddComponent<engine::ParticleSystem>();
    return portal;
  }
  // Path1 leaves from the first portal, Path2 from the second.
  std::pair<PortalRender*, PortalRender*> TwoPortalsOfOnePathEach() {
    AddPath(-1, 3);
    AddPath(1, 3);
    return {AddPortal("First", -1, 3, {sim::WavePathType::Path1}), AddPortal("Second", 1, 3, {sim::WavePathType::Path2})};
  }
  // Call this after the paths and portals are in place and before Frames(), which needs system_.
  WavePortalsSystem* StartSystem() {
    system_ = engine.CreateObject("WavePortals")->AddComponent<WavePortalsSystem>();
    Step();
    return system_;
  }
  // Engine frames at the wave manager's tick, one tick a frame.
  void Frames(int count) {
    // Calls the system directly, so no engine frame passes here. tick_ is handed over before it is
    // raised: after OnWaveStart(&spawns, tick_) the first frame is tick 0 of the wave, and
    // Frames(10) covers ticks 0 to 9.
    for (int i = 0; i < count; ++i) system_->Step(tick_++, Lead, Tick);
  }
  // State, particle object and playback must agree, so a half-switched portal does not count as
  // open.
  static bool On(const PortalRender* portal) {
    return portal->GetState() == State::On && portal->particleSystem->Owner()->ActiveSelf() && portal->particleSystem->IsPlaying();
  }

  client::EntityComponentPathManager* manager_ = nullptr;
  WavePortalsSystem* system_ = nullptr;
  std::uint32_t tick_ = 0;
};

TEST_F(WavePortalsTest, PortalsNearestEachEntryAndItsMirrorAreListedOnceAndPlacedForThisClient) {
  for (const std::int32_t local : {0, 1}) {
    SCOPED_TRACE(local);
    client::Entities::LocalPlayer = local;
    manager_ = nullptr;
    // Two paths leave from the same upper portal; the lower one is their mirror.
    AddPath(-0.5f, 3.5f);
    // Both entries are nearest to Upper, at distances of 0.1 and about 0.22, while Far is more
    // than 4 away from either. With the mirror, Lower, that makes two portals in the list, not
    // four.
    AddPath(-0.4f, 3.4f);
    PortalRender* upper = AddPortal("Upper", -0.5f, 3.6f, {sim::WavePathType::Path1});
    PortalRender* lower = AddPortal("Lower", -0.5f, -3.6f, {sim::WavePathType::Path1});
    PortalRender* far = AddPortal("Far", 3, 0, {sim::WavePathType::Path2});
    WavePortalsSystem* system = StartSystem();

    ASSERT_EQ(system->Portals().size(), 2U);
    EXPECT_EQ(system->Portals()[0].Get(), upper);
    EXPECT_EQ(system->Portals()[1].Get(), lower);
    // Upper serves both entries. Mirroring it once per path would flip it twice and leave it at
    // 3.6 for player 1.
    const float sign = local == 1 ? -1.0f : 1.0f;
    EXPECT_NEAR(upper->Owner()->Position().y, sign * 3.6f, 1e-4f) << "mirrored once for player 1";
    EXPECT_NEAR(upper->Owner()->Position().z, sign * 3.6f, 1e-4f);
    EXPECT_FLOAT_EQ(far->Owner()->Position().y, 0) << "a portal at no entry stays where it was";
    EXPECT_EQ(upper->GetState(), State::Off);
    EXPECT_FALSE(upper->particleSystem->Owner()->ActiveSelf());

    // Both rounds share one engine, so this round's objects must go, or the next system would find
    // the old portals too.
    for (engine::SceneObject* object : {upper->Owner(), lower->Owner(), far->Owner(), manager_->Owner(), system->Owner()}) engine.Destroy(object);
    Step();
  }
}

TEST_F(WavePortalsTest, WithoutAPathManagerTheErrorIsLoggedAndNoPortalOpens) {
  // The capture must exist before StartSystem(), whose frame logs the error.
  enginetest::LogCapture log;
  PortalRender* portal = AddPortal("Portal", 0, 3, {sim::WavePathType::Path1});
  WavePortalsSystem* system = StartSystem();
  EXPECT_EQ(log.Count(engine::LogType::Error, "PathManager not found"), 1);
  EXPECT_TRUE(system->Portals().empty());
  // Tick 0 less the lead is -60, so the spawn is already due on the first frame. The portal stays
  // shut for want of a path manager, not because it is too early.
  const std::vector<sim::WaveSpawn> spawns{Spawn(0, sim::WavePathType::Path1)};
  system->OnWaveStart(&spawns, 0);
  Frames(2);
  EXPECT_EQ(portal->GetState(), State::Off);
}

TEST_F(WavePortalsTest, SpawnsOpenTheirPortalsInTickOrderOnePerFrameALeadTimeEarly) {
  const auto [first, second] = TwoPortalsOfOnePathEach();
  WavePortalsSystem* system = StartSystem();
  // Out of order in the wave record; the two at tick 100 keep the wave's order.
  const std::vector<sim::WaveSpawn> spawns{Spawn(100, sim::WavePathType::Path2), Spawn(100, sim::WavePathType::Path1),
                                           Spawn(70, sim::WavePathType::Path1)};
  // Starting at 500 shows that spawn ticks count from the offset: tick 70 is due at 500 + 70 - 60
  // = 510.
  tick_ = 500;
  system->OnWaveStart(&spawns, tick_);
  EXPECT_FLOAT_EQ(system->WaveStartOffset(), 500);

  Frames(10);  // ticks 0..9 into the wave: tick 70 is due at 10
  EXPECT_FALSE(On(first));
  Frames(1);
  EXPECT_TRUE(On(first)) << "opened at 70 - 60";
  EXPECT_FALSE(On(second));
  EXPECT_EQ(system->NextSpawnIndex(), 1U);
  Frames(29);  // to tick 39, one before 100 - 60
  EXPECT_EQ(system->NextSpawnIndex(), 1U);
  Frames(1);
  EXPECT_TRUE(On(second)) << "the earlier of the equal ticks in the wave comes first";
  EXPECT_EQ(system->NextSpawnIndex(), 2U);
  Frames(1);
  EXPECT_EQ(system->NextSpawnIndex(), 3U) << "the second of the equal ticks on the next frame";
}

TEST_F(WavePortalsTest, AWaveWithoutSpawnsMovesOnlyTheOffsetAndAnExtraWaveMergesFromItsStart) {
  const auto [first, second] = TwoPortalsOfOnePathEach();
  WavePortalsSystem* system = StartSystem();
  const std::vector<sim::WaveSpawn> spawns{Spawn(60, sim::WavePathType::Path1), Spawn(300, sim::WavePathType::Path1)};
  system->OnWaveStart(&spawns, 0);
  Frames(1);
  EXPECT_TRUE(On(first));
  ASSERT_EQ(system->NextSpawnIndex(), 1U);

  system->OnWaveStart(nullptr, 20);
  EXPECT_EQ(system->Schedule().size(), 2U);
  EXPECT_EQ(system->NextSpawnIndex(), 1U);
  EXPECT_FLOAT_EQ(system->WaveStartOffset(), 20);

  // The extra wave starts at tick 100 while the main one still spawns.
  const std::vector<sim::WaveSpawn> extra{Spawn(120, sim::WavePathType::Path2)};
  // tick_ jumps from 1 to 100 and becomes the new offset, so the Path2 spawn is due at 100 + 120 -
  // 60 = 160. Measured from the old offset of 20 it would be due at 80 and open on the first frame
  // here.
  tick_ = 100;
  system->OnExtraWaveStarts(extra, tick_);
  // Entry 0 is the spawn already taken. 120 goes in ahead of 300, so the unchanged index of 1 now
  // points at the extra wave's spawn.
  ASSERT_EQ(system->Schedule().size(), 3U);
  EXPECT_EQ(system->Schedule()[1].StartTick, 120) << "merged into the remaining schedule in tick order";
  EXPECT_EQ(system->NextSpawnIndex(), 1U);
  Frames(60);  // ticks 0..59 after the extra wave's start
  EXPECT_FALSE(On(second));
  Frames(1);
  EXPECT_TRUE(On(second)) << "measured from the extra wave's start";
}

// Path1 opens at tick 0 and Path2 at 120 - 60 = 60, each for 180 ticks. After 1 + 60 + 122 frames
// the last tick is 182, past Path1's end; 56 more reach 238, just short of Path2's end at 240, and
// 4 more reach 242. Staying two ticks clear keeps the checks independent of how 1/60 s rounds.
TEST_F(WavePortalsTest, APortalOfTwoPathsStaysOpenUntilNeitherIsActiveAndTimersFireForGood) {
  AddPath(0, 3);
  PortalRender* shared = AddPortal("Shared", 0, 3, {sim::WavePathType::Path1, sim::WavePathType::Path2});
  WavePortalsSystem* system = StartSystem();
  const std::vector<sim::WaveSpawn> spawns{Spawn(60, sim::WavePathType::Path1), Spawn(120, sim::WavePathType::Path2)};
  system->OnWaveStart(&spawns, 0);
  Frames(1);  // Path1 opens at tick 0
  EXPECT_TRUE(On(shared));
  Frames(60);  // Path2 opens at tick 60
  Frames(122);  // Path1's timer has run 3 s of 1/60 s ticks
  EXPECT_TRUE(On(shared)) << "Path2 is still active";
  Frames(56);
  EXPECT_TRUE(On(shared)) << "Path2 opened 178 ticks ago";
  Frames(4);
  EXPECT_EQ(shared->GetState(), State::Off);
  EXPECT_FALSE(shared->particleSystem->Owner()->ActiveSelf());

  // Every 3 s the timers fire again, closing what is closed; a later opening is closed by them.
  system->ActivatePortals(static_cast<std::int32_t>(sim::WavePathType::Path1));
  EXPECT_TRUE(On(shared));
  // Wherever the timer stands at this opening, 182 ticks cover a whole period of 180, so it fires
  // at least once.
  Frames(182);
  EXPECT_EQ(shared->GetState(), State::Off);
}

TEST_F(WavePortalsTest, TwoPortalsServingFourPathsKeepOpeningThroughTheWave) {
  AddPath(-1, 3);
  AddPath(1, 3);
  PortalRender* left = AddPortal("Left", -1, 3, {sim::WavePathType::Path1, sim::WavePathType::Path2});
  PortalRender* right = AddPortal("Right", 1, 3, {sim::WavePathType::Path3, sim::WavePathType::Path4});
  WavePortalsSystem* system = StartSystem();
  // Path values 2 and 3 lie beyond the portal count; a Path4 spawn no portal lists would stall
  // nothing either.
  std::vector<sim::WaveSpawn> spawns;
  const sim::WavePathType order[] = {sim::WavePathType::Path3, sim::WavePathType::Path1, sim::WavePathType::Path4, sim::WavePathType::Path2};
  // Starts of 60, 460, 860 and so on up to 2860 fall due at 0, 400, 800 and so on, the first frame
  // of each 400-frame round. The 180 ticks a portal stays open end well before the round does.
  for (int i = 0; i < 8; ++i) spawns.push_back(Spawn(static_cast<std::uint16_t>(60 + 400 * i), order[i % 4]));
  system->OnWaveStart(&spawns, 0);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    Frames(1);
    const bool rightPath = order[i % 4] == sim::WavePathType::Path3 || order[i % 4] == sim::WavePathType::Path4;
    EXPECT_TRUE(On(rightPath ? right : left));
    EXPECT_EQ(system->NextSpawnIndex(), static_cast<std::size_t>(i + 1));
    Frames(399);
    EXPECT_FALSE(On(left));
    EXPECT_FALSE(On(right));
  }
}

TEST_F(WavePortalsTest, ASpawnOnAPathNoPortalServesIsPassedOver) {
  AddPath(0, 3);
  PortalRender* portal = AddPortal("Portal", 0, 3, {sim::WavePathType::Path1});
  WavePortalsSystem* system = StartSystem();
  // Both are due at tick 0. The Path3 spawn uses up the first frame and opens nothing, so the
  // portal opens one frame later.
  const std::vector<sim::WaveSpawn> spawns{Spawn(60, sim::WavePathType::Path3), Spawn(60, sim::WavePathType::Path1)};
  system->OnWaveStart(&spawns, 0);
  Frames(1);
  EXPECT_EQ(system->NextSpawnIndex(), 1U);
  EXPECT_FALSE(On(portal));
  Frames(1);
  EXPECT_TRUE(On(portal));
}

}  // namespace

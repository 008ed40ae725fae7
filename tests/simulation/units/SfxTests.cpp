/*
 * Follows a sound request from its template to the play and remove events it raises. The request
 * lives in an SfxInfo component on one shared entity; the tests update a system by hand, then
 * drain the event queue and count what came out. Removal is reached by three routes: an explicit
 * stop, taking the component away, and the death signal. Because the counts come from the queue, a
 * test has to drain what an earlier step left before it measures the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/units/SfxSystem.h"

namespace sim {
namespace {

using lockstep::EntityHandle;

// Handed to Dispatch as its tick. It lies far beyond the frame's number, which these tests do not
// advance.
constexpr std::int32_t FinalTick = 1 << 30;

class SfxTest : public ::testing::Test {
 protected:
  // Systems() runs while context_ is being built, before frame_ and entity_ exist, so it must not
  // touch them; being static, it cannot.
  SfxTest() : context_(RuntimeConfig{}, Systems(), 60), frame_(context_) { entity_ = frame_.Entities().Create(); }

  static std::vector<SystemPtr> Systems() {
    std::vector<SystemPtr> roots;
    roots.push_back(std::make_unique<SfxSystem>());
    return roots;
  }

  SfxInfo& AddRequest(std::uint8_t delay, std::uint8_t duration, std::uint8_t nextDelay, bool loop) {
    SfxInfo source{};
    source.DelayFrame = delay;
    source.Duration = duration;
    source.NextDelayFrame = nextDelay;
    source.isLoop = loop;
    SfxInfo& sfx = frame_.Entities().AddOrGet<SfxInfo>(entity_);
    sfx.Initialize(source, entity_, lockstep::FixedPoint::FromInt(3), lockstep::FixedPoint::FromInt(4));
    return sfx;
  }

  struct Counts {
    int Played = 0;
    int Removed = 0;
  };
  // Draining consumes the events: a second call straight after reports zero, so a count covers
  // what was raised since the previous drain.
  Counts Drain() {
    Counts counts;
    context_.Events().Dispatch(FinalTick, [&](std::int32_t kind, const lockstep::SimulationEvent&) {
      if (kind == EventOnPlaySfx::Id) ++counts.Played;
      if (kind == EventOnRemoveSfx::Id) ++counts.Removed;
    });
    return counts;
  }
  // The 1-based updates on which the request played, over `updates` system updates.
  std::vector<int> PlayedOn(int updates) {
    std::vector<int> played;
    // Updates go through this local system, not the one registered in context_. The numbering
    // restarts at 1 with each call, but the request's counters are in its component and carry on.
    SfxSystem system;
    for (int update = 1; update <= updates; ++update) {
      system.Update(frame_);
      if (Drain().Played > 0) played.push_back(update);
    }
    return played;
  }

  SimulationContext context_;
  Frame frame_;
  EntityHandle entity_;
};

struct PlayCase {
  const char* why;
  std::uint8_t delay, duration, nextDelay;
  bool loop;
  std::vector<int> expected;
};

TEST_F(SfxTest, PlaysAfterItsDelayCountedInUpdates) {
  // In the loop case 3 + 2 = 5 updates separate the plays, giving 2, 7 and 12. A further one would
  // fall on 17, which the 30 updates would reveal.
  const PlayCase cases[] = {
      {"delay 0 plays on the second update and never again", 0, 0, 0, false, {2}},
      {"delay d plays on update d + 2", 3, 0, 0, false, {5}},
      {"a duration below the delay is raised so the request still plays", 4, 1, 0, false, {6}},
      {"a loop repeats every NextDelayFrame + 2 updates until its duration passes", 0, 10, 3, true, {2, 7, 12}},
  };
  for (const PlayCase& c : cases) {
    SCOPED_TRACE(c.why);
    frame_.Entities().Remove<SfxInfo>(entity_);
    // An event left over here would be picked up by the first drain in PlayedOn and look like a
    // play on update 1.
    Drain();
    AddRequest(c.delay, c.duration, c.nextDelay, c.loop);
    EXPECT_EQ(PlayedOn(30), c.expected);
  }
}

TEST_F(SfxTest, InitializeCopiesTheTemplateAndResetsCounters) {
  SfxInfo source{};
  source.DelayFrame = 2;
  source.NextDelayFrame = 5;
  source.currentDelay = 9;
  source.currentDuration = 9;
  source.wasPlayed = true;
  source.Prefix = Utf8String32::FromString("taunt");
  SfxInfo sfx{};
  sfx.Initialize(source, entity_, lockstep::FixedPoint::FromInt(3), lockstep::FixedPoint::FromInt(4));
  EXPECT_EQ(sfx.Entity, entity_);
  // The template's Duration is 0, below its DelayFrame of 2, and is raised to one past the delay:
  // 2 + 1 = 3.
  EXPECT_EQ(sfx.Duration, 3);
  EXPECT_EQ(sfx.NextDelayFrame, 5);
  EXPECT_EQ(sfx.currentDelay, 0);
  EXPECT_EQ(sfx.currentDuration, 0);
  EXPECT_FALSE(sfx.wasPlayed);
  EXPECT_EQ(sfx.Prefix.ToString(), "taunt");
  EXPECT_EQ(sfx.Postition.X, lockstep::FixedPoint::FromInt(3));
  EXPECT_EQ(sfx.Postition.Y, lockstep::FixedPoint::FromInt(4));
}

TEST_F(SfxTest, AStoppedRequestIsRemovedAndNeverPlays) {
  AddRequest(2, 0, 0, false).Stop(frame_);
  EXPECT_EQ(Drain().Removed, 1);
  // Unstopped, a delay of 2 would play on update 4, well inside these ten.
  EXPECT_TRUE(PlayedOn(10).empty());
}

TEST_F(SfxTest, ARequestOfAMissingEntityDoesNothing) {
  AddRequest(0, 0, 0, false);
  // A copy by value outlives both the component and the entity, so Update can still be called with
  // a handle that no longer names a living entity. With delay 0 the play would come on the second
  // of the five calls.
  SfxInfo orphan = frame_.Entities().Get<SfxInfo>(entity_);
  frame_.Entities().Remove<SfxInfo>(entity_);
  frame_.Entities().DestroyInstantly(entity_);
  Drain();
  for (int i = 0; i < 5; ++i) orphan.Update(frame_, entity_);
  EXPECT_EQ(Drain().Played, 0);
  EXPECT_EQ(orphan.currentDelay, 0);
}

TEST_F(SfxTest, RemovingTheComponentStopsOnlyALoop) {
  AddRequest(0, 10, 0, true);
  frame_.Entities().Remove<SfxInfo>(entity_);
  EXPECT_EQ(Drain().Removed, 1) << "looped";
  AddRequest(0, 10, 0, false);
  frame_.Entities().Remove<SfxInfo>(entity_);
  EXPECT_EQ(Drain().Removed, 0) << "one-shot";
}

TEST_F(SfxTest, DeathAnnouncesRemovalEvenAfterThePlayAndLeavesTheRequest) {
  AddRequest(0, 0, 0, false);
  // The play is over and drained here, so the removal counted below comes from the death alone.
  EXPECT_EQ(PlayedOn(3), std::vector<int>{2});
  frame_.Signals().OnDeath(entity_, EntityHandle::None);
  EXPECT_EQ(Drain().Removed, 1);
  EXPECT_TRUE(frame_.Entities().Get<SfxInfo>(entity_).wasPlayed);
  const EntityHandle silent = frame_.Entities().Create();
  frame_.Signals().OnDeath(silent, EntityHandle::None);
  EXPECT_EQ(Drain().Removed, 0) << "an entity without a request raises nothing";
}

}  // namespace
}  // namespace sim

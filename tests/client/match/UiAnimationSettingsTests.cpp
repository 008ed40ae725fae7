/*
 * Checks the conversion of the simulation's animation settings into the form the UI animation
 * player reads, and then the player running on the result. The fixture builds one asset in fixed
 * point. The first test compares the converted fields with raw values, and the second gives the
 * same asset to a live player and steps the engine to watch its events and attach points.
 */
#include "client/match/UiAnimationSettingsOf.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulation/units/GeneratedAssets.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::UiAnimationSettings;
using lockstep::FixedPoint;

// One unit is 65536 raw steps, and the cast drops the remainder: 0.3 gives 19660.8 and is stored
// as 19660. Expected values go through this same helper, so they are cut in the same way.
FixedPoint Fixed(double v) { return FixedPoint::FromRaw(static_cast<std::int64_t>(v * 65536)); }

sim::AttachPoint Point(sim::EAttachPoint type, double x, double y, double z) { return {type, {Fixed(x), Fixed(y), Fixed(z)}}; }

// A chest's animation settings as the simulation's content holds them: "open" with two frames of
// attach points and two events, and "idle" with neither.
class UiAnimationSettingsTests : public enginetest::EngineFixture {
 protected:
  UiAnimationSettingsTests() {
    auto settings = std::make_shared<sim::AnimationSettings>();
    sim::Animation open;
    open.Name = "open";
    // Head comes first in one frame and second in the other, so finding it at index 1 later shows
    // that the points keep their order.
    open.Frames = {{Fixed(0), {Point(sim::EAttachPoint::Head, 1, 2, 0.5)}},
                   {Fixed(0.3), {Point(sim::EAttachPoint::Feet, 9, 0, 0), Point(sim::EAttachPoint::Head, 5, -1, 0)}}};
    open.Events = {{sim::EAnimationEvent::Attack1, Fixed(0.05)}, {sim::EAnimationEvent::Attack2, Fixed(0.25)}};
    sim::Animation idle;
    idle.Name = "idle";
    settings->animations = {open, idle};
    asset.Settings = settings;
    asset.swfAsset = "chest_clip";
  }
  sim::authoring::AnimationSettingsAsset asset;
};

TEST_F(UiAnimationSettingsTests, TheAssetsAnimationsBecomeTheUiPlayersSettingsInRawFixedPoint) {
  const auto ui = client::UiAnimationSettingsOf(asset);
  EXPECT_EQ(ui->swfAsset, "chest_clip");
  ASSERT_EQ(ui->animations.size(), 2u);
  const UiAnimationSettings::Animation& open = ui->animations[0];
  EXPECT_EQ(open.Name, "open");
  ASSERT_EQ(open.Frames.size(), 2u);
  EXPECT_EQ(open.Frames[1].Time, Fixed(0.3).Raw);
  ASSERT_EQ(open.Frames[1].AttachPoints.size(), 2u);
  const UiAnimationSettings::AttachPoint& head = open.Frames[1].AttachPoints[1];
  EXPECT_EQ(head.Type, static_cast<std::int32_t>(sim::EAttachPoint::Head));
  EXPECT_EQ(head.X, Fixed(5).Raw);
  EXPECT_EQ(head.Y, Fixed(-1).Raw) << "negative raw values keep their sign";
  ASSERT_EQ(open.Events.size(), 2u);
  EXPECT_EQ(open.Events[1].Name, static_cast<std::int32_t>(sim::EAnimationEvent::Attack2));
  EXPECT_EQ(open.Events[1].Time, Fixed(0.25).Raw);
  EXPECT_EQ(ui->animations[1].Name, "idle");
  EXPECT_TRUE(ui->animations[1].Frames.empty());

  // The settings pointer stays null here, and the conversion must still return an object that
  // carries the clip's name.
  sim::authoring::AnimationSettingsAsset bare;
  bare.swfAsset = "bare_clip";
  const auto empty = client::UiAnimationSettingsOf(bare);
  EXPECT_EQ(empty->swfAsset, "bare_clip");
  EXPECT_TRUE(empty->animations.empty()) << "an asset without settings has no animations";
}

TEST_F(UiAnimationSettingsTests, APlayerGivenTheAssetPlaysItsClipWithItsAttachPointsAndEvents) {
  // Inactive while its fields are set: the follower subscribes to its clip when it wakes.
  engine::SceneObject* object = engine.CreateObject("Chest");
  object->SetActive(false);
  auto* clip = object->AddComponent<engine::VectorAnimationPlayer>();
  // Ten frames at ten per second make a clip of one second, so each step of 0.1 below advances one
  // frame.
  clip->frameCount = 10;
  clip->frameRate = 10;
  auto* follower = object->AddComponent<client::SwfUIAnimation>();
  follower->clip = clip;
  follower->clipController = clip;
  std::vector<std::int32_t> events;
  follower->OnEvent = [&](std::int32_t e) { events.push_back(e); };
  object->SetActive(true);

  client::ConfigureClipSettings(*follower, asset);
  EXPECT_EQ(clip->clip, "chest_clip");
  clip->Play("open_once");
  // Attack2, timed at 0.25, is already pending right after Play; Attack1 at 0.05 is not delivered
  // in this run.
  EXPECT_EQ(follower->PendingEvent(), static_cast<std::int32_t>(sim::EAnimationEvent::Attack2));
  Step(0.1);
  // The point's z is height and is added to y on the flat UI: the stored (1, 2, 0.5) becomes (1,
  // 2.5, 0).
  EXPECT_EQ(follower->GetAttachPointPosition(static_cast<std::int32_t>(sim::EAttachPoint::Head)), (engine::Vector3{1, 2.5f, 0}));
  // The total is now 0.4 seconds, past the event at 0.25 and past the second frame at 0.3. Feet
  // exists only in that second frame, so finding it proves the switch.
  Steps(3, 0.1);
  EXPECT_EQ(events, (std::vector<std::int32_t>{static_cast<std::int32_t>(sim::EAnimationEvent::Attack2)}));
  EXPECT_EQ(follower->GetAttachPointPosition(static_cast<std::int32_t>(sim::EAttachPoint::Feet)), (engine::Vector3{9, 0, 0}));
}

}  // namespace

/*
 * Steps a marker's animation in fixed slices and checks which clip frame shows and how often
 * completion is reported. The marker is wired while inactive and switched on last, so it starts
 * playing with its clip, animator and subscriber in place.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "client/match/Animators.h"
#include "client/match/ClientVFX.h"
#include "client/match/ViewLooks.h"
#include "platform/engine/Animator.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::ClientVFX;

// A marker animation of 4 frames at 8 per second (0.5 s), stepped in frames of 1/8 s.
class ClientVfxTest : public enginetest::EngineFixture {
 protected:
  ClientVfxTest() {
    // 4 frames at 8 per second give the 0.5 s that AnimationTotalTime must report.
    client::ViewLooks::Global().Load(
        nlohmann::json{{"clips", {{"vfx-test-marker", {{"frameRate", 8}, {"sequences", {{"Idle1_1", 4}}}}}}}});
    engine::SceneObject* marker = engine.CreateObject("Marker");
    marker->SetActive(false);
    clip_ = marker->CreateChild("Clip")->AddComponent<engine::VectorAnimationPlayer>();
    vfx_ = marker->AddComponent<ClientVFX>();
    vfx_->swfAnimator = marker->AddComponent<client::SwfAnimator>();
    vfx_->SwfClipAsset = "vfx-test-marker";
    vfx_->OnAnimationCompleted.Connect({nullptr, {}, [this](ClientVFX* sender) {
                                          EXPECT_EQ(sender, vfx_);
                                          ++completed_;
                                        }});
    marker->SetActive(true);
  }
  // 0.125 has an exact binary form, so four steps add up to exactly 0.5 and the test of the
  // boundary does not depend on rounding.
  void Frames(int count) { Steps(count, 0.125); }

  engine::VectorAnimationPlayer* clip_ = nullptr;
  ClientVFX* vfx_ = nullptr;
  int completed_ = 0;
};

TEST_F(ClientVfxTest, ANewMarkerPlaysOnceByItselfAndHoldsItsLastPose) {
  Frames(1);
  EXPECT_FLOAT_EQ(vfx_->AnimationTotalTime(), 0.5f);
  EXPECT_EQ(clip_->sequence, ClientVFX::AnimationName);
  EXPECT_EQ(clip_->CurrentFrame(), 1);
  Frames(3);
  EXPECT_EQ(completed_, 0) << "at exactly its length it has not ended";
  // The end is reported once the time is past 0.5 s, so it takes the fifth step; the pose stays on
  // frame 3, the last of 0 to 3.
  Frames(1);
  EXPECT_EQ(completed_, 1);
  EXPECT_EQ(clip_->CurrentFrame(), 3) << "the last frame";
  Frames(4);
  EXPECT_EQ(completed_, 1) << "once per play";
  EXPECT_EQ(clip_->CurrentFrame(), 3);
}

TEST_F(ClientVfxTest, PlayOnceWhileItRunsRestartsItFromTheBeginning) {
  Frames(3);
  vfx_->PlayOnce();
  Frames(1);
  // Three steps had reached frame 3; without the restart this step would not show frame 1.
  EXPECT_EQ(clip_->CurrentFrame(), 1) << "back at the start";
  Frames(3);
  EXPECT_EQ(completed_, 0) << "the first play never ends on its own";
  Frames(1);
  EXPECT_EQ(completed_, 1);
  vfx_->PlayOnce();
  Frames(5);
  EXPECT_EQ(completed_, 2) << "an ended animation plays again";
}

}  // namespace

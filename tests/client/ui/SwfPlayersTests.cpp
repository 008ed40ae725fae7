/*
 * Plays a vector clip of ten frames at 10 fps through two components on one object. The animator
 * starts and chains sequences and takes the alpha of the canvas above; the follower looks up the
 * settings entry for the sequence being played and takes timed events and attach points from it.
 * The player is their shared state: both work from its current sequence and time. Steps of 0.1 s
 * advance it by one clip frame, so the step counts in the tests can be read as clip times.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/ui/SwfPlayers.h"
#include "tests/client/ui/WidgetFixture.h"

namespace {

using client::SwfAnimatorUI;
using client::SwfUIAnimation;
using client::UiAnimationSettings;

// Turns a number into 16.16 fixed point, as the settings hold times and coordinates: 0.5 becomes
// 32768. The cast drops the remainder, so 0.3 becomes 19660 and lies a little below 0.3.
constexpr std::int64_t Fixed(double v) { return static_cast<std::int64_t>(v * 65536); }

// A chest clip (10 frames at 10 fps) under a faded panel, its UI player, and its event follower.
class SwfPlayersTests : public uitest::WidgetFixture {
 protected:
  // The panel stays inactive until the player and follower fields are set, so the components wake
  // with them in place. The settings are handed over after activation. The uneven scale (2, 3)
  // shows a mix-up of the axes, and event 99 of the decoy would show up if the first "open" were
  // taken instead of the last.
  void SetUp() override {
    engine::SceneObject* panel = Box("Panel", {270, 480}, {300, 300});
    panel->SetActive(false);
    panel->AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    engine::SceneObject* clipObject = Box("Chest", {}, {200, 200}, panel);
    clipObject->localScale = {2, 3, 1};
    clipObject->AddComponent<engine::CanvasRenderer>();
    player = clipObject->AddComponent<engine::VectorAnimationPlayer>();
    player->clip = "chest";
    player->frameCount = 10;
    player->frameRate = 10;
    animator = clipObject->AddComponent<SwfAnimatorUI>();
    follower = clipObject->AddComponent<SwfUIAnimation>();
    follower->clip = player;
    follower->clipController = player;
    follower->OnEvent = [this](std::int32_t e) { events.push_back(e); };
    panel->SetActive(true);
    auto settings = std::make_shared<UiAnimationSettings>();
    settings->swfAsset = "chest_clip";
    UiAnimationSettings::Animation open;
    open.Name = "open";
    // The frame at 0.3 has two points of type 1, to show which one counts, and the frame at 0 has
    // none of type 2.
    open.Frames = {{Fixed(0.0), {{1, Fixed(1), Fixed(2), Fixed(0.5)}}}, {Fixed(0.3), {{1, Fixed(4), Fixed(1), 0}, {2, Fixed(9), 0, 0}, {1, Fixed(5), Fixed(1), 0}}}};
    open.Events = {{Fixed(0.2), 7}, {Fixed(0.5), 8}};
    UiAnimationSettings::Animation decoy;
    decoy.Name = "open";
    decoy.Events = {{Fixed(0.1), 99}};
    settings->animations = {decoy, open};  // when several match, the last one counts
    follower->clipSettings(settings);
  }
  engine::VectorAnimationPlayer* player = nullptr;
  SwfAnimatorUI* animator = nullptr;
  SwfUIAnimation* follower = nullptr;
  std::vector<std::int32_t> events;
};

TEST_F(SwfPlayersTests, PlayingTheSequenceAlreadyPlayingKeepsItsFrameAndOnlyChangesLoopAndCallback) {
  animator->Play("idle", false, nullptr);
  // The clip has to leave frame 0 first, or a restart by the second Play could not be told from
  // carrying on.
  Steps(4, 0.1);
  const int frame = player->CurrentFrame();
  int completed = 0;
  animator->Play("idle", true, [&](SwfAnimatorUI&) { ++completed; });
  EXPECT_EQ(player->CurrentFrame(), frame);
  EXPECT_TRUE(player->loop);
  animator->Play("idle", false, nullptr);
  EXPECT_FALSE(player->loop);
  EXPECT_EQ(follower->clipSettings()->swfAsset, player->clip) << "the settings give the clip its asset";
}

TEST_F(SwfPlayersTests, OnTheLastFrameTheCallbackRunsFirstThenTheNextSequenceStartsWithoutIt) {
  std::vector<std::string> log;
  animator->Play("open", false, [&](SwfAnimatorUI&) { log.push_back("completed during " + player->sequence); });
  // The sequence is the same, so this call only adds what comes next; the callback given in the
  // call before stays and still runs.
  animator->Play("open", false, "idle_loop", true);
  // 1.2 s is more than the clip's 1 s, so the last frame is reached and the next sequence has
  // begun.
  Steps(12, 0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"completed during open"}));
  EXPECT_EQ(player->sequence, "idle_loop");
  EXPECT_TRUE(player->loop);
  Steps(30, 0.1);
  EXPECT_EQ(log.size(), 1u) << "the next sequence carries no callback";
}

TEST_F(SwfPlayersTests, TheClipFollowsItsCanvasAlphaUnlessToldToIgnoreIt) {
  player->tint = {1, 0.5f, 0.25f, 1};
  Step();
  // The panel's alpha of 0.5 replaces the tint's 1, and the colour channels stay as set.
  EXPECT_EQ(player->tint, (engine::Color{1, 0.5f, 0.25f, 0.5f}));
  animator->_ignoreCanvasAlpha = true;
  player->tint.a = 1;
  Step();
  EXPECT_FLOAT_EQ(player->tint.a, 1);
}

TEST_F(SwfPlayersTests, ASplitSequenceNameFindsItsAnimationAndOnlyTheLastLaterEventIsRaised) {
  player->Play("open_loop");
  EXPECT_EQ(follower->CurrentSequencePart(), "open");
  // Events 7 at 0.2 and 8 at 0.5 are both later than the start; 8 is kept and 7 is passed over, so
  // nothing is raised at 0.4 s.
  EXPECT_EQ(follower->PendingEvent(), 8) << "the last event later than the start";
  Steps(4, 0.1);
  EXPECT_TRUE(events.empty());
  Steps(2, 0.1);
  EXPECT_EQ(events, (std::vector<std::int32_t>{8}));
  EXPECT_FALSE(follower->PendingEvent()) << "none later is left";
  // A rewind configures the pending event again.
  player->Play("open_loop");
  EXPECT_EQ(follower->PendingEvent(), 8);
  EXPECT_TRUE(follower->CheckClipString("open_loop"));
  // This check wants the whole sequence name, unlike the lookup of settings, which uses the part
  // before the underscore.
  EXPECT_FALSE(follower->CheckClipString("open"));
}

TEST_F(SwfPlayersTests, AttachPointsAreTheLastEarlierFramesScaledByTheClip) {
  player->Play("open");
  Step(0.1);
  // Frame at 0: type 1 at (1, 2 + 0.5) scaled (2, 3).
  EXPECT_EQ(follower->GetAttachPointPosition(1), (engine::Vector3{2, 7.5f, 0}));
  EXPECT_EQ(follower->GetAttachPointPosition(2), (engine::Vector3{})) << "a type the frame lacks";
  // At about 0.4 s the frame at 0.3 is the last earlier one: (5, 1) becomes (10, 3) and (9, 0)
  // becomes (18, 0).
  Steps(3, 0.1);
  EXPECT_EQ(follower->GetAttachPointPosition(1), (engine::Vector3{10, 3, 0})) << "the last point of the type";
  EXPECT_EQ(follower->GetAttachPointPosition(2), (engine::Vector3{18, 0, 0}));
  player->Play("unknown");
  Step(0.1);
  EXPECT_EQ(follower->GetAttachPointPosition(1), (engine::Vector3{})) << "no matching animation";
  follower->UpdateEvents(1);
  EXPECT_TRUE(events.empty());
  player->Play("open");
  // Called directly with 0.3, the only event earlier than that is 7 at 0.2.
  follower->UpdateEvents(0.3f);
  EXPECT_EQ(events, (std::vector<std::int32_t>{7})) << "the first event earlier than the time given";
}

}  // namespace

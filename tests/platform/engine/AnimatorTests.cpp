/*
 * Tests how animators, one-clip animations, tweens and vector animation players advance with
 * stepped time, and how sorting layers get their ids. The tests start playback, move the clock by
 * a fixed number of steps and then compare recorded events, frames or values. Step counts are
 * chosen to land clearly before or past an event or clip end, so changing a length or frame rate
 * means recounting the steps.
 */
#include <gtest/gtest.h>

#include "platform/engine/Animator.h"
#include "platform/engine/Tween.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using enginetest::EngineFixture;

// Sits on the same object as the animation and keeps the function names in firing order, so a test
// can check order and repeats together.
struct Receiver : engine::Component, engine::IAnimationEventReceiver {
  std::vector<std::string> events;
  void OnAnimationEvent(const std::string& function) override { events.push_back(function); }
};

// Kept apart from AnimatorTests because these tests build their own objects and need no ready-made
// animator.
class OneClipAnimationTests : public EngineFixture {};

class AnimatorTests : public EngineFixture {
 protected:
  // Initialised in declaration order: the object must come before the two components added to it.
  engine::SceneObject* object = engine.CreateObject("View");
  engine::Animator* animator = object->AddComponent<engine::Animator>();
  Receiver* receiver = object->AddComponent<Receiver>();
  void SetUp() override {
    animator->states = nlohmann::json::parse(R"([
      {"name": "Show", "length": 0.5, "events": [{"time": 0.25, "function": "Half"}, {"time": 0.5, "function": "Shown"}]},
      {"name": "Hide", "length": 0.5, "events": [{"time": 0.5, "function": "Hidden"}]}])");
  }
};

TEST_F(AnimatorTests, ClipEventsFireAsTheClipPassesThem) {
  animator->Play("Show");
  // Two steps reach 0.4 s, past the event at 0.25 but short of the one at 0.5.
  Steps(2, 0.2);
  EXPECT_EQ(receiver->events, (std::vector<std::string>{"Half"}));
  // Five steps make 1.0 s, twice the clip's length; the normalized time still stops at 1.
  Steps(3, 0.2);
  EXPECT_EQ(receiver->events, (std::vector<std::string>{"Half", "Shown"}));
  EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1);
}

TEST_F(AnimatorTests, PlayingFromTheEndFiresTheEndEventOnceAndAnUnknownStateChangesNothing) {
  // Starts at normalized time 1, which is 0.5 s, exactly where the event lies. Three steps show
  // that it fires there and does not repeat.
  animator->Play("Hide", 1);
  Steps(3);
  EXPECT_EQ(receiver->events, (std::vector<std::string>{"Hidden"}));
  // Capturing starts only now, so the one warning counted comes from the unknown state.
  enginetest::LogCapture capture;
  animator->Play("Nope");
  EXPECT_EQ(animator->CurrentState(), "Hide");
  EXPECT_EQ(capture.Count(engine::LogType::Warning), 1);
}

TEST_F(AnimatorTests, TweensRunOnScaledOrRealTimeAndKillAllStopsThemSilently) {
  float scaled = 0, real = 0;
  bool completed = false;
  engine.Tweens().To(0, 10, 1, [&](float v) { scaled = v; }).SetEase(engine::Ease::Linear).OnComplete([&] { completed = true; });
  engine.Tweens().To(0, 10, 1, [&](float v) { real = v; }).SetEase(engine::Ease::Linear).SetUpdate(true);
  // Five steps of 0.1 s are 0.5 s real but 0.25 s scaled, so the 0 to 10 tweens stand at 5 and
  // 2.5. SetUpdate(true) is what puts the second on real time.
  engine.GetTime().SetTimeScale(0.5f);
  Steps(5, 0.1);
  EXPECT_NEAR(scaled, 2.5f, 0.01f);
  EXPECT_NEAR(real, 5.0f, 0.01f);
  EXPECT_EQ(engine.Tweens().KillAll(), 2);
  // Two more seconds would finish even the scaled tween, so a completion call that survived the
  // kill would show up.
  Steps(20, 0.1);
  EXPECT_FALSE(completed);
  EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST_F(OneClipAnimationTests, AOneClipAnimationPlaysWhenEnabledAndStops) {
  engine::SceneObject* o = engine.CreateObject("Pulse");
  // Inactive while it is put together, so that the states are in place before enabling starts the
  // clip.
  o->SetActive(false);
  auto* animation = o->AddComponent<engine::Animation>();
  auto* r = o->AddComponent<Receiver>();
  animation->states = nlohmann::json::parse(R"([{"name": "Pulse", "length": 0.2, "events": [{"time": 0.2, "function": "Done"}]}])");
  EXPECT_FALSE(animation->IsPlaying());
  o->SetActive(true);
  EXPECT_TRUE(animation->IsPlaying());
  Steps(3, 0.1);
  EXPECT_EQ(r->events, (std::vector<std::string>{"Done"}));
  EXPECT_FALSE(animation->IsPlaying());
  animation->Play();
  animation->Stop();
  // Stopped before any step ran, so the event count stays at the one from the first run.
  Steps(3, 0.1);
  EXPECT_EQ(r->events.size(), 1u);
}

TEST_F(OneClipAnimationTests, AVectorAnimationCompletesAfterItsFramesUnlessItLoops) {
  auto* player = engine.CreateObject("Chest")->AddComponent<engine::VectorAnimationPlayer>();
  player->frameCount = 30;
  player->frameRate = 30;
  int completed = 0;
  player->onComplete.push_back([&] { ++completed; });
  player->Play("chest_open");
  Steps(15, 1.0 / 30);
  // One frame of tolerance, since summed steps of 1/30 s may round to either side of a frame
  // boundary.
  EXPECT_NEAR(player->CurrentFrame(), 15, 1);
  // 31 steps in all, one more than the 30 frames, so rounding cannot keep the clip from ending. It
  // rests on its last frame, 29.
  Steps(16, 1.0 / 30);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->CurrentFrame(), 29);
  player->loop = true;
  player->Play();
  // Three full passes; looping neither ends playback nor reports completion again.
  Steps(90, 1.0 / 30);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_EQ(completed, 1);
}

TEST_F(OneClipAnimationTests, AVectorAnimationTellsASequenceChangeFromARewindAndCountsFramesPerSequence) {
  auto* player = engine.CreateObject("Chest")->AddComponent<engine::VectorAnimationPlayer>();
  player->clip = "chest";
  player->frameCount = 10;
  player->sequences = {{"open", 4}};
  player->frameRate = 10;
  std::vector<std::string> events;
  player->onSequenceChanged.push_back([&] { events.push_back("changed:" + player->sequence); });
  player->onRewindPlaying.push_back([&] { events.push_back("rewind"); });
  player->Play("open");
  EXPECT_EQ(player->FrameCount(), 4);
  // Same sequence again, so this counts as a rewind and not as a change.
  player->Play("open");
  player->loop = true;
  // Five frames at 10 per second over a sequence of 4 wrap once, which gives the second rewind.
  Steps(5, 0.1);
  EXPECT_EQ(events, (std::vector<std::string>{"changed:open", "rewind", "rewind"})) << "a loop's wrap rewinds too";
  // Not listed in sequences, so the count falls back to frameCount, 10, and the end frame is 9.
  player->Play("idle");
  EXPECT_EQ(player->FrameCount(), 10) << "a sequence without its own count";
  player->GotoEndFrame();
  EXPECT_EQ(player->CurrentFrame(), 9);
  // With true the player also returns to frame 0 instead of holding frame 9.
  player->Stop(true);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->CurrentFrame(), 0);
  EXPECT_EQ(player->clip, "chest") << "playing a sequence keeps the clip asset";
}

}  // namespace

namespace {

class VectorAnimationPlayerTests : public enginetest::EngineFixture {};

TEST_F(VectorAnimationPlayerTests, ASetFrameShowsThatFrameAndResumePlaysOnFromIt) {
  auto* player = engine.CreateObject("Unit")->AddComponent<engine::VectorAnimationPlayer>();
  player->sequences = {{"walk", 24}};
  player->frameRate = 24;
  player->Play("walk");
  player->Stop();
  // Covers both ends of the 24 frames and jumps backwards as well as forwards, all while stopped.
  for (const int frame : {12, 23, 7, 0}) {
    player->SetCurrentFrame(frame);
    EXPECT_EQ(player->CurrentFrame(), frame);
  }
  player->SetCurrentFrame(40);
  EXPECT_EQ(player->CurrentFrame(), 23) << "clamped to the sequence";
  player->SetCurrentFrame(5);
  // Continues from frame 5, so two steps give 7; starting over from 0 would give 2.
  player->Resume();
  Steps(2, 1.0 / 24);
  EXPECT_EQ(player->CurrentFrame(), 7) << "no rewind";
}

TEST(SortingLayers, DefaultIsFirstAndANewNameGetsTheNextId) {
  EXPECT_EQ(engine::SortingLayers::NameToID("Default"), 0);
  const int units = engine::SortingLayers::NameToID("ViewsTestUnits");
  // Asks only for an id above the default's, as the exact number depends on the names registered
  // earlier in the process.
  EXPECT_GT(units, 0);
  EXPECT_EQ(engine::SortingLayers::NameToID("ViewsTestUnits"), units);
  EXPECT_EQ(engine::SortingLayers::IDToName(units), "ViewsTestUnits");
  EXPECT_EQ(engine::SortingLayers::IDToName(-1), "");
}

}  // namespace

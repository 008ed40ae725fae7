/*
 * Covers two time-driven UI pieces: a canvas group fade run by a tween, and a text that cycles
 * trailing dots. Tests advance the engine clock in fixed steps and compare the alpha or the text
 * with the value due at that moment. The tween id serves as evidence of whether a call started a
 * new fade.
 */
#include <gtest/gtest.h>

#include "client/ui/Fades.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::FadeUIView;
using client::LoadingTextAnimator;

class FadesTests : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    auto* o = engine.CreateObject("View");
    group = o->AddComponent<engine::CanvasGroup>();
    group->alpha = 0;
    fade = o->AddComponent<FadeUIView>();
    fade->viewCanvas = group;
  }
  engine::CanvasGroup* group = nullptr;
  FadeUIView* fade = nullptr;
};

TEST_F(FadesTests, ASecondSetVisibleStartsNoFadeAndAFadeOutStartsFromTheVisibleAlpha) {
  fade->SetVisible(true, 0);
  const auto id = fade->FadeTweenId();
  fade->SetVisible(true, 0);
  EXPECT_EQ(fade->FadeTweenId(), id);
  Steps(3, 0.02);
  EXPECT_NEAR(group->alpha, 0.3f, 0.02f) << "linear: 0.06 s of 0.1 s towards 0.5";
  fade->SetVisible(false, 0);
  EXPECT_FLOAT_EQ(group->alpha, 0.5f) << "jumps to alpha before fading out";
  EXPECT_FALSE(fade->IsVisible());
  // Five steps of 0.02 s cover the whole 0.1 s fade, after which the id returns to -1.
  Steps(5, 0.02);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_EQ(fade->FadeTweenId(), -1);
  fade->SetVisible(true, 0);
  fade->SetHidden();
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_FALSE(fade->IsVisible());
}

class LoadingTextTests : public enginetest::EngineFixture {
 protected:
  LoadingTextAnimator* Make(int maxLoop) {
    auto* o = engine.CreateObject("Busy");
    text = o->AddComponent<engine::Text>();
    text->SetText("Loading");
    auto* busy = o->AddComponent<LoadingTextAnimator>();
    busy->text = text;
    busy->_maxLoop = maxLoop;
    return busy;
  }
  engine::Text* text = nullptr;
};

TEST_F(LoadingTextTests, DotsStepOncePerSecondOfRealTimeAlsoWhileGameTimeIsPaused) {
  Make(4);
  // A time scale of 0 stops game time, so any dots that still advance must be counting real time.
  engine.GetTime().SetTimeScale(0);
  std::vector<std::string> shown;
  // The first dot is there after a single short step; each later round of 4 x 0.25 s adds one.
  // With a loop of 4 the dot count runs 1, 2, 3, 0, 1.
  Step(0.25);
  shown.push_back(text->GetText());
  for (int i = 0; i < 4; ++i) {
    Steps(4, 0.25);
    shown.push_back(text->GetText());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Loading.", "Loading..", "Loading...", "Loading", "Loading."}));
}

TEST_F(LoadingTextTests, AMaxLoopBelowOneShowsNoDotsInsteadOfDividingByZero) {
  Make(0);
  Steps(3, 1.0);
  EXPECT_EQ(text->GetText(), "Loading");
}

TEST_F(LoadingTextTests, HideOnAnInactiveTextDoesNothingAndWithoutAnimatorDeactivatesAtOnce) {
  auto* busy = Make(4);
  busy->Owner()->SetActive(false);
  busy->Hide();
  EXPECT_FALSE(busy->Owner()->ActiveSelf());
  // Show must still work here, which proves that the ignored Hide left nothing behind.
  busy->Show();
  EXPECT_TRUE(busy->Owner()->ActiveSelf());
  Step();
  busy->Hide();
  EXPECT_FALSE(busy->Owner()->ActiveSelf());
  EXPECT_EQ(text->GetText(), "Loading") << "disabling puts the base text back";
}

}  // namespace

namespace {

TEST_F(FadesTests, ACancelledFadeWritesNoMoreEvenWhenItsTweenIsGone) {
  fade->SetVisible(true, 0);
  Step(0.02);
  const float reached = group->alpha;
  fade->CancelFade();
  Steps(10, 0.02);
  EXPECT_FLOAT_EQ(group->alpha, reached);
  EXPECT_GE(fade->FadeTweenId(), 0) << "the id stays until the next fade";
  // Killing the tweens behind the view's back leaves it holding an id that no longer exists;
  // CancelFade has to accept that, and the next fade must still run to its end.
  engine.Tweens().KillAll();
  Step();
  fade->CancelFade();
  fade->SetVisible(false, 0);
  Steps(5, 0.02);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  // Disabling cancels the running fade.
  fade->SetVisible(true, 0);
  fade->SetEnabled(false);
  // Ten steps last 0.2 s, twice the fade time, so a fade that survived the disabling would have
  // reached 0.5.
  Steps(10, 0.02);
  EXPECT_FLOAT_EQ(group->alpha, 0);
}

}  // namespace

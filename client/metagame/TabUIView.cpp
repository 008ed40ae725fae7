/*
 * Slides a full-screen tab between its resting place and one tab width to either side, with canvas
 * group and particles following the open state. The indexed OnOpen and OnClosed choose the side by
 * comparing tab indices and call StartSlide, which runs the Slide routine or, on an inactive view,
 * jumps to the end. Both ways finish in EndSlide. The running slide is held in slide_ and is
 * stopped before another starts and on destruction. OnInitialize must come first, since it
 * measures the three positions.
 */
#include "client/metagame/TabUIView.h"

#include "client/metagame/MainMenuHost.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/shell/Mathfx.h"
#include "client/ui/Swipe.h"

namespace client::metagame {

engine::SceneObject* TabUIView::Root() const {
  if (engine::SceneObject* root = rectTransform.Get()) return root;
  return Owner();
}

void TabUIView::OnInitialize() {
  UIView::OnInitialize();
  engine::SceneObject* root = Root();
  // The root's z is left out of the stored positions because PlaceAt keeps whatever z the root
  // has.
  centerPosition = {root->localPosition.x, root->localPosition.y, 0};
  const float width = root->RectSize().x;
  leftPosition = centerPosition - engine::Vector3{width, 0, 0};
  rightPosition = centerPosition + engine::Vector3{width, 0, 0};
  isTabView = true;
  MetagameEvents* hub = MetagameEvents::Instance();
  hub_ = hub;
  hub->EventXPRoadFinishedOpening.Connect(Listen(this, &TabUIView::HideCanvasGroup));
  hub->EventOpenChestViewFinishedOpening.Connect(Listen(this, &TabUIView::HideCanvasGroup));
  hub->EventXPRoadViewClosed.Connect(Listen(this, &TabUIView::CheckShouldShowCanvas));
  hub->EventOpenChestViewClosed.Connect(Listen(this, &TabUIView::CheckShouldShowCanvas));
}

void TabUIView::OnDestroy() {
  StopRunning(slide_);
  if (MetagameEvents* hub = hub_.Get()) {
    hub->EventXPRoadFinishedOpening.Disconnect(Signal<>::Bind(this, &TabUIView::HideCanvasGroup));
    hub->EventOpenChestViewFinishedOpening.Disconnect(Signal<>::Bind(this, &TabUIView::HideCanvasGroup));
    hub->EventXPRoadViewClosed.Disconnect(Signal<>::Bind(this, &TabUIView::CheckShouldShowCanvas));
    hub->EventOpenChestViewClosed.Disconnect(Signal<>::Bind(this, &TabUIView::CheckShouldShowCanvas));
  }
  client::TabUIView::OnDestroy();
}

void TabUIView::PlayParticles() {
  for (const auto& particles : _particles) {
    if (engine::ParticleSystem* p = particles.Get()) p->Play(true);
  }
}

void TabUIView::StopParticles() {
  for (const auto& particles : _particles) {
    if (engine::ParticleSystem* p = particles.Get()) {
      p->Stop(true);
      p->Clear(true);
    }
  }
}

void TabUIView::OnOpen(int previousTabIndex) {
  client::TabUIView::OnOpen(previousTabIndex);
  PlayParticles();
  StopRunning(slide_);
  // With buttonIndex 2, coming from tab 1 gives 1 < 2, so the tab enters from the right; coming
  // from tab 3 it enters from the left.
  const engine::Vector3 start = previousTabIndex < buttonIndex   ? rightPosition
                                : previousTabIndex > buttonIndex ? leftPosition
                                                                 : centerPosition;
  StartSlide(start, centerPosition, true);
  EventOnOpen.Emit();
}

void TabUIView::OnOpen() {
  client::TabUIView::OnOpen();
  PlayParticles();
}

void TabUIView::OnClosed(int nextTabIndex) {
  client::TabUIView::OnClosed(nextTabIndex);
  StopParticles();
  StopRunning(slide_);
  // Mirrors the opening side: going from tab 2 to tab 1, tab 2 leaves to the right while tab 1
  // enters from the left, so both move the same way.
  const engine::Vector3 end = nextTabIndex < buttonIndex ? rightPosition : nextTabIndex > buttonIndex ? leftPosition : centerPosition;
  StartSlide(centerPosition, end, false);
  EventOnClosed.Emit();
}

void TabUIView::OnClosed() {
  client::TabUIView::OnClosed();
  StopParticles();
}

void TabUIView::PlaceAt(engine::Vector3 position) {
  engine::SceneObject* root = Root();
  root->localPosition = {position.x, position.y, root->localPosition.z};
}

void TabUIView::StartSlide(engine::Vector3 from, engine::Vector3 to, bool opening) {
  if (opening) ShowCanvasGroup();
  if (IsActiveAndEnabled()) {
    slide_ = StartOn(*this, Slide(from, to, opening));
  } else {
    EndSlide(to, opening);
  }
}

void TabUIView::EndSlide(engine::Vector3 to, bool opening) {
  PlaceAt(to);
  if (opening) {
    OnCurrentTabReachedPosition();
  } else {
    HideCanvasGroup();
  }
}

engine::Routine TabUIView::Slide(engine::Vector3 from, engine::Vector3 to, bool opening) {
  const MainMenuHost& menu = MainMenuHost::Current();
  const float frequency = menu.MenusInterpolationFrequency();
  const float amplitude = menu.MenusInterpolationAmplitude();
  const float power = menu.MenusInterpolationPower();
  float elapsed = 0;
  for (float t = 0; t <= 1;) {
    elapsed += UnscaledDelta();
    t = StepTime(elapsed, timeToOpenView);
    if (t > 1 && timeToOpenView <= 0) break;
    // The step that first passes 1 is still placed for one frame, and EndSlide then puts the tab
    // exactly on its target. With a duration of zero or less the break above skips that step.
    PlaceAt(Mathfx::Berp(from, to, t, frequency, amplitude, power));
    co_await engine::NextFrame{};
  }
  // The handle is cleared before EndSlide, so the slide no longer counts as running when the
  // overridable end hooks are called.
  slide_ = {};
  EndSlide(to, opening);
}

void TabUIView::ShowCanvasGroup() {
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = 1;
    group->interactable = true;
    group->blocksRaycasts = true;
  }
}

void TabUIView::HideCanvasGroup() {
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
  }
}

void TabUIView::CheckShouldShowCanvas() {
  // A tab that was closed while the covering view was up stays hidden when that view goes away.
  if (IsOpen()) ShowCanvasGroup();
}

void TabUIView::OnCurrentTabReachedPosition() {
  // Reached when an opening slide ends, not when it is stopped halfway, so the swipe stays marked
  // as under way until a tab has arrived.
  if (Swipe* swipe = MainMenuHost::Current().GetSwipe()) swipe->SetIsSwiping(false);
}

}  // namespace client::metagame

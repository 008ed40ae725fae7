/*
 * Runs the two fly-in effects, stars and key, on the same pattern: Initialize stores the callback,
 * turns the world target into a local one, hooks the icons' arrival and starts Flight as a
 * routine. Flight fades the background in, moves the icons, fades it out and then calls back. The
 * arrival hooks are function statics, so each is shared by all widgets of its class. Starting
 * again first stops the routines running under the same widget.
 */
#include "client/metagame/ChestFlyIns.h"

#include <vector>

#include "client/metagame/BraveryChest.h"
#include "client/metagame/MenuRoutines.h"
#include "platform/engine/Engine.h"

namespace client::metagame {

namespace {

// The background's alpha from one value to the other in real time; the end value at the end.
engine::Routine FadeGroup(engine::Ref<engine::CanvasGroup> group, float from, float to, float duration) {
  float elapsed = 0;
  float t = 0;
  while (t <= 1) {
    t = StepTime(elapsed, duration);
    // The group is looked up anew each frame because it may go away during the fade. A t past 1 is
    // not written, so alpha cannot overshoot before the exact end value is set below.
    if (engine::CanvasGroup* g = group.Get(); g != nullptr && t <= 1) g->alpha = from + (to - from) * t;
    co_await engine::NextFrame{};
    elapsed += UnscaledDelta();
  }
  if (engine::CanvasGroup* g = group.Get()) g->alpha = to;
}

// A world position in the widget's local space (depth 0), less an anchored offset.
engine::Vector3 LocalDestination(const engine::SceneObject& widget, engine::Vector3 world, engine::Vector3 offset) {
  const engine::Vector3 origin = widget.Position();
  // A target at (5, 3), a widget at (1, 1) and an offset of (1, 0) give (3, 2, 0).
  return {world.x - origin.x - offset.x, world.y - origin.y - offset.y, 0};
}

}  // namespace

std::function<void(std::int32_t)>& UIStarsManager::AnimateAddStarBar() {
  static std::function<void(std::int32_t)> hook;
  return hook;
}

void UIStarsManager::SetAlphaBackground(float alpha) {
  if (engine::CanvasGroup* g = canvasBk.Get()) g->alpha = alpha;
}

void UIStarsManager::Initialize(std::int32_t amount, engine::Vector3 position, std::function<void()> callback) {
  callback_ = std::move(callback);
  amount_ = amount;
  engine::Vector3 offset;
  if (UIMoveIconAnimation* first = star1.Get(); first != nullptr && first->Owner()->Parent() != nullptr) {
    offset = first->Owner()->Parent()->localPosition;
  }
  destination_ = LocalDestination(*Owner(), position, offset);
  for (const auto& star : {star1, star2, star3}) {
    if (UIMoveIconAnimation* s = star.Get()) s->OnDestinationReached = [this] { OnStarArrived(); };
  }
  // Set before the widget becomes active, so alpha left from earlier use does not show ahead of
  // the fade.
  SetAlphaBackground(0);
  Owner()->SetActive(true);
  auto& routines = engine::Engine::Get().Routines();
  routines.StopAll(this);
  routines.Start(this, Flight());
}

void UIStarsManager::OnStarArrived() {
  if (arrived_ == 0) {
    if (const auto& animate = AnimateAddStarBar()) animate(amount_);
  }
  ++arrived_;
}

engine::Routine UIStarsManager::Flight() {
  engine::Routine fadeIn = FadeGroup(canvasBk, 0, 1, FadeTime);
  co_await std::move(fadeIn);
  auto& routines = engine::Engine::Get().Routines();
  const auto start = [&](const engine::Ref<UIMoveIconAnimation>& star) -> engine::RoutineHandle {
    UIMoveIconAnimation* s = star.Get();
    return s != nullptr ? routines.Start(this, s->SpawnAndMove(destination_, 0)) : engine::RoutineHandle{};
  };
  std::vector<engine::Ref<UIMoveIconAnimation>> order;
  if (amount_ == 3) order = {star1, star2, star3};
  if (amount_ == 2) order = {star2, star3};
  if (amount_ == 1) order = {star1};
  for (std::size_t i = 0; i < order.size(); ++i) {
    const engine::RoutineHandle flight = start(order[i]);
    // Only the last flight is awaited; the earlier ones may overlap it. With the default delay
    // three stars start at about 0, 0.5 and 1 second, and the fade-out waits for the third.
    if (i + 1 == order.size()) {
      if (flight) co_await flight;
    } else {
      engine::WaitForSecondsRealtime wait(delayToBetweenStars);
      co_await &wait;
    }
  }
  engine::Routine fadeOut = FadeGroup(canvasBk, 1, 0, FadeTime);
  co_await std::move(fadeOut);
  if (callback_) {
    // The callback may call Initialize, which assigns callback_; a copy keeps the running function
    // alive.
    const auto callback = callback_;
    callback();
  }
  Owner()->SetActive(false);
}

std::function<void()>& UIKeyAnimation::OnKeyArrived() {
  static std::function<void()> hook = [] {
    std::vector<UIBraveryChest*> chests;
    // The search runs on arrival, so the chest need not exist earlier; with none found nothing
    // happens.
    engine::Engine::Get().FindObjectsOfType(chests);
    if (!chests.empty()) chests.front()->AddChestValue();
  };
  return hook;
}

void UIKeyAnimation::SetAlphaBackground(float alpha) {
  if (engine::CanvasGroup* g = canvasBk.Get()) g->alpha = alpha;
}

void UIKeyAnimation::Initialize(engine::Vector3 position, std::function<void()> callback) {
  callback_ = std::move(callback);
  engine::Vector3 offset;
  if (UIMoveIconAnimation* k = key.Get()) offset = k->Owner()->localPosition;
  destination_ = LocalDestination(*Owner(), position, offset);
  if (UIMoveIconAnimation* k = key.Get()) {
    const engine::Ref<UIMoveIconAnimation> icon(k);
    k->OnDestinationReached = [icon] {
      // The hook runs before the icon is looked up again, since it may remove the icon; the icon
      // then returns home, ready for the next flight.
      if (const auto& arrived = OnKeyArrived()) arrived();
      if (UIMoveIconAnimation* i = icon.Get()) i->SetPosition(i->Home());
    };
  }
  Owner()->SetActive(true);
  auto& routines = engine::Engine::Get().Routines();
  routines.StopAll(this);
  routines.Start(this, Flight());
}

engine::Routine UIKeyAnimation::Flight() {
  playing_ = true;
  engine::Routine fadeIn = FadeGroup(canvasBk, 0, 1, FadeTime);
  co_await std::move(fadeIn);
  if (UIMoveIconAnimation* k = key.Get()) {
    const engine::RoutineHandle flight = engine::Engine::Get().Routines().Start(this, k->SpawnAndMove(destination_, 0));
    if (flight) co_await flight;
  }
  engine::Routine fadeOut = FadeGroup(canvasBk, 1, 0, FadeTime);
  co_await std::move(fadeOut);
  // Cleared before the callback so that IsPlaying is already false inside it. The widget stays
  // active afterwards, unlike the star widget.
  playing_ = false;
  if (callback_) {
    const auto callback = callback_;
    callback();
  }
}

}  // namespace client::metagame

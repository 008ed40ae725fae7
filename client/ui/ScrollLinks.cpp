/*
 * Scrolls a vertical list and keeps a set of quick-access links in step with it. A click marks its
 * link, disables the others and scrolls to the link's header. The scroll methods turn world
 * positions into a target for the content's local position, and the animated ones share one
 * routine that eases the content there, enables the links again if asked and announces the
 * arrival. RefreshIcons selects links by where their check points lie. Initialize must run before
 * clicks on the links reach this view.
 */
#include "client/ui/ScrollLinks.h"

#include <algorithm>

#include "client/shell/ActionExtensions.h"
#include "client/shell/Mathfx.h"
#include "client/shell/MetagameEvents.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client {

namespace {
// A world point in an object's local space (the engine's transforms do not rotate UI).
engine::Vector3 InverseTransformPoint(const engine::SceneObject& o, engine::Vector3 world) {
  // Undoes the position, then the scale: for an object at y 100 with scale 2, world y 140 becomes
  // 20. The x and y scales must not be zero; z is only shifted.
  const engine::Vector3 p = o.Position();
  const engine::Vector3 s = o.LossyScale();
  return {(world.x - p.x) / s.x, (world.y - p.y) / s.y, world.z - p.z};
}
// A distance has no origin, so only the scale matters: 30 world units at scale 1.5 are 20 local
// ones.
float LocalY(const engine::SceneObject& o, float worldDistance) { return worldDistance / o.LossyScale().y; }
}  // namespace

void ScrollLinksView::Initialize(IQuickAccessListener& deckBuilderView) {
  Initialize();
  _deckBuilder = &deckBuilderView;
}

void ScrollLinksView::Initialize() {
  for (const auto& link : views) {
    // The callback keeps a plain pointer to this view, so a link may be clicked only while the
    // view lives.
    if (ScrollLinkView* l = link.Get()) l->Configure([this](ScrollLinkView* clicked) { OnLinkClick(clicked); });
  }
}

engine::Vector2 ScrollLinksView::Anchored() const {
  const engine::SceneObject* c = contentPanel.Get();
  return c != nullptr ? engine::Vector2{c->localPosition.x, c->localPosition.y} : engine::Vector2{};
}

void ScrollLinksView::OnLinkClick(ScrollLinkView* clicked) {
  // A view set up without the deck builder has none to tell.
  if (_deckBuilder != nullptr) _deckBuilder->OnQuickAccessPressed();
  // All links are cleared before the clicked one is set, so one link at most is left selected and
  // enabled. The others come back when the scroll's routine ends.
  for (const auto& link : views) {
    if (ScrollLinkView* l = link.Get()) {
      l->SetUnselected();
      l->SetDisabled();
    }
  }
  if (clicked == nullptr) return;
  clicked->SetEnabled();
  clicked->SetSelected();
  if (const engine::SceneObject* header = clicked->GetHeader()) ScrollToItemOnTop(*header, true, 20);
}

void ScrollLinksView::ScrollToItemOnTop(const engine::SceneObject& item, bool enableQuickAccess, float extraOffset) {
  const engine::SceneObject* content = contentPanel.Get();
  if (content == nullptr || !scrollRect) return;
  const float viewportTop = Mathfx::GetRectCorners(*scrollRect->Owner())[1].y;
  const auto& itemCorners = Mathfx::GetRectCorners(item);
  const float itemTop = itemCorners[1].y;
  const float itemBottom = itemCorners[0].y;
  // The item's height cancels its top edge out, leaving its bottom edge minus the viewport's top.
  // At scale 1, with the viewport top at 500, an item from 300 down to 260 and an offset of 20,
  // the distance is -240 and the sum -220. The content moves up by 220, and the item's bottom edge
  // lands at 480, 20 below the viewport's top.
  const float distance = (itemTop - viewportTop) - (itemTop - itemBottom);
  const float sum = LocalY(*content, distance) + extraOffset;
  const engine::Vector2 a = Anchored();
  _scrollRoutine = StartScroll({a.x, a.y - sum}, enableQuickAccess, nullptr, false);
}

// Moves the content only as far as needed to bring the item inside the viewport, less the two
// margins, and does nothing if it already fits. The margins are given in the viewport's local
// units and scaled to world units before comparing.
void ScrollLinksView::ScrollToShowObject(const engine::SceneObject& item, float extraOffsetTop, float extraOffsetBot, bool clampTopToZero) {
  const engine::SceneObject* content = contentPanel.Get();
  if (content == nullptr || !scrollRect) return;
  const engine::SceneObject& viewport = *scrollRect->Owner();
  const auto& viewCorners = Mathfx::GetRectCorners(viewport);
  const float viewTop = viewCorners[1].y;
  const float viewBottom = viewCorners[0].y;
  const float top = extraOffsetTop * viewport.LossyScale().y;
  const float bottom = extraOffsetBot * viewport.LossyScale().y;
  const auto& itemCorners = Mathfx::GetRectCorners(item);
  float distance = 0;
  // The top is tested first, so an item reaching past both edges is aligned by its top. With the
  // view's top at 500, no margin and the item's top at 520, the distance is 20 and, at scale 1,
  // the content moves down by 20.
  if (itemCorners[1].y > viewTop - top) {
    distance = itemCorners[1].y - (viewTop - top);
  } else if (itemCorners[0].y < viewBottom + bottom) {
    distance = itemCorners[0].y - (viewBottom + bottom);
  } else {
    return;
  }
  const float local = LocalY(*content, distance);
  if (local == 0) return;
  const engine::Vector2 a = Anchored();
  _scrollRoutine = StartScroll({a.x, a.y - local}, false, nullptr, clampTopToZero);
}

// Compares the content's origin and the wanted point in the viewport's local space: content at 100
// and point at -250 give a target y of 350. The x is the content's present one, so nothing moves
// sideways. Since Anchored reads the local position as well, l - a.y is 0 and both forms give the
// same target. Without content or scroll rect the result is the zero vector.
engine::Vector2 ScrollLinksView::ConvertToScrollPosition(engine::Vector2 position, bool needsCorrection) const {
  const engine::SceneObject* content = contentPanel.Get();
  if (content == nullptr || !scrollRect) return {};
  const engine::SceneObject& view = *scrollRect->Owner();
  const engine::Vector2 a = Anchored();
  const float c = InverseTransformPoint(view, content->Position()).y;
  const float p = InverseTransformPoint(view, {position.x, position.y, 0}).y;
  const float l = content->localPosition.y;
  return needsCorrection ? engine::Vector2{a.x, (c - p) - (l - a.y)} : engine::Vector2{a.x, c - p};
}

// Jumps there at once, with no easing and no arrival event. A scroll still running would overwrite
// the position at its next step.
void ScrollLinksView::SetScrollPosition(engine::Vector2 position) {
  engine::SceneObject* content = contentPanel.Get();
  if (content == nullptr) return;
  const engine::Vector2 target = ConvertToScrollPosition(position, true);
  content->localPosition = {target.x, target.y, content->localPosition.z};
}

engine::RoutineHandle ScrollLinksView::LerpScrollTo(engine::Vector2 position, bool enableQuickAccess, bool needsCorrection, bool clampTopToZero) {
  const engine::Vector2 target = ConvertToScrollPosition(position, needsCorrection);
  // The old scroll is stopped before the new one starts, or both would write the content's
  // position in turn.
  if (_scrollRoutine) engine::RoutineScheduler::Stop(_scrollRoutine);
  _scrollRoutine = StartScroll(target, enableQuickAccess, nullptr, clampTopToZero);
  return _scrollRoutine;
}

engine::RoutineHandle ScrollLinksView::BerpScrollToStart(std::function<void()> lerpFinishedAction, bool needsCorrection, bool clampTopToZero) {
  // Without a first link that has a header there is nowhere to go: the handle is empty and
  // lerpFinishedAction is not called.
  if (views.empty() || !views.front() || views.front()->GetHeader() == nullptr) return {};
  const engine::Vector3 header = views.front()->GetHeader()->Position();
  const engine::Vector2 target = ConvertToScrollPosition({header.x, header.y}, needsCorrection);
  _scrollRoutine = StartScroll(target, true, std::move(lerpFinishedAction), clampTopToZero);
  return _scrollRoutine;
}

engine::RoutineHandle ScrollLinksView::StartScroll(engine::Vector2 target, bool enableQuickAccess, std::function<void()> finished, bool clampTopToZero) {
  // While the view is inactive no routine starts, so the finished callback does not run, no
  // arrival is announced and the links stay as they are.
  if (!Owner()->ActiveInHierarchy()) return {};
  return engine::Engine::Get().Routines().Start(this, LerpToPositionRoutine(target, enableQuickAccess, std::move(finished), clampTopToZero));
}

// The target and the callback are taken by value because the routine outlives the call that
// started it.
engine::Routine ScrollLinksView::LerpToPositionRoutine(engine::Vector2 target, bool enableQuickAccess, std::function<void()> lerpFinishedAction,
                                                       bool clampTopToZero) {
  const engine::Vector2 start = Anchored();
  // Keeps the content from being placed below y 0; only the target is clamped, not the start.
  if (clampTopToZero && target.y < 0) target.y = 0;
  const auto place = [this](engine::Vector2 p) {
    // The content is looked up at each step, since it may be gone by a later frame; its z is kept.
    if (engine::SceneObject* c = contentPanel.Get()) c->localPosition = {p.x, p.y, c->localPosition.z};
  };
  // A duration of zero or less places the content at once and also avoids the division by zero
  // below.
  if (_timeToLerp <= 0) {
    place(target);
  } else {
    float time = 0;
    while (true) {
      // Unscaled time keeps the scroll moving when the game's time scale is slowed or zero.
      time += engine::Engine::Get().GetTime().UnscaledDeltaTime();
      const float t = time / _timeToLerp;
      const engine::Vector3 p = Mathfx::Hermite(engine::Vector3{start.x, start.y, 0}, engine::Vector3{target.x, target.y, 0}, t);
      place({p.x, p.y});
      co_await engine::NextFrame{};
      // Ends at the first step past the duration, a little short of the target.
      if (t > 1) break;
    }
  }
  // The links are enabled before the callback and the event, so handlers of either already find
  // them usable.
  if (enableQuickAccess) {
    for (const auto& link : views) {
      if (ScrollLinkView* l = link.Get()) l->SetEnabled();
    }
  }
  Global::ActionExtensions::SafeInvoke(lerpFinishedAction);
  if (MetagameEvents* hub = MetagameEvents::Instance()) hub->EventScrollReachedPosition.Emit();
  co_await engine::NextFrame{};
}

void ScrollLinksView::RefreshIcons() {
  for (const auto& link : views) {
    ScrollLinkView* l = link.Get();
    // The walk ends at the first missing or disabled link, and later ones are not looked at.
    // During a clicked scroll this keeps the disabled links from lighting up as their sections
    // pass by.
    if (l == nullptr || !l->GetIsEnabled()) break;
    const bool inside = l->IsInsideSelectPosition();
    // Acts only when the state changes, so sprites and texts are not rewritten on each call.
    if (inside && !l->GetIsSelected()) l->SetSelected();
    if (!inside && l->GetIsSelected()) l->SetUnselected();
  }
}

bool ScrollLinksView::ScrollIsAbovePosition(const engine::SceneObject& center, const engine::SceneObject& targetPos, float yOffset) {
  // The offset is in world units and equality does not count: 10 against 8 with an offset of 3
  // compares 10 > 11 and is false.
  return center.Position().y > targetPos.Position().y + yOffset;
}

bool ScrollLinksView::ScrollIsAbovePosition(engine::Vector3 center, engine::Vector3 targetPos) { return center.y > targetPos.y; }

void ScrollLinksView::SetVerticalScrollNormalizedValue(float v) {
  if (engine::ScrollRect* s = scrollRect.Get()) s->SetNormalizedPosition({s->NormalizedPosition().x, v});
}

float ScrollLinksView::GetVerticalNormalizedPosition() const {
  const engine::ScrollRect* s = scrollRect.Get();
  return s != nullptr ? s->NormalizedPosition().y : 0;
}

void ScrollLinksView::SetScrollEnabled(bool on) {
  if (engine::ScrollRect* s = scrollRect.Get()) s->SetEnabled(on);
}

void ScrollLinksView::StopRoutine() {
  // Current may give null, so this can also be called when there is no engine. A scroll stopped
  // midway leaves the content where it is and skips the end of its routine: no links enabled, no
  // callback, no event.
  if (engine::Engine* e = engine::Engine::Current()) e->Routines().StopAll(this);
  _scrollRoutine = {};
}

void ScrollLinkView::Awake() {
  if (engine::Button* b = _button.Get()) {
    // Remembers the very button listened to, so OnDestroy removes the listener from that one even
    // if _button has since been pointed elsewhere.
    listenedButton_ = b;
    listener_ = b->onClick.AddListener([this] {
      if (_onClick) _onClick(this);
    });
  }
  _iconRect = Owner();
  _isEnabled = true;
  SetUnselected();
}

void ScrollLinkView::OnDestroy() {
  _onClick = nullptr;
  // The button may be destroyed before the link, so it is checked for being alive before it is
  // touched.
  if (listenedButton_ != nullptr && engine::IsAlive(listenedButton_)) listenedButton_->onClick.RemoveListener(listener_);
  listenedButton_ = nullptr;
}

bool ScrollLinkView::IsInsideSelectPosition() const {
  if (!_upperPositionCheck || !_bottomPositionCheck) return false;
  const float u = InverseTransformPoint(*Owner(), _upperPositionCheck->Position()).y;
  const float b = InverseTransformPoint(*Owner(), _bottomPositionCheck->Position()).y;
  // Both points are measured from the link's own origin: the upper one must be level with it or
  // above, the bottom one more than 0.5 below. With u = 12, b = -3 is inside, while b = -0.4 is
  // not, as -0.4 + 0.5 is above 0.
  const bool inside = u >= 0 && b + 0.5f < 0;
  if (debug) engine::Logger::Log(inside ? "should select" : "should Unselect");
  return inside;
}

// The link carries two texts, and selecting swaps their alpha instead of switching objects on and
// off. SetUnselected mirrors this, so a change to one needs its counterpart in the other.
void ScrollLinkView::SetSelected() {
  if (engine::Image* bg = _bg.Get()) bg->sprite = _selectedSprite;
  if (DropShadowText* off = buttonNameTextUnselected.Get()) {
    if (off->canvasGroup) off->canvasGroup->alpha = 0;
    off->ForceUpdate();
  }
  if (DropShadowText* on = buttonNameTextSelected.Get()) {
    if (on->canvasGroup) on->canvasGroup->alpha = 1;
    on->SetWhiteColor();
    on->ForceUpdate();
  }
  _isSelected = true;
}

void ScrollLinkView::SetUnselected() {
  if (DropShadowText* off = buttonNameTextUnselected.Get()) {
    if (off->canvasGroup) off->canvasGroup->alpha = 1;
    off->SetUnselectedColor();
  }
  if (DropShadowText* on = buttonNameTextSelected.Get()) {
    if (on->canvasGroup) on->canvasGroup->alpha = 0;
    on->ForceUpdate();
  }
  if (engine::Image* bg = _bg.Get()) bg->sprite = _unSelectedSprite;
  _isSelected = false;
}

void ScrollLinkView::SetImageScale(float scale) {
  // Scales the object that holds the background, and with it that object's children, but not the
  // link's own object.
  if (engine::Image* bg = _bg.Get()) bg->Owner()->localScale = {scale, scale, scale};
}

void ScrollLinkView::SetTextAlpha(float alpha) {
  // Reaches only the unselected text; the selected one keeps the alpha it was last given.
  if (DropShadowText* off = buttonNameTextUnselected.Get()) off->SetAlpha(alpha);
}

}  // namespace client

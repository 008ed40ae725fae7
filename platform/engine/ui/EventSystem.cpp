/*
 * Turns mouse and touch state into handler calls on scene objects. Process hands each pointer's
 * own PointerEventData slot to ProcessPointer, which raycasts on press and release and searches up
 * the parents for a component with the wanted handler interface. The slot carries the press from
 * one call to the next, so a pointer's down, held and up must all go through the same slot.
 */
#include "platform/engine/ui/EventSystem.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace engine {
namespace {

std::vector<EventSystem*>& EnabledSystems() {
  static std::vector<EventSystem*> systems;
  return systems;
}

// The first object from `from` up whose live, enabled component implements I.
template <typename I>
I* FindHandler(SceneObject* from, SceneObject** where = nullptr) {
  // The nearest handler wins, starting with the object itself, so a press on a label inside a
  // button reaches the button. On a miss the where argument is left untouched, so callers clear it
  // first.
  for (SceneObject* o = from; o != nullptr; o = o->Parent()) {
    for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
      Component* c = o->ComponentAt(i);
      if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<I*>(c)) {
        if (where != nullptr) *where = o;
        return h;
      }
    }
  }
  return nullptr;
}

void CollectUnder(SceneObject& o, bool blocked, std::vector<Graphic*>& out) {
  if (!o.ActiveSelf() || o.IsDestroyed()) return;
  if (const auto* g = o.GetComponent<CanvasGroup>(); g != nullptr && g->Enabled()) {
    // The order matters: a group that ignores its parents but has blocksRaycasts off must still
    // end up blocked.
    if (g->ignoreParentGroups) blocked = false;
    if (!g->blocksRaycasts) blocked = true;
  }
  if (!blocked) {
    for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
      auto* graphic = dynamic_cast<Graphic*>(o.ComponentAt(i));
      if (graphic != nullptr && !graphic->IsDestroyed() && graphic->Enabled() && graphic->raycastTarget) out.push_back(graphic);
    }
  }
  // Goes on below a blocked object, since a deeper group with ignoreParentGroups can lift the
  // block.
  for (std::size_t i = 0; i < o.ChildCount(); ++i) CollectUnder(*o.Child(i), blocked, out);
}

}  // namespace

EventSystem* EventSystem::Current() { return EnabledSystems().empty() ? nullptr : EnabledSystems().back(); }

void EventSystem::OnEnable() {
  // Erasing first keeps one entry per system and moves this one to the end, where Current looks.
  std::erase(EnabledSystems(), this);
  EnabledSystems().push_back(this);
  for (std::size_t i = 0; i < pointers_.size(); ++i) {
    // Enabling starts every slot afresh, which drops a press in progress. Slot 20 is the mouse.
    pointers_[i] = PointerEventData(this);
    pointers_[i].pointerId = i == 20 ? -1 : static_cast<int>(i);
  }
}

void EventSystem::OnDisable() { std::erase(EnabledSystems(), this); }

// An engine torn down without disabling its objects must not leave a dangling current system.
EventSystem::~EventSystem() { std::erase(EnabledSystems(), this); }

void EventSystem::CollectTargets(std::vector<Graphic*>& out) const {
  out.clear();
  canvases_.clear();
  Engine::Get().FindObjectsOfType(canvases_);
  // Nested canvases are dropped because CollectUnder reaches their graphics through the root
  // canvas; keeping them would list those graphics twice.
  std::erase_if(canvases_, [](Canvas* c) { return !c->Enabled() || Canvas::RootCanvasOf(*c->Owner()) != c; });
  std::stable_sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : canvases_) {
    bool blocked = false;
    // Groups above the canvas object count too.
    for (const SceneObject* p = c->Owner()->Parent(); p != nullptr; p = p->Parent()) {
      if (const auto* g = p->GetComponent<CanvasGroup>(); g != nullptr && g->Enabled() && !g->blocksRaycasts) blocked = true;
    }
    CollectUnder(*c->Owner(), blocked, out);
  }
}

Graphic* EventSystem::RaycastTop(Vector2 screen) const {
  CollectTargets(scratch_);
  for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
    if ((*it)->Owner()->WorldRect().Contains(screen) && RectMask2D::InsideMasks(*(*it)->Owner(), screen)) return *it;
  }
  return nullptr;
}

void EventSystem::ProcessPointer(PointerEventData& data, bool down, bool held, bool up, Vector2 position) {
  // Taken before the position is overwritten, as it is the movement since the previous call.
  data.delta = position - data.position;
  data.position = position;
  if (down) {
    data.Reset();
    Graphic* hit = RaycastTop(position);
    SceneObject* target = hit != nullptr ? hit->Owner() : nullptr;
    data.pointerCurrentRaycast = target;
    data.pressPosition = position;
    data.delta = {};
    SceneObject* where = nullptr;
    if (auto* h = FindHandler<IPointerDownHandler>(target, &where)) h->OnPointerDown(data);
    where = nullptr;
    FindHandler<IPointerClickHandler>(target, &where);
    // Keeps the object that holds the click handler, not the graphic hit, so that the release can
    // be compared with it.
    data.pointerPress = where;
    where = nullptr;
    FindHandler<IDragHandler>(target, &where);
    data.pointerDrag = where;
    data.pressed = true;
    data.dragging = false;
  }
  if (held && data.pressed && !down) {
    SceneObject* drag = data.pointerDrag.Get();
    // Measured from the press point, so slow movement adds up. Squares avoid a root: a move of (6,
    // 8) gives 36 + 64 = 100, which just reaches 10 * 10 and starts the drag.
    if (!data.dragging && drag != nullptr && (position - data.pressPosition).SqrMagnitude() >= DragThreshold * DragThreshold) {
      data.dragging = true;
      if (auto* h = FindHandler<IBeginDragHandler>(drag)) h->OnBeginDrag(data);
    }
    if (data.dragging && drag != nullptr && data.delta.SqrMagnitude() > 0) {
      if (auto* h = FindHandler<IDragHandler>(drag)) h->OnDrag(data);
    }
  }
  if (up && data.pressed) {
    if (auto* h = FindHandler<IPointerUpHandler>(data.pointerPress.Get())) h->OnPointerUp(data);
    Graphic* hit = RaycastTop(position);
    SceneObject* where = nullptr;
    auto* click = FindHandler<IPointerClickHandler>(hit != nullptr ? hit->Owner() : nullptr, &where);
    // A click needs the release to resolve to the same handler object as the press, though the
    // graphics hit may differ, and a drag cancels it.
    if (click != nullptr && where == data.pointerPress.Get() && !data.dragging) click->OnPointerClick(data);
    if (data.dragging) {
      if (auto* h = FindHandler<IEndDragHandler>(data.pointerDrag.Get())) h->OnEndDrag(data);
    }
    data.pressed = false;
    data.dragging = false;
    data.pointerPress = nullptr;
    data.pointerDrag = nullptr;
  }
}

void EventSystem::Process(Engine& engine) {
  const Input& input = engine.GetInput();
  for (int i = 0; i < input.TouchCount(); ++i) {
    const Touch& t = input.GetTouch(i);
    const bool down = t.phase == TouchPhase::Began;
    const bool up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    // A touch counts as held in every phase but the last; ProcessPointer skips the held step in
    // the call that begins the press.
    ProcessPointer(pointers_[static_cast<std::size_t>(t.fingerId)], down, !up, up, t.position);
  }
  if (input.MousePresent()) {
    ProcessPointer(pointers_[20], input.GetMouseButtonDown(0), input.GetMouseButton(0), input.GetMouseButtonUp(0),
                   input.MousePosition());
  }
}

}  // namespace engine

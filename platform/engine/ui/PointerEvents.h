/*
 * Holds the state of one pointer and the interfaces through which components receive its events.
 * The event system fills in a PointerEventData and passes the same object by reference to each
 * handler of a press, from down to click or end of drag.
 */
#pragma once

#include "platform/engine/Object.h"

namespace engine {

// Declared only, because the event system's header includes this one and a pointer needs no more.
class EventSystem;

// Event data handed to handlers; a handler that consumes it marks it used.
class BaseEventData {
 public:
  explicit BaseEventData(EventSystem* system = nullptr) : eventSystem_(system) {}
  virtual ~BaseEventData() = default;
  void Use() { used_ = true; }
  [[nodiscard]] bool Used() const { return used_; }
  void Reset() { used_ = false; }
  [[nodiscard]] EventSystem* GetEventSystem() const { return eventSystem_; }

 private:
  EventSystem* eventSystem_;
  // Cleared by Reset at each new press, so a mark lasts until the pointer goes down again.
  bool used_ = false;
};

class PointerEventData : public BaseEventData {
 public:
  PointerEventData(EventSystem* system = nullptr) : BaseEventData(system) {}
  int pointerId = 0;  // -1 the mouse, 0..19 a finger
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  Ref<SceneObject> pointerPress;   // receiver of the click
  Ref<SceneObject> pointerDrag;    // receiver of the drag
  Ref<SceneObject> pointerCurrentRaycast;
  bool dragging = false;
  // Set on down and cleared on up; held and up do nothing without it.
  bool pressed = false;
};

struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };

}  // namespace engine

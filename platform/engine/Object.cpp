/*
 * Implements the scene hierarchy: ownership of children and components, activity hooks, and layout
 * worked out from anchors. A parent owns its children, and an object without a parent belongs to a
 * scene. World position, scale, rotation and size are not cached; each call walks up the parents,
 * so a change higher up shows at once. Changes of activity compare the effective state before and
 * after, and run hooks only when it differs and the engine reports hooks as live.
 */
#include "platform/engine/Object.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineScene.h"

namespace engine {
namespace {

// What a child is placed against: the parent's pivot in the world, its scale, and its rectangle
// measured from that pivot.
struct ParentSpace {
  Vector2 position;
  Vector2 scale{1, 1};
  Rect local;
};

// The rectangle that root objects are laid out in: the device's screen, or 540 by 960 when no
// engine is current.
Rect ScreenRect() {
  const Engine* e = Engine::Current();
  const float w = e != nullptr ? static_cast<float>(const_cast<Engine*>(e)->GetDevice().screenWidth) : 540.0f;
  const float h = e != nullptr ? static_cast<float>(const_cast<Engine*>(e)->GetDevice().screenHeight) : 960.0f;
  return {0, 0, w, h};
}

Vector2 Lerp(Vector2 a, Vector2 b, Vector2 u) { return {a.x + (b.x - a.x) * u.x, a.y + (b.y - a.y) * u.y}; }

}  // namespace

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Children first, then components, so a component's destructor never sees freed children.
  children_.clear();
  components_.clear();
}

// One switched-off ancestor is enough to make the object inactive.
bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
    if (!o->activeSelf_) return false;
  }
  return true;
}

// Only the root's scene pointer is consulted, so children need none of their own. Null when the
// root is in no scene.
EngineScene* SceneObject::Scene() const {
  const SceneObject* o = this;
  while (o->parent_ != nullptr) o = o->parent_;
  return o->scene_;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool was = ActiveInHierarchy();
  activeSelf_ = active;
  const bool now = ActiveInHierarchy();
  // Under an inactive parent the flag changes but the effective state does not, so no hook runs.
  if (was != now && Engine::HooksLive(*this)) PropagateActivity(was, now);
}

void SceneObject::PropagateActivity(bool wasActive, bool isActive) {
  if (IsDestroyed()) return;
  // Indexes, not iterators: a hook may add components or children.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // The reference survives growth of the list, because the vector holds pointers and not the
    // components themselves.
    Component& c = *components_[i];
    if (c.IsDestroyed()) continue;
    if (isActive) {
      Engine::CallAwake(c);
      if (c.enabled_) Engine::CallOnEnable(c);
    } else if (wasActive) {
      Engine::CallOnDisable(c);
    }
  }
  for (std::size_t i = 0; i < children_.size(); ++i) {
    SceneObject& child = *children_[i];
    // A child switched off itself was inactive before and still is, so its whole branch is
    // skipped.
    if (child.activeSelf_) child.PropagateActivity(wasActive, isActive);
  }
}

// The index counts places after this object is taken out: in A, B, C, moving A to 1 gives B, A, C.
// Root objects are left where they are.
void SceneObject::SetSiblingIndex(std::size_t index) {
  if (parent_ == nullptr) return;
  auto& list = parent_->children_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == this; });
  if (it == list.end()) return;
  // Ownership is taken out before the erase, which would otherwise destroy the object.
  std::unique_ptr<SceneObject> self = std::move(*it);
  list.erase(it);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), std::move(self));
}

std::size_t SceneObject::SiblingIndex() const {
  if (parent_ != nullptr) {
    for (std::size_t i = 0; i < parent_->children_.size(); ++i) {
      if (parent_->children_[i].get() == this) return i;
    }
  } else if (scene_ != nullptr) {
    for (std::size_t i = 0; i < scene_->roots_.size(); ++i) {
      if (scene_->roots_[i].get() == this) return i;
    }
  }
  return 0;
}

// Follows the first living child of each name and does not go back to try a later one with the
// same name. An empty path gives null.
SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* node = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    // Without a slash the position is npos, and the part is all that remains of the path.
    const std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& child : node->children_) {
      if (!child->IsDestroyed() && child->name_ == part) {
        next = child.get();
        break;
      }
    }
    if (next == nullptr) return nullptr;
    node = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return node == this ? nullptr : const_cast<SceneObject*>(node);
}

SceneObject* SceneObject::CreateChild(std::string name) {
  auto child = std::make_unique<SceneObject>(std::move(name));
  SceneObject* raw = child.get();
  raw->parent_ = this;
  children_.push_back(std::move(child));
  return raw;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // Starts at the new parent itself, so making an object its own parent is refused too. The check
  // comes before any change, so a throw here leaves the tree as it was.
  for (const SceneObject* p = parent; p != nullptr; p = p->parent_) {
    if (p == this) throw std::invalid_argument("a scene object cannot become its own descendant");
  }
  // Position, activity and scene are all read through the old parent, so they must be taken before
  // the object is unlinked.
  const Vector3 world = Position();
  const bool was = ActiveInHierarchy();
  EngineScene* scene = Scene();
  std::unique_ptr<SceneObject> self;
  if (parent_ != nullptr) {
    auto& list = parent_->children_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == this; });
    self = std::move(*it);
    list.erase(it);
  } else if (scene != nullptr) {
    self = scene->Detach(this);
  }
  if (!self) throw std::logic_error("scene object without an owner");
  parent_ = parent;
  scene_ = nullptr;
  if (parent != nullptr) {
    parent->children_.push_back(std::move(self));
  } else {
    // An object from a tree that is in no scene goes to the active scene.
    EngineScene* target = scene != nullptr ? scene : Engine::Get().Scenes().ActiveScene();
    target->AdoptRoot(std::move(self), target->RootCount());
  }
  // Only the position is kept. Local rotation and scale stay as they are, so their world values
  // follow the new parent.
  if (worldPositionStays) SetPosition(world);
  const bool now = ActiveInHierarchy();
  if (was != now && Engine::HooksLive(*this)) PropagateActivity(was, now);
}

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // Set before the hooks, which may use the owner. On an inactive object the hooks wait until
  // PropagateActivity reaches it.
  raw->owner_ = this;
  components_.push_back(std::move(component));
  if (ActiveInHierarchy() && Engine::HooksLive(*this)) {
    Engine::CallAwake(*raw);
    // Read after Awake, which may have disabled the component.
    if (raw->enabled_) Engine::CallOnEnable(*raw);
  }
  return raw;
}


// The anchors' span of the parent plus the size delta: anchors 0 and 1 in a parent 200 wide with a
// delta of -20 give 180. Equal anchors give the delta alone.
Vector2 SceneObject::RectSize() const {
  Rect parentLocal = ScreenRect();
  if (parent_ != nullptr) {
    const Vector2 size = parent_->RectSize();
    parentLocal = {-parent_->rect.pivot.x * size.x, -parent_->rect.pivot.y * size.y, size.x, size.y};
  }
  return {(rect.anchorMax.x - rect.anchorMin.x) * parentLocal.width + rect.sizeDelta.x,
          (rect.anchorMax.y - rect.anchorMin.y) * parentLocal.height + rect.sizeDelta.y};
}

// For example, a parent at x 300 with scale 2, width 200 and pivot 0.5 has its left edge at -100
// locally. Anchors at 1 and a local position of -10 give -100 + 200 - 10 = 90, so the world x is
// 300 + 2 * 90 = 480. Depth is added up without scaling.
Vector3 SceneObject::Position() const {
  ParentSpace space{{0, 0}, {1, 1}, ScreenRect()};
  float z = 0;
  if (parent_ != nullptr) {
    const Vector3 p = parent_->Position();
    const Vector3 s = parent_->LossyScale();
    const Vector2 size = parent_->RectSize();
    space = {{p.x, p.y}, {s.x, s.y}, {-parent_->rect.pivot.x * size.x, -parent_->rect.pivot.y * size.y, size.x, size.y}};
    z = p.z;
  }
  // Stretched anchors are blended by the pivot: anchors 0 and 1 with pivot 0.25 refer to a quarter
  // of the parent's width.
  const Vector2 anchorRef = Lerp(rect.anchorMin, rect.anchorMax, rect.pivot);
  const Vector2 local{space.local.x + anchorRef.x * space.local.width + localPosition.x,
                      space.local.y + anchorRef.y * space.local.height + localPosition.y};
  return {space.position.x + space.scale.x * local.x, space.position.y + space.scale.y * local.y, z + localPosition.z};
}

// Shifts the local position by the world difference divided by the parent's scale: 10 units under
// scale 2 add 5. On an axis with zero scale, no local value could make the move, so x or y stays.
void SceneObject::SetPosition(Vector3 world) {
  const Vector3 current = Position();
  const Vector3 scale = parent_ != nullptr ? parent_->LossyScale() : Vector3{1, 1, 1};
  localPosition.x += scale.x != 0 ? (world.x - current.x) / scale.x : 0;
  localPosition.y += scale.y != 0 ? (world.y - current.y) / scale.y : 0;
  localPosition.z += world.z - current.z;
}

Quaternion SceneObject::Rotation() const {
  // The parent's rotation is on the left, so the local one is applied first.
  return parent_ != nullptr ? parent_->Rotation() * localRotation : localRotation;
}

Vector3 SceneObject::LossyScale() const {
  if (parent_ == nullptr) return localScale;
  const Vector3 p = parent_->LossyScale();
  return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

Rect SceneObject::WorldRect() const {
  const Vector3 pivotWorld = Position();
  const Vector3 scale = LossyScale();
  const Vector2 size = RectSize();
  const float w = size.x * scale.x;
  const float h = size.y * scale.y;
  // Steps back from the pivot to the corner: a pivot at x 480, halfway along a width of 100, gives
  // 430.
  return {pivotWorld.x - rect.pivot.x * w, pivotWorld.y - rect.pivot.y * h, w, h};
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored, so a component on an inactive object gets its OnEnable when
  // PropagateActivity later reads it.
  if (owner_ == nullptr || !owner_->ActiveInHierarchy() || !Engine::HooksLive(*owner_)) return;
  if (enabled) {
    Engine::CallAwake(*this);
    Engine::CallOnEnable(*this);
  } else {
    Engine::CallOnDisable(*this);
  }
}

}  // namespace engine

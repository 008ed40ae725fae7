#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class Component;
class EngineScene;
class SceneObject;

// Shared by an object and every weak reference to it; flips when the object is destroyed, and
// expires when the object's memory goes at the end of the frame.
struct LifeToken {
  bool destroyed = false;
};

// Base of scene objects and components: a name and a liveness token.
class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>()) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  [[nodiscard]] bool IsDestroyed() const { return life_->destroyed; }
  [[nodiscard]] const std::weak_ptr<LifeToken>& Life() const { return weak_; }

 protected:
  friend class Engine;
  void MarkDestroyed() { life_->destroyed = true; }

 private:
  std::shared_ptr<LifeToken> life_;
  std::weak_ptr<LifeToken> weak_{life_};
};

// A reference to an engine object that reads as missing once the object is destroyed, even
// before its memory goes; never dangles.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : object_(object) {
    if (object != nullptr) life_ = object->Life();
  }
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  [[nodiscard]] T* Get() const {
    const auto life = life_.lock();
    return life && !life->destroyed ? object_ : nullptr;
  }
  [[nodiscard]] T* operator->() const { return Get(); }
  [[nodiscard]] explicit operator bool() const { return Get() != nullptr; }
  // True for a reference that was never set (as opposed to one whose object was destroyed).
  [[nodiscard]] bool IsNull() const { return object_ == nullptr; }
  // The referenced address even after destruction, for identity comparisons only.
  [[nodiscard]] T* Raw() const { return object_; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.object_ == b.object_; }

 private:
  T* object_ = nullptr;
  std::weak_ptr<LifeToken> life_;
};

// For an object whose memory is known to be still there (destroyed this frame at most); keep a
// Ref to test objects that may have been freed.
template <typename T>
[[nodiscard]] bool IsAlive(const T* object) {
  return object != nullptr && !object->IsDestroyed();
}

// Base of everything attached to a scene object. Hooks run in the usual order: Awake on the
// first activation, OnEnable, Start before the first Update, Update, LateUpdate, OnDisable,
// OnDestroy; an inactive object or a disabled component gets no Update.
class Component : public Object {
 public:
  [[nodiscard]] SceneObject* Owner() const { return owner_; }
  [[nodiscard]] const std::string& Name() const;
  [[nodiscard]] bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object active in its hierarchy.
  [[nodiscard]] bool IsActiveAndEnabled() const;

  template <typename T>
  [[nodiscard]] T* GetComponent() const;

 protected:
  friend class Engine;
  friend class SceneObject;
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;
};

// The rectangle part of every scene object's transform: anchors and pivot as fractions of the
// parent's rectangle, size delta in canvas units. The local position's x and y are the anchored
// position (pivot relative to the anchor reference point).
struct RectTransform {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};
};

// A node of the scene hierarchy: active flag, ordered children, transform and components.
class SceneObject final : public Object {
 public:
  explicit SceneObject(std::string name = "SceneObject");
  ~SceneObject() override;

  [[nodiscard]] const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  [[nodiscard]] bool ActiveSelf() const { return activeSelf_; }
  [[nodiscard]] bool ActiveInHierarchy() const;
  // Runs OnEnable/OnDisable (and Awake on first activation) on the components whose
  // effective activity changes, children included.
  void SetActive(bool active);

  [[nodiscard]] int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  [[nodiscard]] SceneObject* Parent() const { return parent_; }
  [[nodiscard]] EngineScene* Scene() const;
  [[nodiscard]] std::size_t ChildCount() const { return children_.size(); }
  [[nodiscard]] SceneObject* Child(std::size_t index) const { return children_.at(index).get(); }
  [[nodiscard]] std::size_t SiblingIndex() const;
  // Moves this object to that place among its parent's children (the last place when past it).
  void SetSiblingIndex(std::size_t index);
  // A direct child by name, or a relative path of names separated by "/".
  [[nodiscard]] SceneObject* Find(std::string_view path) const;
  // Moves this object under another (or to the root of its scene for nullptr), keeping its
  // world position when asked.
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  // Creates a child at the end of the child list.
  SceneObject* CreateChild(std::string name);

  // Transform.
  Vector3 localPosition;
  Quaternion localRotation;
  Vector3 localScale{1, 1, 1};
  RectTransform rect;
  [[nodiscard]] Vector3 Position() const;
  void SetPosition(Vector3 world);
  [[nodiscard]] Quaternion Rotation() const;
  [[nodiscard]] Vector3 LossyScale() const;
  // The object's rectangle in canvas units (y up), from its parent's rectangle and its anchors.
  [[nodiscard]] Rect WorldRect() const;
  // The rectangle's size before scaling.
  [[nodiscard]] Vector2 RectSize() const;

  // Components.
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }
  [[nodiscard]] std::size_t ComponentCount() const { return components_.size(); }
  [[nodiscard]] Component* ComponentAt(std::size_t index) const { return components_.at(index).get(); }

  template <typename T>
  [[nodiscard]] T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->IsDestroyed()) return t;
    }
    return nullptr;
  }
  template <typename T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->IsDestroyed()) out.push_back(t);
    }
  }
  // Depth first, a node before its children; skips inactive objects unless asked.
  template <typename T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children_) {
      if (child->IsDestroyed() || (!includeInactive && !child->activeSelf_)) continue;
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    GetComponents(out);
    for (const auto& child : children_) {
      if (child->IsDestroyed() || (!includeInactive && !child->activeSelf_)) continue;
      child->GetComponentsInChildren(out, includeInactive);
    }
  }
  // This object, then its parents; the plain search skips inactive objects.
  template <typename T>
  [[nodiscard]] T* GetComponentInParent(bool includeInactive = false) const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
      if (!includeInactive && !o->ActiveInHierarchy()) continue;
      if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }

 private:
  friend class Engine;
  friend class EngineScene;
  friend class SceneManager;
  Component* Attach(std::unique_ptr<Component> component);
  void PropagateActivity(bool wasActive, bool isActive);

  std::string name_;
  bool activeSelf_ = true;
  int layer_ = 0;
  SceneObject* parent_ = nullptr;
  EngineScene* scene_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

inline const std::string& Component::Name() const { return owner_->Name(); }
inline bool Component::IsActiveAndEnabled() const { return enabled_ && owner_ != nullptr && owner_->ActiveInHierarchy(); }
template <typename T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

}  // namespace engine

#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/ListPool.h"
#include "platform/engine/Object.h"

namespace client {

class PoolableObjectObserver {
 public:
  virtual ~PoolableObjectObserver() = default;
  virtual void OnObjectPooled(engine::SceneObject* object) = 0;
};

class PoolableObservers {
 public:
  virtual ~PoolableObservers() = default;
  [[nodiscard]] virtual int Count() const = 0;
  virtual void OnObjectPooled(engine::SceneObject* object) = 0;
  virtual void Add(PoolableObjectObserver* observer) = 0;
  virtual void Remove(PoolableObjectObserver* observer) = 0;
};

// One-shot observers: each is told once, at the next return to the pool.
class PoolableObserversImpl final : public PoolableObservers {
 public:
  [[nodiscard]] int Count() const override { return static_cast<int>(observers_.size()); }
  void OnObjectPooled(engine::SceneObject* object) override;
  void Add(PoolableObjectObserver* observer) override { observers_.push_back(observer); }
  void Remove(PoolableObjectObserver* observer) override { std::erase(observers_, observer); }

 private:
  std::vector<PoolableObjectObserver*> observers_;
};

// Carried by every pooled instance: whether it waits in a pool, and its template.
class PoolableBehaviour : public engine::Component {
 public:
  bool isPooled = false;
  engine::Ref<engine::SceneObject> SourceTemplate;
  std::unique_ptr<PoolableObservers> Observers = std::make_unique<PoolableObserversImpl>();
  void OnPooled();

 private:
  std::vector<Poolable*> poolables_;
};

// Instances of one template, activated and deactivated instead of made and destroyed.
class SceneObjectPool {
 public:
  enum Options : int { None = 0, IgnoreTemplatePoolable = 1, AddPoolableBehaviour = 2 };

  // Throws std::invalid_argument for a null template, for a template without PoolableBehaviour
  // (unless IgnoreTemplatePoolable), and for IgnoreTemplatePoolable without
  // AddPoolableBehaviour on such a template, whose instances could not be pooled.
  SceneObjectPool(const engine::SceneObject* templateObject, int count, int options = None);
  virtual ~SceneObjectPool() = default;

  // Throws std::runtime_error for a waiting instance that was destroyed or lost its behaviour.
  virtual engine::SceneObject* Get();
  // Null, and an instance already waiting in a pool, are ignored.
  virtual void Put(engine::SceneObject* instance);
  virtual void Destroy();
  virtual void Clear(bool destroy);

  void PreCreateObjects(int count) { Grow(count); }
  [[nodiscard]] int PooledObjectsCount() const { return static_cast<int>(queue_.size()); }
  void SetPooledObjectsParent(engine::SceneObject* parent);
  void DestroyPooledObjects(int count);
  [[nodiscard]] const engine::SceneObject* GetObjectPrototype() const { return template_; }
  [[nodiscard]] const engine::SceneObject* Template() const { return template_; }

 protected:
  virtual engine::SceneObject* GetFromPool();
  virtual PoolableBehaviour* CreateNew();

 private:
  void Grow(int count);
  const engine::SceneObject* template_;
  std::string templateName_;
  int options_;
  // First in, first out over one vector: a steady put-and-take reuses its storage (a deque would
  // take and free a block every few dozen turns).
  class Queue {
   public:
    void push(engine::Ref<engine::SceneObject> object) { items_.push_back(std::move(object)); }
    [[nodiscard]] bool empty() const { return head_ == items_.size(); }
    [[nodiscard]] std::size_t size() const { return items_.size() - head_; }
    [[nodiscard]] engine::Ref<engine::SceneObject>& front() { return items_[head_]; }
    void pop() {
      items_[head_] = nullptr;
      if (++head_ == items_.size()) {
        items_.clear();
        head_ = 0;
      } else if (head_ >= 32 && head_ * 2 >= items_.size()) {
        items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
      }
    }

   private:
    std::vector<engine::Ref<engine::SceneObject>> items_;
    std::size_t head_ = 0;
  };
  Queue queue_;
};

class SceneObjectPoolDictionary {
 public:
  int poolOptions = SceneObjectPool::None;
  engine::SceneObject* Get(const engine::SceneObject* templateObject);
  // False (the error reported to analytics) for a null template or instance, or a template
  // without a pool; never throws.
  bool Put(const engine::SceneObject* templateObject, engine::SceneObject* instance);
  void Clear(bool destroy);
  [[nodiscard]] SceneObjectPool* PoolOf(const engine::SceneObject* templateObject) const;

 private:
  std::map<const engine::SceneObject*, std::unique_ptr<SceneObjectPool>> pools_;
};

}  // namespace client

/*
 * Lends out instances of template objects and keeps returned ones, deactivated, in a first-in,
 * first-out queue for the next request. The dictionary finds the pool by the template's address
 * and makes it at the first Get, so a Put for a template works only after that. The isPooled flag
 * on an instance's behaviour follows its way in and out of the queue. A return deactivates and
 * queues the instance first, then tells the observers and after them the poolable components.
 */
#include "client/shell/SceneObjectPool.h"

#include <stdexcept>

#include "client/analytics/AnalyticsBridge.h"
#include "platform/engine/Engine.h"

namespace client {

void PoolableObserversImpl::OnObjectPooled(engine::SceneObject* object) {
  // The count is read anew each step, so observers added during the calls are told too.
  for (std::size_t i = 0; i < observers_.size(); ++i) observers_[i]->OnObjectPooled(object);
  // Emptied only after the loop: an observer that adds itself again from within its call is told a
  // second time for this return, and then dropped.
  observers_.clear();
}

namespace {
// The instance has just been deactivated, so an active-only search from it would find nothing:
// take the instance's own parts and those of descendants that are active below it.
void CollectPoolables(engine::SceneObject& object, std::vector<Poolable*>& out) {
  object.GetComponents(out);
  for (std::size_t i = 0; i < object.ChildCount(); ++i) {
    engine::SceneObject* child = object.Child(i);
    // An inactive child hides its whole subtree: with an active B under an inactive A, neither is
    // collected. The object first passed in is not tested.
    if (child->ActiveSelf() && !child->IsDestroyed()) CollectPoolables(*child, out);
  }
}
}  // namespace

void PoolableBehaviour::OnPooled() {
  Observers->OnObjectPooled(Owner());
  // Gathered anew at each return, because the hierarchy may have changed since the last one. The
  // list is complete before the first call, so a callback that adds children does not change who
  // is told.
  poolables_.clear();
  CollectPoolables(*Owner(), poolables_);
  for (Poolable* p : poolables_) p->OnPooled();
}

SceneObjectPool::SceneObjectPool(const engine::SceneObject* templateObject, int count, int options)
    : template_(templateObject), options_(options) {
  if (templateObject == nullptr) throw std::invalid_argument("Can't create a pool for a null template");
  // Copied so that the error messages in Get do not have to read template_, which Destroy sets to
  // null.
  templateName_ = templateObject->Name();
  const bool hasBehaviour = templateObject->GetComponent<PoolableBehaviour>() != nullptr;
  // For a template without the behaviour, options 0 and 2 stop here, 1 stops at the next check,
  // and 3 passes both.
  if (!hasBehaviour && (options & IgnoreTemplatePoolable) == 0) {
    throw std::invalid_argument("Pool template should have PoolableBehaviour: " + templateName_);
  }
  if (!hasBehaviour && (options & AddPoolableBehaviour) == 0) {
    throw std::invalid_argument("Pool template without PoolableBehaviour needs AddPoolableBehaviour: " + templateName_);
  }
  // During construction the virtual CreateNew resolves to this class's version, even when a
  // derived pool is being built. A count of 0 makes nothing.
  Grow(count);
}

// Fills the queue without going through Put, so no observer or poolable component is told about
// instances that were never in use.
void SceneObjectPool::Grow(int count) {
  for (int i = 0; i < count; ++i) {
    PoolableBehaviour* b = CreateNew();
    b->Owner()->SetActive(false);
    b->SourceTemplate = const_cast<engine::SceneObject*>(template_);
    b->isPooled = true;
    queue_.push(b->Owner());
  }
}

PoolableBehaviour* SceneObjectPool::CreateNew() {
  engine::SceneObject* instance = engine::Engine::Get().Instantiate(*template_);
  if ((options_ & AddPoolableBehaviour) != 0) instance->AddComponent<PoolableBehaviour>();
  auto* b = instance->GetComponent<PoolableBehaviour>();
  b->SourceTemplate = const_cast<engine::SceneObject*>(template_);
  // Get hands a new instance straight to the caller, so it starts as not waiting; Grow sets the
  // flag itself.
  b->isPooled = false;
  return b;
}

// The queue must not be empty. The reference is copied out before the pop, which clears the slot
// that front() refers to.
engine::SceneObject* SceneObjectPool::GetFromPool() {
  engine::Ref<engine::SceneObject> next = queue_.front();
  queue_.pop();
  return next.Get();
}

engine::SceneObject* SceneObjectPool::Get() {
  engine::SceneObject* instance = nullptr;
  if (!queue_.empty()) {
    instance = GetFromPool();
  } else {
    instance = CreateNew()->Owner();
  }
  // A bad entry has already left the queue when this throws, so a later call goes on to the next
  // one.
  if (instance == nullptr) throw std::runtime_error("Pooled object instance shouldn't be null: " + templateName_);
  auto* b = instance->GetComponent<PoolableBehaviour>();
  if (b == nullptr) throw std::runtime_error("Pooled object instance should have PoolableBehaviour: " + templateName_);
  // Cleared before activation, so code that runs on activation already sees the instance as in
  // use.
  b->isPooled = false;
  instance->SetActive(true);
  return instance;
}

void SceneObjectPool::Put(engine::SceneObject* instance) {
  if (!engine::IsAlive(instance)) return;
  auto* b = instance->GetComponent<PoolableBehaviour>();
  // Queuing an instance twice would hand it out to two owners.
  if (b != nullptr && b->isPooled) return;
  instance->SetActive(false);
  queue_.push(instance);
  if (b != nullptr) {
    // Set before the callbacks run, so a second Put of this instance from one of them is ignored.
    b->isPooled = true;
    b->OnPooled();
  }
}

// Only waiting instances are affected; those handed out stay with their users. With false the
// queue is just forgotten and no object is destroyed.
void SceneObjectPool::Clear(bool destroy) {
  if (destroy) {
    while (!queue_.empty()) {
      engine::Ref<engine::SceneObject> next = queue_.front();
      queue_.pop();
      engine::Engine::Get().Destroy(next.Get());
    }
  }
  queue_ = {};
}

// Ends the pool's use: without a template CreateNew has nothing to copy, so neither Get nor
// PreCreateObjects may follow.
void SceneObjectPool::Destroy() {
  Clear(true);
  template_ = nullptr;
}

void SceneObjectPool::SetPooledObjectsParent(engine::SceneObject* parent) {
  // The size is fixed up front because each turn takes one entry and puts it back. One full round
  // keeps the order: A B C becomes B C A, C A B, then A B C. Entries whose object is gone are put
  // back too.
  const std::size_t n = queue_.size();
  for (std::size_t i = 0; i < n; ++i) {
    engine::Ref<engine::SceneObject> next = queue_.front();
    queue_.pop();
    if (engine::SceneObject* o = next.Get()) o->SetParent(parent, true);
    queue_.push(next);
  }
}

// Takes the longest-waiting first: with 3 waiting, a count of 2 leaves the newest, and a count of
// 5 destroys all 3.
void SceneObjectPool::DestroyPooledObjects(int count) {
  for (int i = 0; i < count && !queue_.empty(); ++i) {
    engine::Ref<engine::SceneObject> next = queue_.front();
    queue_.pop();
    engine::Engine::Get().Destroy(next.Get());
  }
}

engine::SceneObject* SceneObjectPoolDictionary::Get(const engine::SceneObject* templateObject) {
  auto& pool = pools_[templateObject];
  // The pool starts empty, so the first Get makes its instance. poolOptions is read only here; a
  // later change affects just the pools not yet made.
  if (!pool) pool = std::make_unique<SceneObjectPool>(templateObject, 0, poolOptions);
  return pool->Get();
}

bool SceneObjectPoolDictionary::Put(const engine::SceneObject* templateObject, engine::SceneObject* instance) {
  if (templateObject == nullptr) {
    AnalyticsBridge::LogException(std::invalid_argument("Value cannot be null."), "template");
    return false;
  }
  if (instance == nullptr) {
    AnalyticsBridge::LogException(std::invalid_argument("Can't insert a null object into Pool"), "instance");
    return false;
  }
  auto it = pools_.find(templateObject);
  if (it == pools_.end()) {
    AnalyticsBridge::LogException(std::invalid_argument("There is no pool for template " + templateObject->Name()), "template");
    return false;
  }
  // The given template alone picks the queue, so callers must pass the one the instance was got
  // with. The result is true even if the pool ignores the instance as already waiting.
  it->second->Put(instance);
  return true;
}

void SceneObjectPoolDictionary::Clear(bool /*destroy*/) {
  for (auto& [key, pool] : pools_) pool->Destroy();
  // The map owns the pools, so pointers obtained from PoolOf end here.
  pools_.clear();
}

SceneObjectPool* SceneObjectPoolDictionary::PoolOf(const engine::SceneObject* templateObject) const {
  auto it = pools_.find(templateObject);
  return it == pools_.end() ? nullptr : it->second.get();
}

}  // namespace client

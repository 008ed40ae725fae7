/*
 * Passes functions from any thread to the thread that woke the dispatcher, through a queue held by
 * shared pointer. Static calls copy that pointer under installedLock, release it, and then lock
 * the queue itself, so the two locks are never held together and the queue outlives a dispatcher
 * destroyed meanwhile. Awake publishes the queue, Update drains it, and Uninstall withdraws it,
 * closes it and drops what is left.
 */
#include "client/shell/MainThreadDispatcher.h"

#include <deque>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/engine/Logger.h"

namespace client {

struct MainThreadDispatcher::Queue {
  std::mutex lock;
  std::deque<std::function<void()>> actions;
  std::thread::id mainThread;
  MainThreadDispatcher* owner = nullptr;
  // Set when the dispatcher goes: a caller that read the queue just before is refused, not parked.
  bool closed = false;
};

namespace {

std::mutex installedLock;
std::shared_ptr<MainThreadDispatcher::Queue> installed;

std::shared_ptr<MainThreadDispatcher::Queue> Installed() {
  std::lock_guard guard(installedLock);
  return installed;
}

void Push(MainThreadDispatcher::Queue& queue, std::function<void()> action) {
  std::lock_guard guard(queue.lock);
  if (queue.closed) throw std::logic_error("MainThreadDispatcher: no dispatcher is installed");
  queue.actions.push_back(std::move(action));
}

}  // namespace

std::size_t MainThreadDispatcher::PendingCount() {
  auto queue = Installed();
  if (queue == nullptr) return 0;
  std::lock_guard guard(queue->lock);
  return queue->actions.size();
}

MainThreadDispatcher* MainThreadDispatcher::Install(engine::Engine& engine) {
  if (auto queue = Installed()) return queue->owner;
  auto* object = engine.CreateObject("CoreLibrary");
  engine.DontDestroyOnLoad(object);
  return object->AddComponent<MainThreadDispatcher>();
}

bool MainThreadDispatcher::IsInstalled() { return Installed() != nullptr; }

void MainThreadDispatcher::Awake() {
  std::lock_guard guard(installedLock);
  // This check decides, because it shares one lock with the publishing below; Install has already
  // released the lock after its own check.
  if (installed != nullptr) return;  // a second one stays inert
  queue_ = std::make_shared<Queue>();
  queue_->mainThread = std::this_thread::get_id();
  queue_->owner = this;
  installed = queue_;
}

MainThreadDispatcher::~MainThreadDispatcher() { Uninstall(); }

void MainThreadDispatcher::OnDestroy() { Uninstall(); }

void MainThreadDispatcher::Uninstall() {
  if (queue_ == nullptr) return;
  {
    std::lock_guard guard(installedLock);
    if (installed == queue_) installed = nullptr;
  }
  // The leftovers are swapped out under the lock but destroyed after it, so destructors of
  // captured objects do not run while the queue is locked.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard guard(queue_->lock);
    queue_->closed = true;
    dropped.swap(queue_->actions);
  }
  // Dropping the actions here releases any InvokeAndWait caller still waiting on one.
  dropped.clear();
  queue_ = nullptr;
}

void MainThreadDispatcher::Invoke(std::function<void()> action, bool runNowIfOnMainThread) {
  auto queue = Installed();
  if (queue == nullptr) throw std::logic_error("MainThreadDispatcher: no dispatcher is installed");
  if (runNowIfOnMainThread && std::this_thread::get_id() == queue->mainThread) {
    // Runs ahead of anything already queued, and an exception reaches the caller instead of being
    // logged by Update.
    if (action) action();
    return;
  }
  Push(*queue, std::move(action));
}

void MainThreadDispatcher::InvokeAndWait(std::function<void()> action) {
  auto queue = Installed();
  if (queue == nullptr) throw std::logic_error("MainThreadDispatcher: no dispatcher is installed");
  if (std::this_thread::get_id() == queue->mainThread) {
    if (action) action();
    return;
  }
  // Shared because std::function needs a copyable callable and std::promise can only be moved.
  auto done = std::make_shared<std::promise<void>>();
  auto future = done->get_future();
  // Only the queued action holds the promise, so dropping it breaks the promise.
  Push(*queue, [done = std::move(done), action = std::move(action)] {
    // Everything is caught here and handed to the waiting caller, so a failing action of this kind
    // does not end the pass in Update.
    try {
      if (action) action();
      done->set_value();
    } catch (...) {
      done->set_exception(std::current_exception());
    }
  });
  future.get();
}

void MainThreadDispatcher::Update() {
  if (queue_ == nullptr) return;
  for (;;) {
    std::function<void()> action;
    {
      std::lock_guard guard(queue_->lock);
      // Emptiness is tested anew before each action, so an action that queues itself again through
      // the queue would keep this pass from ending.
      if (queue_->actions.empty()) return;
      action = std::move(queue_->actions.front());
      queue_->actions.pop_front();
    }
    try {
      if (action) action();
    } catch (const std::exception& e) {
      // Ends this pass; what is still queued runs at the next frame.
      engine::Logger::LogException(e);
      return;
    }
  }
}

}  // namespace client

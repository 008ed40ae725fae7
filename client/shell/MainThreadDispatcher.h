#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Engine.h"

namespace client {

// Hands actions from any thread to the main thread. One dispatcher is installed at a time: the
// component on the library's persistent object. Once per frame it runs the queued actions in
// the order they were queued, each outside the queue's lock; actions queued meanwhile run in the
// same pass.
class MainThreadDispatcher : public engine::Component {
 public:
  ~MainThreadDispatcher() override;
  // Creates the library's persistent object with the dispatcher (the main thread is the calling
  // thread), or returns the one installed.
  static MainThreadDispatcher* Install(engine::Engine& engine);
  [[nodiscard]] static bool IsInstalled();

  // Runs the action at once when asked and the caller is on the main thread; otherwise queues it
  // for the next pass. Throws std::logic_error, and the action does not run, when no dispatcher
  // is installed.
  static void Invoke(std::function<void()> action, bool runNowIfOnMainThread = false);
  // Blocks the caller until the action has run on the main thread, and rethrows what it threw.
  // On the main thread it runs at once (waiting there would never end). A dispatcher that goes
  // before running it releases the caller with std::future_error.
  static void InvokeAndWait(std::function<void()> action);
  // Actions waiting for the next pass.
  [[nodiscard]] static std::size_t PendingCount();

  struct Queue;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Also run by the destructor: an engine torn down without destroy hooks leaves nothing installed.
  void Uninstall();
  std::shared_ptr<Queue> queue_;
};

}  // namespace client

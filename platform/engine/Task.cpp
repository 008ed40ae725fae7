#include "platform/engine/Task.h"

#include "platform/engine/Engine.h"

namespace engine {

TaskQueue::~TaskQueue() {
  // Waiting coroutines that will never resume: free their frames.
  for (auto& e : pending_) e.handle.destroy();
}

void TaskQueue::Schedule(double dueTime, CancellationToken token, std::coroutine_handle<> handle) {
  pending_.push_back({dueTime, std::move(token), handle});
}

void TaskQueue::Step(double now) {
  // Continuations may schedule again; those wait for a later frame.
  ready_.clear();
  std::erase_if(pending_, [&](Entry& e) {
    if (e.due > now && !e.token.IsCancellationRequested()) return false;
    ready_.push_back(std::move(e));
    return true;
  });
  for (auto& e : ready_) e.handle.resume();
  ready_.clear();
}

bool Delay::await_ready() const { return milliseconds <= 0 || token.IsCancellationRequested(); }

void Delay::await_suspend(std::coroutine_handle<> h) const {
  Engine& e = Engine::Get();
  e.Tasks().Schedule(e.GetTime().RealtimeSinceStartup() + milliseconds / 1000.0, token, h);
}

void YieldFrame::await_suspend(std::coroutine_handle<> h) const {
  Engine::Get().Tasks().Schedule(-1, {}, h);
}

}  // namespace engine

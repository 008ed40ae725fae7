#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace sim {

namespace detail {
// One address per scratch kind, the same in every translation unit.
template <typename T>
inline constexpr char ScratchKey = 0;
}  // namespace detail

// Working objects a session's steps reuse so that a warm tick allocates nothing: kept beside the
// session's frames (on its SimulationContext), never part of a frame's state, never copied, rolled
// back or shared between sessions. Each kind is made on its first use and kept for the session.
// One step at a time per context.
class StepScratch {
 public:
  StepScratch() { slots_.reserve(16); }
  StepScratch(const StepScratch&) = delete;
  StepScratch& operator=(const StepScratch&) = delete;

  template <typename T>
  [[nodiscard]] T& Get() {
    const void* key = &detail::ScratchKey<T>;
    for (const Slot& slot : slots_) {
      if (slot.Key == key) return *static_cast<T*>(slot.Object.get());
    }
    Slot slot{key, {new T(), [](void* object) { delete static_cast<T*>(object); }}};
    T& object = *static_cast<T*>(slot.Object.get());
    slots_.push_back(std::move(slot));
    return object;
  }

 private:
  struct Slot {
    const void* Key;
    std::unique_ptr<void, void (*)(void*)> Object;
  };
  std::vector<Slot> slots_;
};

// Objects lent one per nesting level: a caller that may be re-entered through the signals it
// raises takes its own for its scope, so nested callers never share one. Levels are made on first
// reach and kept. `Make` builds a new level's object.
template <typename T, T (*Make)()>
class ScratchStack {
 public:
  class Lease {
   public:
    explicit Lease(ScratchStack& stack) : stack_(&stack), object_(&stack.Push()) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { --stack_->depth_; }
    [[nodiscard]] T& operator*() const { return *object_; }
    [[nodiscard]] T* operator->() const { return object_; }

   private:
    ScratchStack* stack_;
    T* object_;
  };

  [[nodiscard]] std::size_t Depth() const { return depth_; }
  // Makes levels up to `levels` ahead of their first lease (at start-up, so no tick makes them).
  void Prepare(std::size_t levels) {
    while (levels_.size() < levels) levels_.push_back(std::make_unique<T>(Make()));
  }

 private:
  T& Push() {
    if (depth_ == levels_.size()) levels_.push_back(std::make_unique<T>(Make()));
    return *levels_[depth_++];
  }

  std::vector<std::unique_ptr<T>> levels_;
  std::size_t depth_ = 0;
};

}  // namespace sim

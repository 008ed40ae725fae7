#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/EntityStore.h"

namespace sim {

// A list whose first N values live in the object itself (on the stack), so that a tick which
// gathers a few values allocates nothing; values past N go to a heap list.
template <typename T, std::size_t N>
class InlineList {
 public:
  void push_back(const T& value) {
    if (count_ < N) {
      inline_[count_] = value;
    } else {
      more_.push_back(value);
    }
    ++count_;
  }
  [[nodiscard]] std::size_t size() const { return count_; }
  [[nodiscard]] bool empty() const { return count_ == 0; }
  [[nodiscard]] const T& operator[](std::size_t index) const { return index < N ? inline_[index] : more_[index - N]; }

  class Iterator {
   public:
    Iterator(const InlineList& list, std::size_t index) : list_(&list), index_(index) {}
    const T& operator*() const { return (*list_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }

   private:
    const InlineList* list_;
    std::size_t index_;
  };
  [[nodiscard]] Iterator begin() const { return Iterator(*this, 0); }
  [[nodiscard]] Iterator end() const { return Iterator(*this, count_); }

 private:
  std::array<T, N> inline_{};
  std::vector<T> more_;
  std::size_t count_ = 0;
};

// Entities gathered before a walk whose steps change the store.
using GatheredEntities = InlineList<lockstep::EntityHandle, 64>;

// Every entity with a component of kind T, in the store's walk order.
template <typename T>
[[nodiscard]] GatheredEntities EntitiesWith(lockstep::EntityStore& store) {
  GatheredEntities entities;
  store.ForEach<T>([&](lockstep::EntityHandle entity, T&) { entities.push_back(entity); });
  return entities;
}

}  // namespace sim

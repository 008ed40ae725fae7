#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <map>
#include <typeindex>
#include <vector>

#include "client/shell/TypeName.h"
#include "platform/lockstep/Log.h"

namespace Core {

// Cleared lists of T for short-lived collections on the main thread (not locked). A list taken
// with Get goes back with Return; pools never shrink.
template <typename T>
class ListPool {
 public:
  using List = std::vector<T>;

  // A cleared list with room for at least `capacity` (never less than 4).
  static std::unique_ptr<List> Get(int capacity) {
    auto& pool = Pool();
    if (pool.empty()) {
      auto list = std::make_unique<List>();
      list->reserve(static_cast<std::size_t>(capacity < 5 ? 4 : capacity));
      return list;
    }
    const auto wanted = static_cast<std::size_t>(capacity < 0 ? 0 : capacity);
    std::size_t largest = 0;
    std::size_t take = pool.size();
    for (std::size_t i = 0; i < pool.size(); ++i) {
      const std::size_t c = pool[i]->capacity();
      if (c >= wanted) {
        take = i;
        break;
      }
      // Among equal largest capacities the one found last.
      if (c >= pool[largest]->capacity()) largest = i;
    }
    if (take == pool.size()) {
      take = largest;
      pool[take]->reserve(wanted);
    }
    std::unique_ptr<List> list = std::move(pool[take]);
    pool[take] = std::move(pool.back());
    pool.pop_back();
    return list;
  }

  static void Return(std::unique_ptr<List> list) {
    if (!list) return;
    list->clear();
    if (list->capacity() == 0) {
      lockstep::Log::Error("Capacity of pooled 'List<" + client::PlainTypeName<T>() + ">' reduced to zero!");
    }
    Pool().push_back(std::move(list));
  }

  [[nodiscard]] static std::size_t PooledCount() { return Pool().size(); }
  // The capacities of the pooled lists in pool order (for tests).
  [[nodiscard]] static std::vector<std::size_t> PooledCapacities() {
    std::vector<std::size_t> out;
    for (const auto& l : Pool()) out.push_back(l->capacity());
    return out;
  }
  static void Clear() { Pool().clear(); }

 private:
  static std::vector<std::unique_ptr<List>>& Pool() {
    static std::vector<std::unique_ptr<List>> pool = [] {
      std::vector<std::unique_ptr<List>> p;
      p.reserve(16);
      return p;
    }();
    return pool;
  }
};

}  // namespace Core

namespace Services {

// The locked form of the list pool; may be used from any thread. The lock covers only the
// search and the removal or the addition.
template <typename T>
class ListPool {
 public:
  using List = std::vector<T>;
  static constexpr int POOL_CAPACITY = 4;
  static constexpr int LIST_CAPACITY = 16;

  static std::unique_ptr<List> Get(int capacity) {
    const auto wanted = static_cast<std::size_t>(capacity < 1 ? LIST_CAPACITY : capacity);
    std::unique_ptr<List> list;
    {
      std::lock_guard lock(Mutex());
      auto& pool = Pool();
      if (!pool.empty()) {
        std::size_t take = pool.size();
        for (std::size_t i = 0; i < pool.size(); ++i) {
          if (pool[i]->capacity() >= wanted) {
            take = i;
            break;
          }
        }
        if (take == pool.size()) {
          list = std::move(pool.back());
          pool.pop_back();
        } else {
          list = std::move(pool[take]);
          pool[take] = std::move(pool.back());
          pool.pop_back();
        }
      }
    }
    if (!list) list = std::make_unique<List>();
    if (list->capacity() < wanted) list->reserve(wanted);
    return list;
  }

  static void Return(std::unique_ptr<List> list) {
    if (!list) return;
    list->clear();
    std::lock_guard lock(Mutex());
    Pool().push_back(std::move(list));
  }

  [[nodiscard]] static std::size_t PooledCount() {
    std::lock_guard lock(Mutex());
    return Pool().size();
  }
  static void Clear() {
    std::lock_guard lock(Mutex());
    Pool().clear();
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::unique_ptr<List>>& Pool() {
    static std::vector<std::unique_ptr<List>> pool = [] {
      std::vector<std::unique_ptr<List>> p;
      p.reserve(POOL_CAPACITY);
      return p;
    }();
    return pool;
  }
};

// A locked pool of working objects of T, handed back unchanged (callers reset them first).
template <typename T>
class Pool {
 public:
  static constexpr int POOL_CAPACITY = 4;

  static std::unique_ptr<T> Get() {
    {
      std::lock_guard lock(Mutex());
      auto& pool = Objects();
      if (!pool.empty()) {
        auto item = std::move(pool.back());
        pool.pop_back();
        return item;
      }
    }
    return std::make_unique<T>();
  }
  static void Return(std::unique_ptr<T> item) {
    if (!item) return;
    std::lock_guard lock(Mutex());
    Objects().push_back(std::move(item));
  }
  [[nodiscard]] static std::size_t PooledCount() {
    std::lock_guard lock(Mutex());
    return Objects().size();
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::unique_ptr<T>>& Objects() {
    static std::vector<std::unique_ptr<T>> pool = [] {
      std::vector<std::unique_ptr<T>> p;
      p.reserve(POOL_CAPACITY);
      return p;
    }();
    return pool;
  }
};

}  // namespace Services

namespace client {

// Something that lives in a named pool and is told when it goes back.
class Poolable {
 public:
  virtual ~Poolable() = default;
  [[nodiscard]] virtual const std::string& PoolingKey() const = 0;
  virtual void SetPoolingKey(std::string key) = 0;
  virtual void OnPooled() = 0;
};

// A first-in-first-out queue of objects of T. Objects are shared so a caller may keep one
// while it is pooled; nothing checks for that.
template <typename T>
class ObjectPool {
 public:
  explicit ObjectPool(int count = 0) {
    for (int i = 0; i < count; ++i) queue_.push(CreateNew());
  }
  virtual ~ObjectPool() = default;
  virtual std::shared_ptr<T> Get() {
    if (queue_.empty()) return CreateNew();
    auto item = std::move(queue_.front());
    queue_.pop();
    return item;
  }
  virtual void Put(std::shared_ptr<T> item) {
    if (item) queue_.push(std::move(item));
  }
  virtual void Destroy() {}
  // Forgets every queued object; the flag has no effect.
  virtual void Clear(bool /*destroy*/) { queue_ = {}; }
  virtual std::shared_ptr<T> CreateNew() { return std::make_shared<T>(); }
  [[nodiscard]] std::size_t Count() const { return queue_.size(); }

 private:
  std::queue<std::shared_ptr<T>> queue_;
};

// One ObjectPool of T per name; each new named pool makes `count` objects at once.
template <typename T>
class NamedObjectPool {
 public:
  explicit NamedObjectPool(int count) : count_(count) {}
  std::shared_ptr<T> Get(const std::string& poolName) {
    auto item = PoolOf(poolName).Get();
    item->SetPoolingKey(poolName);
    return item;
  }
  void Put(const std::string& poolName, std::shared_ptr<T> item) {
    if (!item) return;
    auto& pool = PoolOf(poolName);
    item->SetPoolingKey(poolName);
    pool.Put(std::move(item));
  }
  [[nodiscard]] std::size_t Count(const std::string& poolName) const {
    auto it = pools_.find(poolName);
    return it == pools_.end() ? 0 : it->second->Count();
  }

 private:
  ObjectPool<T>& PoolOf(const std::string& poolName) {
    auto it = pools_.find(poolName);
    if (it == pools_.end()) it = pools_.emplace(poolName, std::make_unique<ObjectPool<T>>(count_)).first;
    return *it->second;
  }
  int count_;
  std::map<std::string, std::unique_ptr<ObjectPool<T>>> pools_;
};

// Usage record of one pool; every record joins the static list at construction.
class PoolStatistics {
 public:
  PoolStatistics(std::type_index collectionType, std::type_index elementType);
  std::type_index CollectionType;
  std::type_index ElementType;
  std::uint32_t GetsCount = 0;
  std::uint32_t ReturnsCount = 0;
  std::uint32_t TimeStamp = 0;
  void OnGet();
  void OnReturn();
  [[nodiscard]] float GetSecondsFromLastAccess() const;
  static std::vector<PoolStatistics*>& List();
  // The system's millisecond tick count, wrapping at 32 bits; replaceable for tests.
  static std::uint32_t (*TickCount)();
};

}  // namespace client

#pragma once

#include <cstddef>

namespace client {

class IServiceProvider;

// An application service: created, initialized, ticked once a frame and deinitialized by the
// services registry, in its fixed order.
class IService {
 public:
  virtual ~IService();
  virtual void Initialize(IServiceProvider& provider) = 0;
  virtual void Deinitialize() = 0;
  virtual void Tick() = 0;
};

// How a service finds the others: the first listed service, in creation order, that is a T (a
// subtype counts); null when none is.
class IServiceProvider {
 public:
  virtual ~IServiceProvider();

  template <typename T>
  [[nodiscard]] T* GetService() const {
    for (std::size_t i = 0; i < ServiceCount(); ++i) {
      if (auto* found = dynamic_cast<T*>(ServiceAt(i))) return found;
    }
    return nullptr;
  }

 protected:
  [[nodiscard]] virtual std::size_t ServiceCount() const = 0;
  [[nodiscard]] virtual IService* ServiceAt(std::size_t index) const = 0;
};

}  // namespace client

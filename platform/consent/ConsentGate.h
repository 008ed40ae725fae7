#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace consent {

// The player's four consent choices as the client applied them.
struct ConsentFlags {
  bool AnalyticsStorage = false;
  bool AdStorage = false;
  bool AdUserData = false;
  bool AdPersonalization = false;
};

// Whether the start-up consent step has ended and with which choices. Until then nothing the
// stand-in SDKs receive leaves the device. Thread-safe; listeners run on the deciding thread,
// outside the lock.
class ConsentGate {
 public:
  // The process's gate, which the client's consent step decides.
  static std::shared_ptr<ConsentGate> Shared();

  void Decide(const ConsentFlags& flags);
  [[nodiscard]] std::optional<ConsentFlags> Flags() const;
  [[nodiscard]] bool Decided() const { return Flags().has_value(); }
  // Decided, with analytics storage granted.
  [[nodiscard]] bool AnalyticsAllowed() const;
  // Decided, with ad storage and ad user data granted.
  [[nodiscard]] bool AdsAllowed() const;

  int Subscribe(std::function<void()> listener);
  void Unsubscribe(int id);

 private:
  mutable std::mutex mutex_;
  std::optional<ConsentFlags> flags_;
  std::map<int, std::shared_ptr<std::function<void()>>> listeners_;
  int nextId_ = 1;
};

}  // namespace consent

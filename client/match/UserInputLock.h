#pragma once

namespace client {

// Told when it loses the input lock to another holder or to a revocation.
class IUserInputLockHandler {
 public:
  virtual ~IUserInputLockHandler() = default;
  virtual void OnUserInputLockRevoked() = 0;
};

// The process-wide single holder of the in-match input: the card hand, the quick menu, the hero
// portrait, the emote and mercenary views and the wave-modifier picker take it from one another.
// Main thread only.
class UserInputLock {
 public:
  // Notifies the holder first, even when it asks again, then makes the handler the holder.
  static void Request(IUserInputLockHandler* handler);
  // Clears the holder when it is the handler; nobody is notified.
  static void Release(IUserInputLockHandler* handler);
  // Clears the holder without notifying it.
  static void Release();
  // Notifies the holder and clears it.
  static void Revoke() { Request(nullptr); }
  [[nodiscard]] static bool HasLock(const IUserInputLockHandler* handler) { return holder_ == handler; }
  [[nodiscard]] static IUserInputLockHandler* Holder() { return holder_; }

 private:
  static inline IUserInputLockHandler* holder_ = nullptr;
};

}  // namespace client

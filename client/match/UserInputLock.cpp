#include "client/match/UserInputLock.h"

namespace client {

void UserInputLock::Request(IUserInputLockHandler* handler) {
  // Cleared first, so that a holder that asks again from its answer is not overwritten.
  IUserInputLockHandler* previous = holder_;
  holder_ = nullptr;
  if (previous != nullptr) previous->OnUserInputLockRevoked();
  holder_ = handler;
}

void UserInputLock::Release(IUserInputLockHandler* handler) {
  if (holder_ == handler) holder_ = nullptr;
}

void UserInputLock::Release() { holder_ = nullptr; }

}  // namespace client

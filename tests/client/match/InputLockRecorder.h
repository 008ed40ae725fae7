#pragma once

#include "client/match/UserInputLock.h"

namespace matchtest {

// An input lock holder that counts how often it lost the lock.
class InputLockRecorder : public client::IUserInputLockHandler {
 public:
  void OnUserInputLockRevoked() override { ++revoked; }
  int revoked = 0;
};

}  // namespace matchtest

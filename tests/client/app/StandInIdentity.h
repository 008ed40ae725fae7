#pragma once

#include <string>

#include "services/backend/Game.h"

namespace client {

// Takes the access tokens of the application's sign-in stand-in ("identity:" + player id) for the
// in-process backend of these tests, while the application does not sign in through the identity
// service yet. The backend process takes only signed tokens.
class StandInIdentityVerifier final : public services::IIdentityVerifier {
 public:
  bool Verify(const std::string& playerId, const std::string& accessToken, const std::string&) const override {
    return !playerId.empty() && accessToken == "identity:" + playerId;
  }
};

}  // namespace client

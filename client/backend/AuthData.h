#pragma once

#include <cstdint>
#include <string>

namespace Authentication {
enum class IdentityProvider : std::int32_t { Apple = 0, Google = 1, Guest = 2 };
}  // namespace Authentication

namespace backend {

// The identity sent at log-in, token refresh and account switch; `accessToken` is never logged.
struct AuthData {
  std::string playerId;
  std::string accessToken;
  ::Authentication::IdentityProvider provider = ::Authentication::IdentityProvider::Guest;
};

// The provider as the backend forms spell it: "apple", "google" or "guest".
const char* ProviderText(::Authentication::IdentityProvider provider);

}  // namespace backend

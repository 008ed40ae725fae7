#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace identity {

// What a valid ID token says: the provider's account id, the provider ("google" or "apple"),
// the client id it was issued for and its expiry (Unix seconds).
struct IdTokenClaims {
  std::string Account;
  std::string Provider;
  std::string Audience;
  std::int64_t Expires = 0;
};

// The check of a provider's ID token on the client: an Ed25519 signature under the issuer's
// public key, the client id as audience and an expiry on the given clock. It holds the public
// key only, so whoever can check cannot mint.
class IdTokenCheck {
 public:
  // `publicKey`: 32 bytes; `unixNow`: the clock the expiry is read on (empty: the system's).
  explicit IdTokenCheck(std::string publicKey, std::function<std::int64_t()> unixNow = {});

  // The claims of a token valid for `clientId` now; otherwise none, with the reason in `error`.
  std::optional<IdTokenClaims> Verify(const std::string& idToken, const std::string& clientId, std::string* error = nullptr) const;

  // A public key given in hexadecimal; none unless it is 64 hexadecimal digits.
  static std::optional<std::string> PublicKeyFromHex(const std::string& hex);

 private:
  std::string publicKey_;
  std::function<std::int64_t()> unixNow_;
};

}  // namespace identity

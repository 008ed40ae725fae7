#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace services {

// The audience every access token of the identity service is issued for.
inline constexpr const char* BackendAudience = "battle-backend";

// What an access token says: who, through which provider, for whom, until when (Unix seconds).
struct AccessClaims {
  std::string PlayerId;
  std::string Provider;  // "guest", "google" or "apple"
  std::string Audience;
  std::int64_t Expires = 0;
};

// An Ed25519 key pair; the private half is a 32-byte seed.
class SigningKey {
 public:
  explicit SigningKey(const std::string& seed);  // throws std::invalid_argument unless 32 bytes
  [[nodiscard]] const std::string& PublicKey() const { return public_; }
  [[nodiscard]] std::string Sign(const std::string& message) const;

  // The key in `file` (hexadecimal seed), created with mode 0600 when missing; its public half is
  // written beside it as `file`.pub. Throws std::runtime_error for an unreadable or malformed
  // file, or one that others may read.
  static SigningKey LoadOrCreate(const std::filesystem::path& file);

 private:
  std::string seed_;
  std::string public_;
};

// The public key of a .pub file (hexadecimal); throws std::runtime_error naming the file.
std::string ReadPublicKey(const std::filesystem::path& file);
// The text of a public key file.
std::string PublicKeyText(const std::string& publicKey);

// A token: base64url(claims JSON) "." base64url(signature over the first part).
std::string SignAccessToken(const SigningKey& key, const AccessClaims& claims);
// The claims of a token that `publicKey` signed and that is well formed; none otherwise. The
// audience and expiry are the caller's to check.
std::optional<AccessClaims> ReadAccessToken(const std::string& publicKey, const std::string& token);

// Longest token text taken; a longer one is refused unread.
inline constexpr std::size_t MaxAccessTokenBytes = 2048;

}  // namespace services

#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "services/common/AccessToken.h"

// Access tokens as the identity service signs them, from a key pair of the tests alone.
namespace testidentity {

inline const services::SigningKey& Key() {
  static const services::SigningKey key(std::string(32, '\x5a'));
  return key;
}

inline const std::string& PublicKey() { return Key().PublicKey(); }

inline std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A token for the backend; by default it outlives any clock a test sets.
inline std::string Mint(const std::string& playerId, const std::string& provider = "guest",
                        std::int64_t expires = UnixNow() + 10LL * 365 * 24 * 3600,
                        const std::string& audience = services::BackendAudience) {
  return services::SignAccessToken(Key(), {playerId, provider, audience, expires});
}

// Writes the public key file a battle-backend process reads (--identity-key).
inline void WritePublicKeyFile(const std::filesystem::path& file) { std::ofstream(file) << services::PublicKeyText(PublicKey()); }

}  // namespace testidentity

/*
 * Makes, stores and checks the Ed25519 signatures that vouch for a player's claims. The issuing
 * side loads or creates a seed file, derives the public half and signs the encoded claims; the
 * checking side needs only the public key, which LoadOrCreate leaves in the .pub file and
 * ReadPublicKey reads back. A bad key file raises an exception, whereas a bad token yields an
 * empty result.
 */
#include "services/common/AccessToken.h"

#include <fcntl.h>
#include <nettle/eddsa.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "services/common/Crypto.h"

namespace services {
namespace {

const std::uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

std::string ReadLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) throw std::runtime_error("cannot read the key file " + file.string());
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// Replaces the file in one step: the text goes to a temporary name in the same folder, is flushed,
// and is then renamed over the target, so a reader opening the file finds the old content or the
// new, not a part.
void WriteNew(const std::filesystem::path& file, const std::string& text, mode_t mode) {
  const std::filesystem::path temporary = file.string() + ".tmp";
  ::unlink(temporary.c_str());
  // O_EXCL makes the open fail if the name exists again after the unlink, so the mode applies to a
  // file created here.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) throw std::runtime_error("cannot write the key file " + file.string());
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    throw std::runtime_error("cannot write the key file " + file.string());
  }
}

}  // namespace

SigningKey::SigningKey(const std::string& seed) : seed_(seed) {
  // Nettle reads 32 bytes through a bare pointer, so the length must be settled before the public
  // half is derived.
  if (seed_.size() != ED25519_KEY_SIZE) throw std::invalid_argument("an Ed25519 seed is 32 bytes");
  public_.assign(ED25519_KEY_SIZE, '\0');
  ed25519_sha512_public_key(reinterpret_cast<std::uint8_t*>(public_.data()), Bytes(seed_));
}

std::string SigningKey::Sign(const std::string& message) const {
  std::string signature(ED25519_SIGNATURE_SIZE, '\0');
  ed25519_sha512_sign(Bytes(public_), Bytes(seed_), message.size(), Bytes(message), reinterpret_cast<std::uint8_t*>(signature.data()));
  return signature;
}

SigningKey SigningKey::LoadOrCreate(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) WriteNew(file, Hex(RandomBytes(ED25519_KEY_SIZE)) + "\n", 0600);
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) throw std::runtime_error("cannot read the key file " + file.string());
  // Tests the group and other permission bits: 0640 leaves 040 and is refused, 0600 leaves 0 and
  // passes.
  if ((info.st_mode & 077) != 0) throw std::runtime_error("the key file " + file.string() + " may be read by others (chmod 600)");
  const auto seed = FromHex(ReadLine(file));
  if (!seed || seed->size() != ED25519_KEY_SIZE) throw std::runtime_error("the key file " + file.string() + " holds no key");
  SigningKey key(*seed);
  const std::filesystem::path pub = file.string() + ".pub";
  // Written on every load, not just on creation, so the .pub file follows the seed even if it was
  // deleted or replaced.
  WriteNew(pub, PublicKeyText(key.PublicKey()), 0644);
  return key;
}

std::string PublicKeyText(const std::string& publicKey) { return Hex(publicKey) + "\n"; }

std::string ReadPublicKey(const std::filesystem::path& file) {
  const auto key = FromHex(ReadLine(file));
  if (!key || key->size() != ED25519_KEY_SIZE) throw std::runtime_error("the key file " + file.string() + " holds no public key");
  return *key;
}

std::string SignAccessToken(const SigningKey& key, const AccessClaims& claims) {
  const nlohmann::json body{{"sub", claims.PlayerId}, {"provider", claims.Provider}, {"aud", claims.Audience}, {"exp", claims.Expires}};
  const std::string payload = Base64Url(body.dump());
  // The signature covers the encoded characters, not the JSON, so a checker need not rebuild the
  // same JSON text.
  return payload + "." + Base64Url(key.Sign(payload));
}

std::optional<AccessClaims> ReadAccessToken(const std::string& publicKey, const std::string& token) {
  if (publicKey.size() != ED25519_KEY_SIZE || token.size() > MaxAccessTokenBytes) return std::nullopt;
  // Base64url text contains no dot, so the first one ends the payload.
  const auto dot = token.find('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string payload = token.substr(0, dot);
  const auto signature = FromBase64Url(token.substr(dot + 1));
  if (!signature || signature->size() != ED25519_SIGNATURE_SIZE) return std::nullopt;
  // Verified before the payload is decoded, so the JSON parser sees only text that the key's
  // holder signed.
  if (!ed25519_sha512_verify(Bytes(publicKey), payload.size(), Bytes(payload), Bytes(*signature))) return std::nullopt;
  const auto text = FromBase64Url(payload);
  if (!text) return std::nullopt;
  const auto body = ParseJsonObject(*text, 4);
  if (!body) return std::nullopt;
  // Testing the type first keeps a claim such as a numeric sub from throwing in get; the token
  // then counts as malformed.
  const auto text_of = [&](const char* key) -> std::optional<std::string> {
    const auto at = body->find(key);
    if (at == body->end() || !at->is_string()) return std::nullopt;
    return at->get<std::string>();
  };
  const auto sub = text_of("sub"), provider = text_of("provider"), aud = text_of("aud");
  const auto exp = body->find("exp");
  if (!sub || !provider || !aud || exp == body->end() || !exp->is_number_integer()) return std::nullopt;
  return AccessClaims{*sub, *provider, *aud, exp->get<std::int64_t>()};
}

}  // namespace services

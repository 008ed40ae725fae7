#include "platform/identity/IdTokenCheck.h"

#include <nettle/eddsa.h>

#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

namespace identity {
namespace {

constexpr std::size_t MaxIdTokenBytes = 2048;

// Base64url without padding; any other character refuses the text.
std::optional<std::string> FromBase64Url(const std::string& text) {
  std::string bytes;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const char c : text) {
    int value = -1;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    else if (c >= '0' && c <= '9') value = c - '0' + 52;
    else if (c == '-') value = 62;
    else if (c == '_') value = 63;
    if (value < 0) return std::nullopt;
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((buffer >> bits) & 0xff));
    }
  }
  if (bits >= 6) return std::nullopt;  // a lone trailing character
  return bytes;
}

const std::uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

std::optional<IdTokenClaims> Fail(std::string* error, const char* why) {
  if (error != nullptr) *error = why;
  return std::nullopt;
}

}  // namespace

IdTokenCheck::IdTokenCheck(std::string publicKey, std::function<std::int64_t()> unixNow)
    : publicKey_(std::move(publicKey)), unixNow_(std::move(unixNow)) {
  if (!unixNow_) {
    unixNow_ = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
  }
}

std::optional<IdTokenClaims> IdTokenCheck::Verify(const std::string& idToken, const std::string& clientId, std::string* error) const {
  if (publicKey_.size() != ED25519_KEY_SIZE) return Fail(error, "no key to check the ID token with");
  if (idToken.empty() || idToken.size() > MaxIdTokenBytes) return Fail(error, "the ID token is missing or too long");
  const auto dot = idToken.find('.');
  if (dot == std::string::npos) return Fail(error, "the ID token is malformed");
  const std::string payload = idToken.substr(0, dot);
  const auto signature = FromBase64Url(idToken.substr(dot + 1));
  if (!signature || signature->size() != ED25519_SIGNATURE_SIZE ||
      !ed25519_sha512_verify(Bytes(publicKey_), payload.size(), Bytes(payload), Bytes(*signature)))
    return Fail(error, "the ID token's signature is not valid");
  const auto text = FromBase64Url(payload);
  const nlohmann::json body = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  const auto member = [&](const char* key) {
    const auto at = body.is_object() ? body.find(key) : body.end();
    return at != body.end() && at->is_string() ? at->get<std::string>() : std::string();
  };
  if (!body.is_object() || !body.contains("exp") || !body["exp"].is_number_integer() || member("sub").empty())
    return Fail(error, "the ID token's claims cannot be read");
  IdTokenClaims claims{member("sub"), member("provider"), member("aud"), body["exp"].get<std::int64_t>()};
  if (claims.Audience != clientId) return Fail(error, "the ID token was issued for another client");
  if (claims.Expires <= unixNow_()) return Fail(error, "the ID token has expired");
  return claims;
}

std::optional<std::string> IdTokenCheck::PublicKeyFromHex(const std::string& hex) {
  if (hex.size() != 2 * ED25519_KEY_SIZE) return std::nullopt;
  std::string key;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    key.push_back(static_cast<char>(high * 16 + low));
  }
  return key;
}

}  // namespace identity

/*
 * Turns bytes into text and back, hashes, draws random bytes and reads bounded JSON, as free
 * functions that share no state. Malformed text makes the decoders and the JSON reader answer
 * nullopt, whereas a failed read of the random source throws. Sha256 passes its raw digest through
 * Hex, and FromBase64Url runs its result back through Base64Url to check it.
 */
#include "services/common/Crypto.h"

#include <nettle/base64.h>
#include <nettle/memops.h>
#include <nettle/sha2.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace services {

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  // Read as unsigned char, since a negative char would index before the digits: 0xE1 shifts to 14
  // and gives "e1".
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 0xF];
  }
  return text;
}

// Takes both letter cases while Hex writes lower case, so "4F" decodes to 4 * 16 + 15 = 79 and
// encodes again as "4f". Empty text gives empty bytes, not nullopt.
std::optional<std::string> FromHex(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = nibble(text[i]), low = nibble(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

std::string Sha256(const std::string& text) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
  // A digest has 32 bytes, so the text returned has 64 digits.
  std::string digest(SHA256_DIGEST_SIZE, '\0');
  sha256_digest(&context, digest.size(), reinterpret_cast<std::uint8_t*>(digest.data()));
  return Hex(digest);
}

std::string RandomBytes(std::size_t count) {
  std::ifstream source("/dev/urandom", std::ios::binary);
  std::string bytes(count, '\0');
  // A short read also fails the stream, so a partly filled buffer is never returned.
  if (!source.read(bytes.data(), static_cast<std::streamsize>(count))) throw std::runtime_error("no random source");
  return bytes;
}

bool ConstantTimeEqual(const std::string& a, const std::string& b) {
  // The size test comes first because memeql_sec reads a.size() bytes from both texts.
  return a.size() == b.size() && memeql_sec(a.data(), b.data(), a.size()) != 0;
}

std::string Base64Url(const std::string& bytes) {
  base64_encode_ctx context;
  base64url_encode_init(&context);
  // Sized for the longest output and cut to the real length afterwards. For 32 bytes the encoder
  // writes 44 characters, one of them padding, so 43 remain.
  std::string text(BASE64_ENCODE_LENGTH(bytes.size()) + BASE64_ENCODE_FINAL_LENGTH, '\0');
  auto* out = reinterpret_cast<char*>(text.data());
  std::size_t length = base64_encode_update(&context, out, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  length += base64_encode_final(&context, out + length);
  text.resize(length);
  while (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

std::optional<std::string> FromBase64Url(const std::string& text) {
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return std::nullopt;
  }
  // One leftover character carries six bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string padded = text;
  while (padded.size() % 4 != 0) padded += '=';
  base64_decode_ctx context;
  base64url_decode_init(&context);
  std::string bytes(BASE64_DECODE_LENGTH(padded.size()), '\0');
  std::size_t length = bytes.size();
  if (!base64_decode_update(&context, &length, reinterpret_cast<std::uint8_t*>(bytes.data()), padded.size(), padded.data()) ||
      !base64_decode_final(&context))
    return std::nullopt;
  bytes.resize(length);
  // Only the canonical text of these bytes (no stray low bits in the last character).
  if (Base64Url(bytes) != text) return std::nullopt;
  return bytes;
}

std::optional<nlohmann::json> ParseJsonObject(const std::string& text, int maxDepth) {
  struct TooDeep {};
  try {
    nlohmann::json value = nlohmann::json::parse(
        text,
        [maxDepth](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
          const bool opens = event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start;
          // The outermost object opens at depth 0, so with maxDepth 1 {"a":1} passes and {"a":[]}
          // is refused. Throwing ends the parse at once; returning false would only drop the value
          // and read on.
          if (opens && depth >= maxDepth) throw TooDeep{};
          return true;
        },
        false);
    // With exceptions turned off in the parse call, a syntax error arrives here as a discarded
    // value.
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
  } catch (const TooDeep&) {
    return std::nullopt;
  }
}

}  // namespace services

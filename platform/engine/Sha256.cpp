/*
 * Feeds bytes to nettle's SHA-256 context, in one go from memory or in 64 KiB pieces from a file,
 * and spells the digest as 64 hex digits.
 */
#include "platform/engine/Sha256.h"

#include <nettle/sha2.h>

#include <array>
#include <fstream>

namespace engine {
namespace {
std::string Hex(const std::array<std::uint8_t, SHA256_DIGEST_SIZE>& digest) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(digest.size() * 2);
  for (std::uint8_t b : digest) {
    // High half first: byte 0x3f gives '3', then 'f'.
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}
}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&ctx, digest.size(), digest.data());
  return Hex(digest);
}

std::string Sha256HexOfFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Only a failed open returns empty text; a file of no bytes still gets a full digest.
  if (!in) return {};
  sha256_ctx ctx;
  sha256_init(&ctx);
  std::array<char, 64 * 1024> buffer{};
  while (in) {
    in.read(buffer.data(), buffer.size());
    const auto got = in.gcount();
    // The last read usually falls short and sets the fail state, so the count, not the stream,
    // says what to hash.
    if (got > 0) sha256_update(&ctx, static_cast<std::size_t>(got), reinterpret_cast<const std::uint8_t*>(buffer.data()));
  }
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&ctx, digest.size(), digest.data());
  return Hex(digest);
}

}  // namespace engine

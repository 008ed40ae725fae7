#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace services {

// The SHA-256 of a text, in hexadecimal.
std::string Sha256(const std::string& text);
// `count` bytes from the system's random source.
std::string RandomBytes(std::size_t count);
// Equal texts, compared in time that depends on their lengths alone.
bool ConstantTimeEqual(const std::string& a, const std::string& b);

// Base64url without padding; decoding refuses any other alphabet, padding included.
std::string Base64Url(const std::string& bytes);
std::optional<std::string> FromBase64Url(const std::string& text);
std::string Hex(const std::string& bytes);
std::optional<std::string> FromHex(const std::string& text);

// A JSON object read with nesting bounded while it is parsed, so a deep value is never built:
// none for text that is not an object or nests deeper than `maxDepth`.
std::optional<nlohmann::json> ParseJsonObject(const std::string& text, int maxDepth = 64);

}  // namespace services

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/backend/Wire.h"

namespace backend {

struct StringUtils {
  // Items joined with ", "; an empty list gives an empty text.
  static std::string ListToString(const std::vector<std::string>& items);
};

struct AssetIdUtils {
  // Hexadecimal digits only, white space around allowed, no prefix. Throws
  // std::invalid_argument for an absent text.
  static bool TryParse(const Text& text, std::uint64_t& assetId);
  // The catalogue's form of an asset id: 16 upper-case hexadecimal digits.
  static std::string ToString(std::uint64_t assetId);
};

// Percent-encodes a text as one URL path segment (a "/" in it stays inside the segment).
std::string EncodePathSegment(const std::string& text);
// Percent-encodes a form key or value.
std::string EncodeFormComponent(const std::string& text);

}  // namespace backend

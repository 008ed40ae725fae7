/*
 * Converts lists, asset ids and request texts to and from the strings used around the backend
 * calls. The two encoders share one byte-wise routine and differ only in how they write a space.
 */
#include "client/backend/Utils.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "platform/lockstep/AssetId.h"

namespace backend {

std::string StringUtils::ListToString(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) text += ", ";
    text += items[i];
  }
  return text;
}

// The output is zeroed after the null check, so a false return leaves 0, while a throw leaves the
// caller's value as it was.
bool AssetIdUtils::TryParse(const Text& text, std::uint64_t& assetId) {
  if (!text) throw std::invalid_argument("Value cannot be null. (Parameter 's')");
  assetId = 0;
  const std::string& s = *text;
  std::size_t begin = 0, end = s.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
  // Sixteen hexadecimal digits fill 64 bits exactly, so this limit keeps the loop below from
  // overflowing.
  if (begin == end || end - begin > 16) return false;
  std::uint64_t value = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = s[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    // "1F" gives 1, then 1 * 16 + 15 = 31.
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
  assetId = value;
  return true;
}

std::string AssetIdUtils::ToString(std::uint64_t assetId) { return lockstep::AssetIdHex(assetId); }

namespace {
std::string Encode(const std::string& text, bool spaceAsPlus) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps bytes above 127 valid for isalnum and as table indexes; "/" (0x2F)
  // becomes "%2F".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ' && spaceAsPlus) {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
}  // namespace

std::string EncodePathSegment(const std::string& text) { return Encode(text, false); }
std::string EncodeFormComponent(const std::string& text) { return Encode(text, true); }

}  // namespace backend

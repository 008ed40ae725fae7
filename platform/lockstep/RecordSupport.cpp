/*
 * Backs the records' fixed strings, each a byte array with a separate byte count, and formats
 * asset ids. StoreFixedString is the writing side. The readers clamp a stored count to the
 * capacity, so a corrupt one cannot send them past the array, while CheckFixedStringCount refuses
 * it with an exception.
 */
#include "platform/lockstep/RecordSupport.h"

#include <algorithm>

#include <fmt/format.h>

namespace lockstep {

namespace {

// A stored count of 70 with a capacity of 62 gives 62.
std::int32_t UsedCount(std::uint16_t byteCount, std::int32_t capacity) {
  return std::min<std::int32_t>(byteCount, capacity);
}

}  // namespace

void StoreFixedString(std::string_view text, std::int32_t capacity, std::uint8_t* bytes, std::uint16_t& byteCount) {
  if (text.size() > static_cast<std::size_t>(capacity)) throw std::invalid_argument("String is too long (Parameter 'str')");
  // Clearing the whole array leaves no tail of a longer earlier text, so equal strings have equal
  // stored bytes. The text must not point into this array, or it is wiped before the copy.
  std::memset(bytes, 0, static_cast<std::size_t>(capacity));
  std::memcpy(bytes, text.data(), text.size());
  byteCount = static_cast<std::uint16_t>(text.size());
}

std::string FixedStringText(const std::uint8_t* bytes, std::uint16_t byteCount, std::int32_t capacity) {
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(UsedCount(byteCount, capacity)));
}

std::int32_t Utf16Length(const std::uint8_t* bytes, std::uint16_t byteCount, std::int32_t capacity) {
  // A lead byte of a 4-byte sequence makes a surrogate pair (two units); continuation bytes none.
  // A malformed byte decodes to one replacement character.
  std::int32_t units = 0;
  const std::int32_t count = UsedCount(byteCount, capacity);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t b = bytes[i];
    // The 7 bytes of one ASCII letter, one 2-byte and one 4-byte character give 1 + 1 + 2 = 4
    // units.
    if ((b & 0xC0) == 0x80) continue;
    units += (b >= 0xF0 && b <= 0xF4) ? 2 : 1;
  }
  return units;
}

std::int32_t CompareOrdinalBytes(const std::uint8_t* bytes, std::uint16_t byteCount, std::int32_t capacity,
                                 const std::uint8_t* other, std::int32_t otherCount) {
  const std::int32_t count = UsedCount(byteCount, capacity);
  // A negative otherCount compares no bytes and then sorts below even an empty string.
  const std::int32_t common = std::min(count, std::max(otherCount, 0));
  for (std::int32_t i = 0; i < common; ++i) {
    if (bytes[i] != other[i]) return bytes[i] < other[i] ? -1 : 1;
  }
  return count == otherCount ? 0 : (count < otherCount ? -1 : 1);
}

void CheckFixedStringCount(std::uint16_t byteCount, std::int32_t capacity, const char* typeName) {
  if (byteCount > capacity) {
    throw FixedStringError(fmt::format("{0}: byte count {1} exceeds the capacity of {2} bytes", typeName, byteCount, capacity));
  }
}

std::string AssetIdText(AssetId id) { return fmt::format("Id: [{0:016X}]", id.Value); }

}  // namespace lockstep

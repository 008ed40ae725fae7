/*
 * Turns authored values into JSON and exact decimal text. Asset ids become names through the
 * namer, enumeration values become member names, and values without a name fall back to integers.
 * A failed name look-up adds to the error list and writing goes on, so a caller has to check
 * Failed() before using the result.
 */
#include "simulation/authoring/JsonWriter.h"

namespace sim::authoring {

std::string RawToDecimal(std::int64_t raw) {
  const bool negative = raw < 0;
  // The magnitude of the lowest raw value does not fit its own type.
  const unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-(static_cast<__int128>(raw)))
                                               : static_cast<unsigned __int128>(raw);
  const auto whole = static_cast<std::uint64_t>(magnitude >> 16);
  std::uint64_t fraction = static_cast<std::uint64_t>(magnitude & 0xFFFF);
  std::string text = (negative ? "-" : "") + std::to_string(whole);
  if (fraction == 0) return text;
  // fraction / 2^16 = fraction * 5^16 / 10^16: sixteen decimals hold it exactly.
  fraction *= 152587890625ULL;
  // Filling from the right keeps leading zeros: a fraction of 1 gives 0000152587890625, while
  // 32768 gives 5000000000000000, trimmed to 5.
  std::string digits(16, '0');
  for (std::size_t i = 16; i-- > 0; fraction /= 10) digits[i] = static_cast<char>('0' + fraction % 10);
  digits.erase(digits.find_last_not_of('0') + 1);
  return text + "." + digits;
}

void JsonWriter::Error(std::string_view message) { errors_.push_back(Path() + ": " + std::string(message)); }

nlohmann::json JsonWriter::WriteAssetName(lockstep::AssetId id) {
  // Id 0 means no asset and is written as null without an error.
  if (id.Value == 0) return nullptr;
  auto name = namer_ ? namer_(id) : std::nullopt;
  if (!name) {
    Error("no asset has the id " + lockstep::AssetIdText(id));
    return nullptr;
  }
  return *name;
}

nlohmann::json JsonWriter::WriteEnumValue(std::span<const EnumMember> members, std::int64_t value) {
  const bool flags = !members.empty() && members.front().Flags;
  if (!flags) {
    for (const auto& member : members) {
      if (member.Value == value && member.Name[0] != '\0') return member.Name;
    }
    return value;
  }
  auto names = nlohmann::json::array();
  std::int64_t left = value;
  for (const auto& member : members) {
    // Combined members are skipped so that their bits are not named twice; an empty set gives an
    // empty array.
    const bool singleBit = member.Value > 0 && (member.Value & (member.Value - 1)) == 0;
    if (singleBit && (left & member.Value) != 0) {
      names.push_back(member.Name);
      left &= ~member.Value;
    }
  }
  // A bit without a name (or a negative set) cannot be written by names.
  if (left != 0) return value;
  return names;
}

}  // namespace sim::authoring

/*
 * Implements the non-template half of the authored-value reader: exact decimal parsing, path
 * building, and the checks for integers, fixed-point numbers, enumerations and asset names. The
 * templated Read picks one of these by the target's type. A refused value adds an error line with
 * the current path and reading goes on, so the caller must look at the errors before using what
 * was read. Fixed-point values go through decimal text and integer arithmetic, which keeps
 * floating-point rounding out of the scaling.
 */
#include "simulation/authoring/JsonReader.h"

#include <algorithm>
#include <charconv>

namespace sim::authoring {

// Collects sign, whole part, fraction and exponent as integers and divides once at the end. For
// "-1.25": whole 1, fraction 25, scale 100, so numerator 125, and 125 * 65536 / 100 = 81920,
// negated to -81920.
std::optional<std::int64_t> DecimalToRaw(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  __int128 whole = 0;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    whole = whole * 10 + (text[i++] - '0');
    // Counts every digit, so leading zeros use up the limit of 15 too.
    if (++digits > 15) return std::nullopt;
  }
  __int128 fraction = 0;
  __int128 scale = 1;
  if (i < text.size() && text[i] == '.') {
    ++i;
    std::size_t fractionDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (++fractionDigits > 24) return std::nullopt;
      fraction = fraction * 10 + (text[i++] - '0');
      scale *= 10;
      // Shared with the whole part so that ".5" and "5." both count as having digits, while "."
      // alone is refused below.
      ++digits;
    }
  }
  std::int32_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    const auto [end, error] = std::from_chars(text.data() + i + 1 + (text[i + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    if (error != std::errc{}) return std::nullopt;
    i = static_cast<std::size_t>(end - text.data());
  }
  // Leftover text such as the "x" in "1.5x" ends the scan early and is refused here, as are a text
  // without digits and exponents outside -24..15.
  if (i != text.size() || digits == 0 || exponent < -24 || exponent > 15) return std::nullopt;
  // value = (whole * scale + fraction) / scale * 10^exponent
  __int128 numerator = whole * scale + fraction;
  __int128 denominator = scale;
  // The exponent scales one side of the fraction, so no precision is lost before the division.
  // "1.5e2" gives 15 / 10, then 1500 / 10, and a raw value of 9830400, which is 150 * 65536.
  for (; exponent > 0; --exponent) numerator *= 10;
  for (; exponent < 0; ++exponent) denominator *= 10;
  const __int128 raw = numerator * lockstep::FixedPoint::One / denominator;
  if (raw > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  // The sign is applied after dividing the magnitude, so negative values also truncate toward
  // zero: "-0.3" gives -19660 from 19660.8.
  return static_cast<std::int64_t>(negative ? -raw : raw);
}

void JsonReader::Error(std::string_view message) {
  errors_.push_back(file_ + ": " + Path() + ": " + std::string(message));
}

std::string JsonPath::Path() const {
  std::string path = "$";
  for (const auto& segment : segments_) path += segment;
  return path;
}

bool JsonReader::ExpectObject(const nlohmann::json& json) {
  if (json.is_object()) return true;
  Error("expected an object");
  return false;
}

void JsonReader::ReadTag(const nlohmann::json& json, std::string& tag) {
  if (json.is_null()) {
    tag.clear();
  } else if (json.is_string()) {
    tag = json.get<std::string>();
  } else {
    Error("expected a tag text or null");
  }
}

void JsonReader::ReadInteger(const nlohmann::json& json, std::int64_t min, std::int64_t max, std::int64_t& out) {
  // Tested first because is_number_integer is also true for unsigned values, and those above the
  // signed 64-bit range must not be read as signed. Comparing with max is enough here, since the
  // callers pass a min of zero or less.
  if (json.is_number_unsigned()) {
    const auto value = json.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(max)) {
      Error("integer " + std::to_string(value) + " out of range " + std::to_string(min) + ".." + std::to_string(max));
      return;
    }
    out = static_cast<std::int64_t>(value);
  } else if (json.is_number_integer()) {
    const auto value = json.get<std::int64_t>();
    if (value < min || value > max) {
      Error("integer " + std::to_string(value) + " out of range " + std::to_string(min) + ".." + std::to_string(max));
      return;
    }
    out = value;
  } else {
    Error("expected an integer");
  }
}

void JsonReader::ReadFixed(const nlohmann::json& json, lockstep::FixedPoint& value) {
  std::optional<std::int64_t> raw;
  if (json.is_number_integer() || json.is_number_unsigned()) {
    raw = DecimalToRaw(json.dump());
  } else if (json.is_number_float()) {
    // The shortest decimal that reads back as this double is the authored text.
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, json.get<double>());
    if (error == std::errc{}) raw = DecimalToRaw(std::string_view(text, static_cast<std::size_t>(end - text)));
  } else if (json.is_string()) {
    // Text lets an author write a decimal that never passes through a double.
    raw = DecimalToRaw(json.get<std::string>());
  } else if (json.is_object() && json.size() == 1 && json.contains("raw")) {
    // The raw form bypasses the scaling: {"raw": 32768} is exactly 0.5. If the integer is refused,
    // `exact` stays 0 and that is stored beside the error.
    std::int64_t exact = 0;
    const auto scope = Enter("raw");
    ReadInteger(json["raw"], std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), exact);
    value = lockstep::FixedPoint::FromRaw(exact);
    return;
  } else {
    Error("expected a number, a decimal text or {\"raw\": integer}");
    return;
  }
  if (!raw) {
    Error("not a fixed-point number: " + json.dump());
    return;
  }
  value = lockstep::FixedPoint::FromRaw(*raw);
}

void JsonReader::ReadEnumValue(const nlohmann::json& json, std::span<const EnumMember> members, std::int64_t min,
                               std::int64_t max, std::int64_t& out) {
  // The first member's flag decides for the whole list; an empty list counts as a plain
  // enumeration.
  const bool flags = !members.empty() && members.front().Flags;
  auto byName = [&](const std::string& name, std::int64_t& value) {
    for (const auto& member : members) {
      if (name == member.Name) {
        value = member.Value;
        return true;
      }
    }
    Error("unknown member '" + name + "'");
    return false;
  };
  if (json.is_string()) {
    std::int64_t value = 0;
    if (byName(json.get<std::string>(), value)) out = value;
  } else if (flags && json.is_array()) {
    // Names are combined with OR: members worth 1 and 4 give 5, a repeated name changes nothing,
    // and an empty array gives 0. A bad element is reported at its index and the rest still
    // combine.
    std::int64_t combined = 0;
    for (std::size_t i = 0; i < json.size(); ++i) {
      const auto scope = EnterIndex(i);
      std::int64_t value = 0;
      if (!json[i].is_string()) {
        Error("expected a member name");
      } else if (byName(json[i].get<std::string>(), value)) {
        combined |= value;
      }
    }
    out = combined;
  } else if (json.is_number_integer() || json.is_number_unsigned()) {
    // An integer is checked against the range of the underlying type only, so it need not match a
    // listed member.
    ReadInteger(json, min, max, out);
  } else {
    Error(flags ? "expected a member name, an array of names or an integer" : "expected a member name or an integer");
  }
}

lockstep::AssetId JsonReader::ReadAssetName(const nlohmann::json& json, std::string_view kind) {
  if (json.is_null()) return lockstep::AssetId{};
  if (!json.is_string()) {
    Error("expected an asset name or null");
    return lockstep::AssetId{};
  }
  const auto name = json.get<std::string>();
  // Null and the empty text both mean "no reference" and are not errors.
  if (name.empty()) return lockstep::AssetId{};
  // Without a resolver every non-empty name counts as dangling.
  const auto header = resolver_ ? resolver_(name) : std::nullopt;
  if (!header) {
    Error("dangling reference to '" + name + "'");
    return lockstep::AssetId{};
  }
  // An asset fits when its own kind or one of its base kinds is the requested one, so a field that
  // asks for a base kind takes derived assets too.
  const bool derived = std::find(header->BaseKinds.begin(), header->BaseKinds.end(), kind) != header->BaseKinds.end();
  if (!kind.empty() && header->Kind != kind && !derived) {
    Error("'" + name + "' is a " + header->Kind + ", not a " + std::string(kind));
    return lockstep::AssetId{};
  }
  return header->Id;
}

}  // namespace sim::authoring

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "simulation/authoring/JsonReader.h"

namespace sim::authoring {

// The name of the asset with that id; nullopt for an id the content does not hold.
using AssetNamer = std::function<std::optional<std::string>(lockstep::AssetId id)>;

// The exact decimal of a raw fixed-point value ("0.5", "-8.0000152587890625"): every raw value has
// one, and the reader turns it back into the same raw value.
[[nodiscard]] std::string RawToDecimal(std::int64_t raw);

// Writes authored values as the content reader reads them. Fixed point is written as exact decimal
// text, never as a JSON number (a double can miss the raw value by one). Enumerations by member
// name, flag sets as arrays of names (an integer when a bit has no name), asset references by name;
// an id the content does not hold is an error, so a document never names a missing asset.
class JsonWriter : public JsonPath {
 public:
  explicit JsonWriter(AssetNamer namer) : namer_(std::move(namer)) {}

  void Error(std::string_view message);
  [[nodiscard]] const std::vector<std::string>& Errors() const { return errors_; }
  [[nodiscard]] bool Failed() const { return !errors_.empty(); }

  template <typename T>
  [[nodiscard]] nlohmann::json Write(const T& value);

  [[nodiscard]] nlohmann::json WriteAssetName(lockstep::AssetId id);
  [[nodiscard]] static nlohmann::json WriteEnumValue(std::span<const EnumMember> members, std::int64_t value);

 private:
  AssetNamer namer_;
  std::vector<std::string> errors_;
};

template <typename T>
concept IsWritablePrototype = requires(nlohmann::json& j, const T& p, JsonWriter& w) { WritePrototype(j, p, w); };

template <typename T>
nlohmann::json JsonWriter::Write(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (std::is_same_v<T, bool>) {
    return value;
  } else if constexpr (std::is_same_v<T, lockstep::FrameBool>) {
    return static_cast<bool>(value);
  } else if constexpr (IsValueWrapper<T>) {
    return WriteEnumValue(EnumMembersOf(static_cast<const typename T::Target*>(nullptr)), static_cast<std::int64_t>(value.Value));
  } else if constexpr (IsAuthoredEnum<T>) {
    return WriteEnumValue(EnumMembersOf(static_cast<const T*>(nullptr)), static_cast<std::int64_t>(value));
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<std::int64_t>(value);
  } else if constexpr (std::is_same_v<T, lockstep::FixedPoint>) {
    return RawToDecimal(value.Raw);
  } else if constexpr (std::is_same_v<T, lockstep::FixedVector2>) {
    return nlohmann::json::array({Write(value.X), Write(value.Y)});
  } else if constexpr (std::is_same_v<T, lockstep::FixedVector3>) {
    return nlohmann::json::array({Write(value.X), Write(value.Y), Write(value.Z)});
  } else if constexpr (std::is_same_v<T, lockstep::FixedQuaternion>) {
    return nlohmann::json::array({Write(value.X), Write(value.Y), Write(value.Z), Write(value.W)});
  } else if constexpr (std::is_same_v<T, lockstep::PlayerIndex>) {
    return value.Raw;
  } else if constexpr (std::is_same_v<T, lockstep::AssetId>) {
    return WriteAssetName(value);
  } else if constexpr (std::is_same_v<T, lockstep::EntityPrototypeRef>) {
    return WriteAssetName(lockstep::AssetId{value.Value});
  } else if constexpr (HasAssetKind<T>) {
    return WriteAssetName(value.Id);
  } else if constexpr (IsRaisedList<T>::value) {
    return Write(value.Values());
  } else if constexpr (IsVector<T>::value || IsStdArray<T>::value) {
    auto out = nlohmann::json::array();
    for (std::size_t i = 0; i < value.size(); ++i) {
      const auto scope = EnterIndex(i);
      out.push_back(Write(value[i]));
    }
    return out;
  } else if constexpr (IsEntry<T>) {
    nlohmann::json out = nlohmann::json::object();
    {
      const auto scope = Enter("Key");
      out["Key"] = Write(value.Key);
    }
    const auto scope = Enter("Value");
    out["Value"] = Write(value.Value);
    return out;
  } else if constexpr (IsWritablePrototype<T>) {
    nlohmann::json out;
    WritePrototype(out, value, *this);
    return out;
  } else {
    static_assert(sizeof(T) == 0, "no authored form for this type");
  }
}

}  // namespace sim::authoring

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

enum class ConfigurationValueType : std::int32_t {
  Dictionary = 0,
  FP = 1,
  Bool = 2,
  Int = 3,
  DamageType = 4,
  String = 5,
  AbilityType = 6,
  PerkType = 7,
};

class ConfigurationValue;

// The look-ups components and behaviours configure themselves with. Every form fails on a node
// that is not a Dictionary; a key names the first child whose Key is exactly equal. On failure the
// out value is 0, false, empty or null, so callers assign only when a look-up reports found and
// a missing key leaves their value as it was.
//
// Level forms read the element at index level - 1, clamped to the array: below the start gives the
// first element, at or past the end the last. An empty array gives the default and still reports
// found.
class IConfiguration {
 public:
  virtual ~IConfiguration() = default;

  // FP children, and Int children converted to fixed point.
  virtual bool TryGetValue(std::string_view key, std::int32_t level, lockstep::FixedPoint& value) const = 0;
  virtual bool TryGetValue(std::string_view key, std::int32_t level, bool& value) const = 0;
  // The child node itself, of any kind.
  virtual bool TryGetValue(std::string_view key, const IConfiguration*& value) const = 0;
  virtual bool TryGetValue(std::string_view key, std::int32_t level, std::int16_t& value) const = 0;
  virtual bool TryGetValue(const Utf8String24& key, const IConfiguration*& value) const = 0;
  // Int children, their 16 bits read unsigned.
  virtual bool TryGetValue(std::string_view key, std::int32_t level, std::uint16_t& value) const = 0;
  virtual bool TryGetValue(std::string_view key, std::int32_t level, EDamageType& value) const = 0;
  virtual bool TryGetValue(std::string_view key, std::int32_t level, EAbilityType& value) const = 0;
  // The whole array of a String child; it lives as long as the tree.
  virtual bool TryGetStringArray(std::string_view key, std::span<const std::string>& values) const = 0;

 protected:
  IConfiguration() = default;
  IConfiguration(const IConfiguration&) = default;
  IConfiguration(IConfiguration&&) = default;
  IConfiguration& operator=(const IConfiguration&) = default;
  IConfiguration& operator=(IConfiguration&&) = default;
};

struct ConfigurationValue_Dict {
  std::vector<ConfigurationValue> Values;

  // The first of Values whose Key equals the name; null when none does.
  bool TryGetValue(std::string_view name, const ConfigurationValue*& value) const;
};
struct ConfigurationValue_FP {
  std::vector<lockstep::FixedPoint> Values;
};
struct ConfigurationValue_Bool {
  std::vector<bool> Values;
};
struct ConfigurationValue_Int {
  std::vector<std::int16_t> Values;
};
struct ConfigurationValue_DamageType {
  std::vector<EDamageType> Values;
};
struct ConfigurationValue_String {
  std::vector<std::string> Values;
};
struct ConfigurationValue_AbilityType {
  std::vector<EAbilityType> Values;
};
struct ConfigurationValue_PerkType {
  std::vector<EPerkType> Values;
};

// One node of a per-level configuration tree: a Dictionary of child nodes or one array of values,
// one per level. Only the payload named by Type is read. Trees are read-only data beside the
// frame; a new node is an empty Dictionary.
class ConfigurationValue final : public IConfiguration {
 public:
  std::string Key;
  ConfigurationValueType Type = ConfigurationValueType::Dictionary;
  ConfigurationValue_Dict Dict;
  ConfigurationValue_FP FP;
  ConfigurationValue_Bool Bool;
  ConfigurationValue_Int Int;
  ConfigurationValue_DamageType DamageType;
  ConfigurationValue_String StringType;
  ConfigurationValue_AbilityType AbilityType;
  ConfigurationValue_PerkType PerkType;

  bool TryGetValue(std::string_view key, std::int32_t level, lockstep::FixedPoint& value) const override;
  bool TryGetValue(std::string_view key, std::int32_t level, bool& value) const override;
  bool TryGetValue(std::string_view key, const IConfiguration*& value) const override;
  bool TryGetValue(std::string_view key, std::int32_t level, std::int16_t& value) const override;
  bool TryGetValue(const Utf8String24& key, const IConfiguration*& value) const override;
  bool TryGetValue(std::string_view key, std::int32_t level, std::uint16_t& value) const override;
  bool TryGetValue(std::string_view key, std::int32_t level, EDamageType& value) const override;
  bool TryGetValue(std::string_view key, std::int32_t level, EAbilityType& value) const override;
  bool TryGetStringArray(std::string_view key, std::span<const std::string>& values) const override;

  // A String child's element; the text lives as long as the tree.
  bool TryGetValue(std::string_view key, std::int32_t level, std::string_view& value) const;
  // FP or Int child, read at (level - 1) modulo the array length, so the values repeat; a negative
  // remainder reads the first element.
  bool TryGetValueLoop(std::string_view key, std::int32_t level, lockstep::FixedPoint& value) const;
  // The child node of any kind.
  bool TryGetArray(std::string_view key, const ConfigurationValue*& node) const;
};

}  // namespace sim

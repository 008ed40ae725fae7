/*
 * Answers keyed look-ups in a configuration tree. A look-up finds the child through TryGetArray,
 * compares its Type with the requested kind, then reads the matching array. The Type check must
 * come before the read, because the other payloads of a node carry no meaning. The two fixed-point
 * forms share TryGetFixed and differ in how they pick an element from the level.
 */
#include "simulation/units/ConfigurationValue.h"

#include <algorithm>

namespace sim {

namespace {

// Index of the element at a level, in 64 bits so the lowest level cannot overflow.
constexpr std::int64_t IndexOfLevel(std::int32_t level) { return std::int64_t{level} - 1; }

// The index clamped to an array of `count` elements, count > 0.
std::size_t ClampedIndex(std::size_t count, std::int64_t index) {
  // With 3 elements, index -1 gives 0, 1 stays 1 and 7 gives 2. A count of 0 would put the upper
  // bound below the lower one, which std::clamp does not allow.
  return static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(count) - 1));
}

// Clamped to the array; the default for an empty one.
template <typename T>
T ElementAt(const std::vector<T>& values, std::int64_t index) {
  return values.empty() ? T{} : T(values[ClampedIndex(values.size(), index)]);
}

template <typename T>
T ElementLooped(const std::vector<T>& values, std::int64_t index) {
  // Must come before the remainder below, which would otherwise divide by zero. With 3 values,
  // indexes 3 and 4 read elements 0 and 1; index -1 keeps its sign in the remainder and is then
  // clamped to 0.
  if (values.empty()) return T{};
  return ElementAt(values, index % static_cast<std::int64_t>(values.size()));
}

// The child of that key when it has the kind; resets `value` otherwise.
template <typename T>
const ConfigurationValue* ChildOfType(const ConfigurationValue& node, std::string_view key, ConfigurationValueType type,
                                      T& value) {
  const ConfigurationValue* child = nullptr;
  if (node.TryGetArray(key, child) && child->Type == type) return child;
  // Reached for a missing key and for a child of another kind. Resetting here lets the typed forms
  // write their value on success alone.
  value = T{};
  return nullptr;
}

}  // namespace

bool ConfigurationValue_Dict::TryGetValue(std::string_view name, const ConfigurationValue*& value) const {
  const auto it =
      std::find_if(Values.begin(), Values.end(), [&](const ConfigurationValue& child) { return child.Key == name; });
  // The pointer goes into Values itself, so adding or removing children can leave it dangling.
  value = it == Values.end() ? nullptr : &*it;
  return value != nullptr;
}

bool ConfigurationValue::TryGetArray(std::string_view key, const ConfigurationValue*& node) const {
  // Cleared first because a node that is not a Dictionary never reaches the look-up that would set
  // it.
  node = nullptr;
  return Type == ConfigurationValueType::Dictionary && Dict.TryGetValue(key, node);
}

namespace {

// A FixedPoint per level from an FP or Int array, the level's index picked by `pick`.
template <typename Pick>
bool TryGetFixed(const ConfigurationValue& node, std::string_view key, std::int32_t level, lockstep::FixedPoint& value,
                 Pick pick) {
  const ConfigurationValue* child = nullptr;
  if (node.TryGetArray(key, child)) {
    if (child->Type == ConfigurationValueType::FP) {
      value = pick(child->FP.Values, IndexOfLevel(level));
      return true;
    }
    if (child->Type == ConfigurationValueType::Int) {
      // The element is picked as a 16-bit integer and converted afterwards. Level 2 of an Int
      // child holding 10, 20, 30 reads index 1 and gives 20 in fixed point.
      value = lockstep::FixedPoint::FromInt(pick(child->Int.Values, IndexOfLevel(level)));
      return true;
    }
  }
  value = lockstep::FixedPoint{};
  return false;
}

}  // namespace

bool ConfigurationValue::TryGetValue(std::string_view key, std::int32_t level, lockstep::FixedPoint& value) const {
  return TryGetFixed(*this, key, level, value, [](const auto& values, std::int64_t index) { return ElementAt(values, index); });
}

// Level 5 of a three-element array reads index 4 modulo 3, the second element, where TryGetValue
// would stay on the third.
bool ConfigurationValue::TryGetValueLoop(std::string_view key, std::int32_t level, lockstep::FixedPoint& value) const {
  return TryGetFixed(*this, key, level, value,
                     [](const auto& values, std::int64_t index) { return ElementLooped(values, index); });
}

bool ConfigurationValue::TryGetValue(std::string_view key, std::int32_t level, bool& value) const {
  const auto* child = ChildOfType(*this, key, ConfigurationValueType::Bool, value);
  if (child != nullptr) value = ElementAt(child->Bool.Values, IndexOfLevel(level));
  return child != nullptr;
}

bool ConfigurationValue::TryGetValue(std::string_view key, std::int32_t level, std::int16_t& value) const {
  const auto* child = ChildOfType(*this, key, ConfigurationValueType::Int, value);
  if (child != nullptr) value = ElementAt(child->Int.Values, IndexOfLevel(level));
  return child != nullptr;
}

bool ConfigurationValue::TryGetValue(std::string_view key, std::int32_t level, std::uint16_t& value) const {
  const auto* child = ChildOfType(*this, key, ConfigurationValueType::Int, value);
  // The cast keeps the bits, so a stored -1 comes out as 65535.
  if (child != nullptr) value = static_cast<std::uint16_t>(ElementAt(child->Int.Values, IndexOfLevel(level)));
  return child != nullptr;
}

bool ConfigurationValue::TryGetValue(std::string_view key, std::int32_t level, EDamageType& value) const {
  const auto* child = ChildOfType(*this, key, ConfigurationValueType::DamageType, value);
  if (child != nullptr) value = ElementAt(child->DamageType.Values, IndexOfLevel(level));
  return child != nullptr;
}

bool ConfigurationValue::TryGetValue(std::string_view key, std::int32_t level, EAbilityType& value) const {
  const auto* child = ChildOfType(*this, key, ConfigurationValueType::AbilityType, value);
  if (child != nullptr) value = ElementAt(child->AbilityType.Values, IndexOfLevel(level));
  return child != nullptr;
}

bool ConfigurationValue::TryGetValue(std::string_view key, std::int32_t level, std::string_view& value) const {
  const auto* child = ChildOfType(*this, key, ConfigurationValueType::String, value);
  if (child == nullptr) return false;
  const auto& values = child->StringType.Values;
  // Indexes the stored array directly instead of calling ElementAt, which returns a copy: a view
  // of that temporary string would dangle as soon as this statement ended.
  value =
      values.empty() ? std::string_view{} : std::string_view(values[ClampedIndex(values.size(), IndexOfLevel(level))]);
  return true;
}

bool ConfigurationValue::TryGetStringArray(std::string_view key, std::span<const std::string>& values) const {
  const auto* child = ChildOfType(*this, key, ConfigurationValueType::String, values);
  // The span covers the stored vector without copying it.
  if (child != nullptr) values = child->StringType.Values;
  return child != nullptr;
}

bool ConfigurationValue::TryGetValue(std::string_view key, const IConfiguration*& value) const {
  // TryGetArray needs a pointer to the concrete node type, and the caller's interface pointer
  // cannot bind to that reference, so the result goes through a local.
  const ConfigurationValue* child = nullptr;
  const bool found = TryGetArray(key, child);
  value = child;
  return found;
}

bool ConfigurationValue::TryGetValue(const Utf8String24& key, const IConfiguration*& value) const {
  // Caps the stored byte count at the capacity. The view below carries this length, so the key
  // needs no terminating zero.
  const std::size_t count = std::min<std::size_t>(key.ByteCount, Utf8String24::MaxByteCount);
  return TryGetValue(std::string_view(reinterpret_cast<const char*>(key.Bytes), count), value);
}

}  // namespace sim

#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <span>
#include <string>
#include <string_view>

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/Log.h"
#include "simulation/core/GeneratedRecords.h"

namespace sim {

class Frame;

// An authored reference to another entity of the same map: its position in the map's entity list
// plus one; 0 for none.
using MapEntitySlot = std::int32_t;

// What a materialisation is for; all zero when simulation code materialises directly.
struct MaterializationContext {
  lockstep::EntityHandle Entity{};
  lockstep::AssetId EntityPrototype{};
  std::int32_t ComponentTypeId = -1;
  // Handles of the map's entities by slot minus one; set only while a map is loaded.
  const lockstep::EntityHandle* MapEntities = nullptr;
  std::int32_t MapEntityCount = 0;
  bool HasMapEntities = false;
  void* UserData = nullptr;

  // "entity E, prototype P, component K" for log lines.
  [[nodiscard]] std::string Describe() const;
};

// The checks and reports of materialisation. Bad authored data never stops it: each problem is
// logged and the field keeps its zero value.
struct PrototypeChecks {
  // Slot 0 or below: none, silently. Otherwise the map's handle, or with no map the context's
  // entity for slot 1; anything else (or an empty handle) logs "Map entity not found".
  [[nodiscard]] static lockstep::EntityHandle ResolveMapEntity(MapEntitySlot slot, const MaterializationContext& context);

  // The longest prefix of whole UTF-8 characters that fits; a trim is logged.
  template <typename S>
  [[nodiscard]] static S AssignFixedString(const std::string& text, const MaterializationContext& context) {
    S result{};
    const std::size_t kept = FittingPrefix(text, static_cast<std::size_t>(S::MaxByteCount));
    if (kept < text.size()) ReportTrimmed(static_cast<std::int32_t>(sizeof(S)), context);
    std::memcpy(result.Bytes, text.data(), kept);
    result.ByteCount = static_cast<std::uint16_t>(kept);
    return result;
  }

  static void ReportUnknownUnionTag(std::string_view tag, const MaterializationContext& context);
  static void ReportComponentOverwritten(lockstep::EntityHandle entity, std::string_view prototype,
                                         const MaterializationContext& context);

  // Adds the entry when its key is new; a repeated key logs "Key already added" and keeps the first.
  template <typename K, typename V>
  static void AddToFrameDictionary(lockstep::FrameHeap& heap, lockstep::DictPtr<K, V> dictionary, const K& key,
                                   const V& value, const MaterializationContext& context) {
    if (!heap.ResolveDictionary(dictionary).Add(key, value)) ReportRepeatedKey(KeyText(key), context);
  }

  // Bytes of the longest prefix of whole characters within `capacity` bytes.
  [[nodiscard]] static std::size_t FittingPrefix(std::string_view text, std::size_t capacity);

 private:
  static void ReportTrimmed(std::int32_t size, const MaterializationContext& context);
  static void ReportRepeatedKey(const std::string& key, const MaterializationContext& context);
  template <typename K>
  static std::string KeyText(const K& key);
};

template <typename K>
std::string PrototypeChecks::KeyText(const K& key) {
  if constexpr (std::is_enum_v<K>) {
    return std::to_string(static_cast<std::int64_t>(key));
  } else if constexpr (std::is_integral_v<K>) {
    return std::to_string(key);
  } else if constexpr (requires { key.ToString(); }) {
    return key.ToString();
  } else if constexpr (requires { key.Value; }) {
    return std::to_string(key.Value);
  } else {
    return "?";
  }
}

}  // namespace sim

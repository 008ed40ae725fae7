#pragma once

// What the generated records build on: the frame serialiser, collection handles, the hash and
// stream forms of the framework's value types, fixed-string helpers and the framework records
// held in the frame globals.

#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedQuaternion.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/FrameBool.h"
#include "platform/lockstep/FrameRandom.h"
#include "platform/lockstep/PlayerIndex.h"

namespace lockstep {

// The stream a record's Serialize walks through. Frame-level context joins it with the frame.
struct FrameSerializer {
  BitStream& Stream;
};

// Handle of a frame-heap list; 0 is none. The element type only documents and checks use.
template <typename T>
struct ListPtr {
  std::uint32_t Handle;
  [[nodiscard]] constexpr bool IsNone() const { return Handle == 0; }
  friend constexpr bool operator==(ListPtr, ListPtr) = default;
};

// Handle of a frame-heap dictionary; 0 is none.
template <typename K, typename V>
struct DictPtr {
  std::uint32_t Handle;
  [[nodiscard]] constexpr bool IsNone() const { return Handle == 0; }
  friend constexpr bool operator==(DictPtr, DictPtr) = default;
};

// Reference to an entity prototype asset.
struct EntityPrototypeRef {
  std::uint64_t Value;
  [[nodiscard]] constexpr bool IsValid() const { return Value != 0; }
  friend constexpr bool operator==(EntityPrototypeRef, EntityPrototypeRef) = default;
};

// A fixed string read or written with a byte count above its capacity.
class FixedStringError : public BitStreamError {
 public:
  using BitStreamError::BitStreamError;
};

[[nodiscard]] constexpr std::uint32_t HashWord(std::uint64_t word) {
  return static_cast<std::uint32_t>(word) ^ static_cast<std::uint32_t>(word >> 32);
}
// v XOR (v << 8) on the sign-extended value.
[[nodiscard]] constexpr std::uint32_t HashSByte(std::int8_t value) {
  const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
  return v ^ (v << 8);
}

[[nodiscard]] constexpr std::uint32_t HashValue(FrameBool v) { return static_cast<std::uint32_t>(v.Value); }
[[nodiscard]] constexpr std::uint32_t HashValue(PlayerIndex v) { return static_cast<std::uint32_t>(v.Raw); }
[[nodiscard]] constexpr std::uint32_t HashValue(EntityHandle v) {
  return static_cast<std::uint32_t>(v.Index) * 59209u + static_cast<std::uint32_t>(v.Version);
}
[[nodiscard]] constexpr std::uint32_t HashValue(FixedPoint v) { return HashWord(static_cast<std::uint64_t>(v.Raw)); }
[[nodiscard]] constexpr std::uint32_t HashValue(AssetId v) { return HashWord(v.Value); }
[[nodiscard]] constexpr std::uint32_t HashValue(EntityPrototypeRef v) { return HashWord(v.Value); }
[[nodiscard]] constexpr std::uint32_t HashValue(const FixedVector2& v) {
  return (17u * 31u + HashValue(v.X)) * 31u + HashValue(v.Y);
}
[[nodiscard]] constexpr std::uint32_t HashValue(const FixedVector3& v) {
  return ((17u * 31u + HashValue(v.X)) * 31u + HashValue(v.Y)) * 31u + HashValue(v.Z);
}
[[nodiscard]] constexpr std::uint32_t HashValue(const FixedQuaternion& v) {
  return (((17u * 31u + HashValue(v.X)) * 31u + HashValue(v.Y)) * 31u + HashValue(v.Z)) * 31u + HashValue(v.W);
}
[[nodiscard]] inline std::uint32_t HashValue(const FrameRandom& v) { return static_cast<std::uint32_t>(v.GetHashCode()); }

inline void SerializeValue(BitStream& s, EntityPrototypeRef& v) { s.Serialize(v.Value); }
inline void SerializeValue(BitStream& s, FixedVector2& v) {
  s.Serialize(v.X);
  s.Serialize(v.Y);
}
inline void SerializeValue(BitStream& s, FixedVector3& v) {
  s.Serialize(v.X);
  s.Serialize(v.Y);
  s.Serialize(v.Z);
}
inline void SerializeValue(BitStream& s, FixedQuaternion& v) {
  s.Serialize(v.X);
  s.Serialize(v.Y);
  s.Serialize(v.Z);
  s.Serialize(v.W);
}
inline void SerializeValue(BitStream& s, FrameRandom& v) { v.Serialize(s); }

// Snapshots and checksums take the records' stored bytes as their stream form, which they are on
// little-endian hosts only.
static_assert(std::endian::native == std::endian::little, "stored records need a little-endian host");

// An enumeration through the stream operation of the given width.
template <typename Op, typename E>
void SerializeEnum(BitStream& s, E& value) {
  auto raw = static_cast<Op>(value);
  s.Serialize(raw);
  if (s.Reading()) value = static_cast<E>(raw);
}

// The checks of a record's stored bytes (the generated CheckStored).
[[nodiscard]] inline bool AllZero(const std::uint8_t* bytes, std::size_t count) {
  std::uint8_t any = 0;
  for (std::size_t i = 0; i < count; ++i) any |= bytes[i];
  return any == 0;
}
[[nodiscard]] inline bool IsStoredBool(const std::uint8_t* bytes) {
  std::int32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value == 0 || value == 1;
}

// A copy of the bytes at `storage` viewed as T (union members hashed over shared storage).
template <typename T>
[[nodiscard]] T ViewAs(const std::uint8_t* storage) {
  static_assert(std::is_trivially_copyable_v<T>);
  T value;
  std::memcpy(&value, storage, sizeof(T));
  return value;
}

// Fixed-string helpers shared by the three capacities.
// Throws std::invalid_argument("String is too long") when text needs more than capacity bytes.
void StoreFixedString(std::string_view text, std::int32_t capacity, std::uint8_t* bytes, std::uint16_t& byteCount);
[[nodiscard]] std::string FixedStringText(const std::uint8_t* bytes, std::uint16_t byteCount, std::int32_t capacity);
[[nodiscard]] std::int32_t Utf16Length(const std::uint8_t* bytes, std::uint16_t byteCount, std::int32_t capacity);
[[nodiscard]] std::int32_t CompareOrdinalBytes(const std::uint8_t* bytes, std::uint16_t byteCount, std::int32_t capacity,
                                               const std::uint8_t* other, std::int32_t otherCount);
// Throws FixedStringError naming the type when byteCount exceeds capacity.
void CheckFixedStringCount(std::uint16_t byteCount, std::int32_t capacity, const char* typeName);

// "Id: [00000000000000FF]"
[[nodiscard]] std::string AssetIdText(AssetId id);

// Framework records held in the frame globals. Their contents belong to the framework; they are
// stored as 64-bit words, walked as one word block and hashed by folding the words.
template <int Words>
struct FrameworkWords {
  std::uint64_t Words_[Words];
  void Serialize(BitStream& s) { s.SerializeWords(Words_, Words); }
  [[nodiscard]] constexpr std::int32_t GetHashCode() const {
    std::uint32_t h = 0;
    for (std::uint64_t w : Words_) h = h * 31u + HashWord(w);
    return static_cast<std::int32_t>(h);
  }
  void FillForTest(std::uint64_t seed) {
    for (auto& w : Words_) w = seed = seed * 6364136223846793005ull + 1442695040888963407ull;
  }
  friend constexpr bool operator==(const FrameworkWords&, const FrameworkWords&) = default;
};

// Entities and components pending destruction and removal, and allocation bookkeeping.
struct FrameMetaData : FrameworkWords<5> {};
// The stage's map asset.
struct MapRef : FrameworkWords<1> {};
// 64 bits of enabled navigation regions.
struct NavMeshRegionMask : FrameworkWords<1> {};
// Physics configuration; this framework simulates no physics, so it stays zero.
struct PhysicsSceneSettings : FrameworkWords<37> {};
// State of a physics engine; zero without physics.
struct PhysicsEngineState : FrameworkWords<2> {};

template <int Words>
[[nodiscard]] constexpr std::uint32_t HashValue(const FrameworkWords<Words>& v) {
  return static_cast<std::uint32_t>(v.GetHashCode());
}
template <int Words>
void SerializeValue(BitStream& s, FrameworkWords<Words>& v) {
  v.Serialize(s);
}

}  // namespace lockstep

#pragma once

#include <cstdint>
#include <type_traits>

namespace lockstep {

// A boolean with a fixed 4-byte layout for frame records. Any non-zero value reads as true;
// values built from bool store 0 or 1.
struct FrameBool {
  std::int32_t Value = 0;

  constexpr FrameBool() = default;
  constexpr FrameBool(bool value) : Value(value ? 1 : 0) {}  // NOLINT: implicit by design

  constexpr operator bool() const { return Value != 0; }  // NOLINT: implicit by design

  [[nodiscard]] constexpr std::int32_t GetHashCode() const { return Value; }
};

static_assert(sizeof(FrameBool) == 4);
static_assert(std::is_trivially_copyable_v<FrameBool>);

}  // namespace lockstep

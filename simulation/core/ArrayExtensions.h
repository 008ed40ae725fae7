#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <ranges>

// Reads of authored arrays: any contiguous range (std::span, std::vector, std::array, a C array).
namespace sim::ArrayExtensions {

// The element at index clamped to [0, length - 1]; the element type's zero value for an empty array.
template <std::ranges::contiguous_range R>
[[nodiscard]] std::ranges::range_value_t<R> GetItemOrLast(const R& array, std::int32_t index) {
  const auto length = static_cast<std::int64_t>(std::ranges::size(array));
  if (length == 0) return std::ranges::range_value_t<R>{};
  const std::int64_t clamped = index < 0 ? 0 : (index >= length ? length - 1 : index);
  return std::ranges::data(array)[clamped];
}

// The first element, in index order, for which the predicate holds; none when there is none.
template <std::ranges::contiguous_range R, typename Predicate>
  requires std::predicate<Predicate&, const std::ranges::range_value_t<R>&>
[[nodiscard]] std::optional<std::ranges::range_value_t<R>> Find(const R& array, Predicate predicate) {
  for (const auto& element : array) {
    if (predicate(element)) return element;
  }
  return std::nullopt;
}

// The array's length; 0 for an absent array (null).
template <std::ranges::sized_range R>
[[nodiscard]] std::int32_t SafeLength(const R* array) {
  return array == nullptr ? 0 : static_cast<std::int32_t>(std::ranges::size(*array));
}

}  // namespace sim::ArrayExtensions

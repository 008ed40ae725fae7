#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace client::Json {

struct Value;
using List = std::vector<Value>;
// Entries are written in this order.
using Dictionary = std::vector<std::pair<std::string, Value>>;

// A single character (written as a one-character string).
struct Character {
  char32_t codePoint;
};

// A node of the object graph the writer takes: null, booleans, characters, texts (UTF-8),
// integers, 32- and 64-bit floats, lists and dictionaries.
struct Value {
  using Storage = std::variant<std::nullptr_t, bool, Character, std::string, std::int64_t, std::uint64_t, float, double, List, Dictionary>;

  Value() : data(nullptr) {}
  Value(std::nullptr_t) : data(nullptr) {}
  Value(bool b) : data(b) {}
  Value(Character c) : data(c) {}
  Value(const char* text) : data(std::string(text)) {}
  Value(std::string text) : data(std::move(text)) {}
  Value(float f) : data(f) {}
  Value(double d) : data(d) {}
  Value(long double d) : data(static_cast<double>(d)) {}
  template <typename I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && std::is_signed_v<I>, int> = 0>
  Value(I i) : data(static_cast<std::int64_t>(i)) {}
  template <typename I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && std::is_unsigned_v<I>, int> = 0>
  Value(I i) : data(static_cast<std::uint64_t>(i)) {}
  Value(List list) : data(std::move(list)) {}
  Value(Dictionary dictionary) : data(std::move(dictionary)) {}

  Storage data;
};

// Compact JSON (no spaces or line breaks). Floats take their shortest round-trip decimal form;
// NaN and the infinities are written as null, since JSON has no word for them. Texts are read as
// UTF-8: characters outside 32..126 are written as \u escapes of their 16-bit units (two for a
// character past U+FFFF), and a byte that is not valid UTF-8 as \ufffd.
[[nodiscard]] std::string Serialize(const Value& value);

}  // namespace client::Json

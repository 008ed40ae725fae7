#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace realtime {

using Bytes = std::vector<std::uint8_t>;

// One typed property value. Nil in an update removes the key; nil as an expected value means the
// key must be absent.
struct Value {
  std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes> Data;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool v) : Data(v) {}
  Value(std::int32_t v) : Data(static_cast<std::int64_t>(v)) {}
  Value(std::int64_t v) : Data(v) {}
  Value(double v) : Data(v) {}
  Value(float v) : Data(static_cast<double>(v)) {}
  Value(std::string v) : Data(std::move(v)) {}
  Value(const char* v) : Data(std::string(v)) {}
  Value(Bytes v) : Data(std::move(v)) {}

  [[nodiscard]] bool IsNil() const { return Data.index() == 0; }
  [[nodiscard]] bool IsBool() const { return std::holds_alternative<bool>(Data); }
  [[nodiscard]] bool IsInt() const { return std::holds_alternative<std::int64_t>(Data); }
  [[nodiscard]] bool IsFloat() const { return std::holds_alternative<double>(Data); }
  [[nodiscard]] bool IsText() const { return std::holds_alternative<std::string>(Data); }
  [[nodiscard]] bool IsBytes() const { return std::holds_alternative<Bytes>(Data); }

  // Typed reads: a value of another type (or an integer out of the 32-bit range) throws
  // realtime::TypeError naming what was expected.
  [[nodiscard]] bool AsBool() const;
  [[nodiscard]] std::int32_t AsInt32() const;
  [[nodiscard]] std::int64_t AsInt64() const;
  [[nodiscard]] double AsDouble() const;  // an integer reads as its value too
  [[nodiscard]] const std::string& AsText() const;
  [[nodiscard]] const Bytes& AsBytes() const;

  // The value's text form for logs ("nil", "true", "42", "0.5", the text, "<12 bytes>").
  [[nodiscard]] std::string ToString() const;

  friend bool operator==(const Value&, const Value&) = default;
};

// Property tables of rooms and players, by key.
using Properties = std::map<std::string, Value>;

// Reads that throw TypeError for a missing key as for a mistyped one.
[[nodiscard]] const Value& Require(const Properties& properties, const std::string& key);
[[nodiscard]] const Value* Find(const Properties& properties, const std::string& key);
[[nodiscard]] bool Has(const Properties& properties, const std::string& key);

// Limits every peer and the room service keep.
struct Limits {
  static constexpr std::size_t KeyBytes = 64;
  static constexpr std::size_t TextBytes = 1024;
  static constexpr std::size_t ByteValueBytes = 4096;
  static constexpr std::size_t FrameBytes = 64 * 1024;
  static constexpr std::size_t PropertiesPerUpdate = 64;
  static constexpr std::size_t ListEntries = 64;
};

}  // namespace realtime

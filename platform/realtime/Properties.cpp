/*
 * Reads the variant inside a Value with type checks and looks up keys in property tables. The
 * typed reads test the held alternative first and leave through Mistyped on a mismatch, so their
 * std::get calls cannot fail. Text, bytes and lookups come back as references or pointers into the
 * value or table, so they must not outlive it.
 */
#include "platform/realtime/Properties.h"

#include <limits>
#include <string>

#include "platform/realtime/RealtimeClient.h"

namespace realtime {
namespace {

// The case numbers follow the order of alternatives in Value::Data, so reordering the variant
// means changing this switch, ToString and IsNil together.
const char* TypeName(const Value& value) {
  switch (value.Data.index()) {
    case 0: return "nil";
    case 1: return "bool";
    case 2: return "integer";
    case 3: return "float";
    case 4: return "text";
    default: return "bytes";
  }
}

[[noreturn]] void Mistyped(const Value& value, const char* wanted) {
  throw TypeError(std::string("expected ") + wanted + ", found " + TypeName(value));
}

}  // namespace

bool Value::AsBool() const {
  if (!IsBool()) Mistyped(*this, "bool");
  return std::get<bool>(Data);
}

std::int64_t Value::AsInt64() const {
  if (!IsInt()) Mistyped(*this, "integer");
  return std::get<std::int64_t>(Data);
}

std::int32_t Value::AsInt32() const {
  const std::int64_t v = AsInt64();
  // Checked before the cast so that 2147483648 throws instead of wrapping to a negative number.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    throw TypeError("expected a 32-bit integer, found " + std::to_string(v));
  return static_cast<std::int32_t>(v);
}

double Value::AsDouble() const {
  // Integers beyond 2^53 in magnitude may be rounded here.
  if (IsInt()) return static_cast<double>(std::get<std::int64_t>(Data));
  if (!IsFloat()) Mistyped(*this, "number");
  return std::get<double>(Data);
}

const std::string& Value::AsText() const {
  if (!IsText()) Mistyped(*this, "text");
  return std::get<std::string>(Data);
}

const Bytes& Value::AsBytes() const {
  if (!IsBytes()) Mistyped(*this, "bytes");
  return std::get<Bytes>(Data);
}

std::string Value::ToString() const {
  switch (Data.index()) {
    case 0: return "nil";
    case 1: return std::get<bool>(Data) ? "true" : "false";
    case 2: return std::to_string(std::get<std::int64_t>(Data));
    case 3: {
      // std::to_string writes six decimals; the loop trims zeros but keeps one after the point:
      // "0.500000" becomes "0.5", "2.000000" becomes "2.0".
      std::string text = std::to_string(std::get<double>(Data));
      while (text.size() > 1 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
      return text;
    }
    case 4: return std::get<std::string>(Data);
    default: return "<" + std::to_string(std::get<Bytes>(Data).size()) + " bytes>";
  }
}

const Value* Find(const Properties& properties, const std::string& key) {
  const auto it = properties.find(key);
  return it == properties.end() ? nullptr : &it->second;
}

bool Has(const Properties& properties, const std::string& key) { return properties.contains(key); }

// A key that is present but holds nil counts as found; only an absent key throws here.
const Value& Require(const Properties& properties, const std::string& key) {
  const Value* value = Find(properties, key);
  if (value == nullptr) throw TypeError("missing key " + key);
  return *value;
}

}  // namespace realtime

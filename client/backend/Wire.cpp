/*
 * Holds the non-template half of the wire layer: key lookup, the lenient scalar readers and the
 * bounded MessagePack unpacking that the templates in the header call. Input that does not fit
 * ends in a WireError, while a missing key is only a null pointer, which lets ReadRecord keep the
 * member's initial value.
 */
#include "client/backend/Wire.h"

#include <cctype>

namespace backend::wire {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values, so a plain char above 127 must become unsigned
    // first.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

const Json* FindKey(const Json& object, const char* key) {
  // The exact match wins, so an object holding both "ID" and "id" still gives each key its own
  // value. The pointer leads into the object and lives no longer than it.
  if (auto exact = object.find(key); exact != object.end()) return &*exact;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (EqualsIgnoringCase(it.key(), key)) return &*it;
  }
  return nullptr;
}

float ReadFloat(const Json& value) {
  if (value.is_number()) return value.get<float>();
  if (value.is_string()) {
    try {
      std::size_t used = 0;
      const auto& text = value.get_ref<const std::string&>();
      const float parsed = std::stof(text, &used);
      // stof stops at the first character it cannot use: "1.5x" gives used 3 against size 4 and is
      // refused.
      if (used == text.size()) return parsed;
    } catch (const std::exception&) {
    }
  }
  throw WireError("expected a number");
}

bool ReadFlag(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (EqualsIgnoringCase(text, "true")) return true;
    if (EqualsIgnoringCase(text, "false")) return false;
  }
  throw WireError("expected a flag");
}

std::string ReadText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  // A number or flag becomes its JSON spelling, so 7 reads as "7".
  if (value.is_number() || value.is_boolean()) return value.dump();
  throw WireError("expected a text");
}

msgpack::object_handle UnpackBounded(const std::string& bytes) {
  // Every element takes at least a byte and every map entry two, so no declared count or length
  // beyond the bytes' own can be met.
  const std::size_t size = bytes.size();
  const msgpack::unpack_limit limit(size, size / 2, size, size, size, MaxPackDepth);
  try {
    return msgpack::unpack(bytes.data(), size, nullptr, nullptr, limit);
  } catch (const msgpack::unpack_error& error) {
    throw WireError(std::string("MessagePack: ") + error.what());
  } catch (const std::bad_alloc&) {
    throw WireError("MessagePack: too large");
  } catch (const std::exception& error) {
    throw WireError(std::string("MessagePack: ") + error.what());
  }
}

}  // namespace backend::wire

#pragma once

// The one JSON (and MessagePack) layer of the backend records. A record lists its members once,
// with their wire keys and, where the local catalogue stores it, their MessagePack keys:
//
//   #define CARD_FIELDS(F) F(Text, _id, "_id", -1) F(std::int32_t, level, "level", -1)
//   struct CardData { BACKEND_FIELDS(CardData, CARD_FIELDS) };
//
// Reading matches keys exactly, then without regard to case; unknown keys are ignored and
// missing ones keep the member's initial value. Writing puts every member in declaration
// order; absent values become null. Texts, lists and nested records are optional (absent is
// not empty); plain numbers, flags and date-times refuse null.

#include <algorithm>
#include <charconv>
#include <limits>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#ifndef MSGPACK_NO_BOOST
#define MSGPACK_NO_BOOST
#endif
#include <msgpack.hpp>
#include <nlohmann/json.hpp>

#include "client/backend/DateTime.h"

namespace backend {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

using Text = std::optional<std::string>;
template <class T>
using List = std::optional<std::vector<T>>;
template <class T>
using Opt = std::optional<T>;

// A body or catalogue entry that does not fit its record.
struct WireError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <class R, class M>
struct Field {
  const char* Key;
  M R::*Member;
  int PackKey;  // element of the MessagePack array, or -1 when not stored
};

// Enumerations read from their number or name and written as their number; a specialisation
// lists the names: `static constexpr std::pair<const char*, E> Names[] = {...};`
template <class E>
struct WireEnum;

#define BACKEND_MEMBER_(type, name, key, pack) type name{};
#define BACKEND_FIELD_(type, name, key, pack) ::backend::Field<Self_, type>{key, &Self_::name, pack},
#define BACKEND_FIELDS(Record, LIST)         \
  LIST(BACKEND_MEMBER_)                      \
  static auto Fields() {                     \
    using Self_ = Record;                    \
    return std::tuple{LIST(BACKEND_FIELD_)}; \
  }

template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(T::Fields())>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

namespace wire {

const Json* FindKey(const Json& object, const char* key);
std::string NumberText(const Json& value);

template <class N>
N ReadInteger(const Json& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      const auto v = value.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<N>::max())) throw WireError("number out of range");
      return static_cast<N>(v);
    }
    const auto v = value.get<std::int64_t>();
    if (v < static_cast<std::int64_t>(std::numeric_limits<N>::min()) ||
        (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<N>::max()))) {
      throw WireError("number out of range");
    }
    return static_cast<N>(v);
  }
  if (value.is_number_float()) {
    const double v = value.get<double>();
    if (v != static_cast<double>(static_cast<std::int64_t>(v))) throw WireError("expected a whole number");
    return ReadInteger<N>(Json(static_cast<std::int64_t>(v)));
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    N parsed{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) throw WireError("expected a number");
    return parsed;
  }
  throw WireError("expected a number");
}

float ReadFloat(const Json& value);
bool ReadFlag(const Json& value);
std::string ReadText(const Json& value);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

template <class T>
void Read(const Json& value, T& out);

template <class R>
void ReadRecord(const Json& value, R& out) {
  if (!value.is_object()) throw WireError("expected an object");
  std::apply(
      [&](const auto&... field) {
        (
            [&] {
              if (const Json* member = FindKey(value, field.Key)) Read(*member, out.*(field.Member));
            }(),
            ...);
      },
      R::Fields());
}

template <class T>
void Read(const Json& value, T& out) {
  if constexpr (IsOptional<T>::value) {
    if (value.is_null()) {
      out.reset();
    } else {
      typename T::value_type inner{};
      Read(value, inner);
      out = std::move(inner);
    }
  } else if constexpr (IsVector<T>::value) {
    if (!value.is_array()) throw WireError("expected a list");
    out.clear();
    for (const auto& item : value) {
      typename T::value_type inner{};
      Read(item, inner);
      out.push_back(std::move(inner));
    }
  } else if constexpr (IsRecord<T>::value) {
    ReadRecord(value, out);
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = ReadText(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    out = ReadFlag(value);
  } else if constexpr (std::is_same_v<T, float>) {
    out = ReadFloat(value);
  } else if constexpr (std::is_same_v<T, DateTime>) {
    if (!value.is_string()) throw WireError("expected a date-time");
    try {
      out = DateTime::Parse(value.get_ref<const std::string&>());
    } catch (const std::invalid_argument& error) {
      throw WireError(error.what());
    }
  } else if constexpr (std::is_enum_v<T>) {
    if (value.is_string()) {
      const auto& name = value.get_ref<const std::string&>();
      for (const auto& [text, enumerator] : WireEnum<T>::Names) {
        if (EqualsIgnoringCase(name, text)) {
          out = enumerator;
          return;
        }
      }
    }
    out = static_cast<T>(ReadInteger<std::underlying_type_t<T>>(value));
  } else {
    static_assert(std::is_integral_v<T>);
    out = ReadInteger<T>(value);
  }
}

template <class T>
OrderedJson Write(const T& value) {
  if constexpr (IsOptional<T>::value) {
    return value ? Write(*value) : OrderedJson(nullptr);
  } else if constexpr (IsVector<T>::value) {
    OrderedJson list = OrderedJson::array();
    for (const auto& item : value) list.push_back(Write(item));
    return list;
  } else if constexpr (IsRecord<T>::value) {
    OrderedJson object = OrderedJson::object();
    std::apply([&](const auto&... field) { ((object[field.Key] = Write(value.*(field.Member))), ...); }, T::Fields());
    return object;
  } else if constexpr (std::is_same_v<T, DateTime>) {
    return value.ToIso();
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<std::underlying_type_t<T>>(value);
  } else {
    return OrderedJson(value);
  }
}

using Packer = msgpack::packer<msgpack::sbuffer>;

constexpr std::size_t MaxPackDepth = 64;
// Unpacks one MessagePack value; throws WireError for bytes that are not one within the bounds.
msgpack::object_handle UnpackBounded(const std::string& bytes);

template <class T>
void Pack(Packer& packer, const T& value);

template <class R>
int PackLength() {
  int length = 0;
  std::apply([&](const auto&... field) { ((length = std::max(length, field.PackKey + 1)), ...); }, R::Fields());
  return length;
}

template <class T>
void Pack(Packer& packer, const T& value) {
  if constexpr (IsOptional<T>::value) {
    if (value) Pack(packer, *value);
    else packer.pack_nil();
  } else if constexpr (IsVector<T>::value) {
    packer.pack_array(static_cast<std::uint32_t>(value.size()));
    for (const auto& item : value) Pack(packer, item);
  } else if constexpr (IsRecord<T>::value) {
    const int length = PackLength<T>();
    packer.pack_array(static_cast<std::uint32_t>(length));
    const auto fields = T::Fields();
    for (int k = 0; k < length; ++k) {
      bool written = false;
      std::apply(
          [&](const auto&... field) {
            ((field.PackKey == k && !written ? (Pack(packer, value.*(field.Member)), written = true) : false), ...);
          },
          fields);
      if (!written) packer.pack_nil();
    }
  } else if constexpr (std::is_same_v<T, DateTime>) {
    packer.pack(value.ToIso());
  } else if constexpr (std::is_enum_v<T>) {
    packer.pack(static_cast<std::underlying_type_t<T>>(value));
  } else {
    packer.pack(value);
  }
}

template <class T>
void Unpack(const msgpack::object& object, T& out) {
  if constexpr (IsOptional<T>::value) {
    if (object.is_nil()) {
      out.reset();
    } else {
      typename T::value_type inner{};
      Unpack(object, inner);
      out = std::move(inner);
    }
  } else if constexpr (IsVector<T>::value) {
    if (object.type != msgpack::type::ARRAY) throw WireError("expected a MessagePack array");
    out.clear();
    for (std::uint32_t i = 0; i < object.via.array.size; ++i) {
      typename T::value_type inner{};
      Unpack(object.via.array.ptr[i], inner);
      out.push_back(std::move(inner));
    }
  } else if constexpr (IsRecord<T>::value) {
    if (object.type != msgpack::type::ARRAY) throw WireError("expected a MessagePack array");
    const auto& array = object.via.array;
    std::apply(
        [&](const auto&... field) {
          (
              [&] {
                if (field.PackKey >= 0 && static_cast<std::uint32_t>(field.PackKey) < array.size) {
                  Unpack(array.ptr[field.PackKey], out.*(field.Member));
                }
              }(),
              ...);
        },
        T::Fields());
  } else if constexpr (std::is_same_v<T, DateTime>) {
    try {
      out = DateTime::Parse(object.as<std::string>());
    } catch (const std::exception& error) {
      throw WireError(error.what());
    }
  } else if constexpr (std::is_enum_v<T>) {
    out = static_cast<T>(object.as<std::underlying_type_t<T>>());
  } else {
    try {
      out = object.as<T>();
    } catch (const msgpack::type_error&) {
      throw WireError("MessagePack element of the wrong type");
    }
  }
}

}  // namespace wire

// Parses a JSON text into a record; throws on any mismatch (WireError or a JSON parse error).
template <class T>
T FromJsonText(const std::string& text) {
  const Json value = Json::parse(text);
  T out{};
  wire::Read(value, out);
  return out;
}

template <class T>
T FromJson(const Json& value) {
  T out{};
  wire::Read(value, out);
  return out;
}

// Compact JSON, members in declaration order.
template <class T>
std::string ToJsonText(const T& value) {
  return wire::Write(value).dump();
}

template <class T>
std::string ToMessagePack(const T& value) {
  msgpack::sbuffer buffer;
  wire::Packer packer(buffer);
  wire::Pack(packer, value);
  return std::string(buffer.data(), buffer.size());
}

// Parses MessagePack bytes into a record. A declared count or length the bytes cannot hold, or
// nesting deeper than wire::MaxPackDepth, is refused before anything is allocated for it; every
// failure is a WireError.
template <class T>
T FromMessagePack(const std::string& bytes) {
  const msgpack::object_handle handle = wire::UnpackBounded(bytes);
  T out{};
  try {
    wire::Unpack(handle.get(), out);
  } catch (const WireError&) {
    throw;
  } catch (const std::exception& error) {
    throw WireError(std::string("MessagePack element of the wrong type: ") + error.what());
  }
  return out;
}

}  // namespace backend

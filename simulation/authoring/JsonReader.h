/*
 * Reads authored JSON into C++ values, choosing the accepted form at compile time from the
 * target's type. Containers, wrappers and dictionary entries recurse through Read down to scalars,
 * and prototypes hand over to ReadPrototype overloads that get the same reader back. Along the way
 * scope objects keep the current JSON path, which is put into each error line. Errors gather in
 * the reader and do not stop it, so a value may be left partly read or zero, and callers have to
 * check the errors before using it.
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedQuaternion.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/FrameBool.h"
#include "platform/lockstep/PlayerIndex.h"
#include "platform/lockstep/RecordSupport.h"
#include "simulation/definitions/PrototypeChecks.h"
#include "simulation/definitions/RaisedPrototypeList.h"

namespace sim::authoring {

// A member of an enumeration or flag set, for reading authored values by name.
struct EnumMember {
  // A non-owning pointer, so the text must outlive the member list; names are matched exactly,
  // including case.
  const char* Name;
  std::int64_t Value;
  // Marks a member of a flag set, which may also be written as an array of names. It is read from
  // the first member of a list only.
  bool Flags;
};

// An asset the content names: its id and kind.
struct AssetHeader {
  lockstep::AssetId Id;
  std::string Kind;
  // The kinds the asset derives from, nearest first.
  std::vector<std::string> BaseKinds;
};

// Resolves an asset name of the content to its header; nullopt for an unknown name.
using AssetResolver = std::function<std::optional<AssetHeader>(std::string_view name)>;

// Parses a decimal number exactly into fixed point: the value times 65536, truncated toward zero.
// nullopt for text that is not a decimal number or does not fit.
[[nodiscard]] std::optional<std::int64_t> DecimalToRaw(std::string_view text);

// The JSON path of the value being read or written ("$.assets[2].Behavior"), for error lines.
class JsonPath {
 public:
  // Holds one path segment for as long as it lives. Scopes must end in reverse order of their
  // creation, as locals do, because the destructor removes the last segment whatever it is.
  class Scope {
   public:
    Scope(JsonPath& path, std::string segment) : path_(path) { path_.segments_.push_back(std::move(segment)); }
    ~Scope() { path_.segments_.pop_back(); }
    // A copy would remove a second segment on destruction. Enter and EnterIndex can still return a
    // Scope by value, because C++17 builds the returned object directly in the caller's variable.
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    JsonPath& path_;
  };
  // Keep the result in a named local: a discarded temporary would remove its segment at once, and
  // later errors would lack it.
  [[nodiscard]] Scope Enter(std::string_view key) { return Scope(*this, "." + std::string(key)); }
  [[nodiscard]] Scope EnterIndex(std::size_t index) { return Scope(*this, "[" + std::to_string(index) + "]"); }
  [[nodiscard]] std::string Path() const;

 private:
  std::vector<std::string> segments_;
};

// Reads authored values from JSON into prototypes, collecting an error for every value that is
// missing its kind, out of range, unknown or dangling. Errors carry the file and the JSON path.
class JsonReader : public JsonPath {
 public:
  // An empty resolver is allowed and suits a reader that only reports errors, but then every
  // non-empty asset name is refused as dangling.
  JsonReader(std::string file, AssetResolver resolver) : file_(std::move(file)), resolver_(std::move(resolver)) {}

  void Error(std::string_view message);
  [[nodiscard]] const std::vector<std::string>& Errors() const { return errors_; }
  // Errors are never cleared, so this stays true after the first one, even if later values read
  // well.
  [[nodiscard]] bool Failed() const { return !errors_.empty(); }

  bool ExpectObject(const nlohmann::json& json);
  void UnknownField(std::string_view key) { Error("unknown field '" + std::string(key) + "'"); }
  // A union's tag: text or null.
  void ReadTag(const nlohmann::json& json, std::string& tag);

  // Every authored kind.
  template <typename T>
  void Read(const nlohmann::json& json, T& value);

  // An asset reference by the asset's name (or its numeric id); `kind` empty accepts any kind.
  lockstep::AssetId ReadAssetName(const nlohmann::json& json, std::string_view kind);

 private:
  void ReadInteger(const nlohmann::json& json, std::int64_t min, std::int64_t max, std::int64_t& out);
  void ReadFixed(const nlohmann::json& json, lockstep::FixedPoint& value);
  void ReadEnumValue(const nlohmann::json& json, std::span<const EnumMember> members, std::int64_t min,
                     std::int64_t max, std::int64_t& out);

  std::string file_;
  AssetResolver resolver_;
  std::vector<std::string> errors_;
};

template <typename T>
concept HasAssetKind = requires { T::AssetKind; };
// The call is found by argument-dependent lookup where the template is instantiated, so overloads
// may be declared after this header. They must be visible before a type is first tested, since the
// answer for a type has to stay the same throughout the program.
template <typename T>
concept IsPrototype = requires(const nlohmann::json& j, T& p, JsonReader& r) { ReadPrototype(j, p, r); };
template <typename T>
concept IsAuthoredEnum = std::is_enum_v<T> && requires(const T* tag) { EnumMembersOf(tag); };

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};
template <typename T>
struct IsRaisedList : std::false_type {};
template <typename T, typename R>
struct IsRaisedList<RaisedPrototypeList<T, R>> : std::true_type {};
template <typename T>
struct IsStdArray : std::false_type {};
template <typename T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};
template <typename T>
concept IsEntry = requires { T::IsDictionaryEntry; };
// A one-value authoring wrapper of an enumeration or flag set.
template <typename T>
concept IsValueWrapper = requires(T w) {
  typename T::Target;
  w.Value;
};

// The first matching branch wins, so the order matters: bool is also an integral type and has to
// come before the integer branch, and the prototype test comes last as the most general. What a
// refused value leaves behind depends on the branch: text, bool and fixed-point values mostly stay
// as they were, while integers, enumerations and references are overwritten with zero or an empty
// id.
template <typename T>
void JsonReader::Read(const nlohmann::json& json, T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (json.is_null()) {
      value.clear();
    } else if (json.is_string()) {
      value = json.get<std::string>();
    } else {
      Error("expected text");
    }
  } else if constexpr (std::is_same_v<T, bool>) {
    if (json.is_boolean()) {
      value = json.get<bool>();
    } else {
      Error("expected true or false");
    }
  } else if constexpr (std::is_same_v<T, lockstep::FrameBool>) {
    // Read through a plain bool, so a refused value stores false.
    bool b = false;
    Read(json, b);
    value = b;
  } else if constexpr (IsAuthoredEnum<T>) {
    using U = std::underlying_type_t<T>;
    std::int64_t raw = 0;
    // The null pointer only selects the EnumMembersOf overload by its type. The limits are those
    // of the underlying type, so an integer that does not fit is refused instead of being cut off
    // by the cast below.
    ReadEnumValue(json, EnumMembersOf(static_cast<const T*>(nullptr)), std::numeric_limits<U>::min(),
                  std::numeric_limits<U>::max(), raw);
    value = static_cast<T>(raw);
  } else if constexpr (std::is_integral_v<T>) {
    std::int64_t raw = 0;
    // An 8-bit signed target accepts -128..127, so 300 is an error and not 44. For a 64-bit
    // unsigned target the cast turns the maximum into -1, and ReadInteger casts it back to 2^64-1
    // before comparing, so the whole range passes and the last cast restores the bits.
    ReadInteger(json, std::numeric_limits<T>::min(), static_cast<std::int64_t>(std::numeric_limits<T>::max()), raw);
    value = static_cast<T>(raw);
  } else if constexpr (std::is_same_v<T, lockstep::FixedPoint>) {
    ReadFixed(json, value);
  } else if constexpr (std::is_same_v<T, lockstep::FixedVector2> || std::is_same_v<T, lockstep::FixedVector3> ||
                       std::is_same_v<T, lockstep::FixedQuaternion>) {
    lockstep::FixedPoint* parts[4] = {&value.X, &value.Y, nullptr, nullptr};
    const char* names[4] = {"X", "Y", "Z", "W"};
    std::size_t count = 2;
    if constexpr (!std::is_same_v<T, lockstep::FixedVector2>) {
      parts[2] = &value.Z;
      count = 3;
    }
    if constexpr (std::is_same_v<T, lockstep::FixedQuaternion>) {
      parts[3] = &value.W;
      count = 4;
    }
    // The array form must list all components in the order X, Y, Z, W, as far as the type has
    // them; [1, 2] is refused for a three-component vector.
    if (json.is_array() && json.size() == count) {
      for (std::size_t i = 0; i < count; ++i) {
        const auto scope = EnterIndex(i);
        ReadFixed(json[i], *parts[i]);
      }
    } else if (json.is_object()) {
      // The object form may leave components out, and those keep the value they had. A name beyond
      // the type's count, such as "Z" for a two-component vector, is an unknown field.
      for (auto it = json.begin(); it != json.end(); ++it) {
        const auto scope = Enter(it.key());
        bool known = false;
        for (std::size_t i = 0; i < count; ++i) {
          if (it.key() == names[i]) {
            ReadFixed(*it, *parts[i]);
            known = true;
          }
        }
        if (!known) UnknownField(it.key());
      }
    } else {
      Error("expected a vector of " + std::to_string(count) + " numbers");
    }
  } else if constexpr (std::is_same_v<T, lockstep::PlayerIndex>) {
    std::int64_t raw = 0;
    // Negative numbers are refused, and the accepted number is stored in Raw unchanged, without an
    // offset.
    ReadInteger(json, 0, std::numeric_limits<std::int32_t>::max(), raw);
    value.Raw = static_cast<std::int32_t>(raw);
  } else if constexpr (std::is_same_v<T, lockstep::AssetId>) {
    // The empty kind switches the kind check off; the branches below pass a kind, so a reference
    // to an asset of another kind is an error there.
    value = ReadAssetName(json, "");
  } else if constexpr (std::is_same_v<T, lockstep::EntityPrototypeRef>) {
    value.Value = ReadAssetName(json, "EntityPrototype").Value;
  } else if constexpr (HasAssetKind<T>) {
    value.Id = ReadAssetName(json, T::AssetKind);
  } else if constexpr (IsRaisedList<T>::value) {
    Read(json, value.Mutable());
  } else if constexpr (IsVector<T>::value) {
    // Clearing first means that a value that is not an array leaves an empty vector, and that no
    // element keeps earlier contents.
    value.clear();
    if (!json.is_array()) {
      Error("expected an array");
      return;
    }
    // Sized once before the loop, so a refused element keeps its place and the indices match the
    // JSON array.
    value.resize(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
      const auto scope = EnterIndex(i);
      Read(json[i], value[i]);
    }
  } else if constexpr (IsStdArray<T>::value) {
    // The length is fixed, so a shorter or longer list is refused as a whole and the earlier
    // contents stay untouched.
    if (!json.is_array() || json.size() != value.size()) {
      Error("expected an array of " + std::to_string(value.size()) + " values");
      return;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
      const auto scope = EnterIndex(i);
      Read(json[i], value[i]);
    }
  } else if constexpr (IsValueWrapper<T>) {
    // Reads the wrapped type by its own rules, then stores it in the wrapper's representation. The
    // zero-initialised target is what gets stored when reading leaves it unchanged.
    typename T::Target target{};
    Read(json, target);
    value.Value = static_cast<decltype(value.Value)>(target);
  } else if constexpr (IsEntry<T>) {
    if (!ExpectObject(json)) return;
    // Key and Value may come in either order. If one is missing, no error is raised and that half
    // keeps the value it had.
    for (auto it = json.begin(); it != json.end(); ++it) {
      const auto scope = Enter(it.key());
      if (it.key() == "Key") {
        Read(*it, value.Key);
      } else if (it.key() == "Value") {
        Read(*it, value.Value);
      } else {
        UnknownField(it.key());
      }
    }
  } else if constexpr (IsPrototype<T>) {
    ReadPrototype(json, value, *this);
  } else {
    // The condition depends on T, so it fails only when Read is instantiated for an unsupported
    // type, which turns a missing reader into a build error.
    static_assert(sizeof(T) == 0, "no authored form for this type");
  }
}

}  // namespace sim::authoring

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "client/analytics/publisher/TelvarnEvent.h"

// A record kind is written as one field list, in bit order:
//   F(Name, "json_key", Kind, required, maxLength)
// with Kind one of Text, Int32, Int64, Real, Boolean, List, and TELVARN_EVENT_FIELDS(list) inside
// the class gives its `Bits`, its field table `kFields` and, per field, the getter `Name()`, the
// setter `SetName(...)` and `IsNameSet()`.

#define TELVARN_FIELD_BIT(name, key, kind, required, maxLength) name,
#define TELVARN_FIELD_ENTRY(name, key, kind, required, maxLength) \
  Field{#name, key, FieldKind::kind, required, maxLength},
#define TELVARN_FIELD_ACCESSORS(name, key, kind, required, maxLength) TELVARN_ACCESSORS_##kind(name)

#define TELVARN_BIT_OF(name) static_cast<int>(Bits::name)
#define TELVARN_IS_SET(name) \
  [[nodiscard]] bool Is##name##Set() const { return IsSet(TELVARN_BIT_OF(name)); }

#define TELVARN_ACCESSORS_Text(name)                                                        \
  [[nodiscard]] const std::string& name() const { return Text(TELVARN_BIT_OF(name)); }      \
  void Set##name(const std::string& value) { SetText(TELVARN_BIT_OF(name), &value); }       \
  void Set##name(const std::string* value) { SetText(TELVARN_BIT_OF(name), value); }        \
  TELVARN_IS_SET(name)
#define TELVARN_ACCESSORS_Int32(name)                                                                       \
  [[nodiscard]] std::int32_t name() const { return static_cast<std::int32_t>(Integer(TELVARN_BIT_OF(name))); } \
  void Set##name(std::int32_t value) { SetInt32(TELVARN_BIT_OF(name), value); }                             \
  TELVARN_IS_SET(name)
#define TELVARN_ACCESSORS_Int64(name)                                                     \
  [[nodiscard]] std::int64_t name() const { return Integer(TELVARN_BIT_OF(name)); }       \
  void Set##name(std::int64_t value) { SetInt64(TELVARN_BIT_OF(name), value); }           \
  TELVARN_IS_SET(name)
#define TELVARN_ACCESSORS_Real(name)                                            \
  [[nodiscard]] double name() const { return Real(TELVARN_BIT_OF(name)); }      \
  void Set##name(double value) { SetReal(TELVARN_BIT_OF(name), value); }        \
  TELVARN_IS_SET(name)
#define TELVARN_ACCESSORS_Boolean(name)                                         \
  [[nodiscard]] bool name() const { return Boolean(TELVARN_BIT_OF(name)); }     \
  void Set##name(bool value) { SetBoolean(TELVARN_BIT_OF(name), value); }       \
  TELVARN_IS_SET(name)
// The record keeps the caller's list.
#define TELVARN_ACCESSORS_List(name)                                                                     \
  [[nodiscard]] const client::Json::List& name() const { return List(TELVARN_BIT_OF(name)); }            \
  void Set##name(std::shared_ptr<const client::Json::List> value) { SetList(TELVARN_BIT_OF(name), std::move(value)); } \
  TELVARN_IS_SET(name)

#define TELVARN_EVENT_FIELDS(FIELDS)                     \
  enum class Bits : int { FIELDS(TELVARN_FIELD_BIT) };   \
  static constexpr Field kFields[] = {FIELDS(TELVARN_FIELD_ENTRY)}; \
  FIELDS(TELVARN_FIELD_ACCESSORS)

#pragma once

#include <string>

#include "client/shell/JsonWriter.h"

namespace client::telvarn {

// The library's JSON writer for list fields and records: the shell writer's texts, integers and
// structure, with reals in the short round-trip form (15 significant digits when they read back
// exactly, else 17; 7 or 9 for 32-bit floats) and exponent form ("1E-05", "1E+15") outside the
// plain range. Dictionaries stand for serialisable records. NaN and the infinities are written as
// null, since JSON has no word for them.
class TelvarnJson {
 public:
  [[nodiscard]] static std::string Serialize(const Json::Value& value);
  [[nodiscard]] static std::string Real(double value);
  [[nodiscard]] static std::string Real(float value);
};

}  // namespace client::telvarn

#include "client/analytics/publisher/TelvarnJson.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace client::telvarn {
namespace {

// "%.<digits>G" drops trailing zeros and switches to exponent form below 1E-04 and from
// 10^digits up, with a sign and at least two exponent digits.
std::string General(double value, int digits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
  std::string text(buffer);
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  return text;
}

void Write(std::string& out, const Json::Value& value) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
          out += TelvarnJson::Real(v);
        } else if constexpr (std::is_same_v<V, Json::List>) {
          out += '[';
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out += ',';
            Write(out, v[i]);
          }
          out += ']';
        } else if constexpr (std::is_same_v<V, Json::Dictionary>) {
          out += '{';
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out += ',';
            out += Json::Serialize(Json::Value(v[i].first));
            out += ':';
            Write(out, v[i].second);
          }
          out += '}';
        } else {
          out += Json::Serialize(value);
        }
      },
      value.data);
}

}  // namespace

std::string TelvarnJson::Real(double value) {
  if (!std::isfinite(value)) return "null";
  std::string text = General(value, 15);
  if (std::strtod(text.c_str(), nullptr) != value) text = General(value, 17);
  return text;
}

std::string TelvarnJson::Real(float value) {
  if (!std::isfinite(value)) return "null";
  std::string text = General(static_cast<double>(value), 7);
  if (std::strtof(text.c_str(), nullptr) != value) text = General(static_cast<double>(value), 9);
  return text;
}

std::string TelvarnJson::Serialize(const Json::Value& value) {
  std::string out;
  Write(out, value);
  return out;
}

}  // namespace client::telvarn

/*
 * Converts a match configuration to and from a realtime value and checks a match request before it
 * is used. GetData and SetData mirror each other, with nil standing for no configuration. IsValid
 * applies the rules common to all requests first, then those of the request's type, and reports a
 * failure by throwing.
 */
#include "client/session/MatchRequest.h"

#include <utility>

namespace Services {

const char* ToString(EMatchRequestType type) {
  switch (type) {
    case EMatchRequestType::None: return "None";
    case EMatchRequestType::Join: return "Join";
    case EMatchRequestType::Create: return "Create";
    case EMatchRequestType::JoinOrCreate: return "JoinOrCreate";
    case EMatchRequestType::JoinRandom: return "JoinRandom";
    case EMatchRequestType::CreateRandom: return "CreateRandom";
    case EMatchRequestType::JoinOrCreateRandom: return "JoinOrCreateRandom";
  }
  // Reached by a number outside the enumerators, such as a cast 7.
  return "Unknown";
}

realtime::Value MatchConfig::GetData() const {
  if (!RuntimeConfig) return {};
  return realtime::Value(sim::RuntimeConfig::ToByteArray(*RuntimeConfig));
}

void MatchConfig::SetData(const realtime::Value& value) {
  if (value.IsNil()) {
    RuntimeConfig.reset();
    return;
  }
  if (!value.IsBytes()) throw realtime::TypeError("MatchConfig: bytes expected, got " + value.ToString());
  // Read into a local first, so bytes that fail to parse leave the present configuration
  // untouched.
  sim::RuntimeConfig read;
  if (!sim::RuntimeConfig::TryRead(value.AsBytes(), read)) {
    throw realtime::TypeError("MatchConfig: the bytes do not hold one runtime configuration");
  }
  RuntimeConfig = std::make_shared<sim::RuntimeConfig>(std::move(read));
}

bool MatchRequest::IsValid() const {
  if (IsVisible && ExtraSlots > 0) throw NotSupportedError("Extra slots are allowed only in private matches");
  const std::pair<const char*, std::int32_t> counts[] = {
      {"MinStartPlayers", MinStartPlayers}, {"ExpectedPlayers", ExpectedPlayers}, {"ExtraSlots", ExtraSlots},
      {"MatchTTL", MatchTTL},               {"PlayerTTL", PlayerTTL},             {"Timeout", Timeout},
  };
  // Zero passes here; the minimum of one for ExpectedPlayers applies only to the types that get
  // past the first switch.
  for (const auto& [name, value] : counts) {
    if (value < 0) throw std::invalid_argument(name);
  }
  switch (Type) {
    case EMatchRequestType::Join:
      if (Room.empty()) throw std::invalid_argument("Room");
      return true;
    case EMatchRequestType::JoinRandom:
      if (IsSpectator) throw NotSupportedError("IsSpectator");
      return true;
    default: break;
  }
  // Joins have returned by now. A default request (None, 0 players) therefore fails on
  // ExpectedPlayers, and None with 2 players fails on the type below.
  if (ExpectedPlayers < 1) throw std::invalid_argument("ExpectedPlayers");
  switch (Type) {
    case EMatchRequestType::Create:
    case EMatchRequestType::JoinOrCreate:
      if (Room.empty()) throw std::invalid_argument("Room");
      return true;
    case EMatchRequestType::CreateRandom:
    case EMatchRequestType::JoinOrCreateRandom:
      if (IsSpectator) throw NotSupportedError("IsSpectator");
      return true;
    default: throw NotSupportedError(ToString(Type));
  }
}

}  // namespace Services

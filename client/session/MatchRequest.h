#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/realtime/Properties.h"
#include "platform/realtime/RealtimeClient.h"
#include "simulation/core/RuntimeConfig.h"

namespace Services {

// An operation or request this layer does not support; the message names what.
class NotSupportedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

enum class EMatchRequestType : int {
  None = 0,
  Join = 1,
  Create = 2,
  JoinOrCreate = 3,
  JoinRandom = 4,
  CreateRandom = 5,
  JoinOrCreateRandom = 6,
};
[[nodiscard]] const char* ToString(EMatchRequestType type);

// The configuration every client of a match plays: a runtime configuration, or none.
class MatchConfig {
 public:
  std::shared_ptr<sim::RuntimeConfig> RuntimeConfig;

  MatchConfig() = default;
  explicit MatchConfig(std::shared_ptr<sim::RuntimeConfig> config) : RuntimeConfig(std::move(config)) {}

  // The configuration's bytes; nil without one.
  [[nodiscard]] realtime::Value GetData() const;
  // Bytes: the configuration read from them (realtime::TypeError when they do not hold exactly
  // one); nil: none; any other type: realtime::TypeError.
  void SetData(const realtime::Value& value);
  // GetData into value, or SetData from it.
  void Serialize(realtime::Value& value) const { value = GetData(); }
  void Deserialize(const realtime::Value& value) { SetData(value); }
};

// One request for a match: the room operation and what every room of this layer carries.
struct MatchRequest {
  EMatchRequestType Type = EMatchRequestType::None;
  std::string Room;
  std::string Plugin;
  bool IsOpen = true;
  bool IsVisible = true;
  bool IsSpectator = false;
  bool AutoStart = true;
  std::int32_t MinStartPlayers = 0;
  std::int32_t ExpectedPlayers = 0;
  std::int32_t ExtraSlots = 0;
  std::int32_t MatchTTL = 0;
  std::int32_t PlayerTTL = 0;
  std::int32_t Timeout = 0;
  std::shared_ptr<MatchConfig> Config = std::make_shared<MatchConfig>();
  realtime::Properties PlayerProperties;
  realtime::Properties ExpectedRoomProperties;
  realtime::Properties RoomProperties;
  std::vector<std::string> RoomPropertiesForLobby;
  std::vector<std::string> ExpectedUserIDs;
  realtime::MatchmakingMode MatchmakingMode = realtime::MatchmakingMode::FillRoom;
  realtime::TypedLobby TypedLobby;
  std::string SQLLobbyFilter;
  std::string Region;
  float StartTimeout = 0;

  // True, or throws: NotSupportedError or std::invalid_argument, whose message names the field
  // (or the type).
  bool IsValid() const;
};

}  // namespace Services

/*
 * Fills the requests that matchmaking runs: a base request for two players, and an event variant
 * that starts from it and adds a region, room properties and a lobby filter. Both methods only
 * build and return an object; nothing is sent from here. The event variant takes its configuration
 * from the start parameters, so those have to be built first.
 */
#include <memory>
#include <string>

#include "client/session/MatchManager.h"
#include "client/session/MatchRequest.h"
#include "client/session/MatchmakingConstants.h"
#include "client/session/MatchmakingSettings.h"
#include "client/session/MatchmakingUtils.h"
#include "client/session/Network.h"
#include "platform/engine/Logger.h"

namespace client {

std::shared_ptr<Services::MatchRequest> MatchManager::CreateMatchRequest(std::shared_ptr<sim::RuntimeConfig> configuration,
                                                                         std::int32_t timeout) const {
  auto request = std::make_shared<Services::MatchRequest>();
  request->Type = Services::EMatchRequestType::JoinOrCreateRandom;
  request->IsOpen = true;
  request->IsVisible = true;
  request->AutoStart = true;
  request->MinStartPlayers = 2;
  request->ExpectedPlayers = 2;
  request->Timeout = timeout;
  request->Plugin = MatchmakingUtils::RoomPlugin();
  // Moves the by-value parameter, so the caller's own pointer to the configuration stays set.
  request->Config = std::make_shared<Services::MatchConfig>(std::move(configuration));
  return request;
}

std::shared_ptr<Services::MatchRequest> MatchManager::GetRoomPropertiesForEventMatch(
    const GameMatchSetting& setting, const std::string& userId, const MatchRunner::StartParameters& startParameters,
    std::int32_t timeout, const MatchmakingSettings& settings) const {
  auto request = CreateMatchRequest(startParameters.RuntimeConfig, timeout);
  const Services::Network* network = provider_ != nullptr ? provider_->GetService<Services::Network>() : nullptr;
  request->Region = MatchmakingUtils::GetRequestRegion(network, settings);
  // An invalid map leaves the key out instead of publishing an unusable id.
  if (startParameters.RuntimeConfig && startParameters.RuntimeConfig->Map.IsValid()) {
    request->RoomProperties[MatchmakingConstants::PROP_STAGE] = static_cast<std::int64_t>(startParameters.RuntimeConfig->Map.Value);
  }
  request->RoomProperties[MatchmakingConstants::FILTERING_PROP_USER_ID] = userId;
  request->RoomProperties[MatchmakingConstants::FILTERING_PROP_EVENT] = setting.eventId;
  // A lobby filter can match only properties published to the lobby, so both filtered keys are
  // listed; the stage stays inside the room.
  request->RoomPropertiesForLobby = {MatchmakingConstants::FILTERING_PROP_USER_ID, MatchmakingConstants::FILTERING_PROP_EVENT};
  request->TypedLobby = {MatchmakingConstants::LobbyGameEvent, realtime::LobbyType::SqlLobby};
  request->SQLLobbyFilter = MatchmakingUtils::GetUserFilterSql(userId) + " AND " + MatchmakingUtils::GetEventFilterSql(setting.eventId);
  engine::Logger::Log("SQLLobbyFilter = " + request->SQLLobbyFilter);
  return request;
}

}  // namespace client

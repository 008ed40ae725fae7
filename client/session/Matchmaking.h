#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/session/Match.h"
#include "client/shell/IService.h"
#include "platform/engine/Object.h"

namespace Services {

class Log;
class Network;

// Turns one match request into a room: holds at most a current and a pending match, makes sure
// the network connects, performs the request's room operation whenever the client stands on the
// master server outside a room (at most every 0.25 s), lets the current match run, leaves rooms
// no match wants, and drops the connection when matchmaking ends. Main thread.
class Matchmaking final : public engine::Component, public client::IService {
 public:
  static constexpr float ROOM_OPERATION_DELAY = 0.25f;

  // The name of a room created by a random request; none or an empty answer: a new GUID.
  std::function<std::string()> CreateRoomName;

  // Connects the network when it is not, and makes a new match of the request pending. Throws
  // what the request's validation throws; nothing is changed then.
  std::shared_ptr<Match> Run(std::shared_ptr<MatchRequest> request);
  void Run(std::shared_ptr<Match> match);
  void Leave();
  void FindBestRegion();

  [[nodiscard]] bool IsActive() const { return currentMatch_ != nullptr || pendingMatch_ != nullptr; }
  [[nodiscard]] const std::shared_ptr<Match>& CurrentMatch() const { return currentMatch_; }
  [[nodiscard]] const std::shared_ptr<Match>& PendingMatch() const { return pendingMatch_; }
  [[nodiscard]] bool FindingBestRegion() const { return findingBestRegion_; }
  [[nodiscard]] static std::string GetPlayerIgnoreKey(const std::string& userID);
  void SetNextRoomOperationTime(float delay);

  // The generated sets of a request, as the room operations send them.
  [[nodiscard]] static realtime::Properties RoomPropertiesOf(const MatchRequest& request, const std::string& userID);
  [[nodiscard]] static std::vector<std::string> LobbyPropertiesOf(const MatchRequest& request);
  [[nodiscard]] static realtime::Properties ExpectedRoomPropertiesOf(const MatchRequest& request);
  [[nodiscard]] static realtime::Properties PlayerPropertiesOf(const MatchRequest& request);
  [[nodiscard]] static std::vector<std::string> ExpectedUsersOf(const MatchRequest& request, const std::string& userID);
  [[nodiscard]] static realtime::RoomOptions CreateOptionsOf(const MatchRequest& request, const std::string& userID);

  void Initialize(client::IServiceProvider& provider) override;
  void Tick() override;
  void Deinitialize() override;

  // The services a test wires by hand (Initialize takes them from the registry).
  void Use(Log* log, Network* network) { log_ = log, network_ = network; }

 private:
  void SynchronizeRoom();
  [[nodiscard]] std::string GeneratedRoomName() const;
  [[nodiscard]] static double Now();
  Log& Logger();

  Log* log_ = nullptr;
  std::unique_ptr<Log> ownLog_;
  Network* network_ = nullptr;
  std::shared_ptr<Match> currentMatch_;
  std::shared_ptr<Match> pendingMatch_;
  double nextRoomOperationTime_ = 0;
  bool findingBestRegion_ = false;
};

}  // namespace Services

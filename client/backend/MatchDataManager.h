#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/DataManager.h"
#include "client/backend/IDataProvider.h"

namespace backend {

// One match's backend records: the start and end reports, the pre-battle exchange and the
// disconnect notice; keeps the match record, the star flags of the last finished match, the
// last pre-battle answer and, after a match, the chests it gave as the chests waiting to open.
class MatchDataManager : public DataManager<MatchDataManager> {
 public:
  // Cached records, or null.
  [[nodiscard]] std::shared_ptr<MatchData> GetMatchData() const;
  [[nodiscard]] std::shared_ptr<StarsData> GetStarsData() const;
  [[nodiscard]] std::shared_ptr<PreBattleData> GetPreBattleData() const;
  void ClearPreBattleData();

  // Caches the answer's match and installs its user (with the user's own token).
  Async<StartMatchResult> StartNewMatch(const std::string& idPhoton, const std::vector<std::string>& userDeck1,
                                        const std::string& arenaId, bool isBot, std::int32_t trophiesBot,
                                        std::int32_t medalsBot, const std::string& type, const Text& typeDetail,
                                        const Text& eventId);
  // Caches the finished match (its stars capped by the star chest), the star flags and the
  // chests the player got; hands on settings and action lists; reports the currencies won and
  // installs the answer's user with the answer's token. Parts an answer lacks are left as they were.
  Async<EndMatchResult> EndMatch(const EndMatchData& endMatchData);
  // Caches the answer and installs its user record (with that record's token).
  Async<PrebattleResult> PostPreBattleByUserID(const std::string& matchId, const std::string& userID,
                                               const std::string& arena, const std::string& matchType,
                                               const std::string& matchTypeDetail, const std::string& eventId,
                                               const std::vector<std::string>& userDeck);
  // Caches nothing.
  Async<PrebattleResult> GetPreBattleByMatchID(const std::string& matchId);
  Async<DefaultResult> NotifyUserDisconnect(bool currentUser);
};

}  // namespace backend

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/backend/DataManager.h"
#include "client/backend/IDataProvider.h"

namespace backend {

// The daily and weekly missions: the missions screen data (both mission roads, the settings and
// the current missions), the token claims of completed missions and the claim of every open
// reward of a mission road at once.
class DailyMissionsDataManager : public DataManager<DailyMissionsDataManager> {
 public:
  [[nodiscard]] std::shared_ptr<DailyMissionsUiData> GetDailyMissionsData() const;
  // A null record is ignored.
  void SetDailyMissionsData(std::shared_ptr<DailyMissionsUiData> data);

  // Stores the screen data on success; the result is a DailyMissionsUiResult.
  Async<std::shared_ptr<const IResult>> GetDailyMissionAsync();
  // Installs the returned user; the screen data stays as fetched.
  Async<ClaimManyMissionsResult> ClaimManyMissionTokens(const std::vector<std::string>& missionIds);
  // `missionRoadType` is "Daily" or "Weekly". Hands on the action lists, installs the user, makes
  // each reward's card list the collection in turn (the last one present stays) and stores the
  // answer.
  Async<ClaimAllResult> PostClaimAllMissionRoadAsync(const std::vector<std::string>& rewardsIds,
                                                     const std::string& missionRoadType);
};

}  // namespace backend

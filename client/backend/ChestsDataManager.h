#pragma once

#include <memory>
#include <string>

#include "client/backend/DataManager.h"
#include "client/backend/IDataProvider.h"

namespace backend {

// The chests the player owns, the chests just granted, the chest cycle of the current arena with
// its bravery chest, the opening of a chest from each source with its analytics, the early unlock
// of the cycle chest, the feedback-form chest and the look-up of a chest's contents.
class ChestsDataManager : public DataManager<ChestsDataManager> {
 public:
  // The `openInTime` of a chest that opens without waiting.
  static constexpr const char* RIGHT_NOW = "Right now";

  // Cached records; a null record is ignored.
  [[nodiscard]] std::shared_ptr<ChestsData> GetChestsData() const;
  void SetChestsData(std::shared_ptr<ChestsData> chests);
  [[nodiscard]] std::shared_ptr<UserChestsData> GetUserChestsData() const;
  void SetUserChestsData(std::shared_ptr<UserChestsData> chests);
  // The cached chest cycle, or null.
  [[nodiscard]] std::shared_ptr<ChestsRewardResultData> GetChestsRewardDataByArena() const;

  // Stores the cycle on success; the result is a ChestsRewardByArenaResult.
  Async<std::shared_ptr<const IResult>> GetChestsRewardByArenaAsync();
  // Context "free_gift".
  Async<OpenChestResult> OpenChest(const std::string& chestId);
  // Context "daily_chest".
  Async<OpenChestResult> OpenChestBravery();
  // Context "star_system".
  Async<OpenChestResult> OpenChestStars();
  // Context "free" for an offer that cost nothing, else "virtual_currency_purchase"; the purchase
  // may be absent.
  Async<OpenChestResult> OpenChestFromPurchase(const std::string& chestId, const PurchaseConfirmationData* purchase);
  // The cycle chest opened before its time; the reward is not stored.
  Async<OpenChestResult> UnlockChestCycle();
  // The feedback-form chest: becomes the one granted chest.
  Async<FormChestToUserResult> FormChestToUser();
  // Nothing stored; a failure is reported to analytics.
  Async<ChestRewardDataResult> GetChestRewardByIdAsync(const std::string& id);
  Async<ChestResult> GetChestByIdAsync(const std::string& id);

  // A chest is on time when it opens "Right now" or when the installed user's
  // `nextChestWaiting` is not after `now`; a missing chest (or user) is not.
  [[nodiscard]] static bool IsOnTimeToOpen(const ChestRewardData* chest, const DateTime& now = DateTime::UtcNow());
  [[nodiscard]] static bool CycleIsOnTimeToOpen(const ChestRewardData* chest, const DateTime& now = DateTime::UtcNow());
  // The cycle's current chest when the player has its stars and it is on time, else null.
  [[nodiscard]] std::shared_ptr<ChestRewardData> GetAvailableChestsStarSystem(const DateTime& now = DateTime::UtcNow()) const;
};

}  // namespace backend

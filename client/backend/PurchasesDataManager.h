#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/DataManager.h"
#include "client/backend/IDataProvider.h"
#include "client/backend/StoreProduct.h"

namespace backend {

// The shop: the offers the backend selected for this player, one section of them in shop
// order, and the purchase request every offer kind completes with (gold, gems, free, or a
// store product with its receipt), after which the user, the chests to open, the cards and the
// action lists the answer returns are installed and the purchase is reported to analytics.
class PurchasesDataManager : public DataManager<PurchasesDataManager> {
 public:
  // The section of the daily deals, kept in the backend's order.
  static constexpr const char* DailyType = "Daily";

  // The cached offer list, or null.
  [[nodiscard]] std::shared_ptr<InAppPurchasesData> GetInAppPurchases() const;
  // The first cached offer with this `_id` (exact comparison), sharing the cached list; null
  // when there is none or no list is cached.
  [[nodiscard]] std::shared_ptr<InAppPurchaseData> GetInAppPurchaseData(const std::string& id) const;

  // On Success the answer's list replaces the cached one.
  Async<InAppPurchasesResult> PostInAppPurchasesAsync();
  // The same fetch, its result as an IResult (the parallel loads' form).
  Async<std::shared_ptr<const IResult>> GetInAppPurchasesDataAsync();
  // One offer; nothing cached.
  Async<InAppPurchaseResult> GetInAppPurchaseById(const std::string& id);
  // The backend's reload; the cached offers stay.
  Async<PurchaseReloadResult> PostPurchaseReload();
  // The purchase request of `inAppPurchase` (`product`: the store's product of a real-money
  // purchase, none otherwise; `userPurchaseId`: the pending purchase record's id, or empty).
  // On Success: the user installed with its token, then the chests, cards and action lists the
  // answer holds, then the analytics of the offer's items unless the answer marks a test
  // purchase. Nothing changes on an error.
  Async<PurchaseConfirmationResult> PostPurchaseConfirmation(InAppPurchaseData inAppPurchase, const std::string& store,
                                                             std::optional<StoreProduct> product,
                                                             const std::string& userPurchaseId);

  // A new list of the offers of section `type` (exact comparison): free offers first, then by
  // price in gold, then in gems, then in real money, offers without any price last; equal
  // prices by title (see TitleBefore). The "Daily" section keeps the given order; an absent
  // list gives an empty one.
  [[nodiscard]] static std::vector<InAppPurchaseData> GetPurchasesByType(const List<InAppPurchaseData>& allPurchases,
                                                                         const std::string& type);
  // The title order of equal prices, the same on every device: ASCII letters compared without
  // case, then the UTF-8 bytes (code-point order); an absent title as the empty one.
  [[nodiscard]] static bool TitleBefore(const Text& a, const Text& b);
};

}  // namespace backend

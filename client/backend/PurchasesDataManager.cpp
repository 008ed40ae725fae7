/*
 * Keeps the shop's offers in the shared cache, sends the purchase requests and puts one section of
 * offers into shop order. A confirmed purchase runs in a fixed order: the answer's user, chests,
 * cards and action lists are installed first, then the offer's items are reported, because the
 * report looks up bought cards among the installed ones. Reporting failures are logged item by
 * item and do not alter the result handed to the caller. The ordering half is pure: it gives each
 * offer one numeric score and breaks equal scores by title.
 */
#include "client/backend/PurchasesDataManager.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

#include "client/backend/Analytics.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/ChestsDataManager.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/SettingsDataManager.h"

namespace backend {
namespace {

// Changes A to Z only and ignores the locale, so the bytes of multi-byte UTF-8 characters pass
// through unchanged.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Bytes compare unsigned, so UTF-8 sequences follow the code points.
unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

// The size check has to come first: std::equal walks b for the length of a and would read past the
// end of a shorter b.
bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

// An empty text counts as missing here, the same as an absent one.
bool Present(const Text& text) { return text && !text->empty(); }

// The shop order's key of one offer: free -1, gold its price, gems past every gold price, real
// money past every gem price, no price last.
float Score(const InAppPurchaseData& offer, float hardCoinScore, float usdScore) {
  // A free offer must state a real-money price of 0. With both coin prices 0 and costUSD absent,
  // the offer falls through to the last line and sorts at the end instead of the front.
  if (offer.costSoftCoin == 0 && offer.costHardCoin == 0 && offer.costUSD && *offer.costUSD == 0) return -1;
  // The first price found decides, so an offer with both a gold and a gem price is ranked by its
  // gold.
  if (offer.costSoftCoin > 0) return offer.costSoftCoin;
  if (offer.costHardCoin > 0) return offer.costHardCoin + hardCoinScore;
  if (offer.costUSD && *offer.costUSD > 0) return *offer.costUSD + usdScore;
  return std::numeric_limits<float>::max();
}

// A float price as a whole amount, cut toward zero and held inside the 32-bit range (none for
// a value that is not a number).
std::int32_t WholeAmount(float value) {
  // Tested before the clamp, since std::clamp hands NaN back unchanged and converting that to an
  // integer is undefined.
  if (std::isnan(value)) return 0;
  // Worked out in double because a float cannot hold 2147483647 exactly and would round the upper
  // bound to 2147483648, one past the range. So 4.9 gives 4, -4.9 gives -4, and 3e9 gives
  // 2147483647.
  const double cut = std::trunc(static_cast<double>(value));
  return static_cast<std::int32_t>(std::clamp(cut, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                              static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

// Handles the three item types named below, compared exactly; an item of another type is passed
// over without a report. The exceptions thrown here are caught per item in ReportPurchase.
void ReportItem(const ItemPurchaseData& item, const InAppPurchaseData& offer, const std::string& refId,
                const std::string& context, const Balances& balances) {
  const std::string type = item.type.value_or("");
  if (type == "CardReward") {
    if (!item.cardReward) throw std::runtime_error("card reward item without its card");
    const std::string refCardId = item.cardReward->ReferenceCardId.value_or("");
    // Finds a card bought for the first time only because Install has already handed the answer's
    // cards to CardsDataManager.
    const auto card = CardsDataManager::Instance()->GetCardDataByRefId(refCardId);
    if (!card) throw std::runtime_error("card reward of a card the player does not own: " + refCardId);
    std::string subfamily = card->type.value_or("");
    std::transform(subfamily.begin(), subfamily.end(), subfamily.begin(), FoldAscii);
    AnalyticsBridge::ItemFlowLog(refId, "source", "card", subfamily, card->GetAnalyticsCardName(),
                                 item.cardReward->Amount, context, balances);
  } else if (type == "SoftCoin") {
    AnalyticsUtils::ReportCurrencyAnalytic(item.value, "coins", "source", context, refId);
    AnalyticsUtils::ReportCurrencyAnalytic(WholeAmount(offer.costHardCoin), "gems", "sink", context, refId);
  } else if (type == "HardCoin") {
    AnalyticsUtils::ReportCurrencyAnalytic(item.value, "gems", "source", context, refId);
  }
}

// The offer's items as the client holds them, each reported on its own: a failure is logged
// and the next item follows.
void ReportPurchase(const InAppPurchaseData& offer, const std::optional<StoreProduct>& product,
                    const PurchaseConfirmationData& answer) {
  if (!offer.items) return;
  // The store's transaction id comes first, then the id of the backend's purchase record, and an
  // empty id when neither is there.
  const std::string refId = product && Present(product->transactionId) ? *product->transactionId
                            : answer.purchase                          ? answer.purchase->_id.value_or("")
                                                                       : std::string();
  // A store product decides the context before any coin price is looked at, so an offer bought
  // through the store is "in_app_purchase" even if it also lists gems.
  const std::string context = product                                             ? "in_app_purchase"
                              : offer.costHardCoin > 0 || offer.costSoftCoin > 0 ? "virtual_currency_purchase"
                                                                                 : "free";
  // Taken from the user in the answer, not from the installed one; without a user the balances are
  // default values.
  const Balances balances = answer.user ? AnalyticsUtils::BalancesOf(*answer.user) : Balances{};
  for (const auto& item : *offer.items) {
    try {
      ReportItem(item, offer, refId, context, balances);
    } catch (const std::exception& e) {
      AnalyticsBridge::LogException(e.what());
    }
  }
}

// The flag arrives as text, so "true" and "TRUE" both mark a test purchase, while an absent flag
// or any other text counts as a real one.
bool TestPurchase(const PurchaseConfirmationData& answer) {
  return answer.purchase && answer.purchase->testingPurchase &&
         EqualsIgnoringAsciiCase(*answer.purchase->testingPurchase, "true");
}

// Each part is applied only if the answer holds it, so a missing part leaves the matching manager
// as it was.
void Install(const PurchaseConfirmationData& answer) {
  if (answer.user) DataManagerBase::SetUserData(*answer.user, answer.user->token);
  if (answer.chests) {
    // The list goes into a fresh record, so a ChestsData that someone already holds is not changed
    // under them.
    auto chests = std::make_shared<ChestsData>();
    chests->chests = answer.chests;
    ChestsDataManager::Instance()->SetChestsData(std::move(chests));
  }
  if (answer.userCards) CardsDataManager::Instance()->SetCardsData(answer.userCards);
  if (answer.userActions) SettingsDataManager::Instance()->SetUserActions(answer.userActions);
}

}  // namespace

std::shared_ptr<InAppPurchasesData> PurchasesDataManager::GetInAppPurchases() const {
  return Cache().GetData<InAppPurchasesData>();
}

std::shared_ptr<InAppPurchaseData> PurchasesDataManager::GetInAppPurchaseData(const std::string& id) const {
  const auto offers = GetInAppPurchases();
  if (!offers || !offers->inAppPurchases) return nullptr;
  for (auto& offer : *offers->inAppPurchases) {
    // The pointer refers to the element inside the cached list and shares ownership of the whole
    // list, so it stays valid after the cache drops it. Writing through it changes the cached
    // offer. An offer without an `_id` matches no id, not even an empty one.
    if (offer._id == id) return std::shared_ptr<InAppPurchaseData>(offers, &offer);
  }
  return nullptr;
}

Async<InAppPurchasesResult> PurchasesDataManager::PostInAppPurchasesAsync() {
  return Provider()
      .PostInAppPurchases(RoutesUrl::URL_POST_IN_APP_PURCHASES, GetToken())
      .Then([](const InAppPurchasesResult& result) {
        // A Success without a payload leaves the cached list in place.
        if (result.status == ResultType::Success && result.inAppPurchasesData) {
          Cache().UpdateOrAddData(std::make_shared<InAppPurchasesData>(*result.inAppPurchasesData));
        }
        return result;
      });
}

Async<std::shared_ptr<const IResult>> PurchasesDataManager::GetInAppPurchasesDataAsync() {
  // The cache update is an earlier step of the same chain, so it is done by the time this wrapper
  // runs. The result is copied to the heap because it is handed on through its base type.
  return PostInAppPurchasesAsync().Then(
      [](const InAppPurchasesResult& result) -> std::shared_ptr<const IResult> { return std::make_shared<InAppPurchasesResult>(result); });
}

Async<InAppPurchaseResult> PurchasesDataManager::GetInAppPurchaseById(const std::string& id) {
  return Provider().GetInAppPurchaseById(RoutesUrl::URL_GET_IN_APP_PURCHASE_BY_ID, GetToken(), id);
}

Async<PurchaseReloadResult> PurchasesDataManager::PostPurchaseReload() {
  return Provider().PostPurchaseReload(RoutesUrl::URL_POST_IN_APP_PURCHASES_RELOAD, GetToken());
}

// The offer and the product are taken by value because the continuation keeps them until the
// answer arrives, after this call has returned.
Async<PurchaseConfirmationResult> PurchasesDataManager::PostPurchaseConfirmation(InAppPurchaseData inAppPurchase,
                                                                                 const std::string& store,
                                                                                 std::optional<StoreProduct> product,
                                                                                 const std::string& userPurchaseId) {
  // Copied out now, since product is moved into the continuation below. The offer's id is likewise
  // read for the request before the offer is moved, as the request expression is evaluated before
  // the arguments of Then.
  const std::string receipt = product ? product->receipt.value_or("") : "";
  return Provider()
      .PostPurchaseConfirmation(RoutesUrl::URL_POST_PURCHASE_CONFIRMATION, GetToken(), inAppPurchase._id.value_or(""),
                                store, receipt, userPurchaseId)
      .Then([offer = std::move(inAppPurchase), product = std::move(product)](const PurchaseConfirmationResult& result) {
        if (result.status != ResultType::Success || !result.purchaseConfirmationData) return result;
        const PurchaseConfirmationData& answer = *result.purchaseConfirmationData;
        // Must stay ahead of the report, whose card lookup needs the new cards.
        Install(answer);
        if (!TestPurchase(answer)) ReportPurchase(offer, product, answer);
        return result;
      });
}

bool PurchasesDataManager::TitleBefore(const Text& a, const Text& b) {
  // The conditional yields a temporary copy, which the reference keeps alive until the function
  // returns; the same holds for y.
  const std::string& x = a ? *a : std::string();
  const std::string& y = b ? *b : std::string();
  const auto folded = [](char p, char q) { return Byte(FoldAscii(p)) < Byte(FoldAscii(q)); };
  // Three steps: folded less, folded greater, then raw bytes for titles that differ only in case.
  // "apple" comes before "Banana" in the first step, and "Apple" before "apple" in the last, as
  // 'A' is 65 and 'a' is 97. Only identical titles end up equal.
  if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), folded)) return true;
  if (std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end(), folded)) return false;
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                      [](char p, char q) { return Byte(p) < Byte(q); });
}

std::vector<InAppPurchaseData> PurchasesDataManager::GetPurchasesByType(const List<InAppPurchaseData>& allPurchases,
                                                                        const std::string& type) {
  std::vector<InAppPurchaseData> section;
  if (!allPurchases) return section;
  std::copy_if(allPurchases->begin(), allPurchases->end(), std::back_inserter(section),
               [&](const InAppPurchaseData& offer) { return offer.type == type; });
  // The empty check also protects the front() calls below.
  if (section.empty() || type == DailyType) return section;

  float maxSoft = section.front().costSoftCoin, maxHard = section.front().costHardCoin;
  for (const auto& offer : section) {
    maxSoft = std::max(maxSoft, offer.costSoftCoin);
    maxHard = std::max(maxHard, offer.costHardCoin);
  }
  // Stacks the price bands. With a top gold price of 500 and a top gem price of 80, gems start
  // from 501 and real money from 582: 500 gold scores 500, 1 gem 502, 80 gems 581 and a price of
  // 0.99 scores 582.99.
  const float hardCoinScore = maxSoft + 1;
  const float usdScore = hardCoinScore + maxHard + 1;

  std::vector<std::pair<float, InAppPurchaseData>> scored;
  scored.reserve(section.size());
  // std::move is only a cast, so Score still reads a whole offer; the move happens when the pair
  // is built, after both arguments are evaluated.
  for (auto& offer : section) scored.emplace_back(Score(offer, hardCoinScore, usdScore), std::move(offer));
  // A total order on the scores (weak_order also ranks a score that is not a number), then the
  // titles: a strict ordering, as sorting requires. Full ties keep the backend's order.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
    const auto byScore = std::weak_order(a.first, b.first);
    if (byScore != 0) return byScore < 0;
    return TitleBefore(a.second.title, b.second.title);
  });
  // The elements left here were moved from and hold nothing useful, so they are dropped before the
  // sorted ones are put back.
  section.clear();
  for (auto& [score, offer] : scored) section.push_back(std::move(offer));
  return section;
}

}  // namespace backend

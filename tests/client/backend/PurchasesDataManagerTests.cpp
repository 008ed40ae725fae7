#include <gtest/gtest.h>

#include <httplib.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/backend/ChestsDataManager.h"
#include "client/backend/PurchasesDataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "services/backend/Game.h"
#include "tests/client/backend/ShopFixture.h"
#include "tests/platform/web/TestServer.h"

namespace backend_tests {
namespace {

using namespace backend;

PurchasesDataManager& Shop() { return *PurchasesDataManager::Instance(); }

std::vector<std::string> Ids(const std::vector<InAppPurchaseData>& offers) {
  std::vector<std::string> ids;
  for (const auto& offer : offers) ids.push_back(offer._id.value_or("?"));
  return ids;
}

class PurchasesTest : public ShopTest {
 protected:
  // The offers as the main scene's preload fetches them.
  void FetchOffers() {
    const auto fetched = Await(Shop().GetInAppPurchasesDataAsync());
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->GetStatus(), ResultType::Success) << fetched->GetError().response;
    ASSERT_NE(Shop().GetInAppPurchases(), nullptr);
  }
  InAppPurchaseData CachedOffer(const std::string& id) {
    const auto offer = Shop().GetInAppPurchaseData(id);
    EXPECT_NE(offer, nullptr) << id;
    return offer ? *offer : InAppPurchaseData{};
  }
  PurchaseConfirmationResult Buy(const std::string& id, std::optional<StoreProduct> product = std::nullopt) {
    return Await(Shop().PostPurchaseConfirmation(CachedOffer(id), product ? "Google" : "", std::move(product), ""));
  }
  // A receipt of the real-money offer C that the backend's receipt double takes.
  static std::string Receipt(const std::string& transaction) { return services::SignReceipt(ReceiptKey, "gems_c", transaction); }

  // What a successful purchase installs: the answer's user with its token, the bought chests
  // as the chests to open, its cards and action lists.
  void ExpectInstalled(const PurchaseConfirmationData& answer) {
    const auto user = DataManagerBase::GetUserData();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->gold, answer.user->gold);
    EXPECT_EQ(user->gems, answer.user->gems);
    EXPECT_EQ(DataManagerBase::GetToken(), "Bearer " + answer.user->token.value_or(""));
    const auto chests = ChestsDataManager::Instance()->GetChestsData();
    ASSERT_NE(chests, nullptr);
    ASSERT_TRUE(chests->chests);
    EXPECT_EQ(chests->chests->size(), answer.chests->size());
    EXPECT_EQ(Cards().GetCardsData()->cards->size(), answer.userCards->size());
    const auto actions = SettingsDataManager::Instance()->GetUserActions();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->limitInAppPurchased, answer.userActions->limitInAppPurchased);
  }
};

TEST_F(PurchasesTest, ASectionIsFreeThenGoldThenGemsThenMoneyThenUnpricedAndDailyKeepsItsOrder) {
  SignIn("shop-order");
  EXPECT_EQ(Shop().GetInAppPurchases(), nullptr);
  EXPECT_EQ(Shop().GetInAppPurchaseData("offer-a"), nullptr) << "nothing cached yet";
  FetchOffers();
  const auto& all = Shop().GetInAppPurchases()->inAppPurchases;

  // Scores: D -1, E 50, A 100, F and B 10 + 101 (F's title first once case is ignored), C 0.99 +
  // 112; G has every price 0 but no real-money price, so it is not free and goes last.
  EXPECT_EQ(Ids(PurchasesDataManager::GetPurchasesByType(all, "Shop")),
            (std::vector<std::string>{"offer-d", "offer-e", "offer-a", "offer-f", "offer-b", "offer-c", "offer-g"}));
  EXPECT_EQ(Ids(PurchasesDataManager::GetPurchasesByType(all, "Daily")),
            (std::vector<std::string>{"daily-a", "daily-b", "daily-c", "daily-d", "daily-e", "daily-f", "daily-g"}));
  EXPECT_TRUE(PurchasesDataManager::GetPurchasesByType(all, "shop").empty()) << "the section is matched exactly";
  EXPECT_TRUE(PurchasesDataManager::GetPurchasesByType(std::nullopt, "Shop").empty());
  EXPECT_EQ(Ids(*Shop().GetInAppPurchases()->inAppPurchases).front(), "offer-a") << "the cached list is not reordered";

  const auto b = Shop().GetInAppPurchaseData("offer-b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->title, "Beta gems");
  EXPECT_EQ(Shop().GetInAppPurchaseData("offer-B"), nullptr);
}

TEST_F(PurchasesTest, EqualPricesAreOrderedByTitleTheSameWayEverywhere) {
  struct Case {
    std::vector<Text> titles;     // in the backend's order, all at one price
    std::vector<int> expected;    // indexes into titles
  };
  const Case cases[] = {
      {{"beta", "Alpha"}, {1, 0}},
      {{"b", "B"}, {1, 0}},            // equal without case: the byte order decides
      {{"Ab", "a"}, {1, 0}},           // a prefix first
      {{"x", std::nullopt, ""}, {1, 2, 0}},  // an absent title as the empty one; full ties keep their order
      {{"\xC3\xA9t\xC3\xA9", "zeta"}, {1, 0}},  // code-point order, not a locale's
  };
  for (const auto& c : cases) {
    List<InAppPurchaseData> offers{std::vector<InAppPurchaseData>{}};
    for (std::size_t i = 0; i < c.titles.size(); ++i) {
      InAppPurchaseData offer;
      offer._id = std::to_string(i);
      offer.type = "S";
      offer.title = c.titles[i];
      offer.costSoftCoin = 5;
      offers->push_back(offer);
    }
    std::vector<std::string> expected;
    for (int i : c.expected) expected.push_back(std::to_string(i));
    EXPECT_EQ(Ids(PurchasesDataManager::GetPurchasesByType(offers, "S")), expected) << c.titles[0].value_or("(none)");
  }
}

TEST_F(PurchasesTest, EachPurchaseReportsItsItemsWithTheContextAndReferenceOfHowItWasPaid) {
  struct Case {
    const char* why;
    const char* offer;
    std::function<std::optional<StoreProduct>()> product;
    const char* context;
    bool refIsTransaction;  // else the purchase record's id
    std::vector<std::string> order;
    std::vector<std::int64_t> amounts;  // of the currency flows
  };
  const Case cases[] = {
      {"300 gold for 20 gems", "offer-300", [] { return std::nullopt; }, "virtual_currency_purchase", false,
       {"currency:coins:source", "currency:gems:sink"}, {300, 20}},
      {"a gem price of 15.7 is reported cut to 15", "offer-cut", [] { return std::nullopt; }, "virtual_currency_purchase",
       false, {"currency:coins:source", "currency:gems:sink"}, {120, 15}},
      {"gems for gold", "offer-e", [] { return std::nullopt; }, "virtual_currency_purchase", false,
       {"currency:gems:source"}, {5}},
      {"a store product with its transaction", "offer-c",
       [] { return StoreProduct{Receipt("store-tx-1"), "store-tx-1"}; }, "in_app_purchase", true,
       {"currency:gems:source"}, {100}},
      {"a store product without a transaction id", "offer-c", [] { return StoreProduct{Receipt("store-tx-2"), ""}; },
       "in_app_purchase", false, {"currency:gems:source"}, {100}},
      {"a free card", "offer-g", [] { return std::nullopt; }, "free", false, {"item:card:source"}, {}},
      {"a chest is not reported here", "offer-a", [] { return std::nullopt; }, "", false, {}, {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    SignIn("shop-report-" + std::to_string(n++));
    FetchOffers();
    flows.Clear();
    const auto product = c.product();
    const auto result = Buy(c.offer, product);
    ASSERT_EQ(result.status, ResultType::Success) << result.error.response;
    const PurchaseConfirmationData& answer = *result.purchaseConfirmationData;
    ExpectInstalled(answer);
    EXPECT_EQ(flows.order, c.order);

    const std::string refId = c.refIsTransaction ? *product->transactionId : *answer.purchase->_id;
    const Balances balances = AnalyticsUtils::BalancesOf(*answer.user);
    std::vector<std::int64_t> amounts;
    for (const auto& flow : flows.currencies) {
      amounts.push_back(flow.amount);
      EXPECT_EQ(flow.refId, refId);
      EXPECT_EQ(flow.context, c.context);
      EXPECT_EQ(flow.balances, balances) << "against the user the purchase installed";
    }
    EXPECT_EQ(amounts, c.amounts);
    for (const auto& flow : flows.items) {
      const auto card = Cards().GetCardDataByRefId("card-archer");
      ASSERT_TRUE(card);
      EXPECT_EQ(flow, (ItemFlow{flow.flowId, refId, "source", "card", "tower", card->GetAnalyticsCardName(), 3, c.context,
                                balances}));
    }
  }
}

// Throws on every item flow, as a failing analytics service would.
class ThrowingItemReports : public RewardReports {
 public:
  void ItemFlowLog(const ItemFlow&) override { throw std::runtime_error("item flow refused"); }
  void LogExceptionMessage(const std::string& message) override { order.push_back("exception:" + message); }
};

TEST_F(PurchasesTest, AFailingItemReportIsLoggedAndTheNextItemIsStillReported) {
  ThrowingItemReports reports;
  client::AnalyticsBridge::Install(&reports);
  SignIn("shop-report-failure");
  FetchOffers();
  const auto result = Buy("offer-two");
  ASSERT_EQ(result.status, ResultType::Success) << result.error.response;
  ExpectInstalled(*result.purchaseConfirmationData);
  EXPECT_EQ(reports.order, (std::vector<std::string>{"exception:item flow refused", "currency:gems:source"}));
}

TEST_F(PurchasesTest, ATestPurchaseIsInstalledButNotReported) {
  // The backend's answers, relayed with the purchase record's test mark set as the store sets it.
  testing_web::TestServer relay;
  std::optional<std::string> mark;
  relay.Respond([&](const httplib::Request& request, httplib::Response& response) {
    httplib::Client backendClient("127.0.0.1", port);
    httplib::Headers headers;
    for (const char* key : {"Authorization", "Idempotency-Key"}) {
      if (request.has_header(key)) headers.emplace(key, request.get_header_value(key));
    }
    const auto answer = request.method == "GET"
                            ? backendClient.Get(request.path, headers)
                            : backendClient.Post(request.path, headers, request.body, request.get_header_value("Content-Type"));
    ASSERT_TRUE(answer);
    response.status = answer->status;
    Json body = Json::parse(answer->body, nullptr, false);
    if (mark && request.path.find("purchase-confirmation") != std::string::npos && body.contains("purchase")) {
      body["purchase"]["testingPurchase"] = *mark;
    }
    response.set_content(body.dump(), "application/json");
  });
  WebRequestsDataProvider::URL_BASE() = relay.Base();

  struct Case {
    std::optional<std::string> mark;
    bool reported;
  };
  const Case cases[] = {{"TRUE", false}, {"true", false}, {"tRuE", false}, {"false", true}, {"", true},
                        {"true ", true}, {std::nullopt, true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mark.value_or("(absent)"));
    mark = c.mark;
    SignIn("shop-test-purchase-" + std::to_string(n++));
    FetchOffers();
    flows.Clear();
    const auto result = Buy("offer-bundle");
    ASSERT_EQ(result.status, ResultType::Success) << result.error.response;
    const PurchaseConfirmationData& answer = *result.purchaseConfirmationData;
    ASSERT_EQ(answer.purchase->testingPurchase, c.mark);
    ExpectInstalled(answer);
    EXPECT_EQ(ChestsDataManager::Instance()->GetChestsData()->chests->size(), 1u) << "the bought chest waits to be opened";
    EXPECT_EQ(SettingsDataManager::Instance()->GetUserActions()->limitInAppPurchased,
              (List<std::string>{{"offer-bundle"}}));
    EXPECT_EQ(flows.order, c.reported ? std::vector<std::string>{"currency:coins:source"} : std::vector<std::string>{});
  }
}

TEST_F(PurchasesTest, AFailedPurchaseChangesNothingAndReportsNothing) {
  struct Case {
    const char* why;
    std::string offer;
    std::optional<StoreProduct> product;
    bool signedOut;
    ErrorCode code;
  };
  const Case cases[] = {
      {"not enough gems", "offer-pricey", std::nullopt, false, ErrorCode::NotEnoughGems},
      {"a receipt the store did not sign", "offer-c", StoreProduct{"receipt:gems_c:tx:00", "tx"}, false,
       ErrorCode::ValidationError},
      {"a real-money offer without a product", "offer-c", std::nullopt, false, ErrorCode::ValidationError},
      {"an offer the backend does not have", "offer-missing", std::nullopt, false, ErrorCode::Unknown},
      {"no session", "offer-300", std::nullopt, true, ErrorCode::InvalidSession},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    SignIn("shop-failure-" + std::to_string(n++));
    FetchOffers();
    // What the screens hold before the purchase.
    auto chests = std::make_shared<ChestsData>();
    chests->chests.emplace(1);
    ChestsDataManager::Instance()->SetChestsData(chests);
    auto actions = std::make_shared<UserActionsData>();
    actions->limitInAppPurchased = std::vector<std::string>{"earlier"};
    SettingsDataManager::Instance()->SetUserActions(actions);
    const auto user = DataManagerBase::GetUserData();
    const auto cards = Cards().GetCardsData();
    if (c.signedOut) DataManagerBase::ClearToken();
    flows.Clear();

    InAppPurchaseData offer = c.offer == "offer-missing" ? InAppPurchaseData{} : CachedOffer(c.offer);
    if (c.offer == "offer-missing") {
      offer._id = c.offer;
      offer.costHardCoin = 1;
      offer.items = std::vector<ItemPurchaseData>(1);
      offer.items->front().type = "HardCoin";
      offer.items->front().value = 5;
    }
    const auto result = Await(Shop().PostPurchaseConfirmation(offer, "Google", c.product, ""));
    EXPECT_EQ(result.status, ResultType::Error);
    EXPECT_EQ(result.error.code, c.code) << result.error.response;
    EXPECT_EQ(result.error.context, RoutesUrl::URL_POST_PURCHASE_CONFIRMATION);
    EXPECT_EQ(DataManagerBase::GetUserData(), user);
    EXPECT_EQ(ChestsDataManager::Instance()->GetChestsData(), chests);
    EXPECT_EQ(Cards().GetCardsData(), cards);
    EXPECT_EQ(SettingsDataManager::Instance()->GetUserActions(), actions);
    EXPECT_TRUE(flows.Silent()) << flows.order.front();
  }
}

TEST_F(PurchasesTest, FetchingOneOfferOrReloadingLeavesTheCachedListAsItWas) {
  SignIn("shop-lookups");
  FetchOffers();
  const auto cached = Shop().GetInAppPurchases();

  const auto one = Await(Shop().GetInAppPurchaseById("offer-c"));
  ASSERT_EQ(one.status, ResultType::Success) << one.error.response;
  EXPECT_EQ(one.inAppPurchaseData->inAppPurchase->costUSD, 0.99f);
  const auto reloaded = Await(Shop().PostPurchaseReload());
  ASSERT_EQ(reloaded.status, ResultType::Success) << reloaded.error.response;
  EXPECT_EQ(Shop().GetInAppPurchases(), cached);

  // A failed fetch keeps the list too.
  DataManagerBase::ClearToken();
  const auto failed = Await(Shop().PostInAppPurchasesAsync());
  EXPECT_EQ(failed.status, ResultType::Error);
  EXPECT_EQ(Shop().GetInAppPurchases(), cached);
}

}  // namespace
}  // namespace backend_tests

#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/client/backend/CardsFixture.h"

namespace backend_tests {

// A signed-in player on a backend whose shop and events are the test's own: the content is a
// copy of the game's with the offer and event tables replaced.
class ShopTest : public CardsTest {
 protected:
  using Json = nlohmann::json;

  void Configure(services::BackendOptions& options) override {
    static std::atomic<int> count{0};
    content = std::filesystem::temp_directory_path() /
              ("battle-shop-content-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
    std::filesystem::remove_all(content);
    std::filesystem::copy(BATTLE_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    Write("offers.json", {{"offers", OfferTable()}});
    Write("events.json", {{"events", EventTable()}});
    options.ContentFolder = content;
  }
  void TearDown() override {
    CardsTest::TearDown();
    std::filesystem::remove_all(content);
  }

  static Json Item(const std::string& type, int value, Json more = Json::object()) {
    more["type"] = type;
    more["value"] = value;
    return more;
  }
  static Json CardItem(const std::string& referenceCardId, int amount) {
    return Item("CardReward", amount, {{"cardReward", {{"ReferenceCardId", referenceCardId}, {"Amount", amount}}}});
  }
  static Json Offer(const std::string& id, const std::string& type, const std::string& title, double soft, double hard,
                    std::optional<double> usd, const std::vector<Json>& items) {
    // A list of Json, not a braced Json: one braced element is an array with GCC and a copy with clang.
    Json offer = {{"_id", id}, {"type", type}, {"title", title}, {"costSoftCoin", soft}, {"costHardCoin", hard},
                  {"items", Json(items)}};
    if (usd) offer["costUSD"] = *usd;
    return offer;
  }

  // Section "Shop": A gold 100, B gems 10, C 0.99 in real money, D free (every price 0, a
  // real-money price of 0), E gold 50, F gems 10 titled before B only when case is ignored, G
  // no price at all (no real-money price). "Daily" holds the same prices in the order A to G.
  static Json ShopSection(const std::string& type, const std::string& prefix) {
    Json offers = {
        Offer(prefix + "a", type, "Amber chest", 100, 0, std::nullopt, {Item("ChestsRewards", 1, {{"referencesId", "chest-gold"}})}),
        Offer(prefix + "b", type, "Beta gems", 0, 10, std::nullopt, {Item("SoftCoin", 250)}),
        Offer(prefix + "c", type, "Crown of gems", 0, 0, 0.99, {Item("HardCoin", 100)}),
        Offer(prefix + "d", type, "Dew drop", 0, 0, 0.0, {Item("SoftCoin", 10)}),
        Offer(prefix + "e", type, "Ember gold", 50, 0, std::nullopt, {Item("HardCoin", 5)}),
        Offer(prefix + "f", type, "alpha gems", 0, 10, std::nullopt, {Item("SoftCoin", 200)}),
        Offer(prefix + "g", type, "Zeta card", 0, 0, std::nullopt, {CardItem("card-archer", 3)}),
    };
    offers[2]["storeId"] = "gems_c";
    return offers;
  }
  static Json OfferTable() {
    Json offers = ShopSection("Shop", "offer-");
    for (auto& offer : ShopSection("Daily", "daily-")) offers.push_back(offer);
    offers.push_back(Offer("offer-300", "Gems", "Gold for gems", 0, 20, std::nullopt, {Item("SoftCoin", 300)}));
    offers.push_back(Offer("offer-cut", "Gems", "Gold for part gems", 0, 15.7, std::nullopt, {Item("SoftCoin", 120)}));
    offers.push_back(Offer("offer-two", "Gems", "Card and gems", 0, 1, std::nullopt,
                           {CardItem("card-barrack", 1), Item("HardCoin", 5)}));
    offers.push_back(Offer("offer-pricey", "Gems", "Too dear", 0, 500, std::nullopt, {Item("SoftCoin", 1)}));
    Json bundle = Offer("offer-bundle", "Bundle", "Chest and gold", 100, 0, std::nullopt,
                        {Item("ChestsRewards", 1, {{"referencesId", "chest-gold"}}), Item("SoftCoin", 50)});
    bundle["limitPurchases"] = 1;
    offers.push_back(bundle);
    return offers;
  }

  static Json Config(const std::string& id, int maxAmount) {
    return {{"_id", id}, {"summonScrollsButtonMaxAmount", maxAmount}, {"summonScrollsCost", 1}, {"stages", Json::array({"stages/sample"})}};
  }
  static Json Event(const std::string& id, const std::string& type, const std::vector<Json>& configs) {
    return {{"_id", id}, {"name", id}, {"type", type}, {"startDate", "2026-01-01T00:00:00.000Z"},
            {"endDate", "2028-01-01T00:00:00.000Z"}, {"active", true}, {"rewardsConfig", Json(configs)}};
  }
  // A summon event of up to 5 draws at a time, an ONSLAUGHT and a COINFARM event.
  static Json EventTable() {
    return Json::array({Event("event-summon", "Summon", {Config("summon-config", 5)}),
                        Event("event-onslaught", "ONSLAUGHT", {Config("onslaught-config", 1)}),
                        Event("event-coinfarm", "COINFARM", {Config("coinfarm-config", 1)})});
  }

  void Write(const std::string& name, const Json& document) {
    std::ofstream(content / "backend" / name) << document.dump(2);
  }

  std::filesystem::path content;
};

}  // namespace backend_tests

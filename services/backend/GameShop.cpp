// Shop offers, purchases and live events.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "services/backend/Game.h"

namespace services {
namespace {

// Counts how often the offer's id stands in the player's limitInAppPurchased list.
// PurchaseConfirmation appends one entry per limited purchase, so repeats are the count: ["a",
// "b", "a"] gives 2 for "a". A missing list counts as 0.
int Bought(const Json& actions, const std::string& offerId) {
  const Json& list = actions.value("limitInAppPurchased", Json::array());
  return static_cast<int>(std::count_if(list.begin(), list.end(), [&](const Json& id) { return id == offerId; }));
}

// Rounds a fractional price up, so 99.5 costs 100. An absent or non-numeric price is 0, which
// means nothing is charged in that currency.
int Cost(const Json& offer, const char* key) {
  return offer.contains(key) && offer[key].is_number() ? static_cast<int>(std::ceil(offer[key].get<double>())) : 0;
}

}  // namespace

Answer Game::Offers(Call& call) {
  const Json actions = Actions(call.UserId);
  Json offers = Json::array();
  // Each offer is copied, because the "purchased" flag belongs to one player and must not end up
  // in the shared seed.
  for (auto offer : seed_.Offers) {
    const bool limited = offer.contains("limitPurchases") && offer["limitPurchases"].is_number();
    // With a limit of 2 the flag turns true at the second purchase. An offer without a numeric
    // limit is never flagged.
    offer["purchased"] = limited && Bought(actions, offer.value("_id", "")) >= offer["limitPurchases"].get<int>();
    offers.push_back(offer);
  }
  return {200, {{"inAppPurchases", offers}}};
}

// Returns the seed entry as it is, without the per-player "purchased" flag that Offers adds.
Answer Game::OfferById(Call& call) {
  const Json* offer = seed_.Offer(call.PathId(1));
  if (offer == nullptr) throw Refusal(404, "offer not found");
  return {200, {{"inAppPurchase", *offer}}};
}

// Checks the limit, then the receipt, then the balances, and only then takes the price and hands
// out the items. The user and actions are local copies until they are stored near the end, so a
// refusal on the way leaves both unsaved.
Answer Game::PurchaseConfirmation(Call& call) {
  const Json* offer = seed_.Offer(call.Param("inAppPurchaseId"));
  if (offer == nullptr) throw Refusal(404, "offer not found");
  Json user = User(call.UserId);
  Json actions = Actions(call.UserId);
  const std::string offerId = (*offer)["_id"];
  // The limit is counted again from the player's current actions, since the flag sent by Offers
  // may be out of date by now.
  if (offer->contains("limitPurchases") && (*offer)["limitPurchases"].is_number() &&
      Bought(actions, offerId) >= (*offer)["limitPurchases"].get<int>()) {
    throw Refusal(422, "purchase limit reached");
  }
  const bool realMoney = offer->contains("costUSD") && (*offer)["costUSD"].is_number();
  if (realMoney) {
    const auto transaction = receipts_.Transaction(call.Param("store"), call.Param("receipt"), offer->value("storeId", ""));
    if (!transaction) throw Refusal(422, "receipt not valid");
    // Each transaction id is accepted once. A second use is refused even when it comes from the
    // same player.
    if (!store_.UseTransaction(*transaction, call.UserId)) throw Refusal(422, "receipt already used");
  }
  // The prices add up: an offer that names both coins takes both, also on top of a real-money
  // price.
  const int gems = Cost(*offer, "costHardCoin"), gold = Cost(*offer, "costSoftCoin");
  // Both balances are checked before either is reduced. Too few gems answers 421, too little gold
  // 422.
  if (user.value("gems", 0) < gems) throw Refusal(421, "not enough gems");
  if (user.value("gold", 0) < gold) throw Refusal(422, "not enough gold");
  user["gems"] = user.value("gems", 0) - gems;
  user["gold"] = user.value("gold", 0) - gold;

  Json reward = NewReward();
  Json chests = Json::array();
  for (const auto& item : offer->value("items", Json::array())) {
    if (item.value("type", "") == "ChestsRewards") {
      // A bought chest waits to be opened through the purchase route.
      const Json* content = seed_.ChestReward(item.value("referencesId", ""));
      if (content == nullptr) throw Refusal(422, "unknown chest");
      Json chest = ChestInstance(call.UserId, *content, "purchase");
      chest.erase("srv_origin");
      chests.push_back(chest);
    } else {
      // Works on the local user and actions, so both must be stored after this loop and not before
      // it.
      GiveRoadReward(user, actions, item, "", reward);
    }
  }
  // Only limited offers are recorded. This entry is what Bought counts next time.
  if (offer->contains("limitPurchases") && (*offer)["limitPurchases"].is_number()) actions["limitInAppPurchased"].push_back(offerId);
  Json settings = Settings(call.UserId);
  settings["alreadyPurchased"] = true;
  // The record holds a new id and the word "verified" in place of the store's transaction id and
  // the receipt text.
  const Json purchase = {{"_id", NewId("p")}, {"userId", call.UserId}, {"playerId", ""},
                         {"transactionId", realMoney ? NewId("t") : ""}, {"status", "completed"},
                         {"inAppPurchaseId", offerId}, {"items", offer->value("itemIds", Json::array())},
                         {"store", call.Param("store")}, {"receipt", realMoney ? "verified" : ""},
                         {"createdAt", Now()}, {"updatedAt", Now()}};
  store_.Put("purchase", purchase["_id"], call.UserId, purchase);
  SaveSettings(call.UserId, settings);
  store_.Put("actions", call.UserId, call.UserId, actions);
  SaveUser(user);
  // RenderUser gets the user id and not the local copy, so the new balances have to be saved
  // before this line.
  return {200, {{"user", RenderUser(call.UserId, call.Token)}, {"purchase", purchase}, {"inAppPurchase", *offer},
                {"items", offer->value("items", Json::array())}, {"chests", chests}, {"userCards", Cards(call.UserId)},
                {"userActions", actions}}};
}

Answer Game::EventsUi(Call& call) {
  RequireSelf(call, call.PathId(1));
  return {200, {{"events", seed_.Events}, {"userProgress", store_.List("progress", call.UserId)}}};
}

// Validates the amount and the event, takes the scrolls, draws the cards and then adds to the
// player's progress in the event.
Answer Game::PlaySummon(Call& call) {
  const Json* event = seed_.Event(call.PathId(1));
  if (event == nullptr) throw Refusal(404, "event not found");
  const std::string amountText = call.Param("playAmount");
  int amount = 0;
  auto [end, error] = std::from_chars(amountText.data(), amountText.data() + amountText.size(), amount);
  // The whole text must be a number: "5x" stops before its end, an empty text or one too large for
  // an int gives an error, and "0" or "-3" fails the last test.
  if (error != std::errc() || end != amountText.data() + amountText.size() || amount < 1) throw Refusal(400, "playAmount must be a positive number");
  if (!event->value("active", false)) throw Refusal(422, "event not running");
  // Only the first rewardsConfig entry is used. Without one, the defaults below apply: at most 1
  // summon, for 1 scroll.
  const Json config = event->value("rewardsConfig", Json::array()).empty() ? Json::object() : (*event)["rewardsConfig"][0];
  if (amount > config.value("summonScrollsButtonMaxAmount", 1)) throw Refusal(422, "too many summons at once");
  // The amount is capped before it is multiplied. Ten summons at 2 scrolls each cost 20.
  const int cost = amount * config.value("summonScrollsCost", 1);
  Json user = User(call.UserId);
  if (user.value("summonScrolls", 0) < cost) throw Refusal(422, "not enough summon scrolls");
  user["summonScrolls"] = user.value("summonScrolls", 0) - cost;

  Json won = Json::array();
  // Points into the seed's card list, which must stay unchanged while the draws run.
  std::vector<const Json*> pool;
  for (const auto& card : seed_.Cards) {
    if (!card.value("hidden", false)) pool.push_back(&card);
  }
  // Draws are uniform and with replacement, so one card can come up several times. The empty check
  // matters because size() - 1 would wrap around for an empty pool.
  for (int i = 0; i < amount && !pool.empty(); ++i) {
    GiveCard(call.UserId, *pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(draws_)], 1, won);
  }
  // One record per player and event, such as "u1:e1". It is created at the first summon and
  // updated afterwards.
  const std::string progressId = call.UserId + ":" + (*event)["_id"].get<std::string>();
  Json progress = store_.Get("progress", progressId).value_or(Json{{"_id", progressId}, {"userId", call.UserId},
                                                                   {"eventId", (*event)["_id"]}, {"progress", 0},
                                                                   {"extraCounter", 0}, {"status", "active"}});
  progress["progress"] = progress.value("progress", 0) + amount;
  progress["lastParticipation"] = Now();
  store_.Put("progress", progressId, call.UserId, progress);
  SaveUser(user);
  return {200, {{"user", RenderUser(call.UserId, call.Token)}, {"userCards", Cards(call.UserId)},
                {"rewards", {{"chest", Json::array()}, {"cards", won}, {"currencies", Json::array()}, {"cardsToSoftCoin", nullptr}}},
                {"userProgress", progress}}};
}

}  // namespace services

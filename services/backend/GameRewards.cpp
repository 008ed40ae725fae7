// What claims, chests and purchases give.
#include "services/backend/Game.h"

namespace services {
namespace {

// A card without a rarity counts as 0, the common one in the lists of OpenChestContent.
int Rarity(const Json& card) { return card.value("rarity", 0); }

// The admin gold paid for one copy of a card of `rarity` at its highest level.
int GoldPerCopy(const Json& admin, int rarity) {
  // Rarity 0 and values outside 1 to 3 share the common price. The legendary key starts with a
  // capital letter, unlike the others, and must be read that way.
  switch (rarity) {
    case 1: return admin.value("rareToGold", 0);
    case 2: return admin.value("epicToGold", 0);
    case 3: return admin.value("LegendaryToGold", 0);
    default: return admin.value("commonToGold", 0);
  }
}

// The results double as the endings of chest content keys, as in "rare" + "Heroes", which is why
// "Hero" becomes "Heroes". A type other than Tower or Hero counts as a spell.
const char* FamilyOfType(const std::string& type) {
  if (type == "Tower") return "Tower";
  if (type == "Hero") return "Heroes";
  return "Spell";
}

}  // namespace

// Gives copies of a card and returns the gold owed for them, which is 0 unless the card is at its
// highest level. The card is stored here, but the gold is not: the caller has to add it to the
// user. With `toGold` null nothing is converted, and copies are added at any level.
int Game::GiveCard(const std::string& userId, const Json& catalogueCard, int copies, Json& won, Json* toGold) {
  if (copies <= 0) return 0;
  const std::string referenceId = catalogueCard.value("_id", "");
  Json owned = nullptr;
  for (auto& card : Cards(userId)) {
    if (card.value("referenceCardId", "") == referenceId) owned = card;
  }
  // A first copy starts the record with amount 0, because the addition further down counts the
  // copies for new and known cards alike.
  if (owned.is_null()) {
    owned = {{"_id", NewId("c")},
             {"code", catalogueCard.value("code", "")},
             {"name", catalogueCard.value("name", "")},
             {"amount", 0},
             {"level", catalogueCard.value("startLevel", 1)},
             {"userId", userId},
             {"referenceCardId", referenceId},
             {"type", catalogueCard.value("type", "")},
             {"hidden", catalogueCard.value("hidden", false)},
             {"rarity", Rarity(catalogueCard)}};
  }
  // What the player is shown is the number won, not the total: with 12 owned and 3 won, this says
  // 3 while the stored card goes to 15.
  Json given = owned;
  given["amount"] = copies;
  won.push_back(given);
  // Copies turned into gold do not reach the card's amount, as this branch returns before the Put.
  // At 5 gold a copy, 3 copies return 15.
  if (toGold != nullptr && owned.value("level", 1) >= seed_.Admin.value("maxLevelOfCards", 8)) {
    const int gold = copies * GoldPerCopy(seed_.Admin, Rarity(owned));
    // NewReward starts this member as null, and it becomes a list with the first converted card. A
    // reward without conversions therefore keeps null.
    if (!toGold->is_array()) *toGold = Json::array();
    toGold->push_back({{"card", given}, {"goldReward", gold}});
    return gold;
  }
  owned["amount"] = owned.value("amount", 0) + copies;
  store_.Put("card", owned["_id"], userId, owned);
  return 0;
}

// Draws the chest's cards and adds its coins, gems and tickets to `user` and `reward`. The cards
// are stored one by one by GiveCard, whereas `user` is only changed in memory and must be saved by
// the caller. It does not check whether the chest may be opened.
void Game::OpenChestContent(Json& user, const Json& content, Json& reward) {
  const std::string userId = user["_id"];
  // Picks a visible card of the rarity with equal chances, from all families when `family` is
  // null. Draws are independent, so one chest can give the same card more than once.
  auto pick = [&](int rarity, const char* family) -> const Json* {
    std::vector<const Json*> pool;
    for (const auto& card : seed_.Cards) {
      if (Rarity(card) != rarity || card.value("hidden", false)) continue;
      // One side is made a std::string so that the texts are compared; two plain pointers would be
      // compared by address.
      if (family != nullptr && std::string(FamilyOfType(card.value("type", ""))) != family) continue;
      pool.push_back(&card);
    }
    // No matching card gives null, which `give` skips, so the chest then holds one card fewer. It
    // also keeps the range below from being built as 0 to -1.
    if (pool.empty()) return nullptr;
    return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(draws_)];
  };
  Json won = Json::array();
  int convertedGold = 0;
  auto give = [&](const Json* card) {
    // Each card goes in as a single copy, so a card drawn twice has two entries in the reveal.
    // GiveCard reads the owned cards anew each time and so counts the first copy before adding the
    // second.
    if (card != nullptr) convertedGold += GiveCard(userId, *card, 1, won, &reward["cardsToSoftCoin"]);
  };
  static const char* rarities[] = {"common", "rare", "epic", "legendary"};
  for (int rarity = 0; rarity < 4; ++rarity) {
    for (const char* family : {"Spell", "Tower", "Heroes"}) {
      // Builds keys such as "commonSpell", "epicTower" and "legendaryHeroes"; a missing key means
      // none of that kind. The order of `rarities` must match the rarity numbers 0 to 3.
      const int count = content.value(std::string(rarities[rarity]) + family, 0);
      for (int i = 0; i < count; ++i) give(pick(rarity, family));
    }
  }
  // Random cards: the rarity from the percentage ranges, guaranteed ones on top.
  const int randomCount = content.value("randomQuantitySpell", 0) + content.value("randomQuantityTower", 0) +
                          content.value("randomQuantityHero", 0);
  // The three quantities are only added up: the draw below passes no family, so a quantity for
  // towers does not promise towers.
  for (int i = 0; i < randomCount; ++i) {
    // The percentages are laid end to end from the rarest. With legendary 5, epic 15 and rare 30,
    // a roll of 3 is legendary, 12 is epic (below 20), 40 is rare (below 50) and 70 is common,
    // which takes whatever remains.
    const int roll = std::uniform_int_distribution<int>(0, 99)(draws_);
    int rarity = 0;
    if (roll < content.value("legendaryPercentageMax", 0)) rarity = 3;
    else if (roll < content.value("legendaryPercentageMax", 0) + content.value("epicPercentageMax", 0)) rarity = 2;
    else if (roll < content.value("legendaryPercentageMax", 0) + content.value("epicPercentageMax", 0) +
                        content.value("rarePercentageMax", 0)) rarity = 1;
    give(pick(rarity, nullptr));
  }
  static const char* insured[] = {"randomInsuredCommon", "randomInsuredRare", "randomInsuredEpic", "randomInsuredLegendary"};
  for (int rarity = 0; rarity < 4; ++rarity) {
    const Json& count = content.contains(insured[rarity]) ? content[insured[rarity]] : Json(nullptr);
    // A missing or non-numeric count becomes no draws, since is_number is tested before get.
    for (int i = 0; count.is_number() && i < count.get<int>(); ++i) give(pick(rarity, nullptr));
  }
  const int gold = content.value("goldReward", 0), gems = content.value("gemReward", 0),
            tickets = content.value("eventTicketReward", 0);
  // Gold paid for copies of maxed cards is the player's; the reveal shows it from the list.
  user["gold"] = user.value("gold", 0) + gold + convertedGold;
  user["gems"] = user.value("gems", 0) + gems;
  user["eventTickets"] = user.value("eventTickets", 0) + tickets;
  user["totalChestOpened"] = user.value("totalChestOpened", 0) + 1;
  // Added to what is already there rather than set, because one reward can gather several items,
  // as in ClaimLeaderboardRewards.
  reward["gold"] = reward.value("gold", 0) + gold;
  reward["gems"] = reward.value("gems", 0) + gems;
  reward["eventTickets"] = reward.value("eventTickets", 0) + tickets;
  for (auto& card : won) reward["cardRewards"].push_back(card);
}

// Gives one item, chosen by its type, to `user` and notes it in `reward` for the reveal. Items
// come with capitalised or lower-case keys, so both are tried. The caller saves `user`, while
// cards and chests are stored on the way.
void Game::GiveRoadReward(Json& user, Json& actions, const Json& item, const std::string& cardChoice, Json& reward) {
  (void)actions;
  auto number = [&](std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      // The first listed key holding a number wins, so the order matters: with "SoftCoin" 100 and
      // "Amount" 1, the player gets 100 gold.
      if (item.contains(key) && item[key].is_number()) return item[key].get<int>();
    }
    return 0;
  };
  const std::string type = item.contains("Type") ? item.value("Type", "") : item.value("type", "");
  // Changes the user and the reveal by the same amount. Two names are needed because they can
  // differ, as with "summonScrolls" and "scrolls".
  auto add = [&](const char* member, const char* rewardMember, int amount) {
    user[member] = user.value(member, 0) + amount;
    reward[rewardMember] = reward.value(rewardMember, 0) + amount;
  };
  if (type == "SoftCoin") {
    add("gold", "gold", number({"SoftCoin", "softCoin", "value", "Amount", "amount"}));
  } else if (type == "HardCoin") {
    add("gems", "gems", number({"HardCoin", "hardCoin", "value", "Amount", "amount"}));
  } else if (type == "SummonScrolls" || type == "SummonScroll") {
    add("summonScrolls", "scrolls", number({"SummonScroll", "summonScroll", "value", "Amount", "amount"}));
  } else if (type == "EventTicket") {
    add("eventTickets", "eventTickets", number({"EventTicket", "eventTicket", "value", "Amount", "amount"}));
  } else if (type == "StarReward") {
    add("stars", "stars", number({"Amount", "amount", "value"}));
  } else if (type == "BoosterReward") {
    // Raises the level by one whatever amount the item names; a user without a level counts as 1
    // and goes to 2. The reward gets no entry of its own for it.
    user["boosterLevel"] = user.value("boosterLevel", 1) + 1;
  } else if (type == "CardReward" || type == "CardChoice") {
    std::string referenceId;
    // At least one copy, since GiveCard gives nothing for 0 and an item without an amount would
    // otherwise be claimed for no card.
    int copies = std::max(1, number({"Amount", "amount", "value"}));
    if (type == "CardChoice") {
      // The picked card must be one of those offered.
      const Json& options = item.contains("CardChoiceOption") ? item["CardChoiceOption"] : item.value("cardChoiceOption", Json::array());
      // The pick names an option by its card-reward id or by the card it gives.
      for (const auto& option : options) {
        const std::string card = option.is_string() ? option.get<std::string>() : option.value("ReferenceCardId", "");
        const std::string id = option.is_object() ? option.value("_Id", "") : "";
        // An empty choice matches nothing, so it ends in the refusal below rather than picking an
        // option that lacks an id.
        if (!cardChoice.empty() && (card == cardChoice || id == cardChoice)) referenceId = card;
      }
      if (referenceId.empty()) throw Refusal(422, "card choice not offered");
    } else {
      const Json& card = item.contains("CardReward") ? item["CardReward"] : item.value("cardReward", Json(nullptr));
      referenceId = card.is_string() ? card.get<std::string>() : card.is_object() ? card.value("ReferenceCardId", "") : "";
      // The amount inside the card goes before the item's own: an item with 2 and a card with 5
      // gives 5, and a card without "Amount" keeps the 2.
      if (card.is_object()) copies = std::max(1, card.value("Amount", copies));
    }
    const Json* catalogueCard = seed_.Card(referenceId);
    if (catalogueCard == nullptr) throw Refusal(422, "unknown card");
    Json won = Json::array();
    // The returned gold must be added here, as GiveCard does not touch the user.
    user["gold"] = user.value("gold", 0) + GiveCard(user["_id"], *catalogueCard, copies, won, &reward["cardsToSoftCoin"]);
    for (auto& card : won) reward["cardRewards"].push_back(card);
  } else if (type == "ChestsRewards") {
    const std::string contentId = item.contains("ChestRewardsId") ? item.value("ChestRewardsId", "") : item.value("chestRewardsId", "");
    const Json* content = seed_.ChestReward(contentId);
    if (content == nullptr) throw Refusal(422, "unknown chest");
    // Checked and created before the opening, so an unknown chest is refused before anything is
    // stored. The record starts unopened and is stored again below with its opening time.
    reward["chest"] = ChestInstance(user["_id"], *content, "reward");
    OpenChestContent(user, *content, reward);
    Json chest = reward["chest"];
    chest["opened"] = Now();
    store_.Put("chest", chest["_id"], user["_id"], chest);
    reward["chest"] = chest;
  } else {
    // Refusing instead of ignoring keeps ClaimOnce from recording a reward as claimed when nothing
    // was given.
    throw Refusal(422, "unknown reward kind");
  }
}

// Holds the full shape of the reply from the start, so kinds that were not won show as 0, null or
// an empty list.
Json Game::NewReward() const {
  return {{"cardRewards", Json::array()}, {"rewardClaimed", {{"result", "claimed"}}}, {"gold", 0}, {"stars", 0},
          {"scrolls", 0}, {"eventTickets", 0}, {"gems", 0}, {"chest", nullptr}, {"cardsToSoftCoin", nullptr}};
}

// Adds the player's state to a reward. It works from the user id alone, so call it after the user,
// cards and actions are stored.
Json Game::FinishReward(Json reward, const std::string& userId, const std::string& token) {
  reward["user"] = RenderUser(userId, token);
  reward["userCards"] = Cards(userId);
  reward["userActions"] = Actions(userId);
  return reward;
}

// Creates a chest record from its content and stores it at once; a caller that changes the copy it
// gets back has to store it again.
Json Game::ChestInstance(const std::string& userId, const Json& content, const char* origin) {
  Json chest = {{"code", content.value("type", "")},
                {"userId", userId},
                {"starsRequiredToOpen", content.value("starsRequiredToOpen", 0)},
                {"openInGems", content.contains("openInGems") && content["openInGems"].is_number()
                                   ? std::to_string(content["openInGems"].get<int>()) : "0"},
                {"openInGold", "0"},
                {"openInTime", content.value("openInTime", "Right now")},
                {"amount", content.value("amount", "1")},
                {"type", content.value("type", "")},
                {"subType", content.value("subType", "")},
                {"chestRewardReference", content.value("_id", "")},
                {"rewards", Json::array()},
                {"_id", NewId("ch")},
                {"createdAt", Now()},
                {"opened", ""},
                {"ref_id", NewId("r")},
                {"srv_origin", origin}};
  store_.Put("chest", chest["_id"], userId, chest);
  return chest;
}

// Returns a copy of the arena's cycle, or of the "default" one when the arena has none of its own.
// The stored chest index is not tied to an arena, so after a change of arena it counts within the
// new cycle.
Json Game::CycleOf(const Json& user) const {
  const std::string arena = user.value("currentArena", "");
  if (seed_.ChestCycles.contains(arena)) return seed_.ChestCycles[arena];
  if (seed_.ChestCycles.contains("default")) return seed_.ChestCycles["default"];
  throw Refusal(404, "no chest cycle");
}

}  // namespace services

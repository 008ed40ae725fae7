// Card catalogue, level-ups, decks and matches.
#include <algorithm>
#include <charconv>

#include "services/backend/Game.h"

namespace services {
namespace {

// Reads a whole number held either as a JSON integer or as text, since the seed tables may use
// both: 250 and "250" both give 250. Text that is not entirely a number ("12a", " 5", empty), a
// number too large for int, or a value of another type gives -1.
int Decimal(const Json& value) {
  if (value.is_number_integer()) return value.get<int>();
  const std::string text = value.is_string() ? value.get<std::string>() : "";
  int parsed = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // from_chars stops at the first character it can't use without reporting an error, so "12a"
  // parses as 12 and only the end check turns it away.
  return (error != std::errc() || end != text.data() + text.size()) ? -1 : parsed;
}

// Cuts the text at each exact occurrence of `joiner`. Empty text gives no ids rather than one
// empty id, but "a,,b" still yields an empty id in the middle, which the callers then look up like
// any other. Nothing is trimmed, so the joiner must match the sender's spacing.
std::vector<std::string> SplitIds(const std::string& text, const std::string& joiner) {
  std::vector<std::string> ids;
  if (text.empty()) return ids;
  std::size_t at = 0;
  while (true) {
    const auto next = text.find(joiner, at);
    ids.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) break;
    at = next + joiner.size();
  }
  return ids;
}

}  // namespace

Answer Game::CardReferences(Call&) { return {200, {{"cardReference", seed_.Cards}}}; }
Answer Game::CardRewards(Call&) { return {200, {{"cardsRewards", seed_.CardRewards}}}; }

Answer Game::CardRewardById(Call& call) {
  for (const auto& reward : seed_.CardRewards) {
    // The key is spelled "_Id" in this table, unlike the "_id" of cards and decks; the comparison
    // is case-sensitive.
    if (reward.value("_Id", "") == call.PathId(1)) return {200, reward};
  }
  throw Refusal(404, "card reward not found");
}

Answer Game::CardRequirements(Call&) { return {200, {{"cardsRequierement", seed_.Requirements}}}; }
Answer Game::CardRequirementConfig(Call&) { return {200, {{"cardsRequirementConfig", seed_.RequirementConfig}}}; }

// Pays copies and gold to raise one card by one level. Every refusal comes before the first write,
// so a refused upgrade costs nothing.
Answer Game::LevelUpCard(Call& call) {
  auto card = store_.Get("card", call.PathId(1));
  // An unknown card and another player's card get the same answer, so the caller can't tell which
  // ids exist.
  if (!card || card->value("userId", "") != call.UserId) throw Refusal(404, "card not found");
  const int level = card->value("level", 1);
  if (level >= seed_.Admin.value("maxLevelOfCards", 1)) throw Refusal(422, "card at its highest level");
  const Json* step = nullptr;
  for (const auto& entry : seed_.RequirementConfig) {
    // `levelUp` is the level being reached, not the current one: a level 3 card needs the entry
    // with 4. The loop runs on after a match, so the last fitting entry counts.
    if (entry.value("rarity", -1) == card->value("rarity", 0) && entry.value("levelUp", -1) == level + 1) step = &entry;
  }
  if (step == nullptr) throw Refusal(422, "no upgrade step");
  const int copies = Decimal(step->value("quantityReq", Json("0"))), gold = Decimal(step->value("amountCurrency", Json("0")));
  Json user = User(call.UserId);
  if (card->value("amount", 0) < copies) throw Refusal(422, "not enough copies");
  if (user.value("gold", 0) < gold) throw Refusal(422, "not enough gold");
  (*card)["amount"] = card->value("amount", 0) - copies;
  (*card)["level"] = level + 1;
  user["gold"] = user.value("gold", 0) - gold;
  // Experience grows with the level reached: going from 3 to 4 gives 40. It must be added before
  // RefreshLevel, which works on this same record.
  user["playerXP"] = user.value("playerXP", 0) + 10 * (level + 1);
  RefreshLevel(user);
  store_.Put("card", (*card)["_id"], call.UserId, *card);
  // Must come before RenderUser, which receives only the id and can't see the changes made to the
  // local `user`.
  SaveUser(user);
  return {200, {{"user", RenderUser(call.UserId, call.Token)}, {"card", *card}, {"token", call.Token}}};
}

Answer Game::DecksOfUser(Call& call) {
  RequireSelf(call, call.PathId(1));
  return {200, {{"userDecks", store_.List("deck", call.UserId)}}};
}

namespace {
// Deck limits shared by NewDeck and EditDeck; the card limits are upper bounds only.
constexpr std::size_t MaxDecks = 3;
constexpr int MaxHeroes = 1, MaxSpells = 3, MaxTowers = 4;

// Every id names one of the player's cards, once; the deck holds at most one hero, three spells
// and four towers (kinds from the catalogue entry of each card).
void CheckDeckCards(Store& store, const std::vector<Json>& catalogue, const std::string& userId,
                    const std::vector<std::string>& ids) {
  int heroes = 0, spells = 0, towers = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Searches only the ids before position i, so the first occurrence passes and a repeat is
    // refused.
    if (std::find(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(i), ids[i]) != ids.begin() + static_cast<std::ptrdiff_t>(i)) {
      throw Refusal(422, "a deck card is named twice");
    }
    auto card = store.Get("card", ids[i]);
    if (!card || card->value("userId", "") != userId) throw Refusal(422, "a deck card is not the player's");
    // The card's own type is just the fallback: a catalogue entry with a matching reference id
    // overrides it, provided that entry has a type.
    std::string type = card->value("type", "");
    const std::string reference = card->value("referenceCardId", "");
    for (const auto& entry : catalogue) {
      if (entry.value("_id", "") == reference) type = entry.value("type", type);
    }
    // The counter rises only when the type matches, because && stops early. For spells, the fourth
    // makes the count 4 > 3 and is refused. Cards of other types are not limited.
    if (type == "Hero" && ++heroes > MaxHeroes) throw Refusal(422, "a deck holds one hero");
    if (type == "Spell" && ++spells > MaxSpells) throw Refusal(422, "a deck holds at most three spells");
    if (type == "Tower" && ++towers > MaxTowers) throw Refusal(422, "a deck holds at most four towers");
  }
}
}  // namespace

Answer Game::NewDeck(Call& call) {
  RequireSelf(call, call.Param("userId"));
  const std::string active = call.Param("activeDeck");
  if (active != "true" && active != "false") throw Refusal(400, "activeDeck must be true or false");
  const auto ids = SplitIds(call.Param("referenceCardIds"), ",");
  CheckDeckCards(store_, seed_.Cards, call.UserId, ids);
  // Counted before the new deck is stored: with two decks a third is accepted, with three the
  // request is refused.
  if (store_.List("deck", call.UserId).size() >= MaxDecks) throw Refusal(422, "a player keeps at most three decks");
  if (active == "true") {
    // Switches off the player's other decks so that the new one is the only active deck. A deck
    // created inactive leaves the others as they are.
    for (auto deck : store_.List("deck", call.UserId)) {
      deck["activeDeck"] = false;
      store_.Put("deck", deck["_id"], call.UserId, deck);
    }
  }
  // Despite its name, `referenceCardIds` holds ids of the player's own card records, the ones
  // CheckDeckCards looked up, not catalogue ids.
  const Json deck = {{"referenceCardIds", ids}, {"_id", NewId("d")}, {"name", call.Param("name")},
                     {"userId", call.UserId}, {"createdAt", Now()}, {"updatedAt", Now()}, {"activeDeck", active == "true"}};
  store_.Put("deck", deck["_id"], call.UserId, deck);
  return {200, deck};
}

// Replaces a deck's whole card list; the list is required even when only the name or the active
// state changes.
Answer Game::EditDeck(Call& call) {
  const Json body = call.Body();
  auto deck = store_.Get("deck", body::Text(body, "_id"));
  if (!deck || deck->value("userId", "") != call.UserId) throw Refusal(404, "deck not found");
  if (!body.contains("referenceCardIds") || !body["referenceCardIds"].is_array()) throw Refusal(400, "referenceCardIds is required");
  std::vector<std::string> ids;
  for (const auto& id : body["referenceCardIds"]) {
    if (!id.is_string()) throw Refusal(400, "card ids are texts");
    ids.push_back(id);
  }
  CheckDeckCards(store_, seed_.Cards, call.UserId, ids);
  // A missing `activeDeck` counts as false, so an edit that leaves it out also makes the deck
  // inactive.
  const bool active = body::Flag(body, "activeDeck", false);
  if (body.contains("name") && !body["name"].is_null() && !body["name"].is_string()) throw Refusal(400, "name must be a text");
  if (active) {
    // This loop also rewrites the stored copy of the deck being edited. The final Put of `deck`
    // has to come afterwards, or the edit would be left inactive.
    for (auto other : store_.List("deck", call.UserId)) {
      other["activeDeck"] = false;
      store_.Put("deck", other["_id"], call.UserId, other);
    }
  }
  (*deck)["referenceCardIds"] = ids;
  // A missing or null name keeps the old one.
  if (body.contains("name") && body["name"].is_string()) (*deck)["name"] = body["name"];
  (*deck)["activeDeck"] = active;
  (*deck)["updatedAt"] = Now();
  store_.Put("deck", (*deck)["_id"], call.UserId, *deck);
  return {200, *deck};
}

Answer Game::PreBattle(Call& call) {
  // The key joins user and match id, as PreBattleByUser wrote it, so a player reaches only their
  // own record.
  auto stored = store_.Get("prebattle", call.UserId + "/" + call.PathId(1));
  if (!stored) throw Refusal(404, "no pre-battle for this match");
  (*stored)["userData"] = RenderUser(call.UserId, call.Token);
  return {200, *stored};
}

Answer Game::PreBattleByUser(Call& call) {
  const std::string matchId = call.Param("matchId"), opponent = call.Param("id");
  if (matchId.empty()) throw Refusal(400, "matchId is required");
  const auto deckIds = SplitIds(call.Param("userDeck"), ", ");
  Json ownCards = Json::array();
  for (const auto& id : deckIds) {
    auto card = store_.Get("card", id);
    // Ids that are unknown or belong to someone else are left out silently; unlike deck editing,
    // this does not refuse the request.
    if (card && card->value("userId", "") == call.UserId) ownCards.push_back(*card);
  }
  const Json user = User(call.UserId);
  // The second player starts out as a bot would appear: no name, null trophies and medals, no
  // cards. An opponent id with no stored user keeps these values too.
  Json users = {{"user1", Settings(call.UserId).value("userName", "")}, {"user2", ""},
                {"user1Trophies", user.value("trophies", 0)}, {"user1Medals", user.value("medals", 0)},
                {"user2Trophies", nullptr}, {"user2Medals", nullptr}, {"user1Cards", ownCards}, {"user2Cards", Json::array()}};
  if (opponent != "bot") {
    if (auto other = store_.Get("user", opponent)) {
      users["user2"] = Settings(opponent).value("userName", "");
      users["user2Trophies"] = other->value("trophies", 0);
      users["user2Medals"] = other->value("medals", 0);
      for (const auto& deck : store_.List("deck", opponent)) {
        // Only the opponent's active deck is shown, and cards no longer in the store are skipped.
        if (!deck.value("activeDeck", false)) continue;
        for (const auto& id : deck["referenceCardIds"]) {
          if (auto card = store_.Get("card", id.get<std::string>())) users["user2Cards"].push_back(*card);
        }
      }
    }
  }
  Json answer = {{"userId", call.UserId}, {"usersData", users}, {"userData", nullptr}};
  // Stored while `userData` is still null, so the session token and account state are not saved
  // with the record; PreBattle fills them in fresh on each read.
  store_.Put("prebattle", call.UserId + "/" + matchId, call.UserId, answer);
  answer["userData"] = RenderUser(call.UserId, call.Token);
  return {200, answer};
}

namespace {
// The full set of star keys the client receives, both at match start and at the end, where
// FinishMatch overwrites those it decides.
Json Stars(bool value = false) {
  return {{"survivor", value}, {"unbreakable", value}, {"conqueror", value}, {"blitz", value},
          {"slayer", value},   {"challenger", value},  {"tutorial", value},  {"tutorialStars", value}};
}
}  // namespace

namespace {
// The members of a match-start report the backend reads back: another type is refused, so a
// stored match never breaks a later answer.
void CheckMatchReport(const Json& body) {
  // Called only for the refusal a wrong type raises; the values themselves are dropped.
  for (const char* key : {"trophiesBot", "stars", "trophies", "gold", "realStarsEarned", "medalsWins", "medalsBot"}) {
    body::Integer(body, key, 0);
  }
  for (const char* key : {"userId", "isBot", "win", "arena", "userDeck", "matchType", "matchTypeDetail", "eventId"}) {
    body::Text(body, key);
  }
  for (const char* key : {"rewardsWin", "rewardsLost", "userIds", "usersDecks", "eventRewards"}) {
    if (body.contains(key) && !body[key].is_null() && !body[key].is_array()) throw Refusal(400, std::string(key) + " must be a list");
  }
}

// The members of the match record, as the start report writes them.
constexpr const char* MatchKeys[] = {
    "_id", "id", "userIds", "userId", "usersDecks", "userDeck", "userIdWin", "matchType", "matchTypeDetail", "eventId",
    "startMatch", "endMatch", "arena", "amount", "userWinDeck", "userLostDeck", "rewardsWin", "rewardsLost",
    "createdAt", "updatedAt", "status", "idPhoton", "isBot", "trophiesBot", "win", "survivor", "unbreakable",
    "conqueror", "blitz", "slayer", "challenger", "stars", "trophies", "gold", "realStarsEarned", "medalsWins",
    "medalsBot", "tutorialStars", "eventRewards"};

// The members only the match end writes, as a new match has them.
const std::vector<std::pair<const char*, Json>>& MatchOutcome() {
  // Built once and shared by all requests. `rewardsWin` must start as a list because FinishMatch
  // appends the won chest to it.
  static const std::vector<std::pair<const char*, Json>> outcome = {
      {"userIdWin", nullptr}, {"win", nullptr}, {"rewardsWin", Json::array()},
      {"rewardsLost", Json::array()}, {"eventRewards", nullptr}, {"survivor", false}, {"unbreakable", false},
      {"conqueror", false}, {"blitz", false}, {"slayer", false}, {"challenger", false}, {"tutorialStars", false},
      {"stars", 0}, {"trophies", 0}, {"gold", 0}, {"realStarsEarned", 0}, {"medalsWins", 0}};
  return outcome;
}
}  // namespace

Answer Game::StartMatch(Call& call) {
  const Json body = call.Body();
  CheckMatchReport(body);
  RequireSelf(call, body::Text(body, "userId"));
  const std::string photon = body.contains("idPhoton") && body["idPhoton"].is_string() ? body["idPhoton"].get<std::string>() : "";
  if (photon.empty()) throw Refusal(400, "idPhoton is required");
  // Prefixing the user id keeps two players in the same Photon room from sharing a record.
  // FinishMatch rebuilds the same key.
  const std::string matchId = call.UserId + ":" + photon;
  // Only the members of a match record are kept, and the outcome is the backend's to write.
  Json match = Json::object();
  for (const char* key : MatchKeys) {
    if (body.contains(key)) match[key] = body[key];
  }
  // Must follow the copy above so that it overrides the report: a body with "trophies": 999 is
  // stored with 0.
  for (const auto& [key, initial] : MatchOutcome()) match[key] = initial;
  match["_id"] = matchId;
  // The second id is "bot" only when `isBot` is the text "true"; otherwise it stays empty, as the
  // opponent is not recorded here.
  match["userIds"] = Json::array({call.UserId, body::Text(body, "isBot") == "true" ? "bot" : ""});
  match["startMatch"] = Now();
  match["status"] = "started";
  match["createdAt"] = match["updatedAt"] = Now();
  store_.Put("match", matchId, call.UserId, match);
  return {200, {{"match", match}, {"stars", 0}, {"user", RenderUser(call.UserId, call.Token)}, {"token", call.Token},
                {"trophies", 0}, {"gold", 0}, {"medalsWins", 0}, {"settings", Settings(call.UserId)},
                {"starsResult", Stars()}, {"userActions", Actions(call.UserId)}}};
}

// Ends a started match: computes the rewards from the reported win and flags, applies them to
// local copies of user and actions, then stores everything and answers with the new state.
Answer Game::FinishMatch(Call& call) {
  const Json body = call.Body();
  RequireSelf(call, body::Text(body, "userId"));
  const std::string photon = body.contains("idPhoton") && body["idPhoton"].is_string() ? body["idPhoton"].get<std::string>() : "";
  auto match = store_.Get("match", call.UserId + ":" + photon);
  if (!match) throw Refusal(404, "match not found");
  // Keeps a repeated report from paying out the same match twice.
  if (match->value("status", "") == "finished") throw Refusal(422, "match already finished");
  const std::string winText = body::Text(body, "win");
  if (winText != "true" && winText != "false") throw Refusal(400, "win must be true or false");
  const bool win = winText == "true", tutorial = body::Flag(body, "tutorialStars", false);

  Json user = User(call.UserId);
  Json actions = Actions(call.UserId);
  Json starsResult = Stars();
  int stars = 0;
  for (const char* flag : {"survivor", "unbreakable", "conqueror", "blitz", "slayer", "challenger"}) {
    // Each flag is worth one star, so a match gives at most six. A loss or a tutorial match gives
    // none, whatever the body claims.
    const bool earned = win && !tutorial && body::Flag(body, flag, false);
    starsResult[flag] = earned;
    stars += earned ? 1 : 0;
  }
  starsResult["tutorialStars"] = win && tutorial;
  // A loss takes 15 trophies, but no more than the player has: 40 becomes 25, while 8 loses 8 and
  // ends at 0. Tutorial matches leave trophies alone, though they still pay gold and experience.
  const int trophies = tutorial ? 0 : win ? 30 : -std::min(15, user.value("trophies", 0));
  const int gold = win ? 20 : 5;
  user["trophies"] = user.value("trophies", 0) + trophies;
  user["gold"] = user.value("gold", 0) + gold;
  user["stars"] = user.value("stars", 0) + stars;
  user[win ? "winGames" : "lostGames"] = user.value(win ? "winGames" : "lostGames", 0) + 1;
  user[win ? "currentArenaWins" : "currentArenaLost"] = user.value(win ? "currentArenaWins" : "currentArenaLost", 0) + 1;
  // The bravery chest counts the wins inside its window, up to the matches it needs.
  if (win && BraveryOpen(user)) {
    int count = user.value("matchesToBraveryChest", 0) + 1;
    const Json* bravery = nullptr;
    // CycleOf is asked only when the table has a cycle for the player's arena or a default one;
    // without either, the count goes on uncapped.
    if (seed_.ChestCycles.contains(user.value("currentArena", "")) || seed_.ChestCycles.contains("default")) {
      bravery = seed_.ChestReward(CycleOf(user).value("bravery", ""));
    }
    if (bravery != nullptr) {
      count = std::min(count, std::max(0, bravery->value("matchesRequiered", 0)));
    }
    // The cap never lowers a stored count. With 3 matches needed, 2 becomes 3, while a stored 5
    // gives min(6, 3) = 3 and stays 5.
    user["matchesToBraveryChest"] = std::max(count, user.value("matchesToBraveryChest", 0));
  }
  user["playerXP"] = user.value("playerXP", 0) + (win ? 20 : 10);
  const int total = user.value("winGames", 0) + user.value("lostGames", 0);
  // Integer percentage, rounded down: 2 wins in 3 games give 66.
  user["winRate"] = total == 0 ? 0 : 100 * user.value("winGames", 0) / total;
  RefreshLevel(user);
  // Runs after the trophies change and after the bravery count, which therefore uses the arena the
  // player was in before this result.
  FollowTrophies(user);
  if (const Json& missions = body::Object(body, "missions"); !missions.empty()) {
    CountMission(actions, "TowersBuilt", body::Integer(body::Object(missions, "towers"), "buildCount", 0));
    CountMission(actions, "SpellsCast", body::Integer(body::Object(missions, "spells"), "castCount", 0));
    if (missions.contains("creeps") && !missions["creeps"].is_null()) {
      const int killed = body::Integer(body::Object(missions, "creeps"), "deathCount", 0);
      CountMission(actions, "CreepsKilled", killed);
      user["totalCreepsKilled"] = user.value("totalCreepsKilled", 0) + killed;
    }
  }
  // Counted for every finished match, even when the report has no `missions`.
  CountMission(actions, "MatchesPlayed", 1);
  if (win) CountMission(actions, "MatchesWon", 1);

  (*match)["status"] = "finished";
  (*match)["endMatch"] = Now();
  (*match)["win"] = winText;
  (*match)["userIdWin"] = win ? call.UserId : "";
  (*match)["stars"] = stars;
  (*match)["trophies"] = trophies;
  (*match)["gold"] = gold;
  (*match)["medalsWins"] = 0;
  if (win && !seed_.WinChest.empty()) {
    // The win chest is attached to the match record; a chest id without an entry in the seed
    // simply gives no chest.
    if (const Json* content = seed_.ChestReward(seed_.WinChest)) (*match)["rewardsWin"].push_back(ChestInstance(call.UserId, *content, "match"));
  }
  // By now every body member that could refuse the request has been read, so a malformed
  // `missions` can't leave the match finished but unpaid.
  store_.Put("match", (*match)["_id"], call.UserId, *match);
  store_.Put("actions", call.UserId, call.UserId, actions);
  SaveUser(user);
  return {200, {{"match", *match}, {"stars", stars}, {"user", RenderUser(call.UserId, call.Token)}, {"token", call.Token},
                {"trophies", trophies}, {"gold", gold}, {"medalsWins", 0}, {"settings", Settings(call.UserId)},
                {"starsResult", starsResult}, {"userActions", actions}}};
}

}  // namespace services

// What a deck may hold, as a client that sends decks no deck builder would: each refusal leaves the
// player's decks as they were.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "services/backend/Game.h"
#include "tests/services/backend/BackendFixture.h"

namespace backend_tests {
namespace {

using services::Json;

class BackendDeckRulesTest : public BackendTest {
 protected:
  // A card record of `catalogueId` for the player, written beside the ones the backend made.
  void GiveExtraCard(const Player& player, const std::string& cardId, const std::string& catalogueId, const std::string& type) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.Path.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    const Json card = {{"_id", cardId}, {"userId", player.UserId}, {"referenceCardId", catalogueId}, {"type", type},
                       {"level", 1},    {"amount", 0},             {"rarity", 0}};
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO docs (kind, id, user_id, data) VALUES ('card', ?, ?, ?)", -1, &statement, nullptr),
              SQLITE_OK);
    const std::string data = card.dump();
    sqlite3_bind_text(statement, 1, cardId.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, player.UserId.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 3, data.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }

  static std::string Join(const std::vector<std::string>& ids) {
    std::string text;
    for (const auto& id : ids) text += (text.empty() ? "" : ",") + id;
    return text;
  }

  web::HttpResponse NewDeck(const Player& player, const std::vector<std::string>& ids) {
    return Send("POST", "user-decks/new", "userId=" + player.UserId + "&activeDeck=false&name=x&referenceCardIds=" + Join(ids),
                player.Token, "application/x-www-form-urlencoded");
  }
  web::HttpResponse EditDeck(const Player& player, const std::vector<std::string>& ids) {
    const Json body = {{"_id", *player.Login.userDecks->front()._id}, {"referenceCardIds", ids}, {"activeDeck", true}};
    return Send("PUT", "user-decks/edit", body.dump(), player.Token);
  }
  Json Decks(const Player& player) {
    const auto answer = Send("GET", "user-decks/user/" + player.UserId + "/", std::nullopt, player.Token);
    return Json::parse(answer.Body.value_or("{}"))["userDecks"];
  }
};

TEST_F(BackendDeckRulesTest, DecksBeyondTheLimitsAreRefused) {
  const Player p = SignUp("deck-player");
  const Player other = SignUp("deck-other");
  // The starter cards by catalogue id: one hero, three spells, four towers.
  std::map<std::string, std::string> card;
  for (const auto& record : *p.Login.cards) card[*record.referenceCardId] = *record._id;
  ASSERT_EQ(card.size(), 8u);
  GiveExtraCard(p, "extra-hero", "card-knight", "Hero");
  GiveExtraCard(p, "extra-spell", "card-goblin-raid", "Spell");
  GiveExtraCard(p, "extra-tower", "card-archer", "Tower");
  const std::string hero = card["card-knight"];
  const std::vector<std::string> spells = {card["card-fireball"], card["card-reinforcements"], card["card-hex"]};
  const std::vector<std::string> towers = {card["card-archer"], card["card-barrack"], card["card-mortar"], card["card-wizard"]};
  const std::string othersCard = *other.Login.cards->front()._id;
  const auto with = [&](std::vector<std::string> ids) {
    std::vector<std::string> deck = {hero};
    deck.insert(deck.end(), spells.begin(), spells.end());
    deck.insert(deck.end(), towers.begin(), towers.end());
    deck.insert(deck.end(), ids.begin(), ids.end());
    return deck;
  };
  const Json before = Decks(p);

  struct Case {
    const char* why;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases = {
      {"another player's card", {hero, othersCard}},
      {"a card id that names no card", {hero, "no-such-card"}},
      {"a second hero", with({"extra-hero"})},
      {"a fourth spell", with({"extra-spell"})},
      {"a fifth tower", with({"extra-tower"})},
      {"a repeated id", {hero, towers[0], towers[0]}},
      {"a repeated hero", {hero, hero}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NewDeck(p, c.ids).StatusCode, 422) << "new deck: " << c.why;
    EXPECT_EQ(EditDeck(p, c.ids).StatusCode, 422) << "edit: " << c.why;
  }
  EXPECT_EQ(Decks(p), before) << "no refused deck was stored";

  // A full deck with another hero record is a valid edit, and it is stored.
  const auto edited = EditDeck(p, with({}));
  ASSERT_EQ(edited.StatusCode, 200);
  EXPECT_EQ(Decks(p).at(0)["referenceCardIds"], Json(with({})));

  // Three decks at most.
  EXPECT_EQ(NewDeck(p, {hero, towers[0]}).StatusCode, 200);
  EXPECT_EQ(NewDeck(p, {"extra-hero", towers[1]}).StatusCode, 200);
  EXPECT_EQ(NewDeck(p, {hero}).StatusCode, 422) << "a fourth deck";
  EXPECT_EQ(Decks(p).size(), 3u);
  EXPECT_EQ(Decks(other).size(), 1u) << "the other player's decks are untouched";
}

}  // namespace
}  // namespace backend_tests

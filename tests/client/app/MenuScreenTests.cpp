#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/SaveGameManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Engine.h"
#include "services/rooms/RoomServer.h"
#include "services/backend/Game.h"
#include "tests/client/app/LoopbackClientFixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* FirstStart = R"([
  {"step": "wait", "path": "StartScene/PopUps/UserAccessView/Guest", "frames": 1800},
  {"step": "tap", "path": "StartScene/PopUps/UserAccessView/Guest"},
  {"step": "wait", "path": "StartScene/PopUps/TermsAndConditionsView/Accept", "frames": 1800},
  {"step": "tap", "path": "StartScene/PopUps/TermsAndConditionsView/Accept"},
  {"step": "wait", "path": "MatchLoadingScene/View/MatchLoadingView/Content/Local/Name", "frames": 1800}
])";

// The home screen as a player with the tutorial behind them meets it: the loopback backend, the
// identity service and the room service in this process, the client run from its scripts.
class MenuScreenTests : public testsupport::LoopbackClientTest {
 protected:
  void SetUp() override {
    LoopbackClientTest::SetUp();
    rooms::ServerOptions options;
    roomServer = std::make_unique<rooms::RoomServer>(options);
    roomsPort = roomServer->StartThread(0);
    ASSERT_GT(roomsPort, 0);
    ASSERT_EQ(client::RunClient(Options("first", FirstStart)).exitStatus, 0);
    FinishTutorial();
  }
  void TearDown() override {
    roomServer.reset();
    LoopbackClientTest::TearDown();
  }

  client::ClientOptions MenuOptions(const std::string& run, const std::string& script, const std::string& screens = "menu") {
    auto options = Options(run, script, fs::path(BATTLE_TEST_OUTPUT_DIR) / "screens" / screens);
    options.rooms = "127.0.0.1:" + std::to_string(roomsPort);
    return options;
  }
  // The report's failed steps, one per line; empty when every step passed.
  std::string FailedSteps(const std::string& run) {
    std::string failed;
    std::ifstream in(folder / (run + "-report.json"));
    const json report = json::parse(in, nullptr, false);
    if (report.is_discarded()) return "no report";
    for (const auto& step : report.value("steps", json::array())) {
      if (step.value("result", "") != "ok") failed += step.dump() + "\n";
    }
    return failed;
  }

  // The backend's records of this player, kind by kind.
  std::vector<json> Stored(const std::string& kind) {
    std::vector<json> docs;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((folder / "backend.sqlite").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      ADD_FAILURE() << "backend store unreadable";
      return docs;
    }
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT data FROM docs WHERE kind = ?1 AND user_id = ?2 ORDER BY id", -1, &rows, nullptr) == SQLITE_OK) {
      const std::string user = UserId();
      sqlite3_bind_text(rows, 1, kind.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(rows, 2, user.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(rows) == SQLITE_ROW) docs.push_back(json::parse(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))));
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return docs;
  }
  // The player's card record of a catalogue card.
  json CardOf(const std::string& referenceCardId) {
    for (const auto& card : Stored("card")) {
      if (card.value("referenceCardId", "") == referenceCardId) return card;
    }
    ADD_FAILURE() << "no card " << referenceCardId;
    return json::object();
  }
  json ActiveDeck() {
    for (const auto& deck : Stored("deck")) {
      if (deck.value("activeDeck", false)) return deck;
    }
    ADD_FAILURE() << "no active deck";
    return json::object();
  }
  // Replaces the active deck's cards through the backend's web API.
  void EditActiveDeck(const std::vector<std::string>& ids) {
    json deck = ActiveDeck();
    httplib::Client http("127.0.0.1", port);
    const json body = {{"_id", deck["_id"]}, {"referenceCardIds", ids}, {"activeDeck", true}};
    const auto answer = http.Put("/user-decks/edit", {{"authorization", Token()}}, body.dump(), "application/json");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
  }
  // The player's save game as the client keeps it in its data folder.
  void SaveAutofill(bool value) {
    engine::ManualClock clock;
    engine::Engine engine(clock);
    engine.GetDevice().persistentDataPath = (folder / "data").string();
    backend::SaveGameManager::SaveAutofillDeck(value);
  }

  std::unique_ptr<rooms::RoomServer> roomServer;
  int roomsPort = 0;
};

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// client/scripts/home.json: the home screen, each footer tab by tap and by swipe, the search and
// its cancel, then a battle: the training arena's bot match, its result screen and home again.
TEST_F(MenuScreenTests, TheHomeScriptWalksTheTabsSearchesCancelsAndPlaysABotMatchWithTheActiveDeck) {
  const auto result = client::RunClient(MenuOptions("home", ReadFile(fs::path(BATTLE_CLIENT_SCRIPTS_DIR) / "home.json")));
  ASSERT_EQ(result.exitStatus, 0) << FailedSteps("home");
  EXPECT_EQ(result.matchScene, "sample") << "the training arena's stage";
  EXPECT_EQ(result.lastScene, "MainScene");
  const fs::path shots = fs::path(BATTLE_TEST_OUTPUT_DIR) / "screens" / "menu";
  for (const char* shot : {"home", "tap-cards", "tap-events", "tap-shop", "tap-clans", "tap-battle", "swipe-shop", "swipe-clans",
                           "swipe-battle", "swipe-cards", "swipe-events", "searching", "cancelled", "result-screen", "home-again"}) {
    EXPECT_TRUE(fs::exists(shots / (std::string(shot) + ".png"))) << shot;
  }
  // One match was played, with the deck the backend holds as active.
  const auto matches = Stored("match");
  ASSERT_EQ(matches.size(), 1u) << "the cancelled search started none";
  const json active = ActiveDeck();
  // The match record lists its deck's card ids joined by ", ".
  std::string shown;
  for (const auto& id : active["referenceCardIds"]) shown += (shown.empty() ? "" : ", ") + id.get<std::string>();
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(matches[0].value("userDeck", ""), shown) << matches[0].dump();
}

// With autofill off, a deck short of a card is refused with the message banner and the screen
// stays as it was: no search, no match.
TEST_F(MenuScreenTests, AShortDeckWithoutAutofillShowsTheIncompleteDeckMessageAndStartsNothing) {
  auto ids = ActiveDeck()["referenceCardIds"].get<std::vector<std::string>>();
  ASSERT_GT(ids.size(), 1u);
  ids.pop_back();
  EditActiveDeck(ids);
  SaveAutofill(false);
  const auto result = client::RunClient(MenuOptions("short-deck", R"([
    {"step": "wait", "path": "StartScene/PopUps/UserAccessView/Guest", "frames": 1800},
    {"step": "tap", "path": "StartScene/PopUps/UserAccessView/Guest"},
    {"step": "wait", "path": "MainScene/Menu/Views/Home/Battle", "frames": 3600},
    {"step": "frames", "frames": 90},
    {"step": "tap", "path": "MainScene/Menu/Views/Home/Battle"},
    {"step": "frames", "frames": 30},
    {"step": "expectText", "path": "MainScene/Toast/Text", "text": "Your deck is incomplete"},
    {"step": "screenshot", "file": "short-deck"},
    {"step": "frames", "frames": 240},
    {"step": "expectText", "path": "MainScene/Menu/Views/Home/Battle/Label", "text": "Battle"}
  ])"));
  ASSERT_EQ(result.exitStatus, 0) << FailedSteps("short-deck");
  EXPECT_EQ(result.matchScene, "") << "no match was asked for";
  EXPECT_TRUE(Stored("match").empty());
}

// client/scripts/deck.json: the cards tab's deck builder. It takes the archer out of the first
// deck and puts it back, switches to the second slot and builds a deck there, opens the archer's
// card information and levels it up. The backend then holds what the screens showed.
TEST_F(MenuScreenTests, TheDeckScriptEditsTheDecksAndLevelsACardAsTheBackendRecordsIt) {
  const json firstDeck = ActiveDeck();
  const json archer = CardOf("card-archer");
  ASSERT_EQ(archer.value("level", 0), 1);
  ASSERT_EQ(archer.value("amount", 0), 1);
  const auto result = client::RunClient(MenuOptions("deck", ReadFile(fs::path(BATTLE_CLIENT_SCRIPTS_DIR) / "deck.json"), "deck"));
  ASSERT_EQ(result.exitStatus, 0) << FailedSteps("deck");
  const fs::path shots = fs::path(BATTLE_TEST_OUTPUT_DIR) / "screens" / "deck";
  for (const char* shot : {"deck", "selected", "unequipped", "equipped", "slot-2", "slot-2-equipped", "card-info", "level-up",
                           "level-up-done", "levelled", "home"}) {
    EXPECT_TRUE(fs::exists(shots / (std::string(shot) + ".png"))) << shot;
  }

  // The first deck keeps its cards (the archer went out and back in); the second slot's new deck
  // holds the knight and the archer and is the active one.
  const auto decks = Stored("deck");
  ASSERT_EQ(decks.size(), 2u);
  const auto ids = [](const json& deck) {
    auto list = deck["referenceCardIds"].get<std::vector<std::string>>();
    std::sort(list.begin(), list.end());
    return list;
  };
  const json* first = nullptr;
  const json* second = nullptr;
  for (const auto& deck : decks) (deck["_id"] == firstDeck["_id"] ? first : second) = &deck;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ids(*first), ids(firstDeck));
  EXPECT_FALSE(first->value("activeDeck", true));
  auto expected = std::vector<std::string>{CardOf("card-knight")["_id"].get<std::string>(), archer["_id"].get<std::string>()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids(*second), expected);
  EXPECT_TRUE(second->value("activeDeck", false));

  // The level-up: the screen read "Level 2", "0/4" copies and 180 gold (the script's checks).
  const json levelled = CardOf("card-archer");
  EXPECT_EQ(levelled.value("level", 0), 2);
  EXPECT_EQ(levelled.value("amount", -1), 0);
  const auto users = Stored("user");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].value("gold", 0), 180);
  EXPECT_EQ(users[0].value("playerXP", 0), 20) << "a common card's level 2";
}

// client/scripts/chests.json, then chests-paid.json, on a backend with seeded draws and its clock
// set: the free gift; the cycle's first chest claimed with the player's three stars; the cycle
// then locked, its gem offer short of gems; the bravery chest before its window. Then, with
// gems and the bravery matches, the paid unlock and the bravery chest inside its window.
TEST_F(MenuScreenTests, TheChestScriptsOpenTheGiftTheCycleChestTheGemUnlockAndTheBraveryChestAsTheBackendRecordsThem) {
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  server->SetClock(now);
  server->SeedDraws(57);
  const std::string user = UserId();
  ASSERT_TRUE(server->SetUserMember(user, "stars", 3));
  ASSERT_TRUE(server->SetUserMember(user, "gems", 0));
  ASSERT_TRUE(server->SetUserMember(user, "braveryOpenTime", services::TimeText((now + 3600) * 1000)));
  const json before = Stored("user").at(0);

  const auto first = client::RunClient(MenuOptions("chests", ReadFile(fs::path(BATTLE_CLIENT_SCRIPTS_DIR) / "chests.json"), "chests"));
  ASSERT_EQ(first.exitStatus, 0) << FailedSteps("chests");
  const fs::path shots = fs::path(BATTLE_TEST_OUTPUT_DIR) / "screens" / "chests";
  for (const char* shot : {"home", "gift-chest", "gift-summary", "gift-closed", "cycle-info", "cycle-chest", "cycle-summary", "cycle-locked",
                           "unlock-offer", "unlock-short", "bravery-waiting", "home-after"}) {
    EXPECT_TRUE(fs::exists(shots / (std::string(shot) + ".png"))) << shot;
  }
  const json after = Stored("user").at(0);
  EXPECT_EQ(after.value("stars", -1), 0) << "the cycle's chest took its three stars";
  EXPECT_EQ(after.value("gems", -1), 0) << "the unlock short of gems charged nothing";
  EXPECT_GT(after.value("gold", 0), before.value("gold", 0)) << "both chests gave gold";
  const auto locked = services::ParseTime(after.value("nextChestWaiting", ""));
  ASSERT_TRUE(locked);
  EXPECT_GT(*locked, now * 1000) << "the cycle waits for its next chest";
  int gifts = 0;
  for (const auto& chest : Stored("chest")) {
    if (chest.value("subType", "") == "Special") {
      ++gifts;
      EXPECT_FALSE(chest.value("opened", "").empty()) << chest.dump();
    }
  }
  EXPECT_EQ(gifts, 1) << "one free gift, opened";

  // The header shows what the backend holds when the menu opens again.
  ASSERT_TRUE(server->SetUserMember(user, "gems", 500));
  ASSERT_TRUE(server->SetUserMember(user, "braveryOpenTime", services::TimeText((now - 60) * 1000)));
  ASSERT_TRUE(server->SetUserMember(user, "matchesToBraveryChest", 3));
  std::string paid = ReadFile(fs::path(BATTLE_CLIENT_SCRIPTS_DIR) / "chests-paid.json");
  const json gold = {{"step", "expectText"}, {"path", "MainScene/Menu/Header/Strip/Gold/Text"}, {"text", std::to_string(after.value("gold", 0))}};
  const json gems = {{"step", "expectText"}, {"path", "MainScene/Menu/Header/Strip/Gems/Text"}, {"text", "500"}};
  json steps = json::parse(paid);
  steps.insert(steps.begin() + 4, gold);
  steps.insert(steps.begin() + 5, gems);
  const auto second = client::RunClient(MenuOptions("chests-paid", steps.dump(1), "chests"));
  ASSERT_EQ(second.exitStatus, 0) << FailedSteps("chests-paid");
  for (const char* shot : {"paid-home", "unlock-chest", "unlock-summary", "unlock-closed", "bravery-info", "bravery-chest", "bravery-summary",
                           "bravery-closed"}) {
    EXPECT_TRUE(fs::exists(shots / (std::string(shot) + ".png"))) << shot;
  }
  const json paidUser = Stored("user").at(0);
  // The unlock charged the formula's full price: the backend's clock has not moved since the lock.
  EXPECT_EQ(paidUser.value("gems", 0), 500 - 30) << paidUser.dump();
  EXPECT_EQ(paidUser.value("matchesToBraveryChest", -1), 0) << "the bravery chest was opened";
  EXPECT_GT(paidUser.value("gold", 0), after.value("gold", 0));
}

TEST_F(MenuScreenTests, TheRoadsScriptClaimsAnXpPrizeATrophyCardChoiceAndATrophyChestAsTheBackendRecordsThem) {
  server->SeedDraws(58);
  const std::string user = UserId();
  // Past the forest's minimum and the second experience step: the current arena and the level follow.
  ASSERT_TRUE(server->SetPlayerProgress(user, 450, 60));
  const json before = Stored("user").at(0);
  const std::vector<json> cardsBefore = Stored("card");
  ASSERT_EQ(before.value("currentArena", ""), "arena-2") << before.dump();
  ASSERT_EQ(before.value("playerLevel", 0), 2) << before.dump();

  const auto run = client::RunClient(MenuOptions("roads", ReadFile(fs::path(BATTLE_CLIENT_SCRIPTS_DIR) / "roads.json"), "roads"));
  ASSERT_EQ(run.exitStatus, 0) << FailedSteps("roads");
  const fs::path shots = fs::path(BATTLE_TEST_OUTPUT_DIR) / "screens" / "roads";
  for (const char* shot : {"home", "xp-road", "xp-prize", "xp-prize-claimed", "xp-road-claimed", "home-after", "trophy-road", "trophy-card-choice",
                           "trophy-card-picked", "trophy-chest", "trophy-chest-summary", "trophy-arena-info", "home-end"}) EXPECT_TRUE(fs::exists(shots / (std::string(shot) + ".png"))) << shot;

  const json after = Stored("user").at(0);
  EXPECT_EQ(after.value("gems", 0), before.value("gems", 0) + 10) << "the first level's gems";
  const json actions = Stored("actions").at(0);
  const auto has = [](const json& list, const std::string& id) {
    return std::find(list.begin(), list.end(), json(id)) != list.end();
  };
  EXPECT_TRUE(has(actions.value("playerXpRewardsClaimed", json::array()), "xp-reward-1")) << actions.dump();
  const json trophyClaims = actions.value("trophyRoadRewardsClaimed", json::array());
  EXPECT_TRUE(has(trophyClaims, "trophy-reward-2")) << "the card choice: " << actions.dump();
  EXPECT_TRUE(has(trophyClaims, "trophy-reward-3")) << "the chest: " << actions.dump();
  EXPECT_FALSE(has(trophyClaims, "trophy-reward-4")) << "500 trophies are not reached";
  // The right card is the first option's: two archer copies (the chest may add more).
  const auto copies = [&](const std::vector<json>& cards, const std::string& reference) {
    int amount = 0;
    for (const auto& card : cards) {
      if (card.value("referenceCardId", "") == reference) amount += card.value("amount", 0);
    }
    return amount;
  };
  EXPECT_GE(copies(Stored("card"), "card-archer"), copies(cardsBefore, "card-archer") + 2);
  EXPECT_GT(after.value("gold", 0), before.value("gold", 0)) << "the silver chest gave gold";
}

}  // namespace

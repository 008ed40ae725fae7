// Clients that break the rules, as an attacker would: each row leaves the backend serving a
// well-behaved client, and no hostile request is answered with an internal error.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "client/backend/RoutesUrl.h"
#include "services/backend/Game.h"
#include "tests/services/backend/BackendFixture.h"
#include "tests/services/backend/BackendProcess.h"
#include "tests/services/backend/RawClient.h"

extern char** environ;

namespace backend_tests {
namespace {

using namespace backend;
using services::Json;
using std::chrono::milliseconds;
using R = RoutesUrl;

constexpr milliseconds ServedWithin{1500};

class BackendHostileTest : public BackendTest {
 protected:
  void Configure(services::BackendOptions& options) override {
    // Short enough that a head that never ends is cut within the test.
    options.Connections.RequestTime = milliseconds(2500);
  }
  void SetUp() override {
    BackendTest::SetUp();
    bystander = SignUp("bystander");
  }
  // Whatever a test attacked with, a well-behaved client is still served.
  void TearDown() override {
    ExpectServed(bystander, "after the attacks");
    BackendTest::TearDown();
  }

  // A well-behaved client's cheap authenticated read, answered within the bound.
  void ExpectServed(const Player& player, const char* during) {
    const auto start = std::chrono::steady_clock::now();
    const auto answer = Await(provider.GetAdminSettings(R::ADMIN_SETTINGS_GET, player.Token));
    const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(answer.status, ResultType::Success) << during << ": " << answer.error.response;
    EXPECT_LT(took.count(), ServedWithin.count()) << during;
  }

  // A request's head as a client writes it.
  static std::string Head(const std::string& method, const std::string& path, const std::string& token,
                          std::size_t length, const std::string& contentType = "application/json") {
    std::string head = method + " /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.empty()) head += "Authorization: " + token + "\r\n";
    if (length > 0) head += "Content-Type: " + contentType + "\r\nContent-Length: " + std::to_string(length) + "\r\n";
    return head + "\r\n";
  }

  Json Body(const web::HttpResponse& answer) { return Json::parse(answer.Body.value_or("null"), nullptr, false); }

  Player bystander;
};

// Each row starts its attackers, lets a well-behaved client be served while they hold, then
// checks what the attackers were answered.
struct AttackRow {
  const char* name;
  std::function<void(BackendHostileTest&, int port, const std::string& token, const std::function<void()>& served)> run;
};

TEST_F(BackendHostileTest, EachAttackLeavesAWellBehavedClientServed) {
  const Player attacker = SignUp("attacker");
  const Player player = SignUp("player");
  const AttackRow rows[] = {
      {"a settings edit nested 20,000 deep is refused before anything copies it",
       [](BackendHostileTest&, int port, const std::string& token, const std::function<void()>& served) {
         const std::string deep = std::string(20000, '[') + std::string(20000, ']');
         const std::string body = R"({"firstRun": )" + deep + "}";
         RawClient client(port);
         ASSERT_TRUE(client.Send(Head("PUT", "settings/edit", token, body.size()) + body));
         EXPECT_EQ(client.ReadStatus(), 400);
         served();
       }},
      {"a 2 MB body is refused unread, with or without a session",
       [](BackendHostileTest&, int port, const std::string& token, const std::function<void()>& served) {
         for (const std::string& session : {token, std::string()}) {
           RawClient client(port);
           // Only the head goes out: the refusal comes before any byte of the body.
           ASSERT_TRUE(client.Send(Head("PUT", "settings/edit", session, 2 * 1024 * 1024)));
           EXPECT_EQ(client.ReadStatus(), 413) << (session.empty() ? "without a session" : "with a session");
           EXPECT_TRUE(client.ClosedWithin(milliseconds(1000)));
         }
         served();
       }},
      {"20 trickling and 32 idle keep-alive clients at once",
       [](BackendHostileTest&, int port, const std::string&, const std::function<void()>& served) {
         std::vector<std::unique_ptr<RawClient>> idle, trickling;
         for (int i = 0; i < 32; ++i) {
           idle.push_back(std::make_unique<RawClient>(port));
           ASSERT_TRUE(idle.back()->Send(Head("GET", "healthy", "", 0)));
           ASSERT_EQ(idle.back()->ReadStatus(), 200);
         }
         for (int i = 0; i < 20; ++i) {
           trickling.push_back(std::make_unique<RawClient>(port));
           ASSERT_TRUE(trickling.back()->Send("GET /healthy HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
         }
         std::atomic<bool> done{false};
         std::thread trickle([&] {
           for (int line = 0; !done; ++line) {
             for (auto& client : trickling) client->Send("X-Line-" + std::to_string(line) + ": 1\r\n");
             for (int i = 0; i < 20 && !done; ++i) std::this_thread::sleep_for(milliseconds(100));
           }
         });
         served();
         served();
         // A head that never ends is cut at the request's time limit.
         EXPECT_EQ(trickling.front()->ReadStatus(milliseconds(5000)), 408);
         done = true;
         trickle.join();
       }},
      {"100,000 headers",
       [](BackendHostileTest&, int port, const std::string&, const std::function<void()>& served) {
         RawClient client(port);
         std::string head = "GET /healthy HTTP/1.1\r\nHost: 127.0.0.1\r\n";
         for (int i = 0; i < 100000; ++i) head += "X-" + std::to_string(i) + ": 1\r\n";
         std::thread sender([&] { client.Send(head + "\r\n"); });
         EXPECT_EQ(client.ReadStatus(), 431);
         sender.join();
         served();
       }},
      {"a connection that sends nothing",
       [](BackendHostileTest&, int port, const std::string&, const std::function<void()>& served) {
         std::vector<std::unique_ptr<RawClient>> silent;
         for (int i = 0; i < 40; ++i) silent.push_back(std::make_unique<RawClient>(port));
         served();
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.run(*this, port, attacker.Token, [&] { ExpectServed(player, row.name); });
  }
}

// Every route of the web API as the client addresses it, with ids of the caller's.
struct RouteCase {
  const char* method;
  std::string path;
  bool session;
};

std::vector<RouteCase> EveryRoute(const std::string& userId) {
  return {
      {"POST", "users/new-user-guest", false},
      {"POST", "users/login-by-player-id", true},
      {"POST", "users/user-token", false},
      {"PUT", "users/set-player-id", true},
      {"POST", "users/compare-by-playerid", true},
      {"GET", "settings/user/" + userId, true},
      {"PUT", "settings/edit", true},
      {"GET", "admin-settings/", true},
      {"POST", "user-actions/user/", true},
      {"POST", "logic/rate-us", true},
      {"DELETE", "privacy-framework/coordinated-deletion-system", true},
      {"GET", "privacy-framework/user", true},
      {"POST", "privacy-framework/cancel-deletion", true},
      {"POST", "logic/disconnect-notify/", true},
      {"GET", "cards-references/", true},
      {"GET", "cards-rewards/", true},
      {"GET", "cards-rewards/card-reward/card-reward-archer", true},
      {"GET", "cards-requirements", true},
      {"GET", "card-requirement-config", true},
      {"GET", "logic/level-up-card/some-card/", true},
      {"GET", "user-decks/user/" + userId + "/", true},
      {"POST", "user-decks/new", true},
      {"PUT", "user-decks/edit", true},
      {"GET", "matches/pre-battle/some-match/", true},
      {"POST", "matches/pre-battle-by-user/", true},
      {"POST", "matches/new-or-update-game", true},
      {"POST", "matches/finish-game", true},
      {"POST", "logic/open-chest", true},
      {"POST", "logic/open-chest-purchase", true},
      {"POST", "logic/open-chests-stars", true},
      {"POST", "logic/open-chests-bravery", true},
      {"POST", "logic/unlock-chests-reward/", true},
      {"POST", "logic/form-chests-to-user", true},
      {"GET", "chests-rewards/chests-reward-by-arena", true},
      {"GET", "chests/ch/some-chest", true},
      {"GET", "chests-rewards/chests-reward/chest-silver", true},
      {"GET", "chests-rewards/", true},
      {"GET", "logic/trophy-road-ui", true},
      {"GET", "logic/trophies-rewards-claimed", true},
      {"GET", "logic/xp-road-ui", true},
      {"GET", "logic/xp-rewards-claimed", true},
      {"POST", "logic/claim-trophy-reward", true},
      {"POST", "logic/claim-xp-reward", true},
      {"GET", "logic/daily-missions-ui", true},
      {"POST", "logic/claim-mission-token", true},
      {"POST", "logic/claim-many-mission-token", true},
      {"POST", "logic/claim-mission-reward", true},
      {"POST", "logic/claim-many-mission-reward", true},
      {"GET", "logic/leaderboard-ui/" + userId, true},
      {"GET", "leaderboards-rewards/active/", true},
      {"POST", "leaderboards-rewards/claim", true},
      {"POST", "in-app-purchase/filtered-for-user/", true},
      {"POST", "in-app-purchase/reload", true},
      {"GET", "in-app-purchase/offer-gold", true},
      {"POST", "user-purchase/purchase-confirmation", true},
      {"GET", "logic/events-ui/" + userId, true},
      {"POST", "logic/events/event-summon/summon", true},
  };
}

TEST_F(BackendHostileTest, EveryRouteRefusesMissingOrForgedSessionsAndBigBodies) {
  const Player p = SignUp("player-r");
  for (const auto& route : EveryRoute(p.UserId)) {
    SCOPED_TRACE(std::string(route.method) + " /" + route.path);
    if (route.session) {
      for (const std::string& token : {std::string(), std::string("Bearer 00ff"), p.Token.substr(7), std::string("Bearer ")}) {
        EXPECT_EQ(Send(route.method, route.path, std::nullopt, token).StatusCode, 401) << "token '" << token.substr(0, 12) << "'";
      }
    }
    for (const std::string& token : {p.Token, std::string()}) {
      RawClient client(port);
      ASSERT_TRUE(client.Send(BackendHostileTest::Head(route.method, route.path, token, 2 * 1024 * 1024)));
      EXPECT_EQ(client.ReadStatus(), 413);
    }
    // Junk of every shape, as JSON and as a form: refused or answered, never an internal error.
    for (const char* junk : {"{", "[]", "null", "\"text\"", "{\"a\": [1, {\"b\": null}]}", "%zz=&&==", "\x01\xff\xfe"}) {
      for (const char* type : {"application/json", "application/x-www-form-urlencoded"}) {
        const auto answer = Send(route.method, route.path, std::string(junk), p.Token, type);
        EXPECT_GT(answer.StatusCode, 0);
        EXPECT_LT(answer.StatusCode, 500) << junk << " as " << type << ": " << answer.Body.value_or("");
      }
    }
  }
  std::vector<std::string> internalErrors;
  std::lock_guard lock(logMutex);
  for (const auto& line : log) {
    if (line.find(" 500") != std::string::npos) internalErrors.push_back(line);
  }
  EXPECT_TRUE(internalErrors.empty()) << internalErrors.front();
}

// The JSON routes with a body the route takes, and members to send with the wrong type.
struct JsonRoute {
  const char* method;
  const char* path;
  Json body;
  std::vector<const char*> members;
};

TEST_F(BackendHostileTest, WrongTypedMembersOfJsonBodiesAreRefused) {
  const Player p = SignUp("player-t");
  const std::string deckId = *p.Login.userDecks->front()._id;
  const std::string cardId = *p.Login.cards->front()._id;
  ASSERT_EQ(Send("POST", "matches/new-or-update-game", Json{{"userId", p.UserId}, {"idPhoton", "m1"}}.dump(), p.Token).StatusCode, 200);
  const std::vector<JsonRoute> routes = {
      {"PUT", "users/set-player-id",
       {{"playerIdOnDevice", "player-t"}, {"playerIdLinked", "g-1"}, {"keepDataFromLinked", "false"}, {"linked", "google"},
        {"unity-token", testidentity::Mint("g-1", "google")}},
       {"playerIdOnDevice", "playerIdLinked", "keepDataFromLinked", "linked", "unity-token"}},
      {"PUT", "settings/edit", {{"userId", p.UserId}, {"changeName", false}, {"firstRun", false}},
       {"userId", "changeName", "firstRun", "tutorialDeckCompleted", "lastDailyReload", "lastSpecialOfferLoaded1"}},
      {"POST", "logic/claim-many-mission-token", {{"missionIds", Json::array({"mission-login"})}}, {"missionIds"}},
      {"POST", "logic/claim-many-mission-reward", {{"missionRoadType", "Daily"}, {"rewardIds", Json::array()}},
       {"missionRoadType", "rewardIds"}},
      {"PUT", "user-decks/edit", {{"_id", deckId}, {"referenceCardIds", Json::array({cardId})}, {"activeDeck", true}, {"name", "D"}},
       {"_id", "referenceCardIds", "activeDeck", "name"}},
      {"POST", "matches/new-or-update-game", {{"userId", p.UserId}, {"idPhoton", "m2"}, {"isBot", "true"}, {"trophies", 0}},
       {"userId", "idPhoton", "isBot", "trophies", "rewardsWin", "trophiesBot"}},
      {"POST", "matches/finish-game",
       {{"userId", p.UserId}, {"idPhoton", "m1"}, {"win", "true"}, {"survivor", true},
        {"missions", {{"towers", {{"buildCount", 1}}}, {"creeps", {{"deathCount", 2}}}}}},
       {"userId", "win", "survivor", "tutorialStars", "missions"}},
  };
  const Json wrong[] = {5, -1, 1.5, "x", true, Json::array(), Json::object(), Json::array({Json::array({1})}), 1e30};
  const std::set<std::string> lists = {"missionIds", "rewardIds", "referenceCardIds", "rewardsWin"};
  for (const auto& route : routes) {
    SCOPED_TRACE(std::string(route.method) + " /" + route.path);
    // A text member given a number is a 400, and so is every member given a shape it never takes.
    Json numbered = route.body;
    numbered[route.members.front()] = route.members.front() == std::string("changeName") ? Json("yes") : Json(5);
    EXPECT_EQ(Send(route.method, route.path, numbered.dump(), p.Token).StatusCode, 400);
    for (const char* member : route.members) {
      Json body = route.body;
      body[member] = lists.count(member) ? Json::object() : Json::array({1});
      EXPECT_EQ(Send(route.method, route.path, body.dump(), p.Token).StatusCode, 400) << member << " = " << body[member].dump();
    }
    for (const char* member : route.members) {
      for (const auto& value : wrong) {
        Json body = route.body;
        body[member] = value;
        const auto answer = Send(route.method, route.path, body.dump(), p.Token);
        EXPECT_GE(answer.StatusCode, 200) << member << " = " << value.dump();
        EXPECT_LT(answer.StatusCode, 500) << member << " = " << value.dump() << ": " << answer.Body.value_or("");
      }
    }
    Json nested = route.body;
    nested["missions"] = {{"towers", "many"}};
    EXPECT_LT(Send(route.method, route.path, nested.dump(), p.Token).StatusCode, 500);
  }
  // The stored match still reads back for the log-in of the account.
  EXPECT_EQ(Await(provider.LoginByPlayerId(R::USERS_POST_BY_PLAYER_ID, p.Auth, p.Token)).status, ResultType::Success);
}

// A start report is stored as a match record: keys of no match member are dropped, however many
// or large, and the outcome members start as a new match's whatever the report claimed.
TEST_F(BackendHostileTest, AMatchStartKeepsOnlyTheMatchMembersAndNoClaimedOutcome) {
  const Player p = SignUp("player-m");
  const Json forgedChest = {{"_id", "forged"}, {"type", "Legendary"}, {"userId", p.UserId}};
  struct Case {
    const char* why;
    Json extra;
  };
  const std::vector<Case> cases = {
      {"unknown keys", {{"admin", true}, {"gems", 100000}, {"$where", "1"}, {"__proto__", {{"x", 1}}}}},
      // Just under the body limit.
      {"a large unknown key", {{"padding", std::string(60 * 1024, 'x')}}},
      {"a deep unknown key", {{"deep", Json::parse(std::string(60, '[') + std::string(60, ']'))}}},
      {"a claimed outcome",
       {{"rewardsWin", Json::array({forgedChest})}, {"rewardsLost", Json::array({forgedChest})}, {"stars", 6},
        {"trophies", 500}, {"gold", 9999}, {"realStarsEarned", 6}, {"medalsWins", 50}, {"userIdWin", p.UserId},
        {"win", "true"}, {"survivor", true}, {"challenger", true}, {"eventRewards", Json::array({{{"x", 1}}})}}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string photon = "keys-" + std::to_string(n++);
    Json report = {{"userId", p.UserId}, {"idPhoton", photon}, {"isBot", "true"}, {"arena", "arena-1"},
                   {"userDeck", "a, b"}, {"matchType", "TROPHYROAD"}, {"trophiesBot", 120}, {"medalsBot", 3}};
    report.update(c.extra);
    const auto answer = Send("POST", "matches/new-or-update-game", report.dump(), p.Token);
    ASSERT_EQ(answer.StatusCode, 200) << answer.Body.value_or("");
    const auto stored = server->Document("match", p.UserId + ":" + photon);
    ASSERT_TRUE(stored);
    const Json answered = Body(answer)["match"];
    for (const Json* match : {&*stored, &answered}) {
      for (const char* key : {"admin", "gems", "$where", "__proto__", "padding", "deep"}) EXPECT_FALSE(match->contains(key)) << key;
      EXPECT_EQ((*match)["rewardsWin"], Json::array());
      EXPECT_EQ((*match)["rewardsLost"], Json::array());
      EXPECT_TRUE((*match)["userIdWin"].is_null());
      for (const char* number : {"stars", "trophies", "gold", "realStarsEarned", "medalsWins"}) EXPECT_EQ((*match)[number], 0) << number;
      EXPECT_EQ((*match)["survivor"], false);
      // What the report may set is kept.
      EXPECT_EQ((*match)["arena"], "arena-1");
      EXPECT_EQ((*match)["userDeck"], "a, b");
      EXPECT_EQ((*match)["trophiesBot"], 120);
      EXPECT_EQ((*match)["medalsBot"], 3);
      EXPECT_LE(match->size(), 39u);
    }
    // The match end gives the backend's chests only.
    const Json end = {{"userId", p.UserId}, {"idPhoton", photon}, {"win", "true"}};
    const auto finished = Send("POST", "matches/finish-game", end.dump(), p.Token);
    ASSERT_EQ(finished.StatusCode, 200);
    const Json finishedBody = Body(finished);
    for (const auto& chest : finishedBody["match"]["rewardsWin"]) EXPECT_NE(chest.value("_id", ""), "forged");
    EXPECT_TRUE(finishedBody["match"]["rewardsLost"].empty());
  }
}

TEST_F(BackendHostileTest, AnotherPlayersIdsFindNothing) {
  const Player victim = SignUp("victim");
  const Player thief = SignUp("thief");
  const std::string& id = victim.UserId;
  const std::string chest = "chestId=x&userId=" + id;
  struct Case {
    const char* method;
    std::string path;
    std::optional<std::string> body;
    const char* type;
  };
  const Case cases[] = {
      {"GET", "settings/user/" + id, std::nullopt, ""},
      {"GET", "user-decks/user/" + id + "/", std::nullopt, ""},
      {"GET", "logic/leaderboard-ui/" + id, std::nullopt, ""},
      {"GET", "logic/events-ui/" + id, std::nullopt, ""},
      {"GET", "user-decks/user/" + id + "/", std::nullopt, ""},
      {"GET", "logic/level-up-card/" + *victim.Login.cards->front()._id + "/", std::nullopt, ""},
      {"POST", "logic/open-chest", chest, "application/x-www-form-urlencoded"},
      {"POST", "logic/form-chests-to-user", "userId=" + id, "application/x-www-form-urlencoded"},
      {"POST", "user-decks/new", "userId=" + id + "&activeDeck=true&name=x&referenceCardIds=", "application/x-www-form-urlencoded"},
      {"PUT", "settings/edit", Json{{"userId", id}, {"firstRun", false}}.dump(), "application/json"},
      {"PUT", "user-decks/edit", Json{{"_id", *victim.Login.userDecks->front()._id}, {"referenceCardIds", Json::array()}}.dump(), "application/json"},
      {"POST", "matches/new-or-update-game", Json{{"userId", id}, {"idPhoton", "p"}}.dump(), "application/json"},
      {"POST", "users/login-by-player-id", "playerId=victim&unity-token=" + testidentity::Mint("victim") + "&token=" + thief.Token, "application/x-www-form-urlencoded"},
      {"POST", "users/compare-by-playerid", "playerId1=victim&playerId2=thief", "application/x-www-form-urlencoded"},
  };
  for (const auto& c : cases) {
    const auto answer = Send(c.method, c.path, c.body, thief.Token, c.type);
    EXPECT_TRUE(answer.StatusCode == 404 || answer.StatusCode == 401) << c.method << " /" << c.path << ": " << answer.StatusCode;
    EXPECT_EQ(answer.Body.value_or("").find(victim.Login.user->token.value()), std::string::npos);
  }
  EXPECT_EQ(User(victim).gems, 20);
}

TEST_F(BackendHostileTest, SettingsEditsCheckEachKeysTypeAndSize) {
  const Player p = SignUp("player-e");
  struct Case {
    const char* key;
    Json value;
    int status;
  };
  const Case cases[] = {
      {"firstRun", "yes", 400},
      {"firstRun", nullptr, 400},
      {"acceptedTerms", 1, 400},
      {"tutorialDeckCompleted", "3", 400},
      {"tutorialDeckCompleted", -1, 400},
      {"tutorialDeckCompleted", 1e12, 400},
      {"tutorialStageCompleted", 1.5, 400},
      {"lastDailyReload", nullptr, 400},
      {"lastDailyReload", 5, 400},
      {"lastDailyReload", "yesterday", 400},
      {"lastSpecialOfferTimestamp2", "2026-13-01T00:00:00Z", 400},
      {"lastDailyReload", std::string(65, '1'), 400},
      {"lastSpecialOfferLoaded1", Json{{"a", 1}}, 400},
      {"lastSpecialOfferLoaded2", std::string(40000, 'x'), 400},
      {"lastArenaPackShownTimestamp", Json::array(), 400},
      {"changeName", "true", 400},
      {"userId", 7, 400},
      {"lastSpecialOfferLoaded1", nullptr, 200},
      {"lastStarterPackShownTimestamp", nullptr, 200},
      {"lastSpecialOfferTimestamp1", "2026-01-02T03:04:05.000Z", 200},
      {"lastArenaPackShownTimestamp", "2026-01-02T03:04:05+02:00", 200},
      {"lastSpecialOfferLoaded2", "offer-gold", 200},
      {"tutorialDeckCompleted", 3, 200},
      {"balance", std::string(1000, 'x'), 200},  // not the player's to set: ignored
  };
  for (const auto& c : cases) {
    const auto answer = Send("PUT", "settings/edit", Json{{c.key, c.value}}.dump(), p.Token);
    EXPECT_EQ(answer.StatusCode, c.status) << c.key << " = " << c.value.dump().substr(0, 40);
  }
  const auto settings = Body(Send("GET", "settings/user/" + p.UserId, std::nullopt, p.Token))["settings"];
  EXPECT_EQ(settings["tutorialDeckCompleted"], 3);
  EXPECT_EQ(settings["firstRun"], true) << "refused edits changed nothing";
  EXPECT_FALSE(settings.contains("balance"));
  EXPECT_LT(settings.dump().size(), 1024u);
  const auto read = Await(provider.GetUserSettings(R::USER_SETTINGS_GET, p.Token, p.UserId));
  EXPECT_EQ(read.status, ResultType::Success) << "the client still reads its settings: " << read.error.response;
}

TEST_F(BackendHostileTest, AKeyAnswersOnlyItsOwnRequestHoldsNoTokenAndExpires) {
  const Player p = SignUp("player-k");
  const Player other = SignUp("player-o");
  const std::string form = "application/x-www-form-urlencoded";
  auto buy = [&](const Player& who, const std::string& key, const std::string& offer) {
    return Send("POST", "user-purchase/purchase-confirmation", "inAppPurchaseId=" + offer + "&store=Google&receipt=", who.Token,
                form, {{"Idempotency-Key", key}});
  };
  const auto first = buy(p, "k-1", "offer-gold");
  ASSERT_EQ(first.StatusCode, 200);
  const auto again = buy(p, "k-1", "offer-gold");
  EXPECT_EQ(again.StatusCode, 200);
  EXPECT_EQ(Body(again)["purchase"]["_id"], Body(first)["purchase"]["_id"]) << "the stored answer";
  EXPECT_EQ(Body(again)["user"]["token"], p.Login.user->token) << "carrying the caller's token";
  const auto summon = Send("POST", "logic/events/event-summon/summon", "playAmount=1", p.Token, form, {{"Idempotency-Key", "k-1"}});
  EXPECT_EQ(summon.StatusCode, 422) << "the key on another route";
  EXPECT_EQ(buy(p, "k-1", "offer-chest").StatusCode, 422) << "the key with another body";
  EXPECT_EQ(User(p).gems, 10);
  EXPECT_EQ(User(p).summonScrolls, 10);
  EXPECT_EQ(buy(other, "k-1", "offer-gold").StatusCode, 200) << "keys are the player's own";
  EXPECT_EQ(User(other).gems, 10);

  // An account switch with a key answers a fresh session of the account switched to.
  const Player linked = SignUp("linked-k", Authentication::IdentityProvider::Google);
  const std::string switchBody = Json{{"playerIdOnDevice", "player-o"}, {"playerIdLinked", "linked-k"}, {"keepDataFromLinked", "true"},
                                      {"linked", "google"}, {"unity-token", testidentity::Mint("linked-k", "google")}}.dump();
  const auto switched = Send("PUT", "users/set-player-id", switchBody, other.Token, "application/json", {{"Idempotency-Key", "s-1"}});
  ASSERT_EQ(switched.StatusCode, 200);
  const auto replayed = Send("PUT", "users/set-player-id", switchBody, other.Token, "application/json", {{"Idempotency-Key", "s-1"}});
  ASSERT_EQ(replayed.StatusCode, 200);
  const std::string newToken = Body(replayed)["user"]["token"];
  EXPECT_EQ(Body(replayed)["user"]["_id"], linked.UserId);
  EXPECT_EQ(Send("GET", "admin-settings/", std::nullopt, "Bearer " + newToken).StatusCode, 200) << "the replayed session works";

  // No stored answer holds a session token.
  std::vector<std::string> tokens = {p.Login.user->token.value(), other.Login.user->token.value(), newToken,
                                     Body(switched)["user"]["token"].get<std::string>()};
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(database.Path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  auto rows = [&](const char* sql) {
    std::vector<std::string> out;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return out;
  };
  const auto bodies = rows("SELECT body FROM answers");
  EXPECT_EQ(bodies.size(), 3u);
  for (const auto& body : bodies) {
    for (const auto& token : tokens) EXPECT_EQ(body.find(token), std::string::npos);
  }

  // A day later the key is free again and the old answers are gone.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  server->SetClock(now + 24 * 3600 + 60);
  EXPECT_EQ(buy(p, "k-1", "offer-gold").StatusCode, 200);
  EXPECT_EQ(User(p).gems, 0) << "bought again";
  EXPECT_EQ(rows("SELECT key FROM answers"), std::vector<std::string>{"k-1"});
  sqlite3_close(db);
}

TEST_F(BackendHostileTest, ConcurrentSendsOfOneKeyApplyOnce) {
  const Player p = SignUp("player-c");
  std::vector<std::thread> senders;
  std::atomic<int> ok{0};
  for (int i = 0; i < 8; ++i) {
    senders.emplace_back([&] {
      RawClient client(port);
      const std::string body = "inAppPurchaseId=offer-gold&store=Google&receipt=";
      std::string head = Head("POST", "user-purchase/purchase-confirmation", p.Token, body.size(), "application/x-www-form-urlencoded");
      head.insert(head.size() - 2, "Idempotency-Key: same\r\n");
      if (client.Send(head + body) && client.ReadStatus() == 200) ++ok;
    });
  }
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(ok, 8);
  EXPECT_EQ(User(p).gems, 10);
  EXPECT_EQ(User(p).gold, 700);
}

TEST_F(BackendHostileTest, AReceiptsTransactionAppliesOnceAndForgedOnesChangeNothing) {
  const Player p = SignUp("player-m");
  const Player other = SignUp("player-n");
  auto confirm = [&](const Player& who, const std::string& receipt) {
    return Send("POST", "user-purchase/purchase-confirmation", "inAppPurchaseId=offer-gems&store=Google&receipt=" + receipt,
                who.Token, "application/x-www-form-urlencoded");
  };
  const std::string genuine = services::SignReceipt(ReceiptKey, "gems_small", "tx-1");
  EXPECT_EQ(confirm(p, genuine).StatusCode, 200);
  EXPECT_EQ(User(p).gems, 120);
  const std::string forged[] = {
      genuine,                                                     // used already
      "receipt:gems_small",                                        // the store id alone
      services::SignReceipt("another key", "gems_small", "tx-2"),  // signed by someone else
      services::SignReceipt(ReceiptKey, "gems_large", "tx-3"),     // another offer's
      genuine.substr(0, genuine.rfind(':')) + ":" + std::string(64, '0'),
      "receipt:gems_small:tx-9:" + genuine.substr(genuine.rfind(':') + 1),  // another transaction under tx-1's signature
      "",
  };
  for (const auto& receipt : forged) {
    EXPECT_EQ(confirm(p, receipt).StatusCode, 422) << receipt;
    EXPECT_EQ(confirm(other, receipt).StatusCode, 422) << receipt;
  }
  EXPECT_EQ(User(p).gems, 120);
  EXPECT_EQ(User(other).gems, 20);
  EXPECT_EQ(confirm(other, services::SignReceipt(ReceiptKey, "gems_small", "tx-2")).StatusCode, 200);
}

TEST_F(BackendHostileTest, TheComparisonShowsLittleAndOnlyOfStoreLinkedPlayers) {
  const Player p = SignUp("player-v");
  SignUp("guest-w");
  const Player google = SignUp("google-w", Authentication::IdentityProvider::Google);
  const Player switched = SignUp("guest-a");
  const AuthData apple{"apple-a", testidentity::Mint("apple-a", "apple"), Authentication::IdentityProvider::Apple};
  ASSERT_EQ(Await(provider.SetPlayerId(R::USERS_PUT_SET_PLAYER_ID, switched.Token, apple, "guest-a", false)).status, ResultType::Success);
  auto compare = [&](const std::string& second) {
    return Send("POST", "users/compare-by-playerid", "playerId1=player-v&playerId2=" + second, p.Token,
                "application/x-www-form-urlencoded");
  };
  EXPECT_EQ(compare("guest-w").StatusCode, 404) << "a guest";
  EXPECT_EQ(compare("nobody").StatusCode, 404);
  for (const auto& [second, userId] : {std::pair{std::string("google-w"), google.UserId}, {std::string("apple-a"), switched.UserId}}) {
    const auto answer = compare(second);
    ASSERT_EQ(answer.StatusCode, 200) << second;
    const Json shown = Body(answer)["user2"];
    std::vector<std::string> keys;
    for (const auto& [key, value] : shown.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"_id", "playerLevel", "playerXP", "trophies"})) << second;
    EXPECT_EQ(shown["_id"], userId);
  }
}

TEST_F(BackendHostileTest, AKeptAliveConnectionAnswersWithoutWaitingForAcknowledgements) {
  const Player p = SignUp("player-q");
  RawClient client(port);
  const std::string request = Head("GET", "admin-settings/", p.Token, 0);
  // With Nagle's algorithm on, each answer's second segment waits for a delayed acknowledgement
  // (about 40 ms); 50 answers would take 2 s.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(client.Send(request));
    ASSERT_EQ(client.ReadStatus(), 200) << i;
  }
  EXPECT_LT(std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count(), ServedWithin.count());
}

// battle-backend on a free port with `db`; the port it printed, 0 when none came.
int StartBackend(std::unique_ptr<BackendProcess>& process, const std::string& db) {
  process = std::make_unique<BackendProcess>(std::vector<std::string>{"--port", "0", "--db", db, "--identity-key", IdentityKeyFile()});
  const std::string line = process->FirstLine();
  return line.empty() || line.find_first_not_of("0123456789") != std::string::npos ? 0 : std::stoi(line);
}

TEST(BattleBackend, AnAnsweredWriteOutlivesAKill) {
  TemporaryDatabase database;
  std::unique_ptr<BackendProcess> process;
  int port = StartBackend(process, database.Path);
  ASSERT_GT(port, 0) << process->Errors();
  backend::WebRequestsDataProvider::URL_BASE() = "http://127.0.0.1:" + std::to_string(port) + "/";
  backend::WebRequestsDataProvider provider;
  const AuthData auth{"player-9", testidentity::Mint("player-9"), Authentication::IdentityProvider::Guest};
  const auto signedUp = Await(provider.SignUpByPlayerId(R::USERS_POST_NEW_GUEST, auth));
  ASSERT_EQ(signedUp.status, ResultType::Success);
  const std::string token = "Bearer " + *signedUp.loginData->user->token;
  const auto bought = Await(provider.PostPurchaseConfirmation(R::URL_POST_PURCHASE_CONFIRMATION, token, "offer-gold", "Google", "", ""));
  ASSERT_EQ(bought.status, ResultType::Success);
  process->Stop(SIGKILL);

  port = StartBackend(process, database.Path);
  ASSERT_GT(port, 0) << process->Errors();
  backend::WebRequestsDataProvider::URL_BASE() = "http://127.0.0.1:" + std::to_string(port) + "/";
  const auto again = Await(provider.SignUpByPlayerId(R::USERS_POST_NEW_GUEST, auth));
  ASSERT_EQ(again.status, ResultType::Success);
  EXPECT_EQ(again.loginData->user->_id, signedUp.loginData->user->_id);
  EXPECT_EQ(again.loginData->user->gold, 700) << "the purchase answered before the kill is kept";
  EXPECT_EQ(process->Stop(SIGTERM), 0);
}

TEST(BattleBackend, ADamagedDatabaseStopsTheStartNamingTheFile) {
  TemporaryDatabase database;
  {
    services::BackendOptions options;
    options.ContentFolder = BATTLE_CONTENT_DIR;
    options.DbPath = database.Path;
    options.IdentityPublicKey = testidentity::PublicKey();
    options.Log = [](const std::string&) {};
    services::BackendServer server(options);
    backend::WebRequestsDataProvider::URL_BASE() = "http://127.0.0.1:" + std::to_string(server.Start(0)) + "/";
    backend::WebRequestsDataProvider provider;
    for (int i = 0; i < 40; ++i) {
      const AuthData auth{"p-" + std::to_string(i), testidentity::Mint("p-" + std::to_string(i)), Authentication::IdentityProvider::Guest};
      ASSERT_EQ(Await(provider.SignUpByPlayerId(R::USERS_POST_NEW_GUEST, auth)).status, ResultType::Success);
    }
  }
  // Inner pages overwritten; the first page, with the schema, is left whole.
  {
    std::fstream file(database.Path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(0, std::ios::end);
    const auto size = static_cast<std::size_t>(file.tellg());
    ASSERT_GT(size, 8u * 4096);
    for (std::size_t at = 2 * 4096; at + 4096 < size; at += 3 * 4096) {
      file.seekp(static_cast<std::streamoff>(at + 100));
      file.write(std::string(512, '\x5a').data(), 512);
    }
  }
  const std::string errors = database.Path + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string key = IdentityKeyFile();
  const char* argv[] = {BATTLE_BACKEND_BINARY, "--port", "1", "--db", database.Path.c_str(), "--identity-key", key.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, BATTLE_BACKEND_BINARY, &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  std::ifstream in(errors);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(errors);
  EXPECT_NE(text.find(database.Path), std::string::npos) << text;
  EXPECT_EQ(text.find("listening"), std::string::npos) << text;
}

}  // namespace
}  // namespace backend_tests

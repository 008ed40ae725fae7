// The chest rules on the backend's own clock: the cycle's lock and its gem price, the bravery
// chest's window, the free gift and the gold paid for copies of maxed cards; then what an
// attacker gets from the chest routes.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/RoutesUrl.h"
#include "services/backend/Game.h"
#include "tests/services/backend/BackendFixture.h"

namespace backend_tests {
namespace {

using services::Json;
using services::TimeText;

// Seconds since the epoch, the unit SetClock takes. TimeText takes milliseconds, so instants
// handed to it are multiplied by 1000. Expected texts such as "2026-01-01T03:00:00.000Z" are read
// off from this midnight: T plus three hours.
constexpr std::int64_t T = 1767225600;  // 2026-01-01T00:00:00Z
constexpr std::int64_t Minute = 60, Hour = 3600;
const std::string Form = "application/x-www-form-urlencoded";

// Every test starts with the backend's clock at T, moves it with At, and acts through the real
// routes. Set and SetCardLevel write state directly where reaching it by play would take many
// requests. UserDocument then shows what was stored, apart from what a reply claims.
class BackendChestTest : public BackendTest {
 protected:
  // The base set-up runs first because the clock is set on its server. Starting at T lets the
  // tests compare whole time texts instead of allowing a tolerance.
  void SetUp() override {
    BackendTest::SetUp();
    server->SetClock(T);
  }
  // Always counted from T, not from the last call, so At(0) after At(3 * Hour) puts the clock
  // back.
  void At(std::int64_t afterT) { server->SetClock(T + afterT); }

  struct Reply {
    int Status = 0;
    Json Body;
  };
  // Sends as the player by token; a userId inside the body is separate from it, which lets a test
  // send one player's token with another's id. The parse does not throw: a missing body becomes a
  // JSON null and malformed text a discarded value, so the status can still be checked.
  Reply Post(const Player& p, const std::string& route, const std::optional<std::string>& body = std::nullopt,
             const std::string& type = Form, std::vector<std::pair<std::string, std::string>> headers = {}) {
    const auto answer = Send("POST", route, body, p.Token, type, std::move(headers));
    return {static_cast<int>(answer.StatusCode), Json::parse(answer.Body.value_or("null"), nullptr, false)};
  }
  Reply OpenStars(const Player& p) { return Post(p, "logic/open-chests-stars"); }
  Reply Unlock(const Player& p) { return Post(p, "logic/unlock-chests-reward/"); }
  Reply OpenBravery(const Player& p) { return Post(p, "logic/open-chests-bravery"); }
  // The chest is named in the form body here, while the three routes above need no body because
  // the player's own state decides which chest opens.
  Reply OpenOwned(const Player& p, const std::string& chestId) {
    return Post(p, "logic/open-chest", "userId=" + p.UserId + "&chestId=" + chestId);
  }

  // Read from the backend's store, so it shows what was kept even when a request was refused. A
  // missing document gives an empty object, and a comparison on it then fails instead of crashing
  // the test.
  Json UserDocument(const Player& p) { return server->Document("user", p.UserId).value_or(Json::object()); }
  // Writes one member past all game rules. As with each helper here that asserts, a failed ASSERT
  // leaves only the helper: the test is marked failed but its next line still runs.
  void Set(const Player& p, const std::string& member, const Json& value) {
    ASSERT_TRUE(server->SetUserMember(p.UserId, member, value));
  }
  // The unopened chests the log-in lists.
  Json OwnedChests(const Player& p) {
    // Each call is a real log-in, made at the clock's present time. The token from the sign-up
    // goes on working after it, as the tests send it again.
    const auto login = Send("POST", "users/login-by-player-id",
                            "playerId=" + p.Auth.playerId + "&unity-token=" + p.Auth.accessToken + "&token=" + p.Token,
                            p.Token, Form);
    return Json::parse(login.Body.value_or("{}"), nullptr, false).value("userChests", Json::array());
  }

  // One match against a bot, won or lost, three star flags on a win.
  void PlayMatch(const Player& p, bool win, const std::string& photon) {
    // The deck is made of the ids of the player's own cards, as given at sign-up, not of catalogue
    // ids.
    std::vector<std::string> deck;
    for (const auto& card : *p.Login.cards) deck.push_back(*card._id);
    using R = backend::RoutesUrl;
    // The three calls share the photon id and must come in this order: pre-battle, start, end.
    // Callers pass a new id for each match, so that no two matches are taken for one.
    ASSERT_EQ(Await(provider.PostPreBattleByUserID(R::MATCH_GET_PRE_BATTLE_BY_USER, p.Token, photon, "bot", "arena-1",
                                                   "TROPHYROAD", "", "", deck)).status, backend::ResultType::Success);
    ASSERT_EQ(Await(provider.StartNewMatch(R::MATCH_POST_NEW_MATCH, photon, p.UserId, deck, "arena-1", true, 100, 0,
                                           "TROPHYROAD", std::nullopt, std::nullopt, p.Token)).status,
              backend::ResultType::Success);
    backend::EndMatchData end;
    end.userId = p.UserId;
    end.idPhoton = photon;
    end.win = win ? "true" : "false";
    end.survivor = end.blitz = end.slayer = win;
    const auto ended = Await(provider.EndMatch(R::MATCH_POST_END_MATCH, end, p.Token));
    ASSERT_EQ(ended.status, backend::ResultType::Success) << ended.error.response;
  }

  // Raises the player's copy of `catalogueId` to `level` in the database.
  void SetCardLevel(const Player& p, const std::string& catalogueId, int level) {
    // A second connection to the backend's own database file. The busy timeout makes the update
    // wait up to five seconds for a lock held by the server, where it would otherwise fail at
    // once.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.Path.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "UPDATE docs SET data = json_set(data, '$.level', ?) WHERE kind = 'card' AND user_id = ? "
                                 "AND json_extract(data, '$.referenceCardId') = ?",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    // SQLite numbers bound parameters from 1, in the order of the question marks: level, owner,
    // catalogue id.
    sqlite3_bind_int(statement, 1, level);
    sqlite3_bind_text(statement, 2, p.UserId.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 3, catalogueId.c_str(), -1, SQLITE_TRANSIENT);
    // EXPECT rather than ASSERT from here on, so a failure still reaches the finalize and the
    // close below.
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    // Exactly one card document must match. Zero would mean the player has no such card, and the
    // test would go on with nothing raised.
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
};

// The cycle: chest-silver (3 stars, 30 gems, "3h"), chest-silver, chest-gold ("8h").
TEST_F(BackendChestTest, AStarOpeningLocksTheNextChestForItsWaitingTime) {
  const Player p = SignUp("stars");
  Set(p, "stars", 20);
  const Reply first = OpenStars(p);
  ASSERT_EQ(first.Status, 200) << first.Body.dump();
  EXPECT_EQ(first.Body["user"]["nextChestWaiting"], "2026-01-01T03:00:00.000Z") << "the next chest's 3h";
  struct Case {
    std::int64_t at;
    int status;
    const char* why;
  };
  // The rows run in order on one account and build on each other. The 200 at 3h starts the gold
  // chest's 8h lock, so the same instant is refused in the next row and the lock ends at 3 + 8 =
  // 11h.
  const Case cases[] = {
      {0, 422, "locked right after the opening"},
      {3 * Hour - 1, 422, "a second before the lock's end"},
      {3 * Hour, 200, "at the lock's end"},
      {3 * Hour, 422, "the third chest waits 8h"},
      {11 * Hour - 1, 422, "a second before"},
      {11 * Hour, 200, "the gold chest"},
  };
  // The 20 stars set above less the 3 taken by the first opening.
  int stars = 17;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    At(c.at);
    const Reply reply = OpenStars(p);
    EXPECT_EQ(reply.Status, c.status) << reply.Body.dump();
    // The cost is read from the opened chest because it may differ between silver and gold.
    if (reply.Status == 200) stars -= reply.Body["chest"]["starsRequiredToOpen"].get<int>();
    EXPECT_EQ(UserDocument(p)["stars"], stars) << "a refusal takes no stars";
  }
  // The gold chest opened at 11h, and the chest after it is the first silver one with its 3h:
  // 14:00.
  EXPECT_EQ(UserDocument(p)["nextChestWaiting"], "2026-01-01T14:00:00.000Z") << "the cycle is back at its first chest";
  // The index counts from 0 over three chests, so three openings bring it from 0 through 1 and 2
  // back to 0.
  const auto cycle = Json::parse(Send("GET", "chests-rewards/chests-reward-by-arena", std::nullopt, p.Token).Body.value_or("{}"));
  EXPECT_EQ(cycle["chestIndex"], 0);
}

TEST_F(BackendChestTest, EachArenaKeepsItsOwnLockEnd) {
  const Player p = SignUp("arenas");
  Set(p, "stars", 20);
  ASSERT_EQ(OpenStars(p).Status, 200);
  // Kept as the exact stored text, to be compared once the player has been to another arena and
  // back.
  const Json locked = UserDocument(p)["nextChestWaiting"];
  EXPECT_EQ(locked, "2026-01-01T03:00:00.000Z");

  // Close enough to the next arena that one win crosses into it. The arena changes when the match
  // ends, not when the trophies are written.
  Set(p, "trophies", 390);
  PlayMatch(p, true, "a-up");
  Json user = UserDocument(p);
  ASSERT_EQ(user["currentArena"], "arena-2");
  EXPECT_EQ(user["nextChestWaiting"], TimeText(T * 1000)) << "no lock in the new arena";
  const Reply opened = OpenStars(p);
  ASSERT_EQ(opened.Status, 200) << opened.Body.dump();
  EXPECT_EQ(opened.Body["user"]["nextChestWaiting"], "2026-01-01T08:00:00.000Z") << "arena-2's lock: the gold chest's 8h";

  // The same step downwards: from 10 trophies a single loss drops the player back to arena-1. The
  // clock has stood at T throughout, so the first lock still has its full 3h to run.
  Set(p, "trophies", 10);
  PlayMatch(p, false, "a-down");
  user = UserDocument(p);
  ASSERT_EQ(user["currentArena"], "arena-1");
  EXPECT_EQ(user["nextChestWaiting"], locked) << "arena-1's lock is back";
  EXPECT_EQ(OpenStars(p).Status, 422);
}

// Covers the route's three answers: 200 when the price is paid, 421 when gems are short, 422 when
// no lock is running. The price starts at the silver chest's 30 gems and drops by one for each
// full ten minutes since the lock's start.
TEST_F(BackendChestTest, TheGemUnlockChargesThePriceOfTheBackendsClock) {
  struct Case {
    const char* why;
    std::int64_t lockEnd;  // after T; the lock is 3h long
    std::int64_t at;       // after T
    int gems;
    int status;
    int gemsLeft;
  };
  // At 59 minutes five full steps have passed, so 30 - 5 = 25 is charged and 100 gems leave 75. In
  // the row ending at 5h, a 3h lock would start at 2h, after the present half hour; no time
  // counts, the price stays 30, and 29 gems are too few.
  const Case cases[] = {
      {"at the lock's start", 3 * Hour, 0, 30, 200, 0},
      {"25 minutes in: 28", 3 * Hour, 25 * Minute, 28, 200, 0},
      {"59 minutes in: 25", 3 * Hour, 59 * Minute, 100, 200, 75},
      {"60 minutes in: 24", 3 * Hour, 60 * Minute, 24, 200, 0},
      {"a gem short", 3 * Hour, 60 * Minute, 23, 421, 23},
      {"an end beyond the lock's length counts no time", 5 * Hour, 30 * Minute, 29, 421, 29},
      {"a lock that is over is not unlocked", 3 * Hour, 3 * Hour, 100, 422, 100},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The row before moved the clock on; each row's account has to be created at T again.
    At(0);
    const Player p = SignUp("unlock-" + std::to_string(n++));
    Set(p, "gems", c.gems);
    // Writes the lock directly instead of opening a chest first, so the cycle still stands at
    // index 0 and the chest being unlocked is the first silver one.
    Set(p, "nextChestWaiting", TimeText((T + c.lockEnd) * 1000));
    At(c.at);
    const Reply reply = Unlock(p);
    EXPECT_EQ(reply.Status, c.status) << reply.Body.dump();
    const Json user = UserDocument(p);
    EXPECT_EQ(user["gems"], c.gemsLeft);
    if (c.status == 200) {
      EXPECT_EQ(reply.Body["chest"]["chestRewardReference"], "chest-silver");
      EXPECT_EQ(user["srv_chestIndex"], 1);
      // The new lock runs from the moment of the unlock, not from the old lock's end: unlocked at
      // 25 minutes, the next chest is free at 3h 25min.
      EXPECT_EQ(user["nextChestWaiting"], TimeText((T + c.at + 3 * Hour) * 1000)) << "the next silver chest's lock";
    } else {
      // A refusal must leave the cycle where it was, as well as the gems.
      EXPECT_EQ(user["srv_chestIndex"], 0);
    }
  }
}

// Calls the price function directly, without the server, to reach single milliseconds. Time gone
// is now less (end - length), here simply now. One millisecond short of ten minutes still costs
// 30, and ten minutes exactly costs 29.
TEST_F(BackendChestTest, ThePriceFallsOneGemPerFullTenMinutesInWholeMilliseconds) {
  constexpr std::int64_t end = 120 * 60'000, length = 120 * 60'000;  // 120 minutes ending at 0 + 120 min
  struct Case {
    int total;
    std::int64_t nowMs;
    int price;
  };
  // The edges: a present time before the lock's start costs the full price and never more, and 11
  // steps off a 5 gem chest stop at 0 instead of going negative.
  const Case cases[] = {
      {30, 25 * 60'000, 28},      {30, 59 * 60'000, 25},      {30, 60 * 60'000, 24},
      {30, 10 * 60'000 - 1, 30},  {30, 10 * 60'000, 29},      {30, -5 * 60'000, 30},
      {5, 119 * 60'000, 0},       {0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(services::UnlockPrice(c.total, end, length, c.nowMs), c.price) << c.total << " gems at " << c.nowMs << " ms";
  }
}

TEST_F(BackendChestTest, TheBraveryChestOpensInsideItsWindowAndCountsItsWins) {
  const Player p = SignUp("bravery");
  // Outside the window nothing counts and nothing opens.
  Set(p, "braveryOpenTime", TimeText((T + Hour) * 1000));
  PlayMatch(p, true, "b-0");
  EXPECT_EQ(UserDocument(p)["matchesToBraveryChest"], 0);
  // With the wins granted, the window is the one thing left that can refuse the opening. The count
  // is put back to 0 afterwards so that the matches below start from nothing.
  Set(p, "matchesToBraveryChest", 3);
  EXPECT_EQ(OpenBravery(p).Status, 422) << "an hour early";
  Set(p, "matchesToBraveryChest", 0);

  // The window's first second already counts, both for wins and for the opening.
  At(Hour);
  PlayMatch(p, false, "b-1");
  EXPECT_EQ(UserDocument(p)["matchesToBraveryChest"], 0) << "a loss does not count";
  // One win more than needed, to show that the count stops at 3 instead of reaching 4.
  for (int i = 0; i < 4; ++i) PlayMatch(p, true, "b-w" + std::to_string(i));
  EXPECT_EQ(UserDocument(p)["matchesToBraveryChest"], 3) << "wins count up to the three needed";
  const Reply opened = OpenBravery(p);
  ASSERT_EQ(opened.Status, 200) << opened.Body.dump();
  EXPECT_EQ(opened.Body["chest"]["type"], "Bravery");
  EXPECT_EQ(opened.Body["user"]["braveryOpenTime"], "2026-01-02T01:00:00.000Z") << "the next window a day on";
  EXPECT_EQ(opened.Body["user"]["matchesToBraveryChest"], 0);

  // The opening set the count back to 0. Granting the wins again leaves the time as the sole
  // reason for the refusal one second before 25h.
  Set(p, "matchesToBraveryChest", 3);
  At(25 * Hour - 1);
  EXPECT_EQ(OpenBravery(p).Status, 422) << "a second before the next window";
  At(25 * Hour);
  EXPECT_EQ(OpenBravery(p).Status, 200);
}

TEST_F(BackendChestTest, EveryNewAccountOwnsOneSpecialChestOpenedOnce) {
  const Player p = SignUp("gifted");
  const Json owned = OwnedChests(p);
  // The size is asserted before the first element is read, since indexing a constant JSON array
  // past its end is undefined.
  ASSERT_EQ(owned.size(), 1u) << owned.dump();
  EXPECT_EQ(owned[0]["subType"], "Special");
  // An empty text in this member marks a chest that has not been opened.
  EXPECT_EQ(owned[0]["opened"], "");
  const std::string gift = owned[0]["_id"];

  // The list from the log-in supplies the id, and the same list must be empty once the chest is
  // opened.
  const Reply opened = OpenOwned(p, gift);
  ASSERT_EQ(opened.Status, 200) << opened.Body.dump();
  EXPECT_FALSE(opened.Body["cardRewards"].empty());
  EXPECT_EQ(opened.Body["gold"], 50);
  EXPECT_EQ(OpenOwned(p, gift).Status, 422) << "opened once";
  EXPECT_TRUE(OwnedChests(p).empty());

  // Signing up again with the same player id signs in: no second gift.
  const Player again = SignUp("gifted");
  EXPECT_EQ(again.UserId, p.UserId);
  EXPECT_TRUE(OwnedChests(again).empty());
  EXPECT_EQ(OwnedChests(SignUp("other")).size(), 1u) << "each account its own";
}

TEST_F(BackendChestTest, CopiesOfAMaxedCardArePaidInGoldAtTheAdminRate) {
  const Player p = SignUp("maxed");
  // The gift's common spell is always the starter fireball; its tower copy is left as it is.
  SetCardLevel(p, "card-fireball", 9);
  // Taken before the opening, because the gold check below adds to the starting balance: before +
  // 50 from the chest + 5 for the copy.
  const Json before = UserDocument(p);
  const Reply opened = OpenOwned(p, OwnedChests(p)[0]["_id"].get<std::string>());
  ASSERT_EQ(opened.Status, 200) << opened.Body.dump();
  const Json& toGold = opened.Body["cardsToSoftCoin"];
  ASSERT_TRUE(toGold.is_array()) << opened.Body.dump();
  ASSERT_EQ(toGold.size(), 1u);
  // The conversion is reported beside the normal rewards. The card stays in cardRewards, and
  // userCards shows that its stored amount did not grow.
  EXPECT_EQ(toGold[0]["card"]["referenceCardId"], "card-fireball");
  EXPECT_EQ(toGold[0]["card"]["amount"], 1) << "the copies the reveal shows";
  EXPECT_EQ(toGold[0]["goldReward"], 5) << "one common copy at commonToGold";
  EXPECT_EQ(opened.Body["gold"], 50) << "the chest's own gold stays apart";
  EXPECT_EQ(opened.Body["user"]["gold"], before["gold"].get<int>() + 50 + 5);
  int listed = 0;
  for (const auto& card : opened.Body["cardRewards"]) listed += card["referenceCardId"] == "card-fireball" ? 1 : 0;
  EXPECT_EQ(listed, 1) << "still listed among the cards";
  for (const auto& card : opened.Body["userCards"]) {
    if (card["referenceCardId"] == "card-fireball") {
      EXPECT_EQ(card["amount"], 1) << "the maxed card keeps its copies";
    }
  }

  // Without a maxed card the list stays empty.
  const Player plain = SignUp("not-maxed");
  const Reply other = OpenOwned(plain, OwnedChests(plain)[0]["_id"].get<std::string>());
  ASSERT_EQ(other.Status, 200);
  EXPECT_TRUE(other.Body["cardsToSoftCoin"].is_null() || other.Body["cardsToSoftCoin"].empty());
}

// The process's zone plays no part: lock ends and windows are UTC instants.
TEST_F(BackendChestTest, LockEndAndBraveryWindowHoldUnderAnotherZone) {
  // The value is copied into a string because the pointer from getenv may no longer be valid after
  // the setenv below.
  const char* saved = std::getenv("TZ");
  const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
  ::setenv("TZ", "XYZ-14", 1);  // fourteen hours east of UTC
  ::tzset();
  // POSIX zone texts count hours west of UTC as positive, so "-14" lies to the east and UTC
  // midnight reads as 14:00 local time. Without this check the test could pass with the zone never
  // applied.
  std::time_t at = static_cast<std::time_t>(T);
  std::tm local{};
  localtime_r(&at, &local);
  EXPECT_EQ(local.tm_hour, 14) << "the zone is in force";

  const Player p = SignUp("zoned");
  // Exactly one opening's worth, so the stars have to be set again before the opening at 3h.
  Set(p, "stars", 3);
  Set(p, "matchesToBraveryChest", 3);
  const Reply stars = OpenStars(p);
  ASSERT_EQ(stars.Status, 200) << stars.Body.dump();
  EXPECT_EQ(stars.Body["user"]["nextChestWaiting"], "2026-01-01T03:00:00.000Z");
  ASSERT_EQ(OpenBravery(p).Status, 200);
  EXPECT_EQ(UserDocument(p)["braveryOpenTime"], "2026-01-02T00:00:00.000Z");
  Set(p, "stars", 3);
  Set(p, "matchesToBraveryChest", 3);
  // If local time slipped into the parsing, the end would move by fourteen hours; one second
  // either side of it would show that.
  At(3 * Hour - 1);
  EXPECT_EQ(OpenStars(p).Status, 422);
  At(3 * Hour);
  EXPECT_EQ(OpenStars(p).Status, 200);
  At(24 * Hour - 1);
  EXPECT_EQ(OpenBravery(p).Status, 422);
  At(24 * Hour);
  EXPECT_EQ(OpenBravery(p).Status, 200);
  // A lock end written with an offset names the same instant.
  At(24 * Hour);
  // Set after the bravery opening, so the balance checked below starts at exactly 100. The two
  // star openings have moved the cycle to the gold chest, whose price and 8h length apply.
  Set(p, "gems", 100);
  Set(p, "nextChestWaiting", "2026-01-02T05:00:00+02:00");  // 03:00 UTC, 3h after now
  const Reply unlocked = Unlock(p);
  EXPECT_EQ(unlocked.Status, 200) << unlocked.Body.dump();
  // The lock ends in 3 of its 8 hours, so 300 minutes have gone: 30 steps off 60 gems leaves 30,
  // and 100 - 30 + 2 = 72.
  EXPECT_EQ(UserDocument(p)["gems"], 100 - 30 + 2) << "5 of the gold chest's 8 hours gone: 60 gems less 30; it gives 2";

  if (previous) ::setenv("TZ", previous->c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

// What the chest routes answer an attacker: another player's chest, a replayed key, bodies of
// the wrong kind. None changes the victim's state or charges twice.
TEST_F(BackendChestTest, TheChestRoutesHoldAgainstAnAttacker) {
  const Player victim = SignUp("chest-victim");
  const Player thief = SignUp("chest-thief");
  const std::string victimGift = OwnedChests(victim)[0]["_id"];
  // Exactly enough for one opening of each kind, so a second one cannot pass unnoticed.
  Set(thief, "stars", 3);
  Set(thief, "gems", 100);
  Set(thief, "matchesToBraveryChest", 3);
  struct Case {
    const char* why;
    std::string route;
    std::optional<std::string> body;
    std::string type;
    std::vector<int> statuses;  // any of
  };
  // All rows are sent with the second player's token, in order. The first four must not find the
  // chest. The stars opening then starts the lock that refuses the next row and that the unlock
  // after it pays to end; the first bravery opening uses up the wins and moves the window, hence
  // the last 422.
  const Case cases[] = {
      {"another player's chest", "logic/open-chest", "userId=" + thief.UserId + "&chestId=" + victimGift, Form, {404}},
      {"another player's chest in the victim's name", "logic/open-chest", "userId=" + victim.UserId + "&chestId=" + victimGift, Form, {404}},
      {"a JSON body where a form is read", "logic/open-chest", Json{{"userId", thief.UserId}, {"chestId", victimGift}}.dump(), "application/json", {404}},
      {"typed fields as arrays", "logic/open-chest", "userId[]=" + thief.UserId + "&chestId[]=" + victimGift, Form, {404}},
      {"a stars opening with a body it ignores", "logic/open-chests-stars", Json::array({1, 2}).dump(), "application/json", {200}},
      {"a locked stars opening with a form", "logic/open-chests-stars", "stars=99&force=true", Form, {422}},
      {"an unlock with a price of its own", "logic/unlock-chests-reward/", "gems=0&price=0", Form, {200}},
      {"a bravery opening with a body", "logic/open-chests-bravery", "{\"matchesToBraveryChest\": 99", "application/json", {200}},
      {"a second bravery opening", "logic/open-chests-bravery", std::nullopt, Form, {422}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Reply reply = Post(thief, c.route, c.body, c.type);
    EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), reply.Status), c.statuses.end()) << reply.Status << " " << reply.Body.dump();
  }
  EXPECT_EQ(OwnedChests(victim).size(), 1u) << "the victim's gift is still there";
  // The unlock comes at T with the whole 3h left, so the full 30 is due whatever the form says.
  EXPECT_EQ(UserDocument(thief)["gems"], 100 - 30) << "the unlock charged its own price";

  // A replayed key answers the stored answer and applies once.
  struct Replay {
    const char* route;
    const char* member;  // what one opening takes
  };
  const Replay replays[] = {
      {"logic/open-chests-stars", "stars"},
      {"logic/unlock-chests-reward/", "gems"},
      {"logic/open-chests-bravery", "matchesToBraveryChest"},
  };
  int n = 0;
  for (const auto& r : replays) {
    SCOPED_TRACE(r.route);
    const Player p = SignUp("replay-" + std::to_string(n++));
    // Enough for two openings, and the 100 gems for more than one unlock, so running short cannot
    // be what stops a second charge.
    Set(p, "stars", 6);
    Set(p, "gems", 100);
    Set(p, "matchesToBraveryChest", 3);
    // A new account has no lock running, and the unlock route answers 422 without one; the other
    // two routes need no such preparation.
    if (std::string(r.route) == "logic/unlock-chests-reward/") Set(p, "nextChestWaiting", TimeText((T + 3 * Hour) * 1000));
    // The counter was already raised in the sign-up above, so player replay-0 uses chest-key-1.
    // What matters is that each route gets a key of its own.
    const std::vector<std::pair<std::string, std::string>> key = {{"Idempotency-Key", "chest-key-" + std::to_string(n)}};
    const Reply first = Post(p, r.route, std::nullopt, Form, key);
    ASSERT_EQ(first.Status, 200) << first.Body.dump();
    // Taken between the two requests, so the comparison below shows only what the repeat changed.
    const Json after = UserDocument(p);
    const Reply again = Post(p, r.route, std::nullopt, Form, key);
    EXPECT_EQ(again.Status, 200);
    EXPECT_EQ(again.Body["chest"]["_id"], first.Body["chest"]["_id"]) << "the stored answer";
    EXPECT_EQ(UserDocument(p)[r.member], after[r.member]) << "applied once";
    // A chest the caller does not own answered 404 above, so the 422 here comes from the key
    // having been used on a different route.
    EXPECT_EQ(Post(p, "logic/open-chest", "userId=" + p.UserId + "&chestId=x", Form, key).Status, 422)
        << "the key sent with another route";
  }
  // The gift opened under a key, replayed: one opening, one answer.
  const Player owner = SignUp("replay-gift");
  const std::string gift = OwnedChests(owner)[0]["_id"];
  const std::vector<std::pair<std::string, std::string>> key = {{"Idempotency-Key", "gift-key"}};
  const Reply first = Post(owner, "logic/open-chest", "userId=" + owner.UserId + "&chestId=" + gift, Form, key);
  ASSERT_EQ(first.Status, 200);
  // Without the key this repeat would be refused, as the chest is already opened. The same gold in
  // the user's balance shows that the reply is the first one, not a new payment.
  const Reply again = Post(owner, "logic/open-chest", "userId=" + owner.UserId + "&chestId=" + gift, Form, key);
  EXPECT_EQ(again.Status, 200) << "not the 422 of a second opening";
  EXPECT_EQ(again.Body["gold"], first.Body["gold"]);
  EXPECT_EQ(again.Body["user"]["gold"], first.Body["user"]["gold"]);
}

}  // namespace
}  // namespace backend_tests

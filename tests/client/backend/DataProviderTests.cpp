/*
 * Runs a real WebRequestsDataProvider against a loopback TestServer and checks both directions of
 * its calls. The fixture points the provider's base address and the public-ip address at that
 * server and collects the log lines. A test starts a request, waits for its future through Await,
 * and only then compares the server's record of the last request or the parsed result. Answers are
 * set before the call they are meant for and stay in force until replaced. Failures are expected
 * as ErrorData values in the result; the settings edit instead leaves its error in the future.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/backend/DebugLog.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/TaskUtils.h"
#include "client/backend/WebRequests.h"
#include "client/backend/WebRequestsDataProvider.h"
#include "tests/platform/web/TestServer.h"

namespace backend {
namespace {

using testing_web::TestServer;

// Polls until the future is done and hands back its value, so the server's last request is
// complete when the caller looks at it. EXPECT_TRUE does not leave the function, so Get is reached
// even when the wait reports failure.
template <class T>
T Await(const web::Future<T>& future) {
  EXPECT_TRUE(WebRequests::PollUntilDone(future));
  return future.Get();
}

class DataProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // URL_BASE and PublicIpUrl return references to state shared by the whole process, so every
    // test of this fixture overwrites them here with the address of its own server before making a
    // call.
    WebRequestsDataProvider::URL_BASE() = server.Base();
    TaskUtils::PublicIpUrl() = server.Base() + "ip";
    DebugLog::SetSink([this](DebugLog::Level, const std::string& line) { lines.push_back(line); }, true);
  }
  // The sink set in SetUp holds `this`. It is dropped here because the fixture object dies after
  // TearDown, and a later log line would be pushed into a destroyed vector.
  void TearDown() override { DebugLog::SetSink({}, false); }

  // Members are destroyed in reverse order, so the server, declared first, outlives the provider
  // that talks to it.
  TestServer server;
  WebRequestsDataProvider provider;
  std::vector<std::string> lines;
};

TEST_F(DataProviderTest, AddressesFollowTheTableAndIdsStayOneSegment) {
  struct Case {
    const char* why;
    // The request is wrapped in a function and sent only inside the loop below. Building the table
    // therefore sends nothing, and Last() belongs to the row being checked.
    std::function<void()> call;
    const char* method;
    const char* path;
  };
  const std::string t = "Bearer tok";
  // Each row pins how route, id and suffix are joined, since the slashes differ between routes.
  // For the summon, the route, "e2" and "/summon" give "/logic/events/e2/summon"; the level-up
  // puts a "/" after the id, while the settings route ends with the id.
  const std::vector<Case> cases = {
      {"level-up: id then /", [&] { Await(provider.LevelUpCardById(RoutesUrl::LOGIC_LEVEL_UP_CARD_BY_ID, t, "xyz")); }, "GET", "/logic/level-up-card/xyz/"},
      {"settings: id, nothing after", [&] { Await(provider.GetUserSettings(RoutesUrl::USER_SETTINGS_GET, t, "abc")); }, "GET", "/settings/user/abc"},
      {"card reward by id", [&] { Await(provider.GetCardRewardById(RoutesUrl::CARD_REWARDS_GET_BY_ID, t, "42")); }, "GET", "/cards-rewards/card-reward/42"},
      {"offer list: route then /", [&] { Await(provider.PostInAppPurchases(RoutesUrl::URL_POST_IN_APP_PURCHASES, t)); }, "POST", "/in-app-purchase/filtered-for-user/"},
      {"reload: no trailing /", [&] { Await(provider.PostPurchaseReload(RoutesUrl::URL_POST_IN_APP_PURCHASES_RELOAD, t)); }, "POST", "/in-app-purchase/reload"},
      {"summon: route, event id, /summon", [&] { Await(provider.PostPlaySummon(RoutesUrl::URL_EVENTS_PLAY_SUMMON, t, "e2", 10)); }, "POST", "/logic/events/e2/summon"},
      {"leaderboard rewards ignore the user id", [&] { Await(provider.GetLeaderboardRewardsUi(RoutesUrl::URL_LEADERBOARD_REWARDS_UI, t, "u7")); }, "GET", "/leaderboards-rewards/active/"},
      {"leaderboard by user id", [&] { Await(provider.GetLeaderboardUi(RoutesUrl::URL_LEADERBOARD_UI, t, "u7")); }, "GET", "/logic/leaderboard-ui/u7"},
      {"early unlock keeps the trailing /", [&] { Await(provider.UnlockChestCycle(RoutesUrl::UNLOCK_CHEST_CYCLE, t)); }, "POST", "/logic/unlock-chests-reward/"},
      {"deck by player id then /", [&] { Await(provider.GetDeckByPlayerId(RoutesUrl::DECKS_GET_BY_ID, t, "p1")); }, "GET", "/user-decks/user/p1/"},
      {"data deletion is a DELETE", [&] { Await(provider.DeletePrivacyFrameworkAllInfo(RoutesUrl::URL_DELETE_PRIVACY_FRAMEWORK_ALL_INFO, t)); }, "DELETE", "/privacy-framework/coordinated-deletion-system"},
  };
  for (const auto& c : cases) {
    c.call();
    EXPECT_EQ(server.Last().Method, c.method) << c.why;
    EXPECT_EQ(server.Last().Path, c.path) << c.why;
    // The token goes out exactly as passed in. "Bearer tok" already holds its scheme, so a
    // provider adding its own prefix would fail here.
    EXPECT_EQ(server.Last().Headers.find("authorization")->second, t) << c.why;
  }

  // An id holding "/" is percent-encoded, so it cannot address another route; the error
  // context stays the bare route.
  std::string seenTarget;
  server.Respond([&](const httplib::Request& request, httplib::Response& response) {
    seenTarget = request.path;
    // The failing status is needed because the test reads the error context, which should be the
    // route without the id.
    response.status = 404;
  });
  const auto result = Await(provider.GetChestById(RoutesUrl::URL_GET_CHEST_BY_ID, t, "../admin-settings/x"));
  EXPECT_EQ(result.error.context, "chests/ch/");
  // rfind with position 0 can match only at the very start, so this is a prefix test: the "../"
  // inside the id must not have moved the request out of "/chests/ch/".
  EXPECT_EQ(seenTarget.rfind("/chests/ch/", 0), 0u) << seenTarget;
}

TEST_F(DataProviderTest, FormsAndJsonBodiesGoOutAsSpecified) {
  const std::string t = "Bearer tok";
  DeckData deck;
  // This list is joined with a plain comma, giving a%2Cb%2Cc, whereas the pre-battle request
  // further down joins its deck with a comma and a space, giving a%2C+b%2C+c. The two must not be
  // unified.
  deck.referenceCardIds = std::vector<std::string>{"a", "b", "c"};
  deck.name = "D";
  deck.userId = "u";
  Await(provider.CreateNewDeck(RoutesUrl::DECKS_POST_NEW, t, deck));
  EXPECT_EQ(server.Last().Body, "referenceCardIds=a%2Cb%2Cc&name=D&userId=u&activeDeck=false");
  EXPECT_EQ(deck.referenceCardIds->size(), 3u) << "the deck passed in is unchanged";

  Await(provider.PostPreBattleByUserID(RoutesUrl::MATCH_GET_PRE_BATTLE_BY_USER, t, "m", "bot", "arena-1", "TROPHYROAD",
                                       "", "", {"a", "b", "c"}));
  // Empty texts stay in the form as "matchTypeDetail=&eventId=" and are not left out.
  EXPECT_EQ(server.Last().Body,
            "matchId=m&id=bot&arena=arena-1&matchType=TROPHYROAD&matchTypeDetail=&eventId=&userDeck=a%2C+b%2C+c");

  Await(provider.ClaimAllRewardMissionRoad(RoutesUrl::URL_CLAIM_ALL_MISSION_ROAD_REWARD, t, {"a", "b"}, "Daily"));
  EXPECT_EQ(server.Last().Body, R"({"missionRoadType":"Daily","rewardIds":["a","b"]})");
  EXPECT_EQ(server.Last().Headers.find("Content-Type")->second, "application/json");
  Await(provider.ClaimManyMissionTokens(RoutesUrl::URL_CLAIM_MANY_MISSION_TOKEN, t, {}));
  // An empty id list is sent as an empty array, not as null and not by dropping the key.
  EXPECT_EQ(server.Last().Body, R"({"missionIds":[]})");

  Await(provider.StartNewMatch(RoutesUrl::MATCH_POST_NEW_MATCH, "ph1", "u1", {"a", "b"}, "arena-1", true, 120, 3,
                               "TROPHYROAD", std::nullopt, std::nullopt, t));
  const auto match = Json::parse(server.Last().Body);
  // The match record goes out with all its 39 keys, including those the call gives no value for.
  EXPECT_EQ(match.size(), 39u);
  // The flag travels as the text "true", not as a JSON boolean.
  EXPECT_EQ(match["isBot"], "true");
  // `match` is const, so operator[] cannot add a missing key as null. The two nullopt arguments
  // must really be present in the body as nulls.
  EXPECT_TRUE(match["matchTypeDetail"].is_null());
  EXPECT_TRUE(match["eventId"].is_null());
  EXPECT_EQ(match["userIds"], Json::array());
  EXPECT_EQ(match["usersDecks"], Json::array());
  // The deck of the player is one joined text, while the two list fields above stay empty arrays.
  EXPECT_EQ(match["userDeck"], "a, b");
  EXPECT_EQ(match["startMatch"], "0001-01-01T00:00:00");
  EXPECT_EQ(match["stars"], 0);
  // Compares the raw text because parsing loses the order of the keys. In alphabetical order
  // "eventId" would come between "_id" and "id", so this prefix shows that the fields are sent in
  // a fixed order of their own. The 40 characters end in the middle of the fourth name.
  EXPECT_EQ(server.Last().Body.substr(0, 40), R"({"_id":null,"id":null,"userIds":[],"user)");

  AuthData auth{"linked-7", "identity:linked-7", Authentication::IdentityProvider::Google};
  Await(provider.SetPlayerId(RoutesUrl::USERS_PUT_SET_PLAYER_ID, t, auth, "device-1", false));
  // The provider name is sent in lower case and the keep flag as the text "false".
  EXPECT_EQ(server.Last().Body,
            R"({"playerIdOnDevice":"device-1","playerIdLinked":"linked-7","keepDataFromLinked":"false","unity-token":"identity:linked-7","linked":"google"})");

  server.Respond([](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.path == "/ip" ? "9.9.9.9" : "{}", "text/plain");
  });
  AuthData guest{"p1", "identity:p1", Authentication::IdentityProvider::Guest};
  Await(provider.SignUpByPlayerId(RoutesUrl::USERS_POST_NEW_GUEST, guest));
  // The sign-up is the last request although two were made, which shows that the ip lookup comes
  // first. A copy is kept because later calls replace Last().
  const auto signUp = server.Last();
  EXPECT_EQ(signUp.Body, "playerId=p1&unity-token=identity%3Ap1&linked=guest&ip=9.9.9.9");
  // Both a missing header and an empty one are accepted.
  if (auto it = signUp.Headers.find("authorization"); it != signUp.Headers.end()) {
    EXPECT_EQ(it->second, "") << "a sign-up never sends a token";
  }
  Await(provider.PostRefreshToken(RoutesUrl::USERS_POST_REFRESH_TOKEN, "", guest));
  // The refresh form names the identity field "provider" where sign-up and login say "linked", and
  // it carries no ip.
  EXPECT_EQ(server.Last().Body, "playerId=p1&unity-token=identity%3Ap1&provider=guest");
  Await(provider.LoginByPlayerId(RoutesUrl::USERS_POST_BY_PLAYER_ID, guest, t));
  // Login repeats the token inside the form, so its space becomes "+".
  EXPECT_EQ(server.Last().Body, "token=Bearer+tok&playerId=p1&unity-token=identity%3Ap1&linked=guest&ip=9.9.9.9");
  Await(provider.PostPurchaseConfirmation(RoutesUrl::URL_POST_PURCHASE_CONFIRMATION, t, "o1", "Google", "", ""));
  EXPECT_EQ(server.Last().Body, "inAppPurchaseId=o1&store=Google&receipt=&userPurchaseId=");
}

TEST_F(DataProviderTest, FailuresBecomeErrorDataWithTheRoute) {
  const std::string t = "Bearer tok";
  // This is valid JSON, but an array where an object is expected. It must end as the same error as
  // text that is not JSON at all.
  server.Answer(200, "[1, 2]");
  auto array = Await(provider.GetCardReferences(RoutesUrl::CARDREFS_GET_ALL, t));
  EXPECT_EQ(array.status, ResultType::Error);
  EXPECT_EQ(array.error, ErrorData("Deserialize Error", "cards-references/"));
  EXPECT_FALSE(array.cardsReferencesData.has_value());

  server.Answer(200, "not json");
  auto notJson = Await(provider.OpenChest(RoutesUrl::URL_OPEN_CHEST, t, "c1", "u1"));
  EXPECT_EQ(notJson.error, ErrorData("Deserialize Error", "logic/open-chest"));
  EXPECT_EQ(server.Last().Body, "userId=u1&chestId=c1");

  struct Case {
    int status;
    ErrorCode code;
  };
  // Only 401, 421 and 422 have codes of their own here; 403, 404 and 500 all become Unknown.
  for (const auto& c : {Case{401, ErrorCode::InvalidSession}, Case{421, ErrorCode::NotEnoughGems},
                        Case{422, ErrorCode::ValidationError}, Case{403, ErrorCode::Unknown},
                        Case{404, ErrorCode::Unknown}, Case{500, ErrorCode::Unknown}}) {
    server.Answer(c.status, R"({"msg":"no"})");
    const auto result = Await(provider.UnlockChestCycle(RoutesUrl::UNLOCK_CHEST_CYCLE, t));
    EXPECT_EQ(result.error.code, c.code) << c.status;
    EXPECT_EQ(result.error.context, "logic/unlock-chests-reward/");
    // A search is used, not equality, because the text also carries the status line in front of
    // the body.
    EXPECT_NE(result.error.response.find(R"({"msg":"no"})"), std::string::npos) << "the full transport text is kept";
  }

  server.Answer(200, "anything, not JSON");
  // Any successful answer will do for this call, since its body is not parsed.
  EXPECT_EQ(Await(provider.PostRateUs(RoutesUrl::URL_POST_RATE_US, t, "great")).status, ResultType::Success);

  server.Answer(200, "{not json");
  UserSettingsData settings;
  auto edit = provider.SetUserSettings(RoutesUrl::SETTINGS_PUT_EDIT, t, settings);
  // Polled directly instead of through Await, because the test wants the error held by the future
  // and not its value. ASSERT keeps HasError from being read on an unfinished future.
  ASSERT_TRUE(WebRequests::PollUntilDone(edit));
  EXPECT_TRUE(edit.HasError()) << "the settings edit ends with the parse exception";
}

TEST_F(DataProviderTest, SignUpRefusalsAndAdminSettingsAndTheMatchEnd) {
  struct Case {
    const char* why;
    int status;
    const char* body;
    ErrorCode code;
    const char* response;
  };
  // A "blocked" or "banned" message replaces the whole transport text with that single word and
  // leaves the code Unknown, even for status 422, which otherwise means ValidationError. With
  // another message, or with no brace to start JSON from, the common error stays as it is.
  const Case cases[] = {
      {"blocked is recognised whatever the status", 403, R"({"msg":"blocked"})", ErrorCode::Unknown, "blocked"},
      {"banned likewise", 422, R"({"msg":"banned"})", ErrorCode::Unknown, "banned"},
      {"another msg keeps the common error", 422, R"({"msg":"other"})", ErrorCode::ValidationError,
       R"(HTTP/1.1 422 Unprocessable Entity {"msg":"other"})"},
      {"no { in the text", 401, "plain", ErrorCode::InvalidSession, "HTTP/1.1 401 Unauthorized plain"},
  };
  for (const auto& c : cases) {
    server.Respond([&](const httplib::Request& request, httplib::Response& response) {
      // The ip lookup has to succeed in every case, so that the refusal reaches the sign-up
      // itself.
      if (request.path == "/ip") return response.set_content("1.1.1.1", "text/plain");
      response.status = c.status;
      response.set_content(c.body, "application/json");
    });
    const auto result = Await(provider.SignUpByPlayerId(RoutesUrl::USERS_POST_NEW_GUEST, AuthData{"p", "a"}));
    EXPECT_EQ(result.status, ResultType::Error) << c.why;
    EXPECT_EQ(result.error.code, c.code) << c.why;
    EXPECT_EQ(result.error.response, c.response) << c.why;
    EXPECT_EQ(result.error.context, "users/new-user-guest") << c.why;
  }

  server.Answer(200, R"({"adminSettings": []})");
  // An empty list is a success without settings, a longer list yields its first entry, and a
  // missing key is a deserialize error.
  auto empty = Await(provider.GetAdminSettings(RoutesUrl::ADMIN_SETTINGS_GET, "t"));
  EXPECT_EQ(empty.status, ResultType::Success);
  EXPECT_FALSE(empty.adminSettings.has_value());
  server.Answer(200, R"({"adminSettings": [{"version": "a"}, {"version": "b"}]})");
  EXPECT_EQ(Await(provider.GetAdminSettings(RoutesUrl::ADMIN_SETTINGS_GET, "t")).adminSettings->version, "a");
  server.Answer(200, R"({})");
  EXPECT_EQ(Await(provider.GetAdminSettings(RoutesUrl::ADMIN_SETTINGS_GET, "t")).error.response, "Deserialize Error");

  // The totals beside the match differ on purpose from those inside it: the result must show 25
  // and 30, so the outer values overwrite the nested 1 and 2.
  server.Answer(200, R"({"match": {"trophies": 1, "gold": 2}, "trophies": 25, "gold": 30, "medalsWins": 0})");
  auto ended = Await(provider.EndMatch(RoutesUrl::MATCH_POST_END_MATCH, EndMatchData{}, "t"));
  ASSERT_EQ(ended.status, ResultType::Success);
  EXPECT_EQ(ended.matchResult->match->trophies, 25);
  EXPECT_EQ(ended.matchResult->match->gold, 30);
  // Without the match record the answer counts as unreadable, although the status is 200.
  server.Answer(200, R"({"trophies": 25})");
  EXPECT_EQ(Await(provider.EndMatch(RoutesUrl::MATCH_POST_END_MATCH, EndMatchData{}, "t")).error,
            ErrorData("Deserialize Error", "matches/finish-game"));
}

TEST_F(DataProviderTest, NoLogLineCarriesTheTokenOfAnAnswer) {
  // The same secret is placed in the answer and in the authorization value of the calls below, so
  // a leak from either side is noticed.
  server.Answer(200, R"({"user": {"token": "secret-token-123"}, "card": {}, "token": "secret-token-123"})");
  Await(provider.ClaimReward(RoutesUrl::URL_CLAIM_XP_REWARD, "Bearer secret-token-123", "r1"));
  Await(provider.LevelUpCardById(RoutesUrl::LOGIC_LEVEL_UP_CARD_BY_ID, "Bearer secret-token-123", "c1"));
  Await(provider.PostPurchaseConfirmation(RoutesUrl::URL_POST_PURCHASE_CONFIRMATION, "Bearer secret-token-123", "o", "s", "r", ""));
  Await(provider.PostPreBattleByUserID(RoutesUrl::MATCH_GET_PRE_BATTLE_BY_USER, "Bearer secret-token-123", "m", "bot", "a", "T", "", "", {}));
  // Without this check the loop below would pass on an empty log.
  ASSERT_FALSE(lines.empty());
  // Searches for the front part of the secret only, so a shortened token is found too.
  for (const auto& line : lines) EXPECT_EQ(line.find("secret-token"), std::string::npos) << line;
  // Whole lines are compared: the route and the word "Path" are logged without a space between
  // them.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "logic/claim-xp-rewardPath"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "r1 reward Id"), lines.end());
}

TEST(DataProvider, ExtractJSONFromString) {
  EXPECT_EQ(WebRequestsDataProvider::ExtractJSONFromString("no brace"), "");
  EXPECT_EQ(WebRequestsDataProvider::ExtractJSONFromString("{a}"), "{a}");
  // The cut starts at the brace, which drops the status line and leaves text that can be parsed.
  EXPECT_EQ(WebRequestsDataProvider::ExtractJSONFromString("HTTP/1.1 403 Forbidden {\"msg\":\"banned\"}"), "{\"msg\":\"banned\"}");
  EXPECT_EQ(RoutesUrl::HEALTH_CHECK(), RoutesUrl::CDN_BASE() + "/healthy");
}

}  // namespace
}  // namespace backend

// The settings edit as an attacker sends it: for each member the client may set, a wrong type
// and an oversize value are refused with 400 and leave the stored settings as they were; what
// the edit accepts, the client reads and sends back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/backend/RoutesUrl.h"
#include "services/backend/Game.h"
#include "tests/services/backend/BackendFixture.h"

namespace backend_tests {
namespace {

using backend::ResultType;
using services::Json;

class BackendSettingsEditTest : public BackendTest {
 protected:
  Json Stored(const Player& p) {
    const auto answer = Send("GET", "settings/user/" + p.UserId, std::nullopt, p.Token);
    EXPECT_EQ(answer.StatusCode, 200);
    return Json::parse(answer.Body.value_or("null"), nullptr, false);
  }
};

TEST_F(BackendSettingsEditTest, WrongTypesAndSizesOfEveryClientMemberAreRefusedAndChangeNothing) {
  const Player p = SignUp("edit-attacker");
  const std::string longText(65, '1');
  const std::string huge(40000, 'x');
  struct Case {
    const char* key;
    Json value;
  };
  const std::vector<Case> cases = {
      // Flags
      {"firstRun", "false"},
      {"firstRun", huge},
      {"acceptedTerms", 1},
      {"acceptedTerms", Json::array({true})},
      {"tutorialOpenChestCompleted", nullptr},
      {"tutorialOpenChestCompleted", 1e308},
      {"changeName", "true"},
      // Counts (32-bit, from 0)
      {"tutorialDeckCompleted", "3"},
      {"tutorialDeckCompleted", 2147483648LL},
      {"tutorialDeckCompleted", 18446744073709551615ULL},
      {"tutorialStageCompleted", 1.5},
      {"tutorialStageCompleted", 1e12},
      {"tutorialStageCompleted", -1},
      // Date-times: text of at most 64 bytes that the client reads and writes back unchanged
      {"lastDailyReload", 5},
      {"lastDailyReload", nullptr},
      {"lastDailyReload", "2026-01-02T03:04:05." + std::string(60, '0') + "Z"},
      {"lastDailyReload", "2026-01-02T03:04:05+99:99"},
      {"lastSpecialOfferTimestamp1", Json{{"at", "2026-01-02"}}},
      {"lastSpecialOfferTimestamp1", "2026-01-02T03:04:05+24:00"},
      {"lastSpecialOfferTimestamp2", true},
      {"lastSpecialOfferTimestamp2", "9999-12-31T23:59:60Z"},
      {"lastStarterPackShownTimestamp", 0},
      {"lastStarterPackShownTimestamp", huge},
      {"lastArenaPackShownTimestamp", Json::array()},
      {"lastArenaPackShownTimestamp", "2026-01-02T03:04:05-05:60"},
      // Texts (at most 64 bytes)
      {"lastSpecialOfferLoaded1", 7},
      {"lastSpecialOfferLoaded1", longText},
      {"lastSpecialOfferLoaded2", Json{{"a", 1}}},
      {"lastSpecialOfferLoaded2", huge},
      // The name goes with changeName; the user id names the caller
      {"userName", 7},
      {"userName", Json::array({"Grace"})},
      {"userId", 7},
      {"userId", Json::object()},
  };
  const Json before = Stored(p);
  ASSERT_TRUE(before.contains("settings"));
  for (const auto& c : cases) {
    // Each bad member rides with valid changes (a name change among them), so a partial
    // apply would show in what is stored.
    Json body = {{"userId", p.UserId}, {"changeName", true}, {"userName", "Grace"}, {"firstRun", false},
                 {"tutorialStageCompleted", 4}, {"lastSpecialOfferLoaded1", "offer"}};
    body[c.key] = c.value;
    const auto answer = Send("PUT", backend::RoutesUrl::SETTINGS_PUT_EDIT, body.dump(), p.Token);
    EXPECT_EQ(answer.StatusCode, 400) << c.key << " = " << c.value.dump().substr(0, 60);
  }
  // A name past its length is a refused name (422), which the client puts back.
  const Json longName = {{"userId", p.UserId}, {"changeName", true}, {"userName", huge}, {"firstRun", false}};
  EXPECT_EQ(Send("PUT", backend::RoutesUrl::SETTINGS_PUT_EDIT, longName.dump(), p.Token).StatusCode, 422);
  const Json after = Stored(p);
  EXPECT_EQ(after["settings"], before["settings"]) << "refused edits changed nothing";
  EXPECT_EQ(after["userData"]["gems"], before["userData"]["gems"]) << "no name change was charged";

  // The same valid changes alone are taken: the refusals were the bad members'.
  const Json valid = {{"userId", p.UserId}, {"changeName", true}, {"userName", "Grace"}, {"firstRun", false}};
  EXPECT_EQ(Send("PUT", backend::RoutesUrl::SETTINGS_PUT_EDIT, valid.dump(), p.Token).StatusCode, 200);
  EXPECT_EQ(Stored(p)["settings"]["userName"], "Grace");
}

TEST_F(BackendSettingsEditTest, WhatTheEditAcceptsTheClientReadsAndSendsBack) {
  const Player p = SignUp("edit-round-trip");
  const std::vector<std::pair<const char*, const char*>> accepted = {
      {"lastDailyReload", "9999-12-31T23:59:59-23:59"},
      {"lastSpecialOfferTimestamp1", "0001-01-01T00:00:00+23:59"},
      {"lastSpecialOfferTimestamp2", "2026-01-02T03:04:05.1234567891234Z"},
      {"lastStarterPackShownTimestamp", "2026-01-02"},
      {"lastArenaPackShownTimestamp", "2026-01-02 03:04"},
  };
  for (const auto& [key, value] : accepted) {
    const Json body = {{"userId", p.UserId}, {key, value}};
    ASSERT_EQ(Send("PUT", backend::RoutesUrl::SETTINGS_PUT_EDIT, body.dump(), p.Token).StatusCode, 200) << key << " = " << value;
    // The client's own read, then its edit of the record as read.
    const auto read = Await(provider.GetUserSettings(backend::RoutesUrl::USER_SETTINGS_GET, p.Token, p.UserId));
    ASSERT_EQ(read.status, ResultType::Success) << key << " = " << value << ": " << read.error.response;
    const auto sent = Await(provider.SetUserSettings(backend::RoutesUrl::SETTINGS_PUT_EDIT, p.Token, *read.userSettings->settings));
    EXPECT_EQ(sent.status, ResultType::Success) << key << " = " << value << ": " << sent.error.response;
  }
}

}  // namespace
}  // namespace backend_tests

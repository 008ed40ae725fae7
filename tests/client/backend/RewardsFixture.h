#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/client/backend/AnalyticsRecording.h"
#include "client/backend/Analytics.h"
#include "client/backend/DataManager.h"
#include "client/backend/RoutesUrl.h"
#include "tests/client/backend/AccountsFixture.h"

namespace backend_tests {

// Every analytics report, in the order made: the flows as structured records and one line each
// in `order` ("item:chest:sink", "item:card:source", "open", "currency:gems:source",
// "trophy", "error:<text>").
class RewardReports : public backend::RecordingBase {
 public:
  std::vector<std::string> order;
  std::vector<backend::CurrencyFlow> currencies;
  std::vector<backend::ItemFlow> items;
  std::vector<backend::EventChestOpen> opens;
  std::vector<backend::TrophyProgression> trophies;
  std::vector<std::string> errors;

  void Log(const std::string&) override {}
  void LogError(const std::string& text) override {
    errors.push_back(text);
    order.push_back("error:" + text);
  }
  void LogExceptionMessage(const std::string&) override {}
  void LogNetworkRequest(const std::string&, const std::string&, std::int64_t, std::int64_t, std::uint64_t) override {}
  void CurrencyFlowLog(const backend::CurrencyFlow& flow) override {
    currencies.push_back(flow);
    order.push_back("currency:" + flow.currency + ":" + flow.movement);
  }
  void ItemFlowLog(const backend::ItemFlow& flow) override {
    items.push_back(flow);
    order.push_back("item:" + flow.family + ":" + flow.movement);
  }
  void ChestOpenLog(const backend::EventChestOpen& event) override {
    opens.push_back(event);
    order.push_back("open");
  }
  void TrophyProgressionLog(const backend::TrophyProgression& record) override {
    trophies.push_back(record);
    order.push_back("trophy");
  }
  void Clear() { *this = RewardReports(); }
  // Reports other than request timings and log lines.
  [[nodiscard]] bool Silent() const { return order.empty(); }
};

// A signed-in player on the in-process backend whose account the data managers see, with the
// analytics recorded.
class RewardsTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    client::AnalyticsBridge::Install(&flows);
  }
  void TearDown() override {
    client::AnalyticsBridge::Install(nullptr);
    AccountsTest::TearDown();
  }

  // Signs up and installs the account as the log-in does (the user record with its token).
  Player Join(const std::string& playerId) {
    Player joined = SignUp(playerId);
    if (joined.Login.user) backend::DataManagerBase::SetUserData(*joined.Login.user, joined.Login.user->token);
    return joined;
  }

  // One match won against a bot with `stars` of the star flags set; its chest waits unopened.
  void WinMatch(const Player& p, int stars, const std::string& photon) {
    std::vector<std::string> deck;
    for (const auto& card : *p.Login.cards) deck.push_back(*card._id);
    const auto pre = Await(provider.PostPreBattleByUserID(backend::RoutesUrl::MATCH_GET_PRE_BATTLE_BY_USER, p.Token, photon,
                                                         "bot", "arena-1", "TROPHYROAD", "", "", deck));
    ASSERT_EQ(pre.status, backend::ResultType::Success) << pre.error.response;
    const auto started = Await(provider.StartNewMatch(backend::RoutesUrl::MATCH_POST_NEW_MATCH, photon, p.UserId, deck,
                                                      "arena-1", true, 100, 0, "TROPHYROAD", std::nullopt, std::nullopt,
                                                      p.Token));
    ASSERT_EQ(started.status, backend::ResultType::Success) << started.error.response;
    backend::EndMatchData end;
    end.userId = p.UserId;
    end.idPhoton = photon;
    end.win = "true";
    bool* flags[] = {&end.survivor, &end.unbreakable, &end.conqueror, &end.blitz, &end.slayer, &end.challenger};
    for (int i = 0; i < stars && i < 6; ++i) *flags[i] = true;
    const auto ended = Await(provider.EndMatch(backend::RoutesUrl::MATCH_POST_END_MATCH, end, p.Token));
    ASSERT_EQ(ended.status, backend::ResultType::Success) << ended.error.response;
  }
  void WinMatches(const Player& p, int count, int stars = 3) {
    for (int i = 0; i < count; ++i) WinMatch(p, stars, "photon-" + p.UserId + "-" + std::to_string(i));
  }

  // The player's unopened chests as the backend holds them now.
  std::vector<backend::ChestData> OwnedChests(const Player& p) {
    const auto login = Await(provider.LoginByPlayerId(backend::RoutesUrl::USERS_POST_BY_PLAYER_ID, p.Auth, p.Token));
    std::vector<backend::ChestData> unopened;
    if (login.loginData && login.loginData->userChests) {
      for (const auto& chest : *login.loginData->userChests) {
        if (chest.opened.value_or("").empty()) unopened.push_back(chest);
      }
    }
    return unopened;
  }

  RewardReports flows;
};

}  // namespace backend_tests

#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "client/backend/Analytics.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/RoutesUrl.h"
#include "client/shell/Signal.h"
#include "tests/client/backend/AccountsFixture.h"

namespace backend_tests {

template <class... Args>
void Listen(client::Signal<Args...>& signal, std::type_identity_t<std::function<void(Args...)>> call) {
  typename client::Signal<Args...>::Handler handler;
  handler.call = std::move(call);
  signal.Connect(std::move(handler));
}

// Currency and item flows; each currency flow with the gold of the user installed when it was
// reported.
class FlowRecorder : public backend::IAnalyticsService {
 public:
  struct Seen {
    backend::CurrencyFlow flow;
    std::int32_t installedGold;
  };
  std::vector<Seen> flows;
  std::vector<backend::ItemFlow> items;
  void Log(const std::string&) override {}
  void LogError(const std::string&) override {}
  void LogException(const std::string&) override {}
  void LogNetworkRequest(const std::string&, const std::string&, std::int64_t, std::int64_t, std::uint64_t) override {}
  void CurrencyFlowLog(const backend::CurrencyFlow& flow) override {
    const auto user = backend::DataManagerBase::GetUserData();
    flows.push_back({flow, user ? user->gold : -1});
  }
  void ItemFlowLog(const backend::ItemFlow& flow) override { items.push_back(flow); }
};

// A signed-up player whose log-in answer is installed as the log-in installs it, and analytics
// recorded.
class CardsTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    backend::AnalyticsBridge::SetService(&analytics);
  }
  void TearDown() override {
    backend::AnalyticsBridge::SetService(nullptr);
    AccountsTest::TearDown();
  }
  backend::CardsDataManager& Cards() { return *backend::CardsDataManager::Instance(); }
  Player SignIn(const std::string& playerId) {
    Player p = SignUp(playerId);
    backend::DataManagerBase::SetUserData(*p.Login.user, std::nullopt);
    auto decks = std::make_shared<backend::DecksData>();
    decks->userDecks = p.Login.userDecks;
    Cards().SetDecksData(decks);
    Cards().SetCardsData(p.Login.cards);
    return p;
  }
  // Requests the backend served on one route (its log line "METHOD /route STATUS").
  std::size_t Requests(const std::string& method, const std::string& route) {
    std::lock_guard lock(logMutex);
    const std::string prefix = method + " /" + route + " ";
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  // A won bot match: 20 XP on the backend.
  void WinMatch(const Player& p, const std::string& photon) {
    using R = backend::RoutesUrl;
    const auto deck = (*p.Login.userDecks)[0];
    ASSERT_EQ(Await(provider.StartNewMatch(R::MATCH_POST_NEW_MATCH, photon, p.UserId, *deck.referenceCardIds, "arena-1", true, 100, 0,
                                           "TROPHYROAD", std::nullopt, std::nullopt, p.Token))
                  .status,
              backend::ResultType::Success);
    backend::EndMatchData end;
    end.userId = p.UserId;
    end.idPhoton = photon;
    end.win = "true";
    ASSERT_EQ(Await(provider.EndMatch(R::MATCH_POST_END_MATCH, end, p.Token)).status, backend::ResultType::Success);
  }
  FlowRecorder analytics;
};

}  // namespace backend_tests

#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "client/backend/CardsDataManager.h"
#include "client/shell/Signal.h"
#include "tests/client/backend/RewardsFixture.h"

namespace backend_tests {

template <class... Args>
void Listen(client::Signal<Args...>& signal, std::type_identity_t<std::function<void(Args...)>> call) {
  typename client::Signal<Args...>::Handler handler;
  handler.call = std::move(call);
  signal.Connect(std::move(handler));
}

// A joined player whose decks and cards are installed too, as the log-in installs them.
class CardsTest : public RewardsTest {
 protected:
  backend::CardsDataManager& Cards() { return *backend::CardsDataManager::Instance(); }
  Player SignIn(const std::string& playerId) {
    Player p = Join(playerId);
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
};

}  // namespace backend_tests

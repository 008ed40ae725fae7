/*
 * Checks how the special events manager fetches events, looks up an event's configuration and
 * draws summons, and what each step leaves in the shared user, card and event caches. The first
 * suite runs on the small event table written by the shop fixture, so limits and ids are known
 * numbers. The second uses the game's own content and compares the cache with the backend after a
 * purchase and after a draw. A draw needs a signed-in player; on success its callback runs first
 * and the answer's user and cards are installed afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/backend/PurchasesDataManager.h"
#include "client/backend/SpecialEventsDataManager.h"
#include "simulation/core/GeneratedRecords.h"
#include "tests/client/backend/ShopFixture.h"

namespace backend_tests {
namespace {

using namespace backend;
using sim::EInGameEvent;

SpecialEventsDataManager& Events() { return *SpecialEventsDataManager::Instance(); }

class EventsTest : public ShopTest {
 protected:
  // What a draw leaves: the installed user's scrolls and the size of the card collection.
  struct Seen {
    // Stays at -1 when no user is installed, so a missing user cannot be mistaken for one with 0
    // scrolls.
    std::int32_t scrolls = -1;
    std::size_t cards = 0;
    std::string token;
    // Lets whole snapshots, and vectors of them, be compared in one expectation.
    friend bool operator==(const Seen&, const Seen&) = default;
  };
  // Reads the caches at the moment of the call. Taken inside a draw's callback, it shows whether
  // the answer had been installed by then.
  Seen Now() {
    Seen seen;
    if (const auto user = DataManagerBase::GetUserData()) seen.scrolls = user->summonScrolls;
    if (const auto cards = Cards().GetCardsData(); cards && cards->cards) seen.cards = cards->cards->size();
    seen.token = DataManagerBase::GetToken();
    return seen;
  }
  // The answer's user and cards are the installed ones.
  void ExpectInstalled(const PlaySummonData& answer) {
    const auto user = DataManagerBase::GetUserData();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->summonScrolls, answer.user->summonScrolls);
    // The stored token has the Bearer prefix while the answer's has not, so the prefix is added
    // for the comparison.
    EXPECT_EQ(DataManagerBase::GetToken(), "Bearer " + answer.user->token.value_or(""));
    std::vector<std::string> installed, returned;
    // Cards are reduced to id and amount, as in card-archer:3. The lists are not sorted, so the
    // installed cards must also keep the answer's order.
    for (const auto& card : *Cards().GetCardsData()->cards) installed.push_back(card._id.value_or("") + ":" + std::to_string(card.amount));
    for (const auto& card : *answer.userCards) returned.push_back(card._id.value_or("") + ":" + std::to_string(card.amount));
    EXPECT_EQ(installed, returned);
  }
};

TEST_F(EventsTest, TheFetchCachesThePlayersEventsAndAFailedOneKeepsThem) {
  const Player p = SignIn("events-fetch");
  // Signing in does not bring the events along; they are cached by the first fetch.
  EXPECT_EQ(Events().GetEventsUiData(), nullptr);
  const auto fetched = Await(Events().GetEventsAsync());
  ASSERT_TRUE(fetched);
  ASSERT_EQ(fetched->GetStatus(), ResultType::Success) << fetched->GetError().response;
  const auto cached = Events().GetEventsUiData();
  ASSERT_NE(cached, nullptr);
  ASSERT_EQ(cached->events->size(), 3u);
  EXPECT_EQ(*cached->events->front()._id, "event-summon");
  const auto* result = dynamic_cast<const EventsUiResult*>(fetched.get());
  ASSERT_NE(result, nullptr) << "handed on as the events result";

  // Without a token the next fetch fails, and the pointer comparison below shows the earlier
  // record was left in place.
  DataManagerBase::ClearToken();
  const auto failed = Await(Events().GetEventsAsync());
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->GetStatus(), ResultType::Error);
  EXPECT_EQ(failed->GetError().context, RoutesUrl::URL_EVENTS_UI);
  EXPECT_EQ(Events().GetEventsUiData(), cached);

  Events().SetEventsData(nullptr);
  EXPECT_EQ(Events().GetEventsUiData(), cached) << "a null record is ignored";
}

TEST_F(EventsTest, AnEventKindFindsTheFirstConfigurationOfTheFirstEventOfItsCapitalName) {
  const auto event = [](const std::string& id, const std::string& type, std::vector<std::string> configs) {
    SpecialEventData e;
    e._id = id;
    e.type = type;
    // Makes the list present even when no configuration follows, so that case tests an empty list
    // and not an absent one.
    e.rewardsConfig.emplace();
    for (const auto& c : configs) {
      EventRewardConfig config;
      config._id = c;
      e.rewardsConfig->push_back(config);
    }
    return e;
  };
  struct Case {
    const char* why;
    std::optional<std::vector<SpecialEventData>> events;  // none: no list in the record
    EInGameEvent kind;
    std::optional<std::string> expected;                  // the configuration's id; none: null
  };
  // The search stops at the first event whose type matches. With events o (no configurations) and
  // p (p1), the answer is therefore null, not p1; with o1 and o2 in one event it is o1.
  const Case cases[] = {
      {"its own event's first configuration",
       std::vector{event("c", "COINFARM", {"c1"}), event("o", "ONSLAUGHT", {"o1", "o2"})}, EInGameEvent::ONSLAUGHT, "o1"},
      {"coin farm", std::vector{event("c", "COINFARM", {"c1"}), event("o", "ONSLAUGHT", {"o1"})}, EInGameEvent::COINFARM,
       "c1"},
      {"the type in other letter case does not match", std::vector{event("o", "Onslaught", {"o1"})},
       EInGameEvent::ONSLAUGHT, std::nullopt},
      {"the first of two events of a type", std::vector{event("a", "ONSLAUGHT", {"a1"}), event("b", "ONSLAUGHT", {"b1"})},
       EInGameEvent::ONSLAUGHT, "a1"},
      {"a matching event without configurations", std::vector{event("o", "ONSLAUGHT", {}), event("p", "ONSLAUGHT", {"p1"})},
       EInGameEvent::ONSLAUGHT, std::nullopt},
      {"no event of the kind", std::vector{event("c", "COINFARM", {"c1"})}, EInGameEvent::ONSLAUGHT, std::nullopt},
      {"NONE is a name like the others", std::vector{event("n", "NONE", {"n1"})}, EInGameEvent::NONE, "n1"},
      {"no event list", std::nullopt, EInGameEvent::ONSLAUGHT, std::nullopt},
      {"a kind outside the enumeration", std::vector{event("o", "ONSLAUGHT", {"o1"})}, static_cast<EInGameEvent>(7),
       std::nullopt},
  };
  // Has to come before the loop, since each case caches a record and a null one would be ignored.
  EXPECT_EQ(Events().GetRewardConfigByType(EInGameEvent::ONSLAUGHT), nullptr) << "nothing cached";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A new record per case replaces the previous one. The case without a list still caches a
    // record, just one whose events are empty.
    auto record = std::make_shared<EventsUiData>();
    record->events = c.events;
    Events().SetEventsData(record);
    const auto config = Events().GetRewardConfigByType(c.kind);
    // A null configuration is turned into an empty optional, so found and not found are checked by
    // the same comparison.
    EXPECT_EQ(config ? config->_id : std::nullopt, c.expected);
  }
}

TEST_F(EventsTest, TheFetchedOnslaughtEventGivesItsRules) {
  SignIn("events-rules");
  const auto fetched = Await(Events().GetEventsAsync());
  ASSERT_EQ(fetched->GetStatus(), ResultType::Success);
  const auto config = Events().GetRewardConfigByType(EInGameEvent::ONSLAUGHT);
  ASSERT_NE(config, nullptr);
  // The fixture gives its events the same stage, so it is the id that shows the right
  // configuration was picked.
  EXPECT_EQ(config->_id, "onslaught-config");
  EXPECT_EQ(config->stages, (List<std::string>{{"stages/sample"}}));
}

TEST_F(EventsTest, TheCallbackSeesTheStateBeforeTheDrawWhichIsThenInstalled) {
  SignIn("events-summon");
  ASSERT_EQ(Await(Events().GetEventsAsync())->GetStatus(), ResultType::Success);
  const auto events = Events().GetEventsUiData();
  const Seen before = Now();
  ASSERT_EQ(before.scrolls, 10);

  std::vector<Seen> seenByCallback;
  std::optional<PlaySummonResult> handed;
  // The callback writes to locals by reference, which is sound because Await finishes the call
  // before they go out of scope.
  const auto result = Await(Events().PostPlaySummonAsync("event-summon", 3, [&](const PlaySummonResult& r) {
    seenByCallback.push_back(Now());
    handed = r;
  }));
  ASSERT_EQ(result.status, ResultType::Success) << result.error.response;
  const PlaySummonData& answer = *result.playSummonData;
  // A single snapshot equal to the earlier one proves two things: one call, and scrolls, cards and
  // token all still old at that time.
  EXPECT_EQ(seenByCallback, std::vector<Seen>{before}) << "called once, before the installs";
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->playSummonData->userProgress->progress, 3);
  // 10 scrolls less the 3 drawn. The second draw below starts from this 7 and leaves 5.
  EXPECT_EQ(answer.user->summonScrolls, 7);
  ExpectInstalled(answer);
  EXPECT_EQ(Events().GetEventsUiData(), events) << "the draw leaves the events record alone";

  // Without a callback the draw still installs.
  const auto second = Await(Events().PostPlaySummonAsync("event-summon", 2));
  ASSERT_EQ(second.status, ResultType::Success) << second.error.response;
  EXPECT_EQ(second.playSummonData->user->summonScrolls, 5);
  ExpectInstalled(*second.playSummonData);
}

TEST_F(EventsTest, AFailingCallbackFailsTheCallButTheDrawIsStillInstalled) {
  SignIn("events-callback-throws");
  auto call = Events().PostPlaySummonAsync("event-summon", 1, [](const PlaySummonResult&) {
    throw std::runtime_error("reveal failed");
  });
  // The call is polled instead of awaited because it ends with the callback's exception, which is
  // then rethrown to check its type.
  ASSERT_TRUE(WebRequests::PollUntilDone(call, std::chrono::seconds(10)));
  ASSERT_TRUE(call.HasError());
  EXPECT_THROW(std::rethrow_exception(call.Error()), std::runtime_error);
  // 10 scrolls less 1: the install must not be skipped when the callback throws, or the cache
  // would still show 10.
  EXPECT_EQ(DataManagerBase::GetUserData()->summonScrolls, 9) << "the backend spent the scroll; so does the cache";
}

TEST_F(EventsTest, AFailedDrawChangesNothingAndDoesNotCallBack) {
  struct Case {
    const char* why;
    std::string event;
    std::int32_t amount;
    bool signedOut;
    ErrorCode code;
  };
  // The fixture's summon event allows up to 5 draws at a time, so 6 is the smallest amount over
  // the limit.
  const Case cases[] = {
      {"more than the event allows at once", "event-summon", 6, false, ErrorCode::ValidationError},
      {"no summons", "event-summon", 0, false, ErrorCode::Unknown},
      {"an event the backend does not have", "event-gone", 1, false, ErrorCode::Unknown},
      {"no session", "event-summon", 1, true, ErrorCode::InvalidSession},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    SignIn("events-failure-" + std::to_string(n++));
    const auto user = DataManagerBase::GetUserData();
    const auto cards = Cards().GetCardsData();
    // Cleared after sign-in and after the records are noted, so the draw is the one step that runs
    // without a session.
    if (c.signedOut) DataManagerBase::ClearToken();
    bool called = false;
    const auto result =
        Await(Events().PostPlaySummonAsync(c.event, c.amount, [&](const PlaySummonResult&) { called = true; }));
    EXPECT_EQ(result.status, ResultType::Error);
    EXPECT_EQ(result.error.code, c.code) << result.error.response;
    EXPECT_EQ(result.error.context, RoutesUrl::URL_EVENTS_PLAY_SUMMON);
    EXPECT_FALSE(called);
    // Pointer comparisons: even an equal copy installed by a failed draw would be caught.
    EXPECT_EQ(DataManagerBase::GetUserData(), user);
    EXPECT_EQ(Cards().GetCardsData(), cards);
  }
}

}  // namespace
}  // namespace backend_tests

namespace backend_tests {
namespace {

using namespace backend;

// The game's own shop and events: a gem offer bought, then a summon drawn, the cache matching
// the backend after each step.
class ShopAndSummonTest : public CardsTest {
 protected:
  // Sorted, because the cache and a fresh login may list the same cards in different orders. An
  // absent list counts as an empty one.
  static std::vector<std::string> CardKeys(const List<CardData>& cards) {
    std::vector<std::string> keys;
    for (const auto& card : cards.value_or(std::vector<CardData>{})) {
      keys.push_back(card._id.value_or("") + ":" + std::to_string(card.amount));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  void ExpectCacheMatchesBackend(const Player& p) {
    const UserData held = User(p);
    const auto user = DataManagerBase::GetUserData();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->gold, held.gold);
    EXPECT_EQ(user->gems, held.gems);
    EXPECT_EQ(user->summonScrolls, held.summonScrolls);
    // A new login by the same player returns the cards the backend holds, to be set against the
    // cached ones.
    const auto login = Await(provider.LoginByPlayerId(RoutesUrl::USERS_POST_BY_PLAYER_ID, p.Auth, p.Token));
    ASSERT_TRUE(login.loginData);
    EXPECT_EQ(CardKeys(Cards().GetCardsData()->cards), CardKeys(login.loginData->cards));
  }
};

TEST_F(ShopAndSummonTest, AGemOfferAndASummonLeaveTheCacheAsTheBackendHoldsIt) {
  const Player p = SignIn("shop-and-summon");
  auto& shop = *PurchasesDataManager::Instance();
  ASSERT_EQ(Await(shop.GetInAppPurchasesDataAsync())->GetStatus(), ResultType::Success);
  const auto offer = shop.GetInAppPurchaseData("offer-gold");
  ASSERT_NE(offer, nullptr);
  // Makes sure the offer really costs gems; otherwise the comparison of balances would not
  // exercise a gem payment.
  ASSERT_GT(offer->costHardCoin, 0);
  const auto bought = Await(shop.PostPurchaseConfirmation(*offer, "", std::nullopt, ""));
  ASSERT_EQ(bought.status, ResultType::Success) << bought.error.response;
  ExpectCacheMatchesBackend(p);

  auto& events = *SpecialEventsDataManager::Instance();
  ASSERT_EQ(Await(events.GetEventsAsync())->GetStatus(), ResultType::Success);
  // A copy of the event, so its id stays valid whatever happens to the cached record during the
  // draw.
  const auto event = events.GetEventsUiData()->events->front();
  const auto drawn = Await(events.PostPlaySummonAsync(*event._id, 2));
  ASSERT_EQ(drawn.status, ResultType::Success) << drawn.error.response;
  // The second comparison covers both steps together: the draw's installed user must still carry
  // the balances left by the purchase.
  ExpectCacheMatchesBackend(p);
}

}  // namespace
}  // namespace backend_tests

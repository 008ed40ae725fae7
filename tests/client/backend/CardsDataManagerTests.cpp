/*
 * Drives the cards manager through the fixture's server and checks its cached collection, decks
 * and catalogues after each call. The managers are reached through shared instances, so a test
 * first signs in a player, installs hand-made decks or restarts the world to get a known start.
 * FailRoute forces a status on one route until it is called again with 0, and request counts taken
 * before and after a call show whether anything was sent. The level-up test also merges analytics
 * reports and hub events into one list, because their relative order is part of what it checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "client/backend/Analytics.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/XpRoadDataManager.h"
#include "client/shell/MetagameEvents.h"
#include "tests/client/backend/CardsFixture.h"

namespace backend_tests {
namespace {

using backend::CardData;
using backend::CardsDataManager;
using backend::DataManagerBase;
using backend::DeckData;
using backend::DecksData;
using backend::ResultType;
using R = backend::RoutesUrl;

// Sets only the id, which is enough because the merge recognises a card by its id alone.
CardData Card(const std::string& id) {
  CardData card;
  card._id = id;
  return card;
}

// Leaves _id and userId unset, so a test can tell a local record from a server one by its missing
// _id. The id list is always present, even when empty.
DeckData LocalDeck(const std::string& name, std::vector<std::string> ids = {}) {
  DeckData deck;
  deck.name = name;
  deck.referenceCardIds = std::move(ids);
  return deck;
}

// A card without an id shows as "?" instead of being skipped, so it still breaks a comparison of
// lists.
std::vector<std::string> Ids(const std::vector<CardData>& cards) {
  std::vector<std::string> ids;
  for (const auto& c : cards) ids.push_back(c._id.value_or("?"));
  return ids;
}

TEST_F(CardsTest, TheCollectionIsReplacedWholeAndMergedById) {
  EXPECT_EQ(Cards().GetCards(), nullptr) << "before the log-in";
  EXPECT_FALSE(Cards().GetCardData("a"));
  Cards().UpdateCachedCards({Card("a")});
  EXPECT_EQ(Cards().GetCardsData(), nullptr) << "a merge with no collection creates none";

  Cards().SetCardsData(std::vector<CardData>{Card("a"), Card("b")});
  ASSERT_NE(Cards().GetCards(), nullptr) << "a list with nothing cached creates the collection";
  Cards().SetCardsData(std::nullopt);
  EXPECT_EQ(Ids(*Cards().GetCards()), (std::vector<std::string>{"a", "b"})) << "an answer without cards changes nothing";

  // Has to run before the merge: a snapshot that followed the live collection would read a, b, c
  // in the check below instead of a, b.
  Cards().SetCachedLocalCardsList();
  // The merge must also look at cards it has just added. Starting from a, b, the incoming b is
  // known, the first c is appended, and the second c is then known too.
  Cards().UpdateCachedCards({Card("b"), Card("c"), Card("c")});
  EXPECT_EQ(Ids(*Cards().GetCards()), (std::vector<std::string>{"a", "b", "c"})) << "known ids and a card given twice are added once";
  EXPECT_EQ(Ids(Cards().GetLocalCachedCards()), (std::vector<std::string>{"a", "b"})) << "the snapshot is of the earlier collection";

  Cards().SetCardsData(std::vector<CardData>{Card("z")});
  EXPECT_EQ(Ids(*Cards().GetCards()), (std::vector<std::string>{"z"}));
  // Compares addresses, not contents, so a second record holding equal cards would fail.
  EXPECT_EQ(Cards().GetCardsData().get(), DataManagerBase::Cache().GetData<backend::CardsData>().get()) << "one shared record";
}

// Runs the same fail-then-succeed sequence over four catalogue routes, then uses the fetched data
// for the look-ups.
TEST_F(CardsTest, CatalogueFetchesStoreOnlyWhatSucceeds) {
  const Player p = SignIn("catalogue");
  struct Fetch {
    const char* route;
    std::function<backend::Async<std::shared_ptr<const backend::IResult>>()> start;
    std::function<bool()> stored;
  };
  CardsDataManager& cards = Cards();
  const std::vector<Fetch> fetches = {
      {R::CARDREFS_GET_ALL, [&] { return cards.GetCardReferencesAsync(); }, [&] { return cards.GetCardReferencesData() != nullptr; }},
      {R::CARD_REWARDS_GET_ALL, [&] { return cards.GetCardRewardsAsync(); }, [&] { return cards.GetCardRewardsData() != nullptr; }},
      {R::CARD_REQUIREMENTS_GET_ALL, [&] { return cards.GetCardRequirementsAsync(); }, [&] { return cards.GetCardsRequirementsData() != nullptr; }},
      {R::CARD_REQUIREMENT_CONFIG_GET_ALL, [&] { return cards.GetCardRequirementConfigAsync(); },
       [&] { return cards.GetCardRequirementConfigData() != nullptr; }},
  };
  // The failing fetch has to come first. After a success the record exists, and stored() would
  // answer true whatever a later failure did.
  for (const auto& f : fetches) {
    server->FailRoute(f.route, 500);
    const auto failed = Await(f.start());
    ASSERT_NE(failed, nullptr) << f.route;
    EXPECT_EQ(failed->GetStatus(), ResultType::Error) << f.route;
    EXPECT_EQ(failed->GetError().context, f.route);
    EXPECT_FALSE(f.stored()) << f.route << ": a failure stores nothing";
    server->FailRoute(f.route, 0);
    EXPECT_EQ(Await(f.start())->GetStatus(), ResultType::Success) << f.route;
    EXPECT_TRUE(f.stored()) << f.route;
  }

  // Look-ups over what was fetched: the first match, none otherwise.
  const auto& catalogue = *cards.GetCardReferencesData()->cardReference;
  ASSERT_FALSE(catalogue.empty());
  // Taken from the end, so a look-up that simply returned the first entry would not pass in a
  // longer catalogue.
  const auto& entry = catalogue.back();
  EXPECT_EQ(cards.GetCardReferenceById(*entry._id)->name, entry.name);
  EXPECT_EQ(cards.GetCardReferenceByAssetId(entry.GetAssetId())->_id, entry._id) << "found by the asset id's text";
  EXPECT_FALSE(cards.GetCardReferenceByAssetId(entry.GetAssetId() + 1));
  EXPECT_FALSE(cards.GetCardReferenceById("no-such-card"));
  const auto& owned = *cards.GetCards();
  // Relies on the sign-up granting at least two cards.
  EXPECT_EQ(cards.GetCardDataByRefId(*owned[1].referenceCardId)->_id, owned[1]._id);
  const auto& rewards = *cards.GetCardRewardsData()->cardsRewards;
  ASSERT_FALSE(rewards.empty());
  EXPECT_EQ(cards.GetCardRewardById(*rewards[0]._Id)->Code, rewards[0].Code);
  const auto one = Await(cards.GetCardRewardByIdAsync(*rewards[0]._Id));
  EXPECT_EQ(one.status, ResultType::Success);
  EXPECT_EQ(one.CardRewardsData->_Id, rewards[0]._Id);
}

// The emplace gives an empty list rather than an absent one, so LocalDecks(0) means a player with
// no decks. The numbered names let a test tell which slot was picked.
std::shared_ptr<DecksData> LocalDecks(std::size_t count) {
  auto decks = std::make_shared<DecksData>();
  decks->userDecks.emplace();
  for (std::size_t i = 0; i < count; ++i) decks->userDecks->push_back(LocalDeck("deck " + std::to_string(i)));
  return decks;
}

// A slot that names a deck is kept, even above 2. Otherwise the result is the smaller of the last
// index and 2, and never below 0: slot 2 of two decks gives min(1, 2) = 1, slot 5 of five gives
// min(4, 2) = 2.
TEST_F(CardsTest, TheSelectedSlotIsClampedOnlyWhenItNamesNoDeck) {
  struct Case {
    const char* why;
    std::int32_t stored;
    std::size_t decks;
    // The two differ only with no decks, where slot 0 is reported while the stored 3 is kept.
    std::int32_t reported, storedAfter;
    bool hasDeck;
  };
  const Case cases[] = {
      {"slot 2 of two decks: the last", 2, 2, 1, 1, true},
      {"slot 5 of five decks: at most slot 2", 5, 5, 2, 2, true},
      {"slot 4 of five decks stays, above 2 or not", 4, 5, 4, 4, true},
      {"slot 0 of one deck", 0, 1, 0, 0, true},
      {"no decks: slot 0, no deck, the stored slot untouched", 3, 0, 0, 3, false},
      {"a damaged save's negative slot: the first deck", -1, 3, 0, 0, true},
  };
  for (const auto& c : cases) {
    Cards().SetSelectedDeckSlot(c.stored);
    Cards().SetDecksData(LocalDecks(c.decks));
    // Called before the stored slot is read back, so the check below sees a corrected slot that
    // was written to the save.
    const auto selected = Cards().GetSelectedDeck();
    EXPECT_EQ(selected.slot, c.reported) << c.why;
    EXPECT_EQ(Cards().GetSelectedDeckSlot(), c.storedAfter) << c.why;
    // An assertion, because the name check below dereferences the deck.
    ASSERT_EQ(selected.deck.has_value(), c.hasDeck) << c.why;
    if (c.hasDeck) {
      EXPECT_EQ(selected.deck->name, "deck " + std::to_string(c.reported)) << c.why;
    }
  }
  Cards().SetSelectedDeckSlot(2);
  RestartWorld();
  EXPECT_EQ(Cards().GetSelectedDeckSlot(), 2) << "the slot lives in the save game";
}

TEST_F(CardsTest, EnsureActiveDeckSavesTheSelectedDeckOnlyWhenNoneIsActive) {
  const Player p = SignIn("active");
  // Set to fail up front, so a needless save would show both as a false answer and as a logged
  // request.
  server->FailRoute(R::DECKS_PUT, 500);
  EXPECT_TRUE(Await(Cards().EnsureActiveDeck())) << "the sign-up deck is active: no request";
  EXPECT_EQ(Requests("PUT", R::DECKS_PUT), 0u);

  struct Case {
    const char* why;
    std::int32_t stored;
    int status;
    bool answer;
    std::int32_t storedAfter;
  };
  const Case cases[] = {
      {"the selected deck is made active", 0, 0, true, 0},
      {"a slot past the list falls back to slot 0", 7, 0, true, 0},
      {"a failed save answers false and leaves the deck inactive, so the next call tries again", 0, 500, false, 0},
  };
  // Deck 0 is made inactive again at the start of each case, since a successful case leaves it
  // active and the next call would then send nothing.
  for (const auto& c : cases) {
    (*Cards().GetDecks())[0].activeDeck = false;
    Cards().SetSelectedDeckSlot(c.stored);
    server->FailRoute(R::DECKS_PUT, c.status);
    const auto sent = Requests("PUT", R::DECKS_PUT);
    EXPECT_EQ(Await(Cards().EnsureActiveDeck()), c.answer) << c.why;
    // One PUT per call, whether it succeeds or fails: a failed save is not repeated within the
    // same call.
    EXPECT_EQ(Requests("PUT", R::DECKS_PUT), sent + 1) << c.why;
    // The flag follows the answer. Were it set despite a failed save, the next call would take the
    // deck for active and never retry.
    EXPECT_EQ(Cards().GetDeck(0)->activeDeck, c.answer) << c.why;
    EXPECT_EQ(Cards().GetSelectedDeckSlot(), c.storedAfter) << c.why;
  }
  server->FailRoute(R::DECKS_PUT, 0);
  // Depends on the last case above having left deck 0 inactive.
  EXPECT_TRUE(Await(Cards().EnsureActiveDeck())) << "the retry after the failure saves it";
  EXPECT_TRUE(Cards().GetDeck(0)->activeDeck);
  Cards().SetDecksData(LocalDecks(0));
  EXPECT_FALSE(Await(Cards().EnsureActiveDeck())) << "no deck to make active";
}

// The player starts with one deck and creates at slot 2, so the list must grow to three: the old
// deck at 0, a filler at 1 and the new deck at 2.
TEST_F(CardsTest, ADeckCreatedPastTheListGrowsItWithIndependentEntries) {
  struct Case {
    const char* why;
    int status;  // forced answer of the new-deck route, 0 for none
    // True when slot 2 must end up without an _id, as the check below negates it. An _id there
    // shows that the server's deck was installed.
    bool replaced;
  };
  const Case cases[] = {
      {"the answer replaces the slot's entry", 0, false},
      {"a failure keeps the local entries", 500, true},
  };
  for (const auto& c : cases) {
    // A separate player per case, so each one starts again from a single deck.
    const Player p = SignIn(std::string("create-") + std::to_string(c.status));
    server->FailRoute(R::DECKS_POST_NEW, c.status);
    const auto& owned = *Cards().GetCards();
    const auto created = Await(Cards().CreateNewDeck(LocalDeck("New", {*owned[0]._id}), 2));
    EXPECT_EQ(created.status, c.status == 0 ? ResultType::Success : ResultType::Error) << c.why;
    const auto decks = Cards().GetDecks();
    ASSERT_EQ(decks->size(), 3u) << c.why;
    EXPECT_EQ((*decks)[0]._id, (*p.Login.userDecks)[0]._id) << c.why << ": the existing deck stays";
    EXPECT_EQ((*decks)[1].name, "New") << c.why;
    EXPECT_EQ((*decks)[1]._id, std::nullopt) << c.why << ": the filler is the local record";
    EXPECT_EQ((*decks)[1].userId, p.UserId) << c.why;
    EXPECT_EQ((*decks)[2]._id.has_value(), !c.replaced) << c.why;
    (*decks)[1].referenceCardIds->push_back("edited");
    // Entry 1 now holds two ids. If both entries shared one list, entry 2 would hold two as well.
    EXPECT_EQ((*decks)[2].referenceCardIds->size(), 1u) << c.why << ": editing one entry leaves the other";
    // Lifted before the negative slot is tried, so the error expected there cannot come from the
    // forced 500.
    server->FailRoute(R::DECKS_POST_NEW, 0);
  }
  // A slot below 0 names no entry: refused before any request.
  const auto before = Requests("POST", R::DECKS_POST_NEW);
  EXPECT_EQ(Await(Cards().CreateNewDeck(LocalDeck("Bad"), -1)).status, ResultType::Error);
  EXPECT_EQ(Requests("POST", R::DECKS_POST_NEW), before);
}

// Follows one deck through an accepted edit, a refused one, slots outside the list and a refill by
// cards. The steps build on each other, so their order matters.
TEST_F(CardsTest, ADeckEditShowsAtOnceAndTheAnswerReplacesIt) {
  const Player p = SignIn("edit");
  const auto& owned = *Cards().GetCards();
  DeckData edit = *Cards().GetDeck(0);
  edit.referenceCardIds = std::vector<std::string>{*owned[1]._id, *owned[0]._id};
  // Without the shift, a fast run could give the edit the same updatedAt as the sign-up, and the
  // inequality below would prove nothing.
  server->SetClock(std::time(nullptr) + 3600);  // the edit is stamped an hour after the sign-up
  // Kept unawaited so that the next check can look at the cache before the answer is waited for.
  const auto pending = Cards().SetDeck(edit, 0);
  EXPECT_EQ(*Cards().GetDeck(0)->referenceCardIds, *edit.referenceCardIds) << "shown before the answer";
  EXPECT_EQ(Await(pending).status, ResultType::Success);
  EXPECT_EQ(Cards().GetDeck(0)->updatedAt, pending.Get().userDeck->updatedAt) << "the answer's deck is cached";
  EXPECT_NE(Cards().GetDeck(0)->updatedAt, (*p.Login.userDecks)[0].updatedAt);

  edit.referenceCardIds->push_back("not-my-card");
  EXPECT_EQ(Await(Cards().SetDeck(edit, 0)).status, ResultType::Error);
  // There is no rollback: after a refusal the cache differs from what the server accepted.
  EXPECT_EQ(Cards().GetDeck(0)->referenceCardIds->back(), "not-my-card") << "a refused edit keeps the local change";

  // Slots outside the list: nothing indexed, nothing sent.
  const auto sent = Requests("PUT", R::DECKS_PUT);
  EXPECT_FALSE(Cards().GetDeck(1)) << "a slot equal to the number of decks";
  EXPECT_EQ(Await(Cards().SetDeck(edit, 1)).status, ResultType::Error);
  EXPECT_EQ(Await(Cards().SetDeck(edit, -1)).status, ResultType::Error);
  Cards().UpdateCachedDeck(5, std::vector<std::string>{"x"});
  Cards().UpdateCachedDeck(-1, std::vector<CardData>{Card("x")});
  // Creating a deck past the end grows the list, but updating slot 5 must not.
  EXPECT_EQ(Cards().GetDecks()->size(), 1u);
  EXPECT_EQ(Requests("PUT", R::DECKS_PUT), sent);

  // By cards: the id list is refilled in the given order.
  Cards().UpdateCachedDeck(0, std::vector<CardData>{owned[2], owned[0]});
  // The slot held three ids after the refused edit, so finding exactly two shows that the old list
  // is dropped, not appended to.
  EXPECT_EQ(*Cards().GetDeck(0)->referenceCardIds, (std::vector<std::string>{*owned[2]._id, *owned[0]._id}));
}

// Upgrades a starter card from two starting points: 0 + 20 = 20 XP stays on level 1, while 40 + 20
// = 60 XP reaches level 2.
TEST_F(CardsTest, ALevelUpReportsThenInstallsRaisesItsEventsAndMovesTheCardLast) {
  struct Case {
    const char* why;
    int wins;  // won matches first (20 XP each), the player re-installed after them
    std::vector<std::string> events;
  };
  // One sequence of analytics reports and hub events: the currency report comes before the
  // returned user is installed (UserDataUpdated), the level events after it.
  const Case cases[] = {
      {"XP rose, the level did not", 0, {"currency:coins:sink", "update(xp 0)", "install", "xp+20"}},
      {"the level rose: booster levels, not player levels", 2,
       {"currency:coins:sink", "update(xp 40)", "install", "levelup 1->2", "xp+20"}},
  };
  for (const auto& c : cases) {
    RestartWorld();
    const Player p = SignIn(std::string("level-") + std::to_string(c.wins));
    WinMatches(p, c.wins);
    // The wins happened on the server, so the user is installed again to give the client the new
    // XP before the upgrade.
    DataManagerBase::SetUserData(User(p), std::nullopt);
    ASSERT_EQ(Await(backend::XpRoadDataManager::Instance()->GetXpRoadAsync())->GetStatus(), ResultType::Success);
    // Drops what the setup reported. The listeners are also connected only after the setup's own
    // install, so neither shows up in the expected sequence.
    flows.Clear();

    // The listeners append to the same list the analytics reports go to, which is what makes the
    // order between the two kinds visible.
    auto& events = flows.order;
    auto* hub = client::MetagameEvents::Instance();
    // Reads the XP at the moment of the event. The old value, 0 or 40, shows that the new user is
    // not installed yet.
    Listen(hub->EventUpdateLevel, [&] { events.push_back("update(xp " + std::to_string(DataManagerBase::GetUserData()->playerXP) + ")"); });
    Listen(hub->UserDataUpdated, [&] { events.push_back("install"); });
    Listen(hub->EventXpLevelUp, [&](std::int32_t from, std::int32_t to) {
      events.push_back("levelup " + std::to_string(from) + "->" + std::to_string(to));
    });
    Listen(hub->EventXpAdded, [&](std::int32_t xp) { events.push_back("xp+" + std::to_string(xp)); });

    // A copy, because the upgrade reorders the live collection while the iterator and the old size
    // are still needed.
    const auto owned = *Cards().GetCards();
    // A common starter card: one copy and 20 gold take it to level 2.
    const auto common = std::find_if(owned.begin(), owned.end(),
                                     [](const CardData& card) { return card.rarity == MetagameCard::CardRarity::COMMON; });
    // If the card were already last, the check that it moves there would pass without any move.
    ASSERT_NE(common, owned.begin() + static_cast<std::ptrdiff_t>(owned.size()) - 1) << "the card must not be last already";
    const std::string cardId = *common->_id;
    const std::int32_t goldBefore = DataManagerBase::GetUserData()->gold;
    const auto result = Await(Cards().LevelUpCardById(cardId));
    ASSERT_EQ(result.status, ResultType::Success) << c.why << ": " << result.error.response;

    EXPECT_EQ(events, c.events) << c.why;
    ASSERT_EQ(flows.currencies.size(), 1u) << c.why;
    const auto& flow = flows.currencies[0];
    EXPECT_EQ(flow.context, "card_upgrade_2");
    EXPECT_EQ(flow.refId, result.levelUpData->cardData->GetAnalyticsCardName());
    EXPECT_EQ(flow.amount, goldBefore - DataManagerBase::GetUserData()->gold);
    // The report precedes the install yet carries the balance after payment, so it must come from
    // the returned user and not from the cached one.
    EXPECT_EQ(flow.wallet, DataManagerBase::GetUserData()->gold);

    const auto& after = *Cards().GetCards();
    ASSERT_EQ(after.size(), owned.size()) << c.why;
    EXPECT_EQ(after.back()._id, cardId) << c.why << ": the upgraded card sits last";
    EXPECT_EQ(after.back().level, 2);
    // With the unchanged size, this shows that the card was moved: neither duplicated nor put in
    // place of another.
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [&](const CardData& card) { return card._id == cardId; }), 1);
    const auto progress = backend::XpRoadDataManager::Instance()->GetUserLvlData();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->playerLevel, DataManagerBase::GetUserData()->playerLevel) << c.why << ": the progress is recomputed";
  }
}

// An id the player does not own must give an error with no event, no reordering and no new user.
TEST_F(CardsTest, ARefusedLevelUpChangesNothing) {
  const Player p = SignIn("refused");
  int raised = 0;
  Listen(client::MetagameEvents::Instance()->EventUpdateLevel, [&] { ++raised; });
  const auto before = Ids(*Cards().GetCards());
  const auto user = DataManagerBase::GetUserData();
  const auto result = Await(Cards().LevelUpCardById("not-my-card"));
  EXPECT_EQ(result.status, ResultType::Error);
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(Ids(*Cards().GetCards()), before);
  // Compares the pointer, so even installing an equal copy of the user would be noticed.
  EXPECT_EQ(DataManagerBase::GetUserData(), user) << "no user installed";
}

}  // namespace
}  // namespace backend_tests

/*
 * Drives the home view inside a test engine, from button clicks down to the match requests. The
 * fixture builds a small menu tree and installs FakeServices as the source of decks, player data
 * and matches; tests then click, pause the engine or call the stored callbacks, and read the
 * view's state, its widgets and the services' log. Later cases fill the shared data cache to check
 * the free gift and the chest service. Both the installed services and the cache are global, so a
 * test has to clear what it sets.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/backend/ChestsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/metagame/BraveryChest.h"
#include "client/metagame/MainMenuView.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "client/session/GameplayInfo.h"
#include "client/shell/UIFrontend.h"
#include "client/ui/Swipe.h"
#include "client/ui/Tabs.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using namespace client::metagame;

// Plays the deck, player and match sides for the view. The log takes only toasts and the online,
// event and cancel requests, so screen changes have to be read from the widgets. Tests set deck,
// eventDeck or autofill before they act, and call the stored callbacks to answer a request.
class FakeServices : public HomeMatchServices {
 public:
  // Full and valid by default, so a plain click on the battle button goes online.
  DeckCheck deck{true, true};
  std::vector<std::string> log;
  std::function<void()> started;

  DeckCheck LoadSelectedDeck() override { return deck; }
  bool Autofill() override { return autofill; }
  bool TutorialCompleted() override { return true; }
  bool VersusBotArena() override { return false; }
  void ShowToast(const std::string& key) override { log.push_back(key); }
  void StartTutorial(std::function<void()> onStarted) override { started = std::move(onStarted); }
  void StartVersusBot(std::function<void()> onStarted) override { started = std::move(onStarted); }
  // The timeout callback is dropped here; only StartEvent keeps one.
  void StartOnline(std::function<void()> onStarted, std::function<void()>) override {
    started = std::move(onStarted);
    log.push_back("online");
  }
  void Cancel() override {
    log.push_back("cancel");
    // Taken out of the member before it runs, so a second cancel cannot run it again. It is null
    // in an online search, where the cancel is only logged.
    if (auto cancel = std::exchange(eventCancel, nullptr)) cancel();
  }

  // The event match.
  EventDeckCheck eventDeck;
  bool autofill = false;
  std::function<void()> eventTimeout;
  std::function<void()> eventCancel;
  client::GameMatchSetting* eventSetting = nullptr;
  EventDeckCheck LoadEventDeck(client::GameMatchSetting& setting) override {
    // A mark in the caller's object: a test that finds "loaded" in its own setting knows that the
    // view passed that setting through to the deck loading.
    setting.eventId = "loaded";
    return eventDeck;
  }
  std::string EventArenaName(const client::GameMatchSetting& /*setting*/) override { return "Event arena"; }
  std::string CurrentArenaName() override { return "Current arena"; }
  std::string UserName() override { return "Ana"; }
  std::int32_t Trophies() override { return 420; }
  void StartEvent(client::GameMatchSetting& setting, std::function<void()> onStarted, std::function<void()> onTimeout,
                  std::function<void()> onCancel) override {
    eventSetting = &setting;
    started = std::move(onStarted);
    eventTimeout = std::move(onTimeout);
    eventCancel = std::move(onCancel);
    log.push_back("event");
  }
};

// The home view with its battle buttons and searching panel under the menu singleton, whose
// footer hides while searching.
class HomeViewTests : public enginetest::EngineFixture {
 protected:
  // The order matters: services first, then the wired tree, then activation, Initialize and the
  // registration of the views. By the end the home tab is open and idle.
  void SetUp() override {
    Step(0.1);
    // Must come before the view initialises, because the view then asks these services for the
    // player's name, the trophies and the arena.
    HomeMatchServices::Set(&services);
    engine::SceneObject* root = engine.CreateObject("Menu");
    // The tree stays inactive while it is built, so no component in it is active with half of its
    // references unset.
    root->SetActive(false);
    auto* frontend = root->AddComponent<client::UIFrontend>();
    engine::SceneObject* footerObject = root->CreateChild("Footer");
    footer = footerObject->AddComponent<FooterMenu>();
    footer->content = footerObject->CreateChild("Content");
    bar = footerObject->AddComponent<client::TabsView>();
    footer->_tabsView = bar;
    // The order of the names counts: the footer's battle, collection and events tabs are picked
    // below by the indices 0, 1 and 3. A name put in before "Events" would shift them.
    for (const char* name : {"Battle", "Collection", "Shop", "Events"}) {
      engine::SceneObject* tabObject = footerObject->CreateChild(name);
      auto* tab = tabObject->AddComponent<client::TabView>();
      tab->button = tabObject->AddComponent<engine::Button>();
      tab->content = tabObject->CreateChild("Content");
      bar->tabs.emplace_back(tab);
    }
    footer->battleTab = bar->tabs[0];
    footer->collectionTab = bar->tabs[1];
    footer->eventsTab = bar->tabs[3];
    menu = root->AddComponent<MetagameUI>();
    menu->footer = footer;
    menu->footerHiddenPosition = {0, -300, 0};
    engine::SceneObject* homeObject = root->CreateChild("Home");
    home = homeObject->AddComponent<MainMenuView>();
    home->topPanel = homeObject->CreateChild("Top")->AddComponent<engine::CanvasGroup>();
    home->searchingPanel = homeObject->CreateChild("Searching");
    home->buttonBattleStart = homeObject->CreateChild("Battle")->AddComponent<engine::Button>();
    home->buttonBattleCancel = homeObject->CreateChild("Cancel")->AddComponent<engine::Button>();
    home->_footerMenu = footer;
    engine::SceneObject* arenaObject = homeObject->CreateChild("Arena");
    auto* arenaText = arenaObject->AddComponent<client::DropShadowText>();
    arenaText->_text = arenaObject->AddComponent<engine::Text>();
    home->arenaName = arenaText;
    // The shown text lives in a second component on the same object, and _text has to be wired by
    // hand; this builds such a pair under the home object.
    const auto text = [homeObject](const char* name) {
      engine::SceneObject* object = homeObject->CreateChild(name);
      auto* shown = object->AddComponent<client::DropShadowText>();
      shown->_text = object->AddComponent<engine::Text>();
      return shown;
    };
    home->playerNameInput = text("Name");
    home->trophiesAmount = text("Trophies");
    shop = root->CreateChild("Shop")->AddComponent<StandInShopView>();
    offers = homeObject->CreateChild("Offers")->AddComponent<StandInShopOffers>();
    home->uiShopOffers = offers;
    // Everything the menu needs is wired by now, so the tree can wake up before Initialize.
    root->SetActive(true);
    menu->Initialize();
    frontend->RegisterView(*shop, true);
    frontend->RegisterView(*home, true);
    // The open home tab.
    home->Owner()->SetActive(true);
    Step(0.1);
  }
  // services is a member of the fixture, so the global pointer must be cleared before the fixture
  // is destroyed, or it would dangle into the next test.
  void TearDown() override { HomeMatchServices::Set(nullptr); }
  // Reads the button object's own active flag, which does not depend on whether its parents are
  // active.
  bool Shown(engine::Button* b) const { return b->Owner()->ActiveSelf(); }

  [[nodiscard]] client::TabView* Selected() const { return bar->SelectedTab(); }

  FakeServices services;
  FooterMenu* footer = nullptr;
  client::TabsView* bar = nullptr;
  StandInShopOffers* offers = nullptr;
  StandInShopView* shop = nullptr;
  MetagameUI* menu = nullptr;
  MainMenuView* home = nullptr;
};

// Initialisation shows the player and the current arena, and readies the shop tab it finds.
TEST_F(HomeViewTests, InitialisationShowsThePlayerTheArenaAndReadiesTheShop) {
  EXPECT_EQ(home->playerNameInput->GetText(), "Ana");
  EXPECT_EQ(home->trophiesAmount->GetText(), "420");
  EXPECT_EQ(home->arenaName->GetText(), "Current arena");
  // Exactly once, although set-up both initialises the menu and registers the views.
  EXPECT_EQ(shop->InitCount(), 1);
  EXPECT_EQ(home->GetShopView(), shop);
}

// Walks through one whole search. The start swaps the two battle buttons, opens the searching
// panel, blocks the top panel and hides the footer; the cancel has to undo each of these, or the
// player would be left on a half-locked menu.
TEST_F(HomeViewTests, BattleSearchesAndCancelRestoresTheScreen) {
  EXPECT_TRUE(Shown(home->buttonBattleStart.Get()));
  EXPECT_FALSE(Shown(home->buttonBattleCancel.Get()));
  home->buttonBattleStart->onClick.Invoke();
  EXPECT_EQ(home->State(), HomeState::Searching);
  EXPECT_EQ(services.log, std::vector<std::string>{"online"});
  EXPECT_FALSE(Shown(home->buttonBattleStart.Get()));
  EXPECT_TRUE(Shown(home->buttonBattleCancel.Get()));
  EXPECT_TRUE(home->buttonBattleCancel->interactable);
  EXPECT_TRUE(home->searchingPanel->ActiveSelf());
  EXPECT_FALSE(home->topPanel->interactable);
  EXPECT_FALSE(footer->IsVisible);

  home->buttonBattleCancel->onClick.Invoke();
  // Lets half a second of engine time pass (5 x 0.1), so the checks see the settled screen and not
  // just the moment of the click.
  Steps(5, 0.1);
  EXPECT_EQ(home->State(), HomeState::Idle);
  EXPECT_EQ(services.log, (std::vector<std::string>{"online", "cancel"}));
  EXPECT_TRUE(Shown(home->buttonBattleStart.Get()));
  EXPECT_FALSE(home->searchingPanel->ActiveSelf());
  EXPECT_TRUE(home->topPanel->interactable);
  EXPECT_TRUE(footer->IsVisible);
}

TEST_F(HomeViewTests, FoundMatchLocksCancelAndPauseNoLongerCancels) {
  home->buttonBattleStart->onClick.Invoke();
  services.started();
  EXPECT_EQ(home->State(), HomeState::BattleFound);
  EXPECT_FALSE(home->buttonBattleCancel->interactable);
  // The pause goes through the engine and not straight to the view, so this also covers the path
  // by which the view hears of it.
  engine.SetPaused(true);
  EXPECT_EQ(home->State(), HomeState::BattleFound);
}

TEST_F(HomeViewTests, PauseWhileSearchingCancels) {
  home->buttonBattleStart->onClick.Invoke();
  engine.SetPaused(true);
  EXPECT_EQ(home->State(), HomeState::Idle);
  // The pause sends the same cancel request as the button does.
  EXPECT_EQ(services.log, (std::vector<std::string>{"online", "cancel"}));
}

TEST_F(HomeViewTests, AShortDeckOnlyShowsTheMessage) {
  // The first flag is false: too few cards. The exact log below then shows that no match was
  // requested, and the visible footer that the search screen was never entered.
  services.deck = {false, true};
  home->buttonBattleStart->onClick.Invoke();
  EXPECT_EQ(services.log, std::vector<std::string>{"ERROR_DECK_INCOMPLETE"});
  EXPECT_EQ(home->State(), HomeState::Idle);
  EXPECT_TRUE(Shown(home->buttonBattleStart.Get()));
  EXPECT_TRUE(footer->IsVisible);
}

TEST_F(HomeViewTests, SearchingHidesTheOffersStripAndCancelShowsItAgain) {
  // The strip is shown by hand first, since the test needs something for the search to hide.
  offers->Show();
  home->buttonBattleStart->onClick.Invoke();
  EXPECT_FALSE(offers->IsShown());
  home->buttonBattleCancel->onClick.Invoke();
  EXPECT_TRUE(offers->IsShown());
}

// ValidateMatch answers from isValidDebug and only prepares the match: the state stays Idle in
// both rows. The deck is loaded into the setting before the verdict, so a refused setting carries
// the loaded mark too.
TEST_F(HomeViewTests, EventMatchValidatesWithTheReducedCheckIntoTheSetting) {
  struct Case {
    bool validDebug;
    bool accepted;
    std::vector<std::string> log;
  };
  for (const Case& c : {Case{true, true, {}}, Case{false, false, {"ERROR_DECK_INCOMPLETE"}}}) {
    services.log.clear();
    services.eventDeck.isValidDebug = c.validDebug;
    client::GameMatchSetting setting;
    EXPECT_EQ(home->ValidateMatch(setting), c.accepted);
    EXPECT_EQ(setting.eventId, "loaded") << "the deck goes into the setting";
    EXPECT_EQ(services.log, c.log);
    EXPECT_EQ(home->State(), HomeState::Idle);
  }
}

TEST_F(HomeViewTests, AValidEventDeckSearchesWithTheEventsArenaAndItsCallbacks) {
  services.eventDeck.deck = {true, true};
  services.eventDeck.isValidDebug = true;
  client::GameMatchSetting setting;
  // Validation has to come first: it loads the deck that StartMatchEvent then judges. Without it
  // the start is refused.
  ASSERT_TRUE(home->ValidateMatch(setting));
  ASSERT_TRUE(home->StartMatchEvent(setting));
  EXPECT_EQ(services.eventSetting, &setting);
  EXPECT_EQ(services.log, std::vector<std::string>{"event"});
  EXPECT_EQ(home->State(), HomeState::Searching);
  EXPECT_TRUE(Shown(home->buttonBattleCancel.Get()));
  EXPECT_FALSE(Shown(home->buttonBattleStart.Get()));
  EXPECT_TRUE(home->buttonBattleCancel->interactable);
  EXPECT_EQ(home->arenaName->GetText(), "Event arena");
  // The start also switches to the battle tab, where the searching panel and the cancel button
  // are.
  EXPECT_EQ(Selected(), footer->GetBattleTab());
  EXPECT_FALSE(footer->IsVisible);
  // A timeout counts as a found match for events as well, so cancel is locked afterwards.
  services.eventTimeout();
  EXPECT_EQ(home->State(), HomeState::BattleFound);
  EXPECT_FALSE(home->buttonBattleCancel->interactable);
}

TEST_F(HomeViewTests, AnUnusableEventDeckShowsTheMessageAndTheCollectionEvenWithAutofill) {
  // Autofill is on to show that it does not help an event deck; in an ordinary battle it would let
  // the invalid deck through.
  services.autofill = true;
  struct Case {
    const char* why;
    EventDeckCheck deck;
    bool validate;
  };
  // All three decks pass the reduced check, so a refusal can only come from StartMatchEvent. It
  // turns down the invalid one and the short one for their deck flags, and the valid one because
  // the view never loaded it.
  EventDeckCheck invalid;
  invalid.deck = {true, false};
  invalid.isValidDebug = true;
  EventDeckCheck shortDeck;
  shortDeck.deck = {false, true};
  shortDeck.isValidDebug = true;
  EventDeckCheck valid;
  valid.deck = {true, true};
  valid.isValidDebug = true;
  // First, before any deck was loaded: a deck the event pop-up never validated.
  for (const Case& c : {Case{"never validated", valid, false}, Case{"passes the reduced check only", invalid, true},
                        Case{"short", shortDeck, true}}) {
    services.log.clear();
    services.eventDeck = c.deck;
    client::GameMatchSetting setting;
    // The rows share one home view, and a validation leaves its deck behind in it. The row without
    // validation therefore has to stay first.
    if (c.validate) {
      ASSERT_TRUE(home->ValidateMatch(setting)) << c.why;
    }
    EXPECT_FALSE(home->StartMatchEvent(setting)) << c.why;
    // One entry only: the message, and no event request.
    EXPECT_EQ(services.log, std::vector<std::string>{"ERROR_DECK_INCOMPLETE"}) << c.why;
    EXPECT_EQ(services.eventSetting, nullptr) << c.why;
    EXPECT_EQ(home->State(), HomeState::Idle) << c.why;
    EXPECT_EQ(Selected(), footer->GetCollectionTab()) << c.why;
    EXPECT_TRUE(Shown(home->buttonBattleStart.Get())) << c.why;
    EXPECT_TRUE(footer->IsVisible) << c.why;
  }
}

TEST_F(HomeViewTests, CancellingAnEventSearchShowsTheCurrentArenaAndTheEventsTab) {
  services.eventDeck.deck = {true, true};
  services.eventDeck.isValidDebug = true;
  client::GameMatchSetting setting;
  ASSERT_TRUE(home->ValidateMatch(setting));
  ASSERT_TRUE(home->StartMatchEvent(setting));
  // The click reaches services.Cancel, which runs the stored event callback; that callback puts
  // the current arena's name back and selects the events tab. A fake that did not run it would
  // leave the event's arena on screen.
  home->buttonBattleCancel->onClick.Invoke();
  EXPECT_EQ(services.log, (std::vector<std::string>{"event", "cancel"}));
  EXPECT_EQ(home->State(), HomeState::Idle);
  EXPECT_EQ(home->arenaName->GetText(), "Current arena");
  EXPECT_EQ(Selected(), footer->GetEventsTab());
  EXPECT_TRUE(Shown(home->buttonBattleStart.Get()));
}

}  // namespace

namespace {

// A null opened leaves the field unset, which differs from a text that is set but empty; the table
// covers both.
backend::ChestData Owned(const char* id, const char* subType, const char* opened) {
  backend::ChestData chest;
  chest._id = id;
  chest.subType = subType;
  if (opened != nullptr) chest.opened = opened;
  return chest;
}

struct GiftCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  std::vector<backend::ChestData> owned;
  // False leaves the cache without any chest record, which is not the same as a record with an
  // empty list.
  bool loaded;
  const char* gift;  // null: no free gift
};

// Takes WithParamInterface and not TestWithParam because EngineFixture already brings the test
// base class, and a test must have only one.
class FreeGiftTests : public enginetest::EngineFixture, public ::testing::WithParamInterface<GiftCase> {
 protected:
  // The cache is shared between tests, and a record left in it would break the row that expects
  // none.
  void TearDown() override { backend::DataManagerBase::Cache().RemoveAll(); }
};

// The free gift is the first owned "Special" chest, when that one is not opened yet.
TEST_P(FreeGiftTests, TheFirstSpecialChestIsTheGiftUnlessItIsOpened) {
  const GiftCase& c = GetParam();
  if (c.loaded) {
    auto owned = std::make_shared<backend::UserChestsData>();
    owned->chests = c.owned;
    backend::ChestsDataManager::Instance()->SetUserChestsData(owned);
  }
  const backend::ChestData* gift = MainMenuView::GetUserFreeGift();
  if (c.gift == nullptr) {
    EXPECT_EQ(gift, nullptr);
  } else {
    // ASSERT, because the next line reads through the pointer.
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->_id.value_or(""), c.gift);
  }
  EXPECT_EQ(MainMenuView::GetUserHasFreeGifts(), c.gift != nullptr);
}

// The first special chest alone decides: in the last row "b" is opened, so there is no gift
// although "c" is special and unopened. Common chests are passed over, as the row with "a" before
// "b" shows.
INSTANTIATE_TEST_SUITE_P(
    Gifts, FreeGiftTests,
    ::testing::Values(GiftCase{"NoRecord", {}, false, nullptr}, GiftCase{"Empty", {}, true, nullptr},
                      GiftCase{"OnlyCommon", {Owned("a", "Common", nullptr)}, true, nullptr},
                      GiftCase{"SpecialAfterCommon", {Owned("a", "Common", nullptr), Owned("b", "Special", nullptr)}, true, "b"},
                      GiftCase{"SpecialOpenedEmptyText", {Owned("b", "Special", "")}, true, "b"},
                      GiftCase{"FirstSpecialOpened", {Owned("b", "Special", "true"), Owned("c", "Special", nullptr)}, true, nullptr}),
    [](const ::testing::TestParamInfo<GiftCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The home view owns the menu's one chest opening service: every screen finds it through the
// locator while the view lives, and a scene activation configures the chests from the cached
// cycle, hiding a bravery chest the cycle does not have.
TEST_F(HomeViewTests, TheViewOwnsTheChestServiceAndHidesABraveryChestTheCycleLacks) {
  // ASSERT, because the next line calls the locator.
  ASSERT_TRUE(UIChestManager::Locator());
  EXPECT_EQ(UIChestManager::Locator()(), home->GetUIChestManager());
  // The fixture leaves this reference unset; the menu reaches the chest service through it.
  menu->mainMenuView = home;
  EXPECT_EQ(menu->GetUIChestManager(), home->GetUIChestManager());

  engine::SceneObject* braveryObject = home->Owner()->CreateChild("Bravery");
  home->uiBraveryChest = braveryObject->AddComponent<UIBraveryChest>();
  auto cycle = std::make_shared<backend::ChestsRewardResultData>();
  cycle->chestIndex = 0;
  // The cycle must be in the cache before the event is raised, since the activation configures the
  // chests from there.
  backend::DataManagerBase::Cache().UpdateOrAddData(cycle);
  MetagameEvents::Instance()->EventMainMenuActivated.Emit();
  EXPECT_FALSE(braveryObject->ActiveSelf());

  engine.Destroy(home->Owner());
  // Gives the destruction a frame to finish before the locator is read.
  Step(0.1);
  EXPECT_FALSE(UIChestManager::Locator()) << "the locator goes with the view";
  // The fixture's TearDown resets only the services, so this test clears the cache itself.
  backend::DataManagerBase::Cache().RemoveAll();
}

}  // namespace

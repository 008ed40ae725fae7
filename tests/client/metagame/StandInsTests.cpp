/*
 * Exercises how the menu passes shop requests on to the shop view and how an action queue decides
 * when the menu becomes usable. The fixture wires an inactive object tree by hand, activates it,
 * initialises the menu and then registers the home and shop views. Tests go in through
 * MainMenuHost::Current() or by emitting EventMainMenuActivated, and step frames where the menu
 * needs time to react. The results are read back from what the shop and the queue recorded, and
 * from the blocker group that gates input.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "client/metagame/MainMenuHost.h"
#include "client/metagame/MainMenuView.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "client/metagame/standins/StandInActionsController.h"
#include "client/metagame/standins/StandInShopView.h"
#include "client/shell/UIFrontend.h"
#include "client/ui/Swipe.h"
#include "client/ui/Tabs.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using namespace client::metagame;

// An action queue that keeps running until the test lets it end.
class HeldActions : public StandInActionsController {
 public:
  // Set by CheckActions and cleared by the test, which is how the test chooses the frame in which
  // the queue ends.
  bool running = false;
  void CheckActions() override {
    // The base call keeps the Checks() count right, so a test can see both that the queue was
    // asked and that it is still busy.
    StandInActionsController::CheckActions();
    running = true;
  }
  [[nodiscard]] bool IsRunning() const override { return running; }
};

// The menu singleton with its content group, a footer of four tabs (battle, collection, shop,
// events), the home view and the shop tab registered with the scene's view manager, and the
// stand-in action queue.
class StandInsTests : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    Step(0.1);
    root = engine.CreateObject("Menu");
    // Stays inactive until every field is wired, so whatever runs on activation finds the
    // references already set.
    root->SetActive(false);
    auto* frontend = root->AddComponent<client::UIFrontend>();
    blocker = root->AddComponent<engine::CanvasGroup>();
    engine::SceneObject* footerObject = root->CreateChild("Footer");
    footer = footerObject->AddComponent<FooterMenu>();
    footer->content = footerObject->CreateChild("Content");
    bar = footerObject->AddComponent<client::TabsView>();
    bar->swipe = footerObject->AddComponent<client::Swipe>();
    footer->_tabsView = bar;
    // The order matters: the footer's named tabs are taken by index below, so "Shop" has to stay
    // third to end up as shopTab.
    for (const char* name : {"Battle", "Collection", "Shop", "Events"}) {
      engine::SceneObject* tabObject = footerObject->CreateChild(name);
      auto* tab = tabObject->AddComponent<client::TabView>();
      tab->button = tabObject->AddComponent<engine::Button>();
      tab->content = tabObject->CreateChild("Content");
      bar->tabs.emplace_back(tab);
    }
    footer->battleTab = bar->tabs[0];
    footer->collectionTab = bar->tabs[1];
    footer->shopTab = bar->tabs[2];
    footer->eventsTab = bar->tabs[3];
    home = root->CreateChild("Home")->AddComponent<MainMenuView>();
    home->_footerMenu = footer;
    shop = root->CreateChild("Shop")->AddComponent<StandInShopView>();
    actions = root->AddComponent<StandInActionsController>();
    menu = root->AddComponent<MetagameUI>();
    menu->blockerGroup = blocker;
    menu->footer = footer;
    menu->mainMenuView = home;
    menu->actionsController = actions;
    root->SetActive(true);
    menu->Initialize();
    // No field set here points the menu at the shop. It has to be found among the registered
    // views, which is what GetShopView() is tested for.
    frontend->RegisterView(*home, true);
    frontend->RegisterView(*shop, true);
    Step(0.1);
  }
  [[nodiscard]] client::TabView* Selected() const { return bar->SelectedTab(); }

  engine::SceneObject* root = nullptr;
  engine::CanvasGroup* blocker = nullptr;
  FooterMenu* footer = nullptr;
  client::TabsView* bar = nullptr;
  MainMenuView* home = nullptr;
  StandInShopView* shop = nullptr;
  StandInActionsController* actions = nullptr;
  MetagameUI* menu = nullptr;
};

TEST_F(StandInsTests, ShopRoutesScrollTheHomeViewsShopToTheirSection) {
  ASSERT_EQ(&MainMenuHost::Current(), static_cast<MainMenuHost*>(menu));
  EXPECT_EQ(menu->GetShopView(), shop) << "found among the registered views";
  struct Case {
    const char* route;
    // Takes the host interface rather than MetagameUI, so each route is called the way other menu
    // code reaches it.
    std::function<void(MainMenuHost&)> call;
    ShopSection section;
    bool animated;
  };
  const Case cases[] = {
      {"header gold", [](MainMenuHost& h) { h.SetShopCoinsPosition(false); }, ShopSection::Coins, false},
      {"header gems", [](MainMenuHost& h) { h.SetShopGemsPosition(false); }, ShopSection::Gems, false},
      {"animated gems", [](MainMenuHost& h) { h.SetShopGemsPosition(true); }, ShopSection::Gems, true},
      // No special offer is ever on sale: each currency goes to its own section, unanimated.
      {"gold prize", [](MainMenuHost& h) { h.GoToShopCurrency(3); }, ShopSection::Coins, false},
      {"gems prize", [](MainMenuHost& h) { h.GoToShopCurrency(1); }, ShopSection::Gems, false},
      {"scrolls prize", [](MainMenuHost& h) { h.GoToShopCurrency(6); }, ShopSection::SummonScrolls, false},
  };
  for (const Case& c : cases) {
    // Puts the shop in a state no case expects. Without it "animated gems" would pass its section
    // check on the Gems left by "header gems", even if the route did nothing.
    shop->SetSpecialOfferPosition(true);
    c.call(MainMenuHost::Current());
    EXPECT_EQ(shop->LastSection(), c.section) << c.route;
    EXPECT_EQ(shop->LastAnimated(), c.animated) << c.route;
  }
  // The loop ended on SummonScrolls, so the marker is set again; still reading SpecialOffer
  // afterwards shows that type 7 moved nothing.
  shop->SetSpecialOfferPosition(true);
  MainMenuHost::Current().GoToShopCurrency(7);
  EXPECT_EQ(shop->LastSection(), ShopSection::SpecialOffer) << "a prize type without a section leaves the shop";
}

TEST_F(StandInsTests, HeaderGoldOpensTheShopTabAtTheGoldSection) {
  MainMenuHost& host = MainMenuHost::Current();
  host.OpenShopTab();
  host.SetShopCoinsPosition(false);
  EXPECT_EQ(Selected(), footer->GetShopTab());
  EXPECT_EQ(shop->LastSection(), ShopSection::Coins);
  // Opening the tab and choosing a section must not count as initialising the shop or fill it with
  // offers.
  EXPECT_FALSE(shop->apiInitialized);
  EXPECT_TRUE(shop->IsEmpty());
}

TEST_F(StandInsTests, WithoutAHomeViewTheShopRoutesDoNothing) {
  // The shop stays registered; only the home view is taken away. A null result therefore shows
  // that the lookup depends on the home view too.
  menu->mainMenuView = nullptr;
  EXPECT_EQ(menu->GetShopView(), nullptr);
  MainMenuHost::Current().SetShopGemsPosition(false);
  MainMenuHost::Current().GoToShopCurrency(3);
  // None means that no section has reached the shop since SetUp, so both routes were dropped
  // rather than sent elsewhere.
  EXPECT_EQ(shop->LastSection(), ShopSection::None);
}

TEST_F(StandInsTests, TheQueueIsDisabledAtCreationAndTheStandInOpensTheMenuAtActivation) {
  EXPECT_TRUE(actions->IsDisabled());
  EXPECT_FALSE(blocker->interactable);
  // The queue's state is read straight after the emit, with no frame between, so the menu must
  // enable and check it inside the handler.
  MetagameEvents::Instance()->EventMainMenuActivated.Emit();
  EXPECT_FALSE(actions->IsDisabled());
  EXPECT_EQ(actions->Checks(), 1);
  EXPECT_FALSE(actions->IsRunning());
  // The queue is already idle here, but the blocker is read only after a frame has given the menu
  // the chance to see that.
  Step(0.1);
  EXPECT_TRUE(blocker->interactable);
  EXPECT_TRUE(blocker->blocksRaycasts);
  EXPECT_FALSE(menu->IsActivating());
}

TEST_F(StandInsTests, ARunningQueueKeepsTheMenuBlockedUntilTheFrameAfterItEnds) {
  auto* held = root->AddComponent<HeldActions>();
  // Swapped in after Initialize() has run, so the menu has to use the controller the field holds
  // when the event arrives.
  menu->actionsController = held;
  MetagameEvents::Instance()->EventMainMenuActivated.Emit();
  EXPECT_EQ(held->Checks(), 1);
  // Three frames rather than one, to show that the block lasts as long as the queue runs and is
  // not just a delay of one frame.
  Steps(3, 0.1);
  EXPECT_TRUE(menu->IsActivating());
  EXPECT_FALSE(blocker->interactable);
  held->running = false;
  Step(0.1);
  EXPECT_TRUE(blocker->interactable);
  EXPECT_FALSE(menu->IsActivating());
}

TEST_F(StandInsTests, TheHomeViewInitialisesTheShopItFindsAndBothTablesHoldTheStandInTexts) {
  home->InitShopView();
  EXPECT_EQ(shop->InitCount(), 1);
  for (const char* table : {"strings-en_US.txt", "strings-es.txt"}) {
    std::ifstream strings(std::filesystem::path(BATTLE_CONTENT_DIR) / "localization" / table);
    const std::string text((std::istreambuf_iterator<char>(strings)), std::istreambuf_iterator<char>());
    for (const char* key : {StandInShopView::TitleKey, StandInShopView::NotOpenKey, StandInEventsView::TitleKey,
                            StandInEventsView::NotOpenKey}) {
      // Looks for the quoted key followed by " = ", so a key that merely appears inside some text
      // does not count. A table that cannot be opened reads as empty text and fails here for all
      // four keys.
      EXPECT_NE(text.find("\"" + std::string(key) + "\" = "), std::string::npos) << table << " " << key;
    }
  }
}

}  // namespace

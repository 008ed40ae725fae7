/*
 * Drives the metagame view controllers and the currency pop-up by hand, with no real content
 * loading. The base fixture swaps the shared content functions for ones that queue each
 * instantiate request, so a test decides when a load ends: it calls Finish and then steps the
 * engine so the controller can notice. Calls to the main menu land in one ordered log, which the
 * pop-up fixture extends with the shop event from the hub. A separate fixture at the end reads the
 * authored prefab and the string tables from disk instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "client/metagame/AsyncViewController.h"
#include "client/metagame/MainMenuHost.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/NotEnoughCurrencyPopUp.h"
#include "client/metagame/ViewControllers.h"
#include "client/metagame/XpRoadView.h"
#include "client/shell/Scene.h"
#include "client/shell/UIFrontend.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::metagame::AsyncViewController;
using client::metagame::CardInfoController;
using client::metagame::DeckBuilderController;
using client::metagame::MainMenuHost;
using client::metagame::MetagameEvents;
using client::metagame::NotEnoughCurrencyPopUp;
using client::metagame::TrophyRoadController;
using client::metagame::XpRoadViewController;
using Currency = NotEnoughCurrencyPopUp::CurrencyType;

// Records what the menu is asked to do.
class Menu : public MainMenuHost {
 public:
  // One list for all calls, so comparing it checks their order as well as their number.
  std::vector<std::string> log;
  void ShowLoadingView() override { log.push_back("loading shown"); }
  void HideLoadingView() override { log.push_back("loading hidden"); }
  void OpenShopTab() override { log.push_back("shop tab"); }
  void OpenShopFromMainMenu() override { log.push_back("tab right"); }
  // The number is logged as received: a prizeType of 3 becomes "currency 3", the form the pop-up
  // cases compare with.
  void GoToShopCurrency(int prizeType) override { log.push_back("currency " + std::to_string(prizeType)); }
};

// Notes when it opens.
class FakeView : public client::UIView {
 public:
  // A count, not a flag, so a view opened twice by repeated requests can be told from one opened
  // once.
  int opens = 0;

 protected:
  void OnOpen() override { ++opens; }
};

class BareScene : public client::Scene {
 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

// Replaces the unlock animation with a counter, so a test can see how often the controller reaches
// that point.
class CountingRoad : public TrophyRoadController {
 public:
  int unlocks = 0;

 protected:
  void PlayUnlockArena() override { ++unlocks; }
};

// A content fake: every instantiation is pending until the test finishes it, with a small view
// document (an object carrying a FakeView) or a failure.
class ViewControllerTests : public enginetest::EngineFixture {
 protected:
  // One recorded instantiate call. The operation is shared with whoever asked for it, so a status
  // or instance written here is what the controller reads.
  struct Request {
    std::string address;
    engine::SceneObject* parent = nullptr;
    std::shared_ptr<engine::ContentOperation> operation;
  };

  void SetUp() override {
    // Kept so that TearDown can put the functions back. The replacements capture this fixture and
    // must not stay installed after it is gone.
    saved = AsyncViewController::Content();
    AsyncViewController::Content() = {
        [this](const std::string& address, engine::SceneObject* parent) {
          // Requests are kept in call order, and that position is the index Finish takes.
          requests.push_back({address, parent, std::make_shared<engine::ContentOperation>()});
          return requests.back().operation;
        },
        [this](const std::shared_ptr<engine::ContentOperation>& op) { released.push_back(op); }};
    // The host points at a member of this fixture, which is why TearDown resets it to null.
    MainMenuHost::Set(&menu);
    Step();
    frontend = engine.CreateObject("Frontend")->AddComponent<client::UIFrontend>();
    scene = engine.CreateObject("MainScene")->AddComponent<BareScene>();
  }
  void TearDown() override {
    AsyncViewController::Content() = saved;
    MainMenuHost::Set(nullptr);
  }

  // Call it before Initialize. With 8192 the tests expect the load to start during Initialize,
  // with 2048 only at the first open.
  void Memory(int mb) { engine.GetDevice().systemMemoryMb = mb; }
  template <typename T = XpRoadViewController>
  T* Controller() {
    return engine.CreateObject("Controller")->AddComponent<T>();
  }
  // Completes the request: a view document instantiated under its parent, or a failure.
  FakeView* Finish(std::size_t index, bool ok = true) {
    // at() throws for a request that was never made, so a load that did not start fails the test
    // here.
    Request& r = requests.at(index);
    if (!ok) {
      // A failed operation keeps its null instance, and the caller gets no view.
      r.operation->status = engine::ContentOperation::Status::Failed;
      return nullptr;
    }
    engine::SceneObject* object = r.parent->CreateChild("View");
    auto* view = object->AddComponent<FakeView>();
    // The instance is stored before the status turns to Succeeded, so a finished operation always
    // has its object.
    r.operation->instance = object;
    r.operation->status = engine::ContentOperation::Status::Succeeded;
    return view;
  }
  bool Registered(client::UIView* view) const {
    for (client::UIView* v : frontend->RegisteredViews()) {
      if (v == view) return true;
    }
    return false;
  }

  AsyncViewController::ContentAccess saved;
  std::vector<Request> requests;
  // The release function only records the operation and destroys nothing, so an instance that
  // disappears was not destroyed by the fake.
  std::vector<std::shared_ptr<engine::ContentOperation>> released;
  Menu menu;
  client::UIFrontend* frontend = nullptr;
  client::Scene* scene = nullptr;
};

TEST_F(ViewControllerTests, OrdinaryDeviceLoadsAtSceneStartAndOpensAtOnce) {
  Memory(8192);
  auto* c = Controller();
  c->Initialize(*scene);
  // Checked before any step: the request is made inside Initialize itself.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].address, XpRoadViewController::DefaultAddress);
  EXPECT_EQ(requests[0].parent, c->Owner());
  FakeView* view = Finish(0);
  Step();
  EXPECT_EQ(c->GetView(), view);
  EXPECT_TRUE(Registered(view));
  // No step follows, so a loaded view has to open within this call.
  c->OpenView();
  EXPECT_EQ(view->opens, 1);
  EXPECT_TRUE(menu.log.empty()) << "no loading indicator for a loaded view";
}

TEST_F(ViewControllerTests, LowMemoryDeviceLoadsOnFirstOpenBehindTheIndicator) {
  Memory(2048);
  auto* c = Controller();
  c->Initialize(*scene);
  // Several idle steps give a premature load the chance to show up.
  Steps(3);
  EXPECT_TRUE(requests.empty());
  c->OpenView();
  c->OpenView();  // a second quick open is ignored
  Step();
  // This third open comes a step later, while the load is still pending. All three together must
  // give one request and, at the end, one open.
  c->OpenView();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(menu.log, (std::vector<std::string>{"loading shown"}));
  FakeView* view = Finish(0);
  Steps(3);
  EXPECT_EQ(view->opens, 1);
  EXPECT_TRUE(Registered(view));
  EXPECT_EQ(menu.log, (std::vector<std::string>{"loading shown", "loading hidden"}));
  EXPECT_FALSE(c->IsWaiting());
}

TEST_F(ViewControllerTests, FailedLoadEndsTheWaitAndTheNextOpenRetries) {
  Memory(2048);
  auto* c = Controller();
  c->Initialize(*scene);
  c->OpenView();
  Step();
  // The failure must still hide the indicator and leave nothing registered, so the controller is
  // ready for another try.
  Finish(0, false);
  Steps(3);
  EXPECT_FALSE(c->IsWaiting());
  EXPECT_EQ(c->GetView(), nullptr);
  EXPECT_TRUE(frontend->RegisteredViews().empty());
  EXPECT_EQ(menu.log, (std::vector<std::string>{"loading shown", "loading hidden"}));
  c->OpenView();
  // The retry makes a fresh request, at index 1, instead of reusing the failed operation.
  ASSERT_EQ(requests.size(), 2u);
  FakeView* view = Finish(1);
  Steps(3);
  EXPECT_EQ(view->opens, 1);
}

TEST_F(ViewControllerTests, NoContentSystemGivesUpTheOpenWithoutWaiting) {
  // Returns a null operation instead of a pending one. The indicator must then not appear at all,
  // so the log stays empty rather than holding a shown and hidden pair.
  AsyncViewController::Content().instantiate = [](const std::string&, engine::SceneObject*) { return std::shared_ptr<engine::ContentOperation>(); };
  Memory(2048);
  auto* c = Controller();
  c->Initialize(*scene);
  c->OpenView();
  Step();
  EXPECT_FALSE(c->IsWaiting());
  EXPECT_TRUE(menu.log.empty());
}

TEST_F(ViewControllerTests, DeinitializeReleasesTheViewAndEndsAWait) {
  Memory(8192);
  auto* c = Controller();
  c->Initialize(*scene);
  FakeView* view = Finish(0);
  Step();
  // Taken while the view still exists. The raw view pointer can't be used after Deinitialize, but
  // this reference reads as null once the object is destroyed.
  engine::Ref<engine::SceneObject> object = view->Owner();
  c->Deinitialize();
  Step();
  EXPECT_EQ(released.size(), 1u);
  EXPECT_EQ(c->GetView(), nullptr);
  EXPECT_EQ(c->ViewObject(), nullptr);
  EXPECT_EQ(object.Get(), nullptr) << "the instance is destroyed";

  Memory(2048);
  auto* waiting = Controller<CardInfoController>();
  waiting->Initialize(*scene);
  // This load is never finished, so the controller is still waiting when it is deinitialized.
  waiting->OpenCardView(nullptr, true);
  Step();
  waiting->Deinitialize();
  // No step in between: Deinitialize has to end the wait itself.
  EXPECT_FALSE(waiting->IsWaiting());
  EXPECT_EQ(menu.log.back(), "loading hidden");
}

TEST_F(ViewControllerTests, DeckBuilderFollowsItsTab) {
  Memory(8192);
  auto* tab = engine.CreateObject("DeckTab")->AddComponent<client::metagame::TabUIView>();
  auto* c = Controller<DeckBuilderController>();
  // Set before Initialize, which is where the controller subscribes to the tab.
  c->tabUIView = tab;
  c->Initialize(*scene);
  c->Initialize(*scene);  // twice: one subscription
  FakeView* view = Finish(0);
  Step();
  tab->EventOnOpen.Emit();
  EXPECT_EQ(view->opens, 1);
  EXPECT_TRUE(view->IsOpen());
  tab->EventOnClosed.Emit();
  EXPECT_FALSE(view->IsOpen());
  c->Deinitialize();
  // The tab outlives the controller's subscription. The count staying at 1 shows that the handler
  // was removed.
  tab->EventOnOpen.Emit();
  EXPECT_EQ(view->opens, 1);
}

// The experience road, once loaded, refreshes itself and says so on the hub.
TEST_F(ViewControllerTests, TheLoadedExperienceRoadRefreshesAndRaisesItsLoadedEvent) {
  Memory(8192);
  int loaded = 0;
  // The handler writes to a local variable, so it is disconnected before the test returns.
  MetagameEvents::Instance()->EventOnXpRoadLoaded.Connect({this, {}, [&loaded] { ++loaded; }});
  auto* c = Controller<XpRoadViewController>();
  c->Initialize(*scene);
  Request& r = requests.at(0);
  engine::SceneObject* object = r.parent->CreateChild("RoadView");
  // This test needs a RoadView on the instance, which Finish does not add, so the operation is
  // completed by hand.
  object->AddComponent<client::metagame::RoadView>();
  r.operation->instance = object;
  r.operation->status = engine::ContentOperation::Status::Succeeded;
  Step();
  Step();
  EXPECT_EQ(loaded, 1);
  MetagameEvents::Instance()->EventOnXpRoadLoaded.Disconnect({this, {}, [] {}});
}

TEST_F(ViewControllerTests, TrophyRoadUnlockRunsOnceAVisitAndWaitsForTheRoad) {
  Memory(2048);
  auto* c = Controller<CountingRoad>();
  c->Initialize(*scene);
  EXPECT_FALSE(c->IsTrophyRoadOpen());
  engine::RoutineHandle first = c->ShowUnlockArenaAnimation();
  // A second call while the first is waiting returns the same routine instead of starting another.
  EXPECT_EQ(c->ShowUnlockArenaAnimation(), first);
  ASSERT_EQ(requests.size(), 2u) << "the road and its information view";
  EXPECT_EQ(requests[1].address, c->infoViewRef);
  // The information view finishes before the road, the reverse of the order in which they were
  // requested.
  Finish(1);
  Finish(0);
  Steps(3);
  EXPECT_EQ(c->unlocks, 1);
  EXPECT_TRUE(c->IsTrophyRoadOpen());
  EXPECT_NE(c->InfoView(), nullptr);
  // Unlike the main views in the other tests, the information view is not registered with the
  // frontend.
  EXPECT_FALSE(Registered(c->InfoView()->GetComponent<FakeView>()));
  // The routine has already run the unlock, yet the same handle comes back and the count stays at
  // 1.
  EXPECT_EQ(c->ShowUnlockArenaAnimation(), first);
  Steps(2);
  EXPECT_EQ(c->unlocks, 1);
}

// The pop-up as authored: image, title and main button; shown before the shop unless turned off.
class CurrencyPopUpTests : public ViewControllerTests {
 protected:
  void SetUp() override {
    ViewControllerTests::SetUp();
    engine::SceneObject* root = engine.CreateObject("NotEnoughCurrency");
    // Kept inactive until every field is wired, so whatever runs on activation finds its
    // references set.
    root->SetActive(false);
    popUp = root->AddComponent<NotEnoughCurrencyPopUp>();
    popUp->canvasGroup = root->AddComponent<engine::CanvasGroup>();
    popUp->contentRect = root->CreateChild("Content");
    popUp->currencyImage = root->CreateChild("Icon")->AddComponent<engine::Image>();
    engine::SceneObject* title = root->CreateChild("Title");
    popUp->title = title->AddComponent<client::DropShadowText>();
    popUp->title->_text = title->AddComponent<engine::Text>();
    popUp->mainButton = root->CreateChild("Go")->AddComponent<engine::Button>();
    popUp->coinsSprite = "coins";
    popUp->gemsSprite = "gems";
    // With no opening or closing time, the single step each test takes is enough for the pop-up to
    // appear or vanish.
    popUp->timeToOpen = 0;
    popUp->timeToClose = 0;
    root->SetActive(true);
    // Logged beside the menu calls, so the tests can check that the event comes after them.
    MetagameEvents::Instance()->EventGoToShop.Connect({nullptr, {}, [this] { menu.log.push_back("go to shop"); }});
  }
  NotEnoughCurrencyPopUp* popUp = nullptr;
};

TEST_F(CurrencyPopUpTests, ShowsTheMissingCurrencyAndSendsToItsShopSection) {
  struct Case {
    Currency type;
    const char* sprite;
    const char* title;
    std::vector<std::string> navigation;
  };
  // Soft coin cases expect the coins sprite and currency 3, hard coin cases gems and currency 1.
  // ChestCycleHardCoin alone goes through OpenShopFromMainMenu, logged as "tab right"; the others
  // use OpenShopTab.
  const std::vector<Case> cases = {
      {Currency::LevelUpSoftCoin, "coins", "ERROR_NOT_ENOUGH_GOLD", {"shop tab", "currency 3", "go to shop"}},
      {Currency::ChestCycleHardCoin, "gems", "ERROR_NOT_ENOUGH_GEMS", {"tab right", "currency 1", "go to shop"}},
      {Currency::ShopSoftCoin, "coins", "ERROR_NOT_ENOUGH_GOLD", {"shop tab", "currency 3", "go to shop"}},
      {Currency::ShopHardCoin, "gems", "ERROR_NOT_ENOUGH_GEMS", {"shop tab", "currency 1", "go to shop"}},
  };
  for (const Case& c : cases) {
    // Titles repeat between cases, so the enum value is added to tell them apart in a failure
    // message.
    SCOPED_TRACE(c.title + std::string(" ") + std::to_string(static_cast<int>(c.type)));
    // The same pop-up and log serve all cases. Without clearing, the second case would compare six
    // entries with its three.
    menu.log.clear();
    popUp->SetCurrencyType(c.type);
    Step();
    EXPECT_TRUE(popUp->IsVisible());
    EXPECT_TRUE(menu.log.empty()) << "nothing happens before the button";
    EXPECT_EQ(popUp->currencyImage->sprite, c.sprite);
    EXPECT_EQ(popUp->title->GetText(), c.title);
    popUp->mainButton->onClick.Invoke();
    Step();
    EXPECT_EQ(menu.log, c.navigation);
    EXPECT_FALSE(popUp->IsVisible());
  }
}

TEST_F(CurrencyPopUpTests, WithoutConfirmationGoesStraightToTheShop) {
  popUp->showConfirmation = false;
  popUp->SetCurrencyType(Currency::ShopHardCoin);
  Step();
  EXPECT_FALSE(popUp->IsVisible());
  // The same three entries as the ShopHardCoin case above, but without a button press.
  EXPECT_EQ(menu.log, (std::vector<std::string>{"shop tab", "currency 1", "go to shop"}));
}

TEST_F(CurrencyPopUpTests, MissingGoldForALevelUpClosesTheCardViewFirst) {
  Memory(8192);
  auto* cards = Controller<CardInfoController>();
  cards->Initialize(*scene);
  FakeView* view = Finish(0);
  Step();
  cards->OpenCardView(nullptr, false);
  // Stops here if the card view never opened, since finding it closed later would then prove
  // nothing.
  ASSERT_TRUE(view->IsOpen());
  // Starts as true, so the test also fails if the shop event never fires. The handler samples the
  // view at the moment of the event, which checks the order and not just the end state.
  bool openAtShop = true;
  MetagameEvents::Instance()->EventGoToShop.Connect({nullptr, {}, [&] { openAtShop = view->IsOpen(); }});
  popUp->showConfirmation = false;
  popUp->SetCurrencyType(Currency::LevelUpSoftCoin);
  // There is no step before this check, so both the closing and the event must happen inside
  // SetCurrencyType.
  EXPECT_FALSE(openAtShop);
}

}  // namespace

namespace {

using client::metagame::NotEnoughCurrencyPopUp;
using client::metagame::TrophyRoadController;

// The authored pop-up and the controllers read from documents with their fields.
class CurrencyPopUpPrefabTests : public enginetest::EngineFixture {
 protected:
  CurrencyPopUpPrefabTests() {
    // Component types are registered before BuildScene has to turn type names from a document into
    // components.
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
  }
};

TEST_F(CurrencyPopUpPrefabTests, ThePrefabWiresThePopUpAndTheStringsExist) {
  std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs/NotEnoughCurrencyPopUp.prefab");
  ASSERT_TRUE(file.good());
  const engine::Json prefab = engine::Json::parse(file);
  // The prefab file holds a single root, while BuildScene is given a document with a list of
  // roots, so it is wrapped.
  engine::Json document = {{"roots", engine::Json::array({prefab["root"]})}};
  // The pop-up is only inspected, not run, so it is built inactive. That is why the search below
  // passes true.
  document["roots"][0]["active"] = false;
  document["roots"].push_back(engine::Json::parse(R"({"name": "Road", "components": [
      {"type": "TrophyRoadController", "viewReference": "views/Road", "instantiateOnInit": false, "infoViewRef": ""}]})"));
  engine::ComponentRegistry::Global().BuildScene(document, *engine.Scenes().ActiveScene());

  auto* popUp = engine.FindObjectOfType<NotEnoughCurrencyPopUp>(true);
  ASSERT_NE(popUp, nullptr);
  EXPECT_NE(popUp->currencyImage.Get(), nullptr);
  EXPECT_NE(popUp->mainButton.Get(), nullptr);
  EXPECT_NE(popUp->title.Get(), nullptr);
  // Guards against the same sprite being authored for both currencies.
  EXPECT_NE(popUp->coinsSprite, popUp->gemsSprite);
  EXPECT_TRUE(popUp->showConfirmation);

  auto* road = engine.FindObjectOfType<TrophyRoadController>(true);
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->viewReference, "views/Road");
  EXPECT_FALSE(road->instantiateOnInit);
  EXPECT_TRUE(road->infoViewRef.empty());

  for (const char* table : {"strings-en_US.txt", "strings-es.txt"}) {
    std::ifstream strings(std::filesystem::path(BATTLE_CONTENT_DIR) / "localization" / table);
    // The extra parentheses keep this from being parsed as a function declaration. A table that
    // can't be opened gives an empty text, so each key lookup then fails with the table's name.
    const std::string text((std::istreambuf_iterator<char>(strings)), std::istreambuf_iterator<char>());
    // The quotes are part of the search, so a longer key that merely contains one of these names
    // does not count.
    for (const char* key : {"\"ERROR_NOT_ENOUGH_GOLD\"", "\"ERROR_NOT_ENOUGH_GEMS\"", "\"BUTTON_GO_TO_SHOP\""}) {
      EXPECT_NE(text.find(key), std::string::npos) << table << " " << key;
    }
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/DataManager.h"
#include "client/backend/MatchRecords.h"
#include "client/backend/XpRoadDataManager.h"
#include "client/metagame/AsyncViewController.h"
#include "client/metagame/HeaderMenuView.h"
#include "client/metagame/MainMenuHost.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/TabIcon.h"
#include "client/metagame/ViewControllers.h"
#include "client/shell/Scene.h"
#include "client/shell/UIFrontend.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::metagame::AsyncViewController;
using client::metagame::CurrencyHeaderView;
using client::metagame::HeaderMenuView;
using client::metagame::HeaderWithNotification;
using client::metagame::IXpRoadClaimState;
using client::metagame::MainMenuHost;
using client::metagame::MetagameEvents;
using client::metagame::TabIcon;
using client::metagame::XpRoadViewController;

// Installed as the main menu host, it writes down each request as text in order of arrival. One
// comparison of the log therefore checks which calls came, their order and their animated flag.
class Menu : public MainMenuHost {
 public:
  std::vector<std::string> log;
  void OpenShopTab() override { log.push_back("shop tab"); }
  void SetShopCoinsPosition(bool animated) override { log.push_back(std::string("coins ") + (animated ? "animated" : "at once")); }
  void SetShopGemsPosition(bool animated) override { log.push_back(std::string("gems ") + (animated ? "animated" : "at once")); }
};

// Initialize on the header and on the road controller takes a scene; this one has empty hooks, so
// it adds no behaviour of its own to a test.
class BareScene : public client::Scene {
 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

// An experience road view that answers whether a reward waits, and notes its openings.
class RoadView : public client::UIView, public IXpRoadClaimState {
 public:
  bool claimable = false;
  // Counts openings since creation, so a test can tell one opening from none or from a repeated
  // one.
  int opens = 0;
  [[nodiscard]] bool HasSlotWithoutClaim() const override { return claimable; }

 protected:
  void OnOpen() override { ++opens; }
};

// The header as the main scene authors it: gold and gems counters with buttons, the level badge
// with alert mark and tooltip, the experience bar, and the strip between its hidden and shown
// markers. Counters take one second; frames are a quarter second.
class HeaderTests : public enginetest::EngineFixture {
 protected:
  static constexpr double Frame = 0.25;

  // Also called from inside tests that loop over cases, after TearDown, so each case gets a new
  // header and an empty cache. It must therefore set everything a case depends on. Initialize is
  // left to the tests, which first store records or remove references.
  void SetUp() override {
    // Kept before LoadRoad can replace the loader, so that TearDown has the previous one to put
    // back.
    saved = AsyncViewController::Content();
    MainMenuHost::Set(&menu);
    // The cache outlives a single test; without this, a user or match record from an earlier case
    // would be read by the next Initialize.
    backend::DataManagerBase::Cache().RemoveAll();
    Step(Frame);
    root = engine.CreateObject("Header");
    group = root->AddComponent<engine::CanvasGroup>();
    strip = root->CreateChild("Strip");
    shownMark = root->CreateChild("In");
    hiddenMark = root->CreateChild("Out");
    // Puts the two markers 200 units apart vertically. The movement tests compare only y, so they
    // could not tell hidden from shown if the markers coincided.
    hiddenMark->localPosition = {0, 200, 0};
    gold = MakeCounter<CurrencyHeaderView>("Gold");
    gems = MakeCounter<CurrencyHeaderView>("Gems");
    badge = MakeCounter<HeaderWithNotification>("Level");
    // The badge counts levels from the number already in its text, so the text needs a number
    // before the header is used.
    badge->lvl->SetText("1");
    alert = badge->Owner()->CreateChild("Alert");
    // Starts at zero so that any growth seen after Show comes from the badge's animation.
    alert->localScale = {0, 0, 0};
    badge->alertNotification = alert;
    engine::SceneObject* tip = badge->Owner()->CreateChild("Tooltip");
    tooltipButton = tip->AddComponent<engine::Button>();
    tooltip = tip->AddComponent<client::TooltipPopUp>();
    tooltip->tooltipButton = tooltipButton;
    badge->tooltipNotification = tooltip;
    bar = strip->CreateChild("XpBar")->AddComponent<client::UIProgressBar>();
    header = root->AddComponent<HeaderMenuView>();
    header->canvasGroup = group;
    header->timeToEnterMenu = 0.5f;
    header->headerTransform = strip;
    header->headerInPosition = shownMark;
    header->headerOutPosition = hiddenMark;
    header->goldView = gold;
    header->gemsView = gems;
    header->lvlView = badge;
    header->xpBar = bar;
    scene = engine.CreateObject("MainScene")->AddComponent<BareScene>();
  }
  // Safe to call again within a test: root is nulled once destroyed, and SetUp fills it anew.
  void TearDown() override {
    // The host holds a pointer to a member of this fixture, which dies with the test, so the
    // pointer is withdrawn here.
    MainMenuHost::Set(nullptr);
    // The loader installed by LoadRoad captures this fixture; restoring the saved one keeps it
    // from being called after the fixture is gone.
    AsyncViewController::Content() = saved;
    if (root != nullptr) engine.Destroy(root);
    root = nullptr;
  }

  // Works for both the currency counter and the level badge because each has text, lvl and button
  // members. The button sits on the counter's own object, the two texts on children.
  template <typename T>
  T* MakeCounter(const char* name) {
    engine::SceneObject* object = strip->CreateChild(name);
    auto* counter = object->AddComponent<T>();
    counter->text = MakeText(object, "Text");
    counter->lvl = MakeText(object, "Lvl");
    counter->button = object->AddComponent<engine::Button>();
    return counter;
  }
  static client::DropShadowText* MakeText(engine::SceneObject* parent, const char* name) {
    engine::SceneObject* object = parent->CreateChild(name);
    auto* shadowed = object->AddComponent<client::DropShadowText>();
    shadowed->_text = object->AddComponent<engine::Text>();
    return shadowed;
  }
  // Replaces the stored user but emits no event. A test that changes the record after Initialize
  // has to trigger the refresh itself.
  static void StoreUser(std::int32_t goldAmount, std::int32_t gemsAmount, std::int32_t level) {
    auto user = std::make_shared<backend::UserData>();
    user->gold = goldAmount;
    user->gems = gemsAmount;
    user->playerLevel = level;
    backend::DataManagerBase::Cache().UpdateOrAddData(user);
  }
  static void StoreMatchGold(std::int32_t amount) {
    auto match = std::make_shared<backend::MatchData>();
    match->gold = amount;
    backend::DataManagerBase::Cache().UpdateOrAddData(match);
  }
  // A road whose highest level is maxLevel.
  static void StoreRoad(std::int32_t maxLevel) {
    auto road = std::make_shared<backend::RoadData>();
    road->xpRoadsData.emplace();
    // Levels run from 1 to maxLevel without gaps, so the last slot holds the maximum. StoreRoad(5)
    // gives requirements of 100, 200, 300, 400 and 500.
    for (std::int32_t level = 1; level <= maxLevel; ++level) {
      backend::RoadSlotData slot;
      slot.RoadInfo = backend::RoadInfoData{};
      slot.RoadInfo->PlayerLevel = level;
      slot.RoadInfo->XpRequirement = level * 100;
      road->xpRoadsData->push_back(slot);
    }
    backend::XpRoadDataManager::Instance()->SetXpRoadData(road);
  }
  // The player's experience within the level and the level's span.
  static void StoreProgress(std::int32_t xpInLevel, std::int32_t span) {
    auto progress = std::make_shared<backend::UserLvlData>();
    progress->playerCurrentXPInLvl = xpInLevel;
    progress->playerMaxXPInLvl = span;
    backend::XpRoadDataManager::Instance()->SetUserLvlData(progress);
  }
  // An experience-road controller whose view has arrived.
  RoadView* LoadRoad() {
    // The first function loads and the second releases. Loading finishes within the call: the
    // operation is returned already succeeded with its instance set, so one frame is enough for
    // the controller to pick up the view. The release does nothing.
    AsyncViewController::Content() = {
        [this](const std::string&, engine::SceneObject* parent) {
          auto op = std::make_shared<engine::ContentOperation>();
          engine::SceneObject* object = parent->CreateChild("RoadView");
          roadView = object->AddComponent<RoadView>();
          op->instance = object;
          op->status = engine::ContentOperation::Status::Succeeded;
          return op;
        },
        [](const std::shared_ptr<engine::ContentOperation>&) {}};
    engine.GetDevice().systemMemoryMb = 8192;
    engine.CreateObject("Frontend")->AddComponent<client::UIFrontend>();
    auto* controller = engine.CreateObject("XpRoadController")->AddComponent<XpRoadViewController>();
    controller->Initialize(*scene);
    Step(Frame);
    // EXPECT is used because gtest's ASSERT macros cannot appear in a function that returns a
    // value; the caller asserts on the returned pointer instead.
    EXPECT_NE(controller->GetView(), nullptr);
    return roadView;
  }
  // Six quarter-second frames make 1.5 seconds, longer than the one second a counter needs, so
  // counting has ended afterwards.
  void Settle() { Steps(6, Frame); }
  static std::string Shown(const CurrencyHeaderView* counter) { return counter->text->GetText(); }

  AsyncViewController::ContentAccess saved;
  Menu menu;
  // The engine owns the objects behind these pointers. SetUp assigns them, and they are valid only
  // until root is destroyed, except for the scene, which stands outside root.
  engine::SceneObject* root = nullptr;
  engine::CanvasGroup* group = nullptr;
  engine::SceneObject* strip = nullptr;
  engine::SceneObject* shownMark = nullptr;
  engine::SceneObject* hiddenMark = nullptr;
  CurrencyHeaderView* gold = nullptr;
  CurrencyHeaderView* gems = nullptr;
  HeaderWithNotification* badge = nullptr;
  engine::SceneObject* alert = nullptr;
  engine::Button* tooltipButton = nullptr;
  client::TooltipPopUp* tooltip = nullptr;
  client::UIProgressBar* bar = nullptr;
  HeaderMenuView* header = nullptr;
  client::Scene* scene = nullptr;
  // Set by the loader lambda in LoadRoad, so it stays null until a road view has actually been
  // requested.
  RoadView* roadView = nullptr;
};

TEST_F(HeaderTests, GoldAtStartLeavesTheLastMatchGoldForTheFlight) {
  struct Case {
    const char* why;
    std::optional<std::int32_t> matchGold;
    const char* shownAtOnce;  // right after initialisation
    const char* shownAfterFlight;
  };
  // The value shown at once reflects one quarter-second step of a one-second count: 1000 gold
  // gives 250 and 40 gems give 10. With 300 match gold the counter starts at 1000 - 300 = 700
  // without counting, and the missing 300 arrives later through AddGold.
  const Case cases[] = {
      {"no match record: counts up from zero", std::nullopt, "250", "1K"},
      {"a match without gold: counts up from zero", 0, "250", "1K"},
      {"the match's gold is subtracted at once", 300, "700", "1K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TearDown();
    SetUp();
    StoreUser(1000, 40, 1);
    if (c.matchGold) StoreMatchGold(*c.matchGold);
    header->Initialize(*scene);
    EXPECT_EQ(Shown(gold), c.shownAtOnce);
    EXPECT_EQ(Shown(gems), "10");  // gems always count up from zero
    Settle();
    // Plays the part of the coins landing: 700 + 300 = 1000. In the other two cases the count has
    // already reached 1000, and adding anything would overshoot the stored amount.
    if (c.matchGold.value_or(0) != 0) header->AddGold(*c.matchGold);
    Settle();
    EXPECT_EQ(Shown(gold), c.shownAfterFlight);
    EXPECT_EQ(gold->GetCurrentValue(), 1000);
    EXPECT_EQ(Shown(gems), "40");
  }
}

// Covers both lifetimes: the currency listener ends at Deinitialize, while the level listener goes
// on answering its event.
TEST_F(HeaderTests, CurrencyRefreshFollowsTheStoredRecordUntilDeinitialised) {
  StoreUser(100, 5, 1);
  header->Initialize(*scene);
  Settle();
  StoreUser(2500, 7, 1);
  MetagameEvents::Instance()->EventUpdateCurrencies.Emit();
  Settle();
  EXPECT_EQ(Shown(gold), "2.5K");
  EXPECT_EQ(Shown(gems), "7");
  // No frame is stepped before the check, so the change from 2500 to 2000 has to be visible as
  // soon as the call returns.
  header->UpdateGold(-500, true);
  EXPECT_EQ(Shown(gold), "2K");

  header->Deinitialize();
  // Gold, gems and level all differ from what is shown, so a listener that still runs would reveal
  // itself in the text.
  StoreUser(9000, 9, 2);
  MetagameEvents::Instance()->EventUpdateCurrencies.Emit();
  Settle();
  EXPECT_EQ(Shown(gold), "2K") << "the currency refresh ends with the header";
  MetagameEvents::Instance()->EventUpdateLevel.Emit();
  Settle();
  EXPECT_EQ(badge->lvl->GetText(), "2") << "the level refresh stays";
}

// At or past the road's highest level there is no next span to fill, so the bar reads 1 of 1 in
// place of the stored 30 of 120. With a road of 5, level 4 still shows 30 of 120, while levels 5
// and 7 show a full bar.
TEST_F(HeaderTests, LevelBarShowsTheSpanOrItsMaximum) {
  struct Case {
    const char* why;
    std::int32_t level;
    std::int32_t roadMax;  // 0: no road
    bool full;
  };
  const Case cases[] = {
      {"no road: the experience within the level", 3, 0, false},
      {"below the road's maximum", 4, 5, false},
      {"at the road's maximum", 5, 5, true},
      {"past the road's maximum", 7, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TearDown();
    SetUp();
    StoreUser(0, 0, c.level);
    if (c.roadMax > 0) StoreRoad(c.roadMax);
    StoreProgress(30, 120);
    header->Initialize(*scene);
    Settle();
    EXPECT_EQ(badge->lvl->GetText(), std::to_string(c.level));
    if (c.full) {
      EXPECT_EQ(bar->GetCurrentValue(), 1);
      EXPECT_EQ(bar->GetMaxValue(), 1);
    } else {
      EXPECT_EQ(bar->GetCurrentValue(), 30);
      EXPECT_EQ(bar->GetMaxValue(), 120);
    }
  }
}

TEST_F(HeaderTests, AFilledBarSwitchesTheBadgeToTheStoredLevel) {
  StoreUser(0, 0, 0);  // a level below 1 shows as 1
  StoreRoad(5);
  // 90 of 100 leaves the bar short of full, so it does not fire its callback by itself and the
  // badge stays at 1 until the test calls it.
  StoreProgress(90, 100);
  header->Initialize(*scene);
  Settle();
  EXPECT_EQ(badge->lvl->GetText(), "1");
  // The new level and progress are stored before the callback runs, because the callback reads the
  // records to decide what to show: level 2 with 10 of 200.
  StoreUser(0, 0, 2);
  StoreProgress(10, 200);
  // Asserted rather than expected, since the next line calls it and an unset callback cannot be
  // called.
  ASSERT_TRUE(bar->onMaxReached);
  bar->onMaxReached();
  Settle();
  EXPECT_EQ(badge->lvl->GetText(), "2");
  EXPECT_EQ(bar->GetCurrentValue(), 10);
  EXPECT_EQ(bar->GetMaxValue(), 200);
}

TEST_F(HeaderTests, EnterRoutineEndsAtTheMarkers) {
  struct Case {
    const char* why;
    bool in;
    float duration;
    bool endShown;
    float endAlpha;
  };
  const Case cases[] = {
      {"entering", true, 0.5f, true, 1},
      {"leaving fades out at the end", false, 0.5f, false, 0},
      {"no duration enters at once", true, 0, true, 1},
      {"no duration leaves at once", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TearDown();
    SetUp();
    header->timeToEnterMenu = c.duration;
    // Starts from the opposite end, so reaching the target marker proves a real change in either
    // direction.
    header->EnterHeaderInstantly(!c.in);
    header->EnterHeader(c.in);
    const float endY = (c.endShown ? shownMark : hiddenMark)->Position().y;
    // With a duration of 0.5 the strip is still between the markers when EnterHeader returns.
    // Alpha is 1 even when leaving, because the fade to 0 comes only at the end. Without a
    // duration there is no such middle state to check.
    if (c.duration > 0) {
      EXPECT_FLOAT_EQ(group->alpha, 1) << "the strip is visible while it moves";
      EXPECT_NE(strip->Position().y, endY) << "under way after the first step";
      EXPECT_TRUE(header->IsEntering());
    }
    // One second, twice the longest duration in the table, so the routine has finished. The cases
    // without duration also show that nothing moves afterwards.
    Steps(4, Frame);
    EXPECT_FALSE(header->IsEntering());
    EXPECT_FLOAT_EQ(strip->Position().y, endY);
    EXPECT_FLOAT_EQ(group->alpha, c.endAlpha);
  }
}

TEST_F(HeaderTests, InstantEnterSetsPlaceAndInput) {
  // Leaves an entering routine running, so that the instant call has something to stop.
  header->EnterHeader(true);
  header->EnterHeaderInstantly(false);
  EXPECT_FALSE(header->IsEntering()) << "a running enter is stopped";
  const float hiddenY = hiddenMark->Position().y;
  const float shownY = shownMark->Position().y;
  EXPECT_FLOAT_EQ(strip->Position().y, hiddenY);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  EXPECT_FALSE(group->interactable);
  EXPECT_FALSE(group->blocksRaycasts);
  // A routine that survived the instant call would carry the strip back towards the shown marker
  // during these frames.
  Steps(4, Frame);
  EXPECT_FLOAT_EQ(strip->Position().y, hiddenY);
  header->EnterHeaderInstantly(true);
  EXPECT_FLOAT_EQ(strip->Position().y, shownY);
  EXPECT_FLOAT_EQ(group->alpha, 1);
  EXPECT_TRUE(group->interactable);
  EXPECT_TRUE(group->blocksRaycasts);
}

TEST_F(HeaderTests, BadgeAlertAnimatesOncePerChange) {
  badge->Show(true);
  EXPECT_TRUE(tooltip->IsOpen);
  // Checked before any frame passes: the scale takes its first step inside Show itself.
  EXPECT_GT(alert->localScale.x, 0);
  Step(Frame);
  badge->Show(true);  // already shown: the running scale is not restarted
  // By now three frames, 0.75 seconds, have passed since the first Show, but only two since the
  // second.
  Steps(2, Frame);
  EXPECT_FALSE(badge->IsAnimating()) << "ends half a second after the first Show";
  EXPECT_FLOAT_EQ(alert->localScale.x, 1);

  badge->Show(false);
  EXPECT_FALSE(tooltip->IsOpen);
  Steps(3, Frame);
  EXPECT_FLOAT_EQ(alert->localScale.x, 0);
  EXPECT_FALSE(badge->IsAnimating());
}

// The header is initialised before the road controller exists, so the controller has to be found
// when an event arrives. Both the menu event and the road-loaded event make the badge ask again
// whether a reward waits.
TEST_F(HeaderTests, NotificationsWaitForTheLoadedRoad) {
  StoreUser(0, 0, 1);
  header->Initialize(*scene);
  MetagameEvents::Instance()->EventMainMenuShow.Emit();  // no road controller: nothing
  EXPECT_FALSE(badge->IsShown());

  RoadView* road = LoadRoad();
  ASSERT_NE(road, nullptr);
  road->claimable = true;
  MetagameEvents::Instance()->EventOnXpRoadLoaded.Emit();
  EXPECT_TRUE(badge->IsShown());
  tooltipButton->onClick.Invoke();
  EXPECT_EQ(road->opens, 1) << "the tooltip opens the road";

  road->claimable = false;
  // The same event that did nothing without a controller now hides the badge, because the view
  // answers that nothing is left to claim.
  MetagameEvents::Instance()->EventMainMenuShow.Emit();
  EXPECT_FALSE(badge->IsShown());
}

// For each button the tab must open before the position is set, and the position is set without
// animation; the log comparison fails if either differs.
TEST_F(HeaderTests, CurrencyButtonsOpenTheShopAtTheirSection) {
  StoreUser(0, 0, 1);
  header->Initialize(*scene);
  gold->button->onClick.Invoke();
  gems->button->onClick.Invoke();
  EXPECT_EQ(menu.log, (std::vector<std::string>{"shop tab", "coins at once", "shop tab", "gems at once"}));
}

// Reaching the end without a crash is half of the test. The gems view and canvas group are kept to
// show that the remaining parts still work: gems count to 20 and the group ends visible.
TEST_F(HeaderTests, MissingReferencesAreSkipped) {
  header->goldView = nullptr;
  header->lvlView = nullptr;
  header->xpBar = nullptr;
  header->headerTransform = nullptr;
  StoreUser(10, 20, 3);
  header->Initialize(*scene);
  header->AddGold(5);
  header->UpdateLevel();
  header->EnterHeader(true);
  Steps(4, Frame);
  MetagameEvents::Instance()->EventMainMenuShow.Emit();
  EXPECT_EQ(Shown(gems), "20");
  EXPECT_FLOAT_EQ(group->alpha, 1);
}

// A tab icon with a canvas and an animator of the five states.
class TabIconTests : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    Step();
    engine::SceneObject* object = engine.CreateObject("Icon");
    // Differs from the default of 1 and is set before Initialize, so the scale the icon records
    // can be recognised later.
    object->localScale = {0.8f, 0.8f, 1};
    canvas = object->AddComponent<engine::Canvas>();
    // The animator sits on a child, which lets a test deactivate the art while the icon's own
    // object stays active.
    animator = object->CreateChild("Art")->AddComponent<engine::Animator>();
    for (const char* state : {"unselected", "selected", "active", "middleSelected", "middleActive"}) {
      animator->states.push_back({{"name", state}, {"length", 0.2}});
    }
    icon = object->AddComponent<TabIcon>();
    icon->_Canvas = canvas;
    icon->animator = animator;
    icon->_selectedOrder = 5;
    icon->_unSelectedOrder = 1;
    icon->_unselectedAnimation = "unselected";
    icon->_tabSelectedAnimation = "selected";
    icon->_tabActiveAnimation = "active";
    icon->_middleTabSelectedAnimation = "middleSelected";
    icon->_middleTabActiveAnimation = "middleActive";
    icon->Initialize();
  }
  engine::Canvas* canvas = nullptr;
  engine::Animator* animator = nullptr;
  TabIcon* icon = nullptr;
};

TEST_F(TabIconTests, SelectionSortsAndPlaysItsAnimation) {
  struct Case {
    bool middle;
    const char* pressed;
  };
  for (const Case c : {Case{false, "selected"}, Case{true, "middleSelected"}}) {
    SCOPED_TRACE(c.pressed);
    // The same icon serves both rounds. The middle flag changes only which selected animation
    // plays; sorting orders and the unselected animation are the same.
    icon->usesMiddleSprite = c.middle;
    icon->SetSelected();
    EXPECT_EQ(icon->GetState(), TabIcon::State::Selected);
    EXPECT_EQ(canvas->sortingOrder, 5);
    EXPECT_EQ(animator->CurrentState(), c.pressed);
    icon->SetUnselected();
    EXPECT_EQ(icon->GetState(), TabIcon::State::UnSelected);
    EXPECT_EQ(canvas->sortingOrder, 1);
    EXPECT_EQ(animator->CurrentState(), "unselected");
  }
  // Still the authored scale after two rounds of selecting and unselecting.
  EXPECT_FLOAT_EQ(icon->GetOriginalScale().x, 0.8f);
}

// Sorting follows the selection even while the art is inactive, but no animation is played on it,
// so the animator still reports the selected state.
TEST_F(TabIconTests, AHiddenAnimatorKeepsItsStateWhenUnselected) {
  icon->SetSelected();
  animator->Owner()->SetActive(false);
  icon->SetUnselected();
  EXPECT_EQ(canvas->sortingOrder, 1);
  EXPECT_EQ(animator->CurrentState(), "selected");
}

class HeaderPrefabTests : public enginetest::EngineFixture {
 protected:
  // The constructor runs before the test body, so the component types are registered by the time
  // BuildScene has to create them from the prefab's data.
  HeaderPrefabTests() {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
  }
};

TEST_F(HeaderPrefabTests, ThePrefabWiresEveryReference) {
  std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs/HeaderMenu.prefab");
  ASSERT_TRUE(file.good());
  const engine::Json prefab = engine::Json::parse(file);
  // BuildScene expects a scene with a list of roots, so the prefab's single root is wrapped in a
  // one-element array.
  engine::ComponentRegistry::Global().BuildScene({{"roots", engine::Json::array({prefab["root"]})}}, *engine.Scenes().ActiveScene());
  auto* header = engine.FindObjectOfType<HeaderMenuView>(true);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->Owner()->Name(), "Header");
  // The references have different types; the common base pointer lets one loop check them, and
  // EXPECT reports each missing one instead of stopping at the first.
  for (const engine::Object* reference :
       std::vector<const engine::Object*>{header->canvasGroup.Get(), header->canvas.Get(), header->headerTransform.Get(),
                                          header->headerInPosition.Get(), header->headerOutPosition.Get(), header->goldView.Get(),
                                          header->gemsView.Get(), header->lvlView.Get(), header->xpBar.Get()}) {
    EXPECT_NE(reference, nullptr);
  }
  // The loop above only records failures, so these two are asserted again before the lines below
  // look inside them.
  ASSERT_NE(header->goldView.Get(), nullptr);
  ASSERT_NE(header->lvlView.Get(), nullptr);
  EXPECT_NE(header->goldView->text.Get(), nullptr);
  EXPECT_NE(header->goldView->button.Get(), nullptr);
  EXPECT_NE(header->gemsView->text.Get(), nullptr);
  EXPECT_NE(header->lvlView->lvl.Get(), nullptr);
  EXPECT_EQ(header->lvlView->lvl->GetText(), "1") << "the level count reads its start from the text";
  EXPECT_NE(header->lvlView->alertNotification.Get(), nullptr);
  EXPECT_EQ(header->Owner()->rect.sizeDelta.y, 110);
}

}  // namespace

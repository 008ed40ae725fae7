/*
 * Drives the bravery chest widget and the star and key fly-ins through whole frames and checks
 * what the player would see. The chest tests run on a replaced clock, with recording hooks in
 * place of the opening, the cycle fetch and the reminder, so a test decides when an answer
 * arrives. A test sets the user data first, because the widget takes its opening time and match
 * count from there, then calls Initialize and Show and steps frames. The fly-in tests shorten the
 * icons' times and count arrivals through static callbacks. Hooks, clock and callbacks are shared
 * by the whole process, so whatever a test replaces is put back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/ChestRecords.h"
#include "client/backend/DataManager.h"
#include "client/metagame/BraveryChest.h"
#include "client/metagame/ChestFlyIns.h"
#include "client/metagame/ChestSlotView.h"
#include "client/metagame/MetagameComponents.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "tests/client/metagame/BareChestSlots.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::UIClock;
using client::UIMoveIconAnimation;
using client::metagame::IChestSlotView;
using client::metagame::UIBraveryChest;
using client::metagame::UIKeyAnimation;
using client::metagame::UIStarsManager;

// Seconds per step, so Steps(20, Frame) passes one second.
constexpr double Frame = 0.05;

// Stands in for the real slot view on the chest object. It records how it was configured and
// whether it may open, and keeps the claim callback so that a test can claim without a tap. The
// display calls do nothing.
class FakeSlot : public engine::Component, public IChestSlotView {
 public:
  void ConfigureOnlySwf(const backend::ChestRewardData&) override {}
  void ConfigureBravery(const backend::ChestRewardData& chestReward, std::int32_t maxProgressValue, ClaimCallback callback) override {
    // Id and maximum go into one string, so Bravery("b1", 5) is recorded as "b1/5" and a single
    // comparison checks both values and the number of calls.
    configs.push_back(chestReward._id.value_or("") + "/" + std::to_string(maxProgressValue));
    claim = std::move(callback);
  }
  void SetCanOpen(bool value) override { canOpen.push_back(value); }
  void SetGrayscale(bool) override {}
  void SetAlpha(float) override {}
  void FadeOut(float) override {}

  std::vector<std::string> configs;
  std::vector<bool> canOpen;
  ClaimCallback claim;
};

engine::Json ReadPrefab(const char* name) {
  std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs" / name);
  // A non-fatal check, because gtest's ASSERT macros need a function that returns void and this
  // one returns the document.
  EXPECT_TRUE(file.good()) << name;
  engine::Json document = engine::Json::parse(file);
  chesttest::BareSlots(document["root"]);
  return document;
}

// The required count comes back in two places: as the maximum handed to the slot and as the
// maximum of the progress bar.
backend::ChestRewardData Bravery(const char* id, std::int32_t required) {
  backend::ChestRewardData chest;
  chest.type = "Bravery";
  chest._id = id;
  chest.matchesRequiered = required;
  chest.openInTime = "Right now";
  return chest;
}

// The widget as authored, on a fixed clock, with the menu's services recorded: the opening
// asks, the cycle fetches held for the test to answer, the reminders scheduled.
class BraveryChestTests : public enginetest::EngineFixture {
 protected:
  static constexpr std::int64_t Now = 1'900'000'000;

  void SetUp() override {
    // Registration comes before Build, which makes the components through the global registry.
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
    savedNow = UIClock::Now;
    UIClock::Now = [] { return backend::DateTime::FromUnixSeconds(Now); };
    savedHooks = UIBraveryChest::Hooks();
    // Filled by position: opening, cycle fetch, reminder. The lambdas capture this fixture, so
    // they must not stay installed after it ends; TearDown puts the saved hooks back.
    UIBraveryChest::Hooks() = {
        [this](const std::string& type, bool instantly, std::function<void()> done) {
          opens.push_back(type + (instantly ? " instantly" : ""));
          // Kept and not called, so the opening stays in progress until the test calls onOpened
          // itself.
          onOpened = std::move(done);
        },
        [this](std::function<void(const backend::ChestsRewardResultData&)> onFetched) { fetches.push_back(std::move(onFetched)); },
        [this](std::chrono::seconds delay) { reminders.push_back(delay); }};
    const engine::Json document = ReadPrefab("BraveryChest.prefab");
    engine::SceneObject* root = engine::ComponentRegistry::Global().Build(document["root"], engine.Scenes().ActiveScene(), nullptr);
    widget = root->GetComponent<UIBraveryChest>();
    ASSERT_NE(widget, nullptr);
    ASSERT_NE(widget->chest.Get(), nullptr);
    // The fake joins the chest object after the build and before any test calls Initialize, so it
    // is in place when the widget first configures its slot.
    slot = widget->chest->AddComponent<FakeSlot>();
    Step(Frame);
  }
  void TearDown() override {
    UIClock::Now = savedNow;
    UIBraveryChest::Hooks() = savedHooks;
    backend::DataManagerBase::RemoveUserData();
  }
  // The offset is relative to the fixed clock: a positive one puts the window's start ahead, while
  // -60 means it began a minute ago. The call hands over a fresh UserData, so both values are
  // given together.
  void SetUser(std::int64_t openOffsetSeconds, std::int32_t matches) {
    backend::UserData user;
    user.braveryOpenTime = backend::DateTime::FromUnixSeconds(Now + openOffsetSeconds);
    user.matchesToBraveryChest = matches;
    backend::DataManagerBase::SetUserData(user, std::nullopt);
  }
  // Chest and key must both carry the grey material for this to hold.
  bool Grey() const { return widget->chestImage->material == "UIGrayscale" && widget->keyImage->material == "UIGrayscale"; }
  bool ClockShown() const { return widget->clock->Owner()->ActiveSelf(); }
  bool BarShown() const { return widget->progressBar->Owner()->ActiveSelf(); }

  UIBraveryChest* widget = nullptr;
  FakeSlot* slot = nullptr;
  std::vector<std::string> opens;
  std::function<void()> onOpened;
  std::vector<std::function<void(const backend::ChestsRewardResultData&)>> fetches;
  std::vector<std::chrono::seconds> reminders;
  std::function<backend::DateTime()> savedNow;
  UIBraveryChest::Services savedHooks;
};

TEST_F(BraveryChestTests, TwoHoursBeforeTheWindowTheChestIsGreyTheClockRunsAndTheReminderFollowsTheWindow) {
  // One match of five is stored, so the zero on the bar later in this test is not simply an empty
  // account.
  SetUser(2 * 3600, 1);
  widget->Show();
  EXPECT_FALSE(widget->animator->GetBool("Start")) << "nothing shows before the first Initialize";

  widget->Initialize(Bravery("b1", 5));
  widget->Show();
  EXPECT_TRUE(widget->chestContent->ActiveSelf());
  EXPECT_TRUE(Grey());
  EXPECT_TRUE(ClockShown());
  EXPECT_FALSE(BarShown());
  // The window starts in 7200 s and the reminder is due 300 s after that, 7500 s in all. The list
  // holds one entry, so the second Show schedules no further reminder.
  EXPECT_EQ(reminders, (std::vector<std::chrono::seconds>{std::chrono::hours(2) + std::chrono::minutes(5)}));
  EXPECT_EQ(slot->configs, (std::vector<std::string>{"b1/5"}));
  EXPECT_TRUE(widget->animator->GetBool("Start"));

  widget->AddChestValue();
  Steps(20, Frame);
  EXPECT_EQ(widget->progressBar->GetCurrentValue(), 0) << "outside the window the key adds nothing";

  widget->Hide();
  EXPECT_FALSE(widget->chestContent->ActiveSelf());
  EXPECT_FALSE(ClockShown());
}

TEST_F(BraveryChestTests, InsideTheWindowTheKeyLowersTheBarThenAnimatesItBack) {
  SetUser(-60, 3);
  widget->Initialize(Bravery("b1", 5));
  widget->Show();
  EXPECT_FALSE(Grey());
  EXPECT_FALSE(ClockShown());
  ASSERT_TRUE(BarShown());
  EXPECT_EQ(widget->progressBar->GetCurrentValue(), 3);
  EXPECT_EQ(widget->progressBar->GetMaxValue(), 5);

  // The bar drops from 3 to 2 so that the arriving key has a step to fill. AddChestValue then runs
  // it back up to the stored 3, and not to 4, within the two seconds of frames that follow.
  widget->SetProgressBarToSwordAnimation();
  EXPECT_EQ(widget->progressBar->GetCurrentValue(), 2);
  widget->AddChestValue();
  Steps(40, Frame);
  EXPECT_EQ(widget->progressBar->GetCurrentValue(), 3);
  EXPECT_FALSE(widget->IsCompleted());
}

TEST_F(BraveryChestTests, AClaimOpensTheChestAndTheOpeningRefreshesFromTheFetchedCycle) {
  SetUser(-60, 5);
  widget->Initialize(Bravery("b1", 5));
  widget->Show();
  EXPECT_TRUE(widget->IsCompleted());
  ASSERT_TRUE(static_cast<bool>(slot->claim));
  // The second argument is what turns the recorded opening into "Bravery instantly". The slot is
  // also barred from opening again straight away, before the opening has finished.
  slot->claim(Bravery("b1", 5), true);
  EXPECT_EQ(slot->canOpen, (std::vector<bool>{false}));
  EXPECT_EQ(opens, (std::vector<std::string>{"Bravery instantly"}));
  EXPECT_TRUE(fetches.empty()) << "the cycle is fetched once the opening is over";

  ASSERT_TRUE(static_cast<bool>(onOpened));
  onOpened();
  ASSERT_EQ(fetches.size(), 1u);
  // The user data changes before the cycle is answered, since the refresh reads the new window
  // from it. Twenty hours ahead makes the next chest grey with its clock running.
  SetUser(20 * 3600, 0);
  backend::ChestsRewardResultData cycle;
  cycle.braveryChest = Bravery("b2", 6);
  fetches[0](cycle);
  EXPECT_EQ(slot->configs.back(), "b2/6");
  EXPECT_TRUE(Grey()) << "the next chest waits for its window";
  EXPECT_TRUE(ClockShown());

  widget->OnTimeReached();
  ASSERT_EQ(fetches.size(), 2u);
  // The empty result carries no bravery chest. The slot keeps its two configurations, b1 and b2,
  // so hiding does not configure it again.
  fetches[1](backend::ChestsRewardResultData{});
  EXPECT_FALSE(widget->chestContent->ActiveSelf()) << "a cycle without a bravery chest hides the widget";
  EXPECT_EQ(slot->configs.size(), 2u);
}

TEST_F(BraveryChestTests, TheWindowsStartFetchesTheCycleAndShowsItsChestInColour) {
  SetUser(2, 0);
  widget->Initialize(Bravery("b1", 5));
  widget->Show();
  EXPECT_TRUE(ClockShown());
  Steps(20, Frame);
  EXPECT_TRUE(fetches.empty()) << "one second of two";
  // The replaced clock does not move with the frames, so it is set by hand. Both measures now pass
  // the two seconds: the 50 frames make 2.5 s and the clock reads Now + 3. The chest can show in
  // colour after the fetch because the stored start, Now + 2, is then in the past.
  UIClock::Now = [] { return backend::DateTime::FromUnixSeconds(Now + 3); };
  Steps(30, Frame);
  ASSERT_EQ(fetches.size(), 1u) << "the clock's end asks for the cycle once";
  backend::ChestsRewardResultData cycle;
  cycle.braveryChest = Bravery("b1", 5);
  fetches[0](cycle);
  EXPECT_FALSE(Grey());
  EXPECT_FALSE(ClockShown());
  EXPECT_TRUE(BarShown());
  Steps(30, Frame);
  EXPECT_EQ(fetches.size(), 1u) << "a clock already run out calls nothing more";
}

TEST_F(BraveryChestTests, ARefreshThatArrivesAfterTheWidgetIsGoneDoesNothing) {
  SetUser(-60, 5);
  widget->Initialize(Bravery("b1", 5));
  // The claim leaves onOpened in the fixture, where it outlives the widget that made it.
  slot->claim(Bravery("b1", 5), false);
  engine.Destroy(widget->Owner());
  Step(Frame);
  onOpened();
  EXPECT_TRUE(fetches.empty()) << "the opening's end after the widget went starts no fetch";

  // A widget whose slot lives elsewhere, so that the slot outlives it.
  const engine::Json document = ReadPrefab("BraveryChest.prefab");
  auto* again = engine::ComponentRegistry::Global().Build(document["root"], engine.Scenes().ActiveScene(), nullptr)->GetComponent<UIBraveryChest>();
  auto* outside = engine.CreateObject("OutsideSlot");
  auto* outsideSlot = outside->AddComponent<FakeSlot>();
  // Replaces the widget's own chest reference before Initialize, so the configuration goes to a
  // slot that is still readable after the widget is destroyed.
  again->chest = outside;
  again->Initialize(Bravery("b1", 5));
  again->OnTimeReached();
  ASSERT_EQ(fetches.size(), 1u);
  engine.Destroy(again->Owner());
  Step(Frame);
  backend::ChestsRewardResultData cycle;
  cycle.braveryChest = Bravery("b2", 6);
  fetches[0](cycle);
  // The one entry comes from Initialize. Had the late answer been applied, "b2/6" would follow it.
  EXPECT_EQ(outsideSlot->configs, (std::vector<std::string>{"b1/5"})) << "the late cycle configures nothing";
}

// A fly-in as authored, its icons fast so that flights end within a few frames.
template <typename T>
T* BuildFlyIn(engine::Engine& engine, const char* prefab) {
  const engine::Json document = ReadPrefab(prefab);
  engine::SceneObject* root = engine::ComponentRegistry::Global().Build(document["root"], engine.Scenes().ActiveScene(), nullptr);
  return root->GetComponent<T>();
}

// Showing takes 0.05 s and moving 0.1 s with no wait between, so one flight lasts 0.15 s, or three
// frames.
void Quick(UIMoveIconAnimation* icon) {
  icon->timeToShow = 0.05f;
  icon->delayToMove = 0;
  icon->timeToMove = 0.1f;
}

class FlyInTests : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
    savedStarBar = UIStarsManager::AnimateAddStarBar();
    savedKey = UIKeyAnimation::OnKeyArrived();
    // The star bar is replaced for the whole fixture. The key callback is merely saved here,
    // because the key tests set it themselves; TearDown restores both.
    UIStarsManager::AnimateAddStarBar() = [this](std::int32_t amount) { starBars.push_back(amount); };
    Step(Frame);
  }
  void TearDown() override {
    UIStarsManager::AnimateAddStarBar() = savedStarBar;
    UIKeyAnimation::OnKeyArrived() = savedKey;
  }
  std::vector<std::int32_t> starBars;
  std::function<void(std::int32_t)> savedStarBar;
  std::function<void()> savedKey;
};

TEST_F(FlyInTests, EachAmountFliesItsStarsAndTheFirstArrivalStartsTheBarWithTheWholeAmount) {
  // Two points fly stars 2 and 3 rather than 1 and 2. Amounts outside 1 to 3 fly nothing, yet the
  // view must still finish.
  const struct {
    std::int32_t amount;
    std::vector<int> flown;  // star numbers
  } cases[] = {{1, {1}}, {2, {2, 3}}, {3, {1, 2, 3}}, {4, {}}, {0, {}}};
  for (const auto& c : cases) {
    starBars.clear();
    auto* stars = BuildFlyIn<UIStarsManager>(engine, "StarsFlyIn.prefab");
    ASSERT_NE(stars, nullptr);
    const std::vector<UIMoveIconAnimation*> icons = {stars->star1.Get(), stars->star2.Get(), stars->star3.Get()};
    std::vector<int> flown;
    for (std::size_t i = 0; i < icons.size(); ++i) {
      Quick(icons[i]);
      // Switched off before Initialize, so an icon found active later was started by the view.
      icons[i]->Owner()->SetActive(false);
    }
    int finished = 0;
    stars->Initialize(c.amount, {0, 300, 0}, [&finished] { ++finished; });
    for (int f = 0; f < 120; ++f) {
      Step(Frame);
      for (std::size_t i = 0; i < icons.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        // A star is noted the first time it is seen active, so the list also checks the order in
        // which stars appear.
        if (icons[i]->Owner()->ActiveSelf() && std::find(flown.begin(), flown.end(), number) == flown.end()) flown.push_back(number);
      }
    }
    EXPECT_EQ(flown, c.flown) << c.amount;
    EXPECT_EQ(stars->StarsArrived(), static_cast<std::int32_t>(c.flown.size())) << c.amount;
    // Three stars give {3} and not {1, 1, 1}: the bar is started once, with the full amount.
    EXPECT_EQ(starBars, c.flown.empty() ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{c.amount}) << c.amount;
    EXPECT_EQ(finished, 1) << "fades in and out and calls back even without stars";
    EXPECT_FLOAT_EQ(stars->canvasBk->alpha, 0);
    EXPECT_FALSE(stars->Owner()->ActiveSelf());
    engine.Destroy(stars->Owner());
    Step(Frame);
  }
}

TEST_F(FlyInTests, TheKeyPlaysUntilTheEndAddsTheBraveryStepOnArrivalAndGoesHome) {
  int arrivals = 0;
  UIKeyAnimation::OnKeyArrived() = [&arrivals] { ++arrivals; };
  auto* key = BuildFlyIn<UIKeyAnimation>(engine, "KeyFlyIn.prefab");
  ASSERT_NE(key, nullptr);
  Quick(key->key.Get());
  // Read before the flight starts, as the reference for the position checks at the end.
  const engine::Vector2 home = key->key->Home();
  int finished = 0;
  key->Initialize({120, 400, 0}, [&finished, key] {
    // The key must already count as stopped when the callback runs, so a caller may test IsPlaying
    // from inside it.
    EXPECT_FALSE(key->IsPlaying());
    ++finished;
  });
  EXPECT_TRUE(key->IsPlaying());
  Steps(3, Frame);
  EXPECT_TRUE(key->IsPlaying());
  Steps(60, Frame);
  EXPECT_EQ(arrivals, 1);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(key->IsPlaying());
  EXPECT_FLOAT_EQ(key->key->Owner()->localPosition.x, home.x);
  EXPECT_FLOAT_EQ(key->key->Owner()->localPosition.y, home.y);
}

TEST_F(FlyInTests, ByDefaultTheKeyFeedsTheBraveryChestOfTheScene) {
  UIKeyAnimation::OnKeyArrived() = savedKey;
  backend::UserData user;
  // This fixture leaves UIClock as it is, so the window's start is set one second after the epoch,
  // behind any present time.
  user.braveryOpenTime = backend::DateTime::FromUnixSeconds(1);
  user.matchesToBraveryChest = 2;
  backend::DataManagerBase::SetUserData(user, std::nullopt);
  const engine::Json document = ReadPrefab("BraveryChest.prefab");
  auto* chest = engine::ComponentRegistry::Global().Build(document["root"], engine.Scenes().ActiveScene(), nullptr)->GetComponent<UIBraveryChest>();
  chest->chest->AddComponent<FakeSlot>();
  const auto savedHooks = UIBraveryChest::Hooks();
  // The other hooks stay as they were. The copy taken above is put back at the end of the test,
  // because this fixture's TearDown does not touch the chest's hooks.
  UIBraveryChest::Hooks().scheduleReminder = nullptr;
  chest->Initialize(Bravery("b1", 5));
  chest->SetProgressBarToSwordAnimation();
  EXPECT_EQ(chest->progressBar->GetCurrentValue(), 1);

  auto* key = BuildFlyIn<UIKeyAnimation>(engine, "KeyFlyIn.prefab");
  Quick(key->key.Get());
  // The finished callback is null here, so the flight must also end without one. Nothing links key
  // and chest in this test: the rise from 1 back to 2 has to come through the default arrival
  // callback.
  key->Initialize(chest->GetProgressBarPosition(), nullptr);
  Steps(80, Frame);
  EXPECT_EQ(chest->progressBar->GetCurrentValue(), 2);
  UIBraveryChest::Hooks() = savedHooks;
  backend::DataManagerBase::RemoveUserData();
}

}  // namespace

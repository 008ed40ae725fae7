/*
 * These tests load the authored chest slot, cycle and unlock pop-up prefabs and check their state,
 * with time and backend replies under test control. The fixture swaps the shared static hooks
 * (clock, cycle fetch, unlock, chest opening, pop-up opener, definition fetch) for lambdas that
 * record the call and keep its future or callbacks, then puts the saved ones back. A typical test
 * sets the player, loads a prefab, steps some frames, acts, and then answers the held call to see
 * what follows. Player data and the fetched cycle reach the components through the shared data
 * cache, so a test fills that cache before it answers a fetch.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/ChestsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/ShellHooks.h"
#include "client/metagame/NotEnoughCurrencyPopUp.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/UIChestCycle.h"
#include "client/metagame/UIChestCycleUnlock.h"
#include "client/metagame/UIChestManager.h"
#include "client/metagame/UIChestToClaim.h"
#include "client/ui/LoadingView.h"
#include "client/ui/UIClock.h"
#include "platform/engine/ComponentRegistry.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using backend::ChestRewardData;
using backend::DateTime;
using client::metagame::EChestSource;
using client::metagame::IChestOpeningView;
using client::metagame::OpenChestParams;
using client::metagame::UIChestCycle;
using client::metagame::UIChestCycleUnlock;
using client::metagame::UIChestManager;
using client::metagame::UIChestToClaim;
using State = UIChestToClaim::ChestState;
using Type = UIChestToClaim::ChestType;

// Counted in DateTime ticks, so that At can add whole minutes straight to Ticks.
constexpr std::int64_t Minute = 60 * DateTime::TicksPerSecond;

// A function: the parse needs the date constants of another file.
DateTime Noon() { return DateTime::Parse("2026-12-31T12:00:00Z"); }

// The id is derived from the type, so Definition("Gold", 5) gets "Gold-def", the text the pop-up
// tests compare. "Right now" stands for a chest without a waiting time. No gem price is set here;
// a test that needs one fills openInGems itself.
ChestRewardData Definition(const std::string& type, std::int32_t stars, const std::string& openInTime = "Right now") {
  ChestRewardData chest;
  chest.type = type;
  chest._id = type + "-def";
  chest.starsRequiredToOpen = stars;
  chest.openInTime = openInTime;
  return chest;
}

// Negative minutes go back in time: At(Noon(), -1) is 11:59.
DateTime At(const DateTime& base, std::int64_t minutes) {
  DateTime t = base;
  t.Ticks += minutes * Minute;
  return t;
}

// Gives the manager a view to talk to while drawing nothing. It always reports itself closed, so
// an opening never looks in progress from the view's side.
class NullOpeningView : public IChestOpeningView {
 public:
  void SetOpenButtonInteractable(bool) override {}
  void ShowChest(const std::string&, EChestSource) override {}
  void OpenChest(const std::string&, EChestSource, const backend::RewardData&, bool) override {}
  void ShowChestOnlyRender(const backend::ChestData&, const backend::RewardData&) override {}
  [[nodiscard]] bool GetIsOpen() const override { return false; }
};

// The authored cycle, slot and pop-up on a test clock at noon, with a player of `stars` stars,
// the backend fetches held for the test to answer.
class ChestTests : public enginetest::EngineFixture {
 protected:
  // Saves each hook before replacing it. The components are registered first because Load builds
  // prefabs through the registry, and the cache is emptied before the closing SetPlayer, which
  // would otherwise lose its user.
  void SetUp() override {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
    backend::DataManagerBase::Cache().RemoveAll();
    savedNow = client::UIClock::Now;
    // Reads the member at call time, so assigning `now` in a test moves the clock for components
    // that are already loaded.
    client::UIClock::Now = [this] { return now; };
    savedFetch = UIChestCycle::CycleFetch();
    // The kept future and the returned one share their state, so a test answers the first fetch
    // with fetches[0].Set(...). Until then the caller stays waiting.
    UIChestCycle::CycleFetch() = [this] {
      fetches.emplace_back();
      return fetches.back();
    };
    savedUnlock = UIChestCycleUnlock::UnlockCall();
    // Holds just the latest pair of callbacks: a second unlock replaces the first pair, while the
    // counter still shows both calls.
    UIChestCycleUnlock::UnlockCall() = [this](auto onSuccess, auto onError) {
      ++unlocks;
      unlockSuccess = std::move(onSuccess);
      unlockError = std::move(onError);
    };
    savedOpen = UIChestManager::Calls();
    // Records the source and leaves the opening pending until the test sets the matching entry of
    // openAnswers.
    UIChestManager::Calls().open = [this](EChestSource source, const std::string&, const backend::PurchaseConfirmationData*) {
      openings.push_back(source);
      openAnswers.emplace_back();
      return openAnswers.back();
    };
    savedLocator = UIChestManager::Locator();
    manager.Initialize(&view);
    UIChestManager::Locator() = [this] { return &manager; };
    savedPopUp = UIChestToClaim::InformationPopUpOpener();
    // Flattens what the pop-up was told into one string, such as "Bravery-def bravery". The claim
    // callback is dropped, so no claim in these tests can come from the pop-up.
    UIChestToClaim::InformationPopUpOpener() = [this](const ChestRewardData& chest, UIChestToClaim::ClaimCallback, bool bravery,
                                                      bool locked, bool) {
      shownInformation.push_back(chest._id.value_or("") + (bravery ? " bravery" : "") + (locked ? " locked" : ""));
    };
    savedDefinition = UIChestToClaim::DefinitionFetch();
    // Records the id and holds the answer, which lets a test tap again while the look-up is still
    // running.
    UIChestToClaim::DefinitionFetch() = [this](const std::string& id) {
      definitionFetches.push_back(id);
      definitionAnswers.emplace_back();
      return definitionAnswers.back();
    };
    // The default lock end equals the test clock, and a lock is over at its very end, so a test
    // starts with no lock running.
    SetPlayer(0, Noon());
  }
  // The hooks are static and their lambdas capture this fixture, so leaving one in place would let
  // a later test call into a destroyed object. A hook newly replaced in SetUp needs its restore
  // here too.
  void TearDown() override {
    client::UIClock::Now = savedNow;
    UIChestCycle::CycleFetch() = savedFetch;
    UIChestCycleUnlock::UnlockCall() = savedUnlock;
    UIChestManager::Calls() = savedOpen;
    UIChestManager::Locator() = savedLocator;
    UIChestToClaim::InformationPopUpOpener() = savedPopUp;
    UIChestToClaim::DefinitionFetch() = savedDefinition;
    backend::DataManagerBase::Cache().RemoveAll();
  }

  // Builds a fresh user on each call, so omitted values go back to 0: SetPlayer(5, Noon()) after a
  // call with 30 gems leaves the player with none.
  static void SetPlayer(std::int32_t stars, const DateTime& nextChestWaiting, std::int32_t gems = 0, std::int32_t bravery = 0) {
    backend::UserData user;
    user.stars = stars;
    user.nextChestWaiting = nextChestWaiting;
    user.gems = gems;
    user.matchesToBraveryChest = bravery;
    backend::DataManagerBase::SetUserData(user, std::nullopt);
  }

  // Builds the prefab into the active scene and looks for T on its root object. The scene owns the
  // result; the caller gets a plain pointer and removes the object early with engine.Destroy.
  template <typename T>
  T* Load(const std::string& prefab) {
    std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / ("prefabs/" + prefab + ".prefab"));
    EXPECT_TRUE(file.good()) << prefab;
    const engine::Json document = engine::Json::parse(file);
    engine::SceneObject* root = engine::ComponentRegistry::Global().Build(document["root"], engine.Scenes().ActiveScene(), nullptr);
    return root->GetComponent<T>();
  }

  static bool LockShown(const UIChestToClaim& slot) { return slot.lockedGO->ActiveSelf(); }

  // Moved by the tests to pass time; frames stepped by Step do not change it.
  DateTime now = Noon();
  std::function<DateTime()> savedNow;
  std::function<web::Future<backend::DataManagerUtils::AnyResult>()> savedFetch;
  UIChestCycleUnlock::Unlock savedUnlock;
  UIChestManager::Backend savedOpen;
  std::function<UIChestManager*()> savedLocator;
  UIChestToClaim::InformationPopUp savedPopUp;
  std::function<web::Future<backend::ChestRewardDataResult>(const std::string&)> savedDefinition;

  // In call order, so the index tells which request a test is answering.
  std::vector<web::Future<backend::DataManagerUtils::AnyResult>> fetches;
  int unlocks = 0;
  std::function<void(const backend::OpenChestResult&)> unlockSuccess;
  std::function<void(const backend::ErrorData&)> unlockError;
  std::vector<EChestSource> openings;
  std::vector<web::Future<backend::OpenChestResult>> openAnswers;
  std::vector<std::string> shownInformation;
  std::vector<std::string> definitionFetches;
  std::vector<web::Future<backend::ChestRewardDataResult>> definitionAnswers;
  // Declared before the manager, which holds its address: members are destroyed in reverse order,
  // so the view outlives its user.
  NullOpeningView view;
  UIChestManager manager;
};

// Slots.

TEST_F(ChestTests, TypeNamesPickTheArtExactly) {
  // Matching is by exact, case-sensitive name. Whatever is not in the list, such as "gold", a rank
  // name or an empty string, falls back to Silver.
  const std::vector<std::pair<std::string, Type>> rows{
      {"Silver", Type::Silver},       {"Gold", Type::Golden},           {"Magical", Type::Magical},
      {"Bravery", Type::Bravery},     {"Level Up Chest", Type::LevelUp}, {"RoyalGold", Type::RoyalGold},
      {"RoyalSilver", Type::RoyalSilver}, {"RoyalBronze", Type::RoyalBronze}, {"STADIUM_RANK_2", Type::Silver},
      {"gold", Type::Silver},         {"", Type::Silver}};
  for (const auto& [name, type] : rows) EXPECT_EQ(UIChestToClaim::TypeOf(name), type) << name;

  auto* slot = Load<UIChestToClaim>("ChestToClaim");
  slot->SetChestType("Magical");
  EXPECT_EQ(slot->ClipAsset(), "chest_magic");
  slot->SetChestType("STADIUM_RANK_1");
  EXPECT_EQ(slot->ClipAsset(), "chest_silver");
}

TEST_F(ChestTests, ReadyPlaysTheTransitionOnceThenLoopsAndShowsTheAlert) {
  SetPlayer(10, Noon());
  auto* slot = Load<UIChestToClaim>("ChestToClaim");
  Step();
  // Ten stars against the five required make the chest ready at once, which starts the transition
  // Idle4_1 ahead of the ready loop Idle3_1.
  slot->Configure(Definition("Gold", 5), 10, 5, nullptr, true, false);
  EXPECT_EQ(slot->CurrentSequence(), "Idle4_1");
  // The alert waits for the transition to end, so it must still be hidden here.
  EXPECT_FALSE(slot->alertIcon->ActiveSelf());
  Steps(30);
  EXPECT_EQ(slot->CurrentSequence(), "Idle3_1");
  EXPECT_EQ(slot->chestState, State::IDLE_READY);
  EXPECT_TRUE(slot->alertIcon->ActiveSelf());

  // Ready again: nothing new plays.
  slot->SetReadyToClaim(true);
  // A restarted transition would show as Idle4_1 again.
  EXPECT_EQ(slot->CurrentSequence(), "Idle3_1");
  EXPECT_NE(slot->chestState, State::IDLE_UNLOCKED);
}

TEST_F(ChestTests, AFirstChestUnderARunningLockIsLockedOneFrameLater) {
  SetPlayer(10, At(Noon(), 30));
  auto* slot = Load<UIChestToClaim>("ChestToClaim");
  Step();
  // The stars suffice, 10 of 5, so what blocks the chest is the lock that ends 30 minutes from
  // now.
  slot->Configure(Definition("Gold", 5, "2 h"), 10, 5, nullptr, true, true);
  // Opening is refused immediately, although the locked animation and state arrive with the next
  // frame. Code that asks whether a chest may open must not go by the animation.
  EXPECT_FALSE(slot->CanOpenChest());
  EXPECT_NE(slot->CurrentSequence(), "Idle2_1");
  Step();
  EXPECT_EQ(slot->CurrentSequence(), "Idle2_1");
  EXPECT_EQ(slot->chestState, State::IDLE_LOCKED);
  EXPECT_TRUE(LockShown(*slot));
}

TEST_F(ChestTests, AnEmptySlotIsSilverAtTheHiddenSizeWithItsLockMark) {
  SetPlayer(3, Noon());
  auto* slot = Load<UIChestToClaim>("ChestToClaim");
  // Starting from another type proves that ConfigureAsEmpty resets it to Silver.
  slot->SetChestType("Gold");
  slot->ConfigureAsEmpty();
  EXPECT_EQ(slot->chestType, Type::Silver);
  EXPECT_FLOAT_EQ(slot->Owner()->localScale.x, 0.65f);
  EXPECT_FLOAT_EQ(slot->Owner()->rect.sizeDelta.x, 100);
  EXPECT_FLOAT_EQ(slot->Owner()->rect.sizeDelta.y, 100);
  EXPECT_TRUE(LockShown(*slot));
  // Progress still follows the player's three stars with no chest in the slot, yet an empty slot
  // is never ready.
  EXPECT_EQ(slot->GetProgressValue(), 3);
  EXPECT_FALSE(slot->IsReadyToClaim());
}

TEST_F(ChestTests, ARoadSlotFetchesItsDefinitionOnceAndInstantModeClaimsWithoutThePopUp) {
  auto* slot = Load<UIChestToClaim>("ChestToClaim");
  // An instant claim adds 1 and any other adds 100, so a total of 1 proves exactly one claim, made
  // instantly.
  int claims = 0;
  slot->ConfigureRoadSlotChest("road-chest", true, [&](const ChestRewardData&, bool instantly) { claims += instantly ? 1 : 100; });
  EXPECT_EQ(slot->chestType, Type::LevelUp);
  slot->OnTouchChest();
  slot->OnTouchChest();
  ASSERT_EQ(definitionFetches, (std::vector<std::string>{"road-chest"})) << "a tap while fetching does not fetch again";
  backend::ChestRewardDataResult answer;
  answer.status = backend::ResultType::Success;
  answer.chestRewardData = Definition("Level Up Chest", 0);
  // The answer completes the waiting tap: the pop-up opens once, although the slot was tapped
  // twice.
  definitionAnswers[0].Set(answer);
  EXPECT_EQ(shownInformation, (std::vector<std::string>{"Level Up Chest-def"}));

  slot->ConfigureRoadSlotChest("road-chest", true, nullptr);
  slot->OnTouchChest();
  EXPECT_EQ(definitionFetches.size(), 1u) << "configuring again keeps the definition";
  EXPECT_EQ(shownInformation.size(), 2u);

  // The definition is already held, so the next tap acts without a fetch; with the instant mode on
  // it goes to the callback and the pop-up count stays at 2.
  slot->ConfigureRoadSlotChest("road-chest", true, [&](const ChestRewardData&, bool instantly) { claims += instantly ? 1 : 100; });
  slot->SetOpenInstantlyOnTouch(true);
  slot->OnTouchChest();
  EXPECT_EQ(claims, 1);
  EXPECT_EQ(shownInformation.size(), 2u);

  // A failed look-up leaves a fresh slot as it was.
  auto* other = Load<UIChestToClaim>("ChestToClaim");
  other->ConfigureTrophySlotChest("Gold", "trophy-chest", false, nullptr);
  other->OnTouchChest();
  backend::ChestRewardDataResult failed;
  // A default-constructed result does not count as a success. The slot keeps no definition and the
  // pop-up stays shut.
  definitionAnswers.back().Set(failed);
  EXPECT_EQ(other->GetChestReward(), nullptr);
  EXPECT_EQ(shownInformation.size(), 2u);
}

TEST_F(ChestTests, ABraveryChestCountsMatchesAndItsPopUpKnowsIt) {
  SetPlayer(0, Noon(), 0, 2);
  auto* slot = Load<UIChestToClaim>("ChestToClaim");
  // The required stars are 0 on purpose: progress measured in stars would make this chest ready at
  // once. It counts matches instead, 2 of 3, and one added match completes it.
  slot->Configure(Definition("Bravery", 0), 3, nullptr);
  EXPECT_EQ(slot->GetProgressValue(), 2);
  EXPECT_FALSE(slot->IsReadyToClaim());
  slot->AddProgressValue();
  EXPECT_TRUE(slot->IsReadyToClaim());
  slot->OnTouchChest();
  EXPECT_EQ(shownInformation, (std::vector<std::string>{"Bravery-def bravery"}));
}

// Cycle.

TEST_F(ChestTests, SlotsAreSetUpFromTheCycleAndItsLock) {
  // `locked` and `empty` hold one expectation per slot, in slot order; there are three slots even
  // where the cycle is shorter.
  struct Row {
    const char* name;
    std::vector<ChestRewardData> cycle;
    DateTime nextChestWaiting;
    std::vector<bool> locked;
    std::vector<bool> empty;
  };
  // A missing chest leaves its slot empty and locked. A wait on the second chest also locks the
  // third, though that one has no wait of its own. Too few stars do not lock: Gold needs 4, the
  // player has 2, and its slot stays unlocked.
  const std::vector<Row> rows{
      {"two-chest cycle", {Definition("Silver", 2), Definition("Gold", 4)}, Noon(), {false, false, true}, {false, false, true}},
      {"a later chest with a duration",
       {Definition("Silver", 2), Definition("Gold", 4, "3 h"), Definition("Magical", 6)},
       Noon(),
       {false, true, true},
       {false, false, false}},
      {"a locked cycle",
       {Definition("Silver", 2, "3 h"), Definition("Gold", 4), Definition("Magical", 6)},
       At(Noon(), 60),
       {true, true, true},
       {false, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Two stars exactly meet the first chest's requirement, so whether it is ready depends on the
    // time lock alone.
    SetPlayer(2, row.nextChestWaiting);
    auto* cycle = Load<UIChestCycle>("ChestCycle");
    Step();
    cycle->Initialize(row.cycle.front(), row.cycle, 0);
    ASSERT_EQ(cycle->chestCycle.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      const UIChestToClaim& slot = *cycle->chestCycle[i].Get();
      EXPECT_EQ(slot.IsLocked(), row.locked[i]) << i;
      EXPECT_EQ(slot.GetChestReward() == nullptr, row.empty[i]) << i;
    }
    // The first slot holds the current chest, so its lock is also that of the whole cycle, and the
    // lock panel and gem button follow it.
    const bool timeLocked = row.locked[0];
    EXPECT_EQ(cycle->IsTimeLocked(), timeLocked);
    EXPECT_EQ(cycle->lockContent->ActiveSelf(), timeLocked);
    EXPECT_EQ(cycle->unlockWithGemsButton->interactable, timeLocked);
    EXPECT_EQ(cycle->IsReadyToClaim(), !timeLocked) << "two stars of two";
    EXPECT_EQ(cycle->GetCurrentChest()->CanOpenChest(), !timeLocked);
    // Cycles react to shared events, so the one from this row has to go before the next is loaded.
    engine.Destroy(cycle->Owner());
  }
}

TEST_F(ChestTests, TheLockEndComparesInstantsWhateverTheZone) {
  // 14:00 at +02:00 is 12:00 UTC.
  const DateTime end = DateTime::Parse("2026-12-31T14:00:00+02:00");
  SetPlayer(2, end);
  auto* cycle = Load<UIChestCycle>("ChestCycle");
  const std::vector<ChestRewardData> list{Definition("Silver", 2, "1 h")};
  // One minute before the end is still locked, while the end itself, 12:00 UTC, is already open.
  now = At(Noon(), -1);
  cycle->Initialize(list.front(), list, 0);
  EXPECT_TRUE(cycle->IsTimeLocked());
  now = Noon();
  EXPECT_FALSE(cycle->IsTimeLocked());
  EXPECT_TRUE(cycle->IsOnTimeToOpen());
  // The two-hour lock began at 10:00 UTC, so 11:00 is 60 minutes in: six full steps, 30 - 6 = 24.
  // Reading the end as 14:00 UTC would put 11:00 before the start and give 30.
  EXPECT_EQ(UIChestCycleUnlock::PriceAt(30, end, 120.0 * 60000, At(Noon(), -60)), 24);
}

TEST_F(ChestTests, ThePriceFallsOneGemPerFullTenMinutes) {
  const DateTime end = At(Noon(), 120);
  struct Row {
    std::int64_t minutesIn;
    std::int32_t price;
  };
  // The start is the end minus the duration in milliseconds, here noon. After 25 minutes two full
  // steps have passed, 30 - 2 = 28; 59 minutes still count five and 60 count six. Before the start
  // the price stays at 30. It has no floor: 400 minutes give 30 - 40 = -10, so callers must handle
  // zero and below.
  for (const Row& row : std::vector<Row>{{0, 30}, {25, 28}, {59, 25}, {60, 24}, {-30, 30}, {119, 19}, {400, -10}}) {
    EXPECT_EQ(UIChestCycleUnlock::PriceAt(30, end, 120.0 * 60000, At(Noon(), row.minutesIn)), row.price) << row.minutesIn;
  }
}

TEST_F(ChestTests, TheUnlockPopUpOpensOnlyForAPriceAndClosesWhenItRunsOut) {
  SetPlayer(2, At(Noon(), 120), 30);
  auto* popUp = Load<UIChestCycleUnlock>("ChestCycleUnlockPopUp");
  Step();

  // No price: never opens.
  popUp->Show(0, At(Noon(), 120), 120.0 * 60000, nullptr);
  EXPECT_FALSE(popUp->IsOpenFlag());

  popUp->Show(30, At(Noon(), 120), 120.0 * 60000, nullptr);
  ASSERT_TRUE(popUp->IsOpenFlag());
  EXPECT_EQ(popUp->gemsCostText->GetText(), "30");
  now = At(Noon(), 25);
  Step();
  // The open pop-up recomputes its price as frames pass: 25 minutes in, it is 28.
  EXPECT_EQ(popUp->GetCurrentCost(), 28);

  // Gems equal to the price: the unlock is sent.
  SetPlayer(2, At(Noon(), 120), 28);
  // The player now holds exactly 28 gems, the current price and not the 30 first shown.
  popUp->OnConfirmPressed();
  EXPECT_EQ(unlocks, 1);
  // The button stays off while the unlock is unanswered, which keeps a second press from sending
  // another.
  EXPECT_FALSE(popUp->confirmButton->interactable);

  // The price reaching 0 closes it.
  now = At(Noon(), 300);
  // 300 minutes are 30 full steps, so the price is 30 - 30 = 0.
  Step();
  EXPECT_FALSE(popUp->IsOpenFlag());
}

TEST_F(ChestTests, TooFewGemsSendsNothingAndAnUnlockOpensTheChestAndCallsBackOnce) {
  SetPlayer(2, At(Noon(), 120), 10);
  auto* popUp = Load<UIChestCycleUnlock>("ChestCycleUnlockPopUp");
  Step();
  int callbacks = 0;
  popUp->Show(30, At(Noon(), 120), 120.0 * 60000, [&] { ++callbacks; });
  // Ten gems do not cover 30, so the check made before sending closes the pop-up without an unlock
  // call.
  popUp->OnConfirmPressed();
  EXPECT_EQ(unlocks, 0);
  EXPECT_FALSE(popUp->IsOpenFlag());

  SetPlayer(2, At(Noon(), 120), 40);
  popUp->Show(30, At(Noon(), 120), 120.0 * 60000, [&] { ++callbacks; });
  popUp->OnConfirmPressed();
  ASSERT_EQ(unlocks, 1);
  backend::OpenChestResult result;
  result.status = backend::ResultType::Success;
  backend::RewardData rewards;
  backend::ChestData chest;
  chest.type = "Gold";
  rewards.chest = chest;
  result.rewardData = rewards;
  unlockSuccess(result);
  // The repeated answer must change nothing: one callback and one queued chest, not two.
  unlockSuccess(result);
  EXPECT_EQ(callbacks, 1);
  ASSERT_EQ(manager.GetQueue().size(), 1u);
  EXPECT_EQ(manager.GetQueue()[0].type, "Gold");

  // The re-fetched cycle's unlocked event hides the pop-up.
  client::metagame::MetagameEvents::Instance()->EventUiChestCycleUnlocked.Emit();
  EXPECT_FALSE(popUp->IsOpenFlag());
}

TEST_F(ChestTests, StarAnimationsAddOneStarPerAuthoredEventAndFiveStarsPlayNothing) {
  SetPlayer(4, Noon());
  auto* cycle = Load<UIChestCycle>("ChestCycle");
  Step();
  const std::vector<ChestRewardData> list{Definition("Silver", 5), Definition("Gold", 8)};
  // The last argument sets the stars shown, 1 here, in place of the player's 4.
  cycle->InitializeWithStars(list.front(), list, 0, 1);
  EXPECT_EQ(cycle->GetCurrentStars(), 1);

  // There is no animation for five stars, so nothing arrives to finish the run: the flag stays set
  // and the count stays at 1 until UpdateChestCycle clears the flag.
  cycle->AnimateAddStarBar(5);
  EXPECT_TRUE(cycle->IsStarAnimationInProgress());
  Steps(120);
  EXPECT_EQ(cycle->GetCurrentStars(), 1) << "no animation for five stars";
  cycle->UpdateChestCycle();
  EXPECT_FALSE(cycle->IsStarAnimationInProgress());

  for (int amount = 1; amount <= 4; ++amount) {
    SCOPED_TRACE(amount);
    cycle->InitializeWithStars(list.front(), list, 0, 1);
    cycle->AnimateAddStarBar(amount);
    // If this second call counted, an amount of 1 would end at 3 stars instead of 2.
    cycle->AnimateAddStarBar(amount);  // ignored while in progress
    Steps(120);
    EXPECT_EQ(cycle->GetCurrentStars(), 1 + amount);
    EXPECT_EQ(cycle->GetCurrentChest()->GetProgressValue(), 1 + amount);
    EXPECT_FALSE(cycle->IsStarAnimationInProgress());
  }
  // The last pass ended at 1 + 4 = 5 stars, just what the Silver chest requires.
  EXPECT_TRUE(cycle->GetCurrentChest()->IsReadyToClaim());

  // The hub's star update shows the player's stars.
  SetPlayer(7, Noon());
  client::metagame::MetagameEvents::Instance()->EventUpdateStars.Emit();
  // The shown stars are not capped at the requirement: 7 is shown for a chest that needs 5.
  EXPECT_EQ(cycle->GetCurrentStars(), 7);
  EXPECT_EQ(cycle->GetCurrentChest()->GetProgressValue(), 7);
}

TEST_F(ChestTests, MissingSlotsAreMadeFromTheTemplateUnderTheList) {
  SetPlayer(0, Noon());
  auto* cycle = Load<UIChestCycle>("ChestCycle");
  Step();
  // The object is destroyed while the list still refers to it; shrinking the list first would lose
  // the way to reach it.
  engine.Destroy(cycle->chestCycle[2]->Owner());
  cycle->chestCycle.resize(2);
  const std::size_t children = cycle->chestListParent->ChildCount();
  const std::vector<ChestRewardData> list{Definition("Silver", 2), Definition("Gold", 4), Definition("Magical", 6)};
  cycle->Initialize(list.front(), list, 0);
  ASSERT_EQ(cycle->chestCycle.size(), 3u);
  UIChestToClaim* made = cycle->chestCycle[2].Get();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Owner()->Parent(), cycle->chestListParent.Get());
  EXPECT_EQ(made->GetChestReward()->type, "Magical");
  EXPECT_GE(cycle->chestListParent->ChildCount(), children);

  // Fewer slots asked for than placed: only those are configured.
  cycle->amountChestToShow = 1;
  // The second chest differs from the Gold already in slot two, so a slot that was wrongly set up
  // again would read Silver.
  const std::vector<ChestRewardData> other{Definition("Gold", 1), Definition("Silver", 1)};
  cycle->Initialize(other.front(), other, 0);
  EXPECT_EQ(cycle->chestCycle[0]->GetChestReward()->type, "Gold");
  EXPECT_EQ(cycle->chestCycle[1]->GetChestReward()->type, "Gold") << "untouched";
}

TEST_F(ChestTests, AClaimOpensAStarsChestAndTheRefetchedCycleIsApplied) {
  SetPlayer(5, Noon());
  auto* cycle = Load<UIChestCycle>("ChestCycle");
  Step();
  const std::vector<ChestRewardData> list{Definition("Silver", 5), Definition("Gold", 8)};
  cycle->Initialize(list.front(), list, 0);
  cycle->OnClaimChest(list.front(), false);
  EXPECT_EQ(openings, (std::vector<EChestSource>{EChestSource::Stars}));
  // While the opening is unanswered the chest cannot be opened again.
  EXPECT_FALSE(cycle->GetCurrentChest()->CanOpenChest());

  // Opened: the cycle is fetched again and its next chest, time-locked now, becomes current.
  SetPlayer(0, At(Noon(), 90));
  // The fetch answer below carries just a status; the cycle takes its new chests from this cached
  // entry, which therefore has to be in place before fetches[0] is set. The current chest and
  // chestIndex must point at the same element.
  auto cached = std::make_shared<backend::ChestsRewardResultData>();
  cached->chestsRewards = std::vector<ChestRewardData>{list[0], Definition("Gold", 8, "1h 30m"), Definition("Magical", 10)};
  cached->currentChestReward = (*cached->chestsRewards)[1];
  cached->chestIndex = 1;
  backend::DataManagerBase::Cache().UpdateOrAddData(cached);
  backend::OpenChestResult opened;
  opened.status = backend::ResultType::Success;
  opened.rewardData = backend::RewardData{};
  openAnswers[0].Set(opened);
  ASSERT_EQ(fetches.size(), 1u);
  // A successful opening starts the fetch, but the cycle keeps its old index until that fetch is
  // answered.
  EXPECT_EQ(cycle->GetIndex(), 0);
  auto ok = std::make_shared<backend::ChestsRewardByArenaResult>();
  ok->status = backend::ResultType::Success;
  fetches[0].Set(ok);
  EXPECT_EQ(cycle->GetIndex(), 1);
  EXPECT_EQ(cycle->GetCurrentChestReward()->type, "Gold");
  EXPECT_EQ(cycle->GetCurrentMaxStars(), 8);
  EXPECT_EQ(cycle->GetCurrentStars(), 0);
  EXPECT_TRUE(cycle->IsTimeLocked());
  EXPECT_EQ(cycle->GetCurrentChest()->GetChestReward()->type, "Gold");
  EXPECT_EQ(cycle->chestCycle[2]->GetChestReward(), nullptr) << "two chests left from the index: the last slot is empty";
}

TEST_F(ChestTests, TheLockEndRefetchesAndRaisesTheUnlockEvenOnFailure) {
  SetPlayer(2, At(Noon(), 60));
  auto* cycle = Load<UIChestCycle>("ChestCycle");
  Step();
  const std::vector<ChestRewardData> list{Definition("Silver", 2, "1 h"), Definition("Gold", 4)};
  std::vector<double> lockedFor;
  client::Signal<client::metagame::TimeSpan>::Handler locked;
  locked.target = &lockedFor;
  locked.call = [&](client::metagame::TimeSpan left) { lockedFor.push_back(left.count()); };
  client::metagame::MetagameEvents::Instance()->EventUiChestCycleLocked.Connect(locked);
  // The locked event is raised during Initialize, so the handler has to be connected before this
  // call.
  cycle->Initialize(list.front(), list, 0);
  // The handler writes to a local of this test and the event source is shared, so it must be
  // disconnected before the test returns.
  client::metagame::MetagameEvents::Instance()->EventUiChestCycleLocked.Disconnect(locked);
  ASSERT_TRUE(cycle->IsTimeLocked());
  ASSERT_EQ(lockedFor.size(), 1u);
  EXPECT_DOUBLE_EQ(lockedFor[0], 3600.0) << "the reminders schedule from the time left";
  int unlockedEvents = 0;
  client::Signal<>::Handler counter;
  counter.target = &unlockedEvents;
  counter.call = [&] { ++unlockedEvents; };
  client::metagame::MetagameEvents::Instance()->EventUiChestCycleUnlocked.Connect(counter);

  cycle->OnTimeReached();
  ASSERT_EQ(fetches.size(), 1u);
  // A null result stands for a failed fetch. The unlocked event still goes out, so its listeners
  // are not left waiting for a good answer.
  fetches[0].Set(nullptr);
  EXPECT_EQ(unlockedEvents, 1);
  EXPECT_EQ(cycle->GetCurrentChestReward()->openInTime, "1 h") << "a failed fetch changes no chest";

  // A fetched cycle: its current chest opens now.
  auto cached = std::make_shared<backend::ChestsRewardResultData>();
  // The cached list still says "1 h" for its first chest, so the "Right now" expected below has to
  // come from the cycle's handling of the lock end.
  cached->chestsRewards = list;
  cached->currentChestReward = list.front();
  cached->chestIndex = 0;
  backend::DataManagerBase::Cache().UpdateOrAddData(cached);
  cycle->OnTimeReached();
  auto ok = std::make_shared<backend::ChestsRewardByArenaResult>();
  ok->status = backend::ResultType::Success;
  fetches[1].Set(ok);
  EXPECT_EQ(unlockedEvents, 2);
  EXPECT_EQ(cycle->GetCurrentChestReward()->openInTime, "Right now");
  // The clock still reads noon, an hour before the player's lock end, so it is not passing time
  // that lifts this lock.
  EXPECT_FALSE(cycle->IsTimeLocked());
  Steps(30);
  EXPECT_FALSE(cycle->lockContent->ActiveSelf());
  client::metagame::MetagameEvents::Instance()->EventUiChestCycleUnlocked.Disconnect(counter);
}

TEST_F(ChestTests, TheGemButtonOffersTheCurrentChestsPriceOverItsLock) {
  SetPlayer(2, At(Noon(), 120), 50);
  auto* popUp = Load<UIChestCycleUnlock>("ChestCycleUnlockPopUp");
  auto* cycle = Load<UIChestCycle>("ChestCycle");
  Step();
  ChestRewardData first = Definition("Gold", 2, "2h");
  std::vector<ChestRewardData> list{first};

  // Without a gem price there is nothing to offer.
  cycle->Initialize(first, list, 0);
  // The button follows the time lock and not the price, so it can be pressed even when there is
  // nothing to offer.
  ASSERT_TRUE(cycle->unlockWithGemsButton->interactable);
  cycle->unlockWithGemsButton->onClick.Invoke();
  EXPECT_FALSE(popUp->IsOpenFlag());

  first.openInGems = 30;
  // The list holds copies, so it is rebuilt to pick up the price.
  list = {first};
  now = At(Noon(), 25);
  cycle->Initialize(first, list, 0);
  cycle->unlockWithGemsButton->onClick.Invoke();
  ASSERT_TRUE(popUp->IsOpenFlag());
  // The lock ends at 14:00 and lasts two hours, so at 12:25 two full steps have passed: 30 - 2 =
  // 28.
  EXPECT_EQ(popUp->GetCurrentCost(), 28);

  // The unlock's success re-fetches the cycle.
  popUp->OnConfirmPressed();
  ASSERT_EQ(unlocks, 1);
  backend::OpenChestResult result;
  result.status = backend::ResultType::Success;
  result.rewardData = backend::RewardData{};
  unlockSuccess(result);
  EXPECT_EQ(fetches.size(), 1u);
}

TEST_F(ChestTests, UnlockErrorsSendThePlayerToTheShopOrShowTheConnectionMessage) {
  std::vector<std::string> messages;
  auto& hooks = backend::ShellHooks::Get();
  const auto savedMessage = hooks.showMessage;
  hooks.showMessage = [&](const std::string& title, const std::string& description, const std::string& button, bool, bool) {
    messages.push_back(title + " / " + description + " / " + button);
    return web::Future<bool>::FromValue(true);
  };
  // 40 gems cover the price of 30, so the local check passes and the error under test comes from
  // the unlock call.
  SetPlayer(2, At(Noon(), 120), 40);
  auto* shop = Load<client::metagame::NotEnoughCurrencyPopUp>("NotEnoughCurrencyPopUp");
  auto* popUp = Load<UIChestCycleUnlock>("ChestCycleUnlockPopUp");
  Step();
  struct Row {
    backend::ErrorCode code;
    const char* log;
    bool message;
  };
  for (const Row& row : std::vector<Row>{{backend::ErrorCode::NotEnoughGems, "[UnlockChestCycle] ERROR NotEnoughGems 421", false},
                                         {backend::ErrorCode::Unknown, "[UnlockChestCycle] ERROR Unknown 421", true}}) {
    SCOPED_TRACE(row.log);
    messages.clear();
    // Reset in each row to a value the error path does not set, so that ChestCycleHardCoin below
    // proves a fresh change.
    shop->currencyType = client::metagame::NotEnoughCurrencyPopUp::CurrencyType::ShopSoftCoin;
    enginetest::LogCapture log;
    popUp->Show(30, At(Noon(), 120), 120.0 * 60000, nullptr);
    popUp->OnConfirmPressed();
    backend::ErrorData error(row.code);
    error.response = "421";
    unlockError(error);
    // The log line joins the error code's name with the raw response, "421" here.
    EXPECT_EQ(log.Count(engine::LogType::Error, row.log), 1);
    EXPECT_FALSE(popUp->IsOpenFlag());
    EXPECT_EQ(messages.size(), row.message ? 1u : 0u);
    if (row.message) {
      EXPECT_EQ(messages[0], "ERROR_CONNECTING_SERVER_TITLE / ERROR_CONNECTING_SERVER_DESCRIPTION / BUTTON_EXIT");
    } else {
      EXPECT_EQ(shop->currencyType, client::metagame::NotEnoughCurrencyPopUp::CurrencyType::ChestCycleHardCoin);
    }
  }
  // The replacement captures locals of this test, so it has to be undone before returning. The
  // checks above are EXPECTs, which carry on after a failure; an ASSERT would return early and
  // skip this line.
  hooks.showMessage = savedMessage;
}

TEST_F(ChestTests, ShownKeysAreInBothStringTables) {
  for (const char* table : {"strings-en_US.txt", "strings-es.txt"}) {
    // A missing file gives an empty text, so it shows up as a failed search for each key.
    std::ifstream strings(std::filesystem::path(BATTLE_CONTENT_DIR) / "localization" / table);
    const std::string text((std::istreambuf_iterator<char>(strings)), std::istreambuf_iterator<char>());
    // The quotes are part of the search, so a longer key that merely contains one of these does
    // not count as a match.
    for (const char* key : {"\"CHEST_TOOLTIP_CLAIM\"", "\"CHEST_CYCLE_UNLOCK_TITLE\"", "\"ERROR_CONNECTING_SERVER_TITLE\"",
                            "\"ERROR_CONNECTING_SERVER_DESCRIPTION\"", "\"BUTTON_EXIT\""}) {
      EXPECT_NE(text.find(key), std::string::npos) << table << " " << key;
    }
  }
}

}  // namespace

/*
 * Drives the chest opening service against a view that records its calls and a backend whose
 * answers the test holds back. A test starts an opening, checks what reached the backend and the
 * view, then completes the recorded future and checks what follows. The fixture replaces the
 * static backend hook before a test and restores it afterwards. The open flag of the recording
 * view stands for a chest still on screen: showing a chest sets it, and a test must clear it
 * before the service takes another opening.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/backend/ChestsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/UIChestManager.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using backend::ChestData;
using backend::OpenChestResult;
using backend::RewardData;
using client::metagame::EChestSource;
using client::metagame::IChestOpeningView;
using client::metagame::OpenChestParams;
using client::metagame::UIChestManager;

// The opening view as the service sees it, one line per call.
class RecordingOpeningView : public IChestOpeningView {
 public:
  // Entries are compared as whole strings, so their wording is part of the expectations. The
  // source is written as its enum number: an instant Silver opening from Stars reads "open Silver
  // 3 instantly".
  std::vector<std::string> calls;
  bool open = false;
  RewardData lastRewards;
  ChestData lastChest;
  void SetOpenButtonInteractable(bool value) override { calls.push_back(value ? "button on" : "button off"); }
  void ShowChest(const std::string& type, EChestSource source) override {
    open = true;
    calls.push_back("show " + type + " " + std::to_string(static_cast<int>(source)));
  }
  void OpenChest(const std::string& type, EChestSource source, const RewardData& rewards, bool instantly) override {
    open = true;
    lastRewards = rewards;
    calls.push_back("open " + type + " " + std::to_string(static_cast<int>(source)) + (instantly ? " instantly" : ""));
  }
  void ShowChestOnlyRender(const ChestData& chest, const RewardData& rewards) override {
    open = true;
    lastChest = chest;
    lastRewards = rewards;
    // The placeholder tells an unset id from an empty one: an empty id leaves just the trailing
    // space, as in "render STADIUM_RANK_3 ".
    calls.push_back("render " + chest.type.value_or("") + " " + chest._id.value_or("<none>"));
  }
  [[nodiscard]] bool GetIsOpen() const override { return open; }
};

// A handler that counts its calls; the counter is its identity.
client::Signal<>::Handler Counting(int& count) {
  client::Signal<>::Handler handler;
  // Disconnect is later given a handler built afresh from the same counter, so this address has to
  // do the matching. The counter must outlive the connection, as the call writes through a
  // reference.
  handler.target = &count;
  handler.call = [&count] { ++count; };
  return handler;
}

// Empty arguments leave the optional fields unset instead of storing an empty string. A chest
// built without an opened value is therefore an unopened one to the service.
ChestData Chest(const std::string& id, const std::string& type, const std::string& opened = "", const std::string& reference = "") {
  ChestData chest;
  chest._id = id;
  chest.type = type;
  if (!opened.empty()) chest.opened = opened;
  if (!reference.empty()) chest.chestRewardReference = reference;
  return chest;
}

OpenChestResult Opened(const std::string& type, std::int32_t gold = 0) {
  OpenChestResult result;
  result.status = backend::ResultType::Success;
  RewardData rewards;
  rewards.chest = Chest("opened-" + type, type);
  rewards.gold = gold;
  result.rewardData = rewards;
  return result;
}

// The service with a recording view and the backend held: each opening waits for the test to
// answer it.
class ChestManagerTests : public enginetest::EngineFixture {
 protected:
  // One opening that reached the backend. The answer shares its state with the future the service
  // waits on, so setting it here resumes the service.
  struct Call {
    EChestSource source;
    std::string id;
    web::Future<OpenChestResult> answer;
  };

  void SetUp() override {
    client::metagame::RegisterMetagameComponents();
    backend::DataManagerBase::Cache().RemoveAll();
    saved = UIChestManager::Calls();
    // The hook captures the fixture, which is why TearDown must put the saved one back before the
    // fixture is destroyed. The third argument, the purchase confirmation, is not recorded.
    UIChestManager::Calls().open = [this](EChestSource source, const std::string& id, const backend::PurchaseConfirmationData*) {
      calls.push_back({source, id, {}});
      return calls.back().answer;
    };
    manager.Initialize(&view);
  }
  void TearDown() override {
    UIChestManager::Calls() = saved;
    backend::DataManagerBase::Cache().RemoveAll();
  }
  // Each call replaces the former list, so a test can go from two unopened chests to none by
  // delivering again.
  static void Deliver(std::vector<ChestData> chests) {
    auto delivered = std::make_shared<backend::ChestsData>();
    delivered->chests = std::move(chests);
    backend::DataManagerBase::Cache().UpdateOrAddData(delivered);
  }

  UIChestManager::Backend saved;
  std::vector<Call> calls;
  // Declared before the manager, so it is destroyed after it; the manager is given its address in
  // SetUp.
  RecordingOpeningView view;
  UIChestManager manager;
};

TEST_F(ChestManagerTests, EachSourceOpensThroughItsOwnBackendOperation) {
  // The two road sources send the reward id to the backend and raise their own claim event; the
  // other three send the chest id and raise neither.
  struct Row {
    EChestSource source;
    std::string expectedId;
    bool xpEvent, trophyEvent;
  };
  const std::vector<Row> rows{{EChestSource::XpRoad, "reward-1", true, false},
                              {EChestSource::TrophyRoad, "reward-1", false, true},
                              {EChestSource::Bravery, "chest-1", false, false},
                              {EChestSource::Stars, "chest-1", false, false},
                              {EChestSource::Other, "chest-1", false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.source));
    calls.clear();
    // Assigning in place keeps the address the manager was given. It also clears open, without
    // which the next row would be refused as a chest still on screen.
    view = RecordingOpeningView{};
    int xp = 0, trophy = 0, completed = 0;
    auto* hub = client::metagame::MetagameEvents::Instance();
    hub->EventXpRoadPrizeClaimed.Connect(Counting(xp));
    hub->EventTophyRoadPrizeClaimed.Connect(Counting(trophy));

    OpenChestParams params;
    params.chestSource = row.source;
    params.chestId = "chest-1";
    params.rewardId = "reward-1";
    params.chestType = "Gold";
    params.onCompleted = [&] { ++completed; };
    const web::Future<web::Unit> task = manager.OpenChest(params);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].source, row.source);
    EXPECT_EQ(calls[0].id, row.expectedId);
    EXPECT_FALSE(task.IsDone());
    EXPECT_EQ(completed, 0);

    calls[0].answer.Set(Opened("Magical"));
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(xp, row.xpEvent ? 1 : 0);
    EXPECT_EQ(trophy, row.trophyEvent ? 1 : 0);
    // The closed chest shows with the caller's type; the rewards open with the returned one.
    ASSERT_GE(view.calls.size(), 3u);
    EXPECT_EQ(view.calls[0], "button off");
    EXPECT_EQ(view.calls[1], "show Gold " + std::to_string(static_cast<int>(row.source)));
    EXPECT_EQ(view.calls.back(), "open Magical " + std::to_string(static_cast<int>(row.source)));
    // Still one entry on the later rows, although the same manager runs them all: the returned
    // chest replaces the queue and is not appended.
    ASSERT_EQ(manager.GetQueue().size(), 1u);
    EXPECT_EQ(manager.GetQueue()[0]._id, "opened-Magical");
    hub->EventXpRoadPrizeClaimed.Disconnect(Counting(xp));
    hub->EventTophyRoadPrizeClaimed.Disconnect(Counting(trophy));
    view.open = false;
  }
}

TEST_F(ChestManagerTests, AnUnknownTypeShowsNothingUntilTheAnswerAndInstantModeIsPassedOn) {
  OpenChestParams params;
  params.chestSource = EChestSource::Stars;
  params.openInstantly = true;
  // No chest type is given, so there is nothing to show closed, and the view hears just the button
  // switch until the answer brings the type.
  manager.OpenChest(params);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"button off"}));
  calls[0].answer.Set(Opened("Silver"));
  EXPECT_EQ(view.calls, (std::vector<std::string>{"button off", "open Silver 3 instantly"}));
}

TEST_F(ChestManagerTests, ASecondOpeningWhileOneIsPendingOrShownIsRefusedAndGetsTheRunningTask) {
  enginetest::LogCapture log;
  OpenChestParams params;
  params.chestSource = EChestSource::Stars;
  params.chestType = "Gold";
  const auto first = manager.OpenChest(params);
  const auto second = manager.OpenChest(params);
  EXPECT_EQ(calls.size(), 1u) << "one backend opening";
  EXPECT_TRUE(second.SameJob(first));
  EXPECT_EQ(log.Count(engine::LogType::Warning, "A chest is already being opened"), 1);

  // Answered but still on screen: still refused.
  calls[0].answer.Set(Opened("Gold"));
  EXPECT_TRUE(manager.OpenChest(params).SameJob(first));
  EXPECT_EQ(calls.size(), 1u);

  // Once the view has closed, the next opening goes ahead.
  view.open = false;
  EXPECT_FALSE(manager.OpenChest(params).SameJob(first));
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(ChestManagerTests, AFailedOpeningShowsNoRewardsButEndsTheTaskAndFreesTheService) {
  int completed = 0, checked = 0;
  Deliver({Chest("a", "Gold")});
  manager.CheckUnopenedChests([&] { ++checked; });
  ASSERT_EQ(calls.size(), 1u);
  OpenChestResult failed;
  failed.status = backend::ResultType::Error;
  // An answer with an error status is still an answer: the wait ends, the check callback runs and
  // the index moves from 0 to 1.
  calls[0].answer.Set(failed);
  EXPECT_EQ(checked, 1) << "the completion callback runs after the wait whatever its outcome";
  EXPECT_EQ(manager.GetChestIndex(), 1);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"button off"})) << "the open button stays disabled";

  OpenChestParams params;
  params.chestSource = EChestSource::Other;
  params.onCompleted = [&] { ++completed; };
  manager.OpenChest(params);
  EXPECT_EQ(calls.size(), 2u);
  // Here the call itself fails instead of returning a status, and the caller's completion is
  // skipped.
  calls[1].answer.Fail(std::make_exception_ptr(std::runtime_error("lost")));
  EXPECT_EQ(completed, 0);
}

TEST_F(ChestManagerTests, CheckingUnopenedChestsOpensTheFirstOnlyAndCallsBackAfterItsBackendCall) {
  // The first chest carries an opened date and is passed over, so "a" is the one sent, though it
  // stands second in the list.
  Deliver({Chest("done", "Silver", "2026-01-01"), Chest("a", "Gold"), Chest("b", "Magical")});
  int checked = 0;
  manager.CheckUnopenedChests([&] { ++checked; });
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].source, EChestSource::Other);
  EXPECT_EQ(calls[0].id, "a");
  EXPECT_EQ(checked, 0);
  calls[0].answer.Set(Opened("Gold"));
  EXPECT_EQ(checked, 1);
  // Two unopened chests were delivered, yet one entry remains: the chest from the answer has taken
  // the queue's place.
  EXPECT_EQ(manager.GetQueue().size(), 1u);
  EXPECT_EQ(manager.GetChestIndex(), 1);

  // The index is at the end of the one-chest queue: nothing more opens, no callback is left.
  view.open = false;
  manager.ShowNextChest();
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(checked, 1);

  // Nothing unopened: the callback runs at once.
  Deliver({Chest("done", "Silver", "2026-01-01")});
  manager.CheckUnopenedChests([&] { ++checked; });
  EXPECT_EQ(checked, 2);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ChestManagerTests, APurchaseOpensTheDeliveredChestOfItsReference) {
  enginetest::LogCapture log;
  int checked = 0;
  OpenChestParams params;
  params.chestSource = EChestSource::Purchase;
  // For a purchase the reward id is matched against the reference of the delivered chests; the
  // backend then gets the matching chest's own id.
  params.rewardId = "ref-2";

  // Nothing unopened delivered: no call, the completion runs, the index stays.
  Deliver({Chest("x", "Gold", "2026-01-01", "ref-2")});
  manager.CheckUnopenedChests([&] { ++checked; });
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(manager.OpenChest(params).IsDone());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(manager.GetChestIndex(), 0);

  // No queued chest of that reference: logged, no call.
  Deliver({Chest("y", "Gold", "", "ref-1")});
  EXPECT_TRUE(manager.OpenChest(params).IsDone());
  EXPECT_TRUE(calls.empty());
  // One entry for two attempts: an empty queue ends quietly, a queue without a match is logged.
  EXPECT_EQ(log.Count(engine::LogType::Error, "Chest data not found"), 1);

  Deliver({Chest("y", "Gold", "", "ref-1"), Chest("z", "Magical", "", "ref-2")});
  manager.OpenChest(params);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].id, "z");
}

TEST_F(ChestManagerTests, RenderOnlyChestsShowTheirRecordsWithoutABackendCall) {
  backend::CardsRewards card;
  card.Amount = 3;
  card.Level = 2;
  card.ReferenceCardId = "ref-card";
  card._Id = "card-id";
  manager.ShowShopPackChestOnlyRender(card, 50, 7, "Gold");
  manager.ShowShopPackChestOnlyRender(card, 50, 7, "Magical");
  manager.OpenStadiumRankChestOnlyRender(RewardData{}, "STADIUM_RANK_3");
  // The type Gold becomes RoyalGold for a shop pack, while Magical passes unchanged. Both pack
  // chests carry the same fixed id; the rank chest has an empty one.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"render RoyalGold 66ec2914085dc7586581190b",
                                                  "render Magical 66ec2914085dc7586581190b", "render STADIUM_RANK_3 "}));
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(manager.GetQueue().size(), 1u);
  EXPECT_EQ(manager.GetQueue()[0].type, "STADIUM_RANK_3");

  view.calls.clear();
  manager.ShowShopPackChestOnlyRender(card, 50, 7, "Gold");
  ASSERT_TRUE(view.lastRewards.cardRewards);
  ASSERT_EQ(view.lastRewards.cardRewards->size(), 1u);
  const backend::CardData& shown = view.lastRewards.cardRewards->front();
  EXPECT_EQ(shown.code, "NA");
  EXPECT_EQ(shown.name, "NA");
  EXPECT_EQ(shown.amount, 3);
  EXPECT_EQ(shown.level, 2);
  EXPECT_EQ(shown.referenceCardId, "ref-card");
  EXPECT_EQ(shown._id, "card-id");
  EXPECT_EQ(view.lastRewards.gold, 50);
  EXPECT_EQ(view.lastRewards.gems, 7);

  manager.DebugChest();
  EXPECT_EQ(view.calls.back(), "open STADIUM_RANK_1 5");
  EXPECT_EQ(view.lastRewards.cardRewards->size(), 6u);
}

TEST_F(ChestManagerTests, AnAlreadyOpenedChestBecomesTheQueueAndOpensAtOnce) {
  manager.OpenChest(Opened("Gold"), EChestSource::Stars);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"button off", "open Gold 3"}));
  ASSERT_EQ(manager.GetQueue().size(), 1u);
  EXPECT_EQ(manager.GetQueue()[0]._id, "opened-Gold");
  EXPECT_TRUE(calls.empty());
}

TEST_F(ChestManagerTests, ACallerCallbackThatThrowsFailsTheTaskAndLeavesTheServiceUsable) {
  OpenChestParams params;
  params.chestSource = EChestSource::Bravery;
  params.onCompleted = [] { throw std::runtime_error("caller"); };
  const auto task = manager.OpenChest(params);
  calls[0].answer.Set(Opened("Bravery"));
  // The exception is stored in the task and thrown again by Get; it does not escape from Set,
  // which runs the callback.
  ASSERT_TRUE(task.HasError());
  EXPECT_THROW(task.Get(), std::runtime_error);
  EXPECT_EQ(manager.GetChestIndex(), 1);
  view.open = false;
  params.onCompleted = nullptr;
  manager.OpenChest(params);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(ChestManagerTests, AnAnswerAfterTheServiceIsGoneDoesNothing) {
  // A service of its own, because it has to be destroyed while the backend call is pending, and
  // the fixture's manager lives until the test ends.
  auto owned = std::make_unique<UIChestManager>();
  owned->Initialize(&view);
  OpenChestParams params;
  params.chestSource = EChestSource::Stars;
  const auto task = owned->OpenChest(params);
  owned.reset();
  calls[0].answer.Set(Opened("Gold"));
  // The task still finishes, so a waiting caller is not left hanging, while the view, which
  // outlives the service, gets no further call.
  EXPECT_TRUE(task.IsDone());
  EXPECT_EQ(view.calls, (std::vector<std::string>{"button off"}));
}

}  // namespace

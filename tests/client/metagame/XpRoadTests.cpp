/*
 * Checks the road's parts one at a time and then together: the progress bar, the rule that
 * switches far items off, the shown XP fraction, the road with its prize pop-up, and the level-up
 * pop-up. Fixtures wire bare components by hand, while the Authored tests build prefabs from the
 * content folder. Views are driven through button clicks, direct calls and the shared
 * MetagameEvents signals, which link slot, pop-up, chest service and road. Claims go to a recorder
 * whose callbacks the tests run, so a test picks when a claim ends and whether it succeeds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/UserRecords.h"
#include "client/backend/XpRoadDataManager.h"
#include "client/cards/MetagameCard.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/RoadPrizeReceiveView.h"
#include "client/metagame/RoadPrizeSlots.h"
#include "client/metagame/RoadProgressBarView.h"
#include "client/metagame/UIChestManager.h"
#include "client/metagame/XpLevelUpView.h"
#include "client/metagame/XpRoadView.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/LoadingView.h"
#include "client/ui/WidgetComponents.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::DropShadowText;
using client::metagame::BoosterXpRoadPrizeSlot;
using client::metagame::ChestXpRoadPrizeSlot;
using client::metagame::EChestSource;
using client::metagame::IRoadProgressBarStepsProvider;
using client::metagame::MetagameEvents;
using client::metagame::RoadPrizeReceiveView;
using client::metagame::RoadPrizeSlotBase;
using client::metagame::RoadProgressBarStep;
using client::metagame::RoadProgressBarView;
using client::metagame::RoadProgressStepLabel;
using client::metagame::RoadView;
using client::metagame::UIChestManager;
using client::metagame::XpLevelUpView;
using client::metagame::XpRoadSlot;
using SlotState = RoadPrizeSlotBase::State;
using CardSlot = RoadPrizeReceiveView::CardSlot;

// Connects a test handler; `tag` tells it apart from others.
template <typename... Args, typename F>
void On(client::Signal<Args...>& signal, const void* tag, F handler) {
  typename client::Signal<Args...>::Handler h;
  h.target = tag;
  h.call = std::move(handler);
  signal.Connect(std::move(h));
}

DropShadowText* AddLabel(engine::SceneObject* object) {
  auto* label = object->AddComponent<DropShadowText>();
  label->_text = object->AddComponent<engine::Text>();
  return label;
}

// ---- Road progress bar

// Steps as a road hands them over, in any order.
class FixedSteps : public IRoadProgressBarStepsProvider {
 public:
  // The list is copied out on each call, so a test may change it between two updates and the bar
  // works with the new steps from then on.
  std::vector<RoadProgressBarStep> steps;
  std::vector<RoadProgressBarStep> GetRoadProgressBarSteps() override { return steps; }
};

// A bar at the origin with a 300-high fill and steps 1 to 4 at heights 0, 100, 200 and 300,
// handed over out of order.
class RoadProgressBarTests : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
    engine::SceneObject* root = engine.CreateObject("Bar");
    bar = root->AddComponent<RoadProgressBarView>();
    engine::SceneObject* fill = root->CreateChild("Fill");
    fill->rect.sizeDelta = {20, 300};
    bar->progressBar = fill->AddComponent<engine::Image>();
    bar->marker = root->CreateChild("Marker");
    bar->markerAmount = AddLabel(bar->marker->CreateChild("Amount"));
    for (int amount : {3, 1, 4, 2}) {
      // A step's height follows from its amount: 3 lies at 100 * (3 - 1) = 200. The order 3, 1, 4,
      // 2 makes a bar that trusted the given order fail.
      engine::SceneObject* point = root->CreateChild("Step" + std::to_string(amount));
      point->localPosition = {0, 100.0f * static_cast<float>(amount - 1), 0};
      provider.steps.push_back({0, engine::Ref<engine::SceneObject>(point), amount});
    }
    bar->AddProvider(&provider);
  }
  float FillHeight() const { return bar->FillScale() * 300; }

  RoadProgressBarView* bar = nullptr;
  FixedSteps provider;
};

TEST_F(RoadProgressBarTests, FillReachesTheHeightBetweenTheEnclosingSteps) {
  struct Case {
    float value;
    float height;
  };
  // Between two steps the height is interpolated: 3.5 lies between 200 and 300 and gives 250, 1.25
  // lies between 0 and 100 and gives 25. The value 9 is past the last step and stops at 300.
  const Case cases[] = {{3.5f, 250}, {3, 200}, {1, 0}, {1.25f, 25}, {4, 300}, {9, 300}};
  for (const Case& c : cases) {
    bar->UpdateProgress(c.value);
    EXPECT_NEAR(FillHeight(), c.height, 1e-3) << c.value;
    EXPECT_NEAR(bar->GetMarker()->localPosition.y, c.height, 1e-3) << c.value;
  }
  // The marker's text follows the value itself and not the capped height: 12 is shown as 12 though
  // the last step is 4, and without decimals when there are none.
  bar->UpdateProgress(3.5f);
  EXPECT_EQ(bar->markerAmount->GetText(), "3.5");
  bar->UpdateProgress(12);
  EXPECT_EQ(bar->markerAmount->GetText(), "12");
}

TEST_F(RoadProgressBarTests, StepsAreSortedAndAValueBelowThemEmptiesTheFill) {
  // The update is what fetches and sorts the steps. It also raises the fill first, so the empty
  // fill below is a real change and not the starting state.
  bar->UpdateProgress(3.5f);
  ASSERT_EQ(bar->Steps().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(bar->Steps()[i].amount, static_cast<int>(i) + 1);
  bar->UpdateProgress(0.5f);
  EXPECT_EQ(bar->FillScale(), 0);
}

TEST_F(RoadProgressBarTests, OneStepOnlyKeepsTheFillAsItWas) {
  bar->UpdateProgress(3.5f);
  // One step has no partner to interpolate with. The bar then leaves the fill at the 250 set by
  // 3.5, where a value of 1 on the full set would have given 0.
  provider.steps.resize(1);
  bar->UpdateProgress(1);
  EXPECT_NEAR(FillHeight(), 250, 1e-3);
}

TEST_F(RoadProgressBarTests, LabelsShowEachStepAtItsPointAndComeFromThePool) {
  engine::SceneObject* labels = bar->Owner()->CreateChild("Labels");
  engine::SceneObject* labelTemplate = bar->Owner()->CreateChild("LabelTemplate");
  auto* label = labelTemplate->AddComponent<RoadProgressStepLabel>();
  label->text = AddLabel(labelTemplate);
  labelTemplate->SetActive(false);
  bar->labelTemplate = labelTemplate;
  bar->labelsContainer = labels;
  bar->UpdateProgress(2);
  ASSERT_EQ(bar->Labels().size(), 4u);
  std::vector<engine::SceneObject*> first;
  for (std::size_t i = 0; i < 4; ++i) {
    RoadProgressStepLabel* shown = bar->Labels()[i].Get();
    EXPECT_EQ(shown->text->GetText(), std::to_string(i + 1));
    // World positions are compared because labels and step points hang under different parents,
    // where equal local positions need not mean the same place.
    EXPECT_NEAR(shown->Owner()->Position().y, bar->Steps()[i].referencePoint->Position().y, 1e-3);
    first.push_back(shown->Owner());
  }
  // The second update must hand out the same four objects. Only membership is checked, so the pool
  // may give them back in any order.
  bar->UpdateProgress(3);
  ASSERT_EQ(bar->Labels().size(), 4u);
  for (const auto& shown : bar->Labels()) EXPECT_NE(std::find(first.begin(), first.end(), shown->Owner()), first.end());
}

// A 100-high road item under the band of world y 0 (the screen's bottom) to 850, moved through a
// sequence of places: it goes off only while wholly outside, below the screen's bottom too, and
// comes back on with its callback as soon as any of it shows.
using RoadVisibleBandTests = enginetest::EngineFixture;

TEST_F(RoadVisibleBandTests, ItemsSwitchOffOnlyWhollyOutsideTheVisibleBand) {
  engine::SceneObject* item = engine.CreateObject("Item");
  item->rect.sizeDelta = {100, 100};
  auto* visibility = item->AddComponent<client::metagame::CheckPositionOptimizationObject>();
  visibility->type = client::metagame::CheckPositionOptimizationObject::OptimizationType::CanvasGroupAlpha;
  visibility->canvasGroup = item->AddComponent<engine::CanvasGroup>();
  Step();
  // The places form one sequence: each starts from the state the one before left. With a height of
  // 100, centre 20 covers -30 to 70 and pokes above the bottom at 0; centre 880 covers 830 to 930
  // and still reaches below 850.
  struct Place {
    const char* why;
    float centreY;
    bool on;
    int callbacks;
  };
  const Place places[] = {
      {"inside", 400, true, 0},
      {"wholly below the screen's bottom", -60, false, 0},
      {"still below: nothing new", -200, false, 0},
      {"partly above the bottom", 20, true, 1},
      {"partly below the top", 880, true, 0},
      {"wholly above the top", 1000, false, 0},
  };
  int callbacks = 0;
  for (const Place& place : places) {
    item->SetPosition({270, place.centreY, 0});
    // The callback belongs to the change from off to on. The first place gives none because the
    // item starts on, and 880 gives none because 20 has already switched it on.
    client::metagame::SwitchByVisibleBand(*visibility, 850, 0, [&callbacks] { ++callbacks; });
    EXPECT_EQ(visibility->state == client::metagame::CheckPositionOptimizationObject::State::On, place.on) << place.why;
    EXPECT_FLOAT_EQ(visibility->canvasGroup->alpha, place.on ? 1 : 0) << place.why;
    EXPECT_EQ(callbacks, place.callbacks) << place.why;
    callbacks = 0;
  }
  // Paused, as while the road lays out: the item stays on wherever it is.
  visibility->PauseOptimization();
  // The last place, 1000, had left the item off, so an alpha of 1 here shows that pausing brings
  // it back, and without the callback.
  client::metagame::SwitchByVisibleBand(*visibility, 850, 0, [&callbacks] { ++callbacks; });
  EXPECT_FLOAT_EQ(visibility->canvasGroup->alpha, 1);
  EXPECT_EQ(callbacks, 0);
}

// ---- Experience road

// Four levels (XP 0, 100, 200, 300; booster levels 0, 1, 1, 2), a chest reward each ("r1" ..
// "r4"), rows built from a template with a chest slot (claim button and claimed mark) and a
// booster slot; a prize pop-up found through the locator and the chest service recorded.
class XpRoadTests : public enginetest::EngineFixture {
 protected:
  // The hooks are saved before they are replaced. Road data and player record are in place before
  // the views are built, since building the road reads them, and the pop-up with its locator comes
  // before the road.
  void SetUp() override {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
    backend::DataManagerBase::Cache().RemoveAll();
    savedLocator = RoadView::PrizeViewLocator();
    savedClaim = RoadPrizeReceiveView::ClaimCall();
    savedOpen = UIChestManager::Calls();
    savedChests = UIChestManager::Locator();
    // Recorded as the reward id, followed by the chosen card's id if there is one: "choice1
    // cr-right" for a card choice, plain "g1" for gold.
    RoadPrizeReceiveView::ClaimCall() = [this](const std::string& id, const std::optional<std::string>& choice, std::function<void(bool)> done) {
      claims.push_back(id + (choice ? " " + *choice : std::string()));
      pending.push_back(std::move(done));
    };
    // Each opening is written down as the source's number and the reward id, and gets a future of
    // its own that no test completes, so these tests see the request but no opened chest.
    UIChestManager::Calls().open = [this](EChestSource source, const std::string& id, const backend::PurchaseConfirmationData*) {
      chestOpenings.push_back(std::to_string(static_cast<int>(source)) + " " + id);
      chestAnswers.emplace_back();
      return chestAnswers.back();
    };
    UIChestManager::Locator() = [this] { return &chests; };
    chests.Initialize(nullptr);
    road = std::make_shared<backend::RoadData>();
    road->xpRoadsData.emplace();
    const int boosters[] = {0, 1, 1, 2};
    // Row i stands for level i + 1: i = 2 gives level 3 at 200 XP with booster level 1, reward
    // "r3" and chest "chest3". The reward id and the chest id differ, so a mix-up shows in the
    // recorded calls.
    for (int i = 0; i < 4; ++i) {
      backend::RoadSlotData slot;
      backend::RoadInfoData info;
      info.PlayerLevel = i + 1;
      info.XpRequirement = 100 * i;
      info.BoosterLevel = boosters[i];
      slot.RoadInfo = info;
      backend::RoadRewardData reward;
      reward.Type = "ChestsRewards";
      reward._id = "r" + std::to_string(i + 1);
      reward.ChestRewardsId = "chest" + std::to_string(i + 1);
      slot.Rewards.emplace().push_back(reward);
      road->xpRoadsData->push_back(slot);
    }
    backend::XpRoadDataManager::Instance()->SetXpRoadData(road);
    // Past level 2 at 100 XP and short of level 3 at 200, with r1 taken: one row claimed, one
    // ready, two not reached.
    SetPlayer(2, 150, {"r1"});
    BuildPrizeView();
    BuildRoad();
  }
  void TearDown() override {
    RoadView::PrizeViewLocator() = savedLocator;
    RoadPrizeReceiveView::ClaimCall() = savedClaim;
    UIChestManager::Calls() = savedOpen;
    UIChestManager::Locator() = savedChests;
    backend::DataManagerBase::RemoveUserData();
    backend::DataManagerBase::Cache().RemoveAll();
  }

  // Changes the records only. A test that calls it after SetUp must also refresh the road, by
  // Refresh() or by an event that leads to it, before it reads the slots.
  void SetPlayer(int level, int xp, std::vector<std::string> claimed) {
    backend::UserData user;
    user.playerLevel = level;
    user.playerXP = xp;
    backend::DataManagerBase::SetUserData(user, std::nullopt);
    auto actions = std::make_shared<backend::UserActionsData>();
    actions->playerXpRewardsClaimed = std::move(claimed);
    backend::SettingsDataManager::Instance()->SetUserActions(actions);
  }

  void BuildRoad() {
    engine::SceneObject* root = engine.CreateObject("RoadView");
    view = root->AddComponent<RoadView>();
    view->canvasGroup = root->AddComponent<engine::CanvasGroup>();
    engine::SceneObject* content = root->CreateChild("Rows");
    view->roadSlotsContent = content;
    engine::SceneObject* first = content->CreateChild("FirstRow");
    // This slot marks the foot of the road. It is no level's row: Rows() leaves it out, while the
    // bar uses it as its first step.
    view->_firstLevelSlot = first->AddComponent<XpRoadSlot>();
    engine::SceneObject* rowTemplate = root->CreateChild("RowTemplate");
    auto* row = rowTemplate->AddComponent<XpRoadSlot>();
    row->blackBackgroundImage = rowTemplate->AddComponent<engine::Image>();
    engine::SceneObject* chestObject = rowTemplate->CreateChild("Chest");
    auto* chest = chestObject->AddComponent<ChestXpRoadPrizeSlot>();
    chest->claimPrizeButton = chestObject->CreateChild("Claim")->AddComponent<engine::Button>();
    chest->trophyClaimedImage = chestObject->CreateChild("Claimed");
    chest->animator = chestObject->AddComponent<engine::Animator>();
    row->chestRewardsContent = chest;
    engine::SceneObject* boosterObject = rowTemplate->CreateChild("Booster");
    row->boosterRewardsContent = boosterObject->AddComponent<BoosterXpRoadPrizeSlot>();
    // The template is completed and then switched off; the rows are copies of it, so whatever the
    // tests read from a row has to be wired above.
    rowTemplate->SetActive(false);
    view->slotTemplate = rowTemplate;
    engine::SceneObject* barObject = root->CreateChild("Bar");
    view->progressBar = barObject->AddComponent<RoadProgressBarView>();
    view->progressBar->progressBar = barObject->CreateChild("Fill")->AddComponent<engine::Image>();
    view->progressBar->stepsContainer = root;
    view->OnInitialize();
    // Refresh() brings the slots to the player's record and SetCurrentPrize() picks the current
    // row. OnOpen() is not called, so the tests read states without waiting for an opening.
    view->Refresh();
    view->SetCurrentPrize();
  }

  void BuildPrizeView() {
    engine::SceneObject* root = engine.CreateObject("PrizeView");
    prize = root->AddComponent<RoadPrizeReceiveView>();
    prize->_canvasGroup = root->AddComponent<engine::CanvasGroup>();
    // The button gets a parent of its own because the pop-up shows and hides it by scaling that
    // parent between 0 and 1.
    prize->_okButton = root->CreateChild("OkParent")->CreateChild("Ok")->AddComponent<engine::Button>();
    prize->_showCardPosition = root->CreateChild("Centre");
    prize->_leftCardButton = root->CreateChild("Left")->AddComponent<engine::Button>();
    prize->_rightCardButton = root->CreateChild("Right")->AddComponent<engine::Button>();
    prize->_singleCardButton = root->CreateChild("Single")->AddComponent<engine::Button>();
    prize->OnInitialize();
    RoadView::PrizeViewLocator() = [this] { return prize; };
  }

  ChestXpRoadPrizeSlot* Chest(std::size_t row) const { return view->Rows().at(row)->chestRewardsContent.Get(); }
  void Answer(std::size_t claim, bool ok) { pending.at(claim)(ok); }

  std::shared_ptr<backend::RoadData> road;
  RoadView* view = nullptr;
  RoadPrizeReceiveView* prize = nullptr;
  UIChestManager chests;
  std::vector<std::string> claims;
  std::vector<std::function<void(bool)>> pending;
  std::vector<std::string> chestOpenings;
  std::vector<web::Future<backend::OpenChestResult>> chestAnswers;
  std::function<RoadPrizeReceiveView*()> savedLocator;
  RoadPrizeReceiveView::Claim savedClaim;
  UIChestManager::Backend savedOpen;
  std::function<UIChestManager*()> savedChests;
};

// Progress is shown in coarse steps that keep a start visible and an unfinished level short of
// full: 105 is 5 percent and shows 0.1, 199 is 99 percent and shows 0.8, and 200 is the first to
// show 1. Below the level's own start, 90 shows 0.
TEST(XpRoadFraction, SnapsToTheShownSteps) {
  struct Case {
    int xp;
    float shown;
  };
  // Level at 100 XP, next at 200.
  const Case cases[] = {{100, 0}, {105, 0.1f}, {109, 0.1f}, {150, 0.5f}, {185, 0.8f}, {199, 0.8f}, {200, 1}, {260, 1}, {90, 0}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(RoadView::DisplayedFraction(c.xp, 100, 100), c.shown) << c.xp;
  // A level with no XP span after it counts as full even with XP below its start: 0 lies far under
  // 300 and still gives 1.
  EXPECT_FLOAT_EQ(RoadView::DisplayedFraction(0, 300, 0), 1);
}

TEST_F(XpRoadTests, RowsShowClaimedReadyAndUnreachedLevels) {
  ASSERT_EQ(view->Rows().size(), 4u);
  const SlotState expected[] = {SlotState::Claimed, SlotState::ReadyToClaim, SlotState::NotInteractable, SlotState::NotInteractable};
  for (std::size_t i = 0; i < 4; ++i) {
    ChestXpRoadPrizeSlot* chest = Chest(i);
    EXPECT_EQ(chest->GetState(), expected[i]) << i;
    EXPECT_EQ(chest->claimPrizeButton->Owner()->ActiveSelf(), expected[i] == SlotState::ReadyToClaim) << i;
    EXPECT_EQ(chest->trophyClaimedImage->ActiveSelf(), expected[i] == SlotState::Claimed) << i;
  }
  EXPECT_TRUE(Chest(0)->animator->GetBool("Idle"));
  EXPECT_EQ(view->GetSlotWithoutCliam(), view->Rows()[1].Get());
  // Even rows carry the background.
  EXPECT_FLOAT_EQ(view->Rows()[0]->blackBackgroundImage->color.a, 0.2f);
  EXPECT_FLOAT_EQ(view->Rows()[1]->blackBackgroundImage->color.a, 0);
}

TEST_F(XpRoadTests, BoosterSlotOnlyWhereTheBoosterLevelFirstRises) {
  // Booster levels run 0, 1, 1, 2: row 1 rises from 0 and row 3 from 1. Row 2 repeats the 1 before
  // it and row 0 starts at 0, so neither of them shows a booster.
  const bool shown[] = {false, true, false, true};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(view->Rows()[i]->HasBooster(), shown[i]) << i;
    EXPECT_EQ(view->Rows()[i]->boosterRewardsContent->Owner()->ActiveSelf(), shown[i]) << i;
  }
  // The booster slot of the reached row copies its chest's ready state.
  EXPECT_EQ(view->Rows()[1]->boosterRewardsContent->GetState(), SlotState::ReadyToClaim);
  // The two answers are independent: the state reads ready, copied from the chest, while
  // IsClaimed() is already true, as the booster slot has no claim of its own.
  EXPECT_TRUE(view->Rows()[1]->boosterRewardsContent->IsClaimed());
}

TEST_F(XpRoadTests, BarValueIsTheLevelPlusTheShownFraction) {
  struct Case {
    int level;
    int xp;
    float value;
  };
  // Level 2 starts at 100 XP, level 3 at 200; level 4 is the last.
  const Case cases[] = {{2, 100, 2}, {2, 105, 2.1f}, {2, 185, 2.8f}, {2, 200, 3}, {4, 300, 5}, {4, 900, 5}};
  // At level 2, 105 XP is 5 percent, shown as 0.1, hence 2.1; 200 XP fills the level and gives 3
  // while the player's level is still 2. Level 4 has no next level, so its fraction is 1 and the
  // value 5, with 300 XP or 900.
  for (const Case& c : cases) {
    SetPlayer(c.level, c.xp, {});
    // SetPlayer only changes the record. These calls carry it on in order: slot states, then
    // current and next row, then the bar value worked out from them.
    view->Refresh();
    view->SetCurrentPrize();
    view->UpdateProgressionBar();
    EXPECT_FLOAT_EQ(view->ProgressValue(), c.value) << c.level << " " << c.xp;
  }
  // Every row reached: current and next are both the last row.
  EXPECT_EQ(view->GetCurrentPrize(), view->Rows()[3].Get());
  EXPECT_EQ(view->GetNextPrize(), view->Rows()[3].Get());
  // Both rows being the same leaves an XP span of 0, the case in which the shown fraction is 1.
  EXPECT_EQ(view->GetInnerValueDiff(), 0);
}

TEST_F(XpRoadTests, StepsAreTheFirstRowAndEachLevel) {
  const auto steps = view->GetRoadProgressBarSteps();
  // Four rows and the foot slot make five. Amount 1 occurs twice, at the foot and at row 0, so the
  // bar also has a point below the first row.
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0].amount, 1);
  EXPECT_EQ(steps[0].referencePoint.Get(), view->_firstLevelSlot->Owner());
  for (int i = 1; i < 5; ++i) EXPECT_EQ(steps[static_cast<std::size_t>(i)].amount, i);
}

TEST_F(XpRoadTests, PressingAReadyChestClaimsOnceThroughTheChestServiceAndKeepsTheRoadShown) {
  int selected = 0;
  auto* hub = MetagameEvents::Instance();
  On(hub->EventXpRoadRewardSelected, &selected, [&selected](const backend::RoadRewardData&) { ++selected; });
  // The road was not opened, so its alpha is set by hand; only then do the checks for 1 and 0 tell
  // whether it was hidden.
  view->canvasGroup->alpha = 1;
  // One click changes the slot at once, emits the reward and reaches the chest service, which asks
  // to open "r2" with source 0. The prize pop-up takes no part in chest rewards.
  Chest(1)->claimPrizeButton->onClick.Invoke();
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(Chest(1)->GetState(), SlotState::Claimed);
  EXPECT_FALSE(Chest(1)->claimPrizeButton->Owner()->ActiveSelf());
  EXPECT_EQ(chestOpenings, std::vector<std::string>{"0 r2"});
  EXPECT_FLOAT_EQ(view->canvasGroup->alpha, 1);
  EXPECT_FALSE(prize->IsVisible());
  // The chest service hides the road once it has claimed.
  hub->EventXpRoadPrizeClaimed.Emit();
  EXPECT_FLOAT_EQ(view->canvasGroup->alpha, 0);
  hub->EventRoadPrizeReceiveViewClosed.Emit();
  EXPECT_FLOAT_EQ(view->canvasGroup->alpha, 1);
}

TEST_F(XpRoadTests, APressWithoutARewardClaimsNothing) {
  enginetest::LogCapture log;
  int selected = 0;
  On(MetagameEvents::Instance()->EventXpRoadRewardSelected, &selected, [&selected](const backend::RoadRewardData&) { ++selected; });
  // A booster slot shows the rise but holds no reward, so a press on it ends in the log line and
  // emits nothing.
  view->Rows()[1]->boosterRewardsContent->OnClaimPrizePressed();
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(log.Count(engine::LogType::Log, "Current reward is null"), 1);
}

TEST_F(XpRoadTests, GoldPrizeHidesTheRoadAndPaysGoldAndNoGemsOnClose) {
  std::vector<std::string> currencies;
  On(MetagameEvents::Instance()->EventOnCurrencyReceived, &currencies,
      [&currencies](const std::string& name, std::int32_t amount, engine::SceneObject*) { currencies.push_back(name + " " + std::to_string(amount)); });
  view->canvasGroup->alpha = 1;
  backend::RoadRewardData gold;
  gold.Type = "SoftCoin";
  gold.SoftCoin = 250;
  gold._id = "g1";
  MetagameEvents::Instance()->EventXpRoadRewardSelected.Emit(gold);
  EXPECT_FLOAT_EQ(view->canvasGroup->alpha, 0);
  EXPECT_TRUE(prize->IsVisible());
  EXPECT_EQ(prize->CurrentBool(), "EnterSingleChoice");
  prize->OnCardReadyToBeClaimed();
  // The second call comes while the first claim is still unanswered and must not send another.
  prize->OnCardReadyToBeClaimed();
  ASSERT_EQ(claims, std::vector<std::string>{"g1"});
  Answer(0, true);
  EXPECT_EQ(prize->Selected(), CardSlot::Single);
  prize->ClosePopUp();
  // Closing reports both currencies, gold first, and a zero for the one that was not won.
  EXPECT_EQ(currencies, (std::vector<std::string>{"Gold 250", "Gems 0"}));
  EXPECT_FLOAT_EQ(view->canvasGroup->alpha, 1);
}

TEST_F(XpRoadTests, APrizeWithNoShownKindIsLoggedAndTheRoadShowsAgain) {
  // The last two are kinds with a meaning elsewhere, but as a single prize they have no way to be
  // shown: a card choice arrives by its own signal with two cards.
  for (const char* type : {"Mystery", "BoosterReward", "CardChoice"}) {
    enginetest::LogCapture log;
    view->canvasGroup->alpha = 1;
    backend::RoadRewardData odd;
    odd.Type = type;
    odd._id = "x";
    MetagameEvents::Instance()->EventXpRoadRewardSelected.Emit(odd);
    EXPECT_FLOAT_EQ(view->canvasGroup->alpha, 1) << type;
    EXPECT_FALSE(prize->IsVisible()) << type;
    EXPECT_EQ(log.Count(engine::LogType::Error), 1) << type;
  }
}

TEST_F(XpRoadTests, CardChoiceSendsOneClaimWithTheChosenCard) {
  client::MetagameCard left, right;
  left._cardsSave._cardRewardID = "cr-left";
  right._cardsSave._cardRewardID = "cr-right";
  bool slotClaimed = false;
  std::vector<std::string> currencies;
  On(MetagameEvents::Instance()->EventOnCurrencyReceived, &currencies,
      [&currencies](const std::string& name, std::int32_t, engine::SceneObject*) { currencies.push_back(name); });
  // The cards are passed by address, so they have to live until the pop-up is done with them. The
  // slot's callback runs as the choice opens, before a card is tapped or a claim answered.
  MetagameEvents::Instance()->EventXpCardChoiceSlotSelected.Emit(&left, &right, "choice1", [&slotClaimed] { slotClaimed = true; });
  EXPECT_TRUE(slotClaimed);
  EXPECT_FLOAT_EQ(view->canvasGroup->alpha, 0);
  EXPECT_EQ(prize->CurrentBool(), "EnterCardChoice");
  // Two quick taps: the first locks both cards until its claim has ended.
  prize->_rightCardButton->onClick.Invoke();
  prize->_leftCardButton->onClick.Invoke();
  ASSERT_EQ(claims, std::vector<std::string>{"choice1 cr-right"});
  EXPECT_FALSE(prize->_leftCardButton->interactable);
  Answer(0, false);
  // A failed claim gives the choice back.
  EXPECT_TRUE(prize->_leftCardButton->interactable);
  prize->_leftCardButton->onClick.Invoke();
  ASSERT_EQ(claims.size(), 2u);
  EXPECT_EQ(claims[1], "choice1 cr-left");
  Answer(1, true);
  EXPECT_EQ(prize->Selected(), CardSlot::Left);
  prize->_rightCardButton->onClick.Invoke();
  EXPECT_EQ(claims.size(), 2u);
  prize->ClosePopUp();
  EXPECT_TRUE(currencies.empty());
}

TEST_F(XpRoadTests, EqualCardIdsSelectTheRightCard) {
  client::MetagameCard left, right;
  left._cardsSave._cardRewardID = "same";
  right._cardsSave._cardRewardID = "same";
  prize->OpenCardChoice(view, &left, &right, "choice2");
  // The slot is found by comparing the claimed id with the cards, so with equal ids the tapped
  // side does not decide and the right one is taken.
  prize->OnCardSelected(CardSlot::Left);
  Answer(0, true);
  EXPECT_EQ(prize->Selected(), CardSlot::Right);
}

TEST_F(XpRoadTests, CentringEndsWithTheOkButtonShownAndTheCardAdded) {
  client::MetagameCard left, right;
  left._cardsSave._cardRewardID = "a";
  right._cardsSave._cardRewardID = "b";
  int added = 0;
  On(MetagameEvents::Instance()->EventMetagameElementAddedToUser, &added, [&added] { ++added; });
  prize->OpenCardChoice(view, &left, &right, "choice3");
  engine::SceneObject* okParent = prize->_okButton->Owner()->Parent();
  // The button starts at scale 0 and is shown only after the claim has succeeded and the card has
  // moved to the centre.
  EXPECT_FLOAT_EQ(okParent->localScale.x, 0);
  prize->OnCardSelected(CardSlot::Right);
  Answer(0, true);
  Steps(90);
  EXPECT_FLOAT_EQ(okParent->localScale.x, 1);
  EXPECT_EQ(added, 1);
}

TEST_F(XpRoadTests, LevelUpAnimationRefreshesTheRoad) {
  // Only the record changes here; the completed signal alone has to make the road read it, turning
  // row 2 from not reached to ready.
  SetPlayer(3, 200, {"r1"});
  MetagameEvents::Instance()->EventXpLevelUpAnimCompleted.Emit();
  EXPECT_EQ(Chest(2)->GetState(), SlotState::ReadyToClaim);
}

// ---- Level-up pop-up

class XpLevelUpTests : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
    backend::UserData user;
    // Level 7 differs from the booster levels in the tests, so a text showing 7 can only come from
    // the player's record.
    user.playerLevel = 7;
    backend::DataManagerBase::SetUserData(user, std::nullopt);
    engine::SceneObject* root = engine.CreateObject("LevelUp");
    // The root stays off until its fields are linked, so that whatever the view does on becoming
    // active finds them set.
    root->SetActive(false);
    popUp = root->AddComponent<XpLevelUpView>();
    popUp->animator = root->AddComponent<engine::Animator>();
    popUp->canvasGroup = root->AddComponent<engine::CanvasGroup>();
    popUp->levelText = AddLabel(root->CreateChild("Level"));
    popUp->amountLevelText = AddLabel(root->CreateChild("Amount"));
    popUp->iconLevelText = AddLabel(root->CreateChild("Icon"));
    popUp->closeButton = root->CreateChild("Close")->AddComponent<engine::Button>();
    root->SetActive(true);
    Step();
  }
  void TearDown() override { backend::DataManagerBase::RemoveUserData(); }
  XpLevelUpView* popUp = nullptr;
};

TEST_F(XpLevelUpTests, PlaysTheBoosterVariantOnlyWhenTheBoosterLevelRose) {
  struct Case {
    int before, after;
    const char* animation;
    const char* amount;
  };
  // Without a rise the plain clip plays and the amount is 0. A rise from 0 to 2 still shows 1: the
  // amount is not simply the difference.
  const Case cases[] = {{2, 2, "show", "0"}, {2, 3, "showBooster", "1"}, {0, 2, "showBooster", "1"}};
  for (const Case& c : cases) {
    MetagameEvents::Instance()->EventXpLevelUp.Emit(c.before, c.after);
    ASSERT_TRUE(popUp->GetHasNewLevel());
    EXPECT_EQ(popUp->amountLevelText->GetText(), c.amount) << c.before;
    popUp->Show();
    EXPECT_TRUE(popUp->animator->GetBool(c.animation)) << c.before;
    EXPECT_EQ(popUp->iconLevelText->GetText(), "7");
    // Closing has to clear both flags; the same pop-up serves the next case, and a flag left over
    // would make that check pass wrongly.
    popUp->closeButton->onClick.Invoke();
    EXPECT_FALSE(popUp->animator->GetBool("show"));
    EXPECT_FALSE(popUp->animator->GetBool("showBooster"));
  }
}

TEST_F(XpLevelUpTests, AnimationEventsAndCloseFinishTheLevelUpOnce) {
  int completed = 0;
  On(MetagameEvents::Instance()->EventXpLevelUpAnimCompleted, &completed, [&completed] { ++completed; });
  MetagameEvents::Instance()->EventXpLevelUp.Emit(1, 3);
  const std::string before = popUp->levelText->GetText();
  // Only the last character is compared, as the text may have words before the number; this holds
  // for one-digit levels. The new level must not show until AddLevel().
  EXPECT_EQ(before.substr(before.size() - 1), "1");
  popUp->Show();
  EXPECT_FALSE(popUp->IsShowAnimationCompleted());
  EXPECT_TRUE(popUp->canvasGroup->blocksRaycasts);
  EXPECT_FLOAT_EQ(popUp->canvasGroup->alpha, 1) << "its animator drives nothing: the group shows it";
  popUp->AddLevel();
  const std::string after = popUp->levelText->GetText();
  EXPECT_EQ(after.substr(after.size() - 1), "3");
  popUp->OnShowBooster();
  popUp->OnShowAnimationCompleted();
  EXPECT_TRUE(popUp->IsShowAnimationCompleted());
  popUp->closeButton->onClick.Invoke();
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(popUp->GetHasNewLevel());
  EXPECT_FALSE(popUp->canvasGroup->blocksRaycasts);
  EXPECT_FLOAT_EQ(popUp->canvasGroup->alpha, 0);
  EXPECT_EQ(popUp->OldLevel(), 3);
}

}  // namespace

namespace {

// The authored road as its controller loads it ("prefabs/RoadView").
TEST_F(XpRoadTests, AuthoredRoadBuildsItsRowsAndFillsTheBarOnOpen) {
  std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs/RoadView.prefab");
  ASSERT_TRUE(file.good());
  const engine::Json document = engine::Json::parse(file);
  engine::SceneObject* root = engine::ComponentRegistry::Global().Build(document["root"], engine.Scenes().ActiveScene(), nullptr);
  auto* authored = root->GetComponent<RoadView>();
  ASSERT_NE(authored, nullptr);
  authored->OnInitialize();
  ASSERT_EQ(authored->Rows().size(), 4u);
  for (const auto& row : authored->Rows()) {
    ASSERT_NE(row->chestRewardsContent.Get(), nullptr);
    EXPECT_EQ(row->chestRewardsContent->_type, RoadPrizeSlotBase::SlotPrizeType::ChestsRewards);
    EXPECT_EQ(row->boosterRewardsContent->_type, RoadPrizeSlotBase::SlotPrizeType::BoosterReward);
    EXPECT_NE(row->Owner(), authored->slotTemplate.Get());
  }
  authored->OnOpen();
  Steps(30);
  EXPECT_TRUE(authored->IsRoadOpen());
  EXPECT_EQ(authored->Rows()[1]->chestRewardsContent->GetState(), SlotState::ReadyToClaim);
  // Player at level 2 with 150 XP: halfway to level 3.
  EXPECT_FLOAT_EQ(authored->ProgressValue(), 2.5f);
  EXPECT_GT(authored->progressBar->FillScale(), 0);
  EXPECT_EQ(authored->progressBar->Steps().size(), 5u);
  // The rows climb from the first row, and the opening brought the current level into the view.
  Steps(30);
  for (std::size_t i = 0; i + 1 < authored->Rows().size(); ++i) {
    EXPECT_GT(authored->Rows()[i + 1]->Owner()->Position().y, authored->Rows()[i]->Owner()->Position().y) << i;
  }
  EXPECT_GT(authored->Rows()[0]->Owner()->Position().y, authored->_firstLevelSlot->Owner()->Position().y);
  ASSERT_EQ(authored->GetCurrentPrize(), authored->Rows()[1].Get());
  // Overlap is enough here, so a row partly cut off at the edge passes. The local `view` hides the
  // fixture's road of that name.
  const engine::Rect view = authored->scrollLinks->scrollRect->Owner()->WorldRect();
  const engine::Rect current = authored->GetCurrentPrize()->Owner()->WorldRect();
  EXPECT_GT(current.y + current.height, view.y);
  EXPECT_LT(current.y, view.y + view.height);
}

}  // namespace

namespace {

engine::SceneObject* BuildPrefab(engine::Engine& engine, const std::string& path) {
  std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / path);
  // ASSERT_TRUE works in functions that return void, so a helper with a result uses EXPECT_TRUE: a
  // missing file is reported with its path and the function goes on.
  EXPECT_TRUE(file.good()) << path;
  const engine::Json document = engine::Json::parse(file);
  return engine::ComponentRegistry::Global().Build(document["root"], engine.Scenes().ActiveScene(), nullptr);
}

// The authored pop-up: a gems prize shows on the single card, its tap claims, OK closes.
TEST_F(XpRoadTests, AuthoredPrizePopUpReceivesAPrize) {
  auto* authored = BuildPrefab(engine, "prefabs/RoadPrizeReceiveView.prefab")->GetComponent<RoadPrizeReceiveView>();
  ASSERT_NE(authored, nullptr);
  authored->OnInitialize();
  // From here the fixture's own road opens the authored pop-up in place of the hand-built one;
  // TearDown puts the earlier locator back.
  RoadView::PrizeViewLocator() = [authored] { return authored; };
  std::vector<std::string> currencies;
  On(MetagameEvents::Instance()->EventOnCurrencyReceived, &currencies,
     [&currencies](const std::string& name, std::int32_t amount, engine::SceneObject*) { currencies.push_back(name + " " + std::to_string(amount)); });
  backend::RoadRewardData gems;
  gems.Type = "HardCoin";
  gems.HardCoin = 30;
  gems._id = "gem1";
  view->OnCardSingleOpen(gems);
  EXPECT_TRUE(authored->_singleCard->Owner()->ActiveSelf());
  EXPECT_FALSE(authored->_leftCard->Owner()->ActiveSelf());
  EXPECT_FLOAT_EQ(authored->_canvasGroup->alpha, 1);
  authored->_singleCardButton->onClick.Invoke();
  ASSERT_EQ(claims, std::vector<std::string>{"gem1"});
  Answer(0, true);
  Steps(60);
  EXPECT_FLOAT_EQ(authored->_okButton->Owner()->Parent()->localScale.x, 1);
  authored->_okButton->onClick.Invoke();
  EXPECT_EQ(currencies, (std::vector<std::string>{"Gold 0", "Gems 30"}));
  EXPECT_FLOAT_EQ(view->canvasGroup->alpha, 1);
}

TEST_F(XpLevelUpTests, AuthoredPopUpShowsARise) {
  engine::SceneObject* root = BuildPrefab(engine, "prefabs/XpLevelUpView.prefab");
  auto* authored = root->GetComponent<XpLevelUpView>();
  ASSERT_NE(authored, nullptr);
  Step();
  // The fixture's hand-built pop-up hears this signal as well; the checks read only the authored
  // one.
  MetagameEvents::Instance()->EventXpLevelUp.Emit(1, 2);
  authored->Show();
  EXPECT_TRUE(authored->animator->GetBool("showBooster"));
  EXPECT_EQ(authored->amountLevelText->GetText(), "1");
  authored->OnShowBooster();
  authored->GetConfirmButton()->onClick.Invoke();
  EXPECT_FALSE(authored->GetHasNewLevel());
}

}  // namespace

namespace {

TEST_F(XpRoadTests, ExplosionsFollowTheRarityAndThePrize) {
  engine::ParticleSystem* effects[3][4] = {};
  engine::Ref<client::metagame::RewardExplosions>* sets[] = {&prize->particlesLeft, &prize->particlesRight, &prize->particlesSingle};
  for (int s = 0; s < 3; ++s) {
    auto* set = prize->Owner()->CreateChild("Explosions" + std::to_string(s))->AddComponent<client::metagame::RewardExplosions>();
    // The first index is the set (0 left, 1 right, 2 single), the second the effect (0 common, 1
    // rare, 2 epic, 3 legendary).
    for (int r = 0; r < 4; ++r) effects[s][r] = set->Owner()->CreateChild("Fx" + std::to_string(r))->AddComponent<engine::ParticleSystem>();
    set->explosionCommon = effects[s][0];
    set->explosionRare = effects[s][1];
    set->explosionEpic = effects[s][2];
    set->explosionLegendary = effects[s][3];
    *sets[s] = set;
  }
  client::MetagameCard left, right;
  left._cardRarity = client::MetagameCard::CardRarity::RARE;
  right._cardRarity = client::MetagameCard::CardRarity::LEGENDARY;
  prize->OpenCardChoice(view, &left, &right, "choice4");
  EXPECT_EQ(prize->Explosion(CardSlot::Left), effects[0][1]);
  EXPECT_EQ(prize->Explosion(CardSlot::Right), effects[1][3]);
  prize->PlayParticles();
  EXPECT_TRUE(effects[0][1]->IsPlaying());
  // A new choice stops the effect it replaces.
  left._cardRarity = client::MetagameCard::CardRarity::EPIC;
  prize->OpenCardChoice(view, &left, &right, "choice5");
  EXPECT_FALSE(effects[0][1]->IsPlaying());
  EXPECT_EQ(prize->Explosion(CardSlot::Left), effects[0][2]);
  struct Case {
    const char* type;
    int effect;
  };
  // A reward without a card has no rarity, so its type picks the effect: gems the epic one of the
  // single set, gold the common one.
  for (const Case& c : {Case{"HardCoin", 2}, Case{"SoftCoin", 0}}) {
    backend::RoadRewardData reward;
    reward.Type = c.type;
    reward._id = c.type;
    prize->OpenCardChoice(view, reward);
    EXPECT_EQ(prize->Explosion(CardSlot::Single), effects[2][c.effect]) << c.type;
  }
}

}  // namespace

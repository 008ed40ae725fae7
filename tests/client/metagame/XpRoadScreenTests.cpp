/*
 * Plays the experience road through simulated taps and drags and checks what really shows on the
 * canvas, not just what the views report. SetUp puts road data and a player record into the
 * backend managers before the views initialise, then swaps two shared hooks: how the road finds
 * its pop-up and how the pop-up sends a claim. A tap on a ready chest opens the pop-up, a tap on
 * its card records the claim, and the test runs the kept callback to finish it. TearDown restores
 * the hooks and empties the cache.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/UserRecords.h"
#include "client/backend/Wire.h"
#include "client/backend/XpRoadDataManager.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/RoadPrizeReceiveView.h"
#include "client/metagame/RoadPrizeSlots.h"
#include "client/metagame/XpLevelUpView.h"
#include "client/metagame/XpRoadView.h"
#include "tests/client/metagame/ScreenChecks.h"
#include "tests/client/ui/UiFixture.h"

namespace {

using client::metagame::ChestXpRoadPrizeSlot;
using client::metagame::MetagameEvents;
using client::metagame::RoadPrizeReceiveView;
using client::metagame::RoadView;
using client::metagame::XpLevelUpView;
using client::metagame::XpRoadSlot;
using SlotState = client::metagame::RoadPrizeSlotBase::State;

using screentest::Centre;
using screentest::EffectiveAlpha;
using screentest::Seen;

// The experience road as a player meets it, drawn offscreen in English: the backend's own road
// (levels 1 to 3: gems, a card, a booster), a new player at level 1 with nothing claimed, the
// road, its prize pop-up and the level-up pop-up as authored under the Game canvas, and the
// backend's claim answered by the test. The pictures go to tests/output/screens/roads/xp-*.png.
class XpRoadScreenTests : public uitest::UiFixture {
 protected:
  void SetUp() override {
    client::metagame::RegisterMetagameComponents();
    backend::DataManagerBase::Cache().RemoveAll();
    std::filesystem::create_directories(std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "screens" / "roads");
    UsePresenter();
    UseLanguage("en_US");
    const engine::Json roads = engine::ReadJsonFile(std::filesystem::path(BATTLE_CONTENT_DIR) / "backend/roads.json");
    // The file keeps the road under "xpRoad", while RoadData reads its levels from "xpRoadsData",
    // so the value is wrapped under that key before parsing.
    backend::XpRoadDataManager::Instance()->SetXpRoadData(
        std::make_shared<backend::RoadData>(backend::FromJson<backend::RoadData>(engine::Json{{"xpRoadsData", roads["xpRoad"]}})));
    // Level 1, no XP, nothing claimed: the first prize is ready from the start. The record and the
    // road data must both be there before the road initialises, because OnInitialize builds the
    // rows.
    SetPlayer(1, 0, {});
    savedLocator = RoadView::PrizeViewLocator();
    savedClaim = RoadPrizeReceiveView::ClaimCall();
    // This hook keeps the callback without running it, so a claim stays open until the test runs
    // its pending entry with true or false.
    RoadPrizeReceiveView::ClaimCall() = [this](const std::string& id, const std::optional<std::string>&, std::function<void(bool)> done) {
      claims.push_back(id);
      pending.push_back(std::move(done));
    };
    prize = Make<RoadPrizeReceiveView>("RoadPrizeReceiveView");
    prize->OnInitialize();
    RoadView::PrizeViewLocator() = [this] { return prize; };
    road = Make<RoadView>("RoadView");
    road->OnInitialize();
    road->OnSceneActivated();
  }
  // The lambdas in both hooks capture this fixture, and the hooks outlive it, so they must be put
  // back or a later caller would reach a destroyed object.
  void TearDown() override {
    RoadView::PrizeViewLocator() = savedLocator;
    RoadPrizeReceiveView::ClaimCall() = savedClaim;
    backend::DataManagerBase::RemoveUserData();
    backend::DataManagerBase::Cache().RemoveAll();
  }

  // Replaces the user record and the claimed list together, so each call states the whole player:
  // an empty `claimed` takes back earlier claims. Nothing here refreshes a road that is already
  // built.
  static void SetPlayer(int level, int xp, std::vector<std::string> claimed) {
    backend::UserData user;
    user.playerLevel = level;
    user.playerXP = xp;
    backend::DataManagerBase::SetUserData(user, std::nullopt);
    auto actions = std::make_shared<backend::UserActionsData>();
    actions->playerXpRewardsClaimed = std::move(claimed);
    backend::SettingsDataManager::Instance()->SetUserActions(actions);
  }
  void Open() {
    road->OnOpen();
    Steps(90);
  }
  ChestXpRoadPrizeSlot* Chest(std::size_t row) const { return road->Rows().at(row)->chestRewardsContent.Get(); }
  void ShotOf(const std::string& name) { Shot("roads/" + name); }

  RoadView* road = nullptr;
  RoadPrizeReceiveView* prize = nullptr;
  std::vector<std::string> claims;
  // Entry i finishes claims[i], as both lists grow together.
  std::vector<std::function<void(bool)>> pending;
  std::function<RoadPrizeReceiveView*()> savedLocator;
  RoadPrizeReceiveView::Claim savedClaim;
};

TEST_F(XpRoadScreenTests, OpenRoadShowsEveryLevelWithItsSlotsByTheBar) {
  Open();
  ASSERT_TRUE(road->IsRoadOpen());
  ASSERT_EQ(road->Rows().size(), 3u);
  const SlotState expected[] = {SlotState::ReadyToClaim, SlotState::NotInteractable, SlotState::NotInteractable};
  for (std::size_t i = 0; i < 3; ++i) {
    XpRoadSlot* row = road->Rows()[i].Get();
    EXPECT_TRUE(Seen(*row->Owner())) << "row " << i;
    EXPECT_TRUE(Seen(*Chest(i)->Owner())) << "chest of row " << i;
    EXPECT_EQ(Chest(i)->GetState(), expected[i]) << i;
    // Each level raises the booster level: every row shows its booster.
    EXPECT_TRUE(row->HasBooster()) << i;
    EXPECT_TRUE(Seen(*row->boosterRewardsContent->Owner())) << "booster of row " << i;
  }
  EXPECT_TRUE(Seen(*road->progressBar->Owner()));
  EXPECT_TRUE(Seen(*road->progressBar->GetMarker()));
  // The current level is row 0: the scroll brought it into the view.
  EXPECT_EQ(road->GetCurrentPrize(), road->Rows()[0].Get());
  // Level 1 at 0 XP is 1 plus a fraction of 0.
  EXPECT_FLOAT_EQ(road->ProgressValue(), 1);
  EXPECT_TRUE(Seen(*Chest(0)->claimPrizeButton->Owner()));
  ShotOf("xp-level1-ready");
}

TEST_F(XpRoadScreenTests, TappingTheReadyPrizeClaimsItThroughThePopUpAndTheRoadShowsItClaimed) {
  Open();
  engine::SceneObject* claim = Chest(0)->claimPrizeButton->Owner();
  ASSERT_TRUE(Seen(*claim));
  driver.TapAt(Centre(*claim));
  // The slot turns to Claimed on the tap itself, before the pop-up has sent anything to the
  // backend.
  EXPECT_EQ(Chest(0)->GetState(), SlotState::Claimed);
  Steps(30);
  EXPECT_FLOAT_EQ(EffectiveAlpha(*road->Owner()), 0) << "the road hides while the prize is received";
  ASSERT_TRUE(Seen(*prize->_singleCardButton->Owner()));
  EXPECT_EQ(driver.TextOf("Game/RoadPrizeReceiveView/Content/Title"), "Reward received");
  ShotOf("xp-prize-gems");
  driver.TapAt(Centre(*prize->_singleCardButton->Owner()));
  // The tap on the card sends the claim; the earlier tap on the road only opened the pop-up.
  // ASSERT stops here if no claim came, before pending.at(0) would throw.
  ASSERT_EQ(claims, std::vector<std::string>{"xp-reward-1"});
  SetPlayer(1, 0, {"xp-reward-1"});
  pending.at(0)(true);
  Steps(60);
  engine::SceneObject* ok = prize->_okButton->Owner();
  ASSERT_TRUE(Seen(*ok));
  driver.TapAt(Centre(*ok));
  Steps(30);
  EXPECT_FLOAT_EQ(EffectiveAlpha(*road->Owner()), 1) << "the road shows again once the pop-up closes";
  EXPECT_TRUE(Seen(*Chest(0)->trophyClaimedImage.Get()));
  EXPECT_FALSE(Chest(0)->claimPrizeButton->Owner()->ActiveInHierarchy());
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(Seen(*Chest(i)->Owner())) << "chest of row " << i;
  ShotOf("xp-level1-claimed");
  // A later opening takes the claim from the backend's record.
  road->Hide(true);
  road->OnHidden();
  Steps(5);
  Open();
  EXPECT_EQ(Chest(0)->GetState(), SlotState::Claimed);
  EXPECT_EQ(pending.size(), 1u) << "nothing claimed twice";
}

// Twelve levels, 100 XP apart, the booster rising every third, the player at level 8 halfway to
// 9 with levels 1 to 6 claimed: the road opens on level 8
// with the levels far below it out of the view and switched off, a drag moves away from it and
// the go-to button brings it back.
TEST_F(XpRoadScreenTests, LongRoadOpensOnTheCurrentLevelAndTheGoToButtonReturnsToIt) {
  // Level 8 starts at 100 * 7 = 700 XP and level 9 at 800, so 750 XP is halfway and the bar should
  // read 8.5. Booster levels come from whole-number division: (8 + 2) / 3 = 3, shared by levels 7
  // to 9.
  auto longRoad = std::make_shared<backend::RoadData>();
  longRoad->xpRoadsData.emplace();
  for (int level = 1; level <= 12; ++level) {
    backend::RoadSlotData slot;
    slot.RoadInfo = backend::RoadInfoData{};
    slot.RoadInfo->PlayerLevel = level;
    slot.RoadInfo->XpRequirement = 100 * (level - 1);
    slot.RoadInfo->BoosterLevel = (level + 2) / 3;
    backend::RoadRewardData gems;
    gems.Type = "HardCoin";
    gems.HardCoin = 10;
    gems._id = "long-" + std::to_string(level);
    slot.Rewards.emplace().push_back(gems);
    longRoad->xpRoadsData->push_back(slot);
  }
  backend::XpRoadDataManager::Instance()->SetXpRoadData(longRoad);
  std::vector<std::string> claimed;
  for (int level = 1; level <= 6; ++level) claimed.push_back("long-" + std::to_string(level));
  SetPlayer(8, 750, claimed);
  // The road from SetUp built its rows from the three authored levels. It is destroyed, and a step
  // passes, before a new road is made that reads the twelve levels set above.
  engine.Destroy(road->Owner());
  Step();
  road = Make<RoadView>("RoadView");
  road->OnInitialize();
  road->OnSceneActivated();
  Open();
  ASSERT_EQ(road->Rows().size(), 12u);
  XpRoadSlot* current = road->Rows()[7].Get();
  ASSERT_EQ(road->GetCurrentPrize(), current);
  EXPECT_FLOAT_EQ(road->ProgressValue(), 8.5f);
  const engine::SceneObject& viewport = *road->scrollLinks->scrollRect->Owner();
  // True when any part of the row overlaps the viewport's height; a shared edge alone does not
  // count, and the width is not looked at.
  const auto inView = [&viewport](const engine::SceneObject& row) {
    const engine::Rect v = viewport.WorldRect();
    const engine::Rect r = row.WorldRect();
    return r.y + r.height > v.y && r.y < v.y + v.height;
  };
  EXPECT_TRUE(inView(*current->Owner()));
  EXPECT_TRUE(Seen(*current->Owner()));
  EXPECT_TRUE(Seen(*road->progressBar->GetMarker()));
  // Levels 1 and 2 are checked twice over: the rectangle proves that they lie outside, the alpha
  // that they were switched off, which position alone would not show.
  for (std::size_t i : {std::size_t{0}, std::size_t{1}}) {
    EXPECT_FALSE(inView(*road->Rows()[i]->Owner())) << i;
    EXPECT_FLOAT_EQ(EffectiveAlpha(*road->Rows()[i]->Owner()), 0) << "row " << i << " lies out of the view: off";
  }
  ShotOf("xp-level8-long-road");

  // Dragged down to the first levels, level 8 leaves the view; the go-to button scrolls back.
  driver.DragAt({270, 200}, {0, 1100}, 10);
  Steps(5);
  EXPECT_FALSE(inView(*current->Owner()));
  EXPECT_TRUE(Seen(*road->Rows()[0]->Owner())) << "the first level came into the view and back on";
  driver.Tap("Game/RoadView/GoToButton");
  Steps(60);
  EXPECT_TRUE(inView(*current->Owner()));
  EXPECT_TRUE(Seen(*current->Owner()));
}

TEST_F(XpRoadScreenTests, LevelUpPopUpShowsTheRiseAndClosesOnce) {
  auto* popUp = Make<XpLevelUpView>("XpLevelUpView");
  Steps(2);
  SetPlayer(2, 50, {});
  int completed = 0;
  client::Signal<>::Handler handler;
  handler.target = &completed;
  handler.call = [&completed] { ++completed; };
  MetagameEvents::Instance()->EventXpLevelUpAnimCompleted.Connect(handler);
  popUp->OnLevelUp(1, 2);
  popUp->Show();
  Steps(5);
  EXPECT_TRUE(Seen(*popUp->closeButton->Owner()));
  EXPECT_EQ(driver.TextOf("Game/XpLevelUpView/Panel/Icon/Level"), "2");
  // The clip's authored events, in their order.
  popUp->AddLevel();
  popUp->OnShowBooster();
  popUp->OnShowAnimationCompleted();
  Steps(5);
  ShotOf("xp-level-up");
  // Closing finishes the level-up: it clears the new-level flag and hides the pop-up, and the
  // completed event has come exactly once although the show animation also reported its end.
  driver.TapAt(Centre(*popUp->closeButton->Owner()));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(popUp->GetHasNewLevel());
  EXPECT_FLOAT_EQ(EffectiveAlpha(*popUp->Owner()), 0);
  // The signal belongs to a shared hub while the handler writes to a local, so it must come off
  // before the test returns. The checks above are EXPECTs, which carry on after a failure, so this
  // line is still reached.
  MetagameEvents::Instance()->EventXpLevelUpAnimCompleted.Disconnect(handler);
}

}  // namespace

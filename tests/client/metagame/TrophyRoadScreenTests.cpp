// The trophy road as a player meets it, drawn offscreen in English over the backend's own road
// (training 0..399, forest 400..3999, colosseum 4000..): the authored road, its prize pop-up and
// its information view under the Game canvas, the road opened through a frontend. The pictures go
// to tests/output/screens/roads/trophy-*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/backend/UserRecords.h"
#include "client/backend/Wire.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/cards/MetagameEntities.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/PrizeReceivedView.h"
#include "client/metagame/TrophyRoadInfoViews.h"
#include "client/metagame/TrophyRoadPrizeSlot.h"
#include "client/metagame/TrophyRoadView.h"
#include "client/shell/UIFrontend.h"
#include "platform/engine/ComponentRegistry.h"
#include "tests/client/metagame/CardTestData.h"
#include "tests/client/metagame/ScreenChecks.h"
#include "tests/client/ui/UiFixture.h"

namespace {

using client::metagame::PrizeReceivedView;
using client::metagame::RoadClientArena;
using client::metagame::TrophyRoadArenaContainer;
using client::metagame::TrophyRoadBasicInfoView;
using client::metagame::TrophyRoadInfoView;
using client::metagame::TrophyRoadPrizeSlot;
using client::metagame::TrophyRoadView;
using SlotState = TrophyRoadPrizeSlot::State;

using screentest::Centre;
using screentest::EffectiveAlpha;
using screentest::Seen;

// Builds the road, the prize pop-up and the information view from their prefabs and drives them
// with taps and frames. The hooks that normally feed these views are replaced in SetUp and put
// back in TearDown, because they are static and would otherwise leak into later tests.
class TrophyRoadScreenTests : public uitest::UiFixture {
 protected:
  void SetUp() override {
    client::metagame::RegisterMetagameComponents();
    // The cache is shared by the whole process, so records of an earlier test must go before this
    // one stores its own.
    backend::DataManagerBase::Cache().RemoveAll();
    std::filesystem::create_directories(std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "screens" / "roads");
    UsePresenter();
    UseLanguage("en_US");
    cardtest::InstallThreeCards(1);
    // The prefabs the road, its pop-up and its information view hold.
    engine::ComponentRegistry::Global().SetPrefabs(&prefabs);
    for (const char* name : {"CardView", "NewReward", "ChestToClaim", "CardStatRow", "TrophyRoadPrizeSlot", "TrophyRoadArena"}) {
      prefabs.AddFile(name, std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs" / (std::string(name) + ".prefab"));
    }
    const engine::Json arenas = engine::ReadJsonFile(std::filesystem::path(BATTLE_CONTENT_DIR) / "backend/arenas.json");
    // The file keeps its list under "arenas" while the record reads "ArenaTrophyRoad", so the list
    // is wrapped under that key before it is parsed.
    backend::TrophyRoadDataManager::Instance()->SetTrophyRoadArenaData(std::make_shared<backend::ArenasTrophyRoadData>(
        backend::FromJson<backend::ArenasTrophyRoadData>(engine::Json{{"ArenaTrophyRoad", arenas["arenas"]}})));
    savedArenas = TrophyRoadArenaContainer::ClientArenas();
    // Answers for the three ids of the backend's road and for no other; the ids here must stay
    // equal to those in arenas.json or the blocks lose their names.
    TrophyRoadArenaContainer::ClientArenas() = [](const std::string& id) -> std::optional<RoadClientArena> {
      if (id == "arena-1") return RoadClientArena{"Training Grounds", RoadClientArena::Type::FOREST, true, "arena_training", true, false};
      if (id == "arena-2") return RoadClientArena{"Forest", RoadClientArena::Type::FOREST, false, "arena_forest", false, false};
      if (id == "arena-3") return RoadClientArena{"Colosseum", RoadClientArena::Type::COLISEUM, false, "arena_colosseum", false, true};
      return std::nullopt;
    };
    savedInfo = TrophyRoadBasicInfoView::BlockInfo();
    // Builds the information from the pressed block itself, so the view shows the same name,
    // number and unlock lists as the road; without a block or its arena there is nothing to show.
    TrophyRoadBasicInfoView::BlockInfo() = [](TrophyRoadArenaContainer* block) -> std::optional<client::metagame::TrophyRoadArenaInfo> {
      if (block == nullptr || block->GetArenaData() == nullptr) return std::nullopt;
      client::metagame::TrophyRoadArenaInfo info;
      info.arena = block->GetArenaData();
      info.name = block->GetArenaName();
      info.displayNumber = block->GetArenaNumber();
      info.description = "Goblins and bats roam the woods.";
      info.creepsToUnlock = block->GetUnlockedCreepsIDs();
      info.modifiersToUnlock = block->GetUnlockedModifiersIDs();
      info.isArenaUnlocked = block->GetArenaUnlocked();
      return info;
    };
    savedCalls = PrizeReceivedView::Calls();
    // The backend takes every claim.
    const auto taken = [] {
      // The future already holds its value, so a claim succeeds without a server and without
      // waiting for one.
      backend::ClaimRewardResult ok;
      ok.status = backend::ResultType::Success;
      return web::Future<backend::ClaimRewardResult>::FromValue(ok);
    };
    // Two ways to claim: a card choice records "id:card" with the picked card, another reward
    // records its id alone. The text in claims therefore tells which way was taken.
    PrizeReceivedView::Calls() = {[this, taken](const std::string& id, std::int32_t, const std::string& card) {
                                    claims.push_back(id + ":" + card);
                                    return taken();
                                  },
                                  [this, taken](const std::string& id, const backend::TrophyRoadRewardData&) {
                                    claims.push_back(id);
                                    return taken();
                                  }};
    // The player is set before the road is activated, because the slot states depend on the
    // trophies and claims found while the blocks are built.
    SetPlayer(0, "arena-1");
    frontend = engine.CreateObject("Frontend")->AddComponent<client::UIFrontend>();
    prize = Make<PrizeReceivedView>("PrizeReceivedView");
    frontend->RegisterView(*prize, true);
    road = Make<TrophyRoadView>("TrophyRoadView");
    frontend->RegisterView(*road, true);
    // Builds the blocks; it comes after both views are registered with the frontend, so the pop-up
    // is there when a prize is tapped.
    road->OnSceneActivated();
    // Drawn over the road, as the app places it.
    info = Make<TrophyRoadInfoView>("TrophyRoadInfoView");
    info->Initialize();
  }
  void TearDown() override {
    // The replaced calls capture this fixture, so they must be swapped out before it is destroyed.
    TrophyRoadArenaContainer::ClientArenas() = savedArenas;
    TrophyRoadBasicInfoView::BlockInfo() = savedInfo;
    PrizeReceivedView::Calls() = savedCalls;
    client::MetagameCardsDataProvider::AuthoredCatalogue() = nullptr;
    // The registry was handed the address of prefabs, which must not stay behind after the test.
    engine::ComponentRegistry::Global().SetPrefabs(nullptr);
    backend::DataManagerBase::RemoveUserData();
    backend::DataManagerBase::Cache().RemoveAll();
  }

  // Replaces the whole player: trophies, current arena and the ids of the claimed rewards. What an
  // earlier call claimed is forgotten unless it is passed again.
  static void SetPlayer(std::int32_t trophies, const std::string& arena, std::vector<std::string> claimed = {}) {
    backend::UserData user;
    user.trophies = trophies;
    user.currentArena = arena;
    backend::DataManagerBase::SetUserData(user, std::nullopt);
    backend::AdminSettingsData admin;
    // Far above the trophies used in these tests, so the cap never comes into play.
    admin.capTrophies = 1000000;
    admin.coliseumId = "arena-3";
    backend::SettingsDataManager::Instance()->SetAdminSettings(admin);
    auto actions = std::make_shared<backend::UserActionsData>();
    actions->trophyRoadRewardsClaimed = std::move(claimed);
    backend::SettingsDataManager::Instance()->SetUserActions(actions);
  }
  void Open() {
    // Opening takes many frames: the layout settles, then the road scrolls to its target. After 90
    // frames the tests look at a road at rest.
    frontend->OpenView(*road);
    Steps(90);
  }
  // Index 0 is the lowest arena; at() makes a missing block throw instead of reading past the end.
  TrophyRoadArenaContainer* Block(std::size_t i) const { return road->GetArenaContainers().at(i); }
  TrophyRoadPrizeSlot* Slot(std::size_t block, std::size_t k) const { return Block(block)->GetPrizes().at(k).slot; }
  // How far a point lies above the centre of the scroll window.
  float AboveWindowCentre(const engine::SceneObject* point) const {
    // Positive when the point is above the centre, negative below, and near 0 once the road has
    // scrolled to it.
    return point->Position().y - road->_scrollLinksView->Owner()->Position().y;
  }
  void ShotOf(const std::string& name) { Shot("roads/" + name); }

  client::UIFrontend* frontend = nullptr;
  TrophyRoadView* road = nullptr;
  PrizeReceivedView* prize = nullptr;
  TrophyRoadInfoView* info = nullptr;
  // One entry for each claim sent, in order, so its size also shows that a tap did not claim
  // twice.
  std::vector<std::string> claims;
  PrizeReceivedView::Backend savedCalls;
  std::function<std::optional<RoadClientArena>(const std::string&)> savedArenas;
  std::function<std::optional<client::metagame::TrophyRoadArenaInfo>(TrophyRoadArenaContainer*)> savedInfo;
};

// A fresh player at 0 trophies opens the road: the scroll must stop at the lowest unclaimed prize,
// and the blocks and prizes must grow upwards with their trophies.
TEST_F(TrophyRoadScreenTests, RoadOpensOnTheFirstPrizeToClaimWithTheBlocksClimbingByTrophies) {
  Open();
  ASSERT_TRUE(road->IsOpen());
  ASSERT_EQ(road->GetArenaContainers().size(), 3u);
  EXPECT_FLOAT_EQ(EffectiveAlpha(*road->Owner()), 1) << "the road covers the home";
  EXPECT_FLOAT_EQ(road->background->color.a, 1) << "nothing of the home shows through";
  // Training at the bottom, each arena above the one before.
  for (std::size_t i = 0; i + 1 < 3; ++i) {
    EXPECT_EQ(Block(i)->Owner()->Name(), "Arena" + std::to_string(i));
    EXPECT_LT(Block(i)->Owner()->Position().y, Block(i + 1)->Owner()->Position().y) << i;
  }
  // The training prizes climb too, from the gold at 0 to the chest at 300.
  ASSERT_EQ(Block(0)->GetPrizes().size(), 3u);
  EXPECT_EQ(Slot(0, 1)->Owner()->Name(), "Prize1");
  EXPECT_LT(Slot(0, 0)->Owner()->Position().y, Slot(0, 1)->Owner()->Position().y);
  EXPECT_LT(Slot(0, 1)->Owner()->Position().y, Slot(0, 2)->Owner()->Position().y);
  // At 0 trophies with nothing claimed the first two prizes are ready, while the chest at 300 is
  // still out of reach.
  const SlotState expected[] = {SlotState::ReadyToClaim, SlotState::ReadyToClaim, SlotState::NotInteractable};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(Slot(0, k)->GetState(), expected[k]) << k;
    EXPECT_TRUE(Seen(*Slot(0, k)->Owner())) << "training prize " << k;
  }
  // The opening scrolled to the first prize to claim.
  ASSERT_NE(road->GetCurrentSlot(), nullptr);
  EXPECT_EQ(road->GetCurrentSlot()->rewardId, "trophy-reward-1");
  EXPECT_NEAR(AboveWindowCentre(Slot(0, 0)->Owner()), 0, 1);
  // Each ready prize offers its claim button, not just the one the road scrolled to; the chest
  // above them keeps its button hidden.
  for (std::size_t k : {std::size_t{0}, std::size_t{1}}) EXPECT_TRUE(Seen(*Slot(0, k)->claimPrizeButton->Owner())) << k;
  EXPECT_FALSE(Slot(0, 2)->claimPrizeButton->Owner()->ActiveInHierarchy());
  EXPECT_TRUE(Seen(*road->GetProgressBar()->GetMarker()));
  EXPECT_TRUE(Seen(*Block(0)->arenaName->Owner()));
  EXPECT_EQ(Block(0)->GetArenaName(), "Training Grounds");
  ShotOf("trophy-road-open");
}

// Follows one claim from end to end: tap the slot, pick a card, confirm with OK, and return to a
// road where that slot is marked as claimed.
TEST_F(TrophyRoadScreenTests, CardChoicePopUpShowsTwoCardsAndThePickClaimsIt) {
  Open();
  TrophyRoadPrizeSlot* choice = Slot(0, 1);
  ASSERT_EQ(choice->GetState(), SlotState::ReadyToClaim);
  // Kept from the start, so that the last checks can tell that this very button has gone.
  engine::SceneObject* claim = choice->claimPrizeButton->Owner();
  ASSERT_TRUE(Seen(*claim));
  driver.TapAt(Centre(*claim));
  Steps(40);
  EXPECT_FLOAT_EQ(EffectiveAlpha(*road->Owner()), 0) << "the road hides behind the pop-up";
  engine::SceneObject* left = prize->_leftCard->Owner();
  engine::SceneObject* right = prize->_rightCard->Owner();
  ASSERT_TRUE(Seen(*left));
  ASSERT_TRUE(Seen(*right));
  ShotOf("trophy-card-choice");
  driver.TapAt(Centre(*left));
  Steps(60);
  ASSERT_EQ(claims.size(), 1u);
  // rfind with position 0 is a test for the beginning of the text. The card id after the colon is
  // left open, so the test does not depend on which card is offered on the left.
  EXPECT_EQ(claims[0].rfind("trophy-reward-2:", 0), 0u) << claims[0];
  EXPECT_EQ(choice->GetState(), SlotState::Claimed);
  engine::SceneObject* ok = prize->_okButton->Owner();
  EXPECT_TRUE(Seen(*ok));
  EXPECT_FLOAT_EQ(ok->Parent()->localScale.x, 1) << "the OK grew once the claim was taken";
  ShotOf("trophy-card-picked");
  driver.TapAt(Centre(*ok));
  Steps(40);
  EXPECT_FLOAT_EQ(EffectiveAlpha(*road->Owner()), 1) << "the road shows again";
  EXPECT_FALSE(claim->ActiveInHierarchy());
  EXPECT_TRUE(Seen(*choice->trophyClaimedImage.Get()));
}

// Goes from a block's button to the information view and back, with taps at the places where the
// buttons are drawn.
TEST_F(TrophyRoadScreenTests, InfoButtonOpensTheArenaInformationAndItsCloseButtonReturns) {
  Open();
  engine::SceneObject* button = Block(1)->infoButton->Owner();
  EXPECT_FALSE(Block(0)->infoButton->Owner()->ActiveSelf()) << "training has no information";
  // ActiveSelf instead of Seen: the button is switched on, but its block still lies outside the
  // scroll window and a tap could not reach it.
  ASSERT_TRUE(button->ActiveSelf());
  // Scrolled up to the forest block, its button comes into the view.
  road->_scrollLinksView->SetScrollPosition({0, button->Position().y});
  Steps(10);
  ASSERT_TRUE(Seen(*button));
  driver.TapAt(Centre(*button));
  Steps(40);
  ASSERT_NE(info->GetCloseButton(), nullptr);
  engine::SceneObject* close = info->GetCloseButton();
  EXPECT_TRUE(Seen(*close));
  ShotOf("trophy-arena-info");
  driver.TapAt(Centre(*close));
  Steps(40);
  EXPECT_FALSE(info->Owner()->ActiveInHierarchy()) << "the information view closed";
  EXPECT_TRUE(road->_scrollCanvasGroup->interactable) << "the road takes touches again";
}

// The player has just reached the forest at 420 trophies, with both lower training prizes claimed,
// so nothing but the unlock pulls the scroll.
TEST_F(TrophyRoadScreenTests, ArenaUnlockShowsTheLockedLookThenTheEffectAtTheEndOfTheScroll) {
  SetPlayer(420, "arena-2", {"trophy-reward-1", "trophy-reward-2"});
  // Opens the road by itself, so Open is not called here.
  road->ShowUnlockArenaAnimation();
  ASSERT_TRUE(road->IsOpen());
  // Few enough frames that the scroll is still under way and the arena keeps its locked look for
  // the picture.
  Steps(12);
  ASSERT_TRUE(road->UnlockPending());
  ShotOf("trophy-unlock-locked");
  int frames = 0;
  // The limit of 200 frames ends the loop if the effect never starts; the check after it then
  // fails instead of the test hanging.
  while (road->UnlockPending() && frames < 200) {
    Step();
    ++frames;
  }
  ASSERT_LT(frames, 200);
  EXPECT_NEAR(AboveWindowCentre(Block(1)->GetUnlockedPosition()), 0, 1);
  // Lets the effect play for a while, so the picture shows the island in it.
  Steps(20);
  EXPECT_TRUE(Seen(*Block(1)->islandTransform.Get()));
  ShotOf("trophy-unlock-effect");
}

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/UserRecords.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/RoadPrizeSlots.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/client/metagame/CardTestData.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::MetagameCard;
using client::MetagameCardsDataProvider;
using client::metagame::CardView;
using client::metagame::MetagameEvents;
using client::metagame::RoadPrizeSlot;
using Kind = client::metagame::RoadPrizeSlotBase::SlotPrizeType;
using State = client::metagame::RoadPrizeSlotBase::State;

backend::CardsRewards CardReward(const std::string& id, const std::string& reference) {
  backend::CardsRewards reward;
  reward._Id = id;
  reward.ReferenceCardId = reference;
  reward.Amount = 1;
  return reward;
}

backend::RoadRewardData Reward(const std::string& id) {
  backend::RoadRewardData reward;
  reward._id = id;
  reward.SoftCoin = 250;
  reward.HardCoin = 7;
  reward.ChestRewardsId = "chest-def";
  reward.CardReward = "cr-knight";
  reward.CardChoiceOption = std::vector<std::string>{"cr-archer", "cr-fireball"};
  return reward;
}

// The authored general slot over the three-card catalogue (a hero knight, a tower archer and a
// power fireball, each with a card-reward id), at player level 5 with nothing claimed.
class RoadPrizeSlotTests : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
    backend::DataManagerBase::Cache().RemoveAll();
    cardtest::InstallThreeCards();
    auto rewards = std::make_shared<backend::CardsRewardsData>();
    rewards->cardsRewards = std::vector<backend::CardsRewards>{CardReward("cr-knight", "card-knight"), CardReward("cr-archer", "card-archer"),
                                                               CardReward("cr-fireball", "card-fireball")};
    backend::CardsDataManager::Instance()->SetCardsRewardsData(rewards);
    auto actions = std::make_shared<backend::UserActionsData>();
    actions->playerXpRewardsClaimed = std::vector<std::string>{"claimed-before"};
    backend::SettingsDataManager::Instance()->SetUserActions(actions);

    std::vector<std::pair<std::string, std::filesystem::path>> files;
    for (const char* name : {"CardView", "ChestToClaim", "RoadPrizeSlot"}) {
      files.emplace_back(name, std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs" / (std::string(name) + ".prefab"));
    }
    prefabs.AddFiles(files);
    slot = engine.Instantiate(*prefabs.Find("RoadPrizeSlot"))->GetComponent<RoadPrizeSlot>();
    ASSERT_NE(slot, nullptr);
    slot->Initialize(nullptr);

    auto* hub = MetagameEvents::Instance();
    hub->EventXpRoadRewardSelected.Connect({this, {}, [this](const backend::RoadRewardData& r) { selected.push_back(r._id.value_or("")); }});
    hub->EventXpCardChoiceSlotSelected.Connect(
        {this, {}, [this](MetagameCard* left, MetagameCard* right, const std::string& id, const std::function<void()>& done) {
           choices.push_back({left, right, id});
           choiceDone = done;
         }});
  }
  void TearDown() override {
    auto* hub = MetagameEvents::Instance();
    hub->EventXpRoadRewardSelected.Disconnect({this, {}, [](const backend::RoadRewardData&) {}});
    hub->EventXpCardChoiceSlotSelected.Disconnect(
        {this, {}, [](MetagameCard*, MetagameCard*, const std::string&, const std::function<void()>&) {}});
    MetagameCardsDataProvider::AuthoredCatalogue() = nullptr;
    backend::DataManagerBase::Cache().RemoveAll();
  }

  static MetagameCard* Card(const std::string& asset) {
    return MetagameCardsDataProvider::Instance()->GetMetagameCard(sim::authoring::AssetIdOfName(asset));
  }

  // The slot as `kind` at a reached level 1 (booster level 3).
  void Show(Kind kind, const backend::RoadRewardData* reward) {
    slot->_type = kind;
    backend::RoadInfoData info;
    info.PlayerLevel = 1;
    info.BoosterLevel = 3;
    slot->Refresh(info, reward, 1, 5);
  }

  // The names of the prize objects and card widgets that are shown.
  std::set<std::string> Shown() const {
    std::set<std::string> shown;
    const std::pair<const char*, engine::SceneObject*> objects[] = {
        {"Chest", slot->chestPrize->Owner()}, {"Single", slot->singleCardPrize.Get()}, {"Choice", slot->choiceCardPrize.Get()},
        {"Gold", slot->goldPrize.Get()},      {"Gems", slot->gemPrize.Get()},          {"Booster", slot->boosterPrize.Get()}};
    for (const auto& [name, object] : objects) {
      if (object->ActiveInHierarchy()) shown.insert(name);
    }
    for (const auto* view : {&slot->heroCardViewSingle, &slot->towerCardViewSingle, &slot->powerCardViewSingle, &slot->heroCardViewFront,
                             &slot->towerCardViewFront, &slot->powerCardViewFront, &slot->heroCardViewBack, &slot->towerCardViewBack,
                             &slot->powerCardViewBack}) {
      if ((*view)->Owner()->ActiveInHierarchy()) shown.insert((*view)->Owner()->Name());
    }
    return shown;
  }

  struct Choice {
    MetagameCard* left;
    MetagameCard* right;
    std::string id;
  };

  engine::PrefabLibrary prefabs;
  RoadPrizeSlot* slot = nullptr;
  std::vector<std::string> selected;
  std::vector<Choice> choices;
  std::function<void()> choiceDone;
};

// One slot takes every kind in turn: what an earlier kind showed must not stay.
TEST_F(RoadPrizeSlotTests, EachKindShowsExactlyItsObjectAndWidgets) {
  struct Case {
    Kind kind;
    std::set<std::string> shown;
  };
  const Case cases[] = {
      {Kind::CardChoice, {"Choice", "TowerFront", "PowerBack"}},
      {Kind::SoftCoin, {"Gold"}},
      {Kind::CardReward, {"Single", "Hero"}},
      {Kind::HardCoin, {"Gems"}},
      {Kind::ChestsRewards, {"Chest"}},
      {Kind::BoosterReward, {"Booster"}},
      {Kind::CardChoice, {"Choice", "TowerFront", "PowerBack"}},
  };
  const auto reward = Reward("r1");
  for (const Case& c : cases) {
    Show(c.kind, &reward);
    EXPECT_EQ(Shown(), c.shown) << static_cast<int>(c.kind);
  }
  Show(Kind::SoftCoin, &reward);
  EXPECT_EQ(slot->goldAmountText->GetText(), "x 250");
  Show(Kind::HardCoin, &reward);
  EXPECT_EQ(slot->gemsAmountText->GetText(), "x 7");
  Show(Kind::CardReward, &reward);
  ASSERT_NE(slot->GetSingleCard(), nullptr);
  EXPECT_EQ(slot->GetSingleCard()->GetMetagameCard(), Card("heroes/knight"));
  Show(Kind::BoosterReward, &reward);
  EXPECT_NE(slot->boosterView->boosterLvlAmount->GetText().find('3'), std::string::npos);
  // The booster picture toggles the tooltip.
  slot->boosterView->_btnSelect->onClick.Invoke();
  EXPECT_TRUE(slot->tooltip->IsOpen);
}

TEST_F(RoadPrizeSlotTests, AnUnknownKindIsLoggedAndShowsNothing) {
  enginetest::LogCapture log;
  const auto reward = Reward("r1");
  Show(Kind::CardChoice, &reward);
  Show(static_cast<Kind>(9), &reward);
  EXPECT_EQ(log.Count(engine::LogType::Error, "Prize type not found"), 1);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(RoadPrizeSlotTests, ChoiceShowsOptionZeroOnTheRightAndOneOnTheLeftInTheWidgetOfTheirType) {
  struct Case {
    std::vector<std::string> options;
    const char* rightWidget;  // null: no right card
    const char* rightAsset;
    const char* leftWidget;
    const char* leftAsset;
  };
  const Case cases[] = {
      {{"cr-fireball", "cr-knight"}, "PowerFront", "powers/fireball", "HeroBack", "heroes/knight"},
      {{"cr-knight", "cr-archer"}, "HeroFront", "heroes/knight", "TowerBack", "towers/archer"},
      // An id without a card shows no card on its side.
      {{"cr-missing", "cr-archer"}, nullptr, nullptr, "TowerBack", "towers/archer"},
      {{"cr-fireball"}, "PowerFront", "powers/fireball", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    auto reward = Reward("choice");
    reward.CardChoiceOption = c.options;
    Show(Kind::CardChoice, &reward);
    std::set<std::string> expected{"Choice"};
    for (const char* widget : {c.rightWidget, c.leftWidget}) {
      if (widget != nullptr) expected.insert(widget);
    }
    EXPECT_EQ(Shown(), expected) << c.options.front();
    CardView* right = slot->GetRightCard();
    CardView* left = slot->GetLeftCard();
    EXPECT_EQ(right != nullptr ? right->Owner()->Name() : "", c.rightWidget != nullptr ? c.rightWidget : "");
    EXPECT_EQ(left != nullptr ? left->Owner()->Name() : "", c.leftWidget != nullptr ? c.leftWidget : "");
    if (right != nullptr && c.rightAsset != nullptr) {
      EXPECT_EQ(right->GetMetagameCard(), Card(c.rightAsset));
    }
    if (left != nullptr && c.leftAsset != nullptr) {
      EXPECT_EQ(left->GetMetagameCard(), Card(c.leftAsset));
    }
  }
}

TEST_F(RoadPrizeSlotTests, ChoiceClaimHandsBothCardsAndTheRewardIdAndIsClaimedByTheCallback) {
  const auto reward = Reward("choice-1");
  Show(Kind::CardChoice, &reward);
  ASSERT_EQ(slot->GetState(), State::ReadyToClaim);
  slot->claimPrizeButton->onClick.Invoke();
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0].right, Card("towers/archer"));
  EXPECT_EQ(choices[0].left, Card("powers/fireball"));
  EXPECT_EQ(choices[0].id, "choice-1");
  EXPECT_TRUE(selected.empty());
  EXPECT_FALSE(slot->claimPrizeButton->Owner()->ActiveSelf());
  // Claimed once the pop-up has the pick.
  EXPECT_EQ(slot->GetState(), State::ReadyToClaim);
  ASSERT_TRUE(choiceDone);
  choiceDone();
  EXPECT_EQ(slot->GetState(), State::Claimed);
  EXPECT_TRUE(slot->trophyClaimedImage->ActiveSelf());
}

TEST_F(RoadPrizeSlotTests, OtherKindsRaiseTheRewardAndAreClaimedAtOnce) {
  for (Kind kind : {Kind::SoftCoin, Kind::HardCoin, Kind::CardReward, Kind::ChestsRewards}) {
    selected.clear();
    const auto reward = Reward("r-" + std::to_string(static_cast<int>(kind)));
    Show(kind, &reward);
    ASSERT_EQ(slot->GetState(), State::ReadyToClaim) << static_cast<int>(kind);
    slot->claimPrizeButton->onClick.Invoke();
    EXPECT_EQ(selected, std::vector<std::string>{reward._id.value()}) << static_cast<int>(kind);
    EXPECT_EQ(slot->GetState(), State::Claimed) << static_cast<int>(kind);
    EXPECT_FALSE(slot->chestPrize->IsFirst());
    EXPECT_FALSE(slot->chestPrize->GetButtonClaim()->interactable);
  }
  EXPECT_TRUE(choices.empty());
}

TEST_F(RoadPrizeSlotTests, AClaimWithoutARewardRaisesNothing) {
  for (Kind kind : {Kind::CardChoice, Kind::SoftCoin}) {
    enginetest::LogCapture log;
    Show(kind, nullptr);
    const State before = slot->GetState();
    slot->OnClaimPrizePressed();
    EXPECT_EQ(log.Count(engine::LogType::Log, "Current reward is null"), 1) << static_cast<int>(kind);
    EXPECT_EQ(slot->GetState(), before);
  }
  EXPECT_TRUE(selected.empty());
  EXPECT_TRUE(choices.empty());
}

TEST_F(RoadPrizeSlotTests, AClaimedRewardShowsClaimedAndAnUnreachedOneCannotBeClaimed) {
  auto reward = Reward("claimed-before");
  Show(Kind::SoftCoin, &reward);
  EXPECT_EQ(slot->GetState(), State::Claimed);
  EXPECT_FALSE(slot->claimPrizeButton->Owner()->ActiveSelf());
  reward._id = "later";
  slot->_type = Kind::SoftCoin;
  slot->Refresh({}, &reward, 9, 5);
  EXPECT_EQ(slot->GetState(), State::NotInteractable);
  EXPECT_FALSE(slot->claimPrizeButton->Owner()->ActiveSelf());
}

TEST_F(RoadPrizeSlotTests, ARefreshWhitensTheShownCardsAndAmounts) {
  const engine::Color red{1, 0, 0, 1};
  const auto reward = Reward("r1");
  Show(Kind::CardChoice, &reward);
  slot->GetRightCard()->Icon->color = red;
  slot->GetLeftCard()->frame->color = red;
  Show(Kind::CardChoice, &reward);
  EXPECT_FLOAT_EQ(slot->GetRightCard()->Icon->color.g, 1);
  EXPECT_FLOAT_EQ(slot->GetLeftCard()->frame->color.g, 1);
}

TEST_F(RoadPrizeSlotTests, AChestPrizeShowsAgainAfterTheRoadOpens) {
  const auto reward = Reward("r1");
  Show(Kind::ChestsRewards, &reward);
  slot->OnOpen();
  engine::VectorAnimationPlayer* clip = slot->chestPrize->GetSwfClip();
  ASSERT_NE(clip, nullptr);
  EXPECT_FLOAT_EQ(clip->tint.a, 0);
  Steps(12, 0.05);
  EXPECT_FLOAT_EQ(clip->tint.a, 1);
  // Other kinds leave the (hidden) chest alone.
  Show(Kind::SoftCoin, &reward);
  slot->OnOpen();
  EXPECT_FALSE(slot->chestPrize->Owner()->ActiveSelf());
}

}  // namespace

/*
 * Tests the trophy road's prize slots and the pop-up that presents a received prize. A slot takes
 * a road step in Refresh, compares it with the cached trophies and claimed list, and announces a
 * press through MetagameEvents. The pop-up opens with one reward or two cards, sends a claim
 * through replaceable callbacks and applies the outcome once the returned future is resolved. The
 * data cache, the event hub and those callbacks are shared between tests, so each fixture fills
 * them in SetUp and undoes its changes in TearDown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/UserRecords.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/PrizeReceivedView.h"
#include "client/metagame/TrophyRoadPrizeSlot.h"
#include "client/metagame/UIChestManager.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/client/metagame/CardTestData.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::MetagameCard;
using client::MetagameCardsDataProvider;
using client::metagame::CardChoiceCard;
using client::metagame::CardView;
using client::metagame::EChestSource;
using client::metagame::MetagameEvents;
using client::metagame::PrizeReceivedView;
using client::metagame::TrophyRoadPrizeSlot;
using client::metagame::TrophyRoadSlotPrizeCardChoice;
using client::metagame::TrophyRoadSlotPrizeCurrency;
using client::metagame::UIChestManager;
using Rarity = MetagameCard::CardRarity;
using State = TrophyRoadPrizeSlot::State;
using Type = TrophyRoadPrizeSlot::SlotPrizeType;

constexpr double Frame = 0.05;

// Two different ids: id names this reward and is what a claim sends back, while reference names
// the card it gives.
backend::CardsRewards CardReward(const std::string& id, const std::string& reference, std::int32_t amount = 2, std::int32_t level = 0) {
  backend::CardsRewards reward;
  reward._Id = id;
  reward.ReferenceCardId = reference;
  reward.Amount = amount;
  reward.Level = level;
  return reward;
}

// Fills every amount whatever the type, each with a different value, so a view that reads the
// wrong field shows a recognisable number: 100, 7, 3 or 2.
backend::TrophyRoadRewardData Reward(const std::string& id, const std::string& type) {
  backend::TrophyRoadRewardData reward;
  reward._id = id;
  reward.Type = type;
  reward.SoftCoin = 100;
  reward.HardCoin = 7;
  reward.SummonScroll = 3;
  reward.EventTicket = 2;
  reward.ChestType = "Gold";
  reward.ChestRewardsId = "chest-def";
  return reward;
}

backend::TrophyRoadData RoadStep(std::int32_t requirement, std::vector<backend::TrophyRoadRewardData> rewards) {
  backend::TrophyRoadData step;
  // The details are optional, so they get a value before the requirement is written through the
  // arrow.
  step.trophyRoad = backend::TrophyRoadDetailsData{};
  step.trophyRoad->TrophyRequirement = requirement;
  step.Rewards = std::move(rewards);
  return step;
}

// The road's cards (a hero, a tower and a power), the player's trophies and claimed rewards.
class TrophyPrizeFixture : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
    // Clearing comes before the cards, the trophies and the claimed list are put in; done later it
    // would throw them away.
    backend::DataManagerBase::Cache().RemoveAll();
    cardtest::InstallThreeCards(3);
    SetTrophies(100);
    // An empty list means "nothing claimed". It is not the same as no list at all, which the slot
    // logs and treats differently.
    SetClaimed(std::vector<std::string>{});
  }
  void TearDown() override {
    // The catalogue is reached through a static reference, so it is reset here to keep this test's
    // cards out of the next one.
    MetagameCardsDataProvider::AuthoredCatalogue() = nullptr;
    backend::DataManagerBase::Cache().RemoveAll();
  }

  // Replaces the whole user record. A slot that is already showing a step is refreshed again by
  // the tests before they expect the new count to matter.
  static void SetTrophies(std::int32_t trophies) {
    backend::UserData user;
    user.trophies = trophies;
    backend::DataManagerBase::SetUserData(user, std::nullopt);
  }
  // Passing nullopt stores a record whose claimed list is missing; an empty vector stores a list
  // with no ids in it.
  static void SetClaimed(std::optional<std::vector<std::string>> claimed) {
    auto actions = std::make_shared<backend::UserActionsData>();
    actions->trophyRoadRewardsClaimed = std::move(claimed);
    backend::SettingsDataManager::Instance()->SetUserActions(actions);
  }
  // Returns the shared card itself, not a copy, so a change made through it is seen by every slot
  // and view that shows the card. The asset must be one of the three installed cards, as the
  // result is dereferenced unchecked.
  static MetagameCard& Card(const std::string& asset) {
    return *MetagameCardsDataProvider::Instance()->GetMetagameCard(sim::authoring::AssetIdOfName(asset));
  }

  // A slot with its claim button, claimed mark, one image of its own and every prize template.
  TrophyRoadPrizeSlot* MakeSlot() {
    engine::SceneObject* root = engine.CreateObject("Slot");
    auto* slot = root->AddComponent<TrophyRoadPrizeSlot>();
    slot->claimPrizeButton = root->CreateChild("Claim")->AddComponent<engine::Button>();
    slot->trophyClaimedImage = root->CreateChild("Claimed");
    slot->_imagesInSlot = {root->CreateChild("Frame")->AddComponent<engine::Image>()};
    slot->prizeContainer = root->CreateChild("Prizes");
    engine::SceneObject* templates = root->CreateChild("Templates");
    // With an inactive parent no template is active in the hierarchy, so only what the slot puts
    // in its prize container can show.
    templates->SetActive(false);
    // Goes over the addresses of the four currency fields, so each gets a template of its own. The
    // icon in each one lets a test check that the tint reaches the prize as well as the slot's
    // frame.
    for (auto* field : {&slot->goldTemplate, &slot->gemsTemplate, &slot->ticketsTemplate, &slot->summonScrollsTemplate}) {
      engine::SceneObject* t = templates->CreateChild("Currency");
      auto* view = t->AddComponent<TrophyRoadSlotPrizeCurrency>();
      view->imagesInSlot = {t->CreateChild("Icon")->AddComponent<engine::Image>()};
      *field = t;
    }
    engine::SceneObject* choice = templates->CreateChild("Choice");
    auto* choiceView = choice->AddComponent<TrophyRoadSlotPrizeCardChoice>();
    // One front and one back view for each kind of card, so the slot can pick a pair for any two
    // of hero, tower and power.
    choiceView->heroCardViewFront = choice->CreateChild("HeroFront")->AddComponent<CardView>();
    choiceView->towerCardViewFront = choice->CreateChild("TowerFront")->AddComponent<CardView>();
    choiceView->powerCardViewFront = choice->CreateChild("PowerFront")->AddComponent<CardView>();
    choiceView->heroCardViewBack = choice->CreateChild("HeroBack")->AddComponent<CardView>();
    choiceView->towerCardViewBack = choice->CreateChild("TowerBack")->AddComponent<CardView>();
    choiceView->powerCardViewBack = choice->CreateChild("PowerBack")->AddComponent<CardView>();
    slot->cardChoiceTemplate = choice;
    // Comes last, when the button, the container and all templates are in place for it to use.
    slot->Initialize();
    return slot;
  }
};

class TrophyPrizeSlotTests : public TrophyPrizeFixture {
 protected:
  void SetUp() override {
    TrophyPrizeFixture::SetUp();
    auto* hub = MetagameEvents::Instance();
    // Registered with this as the owner, which is the part that lets TearDown find the handler
    // again.
    hub->EventTrophySlotSelected.Connect({this, {}, [this](const backend::TrophyRoadRewardData& r) { selected.push_back(r._id.value_or("")); }});
    hub->EventTrophyCardChoiceSlotSelected.Connect(
        {this, {}, [this](MetagameCard* left, MetagameCard* right, const std::string& id, const std::function<void()>& callback) {
           choiceLeft = left;
           choiceRight = right;
           choiceId = id;
           choiceCallback = callback;
         }});
  }
  void TearDown() override {
    auto* hub = MetagameEvents::Instance();
    // The handlers capture the fixture, so they must be gone before it is destroyed. The empty
    // lambda only completes the argument: it differs from the one connected, so the match rests on
    // the owner.
    hub->EventTrophySlotSelected.Disconnect({this, {}, [](const backend::TrophyRoadRewardData&) {}});
    hub->EventTrophyCardChoiceSlotSelected.Disconnect(
        {this, {}, [](MetagameCard*, MetagameCard*, const std::string&, const std::function<void()>&) {}});
    TrophyPrizeFixture::TearDown();
  }

  std::vector<std::string> selected;
  MetagameCard* choiceLeft = nullptr;
  MetagameCard* choiceRight = nullptr;
  std::string choiceId;
  std::function<void()> choiceCallback;
};

TEST_F(TrophyPrizeSlotTests, ClaimStateFollowsTrophiesAndTheClaimedList) {
  struct Case {
    const char* name;
    std::int32_t trophies;
    std::optional<std::vector<std::string>> claimed;
    State expected;
  };
  // A count equal to the requirement is enough, as 50 of 50 is ready and 49 is not. The claimed
  // list outranks the count: "r1" is Claimed with only 10 trophies. An id of another reward has no
  // effect.
  const Case cases[] = {
      {"equal to the requirement", 50, std::vector<std::string>{}, State::ReadyToClaim},
      {"claimed below the requirement", 10, std::vector<std::string>{"r1"}, State::Claimed},
      {"below and not claimed", 49, std::vector<std::string>{"other"}, State::NotInteractable},
      {"above and claimed", 80, std::vector<std::string>{"r1"}, State::Claimed},
      {"no claimed list, enough trophies", 80, std::nullopt, State::ReadyToClaim},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTrophies(c.trophies);
    SetClaimed(c.claimed);
    enginetest::LogCapture log;
    // A new slot for each case, because a slot keeps its claimed flag when the list is missing.
    // Reused, the last case would inherit Claimed from the one before it and never show
    // ReadyToClaim.
    TrophyRoadPrizeSlot* slot = MakeSlot();
    auto step = RoadStep(50, {Reward("r1", "SoftCoin")});
    slot->Refresh(step);
    EXPECT_EQ(slot->GetState(), c.expected);
    // The button and the mark never show together, and a slot that is NotInteractable shows
    // neither.
    EXPECT_EQ(slot->claimPrizeButton->Owner()->ActiveSelf(), c.expected == State::ReadyToClaim);
    EXPECT_EQ(slot->trophyClaimedImage->ActiveSelf(), c.expected == State::Claimed);
    EXPECT_EQ(log.Count(engine::LogType::Log, "userActions.trophyRoadRewardsClaimed = NULL"), c.claimed ? 0 : 1);
  }
}

TEST_F(TrophyPrizeSlotTests, MissingClaimedListKeepsThePreviousClaimedFlag) {
  TrophyRoadPrizeSlot* slot = MakeSlot();
  SetClaimed(std::vector<std::string>{"r1"});
  auto step = RoadStep(50, {Reward("r1", "SoftCoin")});
  slot->Refresh(step);
  ASSERT_EQ(slot->GetState(), State::Claimed);
  // A null record this time, rather than a record without a list; the slot must cope with both.
  backend::SettingsDataManager::Instance()->SetUserActions(std::shared_ptr<backend::UserActionsData>());
  slot->Refresh(step);
  EXPECT_EQ(slot->GetState(), State::Claimed);
}

TEST_F(TrophyPrizeSlotTests, OnlyAStepsFirstRewardIsShownAndClaimed) {
  TrophyRoadPrizeSlot* slot = MakeSlot();
  auto step = RoadStep(50, {Reward("first", "HardCoin"), Reward("second", "SoftCoin")});
  slot->Refresh(step);
  EXPECT_EQ(slot->GetSlotType(), Type::HardCoin);
  // Pressed through the button's own event, so this also checks that Initialize connected it.
  slot->claimPrizeButton->onClick.Invoke();
  EXPECT_EQ(selected, std::vector<std::string>{"first"});
  EXPECT_EQ(slot->GetState(), State::Claimed);
  // A step without rewards leaves the slot as it was.
  auto empty = RoadStep(10, {});
  slot->Refresh(empty);
  // Still the 50 of the earlier step and not the 10 of the empty one.
  EXPECT_EQ(slot->GetRequiredTrophies(), 50);
}

TEST_F(TrophyPrizeSlotTests, PrizeViewByType) {
  struct Case {
    const char* type;
    Type expected;
    bool hasView;
  };
  // Both spellings of the scroll type lead to the same prize. A name that matches nothing, such as
  // "Gold Coins", falls back to StarReward, and that type has no view.
  const Case cases[] = {{"SoftCoin", Type::SoftCoin, true},       {"HardCoin", Type::HardCoin, true},
                        {"SummonScroll", Type::SummonScrolls, true}, {"SummonScrolls", Type::SummonScrolls, true},
                        {"EventTicket", Type::EventTicket, true},  {"StarReward", Type::StarReward, false},
                        {"Gold Coins", Type::StarReward, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    enginetest::LogCapture log;
    TrophyRoadPrizeSlot* slot = MakeSlot();
    auto step = RoadStep(50, {Reward("r", c.type)});
    slot->Refresh(step);
    EXPECT_EQ(slot->GetSlotType(), c.expected);
    EXPECT_EQ(slot->GetPrizeView() != nullptr, c.hasView);
    if (c.hasView) {
      EXPECT_EQ(slot->GetPrizeView()->Owner()->Name(), TrophyRoadPrizeSlot::SlotPrizeObjectName);
    }
    // A real "StarReward" is logged just like an unknown name, since the message goes with the
    // missing view.
    EXPECT_EQ(log.Count(engine::LogType::Log, "Prize type not found"), c.hasView ? 0 : 1);
    // A prize without a view keeps its state and claim button.
    EXPECT_EQ(slot->GetState(), State::ReadyToClaim);
  }
}

TEST_F(TrophyPrizeSlotTests, SummonScrollTypeIsRewrittenInTheCachedRecord) {
  TrophyRoadPrizeSlot* slot = MakeSlot();
  auto step = RoadStep(50, {Reward("r", "SummonScroll")});
  slot->Refresh(step);
  // Refresh takes the step by reference and writes the plural form back into it. A second Refresh
  // then reads "SummonScrolls", which is accepted as well.
  EXPECT_EQ((*step.Rewards)[0].Type, "SummonScrolls");
}

TEST_F(TrophyPrizeSlotTests, SlotWithoutEnoughTrophiesIsDrawnDarker) {
  SetTrophies(10);
  TrophyRoadPrizeSlot* slot = MakeSlot();
  // Has to be set before Refresh, which is where the 10 trophies are compared with the 50 required
  // and the images are coloured.
  slot->_slotDarkerColor = {0.25f, 0.25f, 0.25f, 1};
  auto step = RoadStep(50, {Reward("r", "SummonScroll")});
  slot->Refresh(step);
  EXPECT_FLOAT_EQ(slot->_imagesInSlot[0]->color.r, 0.25f);
  // The cast gives null for any other kind of prize view, so the assertion below also checks the
  // type.
  auto* view = dynamic_cast<TrophyRoadSlotPrizeCurrency*>(slot->GetPrizeView());
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->imagesInSlot.size(), 1u);
  ASSERT_NE(view->imagesInSlot[0].Get(), nullptr);
  EXPECT_FLOAT_EQ(view->imagesInSlot[0]->color.r, 0.25f);
}

TEST_F(TrophyPrizeSlotTests, ClaimPressOnlyCountsWhileReady) {
  SetTrophies(10);
  TrophyRoadPrizeSlot* slot = MakeSlot();
  auto step = RoadStep(50, {Reward("r", "SoftCoin")});
  slot->Refresh(step);
  // Called directly because the claim button is hidden in this state; the slot itself has to
  // refuse the press.
  slot->OnClaimPrizePressed();
  EXPECT_TRUE(selected.empty());
  EXPECT_EQ(slot->GetState(), State::NotInteractable);

  SetTrophies(50);
  slot->Refresh(step);
  slot->OnClaimPrizePressed();
  // The first press already turned the slot to Claimed, so this one must not announce the reward a
  // second time.
  slot->OnClaimPrizePressed();
  EXPECT_EQ(selected, std::vector<std::string>{"r"});
  EXPECT_TRUE(slot->IsClaimed());
}

TEST_F(TrophyPrizeSlotTests, CardChoiceHandsBothCardsToTheRoadAndTurnsClaimedOnItsCallback) {
  TrophyRoadPrizeSlot* slot = MakeSlot();
  auto reward = Reward("choice", "CardChoice");
  reward.Amount = 3;
  // The order of the options carries meaning: here option 0, the archer, ends up as the right card
  // and option 1, the knight, as the left.
  reward.CardChoiceOption = std::vector<backend::CardsRewards>{CardReward("opt-0", "card-archer"), CardReward("opt-1", "card-knight")};
  auto step = RoadStep(50, {reward});
  slot->Refresh(step);
  ASSERT_NE(slot->GetLeftCard(), nullptr);
  // Another slot showing the same card has stamped it since.
  Card("towers/archer")._cardsSave._cardRewardID = "elsewhere";
  slot->OnClaimPrizePressed();
  EXPECT_EQ(choiceId, "choice");
  EXPECT_EQ(choiceRight, &Card("towers/archer"));
  EXPECT_EQ(choiceLeft, &Card("heroes/knight"));
  // The press stamps both cards again, replacing "elsewhere" with this slot's option id. The stamp
  // lives on the shared card, so one written earlier during Refresh could not be relied on.
  EXPECT_EQ(Card("towers/archer")._cardsSave._cardRewardID, "opt-0");
  EXPECT_EQ(Card("heroes/knight")._cardsSave._cardRewardID, "opt-1");
  // A currency slot turns Claimed on the press, but a card choice waits, because the player has
  // yet to pick a card.
  EXPECT_EQ(slot->GetState(), State::ReadyToClaim);
  // Calling an empty std::function would throw, so the test stops here if the slot handed over no
  // callback.
  ASSERT_TRUE(choiceCallback);
  choiceCallback();
  EXPECT_EQ(slot->GetState(), State::Claimed);
}

TEST_F(TrophyPrizeSlotTests, SlotAppearsAtTheWindowTopEdge) {
  TrophyRoadPrizeSlot* slot = MakeSlot();
  auto step = RoadStep(500, {Reward("r", "SoftCoin")});
  slot->Refresh(step);
  // Just above the edge of 100 the slot stays hidden; at exactly 100 it appears, so the edge
  // itself counts as inside.
  slot->Owner()->SetPosition({0, 100.01f, 0});
  slot->CheckPosition(100);
  EXPECT_FALSE(slot->HasAppeared());
  EXPECT_EQ(slot->GetAnimatorState(), TrophyRoadPrizeSlot::AnimatorState::Hidden);
  slot->Owner()->SetPosition({0, 100, 0});
  slot->CheckPosition(100);
  EXPECT_TRUE(slot->HasAppeared());
  EXPECT_EQ(slot->GetAnimatorState(), TrophyRoadPrizeSlot::AnimatorState::Start);
  // Closing forgets the appearance, so the slot can play its entrance again the next time the road
  // is opened.
  slot->OnClose();
  EXPECT_FALSE(slot->HasAppeared());
}

// --- Prize pop-up ------------------------------------------------------------------------------

class RecordingOpeningView : public client::metagame::IChestOpeningView {
 public:
  void SetOpenButtonInteractable(bool) override {}
  void ShowChest(const std::string& type, EChestSource source) override { shown.emplace_back(type, source); }
  void OpenChest(const std::string&, EChestSource, const backend::RewardData&, bool) override {}
  void ShowChestOnlyRender(const backend::ChestData&, const backend::RewardData&) override {}
  [[nodiscard]] bool GetIsOpen() const override { return false; }
  std::vector<std::pair<std::string, EChestSource>> shown;
};

class PrizeReceivedViewTests : public TrophyPrizeFixture {
 protected:
  void SetUp() override {
    TrophyPrizeFixture::SetUp();
    // The claim callbacks are static, so the previous ones are kept here and put back in TearDown.
    saved = PrizeReceivedView::Calls();
    PrizeReceivedView::Calls() = {
        [this](const std::string& id, std::int32_t amount, const std::string& cardId) {
          // Joins the choice id, the amount and the card-reward id into one string, so a single
          // comparison checks all three, as in "choice/4/cr-knight".
          choiceClaims.push_back(id + "/" + std::to_string(amount) + "/" + cardId);
          return pending;
        },
        [this](const std::string& id, const backend::TrophyRoadRewardData&) {
          singleClaims.push_back(id);
          return pending;
        }};
    auto rewards = std::make_shared<backend::CardsRewardsData>();
    // The two rewards differ in amount and level, so a result shows which one was used: 4 cards at
    // level 1 for the knight, 2 at level 5 for the archer.
    rewards->cardsRewards = std::vector<backend::CardsRewards>{CardReward("cr-knight", "card-knight", 4, 1),
                                                               CardReward("cr-archer", "card-archer", 2, 5)};
    backend::CardsDataManager::Instance()->SetCardsRewardsData(rewards);
    auto* hub = MetagameEvents::Instance();
    hub->EventOnCurrencyReceived.Connect(
        {this, {}, [this](const std::string& name, std::int32_t amount, engine::SceneObject*) { currencies.push_back(name + "=" + std::to_string(amount)); }});
    hub->EventTrophyRoadCardChoicePrizeClaimed.Connect({this, {}, [this] { ++choiceClaimed; }});
  }
  void TearDown() override {
    auto* hub = MetagameEvents::Instance();
    hub->EventOnCurrencyReceived.Disconnect({this, {}, [](const std::string&, std::int32_t, engine::SceneObject*) {}});
    hub->EventTrophyRoadCardChoicePrizeClaimed.Disconnect({this, {}, [] {}});
    // Put back because the replaced callbacks capture this fixture and must not be called once it
    // is gone.
    PrizeReceivedView::Calls() = saved;
    TrophyPrizeFixture::TearDown();
  }

  CardChoiceCard* MakeCard(engine::SceneObject* parent, const char* name) {
    engine::SceneObject* object = parent->CreateChild(name);
    auto* card = object->AddComponent<CardChoiceCard>();
    card->_newReward = object->CreateChild("Reward")->AddComponent<client::metagame::UINewReward>();
    card->_selectButton = object->AddComponent<engine::Button>();
    return card;
  }
  // The choice "choice" of the knight (left) and the archer (right), by their card-reward ids.
  void OpenKnightOrArcher(PrizeReceivedView& view, const std::string& leftId, const std::string& rightId) {
    MetagameCard& knight = Card("heroes/knight");
    MetagameCard& archer = Card("towers/archer");
    // The stamps are how the pop-up links a card to its reward record. They are parameters so that
    // a test can also give both cards the same one.
    knight._cardsSave._cardRewardID = leftId;
    archer._cardsSave._cardRewardID = rightId;
    view.OpenCardChoice(&knight, &archer, "choice");
  }
  PrizeReceivedView* MakeView() {
    engine::SceneObject* root = engine.CreateObject("Prize");
    root->SetActive(false);
    auto* view = root->AddComponent<PrizeReceivedView>();
    // With no opening or closing time, one Step is enough for the pop-up to arrive or leave.
    view->timeToOpen = 0;
    view->timeToClose = 0;
    view->_canvasGroup = root->AddComponent<engine::CanvasGroup>();
    // The button gets a parent of its own because that parent, not the button, is what the pop-up
    // scales.
    view->_okButton = root->CreateChild("OkParent")->CreateChild("Ok")->AddComponent<engine::Button>();
    view->_leftCard = MakeCard(root, "Left");
    view->_rightCard = MakeCard(root, "Right");
    view->_singleCard = MakeCard(root, "Single");
    root->SetActive(true);
    return view;
  }
  // Answers the claim in flight with success. The view holds a copy of the same future, so setting
  // it here reaches the view.
  void Succeed() {
    backend::ClaimRewardResult ok;
    ok.status = backend::ResultType::Success;
    web::Future<backend::ClaimRewardResult> done = pending;
    // Replaced before the answer is delivered, so a claim started while the answer is handled, or
    // at any time later, gets a fresh future and not one that is already resolved.
    pending = {};
    done.Set(ok);
  }

  PrizeReceivedView::Backend saved;
  web::Future<backend::ClaimRewardResult> pending;
  std::vector<std::string> choiceClaims, singleClaims, currencies;
  int choiceClaimed = 0;
};

TEST_F(PrizeReceivedViewTests, ChestRewardGoesToTheChestServiceWithoutAPopUp) {
  auto savedLocator = UIChestManager::Locator();
  auto savedOpen = UIChestManager::Calls();
  std::vector<std::string> opened;
  // Records the source as a number together with the id, and returns a future that this test never
  // resolves.
  UIChestManager::Calls().open = [&](EChestSource source, const std::string& id, const backend::PurchaseConfirmationData*) {
    opened.push_back(std::to_string(static_cast<int>(source)) + "/" + id);
    return web::Future<backend::OpenChestResult>();
  };
  UIChestManager manager;
  RecordingOpeningView opening;
  manager.Initialize(&opening);
  // The lambda refers to the local manager, so it is valid only within this test.
  UIChestManager::Locator() = [&] { return &manager; };
  PrizeReceivedView* view = MakeView();
  view->OpenCardChoice(Reward("chest-reward", "ChestsRewards"));
  EXPECT_FALSE(view->IsVisible());
  // The id sent is the reward's own "chest-reward", not the "chest-def" that names the chest's
  // contents.
  EXPECT_EQ(opened, std::vector<std::string>{std::to_string(static_cast<int>(EChestSource::TrophyRoad)) + "/chest-reward"});
  ASSERT_EQ(opening.shown.size(), 1u);
  EXPECT_EQ(opening.shown[0].first, "Gold");
  // The chest service does the claiming, so the pop-up must not send a claim of its own for the
  // same reward.
  EXPECT_TRUE(singleClaims.empty());
  UIChestManager::Locator() = savedLocator;
  UIChestManager::Calls() = savedOpen;
}

TEST_F(PrizeReceivedViewTests, CurrencyRewardsOpenAndReportTheirAmountsOnClose) {
  struct Case {
    const char* type;
    const char* shownHash;
  };
  for (const Case& c : {Case{"StarReward", "EnterSingleChoice"}, Case{"HardCoin", "EnterSingleChoice"}}) {
    SCOPED_TRACE(c.type);
    // Both cases share the fixture's record, so the amounts reported by the first are dropped
    // before the second.
    currencies.clear();
    PrizeReceivedView* view = MakeView();
    view->OpenCardChoice(Reward("r", c.type));
    Step(Frame);
    EXPECT_TRUE(view->IsVisible());
    EXPECT_EQ(view->GetCurrentHash(), c.shownHash);
    // The claim goes out when the card is ready, not when the pop-up opens.
    view->OnCardReadyToBeClaimed();
    EXPECT_EQ(singleClaims.back(), "r");
    Succeed();
    view->ClosePopUp();
    Step(Frame);
    // All four currencies are reported in a fixed order whatever the type of the reward, with the
    // amounts that Reward() filled in.
    EXPECT_EQ(currencies, (std::vector<std::string>{"Gold=100", "Gems=7", "EventTickets=2", "SummonScrolls=3"}));
  }
}

TEST_F(PrizeReceivedViewTests, ShopGoldIsPresentedWithoutAClaimAndReportedOnClose) {
  int purchased = 0;
  MetagameEvents::Instance()->EventShopElementPurchased.Connect({this, {}, [&purchased] { ++purchased; }});
  PrizeReceivedView* view = MakeView();
  view->ConfigureSoftCoinReward(250, true);
  Step(Frame);
  EXPECT_TRUE(view->IsVisible());
  view->OnCardReadyToBeClaimed();
  // A whole second of frames, so that a claim sent late would be noticed too.
  Steps(20, Frame);
  EXPECT_TRUE(singleClaims.empty());
  view->ClosePopUp();
  // Currencies that were not bought are still reported, with an amount of 0.
  EXPECT_EQ(currencies, (std::vector<std::string>{"Gold=250", "Gems=0", "EventTickets=0", "SummonScrolls=0"}));
  EXPECT_EQ(purchased, 1);
  // The next trophy reward claims again.
  view->OpenCardChoice(Reward("gems", "HardCoin"));
  view->OnCardReadyToBeClaimed();
  EXPECT_EQ(singleClaims, std::vector<std::string>{"gems"});
  MetagameEvents::Instance()->EventShopElementPurchased.Disconnect({this, {}, [] {}});
}

TEST_F(PrizeReceivedViewTests, CardChoiceRewardHandedAsSingleShowsNothing) {
  enginetest::LogCapture log;
  PrizeReceivedView* view = MakeView();
  // This overload takes a single reward, while a card choice needs its two cards; the pop-up logs
  // the mix-up and stays closed.
  view->OpenCardChoice(Reward("r", "CardChoice"));
  EXPECT_FALSE(view->IsVisible());
  EXPECT_EQ(log.Count(engine::LogType::Log, "Shouldnt enter here"), 1);
}

TEST_F(PrizeReceivedViewTests, TwoQuickTapsSendOneClaim) {
  PrizeReceivedView* view = MakeView();
  OpenKnightOrArcher(*view, "cr-knight", "cr-archer");
  Step(Frame);
  // All three taps come before the claim is answered, so only the first may get through. The 4 in
  // the recorded claim is the amount in the knight's reward record.
  view->_leftCard->OnSelect();
  view->_rightCard->OnSelect();
  view->_leftCard->OnSelect();
  EXPECT_EQ(choiceClaims, std::vector<std::string>{"choice/4/cr-knight"});
  Succeed();
  // Success does not free the choice for another pick: the tap is ignored and the claimed event
  // stays at one.
  view->_rightCard->OnSelect();
  EXPECT_EQ(choiceClaims.size(), 1u);
  EXPECT_EQ(choiceClaimed, 1);
}

TEST_F(PrizeReceivedViewTests, EqualIdsPickTheRightCard) {
  PrizeReceivedView* view = MakeView();
  OpenKnightOrArcher(*view, "cr-archer", "cr-archer");
  // The pick is resolved by card-reward id and not by the side that was tapped. With the same id
  // on both cards the right one wins, even though the left was pressed.
  view->_leftCard->OnSelect();
  ASSERT_EQ(choiceClaims.size(), 1u);
  Succeed();
  EXPECT_EQ(view->GetSelectedCard(), view->_rightCard.Get());
}

TEST_F(PrizeReceivedViewTests, PickedNewCardBecomesOwnedAtItsStartLevel) {
  PrizeReceivedView* view = MakeView();
  MetagameCard& knight = Card("heroes/knight");
  MetagameCard& archer = Card("towers/archer");
  // A blank save makes the knight a card the player does not own, while the archer below gets an
  // owned id and level 6.
  knight._cardsSave = {};
  knight._cardsSave._cardRewardID = "cr-knight";
  // Set to true so that the false expected after the claim can only come from the claim itself.
  knight._cardsSave.Acknowledged = true;
  archer._cardsSave._id = "owned-archer";
  archer._cardsSave.Level = 6;
  archer._cardsSave._cardRewardID = "cr-archer";
  view->OpenCardChoice(&knight, &archer, "choice");
  view->_leftCard->OnSelect();
  Succeed();
  // The reward's level 1 is below the knight's start level 3.
  EXPECT_EQ(knight._cardsSave.Level, 3);
  // The new card takes the id of the reward that gave it.
  EXPECT_EQ(knight._cardsSave._id, "cr-knight");
  EXPECT_EQ(knight._cardsSave.referenceCardId, "card-knight");
  EXPECT_FALSE(knight._cardsSave.Acknowledged);

  // A second pop-up, so the claim already finished by the first has no bearing on this one.
  PrizeReceivedView* second = MakeView();
  second->OpenCardChoice(&knight, &archer, "choice-2");
  second->_rightCard->OnSelect();
  Succeed();
  // An owned card keeps its level and id: the reward's level 5 does not replace the 6.
  EXPECT_EQ(archer._cardsSave.Level, 6);
  EXPECT_EQ(archer._cardsSave._id, "owned-archer");
}

TEST_F(PrizeReceivedViewTests, AuthoredPopUpPresentsTheRightPickAndGrowsItsOkButton) {
  engine::PrefabLibrary prefabs;
  std::vector<std::pair<std::string, std::filesystem::path>> files;
  for (const char* name : {"NewReward", "PrizeReceivedView"}) {
    files.emplace_back(name, std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs" / (std::string(name) + ".prefab"));
  }
  prefabs.AddFiles(files);
  engine::SceneObject* root = engine.Instantiate(*prefabs.Find("PrizeReceivedView"));
  auto* view = root->GetComponent<PrizeReceivedView>();
  ASSERT_NE(view, nullptr);
  int added = 0;
  MetagameEvents::Instance()->EventMetagameElementAddedToUser.Connect({this, {}, [&added] { ++added; }});
  OpenKnightOrArcher(*view, "cr-knight", "cr-archer");
  Step(Frame);
  EXPECT_TRUE(view->IsVisible());
  EXPECT_TRUE(view->_leftCard->Owner()->ActiveSelf());
  EXPECT_TRUE(view->_rightCard->Owner()->ActiveSelf());
  // A choice uses the two side cards; the single card is for rewards that come alone.
  EXPECT_FALSE(view->_singleCard->Owner()->ActiveSelf());
  engine::SceneObject* okParent = view->_okButton->Owner()->Parent();
  // The OK button has no size until a card has been picked, so the pop-up cannot be confirmed
  // before that.
  EXPECT_FLOAT_EQ(okParent->localScale.x, 0);
  view->_rightCard->_selectButton->onClick.Invoke();
  // The 2 is the amount in the archer's record, which shows that the right card's reward was
  // looked up.
  EXPECT_EQ(choiceClaims, std::vector<std::string>{"choice/2/cr-archer"});
  Succeed();
  // The authored timings are kept here, unlike in MakeView, so 1.5 s of frames lets the animations
  // finish.
  Steps(30, Frame);
  EXPECT_FLOAT_EQ(okParent->localScale.x, 1);
  EXPECT_FLOAT_EQ(view->_titleText->Owner()->localScale.y, 0);
  EXPECT_EQ(added, 1);
  MetagameEvents::Instance()->EventMetagameElementAddedToUser.Disconnect({this, {}, [] {}});
}

TEST_F(TrophyPrizeSlotTests, AuthoredSlotShowsACardChoiceAndACurrencyInItsContainer) {
  engine::PrefabLibrary prefabs;
  std::vector<std::pair<std::string, std::filesystem::path>> files;
  for (const char* name : {"CardView", "ChestToClaim", "TrophyRoadPrizeSlot"}) {
    files.emplace_back(name, std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs" / (std::string(name) + ".prefab"));
  }
  prefabs.AddFiles(files);
  auto* slot = engine.Instantiate(*prefabs.Find("TrophyRoadPrizeSlot"))->GetComponent<TrophyRoadPrizeSlot>();
  ASSERT_NE(slot, nullptr);
  slot->Initialize();
  auto reward = Reward("choice", "CardChoice");
  reward.Amount = 3;
  // An archer and a fireball leave the hero views unused, so the slot has to choose its views by
  // the kind of each card.
  reward.CardChoiceOption = std::vector<backend::CardsRewards>{CardReward("opt-0", "card-archer"), CardReward("opt-1", "card-fireball")};
  auto step = RoadStep(50, {reward});
  slot->Refresh(step);
  ASSERT_NE(slot->GetPrizeView(), nullptr);
  EXPECT_EQ(slot->GetPrizeView()->Owner()->Parent(), slot->prizeContainer.Get());
  ASSERT_NE(slot->GetLeftCard(), nullptr);
  // The fireball is option 1 and so the left card; being a power, it is shown by the power's back
  // view.
  EXPECT_EQ(slot->GetLeftCard()->Owner()->Name(), "PowerBack");
  EXPECT_TRUE(slot->GetLeftCard()->Owner()->ActiveSelf());
  EXPECT_EQ(slot->requiredTrophiesText->GetText(), "50");
  EXPECT_TRUE(slot->claimPrizeButton->Owner()->ActiveSelf());
  slot->claimPrizeButton->onClick.Invoke();
  EXPECT_EQ(choiceId, "choice");

  // Applies to the slot made next; the first one is not refreshed again.
  SetTrophies(20);
  auto* gold = engine.Instantiate(*prefabs.Find("TrophyRoadPrizeSlot"))->GetComponent<TrophyRoadPrizeSlot>();
  gold->Initialize();
  auto goldStep = RoadStep(50, {Reward("gold", "SoftCoin")});
  gold->Refresh(goldStep);
  auto* view = dynamic_cast<TrophyRoadSlotPrizeCurrency*>(gold->GetPrizeView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->amountText->GetText(), "x 100");
  // The darker colour comes from the prefab here, so the test asks only that the icon is no longer
  // at full brightness.
  EXPECT_LT(view->imagesInSlot[0]->color.r, 1.0f);
  EXPECT_EQ(gold->GetState(), State::NotInteractable);
}

}  // namespace

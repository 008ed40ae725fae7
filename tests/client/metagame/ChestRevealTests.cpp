/*
 * Exercises the reveal of chest rewards through view components built mostly from their prefabs:
 * the widget for a single reward, the summary of the rewards, and the opening view that leads from
 * one to the other. SetUp fills the shared caches and the card catalogue, a test instantiates a
 * view, and time then moves in fixed frames, so waits are simulated. Rewards are recognised by
 * short identity strings, and hub events are recorded so that closing a chest can be checked.
 * TearDown clears the shared state again, since it outlives the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/metagame/AllNewRewardsView.h"
#include "client/metagame/ChestOpeningView.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/NewRewardView.h"
#include "client/metagame/UIChestManager.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Logger.h"
#include "tests/client/metagame/CardTestData.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::MetagameCard;
using client::MetagameCardsDataProvider;
using client::metagame::EChestSource;
using client::metagame::MetagameEvents;
using client::metagame::UIAllNewRewards;
using client::metagame::UIChestOpeningView;
using client::metagame::UINewReward;
using client::metagame::UiNewRewardSummonRift;
using cardtest::Entry;
using Rarity = MetagameCard::CardRarity;
using State = UIChestOpeningView::NewRewardState;

constexpr double Frame = 1.0 / 30.0;

// The record id is what turns up in a reveal's identity, as in "card:c-knight"; the reference
// doubles as the name.
backend::CardData Copies(const std::string& id, const std::string& reference, int amount) {
  backend::CardData record;
  record._id = id;
  record.referenceCardId = reference;
  record.name = reference;
  record.amount = amount;
  record.level = 1;
  return record;
}

// The three authored views from their prefabs; a common knight (hero), a rare archer (tower) and
// an epic fireball (spell) in the catalogue; 50 gems and 500 gold; admin gold per surplus copy of
// 5, 10, 20 and 40 by rarity.
class ChestRevealTests : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
    backend::DataManagerBase::Cache().RemoveAll();
    cardtest::InstallThreeCards();
    backend::UserData user;
    user.gems = 50;
    user.gold = 500;
    backend::DataManagerBase::SetUserData(user, std::nullopt);
    auto admin = std::make_shared<backend::AdminSettingsData>();
    // Cards at level 8 count as maxed from here on; the tests on surplus copies rely on this
    // number together with the rates below.
    admin->maxLevelOfCards = 8;
    admin->commonToGold = 5;
    admin->rareToGold = 10;
    admin->epicToGold = 20;
    admin->LegendaryToGold = 40;
    backend::SettingsDataManager::Instance()->SetAdminSettings(admin);
    // The player holds the knight already: 2 copies of 4 at level 1.
    backend::CardsDataManager::Instance()->SetCardsData(std::vector<backend::CardData>{Copies("k-owned", "card-knight", 2)});
    // Freezes the list of held cards with the knight alone in it. Reveals judge new cards against
    // this list, so a card given later with Own still counts as new.
    backend::CardsDataManager::Instance()->SetCachedLocalCardsList();
    // The catalogue card has a save of its own beside the card list, and the bars read their
    // starting copies from it.
    Own("heroes/knight", 1, 2, 4);

    std::vector<std::pair<std::string, std::filesystem::path>> files;
    for (const char* name : {"NewReward", "AllNewRewards", "ChestOpeningView"}) {
      files.emplace_back(name, std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs" / (std::string(name) + ".prefab"));
    }
    prefabs.AddFiles(files);

    auto* hub = MetagameEvents::Instance();
    // The fixture's address is the handler's target, which lets TearDown disconnect with handlers
    // whose bodies are empty.
    hub->EventOnCurrencyReceived.Connect({this, {}, [this](const std::string& name, std::int32_t amount, engine::SceneObject*) {
                                            currencies.emplace_back(name, amount);
                                          }});
    hub->EventTrophyPrizeViewClosed.Connect({this, {}, [this] { events.push_back("trophy"); }});
    hub->EventOpenChestViewClosed.Connect({this, {}, [this] { events.push_back("closed"); }});
  }
  void TearDown() override {
    auto* hub = MetagameEvents::Instance();
    hub->EventOnCurrencyReceived.Disconnect({this, {}, [](const std::string&, std::int32_t, engine::SceneObject*) {}});
    hub->EventTrophyPrizeViewClosed.Disconnect({this, {}, [] {}});
    hub->EventOpenChestViewClosed.Disconnect({this, {}, [] {}});
    MetagameCardsDataProvider::AuthoredCatalogue() = nullptr;
    backend::SaveGameManager::Reset();
    backend::DataManagerBase::Cache().RemoveAll();
  }

  static MetagameCard& Card(const std::string& asset) {
    return *MetagameCardsDataProvider::Instance()->GetMetagameCard(sim::authoring::AssetIdOfName(asset));
  }
  // Gives the player a card by writing to the catalogue card itself, and returns it for further
  // changes. Copies become the current experience and needed the count for the next level; the
  // level is narrowed to eight bits, so it must stay within 0 to 255.
  static MetagameCard& Own(const std::string& asset, int level, int copies, int needed) {
    MetagameCard& card = Card(asset);
    card.locked = false;
    card._cardsSave._id = "id-" + asset;
    card._cardsSave.Level = static_cast<std::uint8_t>(level);
    card._cardsSave.Experience = copies;
    card._cardsSave.requiredUpgradeExperience = needed;
    return card;
  }

  UIChestOpeningView* View() {
    engine::SceneObject* root = engine.Instantiate(*prefabs.Find("ChestOpeningView"));
    auto* view = root->GetComponent<UIChestOpeningView>();
    // A counter takes the place of the cycle animation, which lets a test check whether closing a
    // chest asked for it.
    view->animateNextChestsCycle = [this] { ++nextChestAnimations; };
    Step(Frame);
    return view;
  }
  UIAllNewRewards* Summary() {
    engine::SceneObject* root = engine.Instantiate(*prefabs.Find("AllNewRewards"));
    Step(Frame);
    return root->GetComponent<UIAllNewRewards>();
  }
  UINewReward* Reveal() {
    engine::SceneObject* root = engine.Instantiate(*prefabs.Find("NewReward"));
    Step(Frame);
    return root->GetComponent<UINewReward>();
  }
  // Steps at least as long as asked: 0.45 s takes 14 frames of a thirtieth, or about 0.47 s.
  // Expected states therefore need a margin of a frame or more around the view's own timings.
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += Frame) Step(Frame);
  }
  // Runs until the view waits for the tap after a reveal, at most a few seconds.
  void RunToNextReward(UIChestOpeningView& view) {
    // 150 frames are 5 s. Running out is not a failure here, so the caller has to check the state
    // afterwards.
    for (int i = 0; i < 150 && view.State() != State::NextReward; ++i) Step(Frame);
  }
  static std::string CounterText(UIChestOpeningView& view) { return view._counter->GetText(); }
  static std::vector<std::string> Identities(const UIAllNewRewards& summary) {
    std::vector<std::string> out;
    for (const UINewReward* w : summary.CurrentRewards()) out.push_back(w->Identity());
    return out;
  }
  // Asks for the whole hierarchy, so a button under a hidden parent counts as hidden even when its
  // own flag is on.
  static bool Shown(const engine::Button* button) { return button->Owner()->ActiveInHierarchy(); }

  engine::PrefabLibrary prefabs;
  std::vector<std::pair<std::string, std::int32_t>> currencies;
  std::vector<std::string> events;
  int nextChestAnimations = 0;
};

// Gems and gold kinds in the identities: "1:<amount>" gems, "3:<amount>" gold, "card:<id>" copies.
TEST_F(ChestRevealTests, TapsRevealGemsGoldThenCardsByRarityWithTheCounterCountingTheCardsLeft) {
  UIChestOpeningView* view = View();
  backend::RewardData record;
  record.gems = 10;
  record.gold = 100;
  // The rare archer stands first in the record but is revealed after the common knight, which
  // shows that the view sorts cards by rarity.
  record.cardRewards = std::vector<backend::CardData>{Copies("c-archer", "card-archer", 1), Copies("c-knight", "card-knight", 3)};
  view->OpenChest("Gold", EChestSource::Stars, record, false);
  EXPECT_TRUE(view->GetIsOpen());
  EXPECT_EQ(view->ChestArt(), "chest_gold");
  Run(0.2);
  ASSERT_EQ(view->State(), State::WaitingOpenChestAnimation);

  std::vector<std::string> shown, counters;
  view->ActionButton();
  for (int reward = 0; reward < 4; ++reward) {
    // Read right after the tap, when the reward has already been taken off. The two currencies
    // leave both cards to come, so the text goes 2, 2, then 1 for the knight and 0 for the archer.
    counters.push_back(CounterText(*view));
    RunToNextReward(*view);
    ASSERT_EQ(view->State(), State::NextReward) << "reward " << reward << " never completed its bar";
    EXPECT_FALSE(view->_newReward->IsOnHideAnimation()) << "reward " << reward << " was shown";
    shown.push_back(view->_newReward->Identity());
    view->ActionButton();
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"1:10", "3:100", "card:c-knight", "card:c-archer"}));
  EXPECT_EQ(counters, (std::vector<std::string>{"2", "2", "1", "0"}));
  EXPECT_EQ(view->State(), State::None) << "the tap after the last reward shows the summary";

  Run(2.5);
  EXPECT_EQ(Identities(*view->_allNewRewards.Get()), (std::vector<std::string>{"1:10", "3:100", "card:c-knight", "card:c-archer"}));
  EXPECT_TRUE(Shown(view->closeButton.Get()));
  EXPECT_FALSE(Shown(view->btnOpenInstantly.Get()));
  // The known knight shows its copies; the archer the player never had is new.
  const auto& widgets = view->_allNewRewards->CurrentRewards();
  // Positions 2 and 3 follow from the order checked above. A held card shows its count label; a
  // new one shows the other label instead.
  EXPECT_EQ(widgets[2]->amount->GetText(), "x3");
  EXPECT_TRUE(widgets[2]->amount->Owner()->ActiveSelf());
  EXPECT_TRUE(widgets[3]->amountNew->Owner()->ActiveSelf());
  EXPECT_FALSE(widgets[3]->amount->Owner()->ActiveSelf());
}

TEST_F(ChestRevealTests, ATapSkipsTheRevealAndASecondOneCompletesTheBar) {
  UIChestOpeningView* view = View();
  backend::RewardData record;
  record.cardRewards = std::vector<backend::CardData>{Copies("c-knight", "card-knight", 3)};
  view->OpenChest("Silver", EChestSource::Other, record, false);
  Run(0.2);
  view->ActionButton();
  Run(0.45);  // past the reveal frame, before the bar starts on its own
  ASSERT_EQ(view->State(), State::WaitingRewardAnimation);
  UINewReward* reveal = view->_newReward.Get();
  EXPECT_FALSE(reveal->IsBusy());

  view->ActionButton();
  EXPECT_EQ(view->State(), State::WaitingRewardFillBarAnimation);
  EXPECT_TRUE(reveal->IsBusy());
  Run(2);
  EXPECT_EQ(view->State(), State::WaitingRewardFillBarAnimation) << "a skipped reveal waits for the second tap";

  view->ActionButton();
  Run(0.2);
  EXPECT_EQ(view->State(), State::NextReward);
  // The current value may pass the needed one: 5 copies against 4 are kept as they are and not cut
  // off at the level's need.
  EXPECT_EQ(reveal->experienceBar->GetCurrentXp(), 5) << "2 owned + 3 received";
  EXPECT_EQ(reveal->CurrentXp(), 5);
  EXPECT_EQ(reveal->NeedXp(), 4);
}

TEST_F(ChestRevealTests, TheSameAmountOfAnotherCurrencyIsAnotherReward) {
  UIChestOpeningView* view = View();
  backend::RewardData record;
  // Equal amounts make the currency the one difference: a comparison by amount alone would take
  // the gold for the gems already shown and skip it.
  record.gems = 100;
  record.gold = 100;
  record.cardRewards = std::vector<backend::CardData>{};
  view->OpenChest("Magical", EChestSource::Other, record, false);
  Run(0.2);
  view->ActionButton();
  RunToNextReward(*view);
  EXPECT_EQ(view->_newReward->portrait->sprite, "reward_card_gems");
  view->ActionButton();
  RunToNextReward(*view);
  ASSERT_EQ(view->State(), State::NextReward);
  EXPECT_EQ(view->_newReward->portrait->sprite, "reward_card_gold") << "100 gold after 100 gems is shown";
  view->ActionButton();
  EXPECT_EQ(view->State(), State::None) << "an empty card list ends with the currencies";
  Run(2.5);
  EXPECT_EQ(Identities(*view->_allNewRewards.Get()), (std::vector<std::string>{"1:100", "3:100"}));
}

TEST_F(ChestRevealTests, CurrencyBarsStartFromTheBalanceBeforeTheReward) {
  UINewReward* reveal = Reveal();
  // The configuring method is stored with its expected numbers. The bar runs from the balance
  // without the reward to the balance with it, and does not start below 0. With 50 gems held, a
  // reward of 20 gives 30 to 50; one of 80 would start at -30 and starts at 0 instead.
  struct Case {
    const char* name;
    void (UINewReward::*configure)(std::int32_t);
    std::int32_t amount, from, to;
    Rarity rarity;
  };
  // 50 gems held already count the reward; the header shows no gold yet, so gold starts at 0.
  const Case cases[] = {{"gems", &UINewReward::ConfigureGem, 20, 30, 50, Rarity::EPIC},
                        {"gems above the balance", &UINewReward::ConfigureGem, 80, 0, 50, Rarity::EPIC},
                        {"scrolls", &UINewReward::ConfigureScroll, 4, 0, 4, Rarity::COMMON},
                        {"tickets", &UINewReward::ConfigureEventTickets, 3, 0, 3, Rarity::EPIC}};
  for (const Case& c : cases) {
    (reveal->*c.configure)(c.amount);
    EXPECT_EQ(reveal->experienceBar->GetCurrentXp(), c.from) << c.name;
    EXPECT_EQ(reveal->CurrentXp(), c.to) << c.name;
    EXPECT_EQ(reveal->NeedXp(), -1) << c.name;
    EXPECT_EQ(reveal->GetRarity(), c.rarity) << c.name;
    EXPECT_EQ(reveal->amount->GetText(), "x" + std::to_string(c.amount)) << c.name;
  }
  // The 500 gold in the user data do not enter: the target is the reward's own 70.
  reveal->ConfigureGold(70, false);
  EXPECT_EQ(reveal->CurrentXp(), 70);
  EXPECT_EQ(reveal->Identity(), "3:70");
}

TEST_F(ChestRevealTests, CardRevealsJudgeNewAgainstTheCardsHeldBeforeTheOpening) {
  UINewReward* reveal = Reveal();
  Own("towers/archer", 1, 1, 1);  // received during this opening: not in the local list yet
  struct Case {
    const char* name;
    const char* asset;
    const char* reference;
    bool forceNew;
    bool isNew;
    std::int32_t barFrom, target, need;
  };
  // Each reward has 3 copies. The held knight goes from 2 to 5; forced to be new, it starts at 0
  // and ends at 3, whatever is owned. The archer has 1 copy and goes to 4, and its stored need of
  // 1 is raised to 2.
  const Case cases[] = {
      {"held knight", "heroes/knight", "card-knight", false, false, 2, 5, 4},
      {"held knight shown as new", "heroes/knight", "card-knight", true, true, 0, 3, 4},
      {"archer not held before", "towers/archer", "card-archer", false, true, 1, 4, 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A fresh record id for each case, since configuring the same reward twice has no effect.
    reveal->Configure(Copies("rec-" + std::to_string(n++), c.reference, 3), Card(c.asset), c.forceNew);
    EXPECT_EQ(reveal->amountNew->Owner()->ActiveSelf(), c.isNew) << c.name;
    EXPECT_EQ(reveal->amount->Owner()->ActiveSelf(), !c.isNew) << c.name;
    EXPECT_EQ(reveal->experienceBar->GetCurrentXp(), c.barFrom) << c.name;
    EXPECT_EQ(reveal->CurrentXp(), c.target) << c.name;
    EXPECT_EQ(reveal->NeedXp(), c.need) << c.name << ": at least 2";
  }
  // These checks look at the last row of the table, the archer; a row added behind it would change
  // what they see.
  EXPECT_TRUE(reveal->towerBackground->Owner()->ActiveSelf()) << "a tower shows its rarity background";
  EXPECT_EQ(reveal->GetRarity(), Rarity::RARE);

  // The same record again changes nothing; another record of the same card does.
  reveal->ConfigureGem(5);
  const std::string before = reveal->Identity();
  reveal->ConfigureGem(5);
  EXPECT_EQ(reveal->Identity(), before);
}

TEST_F(ChestRevealTests, AMaxedCardsCopiesTurnIntoGoldAtTheAdminRate) {
  UINewReward* reveal = Reveal();
  MetagameCard& archer = Own("towers/archer", 8, 0, 0);
  reveal->Configure(Copies("rec-max", "card-archer", 3), archer, false);
  ASSERT_TRUE(reveal->ShouldPlayCardToGold());
  EXPECT_EQ(reveal->cardToGoldVFX->GoldToShow(), 30) << "3 copies at 10 gold each for a rare";
  // The widget starts as the card and turns into a gold reward when the effect ends: still playing
  // after 0.5 s, over by 2 s, with the identity then "3:30" for the 30 gold.
  reveal->Show(true, false);
  Run(0.5);
  EXPECT_TRUE(reveal->cardToGoldVFX->IsPlaying());
  Run(1.5);
  EXPECT_FALSE(reveal->cardToGoldVFX->IsPlaying());
  EXPECT_EQ(reveal->Identity(), "3:30");
  EXPECT_EQ(reveal->portrait->sprite, "reward_card_gold");

  // A card below the maximum stays a card.
  reveal->Configure(Copies("rec-low", "card-knight", 1), Card("heroes/knight"), false);
  EXPECT_FALSE(reveal->ShouldPlayCardToGold());
}

TEST_F(ChestRevealTests, TheSummonRevealAddsItsEffectForALegendaryCardOnly) {
  // Built by hand here, not from a prefab, so the references a prefab would carry are set one by
  // one before Initialize and the first frame.
  engine::SceneObject* root = engine.CreateObject("Summon");
  auto* animator = root->AddComponent<engine::Animator>();
  engine::SceneObject* fx = engine.CreateObject("Fx", root);
  auto* fxAnimator = fx->AddComponent<engine::Animator>();
  auto* fxParticles = fx->AddComponent<engine::ParticleSystem>();
  auto* summon = root->AddComponent<UiNewRewardSummonRift>();
  summon->animator = animator;
  summon->summonLegendaryFx = fxAnimator;
  summon->fxPS = fxParticles;
  summon->Initialize();
  Step(Frame);

  MetagameCard& fireball = Own("powers/fireball", 1, 0, 2);
  // The catalogue has the fireball as epic, so its rarity is raised here to reach the legendary
  // case.
  fireball._cardRarity = Rarity::LEGENDARY;
  summon->Configure(Copies("rec-fire", "card-fireball", 1), fireball, false);
  summon->Show(false, false);
  EXPECT_TRUE(fxAnimator->GetBool("Show"));
  EXPECT_TRUE(summon->WasOpenedInstantly()) << "a legendary summon counts as opened instantly";
  // The animator flag is set within Show, but the particles start some frames later, so they are
  // checked on both sides of a short run.
  EXPECT_FALSE(fxParticles->IsPlaying());
  Run(0.1);
  EXPECT_TRUE(fxParticles->IsPlaying());
  summon->Hide(false);
  EXPECT_FALSE(fxAnimator->GetBool("Show"));
  EXPECT_FALSE(fxParticles->IsPlaying());

  // The same widget is used again for a common card, which also checks that nothing of the
  // legendary reveal is left over.
  summon->Configure(Copies("rec-knight", "card-knight", 1), Card("heroes/knight"), false);
  summon->Show(false, false);
  Run(0.1);
  EXPECT_FALSE(fxAnimator->GetBool("Show"));
  EXPECT_FALSE(fxParticles->IsPlaying());
  EXPECT_FALSE(summon->WasOpenedInstantly());
}

TEST_F(ChestRevealTests, ACardChoicePrizeShowsTheRewardsCopiesOverTheNextLevel) {
  UINewReward* reveal = Reveal();
  auto rewards = std::make_shared<backend::CardsRewardsData>();
  backend::CardsRewards prize;
  prize._Id = "prize-knight";
  prize.Amount = 3;
  prize.Level = 1;
  rewards->cardsRewards = std::vector<backend::CardsRewards>{prize};
  backend::CardsDataManager::Instance()->SetCardsRewardsData(rewards);
  MetagameCard& knight = Card("heroes/knight");
  // Links the card to its prize by id; the amount of 3 is read from the matching entry in the
  // rewards data.
  knight._cardsSave._cardRewardID = "prize-knight";
  // Raising the level to 8 turns the copies into gold, while the 2 copies and the need of 4 from
  // SetUp stay and feed the bar.
  knight._cardsSave.Level = 8;

  int ended = 0;
  // The 7 is the gold per copy of this prize: 3 copies give 21, where the admin rate of 5 for a
  // common card would give 15.
  const auto done = reveal->ConfigureCardChoice(&knight, 7, [&ended] { ++ended; });
  ASSERT_TRUE(done.IsDone());
  EXPECT_FALSE(done.HasError());
  EXPECT_EQ(ended, 1);
  ASSERT_TRUE(reveal->GetCardReward().has_value());
  EXPECT_EQ(reveal->amount->GetText(), "x3");
  EXPECT_EQ(reveal->newCardText->GetText(), "") << "a held card is not new";
  EXPECT_EQ(reveal->CurrentXp(), 5) << "2 owned + 3";
  EXPECT_EQ(reveal->NeedXp(), 4);
  ASSERT_TRUE(reveal->ShouldPlayCardToGold()) << "a maxed card's copies become gold";
  EXPECT_EQ(reveal->cardToGoldVFX->GoldToShow(), 21) << "the prize's own gold per copy";
}

TEST_F(ChestRevealTests, ThePrefabsComeWiredWithClipSequencesLongEnoughForTheirRevealFrames) {
  UIChestOpeningView* view = View();
  for (const auto* ref : {&view->btnOpen, &view->btnOpenInstantly, &view->closeButton}) EXPECT_NE(ref->Get(), nullptr);
  ASSERT_NE(view->_newReward.Get(), nullptr);
  ASSERT_NE(view->_allNewRewards.Get(), nullptr);
  ASSERT_NE(view->chestClip.Get(), nullptr);
  EXPECT_NE(view->_newReward->experienceBar.Get(), nullptr);
  EXPECT_NE(view->_newReward->cardToGoldVFX.Get(), nullptr);
  EXPECT_EQ(view->_newReward->cardToGoldVFX->rewardCard.Get(), view->_newReward.Get()) << "the copy points at its own widget";
  EXPECT_EQ(view->particles.explosionFirstTimeCommon->Owner()->Name(), "explosionFirstTimeCommon");
  ASSERT_EQ(view->_allNewRewards->fullPool.size(), 9u);
  for (const auto& w : view->_allNewRewards->fullPool) {
    ASSERT_NE(w.Get(), nullptr);
    EXPECT_NE(w.Get(), view->_newReward.Get());
    EXPECT_EQ(w->experienceBar->Owner()->Parent(), w->Owner());
  }
  const auto& sequences = view->chestClip->sequences;
  // Pairs each clip with its reveal frame. The stored length must be greater than that frame plus
  // one: Run1_1 reveals at 10 and needs a length of at least 12.
  for (const auto& [name, frame] : {std::pair<const char*, int>{"Run1_1", 10}, {"Run2_1", 11}, {"Run3_1", 8}, {"Run4_1", 8}}) {
    ASSERT_TRUE(sequences.contains(name)) << name;
    EXPECT_GT(sequences[name].get<int>(), frame + 1) << name << " reaches its reveal frame";
  }
  for (const char* name : {"Start1_1", "Idle1_1", "Idle2_1"}) EXPECT_TRUE(sequences.contains(name)) << name;
}

// The opening service drives the view itself: an opened chest's answer shows the chest and gives its
// rewards, and the service's button switch reaches the tap button.
TEST_F(ChestRevealTests, TheOpeningServiceShowsItsOpenedChestThroughTheView) {
  UIChestOpeningView* view = View();
  client::metagame::UIChestManager service;
  service.Initialize(view);
  // Switched off first, so that the check at the end proves that giving the rewards turns it on
  // again.
  service.GetChestOpeningView()->SetOpenButtonInteractable(false);
  EXPECT_FALSE(view->btnOpen->interactable);
  backend::OpenChestResult result;
  backend::RewardData rewards;
  rewards.gold = 100;
  backend::ChestData chest;
  chest.type = "Gold";
  rewards.chest = chest;
  result.rewardData = rewards;
  service.OpenChest(result, EChestSource::Stars);
  EXPECT_TRUE(view->GetIsOpen());
  EXPECT_EQ(view->Source(), EChestSource::Stars);
  Run(0.2);
  EXPECT_EQ(view->State(), State::WaitingOpenChestAnimation);
  EXPECT_TRUE(view->btnOpen->interactable) << "the view opens its tap button once the rewards are given";
}

TEST_F(ChestRevealTests, OpeningInstantlyWithoutACardListIsRefusedAndChangesNothing) {
  UIChestOpeningView* view = View();
  // The card list is left unset, which is not the same as empty: other tests open instantly with
  // an empty list, while an unset one stops the instant opening.
  backend::RewardData record;
  record.gold = 100;
  enginetest::LogCapture log;
  view->OpenChest("Gold", EChestSource::Other, record, true);
  Run(0.6);
  EXPECT_EQ(log.Count(engine::LogType::Error, "couldnt open instantly rewardData.cardRewards is null"), 1);
  EXPECT_TRUE(view->_allNewRewards->CurrentRewards().empty());
  EXPECT_EQ(view->State(), State::WaitingOpenChestAnimation);
  EXPECT_TRUE(view->GetHasCurrency());
}

TEST_F(ChestRevealTests, OpeningInstantlyShowsEveryRewardInRevealOrder) {
  UIChestOpeningView* view = View();
  backend::RewardData record;
  // Filled in another order than the one expected: gems, gold, tickets, then cards from common to
  // rare. Tickets have the kind 7 in their identity.
  record.gold = 100;
  record.eventTickets = 2;
  record.gems = 5;
  record.cardRewards = std::vector<backend::CardData>{Copies("c-archer", "card-archer", 1), Copies("c-knight", "card-knight", 3)};
  view->OpenChest("Gold", EChestSource::Other, record, true);
  Run(2);
  EXPECT_EQ(Identities(*view->_allNewRewards.Get()), (std::vector<std::string>{"1:5", "3:100", "7:2", "card:c-knight", "card:c-archer"}));
  EXPECT_TRUE(view->_allNewRewards->GetSkipped());
  for (const UINewReward* w : view->_allNewRewards->CurrentRewards()) EXPECT_TRUE(w->animator->GetBool("ShowIcon"));
  EXPECT_TRUE(Shown(view->closeButton.Get()));
}

TEST_F(ChestRevealTests, ARecordWithoutAnyRewardGoesStraightToTheSummary) {
  UIChestOpeningView* view = View();
  backend::RewardData record;
  // Set but empty, so the view has neither a currency nor a card to reveal and goes on to the
  // summary without a tap.
  record.cardRewards = std::vector<backend::CardData>{};
  view->OpenChest("Silver", EChestSource::Other, record, false);
  Run(2);
  EXPECT_TRUE(Shown(view->closeButton.Get()));
  EXPECT_FALSE(Shown(view->btnOpenInstantly.Get()));
  view->ActionButton();
  Run(0.5);
  EXPECT_TRUE(view->_allNewRewards->CurrentRewards().empty());
}

TEST_F(ChestRevealTests, ClosingReportsEveryCurrencyAndARenderOnlyChestKeepsThePreviousSource) {
  UIChestOpeningView* view = View();
  backend::RewardData record;
  record.gold = 40;
  record.cardRewards = std::vector<backend::CardData>{};
  view->OpenChest("Silver", EChestSource::Stars, record, true);
  Run(2);
  view->Hide();
  // Closing takes time: the events, the inactive content and the closed state are checked after
  // this run, not right after Hide.
  Run(1.5);
  EXPECT_FALSE(view->GetIsOpen());
  EXPECT_FALSE(view->IsClosing());
  // The four currencies are reported in this order, with 0 for those the chest did not hold.
  EXPECT_EQ(currencies, (std::vector<std::pair<std::string, std::int32_t>>{{"Gems", 0}, {"Gold", 40}, {"SummonScrolls", 0}, {"EventTickets", 0}}));
  EXPECT_EQ(nextChestAnimations, 1) << "a star chest moves the cycle on";
  EXPECT_EQ(events, (std::vector<std::string>{"closed"}));
  EXPECT_FALSE(view->_content->ActiveSelf());

  backend::ChestData chest;
  chest.type = "STADIUM_RANK_2";
  backend::RewardData prize;
  prize.gems = 3;
  prize.cardRewards = std::vector<backend::CardData>{};
  // This call passes no source, so the view still has Stars from the chest before, and closing
  // moves the cycle on a second time.
  view->ShowChestOnlyRender(chest, prize);
  EXPECT_EQ(view->ChestArt(), "chest_stadium_rank_2");
  Run(0.2);
  view->OpenInstantly();
  Run(2);
  view->Hide();
  Run(1.5);
  EXPECT_EQ(view->Source(), EChestSource::Stars);
  EXPECT_EQ(nextChestAnimations, 2);
}

TEST_F(ChestRevealTests, TrophyRoadChestsReportTheirPrizeViewClosing) {
  UIChestOpeningView* view = View();
  backend::RewardData record;
  record.gems = 1;
  record.cardRewards = std::vector<backend::CardData>{};
  view->OpenChest("Bravery", EChestSource::TrophyRoad, record, true);
  EXPECT_EQ(view->ChestArt(), "chest_bravery");
  Run(2);
  view->Hide();
  Run(1.5);
  // The prize event comes before the general closing event, and the cycle is not moved on for this
  // source.
  EXPECT_EQ(events, (std::vector<std::string>{"trophy", "closed"}));
  EXPECT_EQ(nextChestAnimations, 0);
}

TEST_F(ChestRevealTests, ASecondOpeningWhileShowingGivesTheRewardsWithoutShowingTheChestAgain) {
  UIChestOpeningView* view = View();
  backend::RewardData first;
  first.gold = 5;
  first.cardRewards = std::vector<backend::CardData>{};
  view->OpenChest("Gold", EChestSource::XpRoad, first, false);
  backend::RewardData second;
  second.gems = 7;
  second.cardRewards = std::vector<backend::CardData>{};
  // Comes while the first chest is still showing, with no frame in between. Art and source stay
  // with the first, while the rewards are those of the second.
  view->OpenChest("Magical", EChestSource::Stars, second, false);
  EXPECT_EQ(view->ChestArt(), "chest_gold");
  EXPECT_EQ(view->Source(), EChestSource::XpRoad);
  EXPECT_EQ(view->Reward().gems, 7);
}

TEST_F(ChestRevealTests, TheSummaryPagesByNineAndKeepsEveryRewardPastTheNextPage) {
  UIAllNewRewards* summary = Summary();
  for (const auto& w : summary->fullPool) EXPECT_TRUE(w->IsMuted()) << "summary widgets play no sound";
  // Ten rewards are one more than a page holds, so the tenth waits. Each amount is its own number,
  // so a lost or repeated reward would show in the sequence.
  for (int i = 1; i <= 10; ++i) summary->AddRewardGold(i);
  EXPECT_EQ(summary->CurrentRewards().size(), 9u);
  EXPECT_TRUE(summary->ThereAreMoreRewards());

  for (int i = 11; i <= 30; ++i) summary->AddRewardGold(i);
  EXPECT_EQ(summary->fullPool.size(), 30u) << "the pool grows past its authored widgets";
  summary->Show(0.4f, 0.1f, false);
  Run(2);
  std::vector<std::string> seen = Identities(*summary);
  // 30 rewards make pages of 9, 9, 9 and 3, so the loop turns three times; the first page was
  // collected before it.
  while (summary->ThereAreMoreRewards()) {
    summary->ShowNextPage();
    Run(2);
    for (const UINewReward* w : summary->CurrentRewards()) {
      EXPECT_TRUE(w->animator->GetBool("ShowIcon"));
      seen.push_back(w->Identity());
    }
  }
  std::vector<std::string> expected;
  for (int i = 1; i <= 30; ++i) expected.push_back("3:" + std::to_string(i));
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(summary->CurrentRewards().size(), 3u);
  for (const auto& w : summary->fullPool) EXPECT_TRUE(w->IsMuted()) << "copies are muted too";
}

TEST_F(ChestRevealTests, ShowingTwiceRestartsAndShowsEachWidgetInTurn) {
  UIAllNewRewards* summary = Summary();
  int done = 0;
  summary->OnShowAllRewards = [&done] { ++done; };
  summary->AddRewardGem(1);
  summary->AddRewardGold(2);
  summary->Show(0.4f, 0.1f, false);
  Run(0.2);
  // Cuts off the first routine 0.2 s into its 0.4 s delay. At the next check about 0.65 s have
  // passed since the first Show, so a routine left running would have shown the first icon by
  // then.
  summary->Show(0.4f, 0.1f, false);
  Run(0.45);
  const auto& page = summary->CurrentRewards();
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(page[0]->animator->GetBool("ShowIcon")) << "the first Show was stopped before its delay ended";
  Run(0.25);
  EXPECT_TRUE(page[0]->animator->GetBool("ShowIcon"));
  EXPECT_FALSE(page[1]->animator->GetBool("ShowIcon")) << "one after the other";
  Run(1);
  EXPECT_TRUE(page[1]->animator->GetBool("ShowIcon"));
  EXPECT_EQ(done, 1) << "the restarted routine reports once";
  EXPECT_EQ(summary->canvasGroup->alpha, 1.0f);

  // Gives the widgets back: the page empties and all nine are free again.
  summary->ResetAll(true);
  EXPECT_TRUE(summary->CurrentRewards().empty());
  EXPECT_EQ(summary->FreeCount(), 9u);
}

}  // namespace

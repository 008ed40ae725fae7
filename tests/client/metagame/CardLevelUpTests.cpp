/*
 * Plays the card level-up screen through its exchange with the backend, the tests themselves
 * giving the backend's answers. Screen builds the view from its prefab and records each requested
 * card id in requests, while Tapped supplies the widget whose card is shown. After
 * ShowLevelUpScreen a test calls OnLevelUpSuccess or OnLevelUpFailed and moves time on with Run.
 * The view reads the fixture's card and, through the card's pointer, its settings, so SetStats has
 * to run before the showing that should see it. Further cases check statistic order, row limits,
 * rarity art, analytics reports and the list of ready cards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/analytics/AnalyticsBridge.h"
#include "client/analytics/IAnalyticsService.h"
#include "client/backend/DataManager.h"
#include "client/backend/Results.h"
#include "client/backend/SaveGameManager.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/metagame/CardStatIcon.h"
#include "client/metagame/CardView.h"
#include "client/metagame/CardsLevelUpScreenView.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/NotEnoughCurrencyPopUp.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "simulation/units/ConfigurationSettings.h"
#include "tests/client/metagame/CardTestData.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using cardtest::Fp;
using cardtest::Int;
using cardtest::Text;

using client::MetagameCard;
using client::metagame::CardsLevelUpScreenView;
using client::metagame::CardView;
using client::metagame::MetagameEvents;
using client::metagame::NotEnoughCurrencyPopUp;
using client::metagame::StatInfoIcon;
using lockstep::FixedPoint;
using Type = sim::ConfigurationValueType;

// Seconds per engine step. The timed checks below leave margins of several steps, so a much
// coarser value could jump over the moments they look at.
constexpr double Frame = 0.05;
// The raw fixed-point form of 1, so statistics can be written exactly: One * 2 is the raw form of
// 2.
constexpr std::int64_t One = FixedPoint::One;

// Holds a different value for each of two levels, Magic then True, so when the ordering drops it
// the cause is the kind of statistic and not a lack of change.
sim::ConfigurationValue Damage() {
  sim::ConfigurationValue node;
  node.Key = "DAMAGE_TYPE";
  node.Type = Type::DamageType;
  node.DamageType.Values = {sim::EDamageType::Magic, sim::EDamageType::True};
  return node;
}

// Keeps order and duplicates, so one vector comparison checks both which statistics are listed and
// where they stand.
std::vector<std::string> Keys(const std::vector<CardsLevelUpScreenView::CustomStat>& stats) {
  std::vector<std::string> keys;
  for (const auto& s : stats) keys.push_back(s.value.Key);
  return keys;
}

// The screen as authored, a hero card at level 1 with 3 of 4 copies, and the level-up request
// held for the test to answer.
class CardLevelUpTests : public enginetest::EngineFixture {
 protected:
  // Both registrations have to come before Screen, because the registry can only build prefab
  // components it already knows. The cache and the catalogue are reached through static accessors
  // and outlive a single test, so they are set to a known state here.
  void SetUp() override {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
    backend::DataManagerBase::Cache().RemoveAll();
    // The catalogue is deliberately empty: the card under test is the fixture's own member and is
    // handed to the screen through a widget.
    client::MetagameCardsDataProvider::AuthoredCatalogue() = std::make_shared<const client::MetagameCardsData>(
        client::MetagameCardsData::FromJson({{"heroes", engine::Json::array()},
                                             {"powers", engine::Json::array()},
                                             {"towers", engine::Json::array()}}));
    card._cardType = MetagameCard::CardType::Hero;
    card._cardsSave._id = "copy-7";
    card._cardsSave.Level = 1;
    card._cardsSave.Experience = 3;
    // Three of four copies is one short, yet the tests expect ShowLevelUpScreen to send its
    // request all the same. The screen leaves the decision to the backend's answer.
    card._cardsSave.requiredUpgradeExperience = 4;
    card.cardSprite = "Knight";
    // The card points at the fixture's settings, so a later SetStats changes what this card shows
    // without touching the card again.
    card.metagameConfigurationSettings = &settings;
    // The entry for level n sits at index n - 1: at level 1 RANGE reads 2 and its next level reads
    // 3. COST holds 70 twice to provide an unchanged statistic, and UNIT_SPEED is there to be left
    // out.
    SetStats({Text("CARD_RANK", {"B", "B+"}), Int("COST", {70, 70}), Fp("RANGE", {One * 2, One * 3}),
              Fp("UNIT_SPEED", {One, One * 2}), Text("BUFF_PERCENTAGE", {"10%", "15%"})});
  }
  // Clears the same static state that SetUp and the screen touched, so nothing from this card
  // reaches the next test.
  void TearDown() override {
    client::MetagameCardsDataProvider::AuthoredCatalogue() = nullptr;
    backend::SaveGameManager::Reset();
    backend::DataManagerBase::Cache().RemoveAll();
  }

  // All statistics go into the dictionary of one statsPerLevel entry; the levels are the positions
  // inside each statistic's own value list. Each call replaces the earlier set completely.
  void SetStats(std::vector<sim::ConfigurationValue> stats) {
    sim::ConfigurationValue level;
    level.Dict.Values = std::move(stats);
    settings.statsPerLevel = {level};
  }

  // Builds the authored prefab in the active scene, so a test sees the real row count, effects and
  // animation clip. The request callback is put in place before Initialize, and from then on a
  // showing only adds an id to requests; nothing answers until the test does.
  CardsLevelUpScreenView* Screen() {
    std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs/CardLevelUpView.prefab");
    EXPECT_TRUE(file.good());
    const engine::Json document = engine::Json::parse(file);
    engine::SceneObject* root = engine::ComponentRegistry::Global().Build(document["root"], engine.Scenes().ActiveScene(), nullptr);
    auto* view = root->GetComponent<CardsLevelUpScreenView>();
    view->levelUpRequest = [this](const std::string& id) { requests.push_back(id); };
    view->Initialize();
    return view;
  }
  // The tapped widget of the card information view.
  CardView* Tapped() {
    // Each call makes a fresh widget around the same card. Its level is fixed at 1 whatever the
    // save says, which gives the screen the level to start from.
    auto* widget = engine.CreateObject("Tapped")->AddComponent<CardView>();
    widget->Configure(&card);
    widget->SetLevel(1);
    return widget;
  }
  // Steps until the added-up time reaches the given seconds, so a duration that is no multiple of
  // Frame is rounded up to a whole step.
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += Frame) Step(Frame);
  }
  // The button appears by scaling its parent, not by being activated: 0 means it is still withheld
  // and 1 that it is fully out.
  static float OkScale(const CardsLevelUpScreenView& view) { return view.GetConfirmButton()->Parent()->localScale.x; }
  // Only full opacity counts, so a row in the middle of a fade is reported as not shown. Whether
  // the row's object is active is a separate matter, which the tests check through ActiveSelf.
  static bool Shown(const StatInfoIcon* row) { return row->canvasGroup->alpha == 1.0f; }

  // Declared ahead of card so that it is destroyed after it; the card keeps a raw pointer to it.
  sim::MetagameConfigurationSettings settings;
  MetagameCard card;
  // Ids in the order they were requested; still empty after a showing that asks the backend for
  // nothing.
  std::vector<std::string> requests;
};

// At level 1 the changed group is RANGE 2 to 3, BUFF_PERCENTAGE 10% to 15% and UNIT_HP 100 to 120.
// DURATION differs only as text and DEBUFF_PERCENTAGE only by a space, so both count as unchanged
// beside COST. Inside each group the stored order is kept.
TEST_F(CardLevelUpTests, StatisticsGoRankFirstThenChangedThenUnchangedWithoutSpeedsOrDamageType) {
  SetStats({Int("COST", {70, 70}), Fp("UNIT_ATTACK_SPEED", {One, One * 2}), Fp("RANGE", {One * 2, One * 3}), Damage(),
            Text("DURATION", {"LONG", "LONGER"}), Text("CARD_RANK", {"B", "B+"}), Fp("UNIT_SPEED", {One, One * 2}),
            Text("BUFF_PERCENTAGE", {"10%", "15%"}), Text("DEBUFF_PERCENTAGE", {"5%", "5 %"}), Int("UNIT_HP", {100, 120})});
  const auto stats = CardsLevelUpScreenView::OrderedStats(card);
  EXPECT_EQ(Keys(stats), (std::vector<std::string>{"CARD_RANK", "RANGE", "BUFF_PERCENTAGE", "UNIT_HP", "COST", "DURATION",
                                                   "DEBUFF_PERCENTAGE"}));
  // The rank carries false although B becomes B+: it leads the list by its key, not through this
  // flag.
  const std::vector<bool> changed{false, true, true, true, false, false, false};
  for (std::size_t i = 0; i < stats.size(); ++i) EXPECT_EQ(stats[i].hasLeveledUp, changed[i]) << stats[i].value.Key;

  // Past the arrays both levels read the last value: nothing changes, the stored order stays.
  card._cardsSave.Level = 5;
  // The rank still leads although it was stored sixth, and the two speeds and the damage type stay
  // out at this level too.
  EXPECT_EQ(Keys(CardsLevelUpScreenView::OrderedStats(card)),
            (std::vector<std::string>{"CARD_RANK", "COST", "RANGE", "DURATION", "BUFF_PERCENTAGE", "DEBUFF_PERCENTAGE", "UNIT_HP"}));
}

// Five authored rows give a limit of 5 - 1 = 4, while StatCount still reports all six statistics.
// The list runs rank, RANGE, UNIT_HP, COST, NUMBER_OF_UNITS, UNIT_ARMOR, so COST lands in row 3
// and the last two get no row.
TEST_F(CardLevelUpTests, RowsShowTheRankAndTheNextStatisticsUpToOneRowLessThanAuthored) {
  CardsLevelUpScreenView* view = Screen();
  ASSERT_EQ(view->_statsToShow.size(), 5u);
  SetStats({Int("COST", {70, 70}), Text("CARD_RANK", {"B", "B+"}), Fp("RANGE", {One * 2, One * 3}), Int("UNIT_HP", {1, 2}),
            Int("NUMBER_OF_UNITS", {3, 3}), Int("UNIT_ARMOR", {4, 4})});
  view->ShowLevelUpScreen(*Tapped());
  EXPECT_EQ(view->StatCount(), 6);
  EXPECT_EQ(view->StatCountToShow(), 4);
  // The texts come out as localisation keys, made of a fixed prefix and the statistic's key.
  EXPECT_EQ(view->_statsToShow[0]->_title->GetText(), "CARD_STAT_CARD_RANK");
  EXPECT_EQ(view->_statsToShow[1]->_title->GetText(), "CARD_STAT_RANGE");
  EXPECT_EQ(view->_statsToShow[3]->_title->GetText(), "CARD_STAT_COST");
  EXPECT_EQ(view->_statsToShow[1]->GetLevelUpText(), "+1");
  // With 0 the rows reach full opacity before the call returns, so no engine step is needed ahead
  // of the checks.
  view->ShowCardStats(0);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Shown(view->_statsToShow[static_cast<std::size_t>(i)].Get())) << i;
  EXPECT_FALSE(Shown(view->_statsToShow[4].Get())) << "the last authored row stays hidden";
}

// The rank keeps slot 0 even when it is hidden, so the others do not move up. The limit grows from
// 4 to 5 instead, and NUMBER_OF_UNITS, fifth in the list, gets row 4.
TEST_F(CardLevelUpTests, ARankThatStaysTheSameHidesItsRowAndFreesOneMoreRow) {
  CardsLevelUpScreenView* view = Screen();
  SetStats({Text("CARD_RANK", {"B", "B"}), Fp("RANGE", {One * 2, One * 3}), Int("UNIT_HP", {1, 2}), Int("COST", {70, 70}),
            Int("NUMBER_OF_UNITS", {3, 3}), Int("UNIT_ARMOR", {4, 4})});
  view->ShowLevelUpScreen(*Tapped());
  EXPECT_EQ(view->StatCountToShow(), 5);
  EXPECT_FALSE(view->_statsToShow[0]->Owner()->ActiveSelf());
  EXPECT_EQ(view->_statsToShow[4]->_title->GetText(), "CARD_STAT_NUMBER_OF_UNITS");
  view->ShowCardStats(0);
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(Shown(view->_statsToShow[static_cast<std::size_t>(i)].Get())) << i;

  // A later showing with a rank that changes brings its row back.
  SetStats({Text("CARD_RANK", {"B", "B+"}), Fp("RANGE", {One * 2, One * 3})});
  // Configures the rows without a new showing or request. Only two statistics are set now and the
  // limit is still 4: it follows from the rows and the rank, not from how many statistics there
  // are.
  view->ConfigureCardStats(card);
  EXPECT_TRUE(view->_statsToShow[0]->Owner()->ActiveSelf());
  EXPECT_EQ(view->StatCountToShow(), 4);
}

// Hand-made rows: the bound on small screens.
TEST_F(CardLevelUpTests, FewRowsShowNothingBelowTwoAndNeverReachPastTheRows) {
  // Wires by hand just what a row needs to be configured and faded. The rows have to be in
  // _statsToShow before Initialize runs, as they are when a prefab supplies them.
  auto makeView = [this](int rows) {
    engine::SceneObject* root = engine.CreateObject("Screen");
    auto* view = root->AddComponent<CardsLevelUpScreenView>();
    for (int i = 0; i < rows; ++i) {
      engine::SceneObject* o = root->CreateChild("Row" + std::to_string(i));
      auto* row = o->AddComponent<StatInfoIcon>();
      row->_title = o->CreateChild("Title")->AddComponent<engine::Text>();
      row->_statParameter = o->CreateChild("Value")->AddComponent<engine::Text>();
      row->_LvlUpText = o->CreateChild("Change")->AddComponent<engine::Text>();
      row->canvasGroup = o->AddComponent<engine::CanvasGroup>();
      view->_statsToShow.emplace_back(row);
    }
    view->levelUpRequest = [](const std::string&) {};
    view->Initialize();
    return view;
  };
  CardsLevelUpScreenView* one = makeView(1);
  one->ShowLevelUpScreen(*Tapped());
  // One row less than a single row leaves nothing, even though the fixture's statistics would fill
  // it.
  EXPECT_EQ(one->StatCountToShow(), 0);
  EXPECT_EQ(one->_statsToShow[0]->_title->GetText(), "") << "a single row is never configured";
  one->ShowCardStats(0);
  EXPECT_FALSE(Shown(one->_statsToShow[0].Get()));

  // Two ranks that both stay the same would each grow the bound: it stops at the rows.
  SetStats({Text("CARD_RANK", {"B", "B"}), Text("CARD_RANK", {"C", "C"}), Int("COST", {1, 2})});
  CardsLevelUpScreenView* two = makeView(2);
  two->ShowLevelUpScreen(*Tapped());
  EXPECT_EQ(two->StatCountToShow(), 0);
  // Both ranks come first and take the only two rows, and both rows are switched off. The final
  // ShowCardStats has to get through a list with no active row.
  EXPECT_FALSE(two->_statsToShow[0]->Owner()->ActiveSelf());
  EXPECT_FALSE(two->_statsToShow[1]->Owner()->ActiveSelf());
  two->ShowCardStats(0);
}

TEST_F(CardLevelUpTests, TheBackendsConfirmationPlaysChargeExplosionAndRowsThenShowsOk) {
  CardsLevelUpScreenView* view = Screen();
  int leveledUp = 0, finished = 0, closed = 0;
  MetagameEvents* hub = MetagameEvents::Instance();
  // The catalogue refreshes the card when it hears of the level-up.
  hub->EventCardLeveledUp.Connect({nullptr, {}, [&] {
                                     // Runs inside OnLevelUpSuccess, before it returns. The new
                                     // level and the 0 of 10 copies are written into the same card
                                     // object, which is where the screen finds the values it shows
                                     // at the end.
                                     ++leveledUp;
                                     card._cardsSave.Level = 2;
                                     card._cardsSave.Experience = 0;
                                     card._cardsSave.requiredUpgradeExperience = 10;
                                   }});
  hub->EventCardLeveledUpFinished.Connect({nullptr, {}, [&] { ++finished; }});
  hub->EventCardLeveledUpClosePressed.Connect({nullptr, {}, [&] { ++closed; }});

  view->ShowLevelUpScreen(*Tapped());
  EXPECT_EQ(requests, std::vector<std::string>{"copy-7"});
  EXPECT_TRUE(view->IsOpen());
  EXPECT_FALSE(view->SkipAuthorized()) << "no skipping before the backend answers";
  EXPECT_EQ(OkScale(*view), 0.0f);
  // The hero slot is used because the fixture's card is of type Hero.
  EXPECT_EQ(view->Card(), view->_selectedCardHero.Get());
  EXPECT_EQ(view->Card()->Level(), 1);
  EXPECT_EQ(view->_experienceBar->GetCurrentXp(), 3);
  // A full second without an answer must not start anything: the sequence hangs on the backend's
  // reply, not on time.
  Run(1);
  EXPECT_FALSE(view->HasExploded());

  // An answer without card data or user is enough to start the animation.
  view->OnLevelUpSuccess({});
  EXPECT_EQ(leveledUp, 1);
  EXPECT_TRUE(view->SkipAuthorized());
  EXPECT_EQ(view->cardAnimator->CurrentState(), "LevelUp");
  ASSERT_NE(view->Charge(), nullptr);
  EXPECT_EQ(view->Charge(), view->chargeCommon.Get());
  // These two runs bracket the explosion: not yet after about 0.9 seconds, done by about 1.3.
  // Retiming the clip means moving both.
  Run(0.9);
  EXPECT_FALSE(view->HasExploded());
  Run(0.4);
  EXPECT_TRUE(view->HasExploded()) << "the clip's first event explodes the card";
  EXPECT_TRUE(view->Explosion()->IsPlaying());

  // Longer than the rest of the sequence, so the finished event, the OK button and the new level
  // can all be checked at rest.
  Run(6);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(view->IsAnimating());
  EXPECT_FALSE(view->SkipAuthorized());
  EXPECT_EQ(OkScale(*view), 1.0f);
  EXPECT_EQ(view->Card()->Level(), 2);
  EXPECT_EQ(view->_experienceBar->GetNeededXp(), 10);
  EXPECT_TRUE(Shown(view->_statsToShow[0].Get()));

  view->_okButton->onClick.Invoke();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(view->IsOpen());
  // The screen is invisible as soon as the click returns; closing through OK has no fade to wait
  // for.
  EXPECT_EQ(view->_canvasGroup->alpha, 0.0f);
}

TEST_F(CardLevelUpTests, ATapJumpsToTheEndOnce) {
  CardsLevelUpScreenView* view = Screen();
  int finished = 0;
  MetagameEvents::Instance()->EventCardLeveledUpFinished.Connect({nullptr, {}, [&] { ++finished; }});
  view->ShowLevelUpScreen(*Tapped());
  // The level is raised by hand before the answer, since no handler in this test refreshes the
  // card on the level-up event.
  card._cardsSave.Level = 2;
  view->OnLevelUpSuccess({});
  // Far enough in for the animation to be running and well short of the explosion, so the tap has
  // something to skip.
  Run(0.2);
  ASSERT_TRUE(view->IsAnimating());
  engine.GetInput().SetMouse({10, 10}, true);
  // Input is read during a step, so the press takes effect here and the whole jump has to be
  // complete within this one frame.
  Step(Frame);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(view->IsAnimating());
  EXPECT_FALSE(view->SkipAuthorized());
  EXPECT_EQ(OkScale(*view), 1.0f);
  EXPECT_EQ(view->Card()->Level(), 2);
  EXPECT_EQ(view->cardAnimator->CurrentState(), "LevelUp");
  EXPECT_FALSE(view->HasExploded());
  Run(0.2);
  EXPECT_TRUE(view->HasExploded()) << "the jump lands before the explosion, which still comes";
  for (int i = 0; i < view->StatCountToShow(); ++i) EXPECT_TRUE(Shown(view->_statsToShow[static_cast<std::size_t>(i)].Get())) << i;

  // Letting go for one step makes the next press a separate tap instead of the first one still
  // being held.
  engine.GetInput().SetMouse({10, 10}, false);
  Step(Frame);
  engine.GetInput().SetMouse({10, 10}, true);
  // Outlasts the unskipped sequence, so a routine that had survived the jump would raise the
  // finished event a second time.
  Run(6);
  EXPECT_EQ(finished, 1) << "a later tap and the stopped routine raise nothing more";
}

TEST_F(CardLevelUpTests, TheDeveloperFormAnimatesAtOnceWithoutARequestOrRows) {
  CardsLevelUpScreenView* view = Screen();
  int finished = 0;
  MetagameEvents::Instance()->EventCardLeveledUpFinished.Connect({nullptr, {}, [&] { ++finished; }});
  view->ShowLevelUpScreenDEBUG(*Tapped());
  EXPECT_TRUE(requests.empty());
  // No step and no answer come before this: the call itself starts the animation and already
  // permits skipping.
  EXPECT_TRUE(view->IsAnimating());
  EXPECT_TRUE(view->SkipAuthorized());
  Run(5);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(OkScale(*view), 1.0f);
  for (const auto& row : view->_statsToShow) EXPECT_FALSE(Shown(row.Get()));
}

TEST_F(CardLevelUpTests, TheListOfCardsReadyToLevelUpFollowsTheirCopies) {
  CardsLevelUpScreenView* view = Screen();
  MetagameCard ready, short_, hidden, locked;
  // All four start out ready with 4 of 4 copies, so each exclusion below comes from the one thing
  // changed for that card.
  for (MetagameCard* c : {&ready, &short_, &hidden, &locked}) {
    c->_cardsSave.Level = 1;
    c->_cardsSave.Experience = 4;
    c->_cardsSave.requiredUpgradeExperience = 4;
  }
  short_._cardsSave.Experience = 3;
  locked.locked = true;
  std::vector<CardView*> widgets;
  for (MetagameCard* c : {&ready, &short_, &hidden, &locked}) {
    widgets.push_back(engine.CreateObject("Widget")->AddComponent<CardView>());
    widgets.back()->SetMetagameCard(c);
  }
  // Hidden is a state of the widget, not of the card, whose data is identical to the ready one.
  widgets[2]->SetState(client::metagame::CardUIState::Hidden);
  view->RefreshAllCardsAvailableList(widgets);
  // A second pass over the same widgets must not list the ready card twice.
  view->RefreshAllCardsAvailableList(widgets);
  EXPECT_EQ(view->CardsAvailableToLevelUp(), std::vector<MetagameCard*>{&ready}) << "listed once; short, hidden and locked cards left out";
  ready._cardsSave.Experience = 0;
  // Refreshing a single widget also removes: with 0 of 4 copies its card no longer belongs in the
  // list.
  view->RefreshCardsAvailableList(*widgets[0]);
  EXPECT_TRUE(view->CardsAvailableToLevelUp().empty());
}

TEST_F(CardLevelUpTests, EachRarityTakesItsEffectsOverlaysAndGlow) {
  CardsLevelUpScreenView* view = Screen();
  using Rarity = MetagameCard::CardRarity;
  // Expected objects are read from the view itself, so this checks which set is chosen, not what
  // the prefab holds. The last case, a rarity of 9 outside the enumeration, has to fall back to
  // the common set.
  const struct {
    Rarity rarity;
    engine::ParticleSystem* charge;
    engine::ParticleSystem* explosion;
    engine::SceneObject* back;
    engine::Color glow;
  } cases[] = {
      {Rarity::COMMON, view->chargeCommon.Get(), view->explosionCommon.Get(), view->commonBack.Get(), view->_glowFrameCommonColor},
      {Rarity::RARE, view->chargeRare.Get(), view->explosionRare.Get(), view->rareBack.Get(), view->_glowFrameRarityColor},
      {Rarity::EPIC, view->chargeEpic.Get(), view->explosionEpic.Get(), view->epicBack.Get(), view->_glowFrameEpicColor},
      {Rarity::LEGENDARY, view->chargeLegendary.Get(), view->explosionLegendary.Get(), view->legendaryBack.Get(),
       view->_glowFrameLegendaryColor},
      {static_cast<Rarity>(9), view->chargeCommon.Get(), view->explosionCommon.Get(), view->commonBack.Get(),
       view->_glowFrameCommonColor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rarity));
    // Set before the showing, because that is when the effects, overlays and glow are picked.
    card._cardRarity = c.rarity;
    view->ShowLevelUpScreen(*Tapped());
    // If the prefab lacked the reference, null would equal null in the next check and the case
    // would pass for nothing.
    ASSERT_NE(c.charge, nullptr);
    EXPECT_EQ(view->Charge(), c.charge);
    EXPECT_EQ(view->Explosion(), c.explosion);
    // Exactly one overlay may be active. Since the same view is used for all rarities, this also
    // proves that the previous one is switched off again.
    for (engine::SceneObject* back : {view->commonBack.Get(), view->rareBack.Get(), view->epicBack.Get(), view->legendaryBack.Get()}) {
      EXPECT_EQ(back->ActiveSelf(), back == c.back) << back->Name();
    }
    EXPECT_EQ(view->_glowIconFront->color.r, c.glow.r);
    EXPECT_EQ(view->_glowIconFront->color.g, c.glow.g);
    // The sprite is the same for each rarity; only its colour changes.
    EXPECT_EQ(view->_glowIconFront->sprite, "card_glow_hero");
    view->HideLevelUpScreen(true);
  }
}

TEST_F(CardLevelUpTests, ARefusalForShortGoldShowsTheCurrencyPopUpAndClosesTheScreen) {
  engine::SceneObject* root = engine.CreateObject("NotEnoughCurrency");
  // Kept inactive while the references are wired, then activated and stepped once, so the pop-up
  // does not come to life half assembled.
  root->SetActive(false);
  auto* popUp = root->AddComponent<NotEnoughCurrencyPopUp>();
  popUp->canvasGroup = root->AddComponent<engine::CanvasGroup>();
  popUp->contentRect = root->CreateChild("Content");
  popUp->currencyImage = root->CreateChild("Icon")->AddComponent<engine::Image>();
  engine::SceneObject* title = root->CreateChild("Title");
  popUp->title = title->AddComponent<client::DropShadowText>();
  popUp->title->_text = title->AddComponent<engine::Text>();
  popUp->mainButton = root->CreateChild("Go")->AddComponent<engine::Button>();
  popUp->coinsSprite = "coins";
  // With no opening or closing time, visibility is settled after the single step each case takes.
  popUp->timeToOpen = 0;
  popUp->timeToClose = 0;
  root->SetActive(true);
  Step(Frame);

  CardsLevelUpScreenView* view = Screen();
  // The order matters: nothing closes the pop-up between cases, so the refusal that must not open
  // it has to come first. That response is also plain text rather than JSON, which the failure
  // handling must accept.
  const struct {
    const char* response;
    bool popUp;
  } cases[] = {{"not enough copies", false}, {"{\"message\":\"not enough gold\"}", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.response);
    view->ShowLevelUpScreen(*Tapped());
    // Both cases carry the same error code, so only the response text can decide whether the
    // pop-up opens.
    backend::ErrorData error(backend::ErrorCode::ValidationError);
    error.response = c.response;
    view->OnLevelUpFailed(error);
    Step(Frame);
    EXPECT_FALSE(view->IsOpen());
    EXPECT_EQ(view->_canvasGroup->alpha, 0.0f);
    EXPECT_EQ(popUp->IsVisible(), c.popUp);
  }
  EXPECT_EQ(popUp->currencyType, NotEnoughCurrencyPopUp::CurrencyType::LevelUpSoftCoin);
  EXPECT_EQ(popUp->title->GetText(), "ERROR_NOT_ENOUGH_GOLD");
  EXPECT_EQ(popUp->currencyImage->sprite, "coins");
}

// The upgrade's three reports, as one line each.
class UpgradeReports : public client::EmptyAnalyticsService {
 public:
  // One entry per report in call order, so a single comparison covers content and sequence.
  std::vector<std::string> lines;
  // Makes the experience report throw before it records anything; the other two reports do not
  // look at this flag.
  bool fail = false;
  void EventXpEarned(const std::string& refId, std::int32_t, std::int32_t, std::int32_t, const std::string& context,
                     std::int32_t, const std::string&, const client::AnalyticsBalances& balances) override {
    if (fail) throw std::runtime_error("report refused");
    lines.push_back("xp " + refId + " " + context + " " + std::to_string(balances.coins) + "/" + std::to_string(balances.gems));
  }
  void EventItemFlow(const std::string&, const std::string& movement, const std::string& family,
                     const std::string& subfamily, const std::string&, std::int32_t amount, const std::string& context,
                     const std::string& itemId, const client::AnalyticsBalances&) override {
    lines.push_back("flow " + itemId + " " + movement + " " + family + " " + subfamily + " " + std::to_string(amount) + " " + context);
  }
  void EventItemUpgrade(const std::string&, const std::string&, std::int32_t level, std::int32_t, std::int32_t trophies) override {
    lines.push_back("upgrade " + std::to_string(level) + " " + std::to_string(trophies));
  }
};

// The answer supplies the balances 40/7, the trophies 120 and the new level, which also ends the
// context card_upgrade_2. The item flow names the card's type as subfamily and an amount of 4,
// matching the copies set on the card.
TEST_F(CardLevelUpTests, TheUpgradeIsReportedAndAFailingReportDoesNotStopTheScreen) {
  auto reports = std::make_shared<UpgradeReports>();
  client::AnalyticsBridge::Install(reports);
  CardsLevelUpScreenView* view = Screen();
  backend::LevelUpData answer;
  backend::CardData record;
  record.name = "MG_HeroKnightCardData";
  record.level = 2;
  record.type = "Hero";
  answer.cardData = record;
  backend::UserData user;
  user.gold = 40;
  user.gems = 7;
  user.trophies = 120;
  answer.user = user;
  card._cardsSave.Experience = 4;

  view->ShowLevelUpScreen(*Tapped());
  view->OnLevelUpSuccess(answer);
  // Taken from the record's own conversion, so the test does not fix how an analytics name is
  // formed.
  const std::string name = record.GetAnalyticsCardName();
  EXPECT_EQ(reports->lines, (std::vector<std::string>{"xp " + name + " card_upgrade_2 40/7",
                                                      "flow card_upgrade sink card Hero 4 card_upgrade_2", "upgrade 2 120"}));

  // From here the first report throws inside OnLevelUpSuccess. The exception must not get out, and
  // the animation and skipping must be available as usual.
  reports->fail = true;
  view->ShowLevelUpScreen(*Tapped());
  view->OnLevelUpSuccess(answer);
  EXPECT_TRUE(view->IsAnimating());
  EXPECT_TRUE(view->SkipAuthorized());
  // The bridge is shared by the whole process, so the failing service has to be removed before
  // another test reports through it.
  client::AnalyticsBridge::Install(nullptr);
}

}  // namespace

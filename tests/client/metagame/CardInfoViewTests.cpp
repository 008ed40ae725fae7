/*
 * Opens the card information view on tapped card widgets and checks its buttons, statistic rows,
 * skill pages, perk badges, snapshot and events. Most tests use a view assembled in code; the last
 * two open the authored prefab and let the controller load and drive the view. The usual path is
 * to set a card's save data with Own, make a widget for it with Tapped, then open the view and
 * step frames until it is open. Card data, user data and the event hub are reached through static
 * accessors, so a test states the card and gold values it depends on before opening.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/metagame/CardInfoView.h"
#include "client/metagame/CardView.h"
#include "client/metagame/CardsLevelUpScreenView.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/MetagameUI.h"
#include "client/metagame/NotEnoughCurrencyPopUp.h"
#include "client/metagame/ViewControllers.h"
#include "client/shell/Scene.h"
#include "client/ui/Buttons.h"
#include "client/ui/LoadingView.h"
#include "client/ui/UiHelpers.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Presenter.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/units/ConfigurationSettings.h"
#include "tests/client/metagame/CardTestData.h"
#include "tests/client/metagame/CardScreenFixture.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using cardtest::Dict;
using cardtest::Entry;
using cardtest::Int;
using cardtest::Text;

using client::CustomButton;
using client::MetagameCard;
using client::MetagameCardsDataProvider;
using client::metagame::CardInfoView;
using client::metagame::CardView;
using client::metagame::MetagameEvents;
using client::metagame::PerkIcon;
using client::metagame::SkillIcon;
using client::metagame::StatInfoIcon;
using client::metagame::StatRankIcon;
using Rarity = MetagameCard::CardRarity;
using ValueType = sim::ConfigurationValueType;

// Seconds per step. The five frames in Open make 0.5 s, well past the 0.2 s opening time that
// BuildView sets.
constexpr double Frame = 0.1;


// Builds one perk entry as a dictionary with a type and a percentage. Several of them nested in
// one more dictionary make the perk list of a level.
sim::ConfigurationValue Perk(const char* type, std::int16_t percentage) {
  return Dict({Text("perkType", {type}), Int("perkPercentage", {percentage})});
}

// The card widget prefab for the tapped and the enlarged cards, and a card information view put
// together in code: four usage buttons, four page icons, two perk badges, a rank row and three
// plain rows. The archer tower has three statistics entries (one per tower level, rank not first)
// and two skill-one entries; the hero has no configuration.
class CardInfoViewTests : public cardtest::CardScreenTest {
 protected:
  void SetUp() override {
    CardScreenTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the code below would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    MetagameCardsDataProvider::AuthoredCatalogue() = std::make_shared<const client::MetagameCardsData>(client::MetagameCardsData::FromJson(
        {{"heroes", {{{"asset", "heroes/knight"}, {"cardSprite", "Knight"}}}},
         {"towers", {{{"asset", "towers/archer"}, {"cardSprite", "Archer"}}}},
         {"colors", {{"common", {0.5, 0.5, 0.5, 1}}, {"rare", {0.2, 0.4, 1, 1}}, {"epic", {1, 0, 1, 1}}, {"legendary", {1, 1, 0, 1}}}}}));
    auto references = std::make_shared<backend::CardsReferencesData>();
    // The rarities matter later: the archer is rare, which decides its perk sprites and whether
    // the rare name text shows.
    references->cardReference = {Entry("card-knight", "heroes/knight", Rarity::COMMON, "Hero"),
                                 Entry("card-archer", "towers/archer", Rarity::RARE, "Tower")};
    backend::CardsDataManager::Instance()->SetCardsReferencesData(references);
    // Runs after the catalogue and the references are both in place, and before the card lookup
    // further down.
    Provider().OnCardsLoaded();
    Gold(1000);

    for (int level = 0; level < 3; ++level) {
      const std::string tag = std::to_string(level + 1);
      // The rank is deliberately second in the entry, so a test can see that the view moves it to
      // the top. Level one gives "r1", "B", "d1".
      settings.statsPerLevel.push_back(Dict({Text("RANGE", {"r" + tag}), Text("CARD_RANK", {"B"}), Text("DURATION", {"d" + tag})}));
    }
    // Two entries against three tower levels, so simulating level three runs past the end of this
    // list.
    settings.skill1PerLevel = {Dict({Text("DURATION", {"s1"})}), Dict({Text("DURATION", {"s2"})})};
    // The two entries differ so that a test can tell the first from the one that matches the
    // level.
    settings.skill2PerLevel = {Dict({Text("DURATION", {"first"})}), Dict({Text("DURATION", {"second"})})};
    // The card holds a pointer to the fixture's settings, not a copy. A test that edits settings
    // changes what the view reads the next time it fills a page, and the object must live as long
    // as the card is in use.
    Card("towers/archer").metagameConfigurationSettings = &settings;

    BuildView();
    Step(Frame);
  }
  // Unlocks the card and fills its save data. Copies count against needed: 5 of 2 is enough to
  // level up, 1 of 2 is not. The card is returned so that a caller can change it further, for
  // example lock it again. The level is narrowed to eight bits, so it must lie between 0 and 255.
  static MetagameCard& Own(const std::string& asset, int level, int copies, int needed, int gold) {
    MetagameCard& card = Card(asset);
    card.locked = false;
    card._cardsSave._id = "id-" + asset;
    card._cardsSave.Level = static_cast<std::uint8_t>(level);
    card._cardsSave.Experience = copies;
    card._cardsSave.requiredUpgradeExperience = needed;
    card._cardsSave.requiredUpgradeGold = gold;
    return card;
  }
  // Hands over a fresh UserData in which everything but the gold keeps its default.
  static void Gold(int gold) {
    backend::UserData user;
    user.gold = gold;
    backend::DataManagerBase::SetUserData(user, std::nullopt);
  }

  CardView* Widget() { return NewWidget(); }

  // Call Own first: the new widget is configured from the card as it stands at that moment.
  CardView* Tapped(const std::string& asset) {
    CardView* w = Widget();
    w->Configure(&Card(asset));
    return w;
  }

  CustomButton* Button(engine::SceneObject* parent, const char* name) {
    engine::SceneObject* o = parent->CreateChild(name);
    auto* b = o->AddComponent<CustomButton>();
    b->button = o->AddComponent<engine::Button>();
    // The canvas group is required by the tests as well as the view, since Shown reads the
    // button's alpha from it.
    b->canvasGroup = o->AddComponent<engine::CanvasGroup>();
    return b;
  }
  // Works for any row type with these four members. The rank row and the plain rows are both made
  // through it, with the texts on child objects and the canvas group on the row itself.
  template <typename Row>
  Row* AddRow(engine::SceneObject* parent, const std::string& name) {
    engine::SceneObject* o = parent->CreateChild(name);
    auto* row = o->AddComponent<Row>();
    row->_title = o->CreateChild("Title")->AddComponent<engine::Text>();
    row->_statParameter = o->CreateChild("Value")->AddComponent<engine::Text>();
    row->_LvlUpText = o->CreateChild("Change")->AddComponent<engine::Text>();
    row->canvasGroup = o->AddComponent<engine::CanvasGroup>();
    return row;
  }

  // Sets by hand the references that a prefab would bring along. Configure comes before
  // Initialize, as in the prefab test, so the level-up parent and the snapshot image are known
  // when the view sets itself up.
  void BuildView() {
    engine::SceneObject* root = engine.CreateObject("CardInfo");
    view = root->AddComponent<CardInfoView>();
    view->canvasGroup = root->AddComponent<engine::CanvasGroup>();
    view->buttonsCanvasGroup = root->CreateChild("Buttons")->AddComponent<engine::CanvasGroup>();
    view->_useButton = Button(root, "Use");
    view->_upgradeButton = Button(root, "Upgrade");
    view->_upgradeButtonNotEnoughMoney = Button(root, "UpgradeNoGold");
    view->_unequipButton = Button(root, "Remove");
    view->simulateTowerLevelButton = root->CreateChild("Simulate")->AddComponent<engine::Button>();
    view->_closeButton = root->CreateChild("Close")->AddComponent<engine::Button>();
    view->simulateLevelObject = root->CreateChild("SimulateObject");
    view->simulateLevelText = view->simulateLevelObject->AddComponent<engine::Text>();
    view->skillNameText = root->CreateChild("SkillName")->AddComponent<engine::Text>();
    view->skillDescriptionText = root->CreateChild("SkillDescription")->AddComponent<engine::Text>();
    view->costText = root->CreateChild("Cost")->AddComponent<engine::Text>();
    view->_skillIconsParent = root->CreateChild("Skills");
    for (int i = 0; i < 4; ++i) {
      engine::SceneObject* o = view->_skillIconsParent->CreateChild("Skill" + std::to_string(i));
      auto* icon = o->AddComponent<SkillIcon>();
      icon->_canvasGroup = o->AddComponent<engine::CanvasGroup>();
      icon->_icon = o->AddComponent<engine::Image>();
      // The index selects the page: 0 is the statistics page, 1 to 3 are the skills. It has to
      // match the icon's position in the list.
      icon->_skillIndex = i;
      view->_skillIcons.emplace_back(icon);
    }
    for (int i = 0; i < 2; ++i) {
      engine::SceneObject* o = root->CreateChild("Perk" + std::to_string(i));
      auto* perk = o->AddComponent<PerkIcon>();
      perk->_canvasGroup = o->AddComponent<engine::CanvasGroup>();
      perk->_icon = o->AddComponent<engine::Image>();
      perk->perkName = o->CreateChild("Name")->AddComponent<engine::Text>();
      // One sprite per rarity, from rare up to legendary. Each name tells both the perk and the
      // rarity, so a wrong choice of either shows in the test.
      perk->buffRange = {"range-rare", "range-epic", "range-legendary"};
      perk->buffSpellDamage = {"spell-rare", "spell-epic", "spell-legendary"};
      view->perkIcons.emplace_back(perk);
    }
    // The rank row must be the first in the list; the tests read Rows()[0] as the rank and the
    // plain rows after it.
    view->_statIcons.emplace_back(AddRow<StatRankIcon>(root, "Rank"));
    for (int i = 0; i < 3; ++i) view->_statIcons.emplace_back(AddRow<StatInfoIcon>(root, "Row" + std::to_string(i)));
    view->backgroundRect = root->CreateChild("Background");
    view->defaultLayout = root->CreateChild("DefaultLayout");
    // The two layouts differ in height, 700 against 560, so the background's height tells which
    // one was applied.
    view->defaultLayout->rect.sizeDelta = {400, 700};
    view->noPerksLayout = root->CreateChild("NoPerksLayout");
    view->noPerksLayout->rect.sizeDelta = {400, 560};
    view->towerCard = Widget();
    view->heroCard = Widget();
    view->powerCard = Widget();
    // Without a delay the rows are filled at once. Several tests read Rows() right after a press,
    // with no frame in between, and depend on this.
    view->delayBetweenStatRender = 0;
    view->timeToOpenCardInfo = 0.2f;
    rawImage = root->CreateChild("Snapshot")->AddComponent<engine::RawImage>();
    rawGroup = rawImage->Owner()->AddComponent<engine::CanvasGroup>();
    levelUpParent = root->CreateChild("LevelUpParent");
    engine::SceneObject* levelUpTemplate = root->CreateChild("LevelUpTemplate");
    levelUpTemplate->AddComponent<client::metagame::CardsLevelUpScreenView>();
    // The template is switched off, so the active level-up screen found later is the copy made
    // from it.
    levelUpTemplate->SetActive(false);
    view->_cardsLevelUpScreenTemplate = levelUpTemplate;
    view->Configure(levelUpParent, rawImage, rawGroup);
    view->Initialize();
  }

  // Opens the view and lets the opening finish. A test that needs the state before the first frame
  // calls OpenCardView directly instead.
  void Open(CardView* tapped, bool hideButtons = false) {
    view->OpenCardView(tapped, hideButtons);
    for (int i = 0; i < 5; ++i) Step(Frame);
  }
  // Needs full alpha and an active object, so a button that is still fading counts as not shown.
  static bool Shown(CustomButton* b) { return b->canvasGroup->alpha == 1 && b->Owner()->ActiveSelf(); }
  // Texts of the rows that show, top first, "-" for a hidden one.
  std::vector<std::string> Rows() const {
    // Hidden rows keep their place as "-", so the result has one entry per row and a position can
    // be compared directly. The texts include the colour tag the view puts in front.
    std::vector<std::string> out;
    for (auto& row : view->_statIcons) {
      out.push_back(row->canvasGroup->alpha > 0 && row->Owner()->ActiveSelf() ? row->_statParameter->GetText() : "-");
    }
    return out;
  }

  sim::MetagameConfigurationSettings settings;
  CardInfoView* view = nullptr;
  engine::RawImage* rawImage = nullptr;
  engine::CanvasGroup* rawGroup = nullptr;
  engine::SceneObject* levelUpParent = nullptr;
};

TEST_F(CardInfoViewTests, UsageButtonsFollowTheTappedCard) {
  // The first group of fields is the input, the last four are the buttons expected. A trophy-road
  // card or a locked one shows none, and a deck slot shows just the remove button. With 5 copies
  // of 2 needed, a cost of 2000 against 1000 gold swaps the upgrade button for the one that
  // reports missing gold. With 1 copy of 2 neither appears, although the gold is short as well.
  struct Case {
    const char* why;
    bool trophyRoad, deckSlot, owned;
    int copies, needed, cost, gold;
    bool remove, use, upgrade, noGold;
  } cases[] = {
      {"trophy-road card: none", true, false, true, 5, 2, 10, 1000, false, false, false, false},
      {"owned with copies and gold", false, false, true, 5, 2, 10, 1000, false, true, true, false},
      {"copies without gold", false, false, true, 5, 2, 2000, 1000, false, true, false, true},
      {"too few copies", false, false, true, 1, 2, 2000, 1000, false, true, false, false},
      {"a deck slot removes", false, true, true, 1, 2, 10, 1000, true, false, false, false},
      {"locked", false, false, false, 0, 2, 10, 1000, false, false, false, false},
  };
  for (const Case& c : cases) {
    MetagameCard& card = Own("towers/archer", 2, c.copies, c.needed, c.cost);
    // Comes after Own, which unlocks the card.
    card.locked = !c.owned;
    Gold(c.gold);
    CardView* tapped = Tapped("towers/archer");
    // These flags belong to the tapped widget, not to the card, and are set before the view opens
    // because the choice of buttons depends on them.
    tapped->_isTrophyRoadCard = c.trophyRoad;
    tapped->isBuildView = c.deckSlot;
    Open(tapped);
    EXPECT_EQ(Shown(view->_unequipButton.Get()), c.remove) << c.why;
    EXPECT_EQ(Shown(view->_useButton.Get()), c.use) << c.why;
    EXPECT_EQ(Shown(view->_upgradeButton.Get()), c.upgrade) << c.why;
    EXPECT_EQ(Shown(view->_upgradeButtonNotEnoughMoney.Get()), c.noGold) << c.why;
    EXPECT_EQ(view->GetLockedState(), c.owned ? CardInfoView::LockedState::Unlocked : CardInfoView::LockedState::Locked) << c.why;
    EXPECT_EQ(view->EnlargedCard(), view->towerCard.Get()) << c.why;
    // The cost is written in every case, even where no upgrade button shows.
    EXPECT_EQ(view->costText->GetText(), std::to_string(c.cost)) << c.why;
    // Closes the view so that the next case starts from the closed state.
    view->CloseCardView();
  }
}

TEST_F(CardInfoViewTests, MissingGoldAsksTheCurrencyPopUpForTheLevelUpCase) {
  engine::SceneObject* menu = engine.CreateObject("Menu");
  auto* ui = menu->AddComponent<client::metagame::MetagameUI>();
  engine::SceneObject* popUpObject = menu->CreateChild("NotEnoughCurrency");
  auto* popUp = popUpObject->AddComponent<client::metagame::NotEnoughCurrencyPopUp>();
  popUp->canvasGroup = popUpObject->AddComponent<engine::CanvasGroup>();
  popUp->showConfirmation = true;
  // Starts on a different case from the one expected, so the value at the end can come only from
  // the button press.
  popUp->currencyType = client::metagame::NotEnoughCurrencyPopUp::CurrencyType::ShopHardCoin;
  ui->notEnoughCurrencyPopUp = popUp;
  Step(Frame);

  // Enough copies, but 5000 gold needed against the 1000 given in SetUp, which brings up the
  // button for missing gold.
  Own("towers/archer", 2, 5, 2, 5000);
  Open(Tapped("towers/archer"));
  ASSERT_TRUE(Shown(view->_upgradeButtonNotEnoughMoney.Get()));
  view->_upgradeButtonNotEnoughMoney->button->onClick.Invoke();
  EXPECT_EQ(popUp->currencyType, client::metagame::NotEnoughCurrencyPopUp::CurrencyType::LevelUpSoftCoin);
}

TEST_F(CardInfoViewTests, UseRemoveAndUpgradeCloseWithoutTheClosedEvent) {
  Own("towers/archer", 2, 5, 2, 10);
  CardView* tapped = Tapped("towers/archer");
  int closed = 0, used = 0, removed = 0, upgraded = 0;
  MetagameEvents* hub = MetagameEvents::Instance();
  hub->EventCardInfoClosed.Connect({nullptr, {}, [&] { ++closed; }});
  hub->EventCardInfoUsePressed.Connect({nullptr, {}, [&](CardInfoView*) { ++used; }});
  hub->EventCardInfoUnequipPressed.Connect({nullptr, {}, [&] { ++removed; }});
  hub->EventCardInfoUpgradePressed.Connect({nullptr, {}, [&] { ++upgraded; }});
  client::metagame::CardsLevelUpScreenView* screen = view->GetLevelUpScreen();
  ASSERT_NE(screen, nullptr) << "the level-up screen is made from its template";
  EXPECT_EQ(screen->Owner()->Parent(), levelUpParent);
  EXPECT_TRUE(screen->Owner()->ActiveSelf());
  std::vector<std::string> levelled;
  // Records the card id that the level-up screen asks for; Own builds it as "id-" plus the asset.
  screen->levelUpRequest = [&](const std::string& id) { levelled.push_back(id); };

  Open(tapped);
  // The view is reopened before each press, because use, remove and upgrade each close it. The
  // closed counter must stay at 0 through all three.
  view->_useButton->button->onClick.Invoke();
  EXPECT_EQ(view->GetState(), CardInfoView::State::Closed);
  Open(tapped);
  view->OnUnequipPressed();
  EXPECT_EQ(view->GetState(), CardInfoView::State::Closed);
  Open(tapped);
  view->_upgradeButton->button->onClick.Invoke();
  EXPECT_EQ(view->GetState(), CardInfoView::State::Closed);
  EXPECT_EQ(levelled, std::vector<std::string>{"id-towers/archer"}) << "the level-up screen takes the tapped widget";
  EXPECT_TRUE(screen->IsOpen());
  EXPECT_EQ(closed, 0);
  EXPECT_EQ((std::vector<int>{used, removed, upgraded}), (std::vector<int>{1, 1, 1}));

  Open(tapped);
  view->_closeButton->onClick.Invoke();
  // Exactly one, so the three earlier closings did not raise the event late either.
  EXPECT_EQ(closed, 1) << "the close button raises it";
  EXPECT_EQ(view->GetState(), CardInfoView::State::Closed);
}

TEST_F(CardInfoViewTests, SimulatingCyclesTheTowerLevelAndSkillPagesFollowOnlyForSkillOne) {
  Own("towers/archer", 2, 0, 2, 10);  // too few copies: current values
  Open(Tapped("towers/archer"));
  ASSERT_EQ(view->GetState(), CardInfoView::State::Open);
  // Reads the level label. It counts from 1 while SimulatedLevel counts from 0, so the first label
  // ends in "1" at level 0.
  const auto page = [&] { return view->simulateLevelText->GetText(); };
  EXPECT_TRUE(view->simulateLevelObject->ActiveSelf());
  EXPECT_EQ(view->SimulatedLevel(), 0);
  // The rank leads; the others keep their order.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"<color=white>B", "<color=white>r1", "<color=white>d1", "-"}));
  // The second row is followed, because the rank in the first row is "B" at every level and would
  // not show a change.
  std::vector<std::string> texts{page()}, firsts{Rows()[1]};
  // Three presses over three entries go 1, 2, 3 and back to 1.
  for (int i = 0; i < 3; ++i) {
    view->simulateTowerLevelButton->onClick.Invoke();
    texts.push_back(page());
    firsts.push_back(Rows()[1]);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"CARD_STAT_LEVEL_TEXT 1", "CARD_STAT_LEVEL_TEXT 2", "CARD_STAT_LEVEL_TEXT 3", "CARD_STAT_LEVEL_TEXT 1"}));
  EXPECT_EQ(firsts, (std::vector<std::string>{"<color=white>r1", "<color=white>r2", "<color=white>r3", "<color=white>r1"}));

  // Skill two: its first entry at every level, no simulation; the rank row stays hidden and the
  // first value shows in the second row.
  view->simulateTowerLevelButton->onClick.Invoke();  // level 2
  // Level two is still simulated here and the list has an entry for it, "second". Seeing "first"
  // shows that this page ignores the level.
  view->AssignSelectedIcon(view->_skillIcons[2].Get());
  EXPECT_FALSE(view->simulateLevelObject->ActiveSelf());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"-", "<color=white>first", "-", "-"}));
  // The rank row is switched off as an object, not merely faded out.
  EXPECT_FALSE(view->_statIcons[0]->Owner()->ActiveSelf());
  // Skill one follows the level.
  view->AssignSelectedIcon(view->_skillIcons[1].Get());
  EXPECT_TRUE(view->simulateLevelObject->ActiveSelf());
  // The simulated level survived the visit to skill two: it is still index 1, which gives "s2".
  EXPECT_EQ(Rows(), (std::vector<std::string>{"-", "<color=white>s2", "-", "-"}));
}

TEST_F(CardInfoViewTests, EntriesPastAListsEndAreLoggedAndLeaveTheRowsHidden) {
  Own("towers/archer", 2, 0, 2, 10);
  Open(Tapped("towers/archer"));
  view->AssignSelectedIcon(view->_skillIcons[1].Get());
  // Moves from level one to level two, the last one with an entry for skill one.
  view->OnSimulateLevelPressed();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"-", "<color=white>s2", "-", "-"}));
  // Created just before the press, so the counts cover messages from here on.
  enginetest::LogCapture log;
  view->OnSimulateLevelPressed();  // level 3: skill one has two entries
  EXPECT_EQ(Rows(), (std::vector<std::string>{"-", "-", "-", "-"}));
  // The index in the message counts from 0: the third level asks for entry 2 of a list that ends
  // at 1. The rows are cleared and do not keep "s2".
  EXPECT_EQ(log.Count(engine::LogType::Warning, "Card info: skill1PerLevel has no entry 2"), 1);

  // A statistics entry with more values than rows fills the rows there are.
  settings.statsPerLevel[0].Dict.Values.push_back(Text("SLOW", {"x"}));
  settings.statsPerLevel[0].Dict.Values.push_back(Text("HP", {"y"}));
  // Back to the first level, since the extra values were added to that entry alone.
  view->ResetLevelSimulation();
  view->AssignSelectedIcon(view->_skillIcons[0].Get());
  EXPECT_EQ(Rows().size(), 4u);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "Card info: 5 values for 4 statistic rows"), 1);

  // More skills than page icons: the icons there are.
  settings.skill3PerLevel = {Dict({Text("DURATION", {"third"})})};
  settings.LegendarySkillPerLevel = {Dict({Text("DURATION", {"legend"})})};
  // Called directly, so the icons are worked out again without reopening the view.
  view->ConfigureSkillIcons(view->SelectedCard());
  for (auto& icon : view->_skillIcons) EXPECT_EQ(icon->_canvasGroup->alpha, 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "Card info: 4 skills for 4 page icons"), 1);
}

TEST_F(CardInfoViewTests, SkillIconsShowTheStatisticsPageAndOnePerSkill) {
  Own("towers/archer", 2, 0, 2, 10);
  Open(Tapped("towers/archer"));
  // Skills one and two: the statistics page and two skill pages.
  std::vector<float> shown;
  for (auto& icon : view->_skillIcons) shown.push_back(icon->_canvasGroup->alpha);
  // Two skill lists hold entries, so icons 0 to 2 show and the fourth stays hidden.
  EXPECT_EQ(shown, (std::vector<float>{1, 1, 1, 0}));
  EXPECT_TRUE(view->_skillIconsParent->ActiveSelf());
}

TEST_F(CardInfoViewTests, PerksFillTheirBadgesAndACardWithoutPerksUsesTheOtherLayout) {
  Own("towers/archer", 2, 0, 2, 10);
  Open(Tapped("towers/archer"));
  EXPECT_EQ(view->backgroundRect->rect.sizeDelta.y, 560) << "no perks";
  for (auto& perk : view->perkIcons) EXPECT_EQ(perk->_canvasGroup->alpha, 0);
  view->CloseCardView();

  // Three perks for two badges. The third is dropped with a warning and must not overwrite a badge
  // already filled.
  settings.perks = {Dict({Perk("Tower_All_Increase_Range", 10), Perk("Increase_Spell_Damage", 5), Perk("Tower_All_Increase_Range", 1)})};
  enginetest::LogCapture log;
  Open(Tapped("towers/archer"));
  EXPECT_EQ(view->backgroundRect->rect.sizeDelta.y, 700);
  EXPECT_EQ(view->perkIcons[0]->_canvasGroup->alpha, 1);
  EXPECT_EQ(view->perkIcons[1]->_canvasGroup->alpha, 1);
  // The perk type picks the sprite list and the archer's rarity picks the entry in it, here the
  // rare one.
  EXPECT_EQ(view->perkIcons[0]->_icon->sprite, "range-rare");
  EXPECT_EQ(view->perkIcons[1]->_icon->sprite, "spell-rare") << "the second value fills the second badge";
  EXPECT_EQ(log.Count(engine::LogType::Warning, "Card info: 3 perks for 2 perk icons"), 1);
}

TEST_F(CardInfoViewTests, TheSnapshotIsAThirdOfTheScreenAndShowsOnceBlitted) {
  engine.GetDevice().screenWidth = 540;
  // Not a multiple of three: 961 / 3 is cut to 320, while 540 / 3 is 180 exactly.
  engine.GetDevice().screenHeight = 961;
  int blitted = 0;
  MetagameEvents::Instance()->EventCardInfoRenderTextureBlitted.Connect({nullptr, {}, [&] { ++blitted; }});
  Own("heroes/knight", 1, 0, 2, 10);
  // Called without stepping, so the checks below see the view before the snapshot exists. The
  // image must be empty and transparent until then.
  view->OpenCardView(Tapped("heroes/knight"), true);
  EXPECT_EQ(rawImage->texture, nullptr);
  EXPECT_EQ(rawGroup->alpha, 0);
  EXPECT_EQ(view->buttonsCanvasGroup->alpha, 0) << "usage buttons hidden";
  EXPECT_FALSE(view->buttonsCanvasGroup->blocksRaycasts);
  for (int i = 0; i < 3; ++i) Step(Frame);
  ASSERT_NE(view->RenderTexture(), nullptr);
  EXPECT_EQ(view->RenderTexture()->Width(), 180);
  EXPECT_EQ(view->RenderTexture()->Height(), 320);
  EXPECT_EQ(rawImage->texture, view->RenderTexture());
  EXPECT_EQ(rawGroup->alpha, 1);
  // One event after three frames, so the snapshot is taken once per opening and not once per
  // frame.
  EXPECT_EQ(blitted, 1);
  // The texture is made once.
  const auto first = view->RenderTexture();
  view->CloseCardView();
  EXPECT_EQ(rawGroup->alpha, 0);
  Open(Tapped("heroes/knight"));
  // The second opening must reuse the same texture object; closing merely makes the image
  // transparent.
  EXPECT_EQ(view->RenderTexture(), first);
  // A card without configuration: no rows, no skill pages.
  EXPECT_FALSE(view->_skillIconsParent->ActiveSelf());
  EXPECT_EQ(view->EnlargedCard(), view->heroCard.Get());
}

}  // namespace

namespace {

// The view as authored, with the widgets it instances.
TEST_F(CardInfoViewTests, ThePrefabComesWiredAndOpensATowerCard) {
  engine::PrefabLibrary prefabs;
  std::vector<std::pair<std::string, std::filesystem::path>> files;
  for (const char* name : {"CardView", "CardSkillIcon", "CardPerkBadge", "CardRankRow", "CardStatRow", "CardTypeRow", "CardLevelUpView", "CardInfoView"}) {
    files.emplace_back(name, std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs" / (std::string(name) + ".prefab"));
  }
  // The view is looked up in a library that also holds the widgets named above, since its prefab
  // instances them.
  prefabs.AddFiles(files);
  ASSERT_NE(prefabs.Find("CardInfoView"), nullptr);
  engine::SceneObject* root = engine.Instantiate(*prefabs.Find("CardInfoView"));
  auto* authored = root->GetComponent<CardInfoView>();
  ASSERT_NE(authored, nullptr);
  for (CustomButton* b : {authored->_useButton.Get(), authored->_upgradeButton.Get(), authored->_upgradeButtonNotEnoughMoney.Get(),
                          authored->_unequipButton.Get()}) {
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->GetButton(), nullptr);
  }
  // One more than in the view built by hand: the statistics page and four skill pages.
  ASSERT_EQ(authored->_skillIcons.size(), 5u);
  for (std::size_t i = 0; i < authored->_skillIcons.size(); ++i) {
    ASSERT_NE(authored->_skillIcons[i].Get(), nullptr);
    EXPECT_EQ(authored->_skillIcons[i]->GetIndex(), static_cast<std::int32_t>(i)) << "each page icon's index is its position";
  }
  ASSERT_GE(authored->_statIcons.size(), 2u);
  // The cast checks the actual type of the first row. The list holds rows through a common type,
  // so a plain row in first place would otherwise go unnoticed.
  EXPECT_NE(dynamic_cast<StatRankIcon*>(authored->_statIcons[0].Get()), nullptr) << "the rank row first";
  for (auto& row : authored->_statIcons) EXPECT_NE(row.Get(), nullptr);
  for (auto& perk : authored->perkIcons) EXPECT_NE(perk.Get(), nullptr);
  EXPECT_NE(authored->_statTypeIcon.Get(), nullptr);
  for (CardView* card : {authored->heroCard.Get(), authored->towerCard.Get(), authored->powerCard.Get()}) EXPECT_NE(card, nullptr);
  EXPECT_NE(authored->rareNameText.Get(), nullptr);
  EXPECT_NE(authored->simulateLevelText.Get(), nullptr);

  auto* raw = root->CreateChild("Raw")->AddComponent<engine::RawImage>();
  // The snapshot's canvas group is null here, so opening has to work without one. The root itself
  // serves as the parent for the level-up screen.
  authored->Configure(root, raw, nullptr);
  authored->Initialize();
  ASSERT_NE(authored->GetLevelUpScreen(), nullptr) << "made from the authored template";
  EXPECT_EQ(authored->GetLevelUpScreen()->Owner()->Parent(), root);
  // Making the screen from its template must not open it, and the view itself must start closed
  // and transparent.
  EXPECT_FALSE(authored->GetLevelUpScreen()->IsOpen());
  EXPECT_EQ(authored->GetState(), CardInfoView::State::Closed);
  EXPECT_EQ(authored->canvasGroup->alpha, 0);
  Own("towers/archer", 2, 5, 2, 10);
  authored->OpenCardView(Tapped("towers/archer"), false);
  // Six frames, 0.6 s, have to cover the opening time authored in the prefab, which this test
  // leaves unchanged.
  for (int i = 0; i < 6; ++i) Step(Frame);
  EXPECT_EQ(authored->GetState(), CardInfoView::State::Open);
  EXPECT_EQ(authored->canvasGroup->alpha, 1);
  EXPECT_EQ(authored->EnlargedCard(), authored->towerCard.Get());
  EXPECT_TRUE(authored->rareNameText->Owner()->ActiveSelf()) << "the rare card's name";
  EXPECT_TRUE(authored->_upgradeButton->Owner()->ActiveSelf());
  EXPECT_EQ(authored->cardInfoScaler->localScale.x, 1) << "scaled up to its final size";
  // Ends the view's work while its objects and the event hub still exist.
  authored->Deinitialize();
}

}  // namespace

namespace {

// A scene with empty hooks, there so that the controller has something to be initialized with.
class BareScene : public client::Scene {
 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

// The controller hands its references to the view it loaded, opens it on the tapped card and
// closes it through the close path, which raises the closed event.
TEST_F(CardInfoViewTests, TheControllerConfiguresOpensAndClosesTheLoadedView) {
  // The content functions are shared and the ones installed below capture locals by reference, so
  // the saved pair must be put back before the test returns.
  const auto saved = client::metagame::AsyncViewController::Content();
  engine::SceneObject* loaded = nullptr;
  client::metagame::AsyncViewController::Content() = {
      [&](const std::string&, engine::SceneObject* parent) {
        // Nothing is loaded. The view from BuildView is moved under a new object and the operation
        // is returned as already succeeded, so the controller finds this very view in its "loaded"
        // content. The second function, for releasing, does nothing.
        auto op = std::make_shared<engine::ContentOperation>();
        loaded = parent->CreateChild("Loaded");
        view->Owner()->SetParent(loaded);
        op->instance = loaded;
        op->status = engine::ContentOperation::Status::Succeeded;
        return op;
      },
      [](const std::shared_ptr<engine::ContentOperation>&) {}};
  engine.GetDevice().systemMemoryMb = 8192;
  // 720 / 540 is about 1.33, a squarer shape than a phone's, and this is what selects the 0.85
  // scale checked below.
  engine.GetDevice().screenWidth = 540;
  engine.GetDevice().screenHeight = 720;
  auto* controller = engine.CreateObject("Controller")->AddComponent<client::metagame::CardInfoController>();
  // A parent other than the fixture's levelUpParent, so the later check proves that the controller
  // passed on its own reference.
  engine::SceneObject* parent = engine.CreateObject("LevelUpParent");
  controller->levelUpViewParent = parent;
  controller->renderTextureImage = rawImage;
  controller->renderTextureCanvasGroup = rawGroup;
  auto* scene = engine.CreateObject("MainScene")->AddComponent<BareScene>();
  controller->Initialize(*scene);
  for (int i = 0; i < 3; ++i) Step(Frame);
  ASSERT_EQ(controller->GetCardInfoView(), view);
  EXPECT_EQ(view->GetLevelUpParent(), parent);
  // The texture is already there before any card has been opened.
  EXPECT_NE(view->RenderTexture(), nullptr);
  EXPECT_EQ(view->cardInfoScale.x, 0.85f) << "a 540 x 720 screen is tablet-like";

  int closed = 0;
  MetagameEvents::Instance()->EventCardInfoClosed.Connect({nullptr, {}, [&] { ++closed; }});
  Own("towers/archer", 2, 0, 2, 10);
  CardView* tapped = Tapped("towers/archer");
  controller->OpenCardView(tapped, true);
  for (int i = 0; i < 5; ++i) Step(Frame);
  EXPECT_EQ(view->GetState(), CardInfoView::State::Open);
  EXPECT_EQ(view->SelectedCard(), tapped);
  EXPECT_EQ(view->buttonsCanvasGroup->alpha, 0);
  controller->CloseView();
  // Checked without a frame in between: closing takes effect within the call.
  EXPECT_EQ(view->GetState(), CardInfoView::State::Closed);
  EXPECT_EQ(closed, 1);
  controller->CloseView();
  EXPECT_EQ(closed, 1) << "closing a closed view raises nothing";

  // The deck builder hands its widgets over: those with the copies to level up are kept.
  Own("heroes/knight", 1, 5, 2, 10);
  CardView* ready = Tapped("heroes/knight");
  // The archer has 0 copies of 2 and the knight 5 of 2, so the knight alone is kept.
  controller->RefreshLevelUpScreen({tapped, ready});
  ASSERT_NE(view->GetLevelUpScreen(), nullptr);
  EXPECT_EQ(view->GetLevelUpScreen()->CardsAvailableToLevelUp(), std::vector<MetagameCard*>{&Card("heroes/knight")});
  client::metagame::AsyncViewController::Content() = saved;
}

}  // namespace

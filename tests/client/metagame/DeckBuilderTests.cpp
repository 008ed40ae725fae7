/*
 * Tests the deck building screen from its parts up to the whole: the sortable card containers, the
 * pop-over with a card's buttons, and the view that equips cards, switches deck slots and sends
 * changed decks to the backend. A shared fixture fills the card data with an owned catalogue, and
 * later fixtures build on it by adding a container, a pop-over or a complete view. In the view
 * tests the decks go into the data manager first, Build then wires and initialises the view, and
 * the test plays the player's taps through its methods. What would go to the backend is caught by
 * replaceable static send functions, which the fixture puts back afterwards.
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
#include "client/cards/DeckInfo.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/metagame/CardView.h"
#include "client/metagame/DeckBuilderCollection.h"
#include "client/metagame/DeckBuilderView.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameUI.h"
#include "client/metagame/NotificationIconView.h"
#include "client/ui/RarityVisuals.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/lockstep/AssetId.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/client/metagame/CardTestData.h"
#include "tests/client/metagame/CardScreenFixture.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/AppPrefabs.h"

namespace {

using client::MetagameCard;
using client::MetagameCardsDataProvider;
using client::metagame::CardSelection;
using client::metagame::CardUIState;
using client::metagame::CardView;
using client::metagame::DeckBuilderUIState;
using client::metagame::DeckBuilderView;
using client::metagame::DeckCardContainer;
using Order = DeckCardContainer::OrderState;
using Rarity = MetagameCard::CardRarity;
using Type = MetagameCard::CardType;

// Seconds per simulated frame; the tests use it to let pending work run, not to measure an
// animation.
constexpr double Frame = 0.1;

// Each list holds one card more than the deck has slots for its kind: two heroes for one slot,
// four powers for three, five towers for four. A full deck therefore leaves one spare of each kind
// to equip.
const char* const Heroes[] = {"heroes/knight", "heroes/mage"};
const char* const Powers[] = {"powers/fireball", "powers/frost", "powers/heal", "powers/storm"};
const char* const Towers[] = {"towers/archer", "towers/mortar", "towers/cannon", "towers/tesla", "towers/vines"};

// A text element with its main text.
client::DropShadowText* Label(engine::SceneObject* object) {
  auto* label = object->AddComponent<client::DropShadowText>();
  label->_text = object->AddComponent<engine::Text>();
  return label;
}

// Keeps what follows the slash, so towers/archer becomes card-archer here and owned-archer in
// RecordOf. The catalogue id and the owned record's id differ on purpose, so a mix-up of the two
// shows in the tests. A name without a slash is kept whole, because npos + 1 wraps to 0.
std::string IdOf(const std::string& asset) { return "card-" + asset.substr(asset.find('/') + 1); }
std::string RecordOf(const std::string& asset) { return "owned-" + asset.substr(asset.find('/') + 1); }

// A catalogue of two heroes, four spells and five towers, all owned; the card widget prefab for
// every widget; a fresh save folder and data cache.
class DeckBuilderTests : public cardtest::CardScreenTest {
 protected:
  void SetUp() override {
    CardScreenTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be checked
    // here before the rest runs on a half-made fixture.
    if (HasFatalFailure()) return;
    auto list = [](const auto& names) {
      engine::Json out = engine::Json::array();
      for (const char* name : names) out.push_back({{"asset", name}, {"cardSprite", name}});
      return out;
    };
    // The catalogue, the card references and the owned records all have to be in place before
    // OnCardsLoaded is called on the provider below. The asset name links catalogue and
    // references, and the reference id links references and owned records.
    MetagameCardsDataProvider::AuthoredCatalogue() = std::make_shared<const client::MetagameCardsData>(
        client::MetagameCardsData::FromJson({{"heroes", list(Heroes)}, {"powers", list(Powers)}, {"towers", list(Towers)}}));
    auto references = std::make_shared<backend::CardsReferencesData>();
    std::vector<backend::CardData> owned;
    auto add = [&](const auto& names, const std::string& type) {
      for (const char* name : names) {
        references->cardReference->push_back(cardtest::Entry(IdOf(name), name, Rarity::COMMON, type));
        backend::CardData record;
        record._id = RecordOf(name);
        record.referenceCardId = IdOf(name);
        owned.push_back(record);
      }
    };
    // The add helper pushes through cardReference, so it needs a vector to point at before the
    // first call.
    references->cardReference = std::vector<backend::CardReferenceData>{};
    add(Heroes, "Hero");
    add(Powers, "Spell");
    add(Towers, "Tower");
    backend::CardsDataManager::Instance()->SetCardsReferencesData(references);
    backend::CardsDataManager::Instance()->SetCardsData(owned);
    client::CommonAssets::Instance()->assets.grayScaleMaterial = "GrayScale";
    Provider().OnCardsLoaded();
    // Gives the cards one known state: unlocked, level 1, already acknowledged and tied to their
    // owned record. Tests then change just the fields they are about.
    for (MetagameCard* card : Provider().GetAllCards()) {
      card->locked = false;
      card->_cardsSave.Level = 1;
      card->_cardsSave._id = RecordOf(card->asset);
      card->SetAcknowledged(true);
    }
    Step(Frame);
  }
  // These functions are static and would outlive the test. The send functions of the view tests
  // capture the fixture, so leaving them installed would let a later test call into a destroyed
  // object.
  void TearDown() override {
    client::DeckInfo::FTUECompleted() = nullptr;
    DeckBuilderView::Sends() = saved;
    CardScreenTest::TearDown();
  }


  // A new widget from the prefab, bound to the card when one is given.
  CardView* Widget(MetagameCard* card = nullptr, engine::SceneObject* parent = nullptr) {
    CardView* view = NewWidget();
    if (view == nullptr) return nullptr;
    // The CardView may sit below the prefab's root, so the climb finds the topmost object; moving
    // the view's own object would tear it out of its prefab.
    engine::SceneObject* root = view->Owner();
    while (root->Parent() != nullptr) root = root->Parent();
    if (parent != nullptr) root->SetParent(parent, false);
    if (card != nullptr) view->Configure(card);
    return view;
  }

  // Taken when the fixture is constructed, before a SetUp replaces the functions. It still holds
  // the originals when a test runs SetUp a second time.
  DeckBuilderView::DeckSends saved = DeckBuilderView::Sends();
};

// ---- Collection containers ----

class ContainerTests : public DeckBuilderTests {
 protected:
  // Builds a container by hand with just the parts the sorting tests read. The header child takes
  // index 0 under the parent, so the card at list position i is expected at child i + 1. The
  // callback given to Initialize counts how often an order was applied.
  DeckCardContainer* Container() {
    engine::SceneObject* object = engine.CreateObject("container");
    children = object->CreateChild("cards");
    children->CreateChild("header");
    auto* container = object->AddComponent<DeckCardContainer>();
    container->childsTransform = children;
    container->_ascendingImage = object->AddComponent<engine::Image>();
    container->_ascendingSprite = "Up";
    container->_descendingSprite = "Down";
    container->Initialize([this] { ++ordersSet; });
    return container;
  }
  // Widgets for the named towers with the given levels and rarities.
  std::vector<CardView*> Widgets(const std::vector<std::tuple<const char*, int, Rarity>>& cards) {
    std::vector<CardView*> out;
    for (const auto& [name, level, rarity] : cards) {
      MetagameCard& card = Card(name);
      card._cardRarity = rarity;
      CardView* w = Widget(&card, children);
      w->SetLevel(level);
      out.push_back(w);
    }
    return out;
  }
  static std::vector<std::string> Names(const std::vector<CardView*>& list) {
    std::vector<std::string> out;
    for (CardView* w : list) out.push_back(w->GetMetagameCard()->asset);
    return out;
  }

  engine::SceneObject* children = nullptr;
  int ordersSet = 0;
};

// The first state after SetList is RarityAscendant, and the last expected state is that one again,
// so each row is a full cycle. Towers have the extra Type order between the rank and level orders.
TEST_F(ContainerTests, TheSortButtonCyclesSevenOrdersForTowersAndSixForTheOthers) {
  struct Case {
    Type type;
    std::vector<Order> expected;
  };
  const std::vector<Case> cases = {
      {Type::Hero, {Order::RarityDescendant, Order::RankAscendant, Order::RankDescendant, Order::LevelAscendant, Order::LevelDescendant, Order::RarityAscendant}},
      {Type::Power, {Order::RarityDescendant, Order::RankAscendant, Order::RankDescendant, Order::LevelAscendant, Order::LevelDescendant, Order::RarityAscendant}},
      {Type::Tower,
       {Order::RarityDescendant, Order::RankAscendant, Order::RankDescendant, Order::Type, Order::LevelAscendant, Order::LevelDescendant,
        Order::RarityAscendant}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    DeckCardContainer* container = Container();
    container->SetList(Widgets({{"towers/archer", 1, Rarity::COMMON}}), c.type);
    EXPECT_EQ(container->GetOrderState(), Order::RarityAscendant);
    for (Order next : c.expected) {
      container->ToggleState();
      EXPECT_EQ(container->GetOrderState(), next);
    }
  }
}

// The card data is chosen to expose ties and the rule for locked cards. The locked cannon has the
// highest level and rarity, so it would lead the descending orders if the lock did not count
// first. Tesla and mortar share level 5, and the epic tesla comes first in both level directions.
// Mortar and vines share a rarity, and mortar at level 5 precedes vines at level 1 in both rarity
// directions, so reversing an order does not reverse its tie-break.
TEST_F(ContainerTests, EachOrderSortsByItsKeysWithLockedCardsLastAndSetsItsButton) {
  DeckCardContainer* container = Container();
  std::vector<CardView*> widgets = Widgets({{"towers/archer", 3, Rarity::RARE},
                                            {"towers/mortar", 5, Rarity::COMMON},
                                            {"towers/cannon", 9, Rarity::LEGENDARY},
                                            {"towers/tesla", 5, Rarity::EPIC},
                                            {"towers/vines", 1, Rarity::COMMON}});
  Card("towers/cannon").locked = true;
  Card("towers/archer")._cardCategory = MetagameCard::CardCategory::MAGIC;
  Card("towers/mortar")._cardCategory = MetagameCard::CardCategory::ARTILLERY;
  Card("towers/tesla")._cardCategory = MetagameCard::CardCategory::BARRACK;
  Card("towers/vines")._cardCategory = MetagameCard::CardCategory::MAGIC;
  // Categories were changed after the widgets were bound, so they are bound again. The levels
  // follow once more, so that the sort sees these numbers whatever the binding wrote.
  for (CardView* w : widgets) w->Configure(w->GetMetagameCard());
  widgets[0]->SetLevel(3), widgets[1]->SetLevel(5), widgets[2]->SetLevel(9), widgets[3]->SetLevel(5), widgets[4]->SetLevel(1);
  container->SetList(widgets, Type::Tower);

  struct Case {
    Order order;
    std::vector<std::string> expected;
    std::string key, sprite;
    // Opacity of the direction arrow. The Type order has no direction, so its arrow is
    // transparent, though the sprite is still set.
    float alpha;
  };
  const std::vector<Case> cases = {
      {Order::LevelAscendant, {"towers/vines", "towers/archer", "towers/tesla", "towers/mortar", "towers/cannon"}, "DECK_BUILDER_FILTER_LEVEL", "Up", 1},
      {Order::LevelDescendant, {"towers/tesla", "towers/mortar", "towers/archer", "towers/vines", "towers/cannon"}, "DECK_BUILDER_FILTER_LEVEL", "Down", 1},
      {Order::RarityAscendant, {"towers/mortar", "towers/vines", "towers/archer", "towers/tesla", "towers/cannon"}, "DECK_BUILDER_FILTER_RARITY", "Up", 1},
      {Order::RarityDescendant, {"towers/tesla", "towers/archer", "towers/mortar", "towers/vines", "towers/cannon"}, "DECK_BUILDER_FILTER_RARITY", "Down", 1},
      {Order::Type, {"towers/tesla", "towers/archer", "towers/vines", "towers/mortar", "towers/cannon"}, "DECK_BUILDER_FILTER_TYPE", "Down", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.order));
    // Compared after the change to show that setting an order runs the callback exactly once.
    const int before = ordersSet;
    container->SetOrderState(c.order);
    EXPECT_EQ(Names(container->CardsList()), c.expected);
    EXPECT_EQ(container->ButtonKey(), c.key);
    EXPECT_EQ(container->_ascendingImage->sprite, c.sprite);
    EXPECT_EQ(container->_ascendingImage->color.a, c.alpha);
    EXPECT_EQ(ordersSet, before + 1);
    // The display order under the parent follows the list.
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(children->Child(i + 1)->GetComponentInChildren<CardView>(true), container->CardsList()[i]);
    }
  }
  // Rank orders put the locked card last too, whatever its rank.
  for (Order order : {Order::RankAscendant, Order::RankDescendant}) {
    container->SetOrderState(order);
    EXPECT_EQ(container->CardsList().back()->GetMetagameCard()->asset, "towers/cannon");
  }
}

// The three cards tie on level and rarity and start in an order that is not alphabetical. Passing
// through several orders has to leave them as they were, so neither an unstable sort nor a hidden
// tie-break by name would pass.
TEST_F(ContainerTests, EqualCardsKeepTheirOrderWhenAnOrderIsApplied) {
  DeckCardContainer* container = Container();
  std::vector<CardView*> widgets =
      Widgets({{"towers/tesla", 2, Rarity::COMMON}, {"towers/archer", 2, Rarity::COMMON}, {"towers/vines", 2, Rarity::COMMON}});
  container->SetList(widgets, Type::Tower);
  const std::vector<std::string> first = Names(container->CardsList());
  EXPECT_EQ(first, (std::vector<std::string>{"towers/tesla", "towers/archer", "towers/vines"}));
  container->SetOrderState(Order::RarityAscendant);
  container->SetOrderState(Order::LevelDescendant);
  container->SetOrderState(Order::RarityAscendant);
  EXPECT_EQ(Names(container->CardsList()), first);
}

// Both numbers come out as 2 but count different cards. Owned are archer, hidden or not, and
// mortar; the total leaves out the hidden archer and takes mortar and the locked cannon.
TEST_F(ContainerTests, TheCounterCountsAHiddenOwnedCardAsOwnedButNotInTheTotal) {
  DeckCardContainer* container = Container();
  engine::SceneObject* text = engine.CreateObject("counter");
  container->cardsAmountText = Label(text);
  std::vector<CardView*> widgets =
      Widgets({{"towers/archer", 1, Rarity::COMMON}, {"towers/mortar", 1, Rarity::COMMON}, {"towers/cannon", 1, Rarity::COMMON}});
  Card("towers/archer")._cardsSave.isHidden = true;
  Card("towers/cannon").locked = true;
  container->SetList(widgets, Type::Tower);
  EXPECT_EQ(container->cardsAmountText->GetText(), "DECK_BUILDER_FOUND 2/2");
}

// ---- Selection pop-over ----

class SelectionTests : public DeckBuilderTests {
 protected:
  void SetUp() override {
    DeckBuilderTests::SetUp();
    engine::SceneObject* object = engine.CreateObject("selection");
    selection = object->AddComponent<CardSelection>();
    selection->canvasGroup = object->AddComponent<engine::CanvasGroup>();
    auto button = [&](const char* name) {
      engine::SceneObject* b = object->CreateChild(name);
      // The image starts with a known material, so the tests can see it swapped for a locked card
      // and put back for the next one.
      b->AddComponent<engine::Image>()->material = "Default";
      return b->AddComponent<engine::Button>();
    };
    selection->_btnEquip = button("equip");
    selection->_btnUnequip = button("unequip");
    selection->_btnInfo = button("info");
    selection->_btnLevelUp = button("levelup");
    selection->_lockedButtonImage = object->CreateChild("locked")->AddComponent<engine::CanvasGroup>();
    selection->_towerContent = object->CreateChild("tower")->AddComponent<engine::CanvasGroup>();
    selection->levelTextTower = Label(selection->_towerContent->Owner());
    selection->iconTower = selection->_towerContent->Owner()->CreateChild("icon")->AddComponent<engine::Image>();
    // Comes last, after the buttons and groups it works with have been assigned.
    selection->Initialize();
  }
  [[nodiscard]] bool Shown(engine::Button* b) const { return b->Owner()->ActiveSelf(); }
  CardSelection* selection = nullptr;
};

// The rows share one pop-over and one card, so each pass also shows that nothing is left over from
// the row before. Info and level-up exclude each other, as do equip and unequip, and a locked card
// keeps info alone.
TEST_F(SelectionTests, ButtonsFollowTheCardsLockEquipAndLevelUpState) {
  struct Case {
    const char* name;
    bool locked, equipped, canLevelUp;
    bool equip, unequip, info, levelUp;
  };
  const std::vector<Case> cases = {
      {"owned", false, false, false, true, false, true, false},
      {"equipped", false, true, false, false, true, true, false},
      {"can level up", false, false, true, true, false, false, true},
      {"locked", true, false, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MetagameCard& card = Card("towers/archer");
    card.locked = c.locked;
    card._cardsSave.Level = 2;
    // Level-up is offered when the experience reaches the requirement: 10 against 5 allows it, 0
    // does not.
    card._cardsSave.Experience = c.canLevelUp ? 10 : 0;
    card._cardsSave.requiredUpgradeExperience = 5;
    CardView* widget = Widget(&card);
    widget->SetLevel(2);
    widget->SetEquipped(c.equipped);
    selection->ShowSelection(*widget);
    EXPECT_EQ(Shown(selection->_btnEquip.Get()), c.equip);
    EXPECT_EQ(Shown(selection->_btnUnequip.Get()), c.unequip);
    EXPECT_EQ(Shown(selection->_btnInfo.Get()), c.info);
    EXPECT_EQ(Shown(selection->_btnLevelUp.Get()), c.levelUp);
    EXPECT_EQ(selection->GetState(), CardSelection::State::Visible);
    EXPECT_EQ(selection->canvasGroup->alpha, 1);
    EXPECT_EQ(selection->CurrentLevelText()->GetText(), c.locked ? "" : "CARD_STAT_LEVEL_TEXT 2");
    // A locked card's equip button is not just hidden: it also stops taking clicks and turns grey,
    // so the state is right even where the button is drawn.
    EXPECT_EQ(selection->_btnEquip->interactable, !c.locked);
    EXPECT_EQ(selection->_btnEquip->GetComponent<engine::Image>()->material, c.locked ? "GrayScale" : "Default");
    EXPECT_EQ(selection->_lockedButtonImage->alpha, c.locked ? 1 : 0);
    selection->HideSelection();
    EXPECT_EQ(selection->canvasGroup->alpha, 0);
    // A pop-over that is merely transparent would still swallow taps meant for the cards below, so
    // hiding has to stop raycasts as well.
    EXPECT_FALSE(selection->canvasGroup->blocksRaycasts);
  }
}

// The pop-over does not equip by itself; it runs the callback of the widget it was shown for. All
// three callbacks write to the same list, so a button wired to the wrong one would show up there.
// Pressing equip hides the pop-over, which is why it is shown again before info is pressed.
TEST_F(SelectionTests, TheEquipButtonRunsTheWidgetsEquipAndHides) {
  CardView* widget = Widget(&Card("towers/archer"));
  std::vector<std::string> calls;
  widget->ConfigureCallbacks(nullptr, [&](CardView*) { calls.push_back("equip"); }, [&](CardView*) { calls.push_back("unequip"); },
                             [&](CardView*) { calls.push_back("info"); });
  selection->ShowSelection(*widget);
  selection->_btnEquip->onClick.Invoke();
  EXPECT_EQ(selection->GetState(), CardSelection::State::Hidden);
  selection->ShowSelection(*widget);
  selection->_btnInfo->onClick.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"equip", "info"}));
}

// ---- The deck builder ----

class TestDeckBuilderView : public DeckBuilderView {
 public:
  using DeckBuilderView::OnClosed;
  using DeckBuilderView::OnOpen;
};

// One call to the backend as the view made it: edit for a slot with a stored deck, create for a
// slot without one.
struct Sent {
  std::string kind;
  std::int32_t slot;
  backend::DeckData record;
};

// A deck builder assembled from the card widget prefab, with a recording backend.
class ViewTests : public DeckBuilderTests {
 public:
  void SetUp() override {
    DeckBuilderTests::SetUp();
    // An edit hands over a function that yields the record, while a create hands over the record
    // itself. The recorder calls the function at once, so it keeps the content as it was at the
    // time of sending.
    DeckBuilderView::Sends() = {[this](std::function<backend::DeckData()> record, std::int32_t slot) { sent.push_back({"edit", slot, record()}); },
                                [this](backend::DeckData record, std::int32_t slot) { sent.push_back({"create", slot, std::move(record)}); }};
  }

  // Stores the decks in slot order and marks one as active. Since n is raised between the two
  // uses, ids count from 0 and names from 1: the first deck is deck-0, named Deck 1. Passing fewer
  // than three decks leaves tabs with no stored deck behind them. Call it before Build, because
  // the view equips the active deck when it is initialised.
  void Decks(const std::vector<std::vector<std::string>>& decks, std::int32_t selected = 0) {
    auto data = std::make_shared<backend::DecksData>();
    data->userDecks = std::vector<backend::DeckData>{};
    int n = 0;
    for (const auto& assets : decks) {
      backend::DeckData deck;
      deck._id = "deck-" + std::to_string(n++);
      deck.name = "Deck " + std::to_string(n);
      deck.activeDeck = n - 1 == selected;
      std::vector<std::string> ids;
      for (const std::string& a : assets) ids.push_back(RecordOf(a));
      deck.referenceCardIds = ids;
      data->userDecks->push_back(deck);
    }
    backend::CardsDataManager::Instance()->SetDecksData(data);
    backend::CardsDataManager::Instance()->SetSelectedDeckSlot(selected);
  }

  // Wires by hand what the prefab would supply. The number of widgets matters: one hero, three
  // powers and four towers give the deck positions 0, 1 to 3 and 4 to 7 that the tests index by.
  // Init comes last, when the references are set.
  TestDeckBuilderView* Build() {
    engine::SceneObject* root = engine.CreateObject("deck-builder");
    view = root->AddComponent<TestDeckBuilderView>();
    view->canvas = root->AddComponent<engine::Canvas>();
    // A known base order, against which the raised deck can be checked later.
    view->canvas->sortingOrder = 10;
    view->contentCanvasGroup = root->AddComponent<engine::CanvasGroup>();
    engine::SceneObject* templates = root->CreateChild("templates");
    // Keeps the templates out of sight; they are there to be copied, not shown.
    templates->SetActive(false);
    for (auto* templ : {&view->heroTemplate, &view->powerTemplate, &view->towerTemplate}) {
      CardView* w = Widget(nullptr, templates);
      *templ = w->Owner();
    }
    auto container = [&](const char* name, engine::Ref<engine::SceneObject>& rect, engine::Ref<DeckCardContainer>& c) {
      engine::SceneObject* o = root->CreateChild(name);
      rect = o;
      c = o->AddComponent<DeckCardContainer>();
    };
    container("heroes", view->heroesContainer, view->heroesCardContainer);
    container("towers", view->towersContainer, view->towersCardContainer);
    container("powers", view->powersContainer, view->powersCardContainer);
    engine::SceneObject* deck = root->CreateChild("deck");
    view->deckContainer = deck;
    view->equippedHero = Widget(nullptr, deck);
    for (int i = 0; i < 3; ++i) view->equippedPowers.emplace_back(Widget(nullptr, deck));
    for (int i = 0; i < 4; ++i) view->equippedTowers.emplace_back(Widget(nullptr, deck));
    view->equippingCardPower = Widget(nullptr, root);
    view->equippingCardTower = Widget(nullptr, root);
    engine::SceneObject* panel = root->CreateChild("panel");
    view->equippingPanel = panel->AddComponent<client::metagame::DeckEquippingPanel>();
    view->equippingPanel->canvasGroup = panel->AddComponent<engine::CanvasGroup>();
    view->exitEquipButton = root->CreateChild("exit")->AddComponent<engine::Button>();
    engine::SceneObject* tabs = root->CreateChild("tabs");
    view->tabsViewDeckSlots = tabs->AddComponent<client::metagame::TabsViewDeckSlots>();
    for (int i = 0; i < 3; ++i) view->tabsViewDeckSlots->tabs.push_back(tabs->CreateChild("slot")->AddComponent<client::TabView>());
    // Counts slot selections made through the tabs, so the swipe test can tell an ignored swipe
    // from one that was passed on.
    view->tabsViewDeckSlots->onSlotSelected = [this] { ++slotSelectedCalls; };
    view->Init();
    return view;
  }

  // Returns the card's widget in the collection. A card in the deck has a second widget in its
  // slot, and the two have separate states, so tests must pick the one they mean.
  CardView* InBuild(const std::string& asset) const { return view->GetSpecificInBuild(&Card(asset)); }
  [[nodiscard]] std::vector<std::string> SlotAssets() const {
    std::vector<std::string> out;
    // An empty slot becomes a dash, which keeps the later cards at their own index.
    for (CardView* slot : view->GetCardsInDeck()) out.push_back(slot->IsEmpty() ? "-" : slot->GetMetagameCard()->asset);
    return out;
  }
  static std::vector<std::string> Records(const std::vector<std::string>& assets) {
    std::vector<std::string> out;
    for (const std::string& a : assets) out.push_back(RecordOf(a));
    return out;
  }

  // These members are public because the edit functions in the saving test reach them through a
  // ViewTests reference, which protected access would not allow from a derived test class.
  TestDeckBuilderView* view = nullptr;
  std::vector<Sent> sent;
  int slotSelectedCalls = 0;
};

// Written in slot order, so it can be compared directly with SlotAssets. It leaves out
// heroes/mage, powers/storm and towers/vines.
const std::vector<std::string> FullDeck = {"heroes/knight", "powers/fireball", "powers/frost", "powers/heal",
                                           "towers/archer", "towers/mortar",   "towers/cannon", "towers/tesla"};

TEST_F(ViewTests, CreationBuildsTheCollectionAndEquipsTheActiveDeck) {
  Decks({FullDeck, {"heroes/mage", "missing-card", "towers/vines"}});
  Build();
  // Two heroes, four powers and five towers make 11. The heroes take positions 0 and 1 and the
  // next widget is a tower, so towers come before powers in the collection, unlike in the deck.
  ASSERT_EQ(view->CardsInBuild().size(), 11u);
  EXPECT_EQ(view->CardsInBuild().front()->GetMetagameCard()->asset, "heroes/knight");
  EXPECT_EQ(view->CardsInBuild()[2]->CardType(), Type::Tower);
  EXPECT_EQ(SlotAssets(), FullDeck);
  EXPECT_TRUE(InBuild("towers/archer")->IsEquipped());
  // While a card is in the deck its collection widget is hidden, so the player does not see it
  // twice.
  EXPECT_EQ(InBuild("towers/archer")->State(), CardUIState::Hidden);
  EXPECT_FALSE(InBuild("towers/vines")->IsEquipped());
  EXPECT_EQ(view->GetState(), DeckBuilderUIState::Idle);
  EXPECT_FALSE(view->ExistsEmptySlot(Type::Tower));
  EXPECT_EQ(view->GetFirstUnEquippedCard(Type::Tower), InBuild("towers/vines"));
}

// The automatic deck fill ends once a deck builder is made after the first-time experience.
TEST_F(ViewTests, CreationAfterTheFirstTimeExperienceEndsTheAutomaticDeckFill) {
  struct Case {
    const char* name;
    int ftue;  // -1: nobody installed the question
    bool autofillAfter;
  };
  for (const Case& c : {Case{"unknown", -1, true}, Case{"in the first-time experience", 0, true}, Case{"after it", 1, false}}) {
    // The flag is saved outside the view, so it is set again for each row; otherwise the result of
    // one row could carry into the next.
    backend::SaveGameManager::SaveAutofillDeck(true);
    if (c.ftue < 0) {
      client::DeckInfo::FTUECompleted() = nullptr;
    } else {
      client::DeckInfo::FTUECompleted() = [done = c.ftue == 1] { return done; };
    }
    Decks({FullDeck});
    Build();
    EXPECT_EQ(backend::SaveGameManager::AutofillDeck(), c.autofillAfter) << c.name;
    // The old view is shut down, destroyed and given a frame before the next row builds its own.
    view->Deinitialize();
    engine.Destroy(view->Owner());
    Step(Frame);
  }
}

TEST_F(ViewTests, EquippingATowerWithEveryTowerSlotFullWaitsForATowerSlot) {
  Decks({FullDeck});
  Build();
  CardView* vines = InBuild("towers/vines");
  // Vines is the fifth tower and the four tower slots are taken, so the view cannot choose a slot
  // and waits for the player. Meanwhile the collection widget is hidden and a separate tower
  // widget shows the waiting card.
  view->OnEquipCardClick(vines);
  EXPECT_EQ(view->GetState(), DeckBuilderUIState::WaitingEquip);
  EXPECT_EQ(vines->State(), CardUIState::Hidden);
  for (std::size_t i = 4; i < 8; ++i) EXPECT_EQ(view->GetCardsInDeck()[i]->State(), CardUIState::WaitingEquip);
  EXPECT_EQ(view->GetCardsInDeck()[1]->State(), CardUIState::Idle);
  EXPECT_EQ(view->EquippingCard(), view->equippingCardTower.Get());
  // The deck is raised above the dimmed collection.
  ASSERT_NE(view->deckContainer->GetComponent<engine::Canvas>(), nullptr);
  // Two above the root canvas's order of 10.
  EXPECT_EQ(view->deckContainer->GetComponent<engine::Canvas>()->sortingOrder, 12);
  EXPECT_EQ(view->equippingPanel->canvasGroup->alpha, 1);

  // A spell slot ignores the tap.
  view->OnSelectCardClick(view->GetCardsInDeck()[2]);
  EXPECT_EQ(view->GetState(), DeckBuilderUIState::WaitingEquip);
  EXPECT_EQ(SlotAssets(), FullDeck);

  // A tower slot takes the waiting card; the replaced tower is back in the collection.
  view->OnSelectCardClick(view->GetCardsInDeck()[5]);
  EXPECT_EQ(view->GetState(), DeckBuilderUIState::Idle);
  std::vector<std::string> expected = FullDeck;
  // Position 5 held mortar, which is the one card that leaves the deck.
  expected[5] = "towers/vines";
  EXPECT_EQ(SlotAssets(), expected);
  EXPECT_TRUE(vines->IsEquipped());
  EXPECT_FALSE(InBuild("towers/mortar")->IsEquipped());
  EXPECT_EQ(InBuild("towers/mortar")->State(), CardUIState::Idle);
  for (std::size_t i = 4; i < 8; ++i) EXPECT_EQ(view->GetCardsInDeck()[i]->State(), CardUIState::Idle);
  EXPECT_EQ(view->deckContainer->GetComponent<engine::Canvas>(), nullptr);
  EXPECT_EQ(view->equippingPanel->canvasGroup->alpha, 0);
  // The local deck holds the ids of owned records, not catalogue ids or asset names, in slot
  // order.
  EXPECT_EQ(*view->LocalDeckIds(0), Records(expected));
}

// Vines goes to index 5, the first free tower slot after archer. The hero has a single slot, so
// mage replaces knight at once and the view does not enter the waiting state as it does for
// towers.
TEST_F(ViewTests, EquipFillsTheFirstEmptySlotAndUnequipClearsIt) {
  Decks({{"heroes/knight", "powers/fireball", "towers/archer"}});
  Build();
  view->OnEquipCardClick(InBuild("towers/vines"));
  view->OnEquipCardClick(InBuild("heroes/mage"));
  EXPECT_EQ(view->GetState(), DeckBuilderUIState::Idle);
  EXPECT_EQ(SlotAssets(), (std::vector<std::string>{"heroes/mage", "powers/fireball", "-", "-", "towers/archer", "towers/vines", "-", "-"}));
  EXPECT_FALSE(InBuild("heroes/knight")->IsEquipped());
  view->OnUnEquipCardClick(view->GetCardsInDeck()[4]);
  // Clearing index 4 leaves vines at 5: cards are not moved up to close the gap.
  EXPECT_EQ(SlotAssets(), (std::vector<std::string>{"heroes/mage", "powers/fireball", "-", "-", "-", "towers/vines", "-", "-"}));
  EXPECT_FALSE(InBuild("towers/archer")->IsEquipped());
  EXPECT_TRUE(view->ExistsEmptySlot(Type::Tower));
}

// The menu is created after the view was initialised, so the view has to ask for the tutorial
// state later than Init. The same button press is made twice, and only the tutorial flag differs
// between them.
TEST_F(ViewTests, CancellingTheWaitIsIgnoredDuringATutorial) {
  Decks({FullDeck});
  Build();
  engine::SceneObject* menuRoot = engine.CreateObject("menu");
  auto* menu = menuRoot->AddComponent<client::metagame::MetagameUI>();
  view->OnEquipCardClick(InBuild("towers/vines"));
  ASSERT_EQ(view->GetState(), DeckBuilderUIState::WaitingEquip);
  menu->SetIsTutorialActive(true);
  view->exitEquipButton->onClick.Invoke();
  EXPECT_EQ(view->GetState(), DeckBuilderUIState::WaitingEquip);
  menu->SetIsTutorialActive(false);
  view->exitEquipButton->onClick.Invoke();
  EXPECT_EQ(view->GetState(), DeckBuilderUIState::Idle);
  EXPECT_EQ(InBuild("towers/vines")->State(), CardUIState::Idle);
  EXPECT_EQ(SlotAssets(), FullDeck);
}

TEST_F(ViewTests, SavingSendsOnlyTheDecksThatChanged) {
  // The same eight cards as the full deck in another order. Equipping sorts them into slots by
  // type, so the ids come out in a different sequence, and that alone must not count as a change.
  const std::vector<std::string> reordered = {"towers/tesla", "heroes/knight", "powers/heal", "powers/frost",
                                              "powers/fireball", "towers/cannon", "towers/mortar", "towers/archer"};
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> decks;
    std::function<void(ViewTests&)> edit;
    std::vector<std::pair<std::string, std::int32_t>> expected;
  };
  const std::vector<Case> cases = {
      {"nothing changed", {FullDeck, {"heroes/mage"}}, [](ViewTests&) {}, {}},
      {"ids reordered", {reordered}, [](ViewTests&) {}, {}},
      {"a card replaced",
       {FullDeck, {"heroes/mage"}},
       [](ViewTests& t) {
         t.view->OnUnEquipCardClick(t.view->GetCardsInDeck()[4]);
         t.view->OnEquipCardClick(t.InBuild("towers/vines"));
       },
       {{"edit", 0}}},
      {"only the slot switched", {FullDeck, {"heroes/mage"}, {}}, [](ViewTests& t) { t.view->SetSlot(1); }, {{"edit", 0}, {"edit", 1}}},
      {"a new slot filled",
       {FullDeck},
       [](ViewTests& t) {
         t.view->SetSlot(2);
         t.view->OnEquipCardClick(t.InBuild("heroes/mage"));
       },
       {{"edit", 0}, {"create", 2}}},
      {"a new slot left empty", {FullDeck}, [](ViewTests& t) { t.view->SetSlot(1); }, {{"edit", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent.clear();
    // Each row starts over inside one test body: the recorded calls and the data cache are cleared
    // first, and SetUp then fills in fresh card data and recorders.
    backend::DataManagerBase::Cache().RemoveAll();
    SetUp();
    Decks(c.decks);
    Build();
    view->OnOpen();
    c.edit(*this);
    // Closing comes after the edit, and the comparison is made after closing, when the changes
    // have been handed to the backend.
    view->OnClosed();
    std::vector<std::pair<std::string, std::int32_t>> got;
    for (const Sent& s : sent) got.emplace_back(s.kind, s.slot);
    EXPECT_EQ(got, c.expected);
    view->Deinitialize();
  }
}

// Moving from slot 0 to slot 2 gives three sends. Slot 0 loses its active flag and slot 2 is new;
// slot 1 is neither the old nor the new choice and keeps its cards, yet its record is sent too.
TEST_F(ViewTests, SentRecordsCarryTheSlotsIdsAndActiveFlag) {
  Decks({FullDeck, {"heroes/mage", "towers/vines"}});
  Build();
  view->OnOpen();
  view->SetSlot(2);
  view->OnEquipCardClick(InBuild("heroes/mage"));
  view->OnEquipCardClick(InBuild("powers/storm"));
  view->OnClosed();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].kind, "edit");
  EXPECT_EQ(sent[0].record._id, "deck-0");
  EXPECT_EQ(sent[0].record.name, "Deck 1");
  EXPECT_EQ(sent[0].record.activeDeck, false);
  EXPECT_EQ(*sent[0].record.referenceCardIds, Records(FullDeck));
  EXPECT_EQ(*sent[1].record.referenceCardIds, Records({"heroes/mage", "towers/vines"}));
  EXPECT_EQ(sent[2].kind, "create");
  // A new deck gets a default name and an empty id, since there is no stored record to take them
  // from.
  EXPECT_EQ(sent[2].record.name, "new Deck");
  EXPECT_EQ(sent[2].record._id, "");
  EXPECT_EQ(sent[2].record.activeDeck, true);
  // The record lists just the two cards that are equipped; the six empty slots leave no
  // placeholder.
  EXPECT_EQ(*sent[2].record.referenceCardIds, Records({"heroes/mage", "powers/storm"}));
  EXPECT_EQ(backend::CardsDataManager::Instance()->GetSelectedDeckSlot(), 2);
}

// A negative distance moves to the next slot and a positive one to the previous. The two ends
// behave differently: a swipe back from the first tab is dropped without a call, while a swipe on
// from the last still makes the call and leaves the index at 2. That is why three forward swipes
// give three calls over two moves.
TEST_F(ViewTests, SwipesOnTheSlotTabsTellTheDeckBuilderExceptPastTheFirst) {
  Decks({FullDeck, {"heroes/mage"}, {"heroes/knight"}});
  Build();
  view->OnOpen();
  auto* tabs = view->tabsViewDeckSlots.Get();
  ASSERT_EQ(tabs->IndexOf(tabs->SelectedTab()), 0);
  tabs->OnSwipeSlot(120);
  EXPECT_EQ(slotSelectedCalls, 0);
  EXPECT_EQ(tabs->IndexOf(tabs->SelectedTab()), 0);
  tabs->OnSwipeSlot(-120);
  EXPECT_EQ(slotSelectedCalls, 1);
  EXPECT_EQ(view->GetPlayerSelectedSlot(), 1);
  EXPECT_EQ(SlotAssets()[0], "heroes/mage");
  tabs->OnSwipeSlot(-120);
  tabs->OnSwipeSlot(-120);
  EXPECT_EQ(slotSelectedCalls, 3);
  EXPECT_EQ(tabs->IndexOf(tabs->SelectedTab()), 2);
  tabs->OnSwipeSlot(120);
  EXPECT_EQ(slotSelectedCalls, 4);
  EXPECT_EQ(view->GetPlayerSelectedSlot(), 1);
}

// There are two ways to undo a highlight. An element without a canvas gets one that is removed
// again, and the frame in between lets the removal finish. An element with its own canvas keeps it
// and gets its former order back, here from 9 to 3.
TEST_F(ViewTests, HighlightRaisesAnElementAndUndoesIt) {
  engine::SceneObject* element = engine.CreateObject("element");
  auto* highlight = element->AddComponent<client::metagame::HighlightElementUI>();
  highlight->Highlight(*element, 7);
  ASSERT_NE(element->GetComponent<engine::Canvas>(), nullptr);
  EXPECT_EQ(element->GetComponent<engine::Canvas>()->sortingOrder, 7);
  highlight->RemoveHighlight();
  Step(Frame);
  EXPECT_EQ(element->GetComponent<engine::Canvas>(), nullptr);
  auto* own = element->AddComponent<engine::Canvas>();
  own->sortingOrder = 3;
  highlight->Highlight(*element, 9);
  EXPECT_EQ(own->sortingOrder, 9);
  highlight->RemoveHighlight();
  EXPECT_EQ(own->sortingOrder, 3);
}

}  // namespace

namespace {

// The other view tests wire the view by hand, so a reference missing from the real prefab would go
// unnoticed there. This one loads the prefab from the content folder, checks its references, and
// then runs it with the same decks. CardView is loaded along with it because the view is made of
// card widgets.
TEST_F(ViewTests, ThePrefabWiresTheViewAndCreatesTheCollection) {
  testsupport::AppPrefabs prefabs(BATTLE_CONTENT_DIR, {"CardView", "DeckBuilderView"});
  const engine::SceneObject* templ = prefabs.library.Find("DeckBuilderView");
  ASSERT_NE(templ, nullptr);
  engine.Instantiate(*templ, nullptr);
  auto* built = engine.FindObjectOfType<DeckBuilderView>(true);
  ASSERT_NE(built, nullptr);
  for (const engine::Object* part : std::vector<const engine::Object*>{
           built->canvas.Get(), built->equippingPanel.Get(), built->cardSelection.Get(), built->tabsViewDeckSlots.Get(), built->equippedHero.Get(),
           built->heroesCardContainer.Get(), built->towersCardContainer.Get(), built->powersCardContainer.Get(), built->heroTemplate.Get(),
           built->exitEquipButton.Get(), built->deckContainer.Get(), built->cardSelection->_btnEquip.Get()}) {
    EXPECT_NE(part, nullptr);
  }
  EXPECT_EQ(built->equippedPowers.size(), 3u);
  EXPECT_EQ(built->equippedTowers.size(), 4u);
  EXPECT_EQ(built->tabsViewDeckSlots->Count(), 3);
  Decks({FullDeck});
  built->Init();
  EXPECT_EQ(built->CardsInBuild().size(), 11u);
  // The five towers are the sole children here, with no header object as in the container tests.
  EXPECT_EQ(built->towersContainer->ChildCount(), 5u);
  ASSERT_EQ(built->GetCardsInDeck().size(), 8u);
  // Index 7 is the last tower slot, so a match shows that the prefab lists its slots in the
  // expected order and number.
  EXPECT_EQ(built->GetCardsInDeck()[7]->GetMetagameCard()->asset, "towers/tesla");
  // The sort button cycles the container's order.
  built->towersCardContainer->_filterButton->onClick.Invoke();
  // One press moves on from the starting order, RarityAscendant.
  EXPECT_EQ(built->towersCardContainer->GetOrderState(), Order::RarityDescendant);
  built->Deinitialize();
}

}  // namespace

namespace {

// Keeps the function passed to the edit send and calls it later, as a retry would. It is called
// once while the view exists and once after the view was destroyed, and both have to give the
// edited deck. The function must therefore hold its own data and not reach back into the view.
TEST_F(ViewTests, ARetriedEditAfterTheViewIsGoneSendsTheLastRecord) {
  std::function<backend::DeckData()> retry;
  // Replaces the recorder from SetUp, which would have called the function at once and dropped it.
  DeckBuilderView::Sends().edit = [&retry](std::function<backend::DeckData()> record, std::int32_t) { retry = std::move(record); };
  Decks({FullDeck});
  Build();
  view->OnOpen();
  view->OnUnEquipCardClick(view->GetCardsInDeck()[4]);
  view->OnEquipCardClick(InBuild("towers/vines"));
  view->OnClosed();
  ASSERT_TRUE(retry);
  std::vector<std::string> expected = FullDeck;
  // Vines takes archer's place at index 4, the slot that was just emptied.
  expected[4] = "towers/vines";
  EXPECT_EQ(*retry().referenceCardIds, Records(expected));
  view->Deinitialize();
  engine.Destroy(view->Owner());
  Step(Frame);
  EXPECT_EQ(*retry().referenceCardIds, Records(expected));
}

}  // namespace

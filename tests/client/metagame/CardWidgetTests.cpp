/*
 * Exercises the card widget, its experience bar and the notification badges against a small
 * catalogue, stepping the engine by hand so that animations finish at known times. The fixture
 * loads the catalogue with every card locked and acknowledged; a test then edits a card's save
 * data directly, configures a widget with that card and reads back sprites, texts, scales and
 * fills. Cards, the event hub and the deck id source are shared state, so a change made through
 * one widget shows in others, and handlers or callbacks that capture locals have to be removed
 * before those locals go. BadgeTests adds a way to describe the whole collection per case and
 * checks which badges light up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/localization/Localization.h"
#include "client/metagame/CardView.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/NotificationIconView.h"
#include "client/ui/RarityVisuals.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Logger.h"
#include "platform/lockstep/AssetId.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/client/metagame/CardTestData.h"
#include "tests/client/metagame/CardScreenFixture.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using cardtest::Entry;

using client::MetagameCard;
using client::MetagameCardsDataProvider;
using client::metagame::CardExperienceBar;
using client::metagame::CardUIState;
using client::metagame::CardView;
using client::metagame::DeckBuilderNotificationIconView;
using client::metagame::FooterNotificationView;
using client::metagame::MetagameEvents;
using client::metagame::NotificationIconView;
using Rarity = MetagameCard::CardRarity;
using Type = NotificationIconView::NotificationType;

// Seconds of engine time that one Step advances in these tests.
constexpr double Frame = 0.1;
// Goes into the catalogue's colours and into the expectations, so the two can't drift apart. Its
// channels differ from each other, which tells it from white and from the green used as a marker
// below.
const engine::Color Rare{0.2f, 0.4f, 1, 1};


// Four catalogue cards (a hero, a power and two towers, the archer rare), a fresh save folder, the
// card widget prefab as authored. Every card starts locked; a test owns the cards it needs.
class CardWidgetTests : public cardtest::CardScreenTest {
 protected:
  void SetUp() override {
    CardScreenTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it is checked here
    // before anything relies on the scene.
    if (HasFatalFailure()) return;
    MetagameCardsDataProvider::AuthoredCatalogue() = std::make_shared<const client::MetagameCardsData>(client::MetagameCardsData::FromJson(
        {{"heroes", {{{"asset", "heroes/knight"}, {"cardSprite", "Knight"}}}},
         {"powers", {{{"asset", "powers/fireball"}, {"cardSprite", "Fireball"}}}},
         {"towers", {{{"asset", "towers/archer"}, {"cardSprite", "Archer"}}, {{"asset", "towers/mortar"}, {"cardSprite", "Mortar"}}}},
         {"colors", {{"common", {0.5, 0.5, 0.5, 1}}, {"rare", {Rare.r, Rare.g, Rare.b, Rare.a}}, {"epic", {1, 0, 1, 1}}, {"legendary", {1, 1, 0, 1}}}}}));
    auto references = std::make_shared<backend::CardsReferencesData>();
    // The asset names repeat those in the JSON above, because Entry derives each reference from
    // the name. The archer is the one rare card, so rarity checks have a single card to use.
    references->cardReference = {Entry("card-knight", "heroes/knight", Rarity::COMMON, "Hero"),
                                 Entry("card-fireball", "powers/fireball", Rarity::COMMON, "Spell"),
                                 Entry("card-archer", "towers/archer", Rarity::RARE, "Tower"),
                                 Entry("card-mortar", "towers/mortar", Rarity::COMMON, "Tower")};
    backend::CardsDataManager::Instance()->SetCardsReferencesData(references);
    client::CommonAssets::Instance()->assets.grayScaleMaterial = "GrayScale";
    Provider().OnCardsLoaded();
    // Starts with no card counting as new, so a test that wants a new card clears the flag itself.
    for (MetagameCard* card : Provider().GetAllCards()) card->SetAcknowledged(true);
    Step(Frame);
  }
  void TearDown() override {
    // The source may be a lambda that captures the fixture, as in BadgeTests, so it is dropped
    // before the fixture is destroyed.
    DeckBuilderNotificationIconView::DeckCardIds() = nullptr;
    CardScreenTest::TearDown();
  }

  // Unlocks the card and writes its save fields directly, with no event raised. A widget already
  // showing the card has to be configured or refreshed to pick up the new values. The reference is
  // to the provider's own card, so later edits through it are seen by every user of that card.
  static MetagameCard& Own(const std::string& asset, int level, int copies, int needed) {
    MetagameCard& card = Card(asset);
    card.locked = false;
    card._cardsSave.Level = static_cast<std::uint8_t>(level);
    card._cardsSave.Experience = copies;
    card._cardsSave.requiredUpgradeExperience = needed;
    return card;
  }
  // The steps given become the whole requirement table handed to the backend manager; they are not
  // added to an earlier one.
  static void Steps(std::vector<backend::CardRequirementConfigData> steps) {
    auto config = std::make_shared<backend::CardsRequirementConfigData>();
    config->cardsRequirementConfig = std::move(steps);
    backend::CardsDataManager::Instance()->SetCardsRequirementConfigData(config);
  }

  CardView* Widget() { return NewWidget(); }
  void Run(double seconds) {
    // The half frame absorbs rounding in the repeated addition and makes the loop include the end
    // point: Run(0.5) steps at 0, 0.1, 0.2, 0.3, 0.4 and 0.5, which is six frames or 0.6 seconds.
    // An animation of the given length therefore has one frame to spare.
    for (double t = 0; t < seconds + Frame / 2; t += Frame) Step(Frame);
  }
  // A missing label reads as a marker text, so a comparison fails with a message instead of
  // dereferencing null.
  static std::string Text(const client::DropShadowText* text) { return text != nullptr ? text->GetText() : "<none>"; }

};

TEST_F(CardWidgetTests, ThePrefabWiresItsPartsAndShowsTheRarityFrame) {
  CardView* view = Widget();
  ASSERT_NE(view, nullptr);
  // The parts have different types, so they are gathered as pointers to their common base and
  // checked in one loop.
  for (const engine::Object* part : std::vector<const engine::Object*>{
           view->content.Get(), view->experienceBar.Get(), view->Icon.Get(), view->frame.Get(), view->levelText.Get(), view->btnSelect.Get(),
           view->canvasGroup.Get(), view->newStuffNotificationIconView.Get(), view->rarityBackground.Get(), view->legendaryEquipParticles.Get()}) {
    EXPECT_NE(part, nullptr);
  }
  CardExperienceBar* bar = view->GetExperienceBar();
  ASSERT_NE(bar, nullptr);
  for (const engine::Object* part : std::vector<const engine::Object*>{bar->fillBar.Get(), bar->arrowImage.Get(), bar->xPText.Get(),
                                                                       bar->lockedCanvasGroup.Get(), bar->lockedText.Get(), bar->uiMaxLevel.Get()}) {
    EXPECT_NE(part, nullptr);
  }
  EXPECT_EQ(bar->ReferenceCard(), view) << "set up when created";
  EXPECT_EQ(view->GetNotification()->Rect()->localScale.x, 0) << "a badge starts at scale zero";

  const struct {
    const char* asset;
    const char* frame;
  } cases[] = {{"towers/archer", "CardFrameRare"}, {"towers/mortar", "CardFrameCommon"}, {"heroes/knight", "CardFrameCommon"}};
  // One widget is configured again for each card, so a frame or icon left over from the previous
  // card would fail the next case. The common cards come after the rare one for the same reason.
  for (const auto& c : cases) {
    view->Configure(&Own(c.asset, 2, 0, 2));
    EXPECT_EQ(view->frame->sprite, c.frame) << c.asset;
    EXPECT_EQ(view->Icon->sprite, Card(c.asset).cardSprite) << c.asset;
    EXPECT_EQ(view->AssetGuid(), Card(c.asset).GetAssetID()) << c.asset;
  }
  // The loop ended on the common knight, so the archer is shown again before its colour is read.
  // It is still owned from the first case.
  view->Configure(&Card("towers/archer"));
  const engine::Color shown = view->levelText->GetColor();
  EXPECT_FLOAT_EQ(shown.b, Rare.b) << "an owned card's level takes the rarity colour";
  EXPECT_FLOAT_EQ(shown.r, Rare.r);
}

// Crosses the grey option with the trophy-road flag. Grey alone decides the materials, the
// trophy-road flag alone decides the overlay, and the level text is blanked and whitened only when
// grey is on and the card is not a trophy-road card.
TEST_F(CardWidgetTests, LockedLooksWithAndWithoutGreyAndOnTrophyRoadCards) {
  const std::string locked = client::Localization::GetLocalizedString("BUTTON_LOCKED");
  const struct {
    bool grayScale;
    bool trophyRoad;
    const char* iconMaterial;
    bool levelKept;  // the authored level text stays
    bool whiteLevel;
    bool overlay;
  } cases[] = {
      {true, false, "GrayScale", false, true, true},
      {false, false, "", true, false, true},
      {true, true, "GrayScale", true, false, false},
      {false, true, "", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "grey " << c.grayScale << " trophy road " << c.trophyRoad);
    CardView* view = Widget();
    ASSERT_NE(view, nullptr);
    // Set before Configure, which would otherwise give the level text the rarity colour. The green
    // set next is the marker that shows whether the colour was touched.
    view->_isTrophyRoadCard = c.trophyRoad;
    view->levelText->SetColor({0, 1, 0, 1});
    // A material that is neither empty nor the grey one, so that clearing it under grey can be
    // observed.
    view->frame->material = "Glow";
    view->Configure(&Card("towers/archer"));
    ASSERT_TRUE(view->GetMetagameCardIsLocked());
    // Puts a known text into the label, to be compared after locking: it must either survive
    // unchanged or become empty.
    view->SetLevel(3);
    const std::string levelShown = Text(view->levelText.Get());
    EXPECT_NE(levelShown.find('3'), std::string::npos);

    view->SetLockedState(c.grayScale);
    EXPECT_EQ(view->Icon->material, c.iconMaterial);
    EXPECT_EQ(view->rarityBackground->material, c.iconMaterial) << "a tower's background follows the icon";
    // The frame's material is checked only with grey; the case without it makes no promise about
    // the frame.
    if (c.grayScale) {
      EXPECT_EQ(view->frame->material, "");
    }
    EXPECT_EQ(Text(view->levelText.Get()), c.levelKept ? levelShown : "");
    const engine::Color colour = view->levelText->GetColor();
    if (c.whiteLevel) {
      EXPECT_FLOAT_EQ(colour.r, 1);
      EXPECT_FLOAT_EQ(colour.g, 1);
      EXPECT_FLOAT_EQ(colour.b, 1);
    } else if (c.trophyRoad) {
      EXPECT_FLOAT_EQ(colour.g, 1) << "a trophy-road card keeps its authored colour";
      EXPECT_FLOAT_EQ(colour.r, 0);
    } else {
      // For the archer the blue channel is enough here: it is 1 in the rarity colour and 0 in the
      // green marker.
      EXPECT_FLOAT_EQ(colour.b, Rare.b) << "without grey the level keeps the rarity colour";
    }
    CardExperienceBar* bar = view->GetExperienceBar();
    EXPECT_EQ(bar->lockedCanvasGroup->alpha, c.overlay ? 1 : 0);
    if (c.overlay) {
      EXPECT_EQ(Text(bar->lockedText.Get()), locked);
    }

    // Grey is requested again although the card is now unlocked. The card's own flag wins, so the
    // materials are cleared and not set.
    Card("towers/archer").locked = false;
    view->SetLockedState(true);
    EXPECT_EQ(view->Icon->material, "") << "unlocking drops the grey";
    EXPECT_EQ(view->rarityBackground->material, "");
    if (!c.trophyRoad) {
      EXPECT_EQ(bar->lockedCanvasGroup->alpha, 0);
    }
    // The card outlives the widget of this pass, and the next case asserts that it is locked.
    Card("towers/archer").locked = true;
  }
}

// The badge follows the level given to SetLevel, in both directions, and the levels are taken
// relative to MaxCardLevel so that the test holds if the maximum moves.
TEST_F(CardWidgetTests, TheMaxLevelBadgeReplacesTheArrowAtTheMaximumLevel) {
  CardView* view = Widget();
  view->Configure(&Own("towers/archer", 7, 3, 10));
  CardExperienceBar* bar = view->GetExperienceBar();
  const int max = MetagameCard::MaxCardLevel();
  view->SetLevel(max - 1);
  EXPECT_FALSE(bar->MaxLevelShown());
  EXPECT_TRUE(bar->arrowImage->Owner()->ActiveSelf());
  view->SetLevel(max);
  EXPECT_TRUE(bar->MaxLevelShown());
  EXPECT_FALSE(bar->arrowImage->Owner()->ActiveSelf());
  EXPECT_EQ(bar->uiMaxLevel->background->sprite, "PwrRare") << "the badge takes the rarity's background";
  // Reaching the copies at the maximum keeps the badge in place of the arrow.
  bar->Configure(10, 10, false);
  EXPECT_TRUE(bar->MaxLevelShown());
  EXPECT_FALSE(bar->arrowImage->Owner()->ActiveSelf());
  // Stepping back one level must remove the badge, so it can't be a one-way switch.
  view->SetLevel(max - 1);
  EXPECT_FALSE(bar->MaxLevelShown());
}

// RefreshView looks up the step from the card's level to the next one by rarity. On a miss it
// writes 2 as both the copies and the gold needed and shows zero copies, although the card holds
// 6.
TEST_F(CardWidgetTests, RefreshShowsCopiesOfTheNextStepOrKeepsZeroOfTwoOnAMiss) {
  CardView* view = Widget();
  MetagameCard& archer = Own("towers/archer", 4, 6, 0);
  view->Configure(&archer);
  CardExperienceBar* bar = view->GetExperienceBar();

  // The lookup is expected to miss here, so the log is captured around the call. The captured text
  // is not examined.
  engine::Logger::BeginCapture();
  view->RefreshView();
  engine::Logger::EndCapture();
  EXPECT_EQ(Text(bar->xPText.Get()), "0/2") << "no step to level 5";
  EXPECT_EQ(archer._cardsSave.requiredUpgradeExperience, 2);
  EXPECT_EQ(archer._cardsSave.requiredUpgradeGold, 2);
  EXPECT_FLOAT_EQ(bar->GetFill(), 0);

  backend::CardRequirementConfigData step;
  // Matches the archer: its rarity, and level 5 as the one after its level 4. Quantities and
  // prices are strings in this record, and the card receives them as numbers.
  step.rarity = static_cast<std::int32_t>(Rarity::RARE);
  step.levelUp = 5;
  step.quantityReq = "8";
  step.amountCurrency = "300";
  Steps({step});
  view->RefreshView();
  EXPECT_EQ(Text(bar->xPText.Get()), "6/8");
  // 6 copies of the 8 needed give 6 / 8 = 0.75.
  EXPECT_FLOAT_EQ(bar->GetFill(), 0.75f);
  EXPECT_EQ(archer._cardsSave.requiredUpgradeGold, 300);
  EXPECT_EQ(view->Level(), 4);
  EXPECT_NE(Text(view->levelText.Get()).find('4'), std::string::npos);

  // From here on the widget refuses changes: a refresh makes it invisible, and a later request for
  // Selected leaves it Idle.
  archer._cardsSave.isHidden = true;
  view->RefreshView();
  EXPECT_FALSE(view->IsVisible()) << "a hidden card keeps its widget invisible";
  view->SetState(CardUIState::Selected);
  EXPECT_EQ(view->State(), CardUIState::Idle) << "and never changes state";
}

// The chest form picks its fill animation by the copies gained since the value shown.
TEST_F(CardWidgetTests, ChestFillsPickTheirAnimationAndTimeByCopiesGained) {
  const struct {
    int gained;
    const char* fill;
    float seconds;
  } cases[] = {{2, "Fill1Cards", 0.2f}, {3, "Fill3Cards", 0.5f}, {5, "Fill5Cards", 0.8f}, {7, "Fill7Cards", 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gained);
    CardView* view = Widget();
    CardExperienceBar* bar = view->GetExperienceBar();
    // The animator is attached by hand, so that the booleans set by the bar can be read back.
    engine::Animator* animator = bar->Owner()->AddComponent<engine::Animator>();
    bar->_animator = engine::Ref<engine::Animator>(animator);
    bar->Initialize(&Own("powers/fireball", 2, 0, 20));
    // Shows one copy without animation, which is the value the gain is measured from. In the first
    // case the next call passes 3, so 3 - 1 = 2 copies are gained and Fill1Cards is chosen.
    bar->ConfigureForChest(1, 20, false);
    bar->ConfigureForChest(1 + c.gained, 20, true);
    EXPECT_EQ(bar->GetCurrentFillBool(), c.fill);
    EXPECT_FLOAT_EQ(bar->GetFillTime(), c.seconds);
    // Exactly one of the four booleans may be on; the others must be off, not merely ignored.
    for (const char* name : {"Fill1Cards", "Fill3Cards", "Fill5Cards", "Fill7Cards"}) {
      EXPECT_EQ(animator->GetBool(name), std::string(name) == c.fill) << name;
    }
    // Runs beyond the fill time, so the bar has settled on its final text and fraction. For a gain
    // of 7 that is 8/20, a fill of 0.4.
    Run(c.seconds + Frame);
    EXPECT_FALSE(bar->IsFilling());
    EXPECT_EQ(Text(bar->xPText.Get()), std::to_string(1 + c.gained) + "/20");
    EXPECT_FLOAT_EQ(bar->GetFill(), (1.0f + c.gained) / 20);
    EXPECT_FALSE(animator->GetBool(c.fill)) << "the chosen fill ends switched off";
  }
  EXPECT_FLOAT_EQ(CardExperienceBar::GetFillTimebyCardsCount(2), 0) << "the reveal's wait differs from the chest fill below three";
  EXPECT_FLOAT_EQ(CardExperienceBar::GetFillTimebyCardsCount(3), 0.5f);
  EXPECT_FLOAT_EQ(CardExperienceBar::GetFillTimebyCardsCount(7), 1.0f);
}

// -1 is no target; 0 (and below) is a target already met: full from one copy on, never a division.
TEST_F(CardWidgetTests, NeededZeroAndMinusOne) {
  CardView* view = Widget();
  CardExperienceBar* bar = view->GetExperienceBar();
  // Puts the bar back to 3 of 10 before each check. Any running fill is cancelled first so that it
  // can't overwrite the new value on a later frame. The ASSERT leaves only this lambda, not the
  // test.
  auto fresh = [&] {
    bar->CancelFillAnimation(0);
    bar->Configure(3, 10, false);
    ASSERT_FLOAT_EQ(bar->GetFill(), 0.3f);
  };

  fresh();
  bar->Configure(5, 0, false);
  EXPECT_EQ(bar->GetNeededXp(), 0);
  EXPECT_FLOAT_EQ(bar->GetFill(), 0.3f) << "the plain form only stores a needed count of 0";
  EXPECT_EQ(Text(bar->xPText.Get()), "3/10");
  fresh();
  // With -1 even an animated call starts no fill, and the text stays as it was.
  bar->Configure(5, -1, true);
  EXPECT_FALSE(bar->IsFilling());
  EXPECT_EQ(Text(bar->xPText.Get()), "3/10");

  // With -1 the chest form prints the copies alone and leaves the fill at 0.3. For 0 and below it
  // prints both numbers; one copy or more fills the bar and zero copies leave it empty.
  const struct {
    int needed;
    int xp;
    bool animate;
    float fill;
    const char* text;
  } chest[] = {
      {-1, 5, false, 0.3f, "5"}, {-1, 5, true, 0.3f, "5"},  {0, 0, false, 0, "0/0"},
      {0, 1, false, 1, "1/0"},   {0, 2, false, 1, "2/0"},   {0, 2, true, 1, "2/0"},
      {-3, 0, false, 0, "0/-3"}, {-3, 0, true, 0, "0/-3"},
  };
  for (const auto& c : chest) {
    SCOPED_TRACE(testing::Message() << "needed " << c.needed << " xp " << c.xp << " animated " << c.animate);
    fresh();
    // Targets of 0 and below start from an empty bar, so an expected fill of 1 has to come from
    // the call. The -1 cases keep the 0.3 to show that it is left alone.
    if (c.needed != -1) bar->CancelFillAnimation(0), bar->SetBarFill(0);
    bar->ConfigureForChest(c.xp, c.needed, c.animate);
    // Longer than the longest chest fill time of 1 second, so animated and plain cases can be
    // compared at rest.
    Run(1.2);
    EXPECT_FALSE(bar->IsFilling());
    EXPECT_FLOAT_EQ(bar->GetFill(), c.fill);
    EXPECT_EQ(Text(bar->xPText.Get()), c.text);
  }

  // Cancelling and the level-up emptying with a target of 0.
  bar->ConfigureForChest(0, 0, false);
  bar->CancelFillAnimation(0);
  EXPECT_FLOAT_EQ(bar->GetFill(), 0) << "0 of 0 is empty";
  // The argument 1 leaves the bar full in spite of the target of 0, which gives the level-up below
  // something to empty.
  bar->CancelFillAnimation(1);
  EXPECT_FLOAT_EQ(bar->GetFill(), 1);
  // The emptying takes time, so the fill is read only after a second of frames.
  bar->OnCardLevelUp();
  Run(1);
  EXPECT_FLOAT_EQ(bar->GetFill(), 0);
  EXPECT_EQ(Text(bar->xPText.Get()), "0/0");
}

TEST_F(CardWidgetTests, SelectingAcknowledgesANewCardAndEveryCallRaisesTheSelection) {
  CardView* view = Widget();
  MetagameCard& archer = Own("towers/archer", 2, 0, 4);
  // The fixture acknowledged every card, so the archer is made new again before the widget takes
  // it.
  archer.SetAcknowledged(false);
  view->Configure(&archer);
  std::vector<std::string> heard;
  MetagameEvents* hub = MetagameEvents::Instance();
  client::Signal<MetagameCard*>::Handler onNew, onSelected;
  // Records the flag as it stands when the event arrives. Hearing "seen" proves that the card was
  // acknowledged before the event was raised.
  onNew.call = [&](MetagameCard* card) { heard.push_back("new " + std::string(card->GetAcknowledge() ? "seen" : "unseen")); };
  onSelected.call = [&](MetagameCard* card) { heard.push_back(card == &archer ? "selected archer" : "selected other"); };
  hub->EventNewCardSelected.Connect(onNew);
  hub->EventCardSelected.Connect(onSelected);

  view->SetSelected(true);
  view->SetSelected(true);
  view->SetSelected(false);
  // Three calls give one new-card event, since only the first finds the card unacknowledged, and
  // three selection events, the deselecting call included.
  EXPECT_EQ(heard, (std::vector<std::string>{"new seen", "selected archer", "selected archer", "selected archer"}));
  EXPECT_TRUE(archer.GetAcknowledge());

  // Taps reach the select callback except while hidden or being equipped.
  int taps = 0;
  view->ConfigureCallbacks([&](CardView*) { ++taps; }, nullptr, nullptr, nullptr);
  view->btnSelect->onClick.Invoke();
  view->SetState(CardUIState::Equipping);
  // The click above counted once; this attempt during Equipping must not, so the count stays at 1.
  view->ToggleSelect();
  EXPECT_EQ(taps, 1);

  // Waiting to be equipped draws above the neighbours; any other state drops that canvas.
  view->SetState(CardUIState::WaitingEquip);
  ASSERT_NE(view->GetComponent<engine::Canvas>(), nullptr);
  EXPECT_EQ(view->GetComponent<engine::Canvas>()->sortingOrder, 2);
  view->SetState(CardUIState::Idle);
  // One frame passes before the canvas is looked up again and found gone.
  Step(Frame);
  EXPECT_EQ(view->GetComponent<engine::Canvas>(), nullptr);
  // The handlers capture locals of this test while the hub is shared, so both are disconnected
  // before the locals go out of scope.
  hub->EventNewCardSelected.Disconnect(onNew);
  hub->EventCardSelected.Disconnect(onSelected);
}

// A deck slot takes over a collection widget and gives it back when cleared.
TEST_F(CardWidgetTests, ADeckSlotEquipsFromItsSourceAndClearingReturnsIt) {
  CardView* source = Widget();
  CardView* slot = Widget();
  // Gives the second widget the slot image and the sprites that tell an empty slot from a filled
  // one; the first widget remains a plain collection card.
  slot->cardSlot = engine::Ref<engine::Image>(slot->Owner()->CreateChild("Slot")->AddComponent<engine::Image>());
  slot->emptySlotSprite = "SlotEmpty";
  slot->equippedSlotSprite = "SlotEquipped";
  MetagameCard& archer = Own("towers/archer", 3, 2, 10);
  source->Configure(&archer);
  source->SetLevel(3);
  source->GetExperienceBar()->Configure(2, 10, false);
  int infos = 0;
  // Only the info callback is set. It counts calls that pass a widget, so a null argument would
  // not be counted.
  source->ConfigureCallbacks(nullptr, nullptr, nullptr, [&](CardView* view) { infos += view != nullptr ? 1 : 0; });
  // Leaves the source waiting and equipped, so that ClearSlot has both a state and a flag to undo.
  source->SetState(CardUIState::WaitingEquip);
  source->SetEquipped(true);

  slot->Equip(*source);
  EXPECT_EQ(slot->SourceCard(), source);
  EXPECT_EQ(slot->AssetGuid(), archer.GetAssetID());
  EXPECT_EQ(slot->Level(), 3);
  EXPECT_EQ(Text(slot->levelText.Get()), Text(source->levelText.Get()));
  EXPECT_EQ(Text(slot->GetExperienceBar()->xPText.Get()), "2/10");
  EXPECT_EQ(slot->Icon->sprite, archer.cardSprite);
  EXPECT_TRUE(slot->IsEquipped());
  EXPECT_EQ(slot->cardSlot->sprite, "SlotEquipped");
  // The slot was never given callbacks of its own, so this call can count only through those taken
  // from the source.
  slot->OnInfoClick();
  EXPECT_EQ(infos, 1) << "the callbacks come along";
  slot->SetLevel(4);
  EXPECT_EQ(source->Level(), 4) << "a level set on the slot reaches its source";

  // Clearing works on both ends: the slot becomes empty and hidden, while the source returns to
  // Idle and both it and the card lose the equipped flag.
  slot->ClearSlot();
  EXPECT_TRUE(slot->IsEmpty());
  EXPECT_EQ(slot->State(), CardUIState::Hidden);
  EXPECT_EQ(slot->SourceCard(), nullptr);
  EXPECT_EQ(slot->cardSlot->sprite, "SlotEmpty");
  EXPECT_EQ(source->State(), CardUIState::Idle);
  EXPECT_FALSE(source->IsEquipped());
  EXPECT_FALSE(archer.GetIsEquipped());
}

TEST_F(CardWidgetTests, ScrollingInAppearsOnceAndScrollingOutScalesToZero) {
  CardView* view = Widget();
  // At height 5, the arguments (10, 0) and (0, 0) count as in view and (10, 20) as scrolled out.
  view->Owner()->SetPosition({0, 5, 0});
  view->CheckPosition(10, 0);
  EXPECT_TRUE(view->HasAppeared()) << "appeared at set-up";
  view->CheckPosition(10, 20);
  EXPECT_FALSE(view->HasAppeared());
  // The scale is zero in the same call, with no frame stepped, while appearing takes appearTime.
  EXPECT_FLOAT_EQ(view->Owner()->localScale.x, 0);
  view->CheckPosition(0, 0);
  EXPECT_TRUE(view->HasAppeared());
  Run(view->appearTime + Frame);
  EXPECT_FLOAT_EQ(view->Owner()->localScale.x, 1);
  // Scrolled out while still appearing: it stays at zero.
  view->CheckPosition(10, 20);
  view->CheckPosition(0, 0);
  view->CheckPosition(10, 20);
  // Waits past the end of the interrupted appearance: if it were still running, it would bring the
  // scale back to 1.
  Run(view->appearTime + Frame);
  EXPECT_FLOAT_EQ(view->Owner()->localScale.x, 0);
}

// The badges scan the catalogue in order; a test sets which cards are owned, seen, equipped and
// upgradable.
struct CardSetup {
  // The cases below fill these fields by position, so their order matters: owned, seen, equipped,
  // upgradable.
  const char* asset;
  bool owned;
  bool seen;
  bool equipped;
  bool upgradable;
};

class BadgeTests : public CardWidgetTests {
 protected:
  // Makes the listed cards the whole collection. Every card is first locked and reset, so nothing
  // carries over from the previous case, except that the level of an unlisted card is not reset.
  void Apply(const std::vector<CardSetup>& setups) {
    for (MetagameCard* card : Provider().GetAllCards()) {
      card->locked = true;
      card->SetAcknowledged(true);
      card->SetIsEquipped(false);
      card->_cardsSave.Experience = 0;
      card->_cardsSave.requiredUpgradeExperience = 5;
    }
    deck.clear();
    for (const CardSetup& s : setups) {
      // Own unlocks the card, so the lock is set again after it for cards that are not owned.
      // Upgradable means 5 copies of the 5 needed; otherwise the card has 1 of 5.
      MetagameCard& card = Own(s.asset, 2, s.upgradable ? 5 : 1, 5);
      card.locked = !s.owned;
      card.SetAcknowledged(s.seen);
      card.SetIsEquipped(s.equipped);
      // The deck is kept as catalogue ids, not as assets, since that is what the badges are given.
      if (s.equipped) deck.push_back(*card.cardReference->_id);
    }
  }
  template <typename T>
  T* Badge() {
    engine::SceneObject* object = engine.CreateObject("Badge");
    return object->AddComponent<T>();
  }
  void SetUp() override {
    CardWidgetTests::SetUp();
    // Returns the current list on each call, so a later Apply is seen without installing the
    // source again. The base TearDown removes it.
    DeckBuilderNotificationIconView::DeckCardIds() = [this] { return deck; };
  }
  std::vector<std::string> deck;
};

// A single footer serves all cases, so the cases that expect nothing also prove that a badge lit
// by the case before is turned off. A new card wins over an upgradable one wherever they stand in
// the catalogue.
TEST_F(BadgeTests, TheFooterPrefersNewCardsAndIgnoresEquippedOnes) {
  const struct {
    const char* name;
    std::vector<CardSetup> cards;
    bool on;
    Type type;
  } cases[] = {
      {"new before level-up in catalogue order", {{"towers/mortar", true, false, false, false}, {"heroes/knight", true, true, false, true}}, true,
       Type::newCardAvailable},
      {"only a level-up", {{"powers/fireball", true, true, false, true}}, true, Type::levelUpAvailable},
      {"an equipped new card does not count", {{"towers/archer", true, false, true, false}}, false, Type::newCardAvailable},
      {"an equipped new card leaves the level-up", {{"towers/archer", true, false, true, false}, {"towers/mortar", true, true, true, true}}, true,
       Type::levelUpAvailable},
      {"locked cards count for nothing", {{"towers/archer", false, false, false, true}}, false, Type::newCardAvailable},
      {"nothing to say", {{"towers/archer", true, true, false, false}}, false, Type::newCardAvailable},
  };
  auto* footer = Badge<FooterNotificationView>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Apply(c.cards);
    // Starts as the opposite of newCardAvailable, so a call that leaves it alone is caught in the
    // new-card case. When nothing is found the type is not compared.
    Type type = Type::levelUpAvailable;
    EXPECT_EQ(footer->CheckNotifications(type), c.on);
    if (c.on) {
      EXPECT_EQ(type, c.type);
    }
    footer->Refresh();
    EXPECT_EQ(footer->GetNotificationIsOn(), c.on);
    if (c.on) {
      EXPECT_EQ(footer->GetType(), c.type);
    }
  }
}

// The same equipped new tower is put to four badges: the footer and both filtered badges ignore
// it, and only the unfiltered deck badge reports it.
TEST_F(BadgeTests, AnEquippedNewCardCountsOnlyOnTheDecksBadge) {
  auto* footer = Badge<FooterNotificationView>();
  auto* deckBadge = Badge<DeckBuilderNotificationIconView>();
  auto* towers = Badge<DeckBuilderNotificationIconView>();
  towers->filterCardType = MetagameCard::CardType::Tower;
  auto* powers = Badge<DeckBuilderNotificationIconView>();
  powers->filterCardType = MetagameCard::CardType::Power;

  Apply({{"towers/archer", true, false, true, false}});
  Type type = Type::levelUpAvailable;
  EXPECT_FALSE(footer->CheckNotifications(type));
  EXPECT_TRUE(deckBadge->CheckNotifications(type));
  EXPECT_EQ(type, Type::newCardAvailable);
  EXPECT_FALSE(towers->CheckNotifications(type)) << "a filter ignores the cards in the deck";
  EXPECT_FALSE(powers->CheckNotifications(type));

  // A new tower outside the deck: the tower filter's, not the deck's, not the power filter's.
  Apply({{"towers/mortar", true, false, false, false}});
  EXPECT_FALSE(deckBadge->CheckNotifications(type));
  EXPECT_TRUE(towers->CheckNotifications(type));
  EXPECT_FALSE(powers->CheckNotifications(type));

  // A maxed card is skipped by the deck builder's badges.
  Apply({{"towers/mortar", true, false, false, false}});
  // Done after Apply, which sets the level back to 2 for the cards it lists. The card is still new
  // and owned, so only its level can be what turns the badge off.
  Card("towers/mortar")._cardsSave.Level = static_cast<std::uint8_t>(MetagameCard::MaxCardLevel());
  EXPECT_FALSE(towers->CheckNotifications(type));

  // The hub refreshes the deck builder's badges on equips.
  Apply({{"towers/archer", true, false, true, false}});
  MetagameEvents::Instance()->EventCardEquipped.Emit();
  // No Refresh is called here; the state comes from the event alone.
  EXPECT_TRUE(deckBadge->GetNotificationIsOn());
  EXPECT_FALSE(towers->GetNotificationIsOn());
}

TEST_F(BadgeTests, SelectingTheLastNewCardHidesTheFooterBadge) {
  auto* footer = Badge<FooterNotificationView>();
  // Subscribes the footer to the hub, which the selection and level-up steps below depend on.
  footer->Initialize();
  Apply({{"towers/archer", true, false, false, false}});
  footer->Refresh();
  ASSERT_TRUE(footer->GetNotificationIsOn());
  Run(1);
  EXPECT_FLOAT_EQ(footer->Rect()->localScale.x, 1) << "popped in after the wait";

  CardView* view = Widget();
  view->Configure(&Card("towers/archer"));
  // Selecting acknowledges the archer, the only new card, and the resulting event makes the footer
  // scan again and find nothing. The flag drops at once, while the scale needs frames to reach
  // zero.
  view->SetSelected(true);
  EXPECT_FALSE(footer->GetNotificationIsOn());
  Run(1);
  EXPECT_FLOAT_EQ(footer->Rect()->localScale.x, 0);

  // A finished level-up re-scans: an upgradable card brings the badge back as a level-up.
  Apply({{"towers/archer", true, true, false, true}});
  MetagameEvents::Instance()->EventCardLeveledUpFinished.Emit();
  EXPECT_TRUE(footer->GetNotificationIsOn());
  EXPECT_EQ(footer->GetType(), Type::levelUpAvailable);
  footer->Deinitialize();
  // Locks every card, so a footer still listening would switch off at the next event. Staying on
  // is therefore the proof that it no longer listens.
  Apply({});
  MetagameEvents::Instance()->EventCardLeveledUpFinished.Emit();
  EXPECT_TRUE(footer->GetNotificationIsOn()) << "unsubscribed";
}

TEST_F(BadgeTests, AnUnloadedCatalogueHidesAnActiveBadge) {
  auto* footer = Badge<FooterNotificationView>();
  Apply({{"towers/archer", true, false, false, false}});
  footer->Refresh();
  ASSERT_TRUE(footer->GetNotificationIsOn());
  // A fresh provider has not loaded its cards.
  engine.Destroy(MetagameCardsDataProvider::Instance()->Owner());
  // Lets the destruction take effect, so that the next Provider call yields a provider that has
  // loaded nothing.
  Step(Frame);
  ASSERT_FALSE(Provider().GetWasLoaded());
  footer->Refresh();
  EXPECT_FALSE(footer->GetNotificationIsOn());
}

TEST_F(BadgeTests, RepeatedShowsAnimateOnceAndAnotherTypeOnlySwitchesTheAnimator) {
  auto* badge = Badge<NotificationIconView>();
  auto* animator = badge->Owner()->AddComponent<engine::Animator>();
  // Gives the animator one state with a length, as the badge is built in code and not from its
  // prefab.
  animator->states = engine::Json::array({{{"name", "Default"}, {"length", 0.5}}});
  badge->animator = engine::Ref<engine::Animator>(animator);
  badge->ShowNotification(Type::newCardAvailable);
  Run(0.5);
  badge->ShowNotification(Type::newCardAvailable);
  Run(0.5);
  EXPECT_FLOAT_EQ(badge->Rect()->localScale.x, 1);
  // The badge is already on and at full scale, so another type changes only the animator's boolean
  // and starts no animation.
  badge->ShowNotification(Type::levelUpAvailable);
  EXPECT_FALSE(badge->IsAnimating()) << "no second pop-in";
  EXPECT_FALSE(animator->GetBool("isNewCard"));
  badge->HideNotificationImmediate();
  EXPECT_FLOAT_EQ(badge->Rect()->localScale.x, 0);
  EXPECT_FALSE(badge->GetNotificationIsOn());
}

// The per-card badge: a new owned card shows it, except on the deck's own slots.
TEST_F(BadgeTests, TheCardWidgetShowsTheNewCardBadgeOutsideTheDeckSlots) {
  // Apply runs inside the loop because each pass ends with the card acknowledged and equipped, and
  // the next needs it new again.
  for (bool buildView : {false, true}) {
    SCOPED_TRACE(buildView);
    Apply({{"towers/archer", true, false, false, false}});
    CardView* view = Widget();
    view->isBuildView = buildView;
    view->Configure(&Card("towers/archer"));
    view->CheckShowNotification();
    EXPECT_EQ(view->GetNotification()->GetNotificationIsOn(), !buildView);
    // Equipping has three effects checked here: the card is acknowledged, its equipped flag is set
    // and the widget's badge goes off.
    view->SetEquipped(true);
    EXPECT_TRUE(Card("towers/archer").GetAcknowledge()) << "equipping acknowledges";
    EXPECT_TRUE(Card("towers/archer").GetIsEquipped());
    EXPECT_FALSE(view->GetNotification()->GetNotificationIsOn());
  }
}

TEST_F(CardWidgetTests, TheFooterBadgePrefabAndStrings) {
  std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs/FooterNotification.prefab");
  // Stops before parsing, since a file that can't be opened would make the parser throw.
  ASSERT_TRUE(file.good());
  const engine::Json footer = engine::Json::parse(file);
  // Wraps the prefab's root as a scene with one root, so the usual scene builder creates it with
  // its references resolved.
  engine::ComponentRegistry::Global().BuildScene({{"roots", engine::Json::array({footer["root"]})}}, *engine.Scenes().ActiveScene());
  auto* badge = engine.FindObjectOfType<FooterNotificationView>(true);
  ASSERT_NE(badge, nullptr);
  EXPECT_NE(badge->animator.Get(), nullptr);
  EXPECT_NE(badge->notificationImage.Get(), nullptr);
  for (const char* table : {"strings-en_US.txt", "strings-es.txt"}) {
    // A table that can't be opened reads as empty text, so both keys are then reported missing
    // under that table's name.
    std::ifstream strings(std::filesystem::path(BATTLE_CONTENT_DIR) / "localization" / table);
    const std::string text((std::istreambuf_iterator<char>(strings)), std::istreambuf_iterator<char>());
    for (const char* key : {"\"CARD_STAT_LEVEL_TEXT\" = ", "\"BUTTON_LOCKED\" = "}) EXPECT_NE(text.find(key), std::string::npos) << table << key;
  }
}

}  // namespace

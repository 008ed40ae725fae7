/*
 * Drives the chest info pop-up and its rows through a stepped engine, then reads back sprites,
 * texts, alphas and active flags. The row tests assemble their widgets in code, while the pop-up
 * tests build the authored prefab, put a recording fake in place of the chest picture and pin
 * UIClock::Now to one instant. A pop-up test edits the user record, calls SetUser, then Configure,
 * and adds Show and some steps where animation or button presses matter. The clock hook, the
 * stored user, the locale and the page base address are shared by the whole process, so whoever
 * changes them puts them back or clears them afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/ChestRecords.h"
#include "client/backend/DataManager.h"
#include "client/localization/Localization.h"
#include "client/metagame/ChestInfoPopUp.h"
#include "client/metagame/ChestInfoRows.h"
#include "client/metagame/ChestSlotView.h"
#include "client/metagame/MetagameComponents.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "tests/client/metagame/BareChestSlots.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::DropShadowText;
using client::Localization;
using client::UIClock;
using client::metagame::ChestProbabilityPage;
using client::metagame::IChestSlotView;
using client::metagame::UIChestInfo;
using client::metagame::UIRarity;
using client::metagame::UIRewardCurrency;
using Rarity = ::MetagameCard::CardRarity;
using Currency = UIRewardCurrency::ECurrencyType;

// Length of one simulated step. Ten of them add up to 0.5, well past the 0.2 fade that the close
// test expects.
constexpr double Frame = 0.05;

std::string L(const char* key) { return Localization::GetLocalizedString(key); }
std::string TextOf(const engine::Ref<DropShadowText>& text) { return text.Get() != nullptr ? text->GetText() : std::string("<none>"); }
// Null counts as not shown, so an EXPECT_FALSE on this also passes for a reference that is not
// bound.
bool Shown(const engine::SceneObject* object) { return object != nullptr && object->ActiveSelf(); }
// Takes the Ref itself, because T is deduced from it. Plain object references go through .Get()
// and land in the overload above.
template <typename T>
bool Shown(const engine::Ref<T>& component) {
  return component.Get() != nullptr && component->Owner()->ActiveSelf();
}

// A chest slot that notes what the widgets ask of it.
class FakeChestSlot : public engine::Component, public IChestSlotView {
 public:
  // A chest without a type is still recorded, as an empty string, so the number of calls stays
  // right.
  void ConfigureOnlySwf(const backend::ChestRewardData& chestReward) override { pictures.push_back(chestReward.type.value_or("")); }
  void ConfigureBravery(const backend::ChestRewardData& chestReward, std::int32_t maxProgressValue, ClaimCallback callback) override {
    braveryConfigs.push_back(chestReward.type.value_or("") + " " + std::to_string(maxProgressValue));
    claim = std::move(callback);
  }
  void SetCanOpen(bool value) override { canOpen.push_back(value); }
  void SetGrayscale(bool value) override { grey = value; }
  void SetAlpha(float value) override { alpha = value; }
  void FadeOut(float seconds) override { fades.push_back(seconds); }

  // The lists keep the whole history and are not cleared between Configure calls, so a test that
  // configures twice has to compare before the second call or expect both entries.
  std::vector<std::string> pictures;
  std::vector<std::string> braveryConfigs;
  std::vector<bool> canOpen;
  ClaimCallback claim;
  // Unlike the lists, grey and alpha hold only the latest value. Alpha starts at 1, so reading 0
  // later proves that the pop-up set it.
  bool grey = false;
  float alpha = 1;
  std::vector<float> fades;
};

// Leaves the amounts, stars and percentages at their defaults, so a test sets just what it is
// about. With "Right now" the end of the cycle lock plays no part in claiming, so tests of the
// lock replace this text with one such as "3h".
backend::ChestRewardData Chest(const char* type) {
  backend::ChestRewardData chest;
  chest.type = type;
  chest.openInTime = "Right now";
  return chest;
}

// A row built in code with its badge, description and count.
class RowFixture : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    client::RegisterUiComponents();
    auto* root = engine.CreateObject("Row");
    // Switched off before the components are added, so a test decides when the row goes live. The
    // size-fitting test relies on this to set its options and action first.
    root->SetActive(false);
    row = root->AddComponent<UIRarity>();
    row->canvasGroup = root->AddComponent<engine::CanvasGroup>();
    row->layoutElement = root->AddComponent<engine::LayoutElement>();
    row->rarityImage = root->CreateChild("Badge")->AddComponent<engine::Image>();
    row->rarityImageBg = root->CreateChild("BadgeBg")->AddComponent<engine::Image>();
    row->desc = Shadowed(root, "Desc");
    row->amount = Shadowed(root, "Amount");
    row->commonRaritySprite = "common";
    row->rereRaritySprite = "rare";
    row->epicRaritySprite = "epic";
    row->legendaryRaritySprite = "legendary";
    // No background is set for common. A common row without a count is expected to put the plain
    // "common" sprite on the background image instead.
    row->rareRaritySpriteBg = "rare bg";
    row->epicRaritySpriteBg = "epic bg";
    row->legendaryRaritySpriteBg = "legendary bg";
    // The four colours differ, so the colour of the count alone tells which rarity branch ran.
    row->commonColor = {0.5f, 0.5f, 0.5f, 1};
    row->rareColor = {0, 0, 1, 1};
    row->epicColor = {1, 0, 1, 1};
    row->legendaryColor = {1, 1, 0, 1};
  }
  static DropShadowText* Shadowed(engine::SceneObject* parent, const char* name) {
    auto* object = parent->CreateChild(name);
    auto* text = object->AddComponent<DropShadowText>();
    // No prefab supplies this link here, so it is made by hand. Text and wrapper share one child
    // object, whose rect the size-fitting test later sets through Owner().
    text->_text = object->AddComponent<engine::Text>();
    return text;
  }
  UIRarity* row = nullptr;
};

// The why text becomes the test's name, so it must be unique within the table and hold only
// letters, digits or underscores.
struct CountCase {
  const char* why;
  Rarity rarity;
  std::int32_t count;
  const char* descKey;  // nullptr: empty
  const char* sprite;
  engine::Color color;
};

class CountRowTests : public RowFixture, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountRowTests, BadgeDescriptionAndCountFollowTheRarityAndTheNumber) {
  const CountCase c = GetParam();
  row->Configure(c.rarity, c.count);
  EXPECT_EQ(row->rarityImage->sprite, c.sprite);
  EXPECT_EQ(TextOf(row->desc), c.descKey != nullptr ? L(c.descKey) : std::string());
  EXPECT_EQ(TextOf(row->amount), "x" + std::to_string(c.count));
  EXPECT_EQ(row->amount->GetColor(), c.color);
  EXPECT_TRUE(row->IsConfigured());
}

// Only a count of exactly 1 picks the singular key: RARE with 0 reads as the plural next to "x0".
// The value 7 is outside the named rarities and must end in the common branch, with its badge, its
// colour and an empty description.
INSTANTIATE_TEST_SUITE_P(
    Rows, CountRowTests,
    ::testing::Values(CountCase{"CommonHasNoTextAndTheCommonColour", Rarity::COMMON, 3, nullptr, "common", {0.5f, 0.5f, 0.5f, 1}},
                      CountCase{"ExactlyOneIsSingular", Rarity::RARE, 1, "CHEST_INFO_CONTAINS_RARE", "rare", {0, 0, 1, 1}},
                      CountCase{"ZeroIsPlural", Rarity::RARE, 0, "CHEST_INFO_CONTAINS_RARES", "rare", {0, 0, 1, 1}},
                      CountCase{"TwoIsPlural", Rarity::EPIC, 2, "CHEST_INFO_CONTAINS_EPICS", "epic", {1, 0, 1, 1}},
                      CountCase{"OneLegendary", Rarity::LEGENDARY, 1, "CHEST_INFO_CONTAINS_LEGENDARY", "legendary", {1, 1, 0, 1}},
                      CountCase{"ManyLegendaries", Rarity::LEGENDARY, 12, "CHEST_INFO_CONTAINS_LEGENDARIES", "legendary", {1, 1, 0, 1}},
                      CountCase{"AnUnknownRarityReadsAsCommon", static_cast<Rarity>(7), 1, nullptr, "common", {0.5f, 0.5f, 0.5f, 1}}),
    [](const auto& info) { return std::string(info.param.why); });

TEST_F(RowFixture, ARowWithoutCountShowsTheBackgroundBadgeAndTheSingularText) {
  const struct {
    Rarity rarity;
    const char* bg;
    const char* key;
  } cases[] = {{Rarity::RARE, "rare bg", "CHEST_INFO_CONTAINS_RARE"},
               {Rarity::EPIC, "epic bg", "CHEST_INFO_CONTAINS_EPIC"},
               {Rarity::LEGENDARY, "legendary bg", "CHEST_INFO_CONTAINS_LEGENDARY"},
               {Rarity::COMMON, "common", nullptr}};
  // The same row is reused, so COMMON runs right after LEGENDARY. Its empty description therefore
  // also shows that Configure clears the text left by the previous rarity.
  for (const auto& c : cases) {
    // A marker no count could produce; if it survives, the overload without a count left the
    // amount alone.
    row->amount->SetText("untouched");
    row->Configure(c.rarity);
    EXPECT_EQ(row->rarityImageBg->sprite, c.bg);
    EXPECT_EQ(TextOf(row->desc), c.key != nullptr ? L(c.key) : std::string());
    EXPECT_EQ(TextOf(row->amount), "untouched") << "no count on such a row";
  }
}

TEST_F(RowFixture, ARowSwitchedOffTakesNoRoomInItsLayout) {
  auto* column = engine.CreateObject("Column");
  auto* layout = column->AddComponent<engine::VerticalLayoutGroup>();
  auto* first = column->CreateChild("First");
  first->rect.sizeDelta = {100, 40};
  row->Owner()->SetParent(column, false);
  row->Owner()->rect.sizeDelta = {100, 40};
  // SetUp left the row inactive. It has to be active here so that the first measurement includes
  // its height.
  row->Owner()->SetActive(true);
  auto* last = column->CreateChild("Last");
  last->rect.sizeDelta = {100, 40};

  row->SetOn(true);
  layout->Layout();
  const float withRow = last->localPosition.y;
  row->SetOn(false);
  layout->Layout();
  EXPECT_FLOAT_EQ(row->canvasGroup->alpha, 0);
  // Positions grow upwards. With the row on, two boxes of 40 lie above the last one; with it off
  // only one does, so y rises by 40.
  EXPECT_FLOAT_EQ(last->localPosition.y - withRow, 40) << "the last row moves up by the switched-off row's height";
  // Switching on has to undo both effects of switching off: the zero alpha and the exclusion from
  // the layout.
  row->SetOn(true);
  EXPECT_FLOAT_EQ(row->canvasGroup->alpha, 1);
  EXPECT_FALSE(row->layoutElement->ignoreLayout);
}

TEST_F(RowFixture, SizeFittingWaitsForTheConfigurationThenFitsOnceAndCallsTheAction) {
  row->adjustSizeToText = true;
  row->resizeXoffset = 30;
  // The expected width comes from this one: 150 of text plus the offset of 30 gives the 180
  // checked below.
  row->desc->Owner()->rect.sizeDelta = {150, 40};
  int actions = 0;
  row->action = [&actions] { ++actions; };
  // Activation starts the fitting, which then waits across steps for Configure. Options and action
  // are already in place by now.
  row->Owner()->SetActive(true);
  Steps(5, Frame);
  EXPECT_EQ(actions, 0) << "nothing before the row is configured";
  EXPECT_TRUE(row->IsFitting());

  row->Configure(Rarity::EPIC);
  // Several steps pass after the fit, so a count of exactly 1 shows that the action does not
  // repeat on later frames.
  Steps(5, Frame);
  EXPECT_EQ(actions, 1);
  EXPECT_FLOAT_EQ(row->Owner()->rect.sizeDelta.x, 180);
  EXPECT_FALSE(row->IsConfigured()) << "the fitting clears the configured flag";
  EXPECT_FALSE(row->IsFitting());
}

TEST(CurrencyRowTests, TheIconFollowsTheCurrencyAndTheAmountIsPlainDecimal) {
  // Declared before the engine that is built on it, so it is destroyed after the engine.
  engine::ManualClock clock;
  engine::Engine engine(clock);
  auto* root = engine.CreateObject("Currency");
  auto* currency = root->AddComponent<UIRewardCurrency>();
  currency->typeImage = root->AddComponent<engine::Image>();
  auto* text = root->CreateChild("Amount")->AddComponent<DropShadowText>();
  text->_text = text->Owner()->AddComponent<engine::Text>();
  currency->amount = text;
  currency->goldSprite = "gold";
  currency->gemsSprite = "gems";
  currency->eventTicketSprite = "tickets";
  // Amounts carry no "x" prefix and no digit grouping, as 12000 shows. The value 9 names no
  // currency and falls back to the gold icon.
  const struct {
    Currency type;
    std::int32_t value;
    const char* sprite;
    const char* shown;
  } cases[] = {{Currency::GOLD, 250, "gold", "250"},
               {Currency::GEMS, 1, "gems", "1"},
               {Currency::EVENT_TICKETS, 12000, "tickets", "12000"},
               {static_cast<Currency>(9), 0, "gold", "0"}};
  for (const auto& c : cases) {
    currency->Configure(c.type, c.value);
    EXPECT_EQ(currency->typeImage->sprite, c.sprite);
    EXPECT_EQ(text->GetText(), c.shown);
  }
}

// The pop-up as authored, its chest picture a recording slot, the player's record set per test
// and the clock at a fixed instant.
class ChestInfoTests : public enginetest::EngineFixture {
 protected:
  // The instant that tests measure from. Being static and constexpr, it can be used in the clock
  // lambda without a capture.
  static constexpr std::int64_t Now = 1'900'000'000;

  void SetUp() override {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
    // Saved ahead of the ASSERTs below. If one of them fails, the test body is skipped but
    // TearDown still runs and needs a valid function to put back.
    savedNow = UIClock::Now;
    UIClock::Now = [] { return backend::DateTime::FromUnixSeconds(Now); };
    user.stars = 0;
    // Clock and user record are in place before the prefab is built, so anything that reads them
    // during the build or the first step sees the fixed values.
    SetUser();
    std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs/ChestInfoPopUp.prefab");
    ASSERT_TRUE(file.good());
    engine::Json document = engine::Json::parse(file);
    // The chest picture's slot instance becomes a bare object, where the fake slot records what
    // the pop-up asks.
    chesttest::BareSlots(document["root"]);
    engine::SceneObject* root = engine::ComponentRegistry::Global().Build(document["root"], engine.Scenes().ActiveScene(), nullptr);
    popUp = root->GetComponent<UIChestInfo>();
    ASSERT_NE(popUp, nullptr);
    ASSERT_NE(popUp->chest.Get(), nullptr);
    // The fake must sit on the pop-up's chest object before the first Configure, or the calls to
    // the picture would not be recorded.
    slot = popUp->chest->AddComponent<FakeChestSlot>();
    Step(Frame);
  }
  void TearDown() override {
    UIClock::Now = savedNow;
    // The record lives outside the fixture, so it is removed here to keep one test's stars and
    // matches from reaching the next.
    backend::DataManagerBase::RemoveUserData();
  }
  // Tests call this again after editing user and before Configure, so that the pop-up works from
  // the edited record.
  void SetUser() { backend::DataManagerBase::SetUserData(user, std::nullopt); }
  // Negative offsets lie in the past: At(-60) is a minute ago, At(3600) an hour ahead.
  static backend::DateTime At(std::int64_t offsetSeconds) { return backend::DateTime::FromUnixSeconds(Now + offsetSeconds); }

  bool ClaimEnabled() const { return popUp->claimButton->interactable; }

  backend::UserData user;
  UIChestInfo* popUp = nullptr;
  FakeChestSlot* slot = nullptr;
  std::function<backend::DateTime()> savedNow;
};

TEST_F(ChestInfoTests, OnlyRaritiesTheChestHoldsShowAndTheTotalCountsEveryCard) {
  // Rares add up across card kinds: 1 hero and 1 tower give "x2". The total also takes in commons
  // and random cards: 2 + 5 + 3 gives "x10".
  backend::ChestRewardData chest = Chest("Gold");
  chest.rareHeroes = 1;
  chest.rareTower = 1;
  chest.commonSpell = 5;
  chest.randomQuantityHero = 3;
  popUp->Configure(chest, nullptr, false, false, false);

  // The rows are fixed as rare, epic and legendary. Commons have no row and show only in the
  // total. An unused row is recognised by its alpha of 0 and its ignored layout, not by its active
  // flag.
  ASSERT_EQ(popUp->rarityCards.size(), 3u);
  EXPECT_EQ(popUp->rarityCards[0]->canvasGroup->alpha, 1);
  EXPECT_EQ(TextOf(popUp->rarityCards[0]->amount), "x2");
  EXPECT_EQ(TextOf(popUp->rarityCards[0]->desc), L("CHEST_INFO_CONTAINS_RARES"));
  EXPECT_EQ(popUp->rarityCards[1]->canvasGroup->alpha, 0) << "no epic";
  EXPECT_EQ(popUp->rarityCards[2]->canvasGroup->alpha, 0) << "no legendary";
  EXPECT_TRUE(popUp->rarityCards[2]->layoutElement->ignoreLayout);
  EXPECT_FALSE(Shown(popUp->allCommonCardsMsg.Get()));
  EXPECT_EQ(TextOf(popUp->allCards->amount), "x10");
  EXPECT_EQ(TextOf(popUp->title), L("CHEST_INFO_NAME_GOLD"));
  EXPECT_EQ(slot->pictures, (std::vector<std::string>{"Gold"}));

  // The pop-up is reused without a reset, so this Configure must also switch off the rare row that
  // the Gold chest turned on.
  popUp->Configure(Chest("Silver"), nullptr, false, false, false);
  EXPECT_TRUE(Shown(popUp->allCommonCardsMsg.Get())) << "every rarity row at 0";
  EXPECT_EQ(popUp->rarityCards[0]->canvasGroup->alpha, 0);
}

TEST_F(ChestInfoTests, CurrencyRowsShowGoldFirstAndTicketsBeforeGems) {
  // Gold has its own row, while gems and tickets share the secondary one. With 20 gems and 5
  // tickets that row shows the tickets and "5", and the gems do not appear.
  const struct {
    const char* why;
    std::int32_t gold, gems, tickets;
    bool primary, secondary;
    const char* secondarySprite;
    const char* secondaryAmount;
  } cases[] = {{"gold only", 300, 0, 0, true, false, nullptr, nullptr},
               {"gems only", 0, 20, 0, false, true, "IconGems", "20"},
               {"tickets win over gems", 0, 20, 5, false, true, "IconEventTicket", "5"},
               {"nothing", 0, 0, 0, false, false, nullptr, nullptr}};
  for (const auto& c : cases) {
    backend::ChestRewardData chest = Chest("Magical");
    chest.goldReward = c.gold;
    chest.gemReward = c.gems;
    chest.eventTicketReward = c.tickets;
    popUp->Configure(chest, nullptr, false, false, false);
    EXPECT_EQ(Shown(popUp->uiRewardCurrency), c.primary) << c.why;
    EXPECT_EQ(Shown(popUp->uiRewardCurrencySecondary), c.secondary) << c.why;
    if (c.primary) {
      EXPECT_EQ(TextOf(popUp->uiRewardCurrency->amount), std::to_string(c.gold)) << c.why;
    }
    // The expected sprite and amount are null for cases without a secondary row, so they may only
    // be compared under this check.
    if (c.secondary) {
      EXPECT_EQ(popUp->uiRewardCurrencySecondary->typeImage->sprite, c.secondarySprite) << c.why;
      EXPECT_EQ(TextOf(popUp->uiRewardCurrencySecondary->amount), c.secondaryAmount) << c.why;
    }
  }
}

TEST_F(ChestInfoTests, RandomRaritiesFillTheExtraRowsInOrderAndTheRestSwitchOff) {
  backend::ChestRewardData chest = Chest("Magical");
  // Rows fill without gaps instead of by rarity index. Rare (up to 40) takes row 0, epic has no
  // chance set and is passed over, so legendary (1 to 3) takes row 1 and row 2 goes off.
  chest.rarePercentageMax = 40;
  chest.legendaryPercentageMin = 1;
  chest.legendaryPercentageMax = 3;
  popUp->Configure(chest, nullptr, false, false, false);
  EXPECT_TRUE(Shown(popUp->extraRarityCardsParent.Get()));
  EXPECT_EQ(popUp->extraRarityCards[0]->rarityImage->sprite, "RarityRare");
  EXPECT_EQ(popUp->extraRarityCards[0]->rarityImageBg->sprite, "RarityRareBg");
  EXPECT_EQ(popUp->extraRarityCards[1]->rarityImage->sprite, "RarityLegendary");
  EXPECT_EQ(popUp->extraRarityCards[1]->canvasGroup->alpha, 1);
  EXPECT_EQ(popUp->extraRarityCards[2]->canvasGroup->alpha, 0);
  EXPECT_TRUE(static_cast<bool>(popUp->extraRarityCards[1]->action)) << "the last shown row rebuilds the layouts";

  // With no percentages at all, the parent of the extra rows is hidden, not just the rows in it.
  popUp->Configure(Chest("Silver"), nullptr, false, false, false);
  EXPECT_FALSE(Shown(popUp->extraRarityCardsParent.Get()));
}

// The Bravery cases vary matches against required, the other cases vary stars, openInTime and the
// lock end. Fields a case does not use stay at 0 or empty.
struct ClaimCase {
  const char* why;
  const char* type;
  bool isBravery, isLocked, ignoreStarsAndTime;
  std::int32_t matches, required;
  std::int32_t stars, starsRequired;
  const char* openInTime;
  std::int64_t lockEndOffset;  // seconds from now
  bool enabled;
};

class ChestInfoClaimTests : public ChestInfoTests, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(ChestInfoClaimTests, TheClaimButtonFollowsMatchesStarsTheCycleLockAndTheForm) {
  const ClaimCase c = GetParam();
  user.matchesToBraveryChest = c.matches;
  user.stars = c.stars;
  user.nextChestWaiting = At(c.lockEndOffset);
  // Puts the opening a minute in the past, so a Bravery case that expects a locked button owes it
  // to matches or isLocked, not to the time window.
  user.braveryOpenTime = At(-60);
  SetUser();
  backend::ChestRewardData chest = Chest(c.type);
  chest.matchesRequiered = c.required;
  chest.starsRequiredToOpen = c.starsRequired;
  chest.openInTime = c.openInTime;
  popUp->Configure(chest, nullptr, c.isBravery, c.isLocked, c.ignoreStarsAndTime);

  EXPECT_EQ(ClaimEnabled(), c.enabled);
  // One expectation drives three checks: interactable state, label and button material must change
  // together.
  EXPECT_EQ(TextOf(popUp->buttonClaimText), L(c.enabled ? "CHEST_INFO_CLAIM_BUTTON" : "BUTTON_LOCKED"));
  EXPECT_EQ(popUp->claimButton->GetComponent<engine::Image>()->material, c.enabled ? "" : "UIGrayscale");
}

// "Right now" skips the lock end, so 3 of 3 stars can be claimed even with 3600 seconds left. "2h"
// requires the lock to be over: -1 enables and 60 disables. The shop form accepts 0 of 10 stars
// with the lock still running, but isLocked still disables the button there, as it does for a full
// Bravery chest.
INSTANTIATE_TEST_SUITE_P(
    Claim, ChestInfoClaimTests,
    ::testing::Values(ClaimCase{"BraveryFourOfFive", "Bravery", true, false, false, 4, 5, 0, 0, "", 0, false},
                      ClaimCase{"BraveryFiveOfFive", "Bravery", true, false, false, 5, 5, 0, 0, "", 0, true},
                      ClaimCase{"BraveryFiveOfFiveLocked", "Bravery", true, true, false, 5, 5, 0, 0, "", 0, false},
                      ClaimCase{"NonFirstCycleChestWithEverything", "Gold", false, true, false, 0, 0, 9, 3, "Right now", -60, false},
                      ClaimCase{"StarsReachedRightNow", "Gold", false, false, false, 0, 0, 3, 3, "Right now", 3600, true},
                      ClaimCase{"StarsShort", "Gold", false, false, false, 0, 0, 2, 3, "Right now", -60, false},
                      ClaimCase{"StarsReachedLockOver", "Silver", false, false, false, 0, 0, 3, 3, "2h", -1, true},
                      ClaimCase{"StarsReachedLockRunning", "Silver", false, false, false, 0, 0, 3, 3, "2h", 60, false},
                      ClaimCase{"ShopFormIgnoresStarsAndLock", "RoyalGold", false, false, true, 0, 0, 0, 10, "2h", 3600, true},
                      ClaimCase{"ShopFormLocked", "RoyalGold", false, true, true, 0, 0, 0, 10, "2h", 3600, false}),
    [](const auto& info) { return std::string(info.param.why); });

TEST_F(ChestInfoTests, InsideTheBraveryWindowTheTextCountsTheMatchesLeft) {
  // The number shown is 5 minus the matches: 4 leaves 1 and takes the singular text, 2 leaves 3
  // and takes the plural. At 5, and also beyond it at 7, the ready text takes over.
  const struct {
    std::int32_t matches;
    std::string daily;  // empty: the ready text
  } cases[] = {{4, L("OPEN_BATTLE_WIN") + " 1 " + L("BATTLE_CHEST_INSTRUCTIONS_SINGLE")},
               {2, L("OPEN_BATTLE_WIN") + " 3 " + L("BATTLE_CHEST_INSTRUCTIONS")},
               {5, ""},
               {7, ""}};
  for (const auto& c : cases) {
    user.matchesToBraveryChest = c.matches;
    // One second past the opening is enough to be inside the window.
    user.braveryOpenTime = At(-1);
    SetUser();
    backend::ChestRewardData chest = Chest("Bravery");
    chest.matchesRequiered = 5;
    popUp->Configure(chest, nullptr, true, false, false);
    EXPECT_TRUE(Shown(popUp->infoContainer.Get()));
    EXPECT_FALSE(Shown(popUp->clock));
    EXPECT_FALSE(slot->grey);
    EXPECT_EQ(popUp->swordsImage->material, "");
    EXPECT_EQ(Shown(popUp->dailyText), !c.daily.empty()) << c.matches;
    EXPECT_EQ(Shown(popUp->dailyOpenText), c.daily.empty()) << c.matches;
    if (c.daily.empty()) {
      EXPECT_EQ(TextOf(popUp->dailyOpenText), L("OPEN_BATTLE_CHEST"));
    } else {
      EXPECT_EQ(TextOf(popUp->dailyText), c.daily);
    }
    EXPECT_TRUE(Shown(popUp->progressBar));
    // The current value is not capped: with 7 matches the bar reports 7 against a maximum of 5.
    EXPECT_EQ(popUp->progressBar->GetCurrentValue(), c.matches);
    EXPECT_EQ(popUp->progressBar->GetMaxValue(), 5);
  }
}

TEST_F(ChestInfoTests, BeforeTheBraveryWindowUnderAnotherZoneTheChestIsGreyAndTheClockRuns) {
  // The window compares instants: a date written at +03:00 one hour ahead is still ahead, and
  // one written at -05:00 one hour back is past, whatever hour the text shows.
  backend::DateTime open = backend::DateTime::Parse(backend::DateTime::FromUnixSeconds(Now + 3600 + 3 * 3600).ToIso().substr(0, 19) + "+03:00");
  // The text is written 3 hours ahead and cut to its first 19 characters, which drops its own
  // zone. Reading it back as +03:00 takes those 3 hours off again and leaves Now + 3600. This
  // check makes sure the input is right before the pop-up is tested.
  ASSERT_EQ(open.Ticks, At(3600).Ticks);
  user.braveryOpenTime = open;
  // The matches are already complete, so only the unopened window can explain the grey picture.
  user.matchesToBraveryChest = 5;
  SetUser();
  backend::ChestRewardData chest = Chest("Bravery");
  chest.matchesRequiered = 5;
  popUp->Configure(chest, nullptr, true, false, false);
  EXPECT_TRUE(Shown(popUp->clock));
  EXPECT_EQ(popUp->clock->GetDateTime().Ticks, open.Ticks);
  EXPECT_EQ(popUp->clock->GetTime(), 3600 * UIClock::TicksPerSecond);
  popUp->Show();
  // UIClock::Now stays pinned, so the drop in remaining time comes from the stepped frames, not
  // from a new reading of the current time.
  Steps(4, Frame);
  EXPECT_LT(popUp->clock->GetTime(), 3600 * UIClock::TicksPerSecond) << "the clock counts down once shown";
  EXPECT_TRUE(slot->grey);
  EXPECT_EQ(popUp->swordsImage->material, "UIGrayscale");
  EXPECT_FALSE(Shown(popUp->dailyText));
  EXPECT_FALSE(Shown(popUp->dailyOpenText));

  // Same construction in the other direction: 5 hours are taken off the text and -05:00 adds them
  // back, leaving Now - 3600.
  open = backend::DateTime::Parse(backend::DateTime::FromUnixSeconds(Now - 3600 - 5 * 3600).ToIso().substr(0, 19) + "-05:00");
  ASSERT_EQ(open.Ticks, At(-3600).Ticks);
  user.braveryOpenTime = open;
  SetUser();
  popUp->Configure(chest, nullptr, true, false, false);
  EXPECT_FALSE(Shown(popUp->clock)) << "an hour past in any zone is inside the window";
  EXPECT_FALSE(slot->grey);
  EXPECT_TRUE(Shown(popUp->dailyOpenText));

  // The cycle lock end likewise: a minute past written at +05:30 has ended, a minute ahead
  // written at -08:00 has not.
  backend::ChestRewardData cycleChest = Chest("Gold");
  // Anything but "Right now" brings the lock end into play. Stars are set to the required 3, so
  // the lock alone decides the two claims below.
  cycleChest.openInTime = "3h";
  user.stars = 3;
  cycleChest.starsRequiredToOpen = 3;
  // 330 minutes are the 5:30 of the zone, so the instant comes out at Now - 60 although the text
  // shows a later hour.
  user.nextChestWaiting = backend::DateTime::Parse(backend::DateTime::FromUnixSeconds(Now - 60 + 330 * 60).ToIso().substr(0, 19) + "+05:30");
  ASSERT_EQ(user.nextChestWaiting.Ticks, At(-60).Ticks);
  SetUser();
  popUp->Configure(cycleChest, nullptr, false, false, false);
  EXPECT_TRUE(ClaimEnabled());
  user.nextChestWaiting = backend::DateTime::Parse(backend::DateTime::FromUnixSeconds(Now + 60 - 8 * 3600).ToIso().substr(0, 19) + "-08:00");
  ASSERT_EQ(user.nextChestWaiting.Ticks, At(60).Ticks);
  SetUser();
  popUp->Configure(cycleChest, nullptr, false, false, false);
  EXPECT_FALSE(ClaimEnabled());
}

TEST_F(ChestInfoTests, AnotherChestLeavesTheBraveryLayoutAndAnUnknownTypeKeepsTheArt) {
  user.braveryOpenTime = At(-1);
  SetUser();
  // Sets up the state that the next two calls must either keep or leave: Bravery art and the
  // container at the Bravery position.
  popUp->Configure(Chest("Bravery"), nullptr, true, false, false);
  EXPECT_EQ(popUp->GetChestArt(), UIChestInfo::ChestArt::Bravery);
  EXPECT_EQ(popUp->containerRectTransform->localPosition, popUp->braveryRectTransform->localPosition);

  // The art stays while the title does not: an unknown type gets the gold chest's name.
  popUp->Configure(Chest("Mystery"), nullptr, false, false, false);
  EXPECT_EQ(popUp->GetChestArt(), UIChestInfo::ChestArt::Bravery) << "an unknown name leaves the art as it was";
  EXPECT_EQ(TextOf(popUp->title), L("CHEST_INFO_NAME_GOLD"));

  // A known type after Bravery has to undo the whole layout: info container and progress bar
  // hidden, container back at the regular position.
  popUp->Configure(Chest("Level Up Chest"), nullptr, false, false, false);
  EXPECT_EQ(popUp->GetChestArt(), UIChestInfo::ChestArt::LevelUp);
  EXPECT_FALSE(Shown(popUp->infoContainer.Get()));
  EXPECT_FALSE(Shown(popUp->progressBar));
  EXPECT_EQ(popUp->containerRectTransform->localPosition, popUp->regularRectTransform->localPosition);
  EXPECT_EQ(TextOf(popUp->title), L("CHEST_INFO_NAME_LEVEL_UP"));
}

TEST_F(ChestInfoTests, ClaimCallsBackWithTheDefinitionThenHidesAtOnceAndALockedButtonDoesNothing) {
  user.stars = 3;
  SetUser();
  backend::ChestRewardData chest = Chest("Gold");
  chest.starsRequiredToOpen = 3;
  chest._id = "gold-1";
  std::vector<std::string> opened;
  // The callback receives the chest definition and a flag. The flag arrives as false on a normal
  // claim, hence "gold-1 later" below.
  popUp->Configure(
      chest, [&opened](const backend::ChestRewardData& c, bool instantly) { opened.push_back(c._id.value_or("") + (instantly ? " now" : " later")); },
      false, false, false);
  popUp->Show();
  Steps(10, Frame);

  popUp->claimButton->onClick.Invoke();
  EXPECT_EQ(opened, (std::vector<std::string>{"gold-1 later"}));
  // Checked without a step in between, so the claim cannot be waiting for a closing animation.
  EXPECT_FALSE(popUp->Owner()->ActiveSelf()) << "hidden at once";
  EXPECT_FALSE(popUp->claimButton->interactable);
  EXPECT_FLOAT_EQ(slot->alpha, 0);

  // Calls the handler directly, past the button. The check of interactable must therefore sit in
  // the handler itself.
  popUp->OnClaimPressed();
  EXPECT_EQ(opened.size(), 1u) << "a button made non-interactable opens nothing";

  // One star more than the user's 3 keeps the button locked after a new Configure, so the second
  // callback must not run either.
  chest.starsRequiredToOpen = 4;
  popUp->Configure(chest, [&opened](const backend::ChestRewardData&, bool) { opened.push_back("locked"); }, false, false, false);
  popUp->OnClaimPressed();
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(ChestInfoTests, TheShopFormWithoutCallbackOnlyHidesAndRebindingDropsOtherListeners) {
  popUp->Configure(Chest("RoyalSilver"), nullptr, false, false, true);
  popUp->SetButtonColorYellow();
  EXPECT_EQ(popUp->claimButton->GetComponent<engine::Image>()->sprite, "ButtonYellow");
  int shopPresses = 0;
  popUp->claimButton->onClick.AddListener([&shopPresses] { ++shopPresses; });
  // Must come after AddListener to prove anything: it clears the listeners and binds the pop-up's
  // own handler again, which is why the press still hides the pop-up.
  popUp->SubscribeButton();
  popUp->Show();
  Steps(10, Frame);
  popUp->claimButton->onClick.Invoke();
  EXPECT_EQ(shopPresses, 0) << "SubscribeButton removes every other listener";
  EXPECT_FALSE(popUp->Owner()->ActiveSelf());

  // Configure also resets the look, so the yellow set earlier does not last and has to be chosen
  // again after each Configure.
  popUp->Configure(Chest("RoyalSilver"), nullptr, false, false, true);
  EXPECT_EQ(popUp->claimButton->GetComponent<engine::Image>()->sprite, "ButtonGreen");
  EXPECT_FALSE(Shown(popUp->currencyCostText));
}

TEST_F(ChestInfoTests, AnAnimatedCloseFadesThePictureAndDeactivatesAfterTheAnimation) {
  popUp->Configure(Chest("Silver"), nullptr, false, false, false);
  popUp->Show();
  Steps(10, Frame);
  popUp->OnClosePressed();
  EXPECT_FALSE(slot->fades.empty());
  EXPECT_FLOAT_EQ(slot->fades.front(), 0.2f);
  // Unlike a claim, closing takes time. These steps cover 0.5, more than the 0.2 fade, before the
  // object has to be inactive.
  Steps(10, Frame);
  EXPECT_FALSE(popUp->Owner()->ActiveSelf());
}

struct AddressCase {
  const char* why;
  const char* code;
  const char* segment;
};

class ProbabilityAddressTests : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ProbabilityAddressTests, TheLanguageIsOneSafeSegmentElseEnglish) {
  const AddressCase c = GetParam();
  // The base ends in a slash here and has none in the test that opens the page; both must give a
  // single slash before "chest".
  EXPECT_EQ(ChestProbabilityPage::Address("https://rates.example.org/base/", c.code),
            std::string("https://rates.example.org/base/chest/") + c.segment + "/index.html");
}

// A code with a character that is not allowed is dropped as a whole, not trimmed: "es?x=1#y" gives
// "en", not "es". A hyphen is accepted, so "pt-BR" passes unchanged.
INSTANTIATE_TEST_SUITE_P(Addresses, ProbabilityAddressTests,
                         ::testing::Values(AddressCase{"Spanish", "es", "es"}, AddressCase{"Region", "pt-BR", "pt-BR"},
                                           AddressCase{"PathClimb", "../x", "en"}, AddressCase{"Empty", "", "en"},
                                           AddressCase{"Underscore", "en_US", "en"}, AddressCase{"Slash", "es/../../admin", "en"},
                                           AddressCase{"QueryOrFragment", "es?x=1#y", "en"}, AddressCase{"Space", "e s", "en"},
                                           AddressCase{"NonAscii", "\xc3\xa9s", "en"}),
                         [](const auto& info) { return std::string(info.param.why); });

TEST_F(ChestInfoTests, ChancesOpensThePageOfTheLocaleAndOnlyWebAddressesAreOpened) {
  // Locale and base address are process-wide and are restored by the last lines of the test. Those
  // lines are reached even after a failure because the checks are EXPECTs; an ASSERT in between
  // could skip them.
  const client::Locale saved = Localization::GetCurrentLocale();
  const std::string savedBase = ChestProbabilityPage::BaseAddress();
  Localization::ConfigureLocale(client::Locale("pt-BR"));
  ChestProbabilityPage::BaseAddress() = "https://rates.example.org";
  popUp->Configure(Chest("Gold"), nullptr, false, false, false);
  popUp->Show();
  Steps(10, Frame);
  popUp->chancesButton->onClick.Invoke();
  EXPECT_EQ(engine.GetDevice().openedUrls, (std::vector<std::string>{"https://rates.example.org/chest/pt-BR/index.html"}));

  {
    enginetest::LogCapture log;
    // Three bases have a scheme other than http or https; the fourth has a valid scheme but a
    // space in the path. Each must log one error, which gives the count of 4.
    for (const char* base : {"javascript:alert(1)//", "file:///etc", "ftp://rates.example.org", "https://rates.example.org/a b"}) {
      ChestProbabilityPage::BaseAddress() = base;
      popUp->OnChancesPressed();
    }
    EXPECT_EQ(log.Count(engine::LogType::Error), 4);
  }
  EXPECT_EQ(engine.GetDevice().openedUrls.size(), 1u) << "no other scheme reaches the device";
  // The scheme is matched without regard to case. This call opens a page, so the device's list
  // grows to 2 and must stay there below.
  EXPECT_TRUE(ChestProbabilityPage::Open("HTTP://rates.example.org/x"));

  popUp->chancesButton->interactable = false;
  // A valid base again, so only the disabled button can be what stops the page from opening.
  ChestProbabilityPage::BaseAddress() = "https://rates.example.org";
  popUp->OnChancesPressed();
  EXPECT_EQ(engine.GetDevice().openedUrls.size(), 2u) << "a disabled chances button opens nothing";
  Localization::ConfigureLocale(saved);
  ChestProbabilityPage::BaseAddress() = savedBase;
}

TEST(ChestInfoContentTests, EveryShownKeyIsInBothStringTables) {
  for (const char* table : {"strings-en_US.txt", "strings-es.txt"}) {
    std::ifstream strings(std::filesystem::path(BATTLE_CONTENT_DIR) / "localization" / table);
    // A table that cannot be opened gives an empty text, so its keys are reported as missing. The
    // extra parentheses keep the line from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(strings)), std::istreambuf_iterator<char>());
    for (const char* key :
         {"CHEST_INFO_NAME_SILVER", "CHEST_INFO_NAME_GOLD", "CHEST_INFO_NAME_MAGICAL", "CHEST_INFO_NAME_BRAVERY", "CHEST_INFO_NAME_LEVEL_UP",
          "SHOP_ROYAL_GOLD_CHEST", "SHOP_ROYAL_SILVER_CHEST", "SHOP_ROYAL_BRONZE_CHEST", "CHEST_INFO_CLAIM_BUTTON", "BUTTON_LOCKED",
          "CHEST_INFO_CHANCES_BUTTON", "CHEST_INFO_ALL_COMMON", "CHEST_INFO_CONTAINS_RARE", "CHEST_INFO_CONTAINS_RARES",
          "CHEST_INFO_CONTAINS_EPIC", "CHEST_INFO_CONTAINS_EPICS", "CHEST_INFO_CONTAINS_LEGENDARY", "CHEST_INFO_CONTAINS_LEGENDARIES",
          "OPEN_BATTLE_WIN", "BATTLE_CHEST_INSTRUCTIONS_SINGLE", "BATTLE_CHEST_INSTRUCTIONS", "OPEN_BATTLE_CHEST"}) {
      // Searching with the closing quote and the equals sign stops CHEST_INFO_CONTAINS_RARE from
      // being satisfied by the entry for CHEST_INFO_CONTAINS_RARES.
      EXPECT_NE(text.find(std::string("\"") + key + "\" = "), std::string::npos) << table << " " << key;
    }
  }
}

}  // namespace

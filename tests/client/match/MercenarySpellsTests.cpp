/*
 * Runs the mercenary spell panel over a live sample match and checks how its buttons are filled,
 * locked, blocked and pressed. The fixture builds the panel from plain scene objects, and the
 * tests play the hand's part by passing power states to RefreshCards, which creates and fills
 * buttons, and to OnUpdate, which brings them up to date while the panel isn't blocked. A press
 * travels from a button into the match as a command, read back through Sent(), while gold and cast
 * events land in log_. The match must be stepped with Ticks after a press before its command is
 * looked for.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "client/match/ClientEvents.h"
#include "client/match/Entities.h"
#include "client/match/InMatchComponents.h"
#include "client/match/MercenarySpells.h"
#include "client/match/PlayerManager.h"
#include "client/match/UserInputLock.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ui/Elements.h"
#include "simulation/rules/GeneratedRecords.h"
#include "tests/client/match/InputLockRecorder.h"
#include "tests/client/match/SampleRunnerFixture.h"

namespace {

using client::MercenariesUISpellsManager;
using client::MercenaryButtonSpell;
using State = MercenariesUISpellsManager::State;

// The mercenary panel over the sample match: a button template copied under the panel's parent,
// an anchor object, this client playing player 0. The hand's per-frame update is the
// test's: it hands the panel a list of power states.
class MercenaryPanelTest : public matchtest::SampleRunnerFixture {
 protected:
  // The flag goes into the match configuration, so it has to be fixed at construction, before
  // StartRunner. True leaves the buttons enabled; OutsideCoinFarmTest passes false to get them
  // disabled.
  explicit MercenaryPanelTest(bool coinFarm = true) : SampleRunnerFixture(CoinFarm(coinFarm)) {}

  // The match comes up before the panel does: player 0 has to exist for its gold to be read, and
  // the panel needs its canvas group, parent, anchor and template assigned before the first
  // RefreshCards.
  void SetUp() override {
    client::RegisterUiComponents();
    client::RegisterInMatchComponents();
    StartRunner();
    Ticks(2);
    SetLocalPlayer(0);
    // The player pointer is used unchecked, so the two ticks above must already have produced the
    // player. The value is a snapshot and doesn't follow later spending.
    gold_ = client::PlayerManager::GetPlayer(lockstep::PlayerIndex::FromIndex(0))->Gold;

    engine::SceneObject* root = engine.CreateObject("Mercenaries");
    panel_ = root->AddComponent<MercenariesUISpellsManager>();
    panel_->mercenariesSpellsCanvasGroup = root->AddComponent<engine::CanvasGroup>();
    panel_->spellsParent = engine.CreateObject("Spells", root);
    engine::SceneObject* anchor = engine.CreateObject("Anchor");
    // x and y differ in size and sign, so a swapped or dropped axis would show in a button's
    // WorldPos. The z of 3 has no counterpart in the two-component position the tests expect.
    anchor->localPosition = {1.5f, -2.25f, 3};
    panel_->worldPosition = anchor;
    panel_->mercenaryButtonSpellPrefab = Template();
    auto& events = *client::ClientEvents::Instance();
    // Both signals feed the same log_, so a test can check the order of the two reports and not
    // just that they came.
    events.EventGoldSpent.Connect(client::Signal<client::SpentGoldType, std::int32_t>::Bind(this, &MercenaryPanelTest::OnGoldSpent));
    events.EventAttackPowerCast.Connect(client::Signal<>::Bind(this, &MercenaryPanelTest::OnCast));
  }
  // The input lock is reached through static functions and isn't tied to a fixture. Releasing it
  // here keeps a holder from one test from being found by the next.
  void TearDown() override { client::UserInputLock::Release(); }

  // An inactive template, so its copies wake up under the panel.
  MercenaryButtonSpell* Template() {
    engine::SceneObject* object = engine.CreateObject("MercenaryButton");
    object->SetActive(false);
    auto* button = object->AddComponent<MercenaryButtonSpell>();
    button->Button = object->AddComponent<engine::Button>();
    button->door = engine.CreateObject("Door", object);
    button->costContainer = engine.CreateObject("Cost", object);
    engine::SceneObject* text = engine.CreateObject("CostText", button->costContainer.Get());
    auto* shadow = text->AddComponent<client::DropShadowText>();
    shadow->_text = text->AddComponent<engine::Text>();
    button->costText = shadow;
    button->iconGrayscaleAndLock = engine.CreateObject("GreyLock", object);
    return button;
  }

  // A type other than AttackPower is written as a tower, so an entry such as "attack power 30"
  // proves the kind of spending as well as the amount.
  void OnGoldSpent(client::SpentGoldType type, std::int32_t amount) { log_.push_back((type == client::SpentGoldType::AttackPower ? "attack power " : "tower ") + std::to_string(amount)); }
  void OnCast() { log_.emplace_back("cast"); }

  // The cost is narrowed to 16 bits, so callers must stay within 0 to 65535. A case that asks for
  // 5 below the current gold therefore needs at least 5 gold left. Fields not set here stay zero.
  [[nodiscard]] sim::PowerState Power(std::int32_t cost, bool depleted = false) const {
    sim::PowerState power{};
    power.Cost = static_cast<std::uint16_t>(cost);
    power.Depleted = depleted;
    power.CooldownBase = lockstep::FixedPoint::FromInt(10);
    return power;
  }
  // Uses at(), so asking for a slot the panel never made throws and fails the test instead of
  // reading past the end.
  [[nodiscard]] MercenaryButtonSpell* Button(std::size_t i) const { return panel_->_mercenaryButtonSpells.at(i).Get(); }
  // Filters the match's whole command history by type, so the result grows through a test and
  // keeps sending order. The pointers are borrowed from the match's commands; nothing here owns
  // them.
  [[nodiscard]] std::vector<const sim::UseMercenaryCardCommand*> Sent() const {
    std::vector<const sim::UseMercenaryCardCommand*> sent;
    for (const auto& command : runner_->GetGame()->Sent()) {
      if (const auto* c = dynamic_cast<const sim::UseMercenaryCardCommand*>(command.Command.get())) sent.push_back(c);
    }
    return sent;
  }
  // Reads the object's own flag, so an inactive parent doesn't make a door or lock count as
  // hidden.
  static bool Shown(const engine::Ref<engine::SceneObject>& object) { return object->ActiveSelf(); }
  static engine::Color CostColor(const MercenaryButtonSpell& button) { return button.costText->GetColor(); }

  MercenariesUISpellsManager* panel_ = nullptr;
  std::int32_t gold_ = 0;
  std::vector<std::string> log_;
};

// Repeats the set-up with the coin farm off, the configuration in which the buttons stay disabled
// behind their doors.
class OutsideCoinFarmTest : public MercenaryPanelTest {
 protected:
  OutsideCoinFarmTest() : MercenaryPanelTest(false) {}
};

TEST_F(MercenaryPanelTest, TheFirstFillMakesThreeButtonsAtTheAnchorAndClosesThePanel) {
  matchtest::InputLockRecorder quickMenu;
  // Another holder takes the lock first. Without it the closing panel would have nobody to revoke,
  // and the count checked below would stay 0.
  client::UserInputLock::Request(&quickMenu);
  const std::vector<sim::PowerState> list = {Power(10), Power(20), Power(30)};
  panel_->RefreshCards(list);
  ASSERT_TRUE(panel_->IsInitialized());
  ASSERT_EQ(panel_->_mercenaryButtonSpells.size(), 3u);
  const engine::Vector3 anchor = panel_->worldPosition->Position();
  EXPECT_EQ(panel_->state, State::Closed);
  EXPECT_FALSE(panel_->mercenariesSpellsCanvasGroup->interactable);
  EXPECT_FALSE(panel_->mercenariesSpellsCanvasGroup->blocksRaycasts);
  EXPECT_EQ(quickMenu.revoked, 1) << "the closed panel revokes the lock";
  for (std::size_t i = 0; i < 3; ++i) {
    const MercenaryButtonSpell* button = Button(i);
    EXPECT_EQ(button->Owner()->Parent(), panel_->spellsParent.Get());
    EXPECT_EQ(button->Index(), static_cast<std::int32_t>(i));
    // Fixed-point values are compared exactly, so the anchor's floats are converted first instead
    // of allowing a tolerance.
    EXPECT_EQ(button->WorldPos(), (lockstep::FixedVector2{lockstep::FixedPoint::FromFloat(anchor.x), lockstep::FixedPoint::FromFloat(anchor.y)}));
    EXPECT_TRUE(button->IsEnabled);
    EXPECT_FALSE(Shown(button->door)) << "the coin farm opens the doors";
    EXPECT_TRUE(button->Button->interactable);
    // List entries go to slots by position: slots 0, 1 and 2 get 10, 20 and 30.
    EXPECT_EQ(button->cost, 10 * (i + 1));
    EXPECT_EQ(button->costText->GetText(), std::to_string(10 * (i + 1)));
  }
}

// Index mend: the panel walks the shorter of the list and its buttons.
TEST_F(MercenaryPanelTest, AListShorterOrLongerThanTheButtonsFillsOnlyThePairs) {
  // With no template the panel can't add buttons, so the one placed by hand below is the only slot
  // and the list of three is cut to its first entry.
  panel_->mercenaryButtonSpellPrefab = nullptr;
  engine::SceneObject* spare = engine.Instantiate(*Template()->Owner(), panel_->spellsParent.Get());
  panel_->_mercenaryButtonSpells.emplace_back(spare->GetComponent<MercenaryButtonSpell>());
  const std::vector<sim::PowerState> three = {Power(10), Power(20), Power(30)};
  panel_->RefreshCards(three);
  ASSERT_EQ(panel_->_mercenaryButtonSpells.size(), 1u) << "no template: the panel keeps what the scene gave";
  EXPECT_EQ(Button(0)->cost, 10);
  panel_->Show();
  // The same mismatch of three states and one button must also be survived by the per-frame
  // update; getting past this call is the check.
  panel_->OnUpdate(three);

  panel_->mercenaryButtonSpellPrefab = Template();
  panel_->InstantiatePowers();
  ASSERT_EQ(panel_->_mercenaryButtonSpells.size(), 3u);
  const std::vector<sim::PowerState> one = {Power(40)};
  panel_->RefreshCards(one);
  EXPECT_EQ(Button(0)->cost, 40);
  // Slot 1 was created after the list of three had been handed in, so it still holds its initial 0
  // and not the 20 of that older list.
  EXPECT_EQ(Button(1)->cost, 0) << "no entry for slot 1";
}

// The cost colour and the grey lock follow the gold alone, while the button's locked state follows
// gold or depletion. With 100 gold, a cost of 101 is red, grey and locked, a cost of 100 is free
// to cast, and a depleted power at 100 is locked yet stays white.
TEST_F(MercenaryPanelTest, AffordabilityAndDepletionDecideTheLockAndTheCostColour) {
  struct Case {
    const char* why;
    // Added to the gold the player has when the case runs, so the cases sit exactly on either side
    // of the boundary whatever was spent before.
    std::int32_t costAboveGold;
    bool depleted;
    bool red;
    bool greyLock;
    bool locked;
  } cases[] = {
      {"gold below the cost", 1, false, true, true, true},
      {"gold reaches the cost", 0, false, false, false, false},
      {"a depleted power keeps its price white", 0, true, false, false, true},
      {"cheaper than the gold", -5, false, false, false, false},
  };
  const engine::Color red{1, 0, 0, 1};
  const engine::Color white{1, 1, 1, 1};
  // This first fill is there to create the buttons; its cost is replaced by the loop.
  panel_->RefreshCards(std::vector<sim::PowerState>{Power(gold_)});
  panel_->Show();
  for (const Case& c : cases) {
    // An accepted cast takes gold: each case reads what is left.
    const std::int32_t gold = client::PlayerManager::GetPlayer(lockstep::PlayerIndex::FromIndex(0))->Gold;
    const std::vector<sim::PowerState> list = {Power(gold + c.costAboveGold, c.depleted)};
    panel_->RefreshCards(list);
    panel_->OnUpdate(list);
    const MercenaryButtonSpell& button = *Button(0);
    EXPECT_EQ(button.gold, static_cast<float>(gold)) << c.why;
    EXPECT_EQ(CostColor(button), c.red ? red : white) << c.why;
    EXPECT_EQ(Shown(button.iconGrayscaleAndLock), c.greyLock) << c.why;
    EXPECT_EQ(button.GetIsLocked(), c.locked) << c.why;
    // Earlier cases leave their commands in the history, so a press is judged by the growth of the
    // list: 1 when unlocked, 0 when locked.
    const std::size_t before = Sent().size();
    Button(0)->OnButtonPressed();
    Ticks(2);
    EXPECT_EQ(Sent().size() - before, c.locked ? 0u : 1u) << c.why << ": a press casts exactly when unlocked";
  }
}

TEST_F(MercenaryPanelTest, APressSendsTheSlotAndAnchorAndReportsTheGoldSpent) {
  const std::vector<sim::PowerState> list = {Power(10), Power(20), Power(30)};
  panel_->RefreshCards(list);
  panel_->Show();
  panel_->OnUpdate(list);
  // Goes through the engine button's click signal instead of calling OnButtonPressed, so the
  // wiring between the two is tested as well.
  Button(2)->Button->onClick.Invoke();
  Ticks(2);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(runner_->GetGame()->Sent().back().Player, 0);
  EXPECT_EQ(sent[0]->CardIndex, 2);
  EXPECT_EQ(sent[0]->Position, Button(2)->WorldPos());
  // Slot 2 costs 30, and the spending has to be reported before the cast.
  EXPECT_EQ(log_, (std::vector<std::string>{"attack power 30", "cast"}));
}

TEST_F(MercenaryPanelTest, BlockedShutsTheButtonsAndOnlyShowOrHideLeaveIt) {
  const std::vector<sim::PowerState> list = {Power(10), Power(20), Power(30)};
  panel_->RefreshCards(list);
  panel_->Block();
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(Shown(Button(i)->door)) << i;
    EXPECT_TRUE(Shown(Button(i)->iconGrayscaleAndLock)) << i;
    EXPECT_FALSE(Button(i)->Button->interactable) << i;
    EXPECT_FALSE(Shown(Button(i)->costContainer)) << i;
  }
  // From Blocked the open button does nothing; further down the same call toggles between Open and
  // Closed.
  panel_->OnOpenSpellsButtonPressed();
  EXPECT_EQ(panel_->state, State::Blocked) << "the open button changes nothing";
  // The same costs are sent again but marked depleted, so a refresh that slipped through would be
  // visible in IsDepleted.
  panel_->OnUpdate(std::vector<sim::PowerState>{Power(10, true), Power(20, true), Power(30, true)});
  EXPECT_FALSE(Button(0)->IsDepleted()) << "not refreshed while blocked";

  panel_->Show();
  EXPECT_EQ(panel_->state, State::Open);
  EXPECT_TRUE(client::UserInputLock::HasLock(panel_));
  EXPECT_TRUE(panel_->mercenariesSpellsCanvasGroup->interactable);
  EXPECT_FALSE(Shown(Button(0)->door));
  EXPECT_TRUE(Button(0)->Button->interactable);
  EXPECT_TRUE(Shown(Button(0)->costContainer));

  panel_->OnOpenSpellsButtonPressed();
  EXPECT_EQ(panel_->state, State::Closed);
  EXPECT_FALSE(client::UserInputLock::HasLock(panel_)) << "closing revokes the lock";
  panel_->OnOpenSpellsButtonPressed();
  EXPECT_EQ(panel_->state, State::Open);
}

TEST_F(OutsideCoinFarmTest, TheDoorsStayShutTheCostHiddenAndAPressSendsNothing) {
  const std::vector<sim::PowerState> list = {Power(10), Power(20), Power(30)};
  panel_->RefreshCards(list);
  // Runs through opening, blocking and opening again, because these are the steps that move the
  // doors of enabled buttons; the disabled ones must come out of the sequence unchanged.
  panel_->Show();
  panel_->Block();
  panel_->Show();
  panel_->OnUpdate(list);
  for (std::size_t i = 0; i < 3; ++i) {
    const MercenaryButtonSpell* button = Button(i);
    EXPECT_FALSE(button->IsEnabled) << i;
    EXPECT_TRUE(Shown(button->door)) << i << ": blocking and opening leave a disabled button shut";
    EXPECT_FALSE(Shown(button->costContainer)) << i;
    EXPECT_FALSE(button->Button->interactable) << i;
  }
  engine::PointerEventData click;
  // The press enters through the Button component as a pointer click, since invoking onClick
  // directly would skip the component that is expected to refuse it.
  Button(0)->Button->OnPointerClick(click);
  Ticks(2);
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(log_.empty());
}

}  // namespace

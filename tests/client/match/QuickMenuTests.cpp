/*
 * Tests the radial quick menu in two settings: QuickMenuTest drives the menu system over a
 * laid-out board, and QuickMenuViewTest shows the menu view alone with hand-made offers. On the
 * board, Open builds the offers for an entity, one tap selects a button and a second confirms it,
 * and a confirmed purchase becomes a command, a gold report and a hidden menu. Probe records the
 * events in both settings. The board session runs no simulation systems, so a sent command changes
 * nothing by itself; tests alter the state with Edit and run frames to let the menu refresh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/match/CameraSystem.h"
#include "client/match/ClientEvents.h"
#include "client/match/Entities.h"
#include "client/match/QuickMenu.h"
#include "client/ui/UiSound.h"
#include "client/match/HudBoundsManager.h"
#include "client/match/QuickMenuSystem.h"
#include "client/match/UserInputLock.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Logger.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/rules/TowerHolderSystemSignalsOnly.h"
#include "simulation/rules/TowerMethods.h"
#include "tests/client/match/BoardInputFixture.h"

namespace {

using client::QuickMenuAction;
using client::QuickMenuActionState;
using Type = client::QuickMenuActionType;
using inputtest::PlacedUnit;
using lockstep::EntityHandle;
using lockstep::PlayerIndex;

// The sample content and a barrack whose one skill, "enable_spawn", is on sale from its first level.
const lockstep::AssetDatabase& Content() {
  // Built on first use and then shared by the whole test run, which is why it is handed out as
  // const. A failed load prints its first error; that expression is evaluated only on failure, so
  // an empty error list isn't touched.
  static const auto assets = [] {
    auto documents = sim::authoring::ReadContentDocuments(BATTLE_CONTENT_DIR).value();
    // The extra barrack names sample assets such as "units/footman", so it is added to the sample
    // documents and loaded with them in one call.
    documents.emplace_back("towers/quick-menu-test.json", R"({"assets": [{
      "kind": "TowerSettings", "name": "towers/spawn-barrack", "Prefab": "prototypes/tower",
      "ConfigurationAsset": "towers/barrack/upgrade-2", "UnitType": "Tower", "TowerType": "Barrack",
      "Abilities": [{"Name": "enable_spawn", "UnlockableType": "Unlockable"}],
      "IsTowerBarrack": true,
      "TowerBarrack": {"SpawnAtIdlePosition": true, "Range": 1.5, "Unit": "units/footman", "Formation": "formations/three"},
      "UnlockableSkillSettings": [{"Source": "Tower", "Name": "enable_spawn", "Cost": 160}]}]})");
    auto content = sim::authoring::LoadContentDocuments(documents);
    EXPECT_TRUE(content.Ok()) << content.Errors.front();
    return std::make_unique<lockstep::AssetDatabase>(std::move(content.Assets));
  }();
  return *assets;
}

// An id follows from the name alone, so a test can name an asset without searching the database.
lockstep::AssetId Id(const char* name) { return sim::authoring::AssetIdOfName(name); }

sim::AssetRefTowerSettings TowerRef(const char* name) {
  sim::AssetRefTowerSettings ref;
  ref.Id = Id(name);
  return ref;
}

sim::TowerCardInfo Card(const char* name, std::uint8_t level) {
  sim::TowerCardInfo card{};
  card.Settings = TowerRef(name);
  card.Level = level;
  return card;
}

// The radial menu: a button per listed type in child order under a 200-pixel bounds rectangle,
// each with icon, lock, cost panel (text and bought mark) and, unless listed without, a
// confirmation icon; show and hide animations of 0.2 s that end in their animation events.
engine::SceneObject* MenuTemplate(engine::Engine& engine, const std::vector<std::pair<Type, bool>>& buttons) {
  engine::SceneObject* root = engine.CreateObject("QuickMenuTemplate");
  // Kept inactive so that no component wakes up before its references are set. Whoever copies the
  // template has to activate the copy.
  root->SetActive(false);
  auto* animator = root->AddComponent<engine::Animator>();
  // Each event sits at the very end of its 0.2 s state and names the function to call. Without the
  // second one the menu would never learn that its hide has finished.
  animator->states = nlohmann::json::parse(R"([
    {"name": "ShowDefault", "length": 0.2, "events": [{"time": 0.2, "function": "OnShowCompleted"}]},
    {"name": "Hide", "length": 0.2, "events": [{"time": 0.2, "function": "OnHideCompleted"}]}])");
  auto* delegate = root->AddComponent<client::QuickMenuAnimatorEventsDelegate>();
  auto* menu = root->AddComponent<client::QuickMenu>();
  engine::SceneObject* canvasObject = root->CreateChild("Canvas");
  auto* canvas = canvasObject->AddComponent<engine::Canvas>();
  canvas->renderMode = engine::RenderMode::WorldSpace;
  engine::SceneObject* container = canvasObject->CreateChild("Container");
  container->rect.sizeDelta = {200, 200};
  container->AddComponent<client::QuickMenuBoundsProvider>();
  menu->animator = animator;
  menu->animatorEventsDelegate = delegate;
  menu->canvas = canvas;
  menu->container = container;
  int n = 0;
  for (const auto& [type, confirms] : buttons) {
    // The number in the name counts children of every type, while an offer's index counts within
    // one type. With Tower, Sell, Tower the object "Button2" is tower button 1.
    engine::SceneObject* button = container->CreateChild("Button" + std::to_string(n++));
    button->rect.sizeDelta = {40, 40};
    auto* action = button->AddComponent<QuickMenuAction>();
    action->actionType = type;
    action->button = button->AddComponent<engine::Button>();
    action->icon = button->CreateChild("Icon")->AddComponent<engine::Image>();
    action->lockIcon = button->CreateChild("Lock");
    engine::SceneObject* cost = button->CreateChild("Cost");
    action->costPanel = cost;
    action->costBg = cost->AddComponent<engine::Image>();
    action->costText = cost->CreateChild("Text")->AddComponent<engine::Text>();
    action->boughtImage = cost->CreateChild("Bought")->AddComponent<engine::Image>();
    // Left unset for a button listed without confirmation; such a button confirms on its first
    // tap.
    if (confirms) action->confirmationIcon = button->CreateChild("Confirm")->AddComponent<engine::Image>();
  }
  return root;
}

// What the hub and the menu tell.
class Probe : public engine::Component {
 public:
  std::vector<std::int32_t> spent;
  int built = 0;
  int upgraded = 0;
  int skills = 0;
  std::vector<QuickMenuAction*> selected;
  // Comes from the menu's own callback and holds offers, while buttonConfirms comes from the
  // signal of the button. Comparing them shows that both paths name the same choice.
  std::vector<const QuickMenuActionState*> confirmed;
  std::vector<QuickMenuAction*> buttonConfirms;

  // Connects the events of the hub alone. Confirmed and ButtonConfirmed need a menu to listen to
  // and are connected by QuickMenuViewTest::Make.
  void Listen(client::ClientEvents& events) {
    events.EventGoldSpent.Connect(client::Signal<client::SpentGoldType, std::int32_t>::Bind(this, &Probe::Spent));
    events.EventTowerBuilt.Connect(client::Signal<>::Bind(this, &Probe::Built));
    events.EventTowerUpgraded.Connect(client::Signal<>::Bind(this, &Probe::Upgraded));
    events.EventTowerSkillBought.Connect(client::Signal<>::Bind(this, &Probe::SkillBought));
    events.EventQuickMenuActionSelect.Connect(client::Signal<client::QuickMenu*, QuickMenuAction*>::Bind(this, &Probe::Selected));
  }
  void Spent(client::SpentGoldType type, std::int32_t amount) {
    // Checked at every report, so spending of another kind fails whichever test caused it. The
    // amount is signed because a sale is reported as a negative one.
    EXPECT_EQ(type, client::SpentGoldType::Tower);
    spent.push_back(amount);
  }
  void Built() { ++built; }
  void Upgraded() { ++upgraded; }
  void SkillBought() { ++skills; }
  void Selected(client::QuickMenu* /*menu*/, QuickMenuAction* action) { selected.push_back(action); }
  void Confirmed(const QuickMenuActionState* state) { confirmed.push_back(state); }
  void ButtonConfirmed(QuickMenuAction* action) { buttonConfirms.push_back(action); }
};

// Another view holding the input lock.
struct OtherLockHolder : client::IUserInputLockHandler {
  int revoked = 0;
  void OnUserInputLockRevoked() override { ++revoked; }
};

// Blocks exactly one holder. Set to EntityHandle::None it lets a real holder through, which gives
// the counter-check with the veto still registered.
struct HolderVeto : client::ICheckBlockedHolder {
  EntityHandle blocked;
  bool IsBlockedHolder(EntityHandle holder) override { return holder == blocked; }
};

// A copy by value of the fields that matter in an action state, so whole menus can be compared as
// lists. The two flags default to false, so {type, index, cost} describes an open, affordable
// offer.
struct Offer {
  Type type;
  std::int32_t index;
  std::int32_t cost;
  bool locked = false;
  bool disabled = false;
  friend bool operator==(const Offer&, const Offer&) = default;
  // GoogleTest uses this to print a mismatch; flags that are false are left out to keep long lists
  // readable.
  friend std::ostream& operator<<(std::ostream& out, const Offer& o) {
    return out << "{type " << static_cast<int>(o.type) << ", index " << o.index << ", cost " << o.cost
               << (o.locked ? ", locked" : "") << (o.disabled ? ", disabled" : "") << "}";
  }
};

// Player 0's board, played by a session without systems: a free holder, a locked holder, an
// archer and a barrack at their first level, an archer at its maximum level with its second skill
// bought, a barrack whose spawn skill is still for sale, and an archer at the right edge of the
// view. Player 0's deck then holds an archer of level 1 (70 gold) and a barrack of level 5 (100
// gold); each player has `gold_`.
class QuickMenuTest : public inputtest::BoardInputFixture {
 protected:
  static constexpr engine::Vector2 HolderAt{-1.5f, -1.5f};
  static constexpr engine::Vector2 LockedHolderAt{1.5f, -6.5f};
  static constexpr engine::Vector2 ArcherAt{1.5f, -1.5f};
  static constexpr engine::Vector2 BarrackAt{-0.5f, -4};
  static constexpr engine::Vector2 MaxArcherAt{1.5f, -4};
  static constexpr engine::Vector2 SpawnBarrackAt{-1.5f, -6.5f};
  // On the same row as the archer at x 1.5 but one unit further right, so its menu needs the
  // camera to move while the archer's doesn't.
  static constexpr engine::Vector2 EdgeArcherAt{2.5f, -1.5f};
  static constexpr std::uint16_t UnblockCost = 40;

  // The content and the gameplay settings must be in place before Start, because Start runs LayOut
  // and that already buys towers by their assets. The probe listens before the menu system exists,
  // so it misses nothing.
  void SetUp() override {
    content_ = &Content();
    config_.GameplaySettings.Id = Id("settings/gameplay");
    Start([this](sim::Frame& frame) { LayOut(frame); });
    events_ = client::ClientEvents::Instance();
    probe_ = engine.CreateObject("Probe")->AddComponent<Probe>();
    probe_->Listen(*events_);
    // Four tower buttons match the four slots a holder offers, and two skill buttons match the two
    // skills of the archer at its maximum level.
    engine::SceneObject* menuTemplate = MenuTemplate(engine, {{Type::Tower, true},
                                                              {Type::Tower, true},
                                                              {Type::Tower, true},
                                                              {Type::Tower, true},
                                                              {Type::Upgrade, true},
                                                              {Type::UnlockSkill, true},
                                                              {Type::UnlockSkill, true},
                                                              {Type::RallyPoint, true},
                                                              {Type::Sell, true},
                                                              {Type::BuyHolder, true}});
    engine::SceneObject* systemObject = engine.CreateObject("QuickMenu");
    // The system stays inactive until its template and icon are assigned; activating it makes the
    // menu, which the assertion then relies on.
    systemObject->SetActive(false);
    system_ = systemObject->AddComponent<client::QuickMenuSystem>();
    system_->quickMenuTemplate = menuTemplate;
    system_->buyHolderIcon = "buy-holder";
    systemObject->SetActive(true);
    ASSERT_NE(system_->Menu(), nullptr);
  }
  void TearDown() override { client::UserInputLock::Release(); }

  // Prepares the board by calling the simulation's own purchase functions, so towers, costs and
  // squads come out as in a match. The order matters: gold and deck first, then the purchases, and
  // at the end the gold and the deck the tests expect.
  void LayOut(sim::Frame& frame) {
    auto& entities = frame.Entities();
    for (std::int32_t p = 0; p < 2; ++p) {
      auto& player = entities.AddOrGet<sim::Player>(entities.Create());
      player.PlayerRef = PlayerIndex::FromIndex(p);
      // Plenty for the purchases below, so none of them is refused for its price; the last line
      // replaces it with gold_.
      player.Gold = 60000;
    }
    // The spawn barrack's card is in the deck only while its tower is being bought. It is taken
    // out again below, leaving two cards and so two locked slots in the menu.
    frame.GetPlayerData(0).Towers = {Card("towers/archer", 1), Card("towers/barrack", 5), Card("towers/spawn-barrack", 1)};
    frame.GetPlayerData(1).Towers = {Card("towers/barrack", 1)};
    holder_ = Holder(frame, HolderAt, sim::EUnitType::Holder);
    lockedHolder_ = Holder(frame, LockedHolderAt, sim::EUnitType::UnlockableHolder);
    auto& locked = entities.Get<sim::TowerHolder>(lockedHolder_);
    locked.IsBlocked = true;
    locked.UnblockCost = UnblockCost;
    archer_ = Build(frame, ArcherAt, "towers/archer");
    barrack_ = Build(frame, BarrackAt, "towers/barrack");
    maxArcher_ = Build(frame, MaxArcherAt, "towers/archer");
    // Two upgrades bring the archer to its maximum level, where its menu offers skills in place of
    // an upgrade.
    sim::TowerHolderSystemSignalsOnly::TryUpgradingTower(frame, PlayerIndex::FromIndex(0), maxArcher_);
    sim::TowerHolderSystemSignalsOnly::TryUpgradingTower(frame, PlayerIndex::FromIndex(0), maxArcher_);
    // What the upgrade systems do: the last upgrade's configuration prices the skills.
    entities.AddOrGet<sim::Configuration>(maxArcher_).Settings.Id = Id("towers/archer/upgrade-2");
    // Buys the skill with index 1 and leaves index 0 for sale, so one menu shows both a price of
    // 150 and a bought skill.
    sim::TowerHolderSystemSignalsOnly::TryUnlockingTowerSkill(frame, PlayerIndex::FromIndex(0), maxArcher_, 1);
    spawnBarrack_ = Build(frame, SpawnBarrackAt, "towers/spawn-barrack");
    edgeArcher_ = Build(frame, EdgeArcherAt, "towers/archer");
    frame.GetPlayerData(0).Towers.pop_back();
    for (std::int32_t p = 0; p < 2; ++p) sim::Player::Instance(frame, PlayerIndex::FromIndex(p))->Gold = gold_;
  }
  // Adds the holder component with its default values. A locked holder needs its blocked flag and
  // price set by the caller afterwards.
  static EntityHandle Holder(sim::Frame& frame, engine::Vector2 at, sim::EUnitType type) {
    const EntityHandle holder = Add(frame, {.owner = 0, .position = at, .type = type});
    frame.Entities().AddOrGet<sim::TowerHolder>(holder);
    return holder;
  }
  // A tower bought by player 0 on a new holder, its build time over.
  static EntityHandle Build(sim::Frame& frame, engine::Vector2 at, const char* tower) {
    const EntityHandle holder = Holder(frame, at, sim::EUnitType::Holder);
    sim::TowerHolderSystemSignalsOnly::TryBuyingTower(frame, PlayerIndex::FromIndex(0), holder, TowerRef(tower));
    // The purchase creates a separate tower entity and records it in the holder. Tests open menus
    // on that tower, not on the holder beneath it.
    const EntityHandle built = frame.Entities().Get<sim::TowerHolder>(holder).Tower;
    frame.Entities().Get<sim::Unit>(built).State = sim::UnitState::Idle;
    return built;
  }

  // Opens the menu as the touch input does.
  bool Open(EntityHandle entity, std::int32_t owner = 0) {
    // The frame is fetched anew because Edit may have changed the board since the last call. The
    // owner is the player the menu acts for, and the menu is placed at the entity's own position.
    const sim::Frame& frame = Frame();
    const auto& position = frame.Entities().Get<sim::VeyTransform>(entity).Position;
    return system_->TryShowQuickMenu(frame, entity, frame.Entities().Get<sim::Unit>(entity), PlayerIndex::FromIndex(owner),
                                     {position.X.ToFloat(), position.Y.ToFloat()});
  }
  // Copies the current states, so a list taken here doesn't change when the menu refreshes.
  [[nodiscard]] std::vector<Offer> Offers() const {
    std::vector<Offer> offers;
    for (const QuickMenuActionState* s : system_->CurrentActions()) offers.push_back({s->actionType, s->actionIndex, s->cost, s->locked, s->disabled});
    return offers;
  }
  [[nodiscard]] QuickMenuAction* Button(Type type, std::int32_t index = 0) const { return system_->GetQuickMenuAction(type, index); }
  // Taps the button once; the command it sends reaches the session with the next ticks.
  void Click(Type type, std::int32_t index = 0) {
    QuickMenuAction* button = Button(type, index);
    ASSERT_NE(button, nullptr);
    // Calls the action directly and so passes by the engine button's interactable flag; what stops
    // a disabled offer here is the action's own logic.
    button->OnButtonClick();
    driver_.RunFrames(2);
  }
  // Selects the button, then confirms it.
  void Press(Type type, std::int32_t index = 0) {
    // Frames run between the two taps, so the offers are refreshed before the confirming one. A
    // test that needs stale offers has to send its second tap by hand.
    Click(type, index);
    Click(type, index);
  }
  // Changes the board but not the menu: a shown offer keeps its old state until the next frame
  // refreshes it.
  void SetGold(std::uint16_t gold) {
    Edit([gold](sim::Frame& frame) { sim::Player::Instance(frame, PlayerIndex::FromIndex(0))->Gold = gold; });
  }
  // Counts the five commands a confirmed offer can send. The drag of a squad isn't among them, as
  // it comes from a tap on the board.
  [[nodiscard]] std::size_t TowerCommands() const {
    return Sent<sim::BuyTowerCommand>().size() + Sent<sim::UpgradeTowerCommand>().size() + Sent<sim::SellTowerCommand>().size() +
           Sent<sim::UnlockTowerSkillCommand>().size() + Sent<sim::BuyHolderCommand>().size();
  }

  // Given to both players at the end of LayOut. It covers every price the tests look at, the
  // highest being 160.
  std::uint16_t gold_ = 1000;
  client::QuickMenuSystem* system_ = nullptr;
  client::ClientEvents* events_ = nullptr;
  Probe* probe_ = nullptr;
  // Filled by LayOut during Start and valid for the whole test; Edit changes components but leaves
  // these entities in place.
  EntityHandle holder_, lockedHolder_, archer_, barrack_, maxArcher_, spawnBarrack_, edgeArcher_;
};

// The deck shown is player 0's even when the menu acts for player 1, whose own deck holds just a
// barrack. Two cards fill slots 0 and 1 at 70 and 100 gold, and the remaining two slots are locked
// at cost 0.
TEST_F(QuickMenuTest, AHolderOffersTheLocalDeckInFourSlotsWhoeverTheMenuActsFor) {
  for (const std::int32_t owner : {0, 1}) {
    SCOPED_TRACE("acting for player " + std::to_string(owner));
    ASSERT_TRUE(Open(holder_, owner));
    EXPECT_EQ(Offers(), (std::vector<Offer>{{Type::Tower, 0, 70},
                                            {Type::Tower, 1, 100},
                                            {Type::Tower, 2, 0, true, true},
                                            {Type::Tower, 3, 0, true, true}}));
    EXPECT_EQ(system_->CurrentActions()[0]->towerAssetId, Id("towers/archer"));
    EXPECT_EQ(system_->CurrentActions()[1]->towerAssetId, Id("towers/barrack"));
    EXPECT_EQ(system_->Menu()->ActiveActions(),
              (std::vector<QuickMenuAction*>{Button(Type::Tower, 0), Button(Type::Tower, 1), Button(Type::Tower, 2), Button(Type::Tower, 3)}));
    // A locked slot shows its lock and no cost and cannot be tapped; an open one shows its price.
    const QuickMenuAction* locked = Button(Type::Tower, 2);
    EXPECT_TRUE(locked->lockIcon->ActiveInHierarchy());
    EXPECT_FALSE(locked->costPanel->ActiveInHierarchy());
    EXPECT_FALSE(locked->button->interactable);
    const QuickMenuAction* open = Button(Type::Tower, 0);
    EXPECT_FALSE(open->lockIcon->ActiveInHierarchy());
    EXPECT_EQ(open->costText->GetText(), "70");
    EXPECT_TRUE(open->button->interactable);
    // A button whose type isn't offered is switched off as an object, not merely disabled.
    EXPECT_FALSE(Button(Type::Sell)->Owner()->ActiveSelf());
    system_->HideQuickMenu(true);
  }
}

// Goes through the menus without hiding in between, so opening one must fully replace the offers
// of the one before.
TEST_F(QuickMenuTest, EachMenuListsItsOffersInOrder) {
  struct Case {
    const char* why;
    EntityHandle entity;
    std::vector<Offer> offers;
  } cases[] = {
      {"a locked holder sells itself", lockedHolder_, {{Type::BuyHolder, 0, UnblockCost}}},
      {"an archer below its maximum level", archer_, {{Type::Upgrade, 0, 110}, {Type::Sell, 0, 0}}},
      {"a barrack adds its rally point", barrack_, {{Type::Upgrade, 0, 130}, {Type::RallyPoint, 0, 0}, {Type::Sell, 0, 0}}},
      {"at the maximum level the skills replace the upgrade; a bought one costs nothing",
       maxArcher_,
       {{Type::UnlockSkill, 0, 150}, {Type::UnlockSkill, 1, 0}, {Type::Sell, 0, 0}}},
      {"a barrack whose spawn skill is for sale has no rally point",
       spawnBarrack_,
       {{Type::UnlockSkill, 0, 160}, {Type::Sell, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(Open(c.entity));
    EXPECT_EQ(Offers(), c.offers);
    EXPECT_EQ(system_->Menu()->ActiveActions().size(), c.offers.size());
  }
  // The menu of the last case, the spawn barrack's, is still open here, so this reads its skill
  // offer and compares it with the locked holder's below.
  EXPECT_EQ(system_->CurrentActions()[0]->sprite, "");
  ASSERT_TRUE(Open(lockedHolder_));
  EXPECT_EQ(system_->CurrentActions()[0]->sprite, "buy-holder");
  EXPECT_EQ(Button(Type::BuyHolder)->icon->sprite, "buy-holder");
}

// Follows one skill from sale to effect. Its price of 160 is set in Content(); once it is bought
// the offer stays listed at cost 0, and the rally point appears between it and the sale.
TEST_F(QuickMenuTest, BuyingTheSpawnSkillSendsItsCommandAndBringsTheRallyPoint) {
  ASSERT_TRUE(Open(spawnBarrack_));
  Press(Type::UnlockSkill, 0);
  const auto sent = Sent<sim::UnlockTowerSkillCommand>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->Tower, spawnBarrack_);
  EXPECT_EQ(sent[0]->UnlockableSkillIndex, 0);
  EXPECT_EQ(probe_->spent, std::vector<std::int32_t>{160});
  EXPECT_EQ(probe_->skills, 1);
  EXPECT_FALSE(system_->IsQuickMenuVisible());
  // The session here runs no systems: the purchase is applied as the simulation applies it.
  Edit([this](sim::Frame& frame) {
    sim::TowerHolderSystemSignalsOnly::TryUnlockingTowerSkill(frame, PlayerIndex::FromIndex(0), spawnBarrack_, 0);
  });
  // The offers are built when the menu opens, so it has to be opened again to see the bought
  // skill.
  ASSERT_TRUE(Open(spawnBarrack_));
  EXPECT_EQ(Offers(), (std::vector<Offer>{{Type::UnlockSkill, 0, 0}, {Type::RallyPoint, 0, 0}, {Type::Sell, 0, 0}}));
}

// Confirms one offer of each priced kind and checks the command, the gold report, the hidden menu
// and the freed input lock. The commands accumulate across the cases, so the loop checks for
// growth by one and the details are compared afterwards.
TEST_F(QuickMenuTest, EachConfirmedOfferSendsItsCommandForThePlayerAndReportsTheGold) {
  struct Case {
    const char* why;
    EntityHandle entity;
    Type type;
    std::int32_t index;
    std::int32_t spent;
  } cases[] = {
      {"a tower of the deck", holder_, Type::Tower, 1, 100},
      {"an upgrade", archer_, Type::Upgrade, 0, 110},
      {"a skill", maxArcher_, Type::UnlockSkill, 0, 150},
      {"a locked holder", lockedHolder_, Type::BuyHolder, 0, UnblockCost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(Open(c.entity));
    // Cleared per case, so the comparison below also catches a purchase that is reported twice.
    probe_->spent.clear();
    const std::size_t before = sent_.size();
    Press(c.type, c.index);
    ASSERT_EQ(sent_.size(), before + 1);
    EXPECT_EQ(sent_.back().Player, 0);
    EXPECT_EQ(probe_->spent, std::vector<std::int32_t>{c.spent});
    EXPECT_FALSE(system_->IsQuickMenuVisible());
    EXPECT_FALSE(client::UserInputLock::HasLock(system_));
  }
  const auto built = Sent<sim::BuyTowerCommand>();
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0]->Holder, holder_);
  // Slot 1 of the deck is the barrack, so the index of the button has been turned into the right
  // asset.
  EXPECT_EQ(built[0]->Tower.Id, Id("towers/barrack"));
  ASSERT_EQ(Sent<sim::UpgradeTowerCommand>().size(), 1u);
  EXPECT_EQ(Sent<sim::UpgradeTowerCommand>()[0]->Tower, archer_);
  ASSERT_EQ(Sent<sim::UnlockTowerSkillCommand>().size(), 1u);
  EXPECT_EQ(Sent<sim::UnlockTowerSkillCommand>()[0]->Tower, maxArcher_);
  EXPECT_EQ(Sent<sim::UnlockTowerSkillCommand>()[0]->UnlockableSkillIndex, 0);
  ASSERT_EQ(Sent<sim::BuyHolderCommand>().size(), 1u);
  EXPECT_EQ(Sent<sim::BuyHolderCommand>()[0]->Holder, lockedHolder_);
  // Four purchases raise three counters by one each: buying the locked holder raises none of them.
  EXPECT_EQ(probe_->built, 1);
  EXPECT_EQ(probe_->upgraded, 1);
  EXPECT_EQ(probe_->skills, 1);
}

// Walks the boundary from below. With 99 gold the 70-gold archer is open and the 100-gold barrack
// disabled; at exactly 100 the barrack opens, but not before the menu has refreshed.
TEST_F(QuickMenuTest, AnOfferDearerThanTheGoldIsDisabledUntilTheFrameTheGoldIsThere) {
  SetGold(99);
  ASSERT_TRUE(Open(holder_));
  driver_.RunFrames(1);
  EXPECT_FALSE(Button(Type::Tower, 0)->Disabled()) << "70 gold is there";
  EXPECT_TRUE(Button(Type::Tower, 1)->Disabled());
  EXPECT_TRUE(Button(Type::Tower, 1)->costText->color == Button(Type::Tower, 1)->costColorDisabled);
  // Both taps land on a disabled button: the first selects it and the second is refused, so the
  // menu stays open and no command goes out.
  Press(Type::Tower, 1);
  EXPECT_EQ(TowerCommands(), 0u);
  EXPECT_TRUE(system_->IsQuickMenuVisible());
  EXPECT_FALSE(Button(Type::Tower, 1)->WaitingConfirmation()) << "a disabled button can be selected";
  SetGold(100);
  EXPECT_TRUE(Button(Type::Tower, 1)->Disabled()) << "the menu refreshed before the gold came";
  driver_.RunFrames(1);
  EXPECT_FALSE(Button(Type::Tower, 1)->Disabled());
  // One tap is enough here, because the button is still selected from the refused attempt.
  Click(Type::Tower, 1);
  ASSERT_EQ(Sent<sim::BuyTowerCommand>().size(), 1u);
  EXPECT_EQ(probe_->spent, std::vector<std::int32_t>{100});
}

// Covers the gap between a refresh and a tap. The button still looks affordable, so the tap passes
// it, and the system's own check against the current gold has to refuse it.
TEST_F(QuickMenuTest, GoldSpentSinceTheLastRefreshRefusesTheConfirmationWithItsLogLine) {
  struct Case {
    EntityHandle entity;
    Type type;
    const char* line;
  } cases[] = {
      {holder_, Type::Tower, "Player 0 current gold 30 is not enough to buy a tower."},
      {archer_, Type::Upgrade, "Player 0 current gold 30 is not enough to upgrade a tower."},
      {maxArcher_, Type::UnlockSkill, "Player 0 current gold 30 is not enough to unlock this tower skill."},
      {lockedHolder_, Type::BuyHolder, "Player 0 current gold 30 is not enough to buy this locked holder."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Restores the gold for each case, since the previous one left the player with 30.
    SetGold(1000);
    ASSERT_TRUE(Open(c.entity));
    Click(c.type);
    // The menu refreshes before the tick that spends the gold.
    SetGold(30);
    // Proves that the offer is stale: it was last refreshed with 1000 gold. Were it disabled, the
    // tap would stop at the button and no line would be logged.
    ASSERT_FALSE(Button(c.type)->Disabled());
    // The capture surrounds the confirming tap alone, so exactly one line is expected in it.
    engine::Logger::BeginCapture();
    Button(c.type)->OnButtonClick();
    const auto logged = engine::Logger::EndCapture();
    driver_.RunFrames(2);
    EXPECT_EQ(TowerCommands(), 0u);
    EXPECT_TRUE(system_->IsQuickMenuVisible());
    EXPECT_TRUE(probe_->spent.empty());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].type, engine::LogType::Log);
    EXPECT_EQ(logged[0].message, c.line);
  }
  // A skill the predicted frame already holds is refused before the gold is looked at.
  SetGold(1000);
  ASSERT_TRUE(Open(maxArcher_));
  Click(Type::UnlockSkill, 0);
  // Unlocks the skill behind the open menu, which still offers it and has it selected.
  Edit([this](sim::Frame& frame) {
    sim::TowerHolderSystemSignalsOnly::TryUnlockingTowerSkill(frame, PlayerIndex::FromIndex(0), maxArcher_, 0);
  });
  engine::Logger::BeginCapture();
  Button(Type::UnlockSkill, 0)->OnButtonClick();
  const auto logged = engine::Logger::EndCapture();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].message, "Ability with index 0 is already unlocked.");
  driver_.RunFrames(2);
  EXPECT_EQ(TowerCommands(), 0u);
}

// The unit still says it is a tower while its tower data is gone. The system must notice this
// itself, log an error and return false instead of showing a menu without offers.
TEST_F(QuickMenuTest, ATowerUnitWithoutItsTowerOpensNothing) {
  Edit([this](sim::Frame& frame) { frame.Entities().Remove<sim::Tower>(archer_); });
  engine::Logger::BeginCapture();
  EXPECT_FALSE(Open(archer_));
  const auto logged = engine::Logger::EndCapture();
  EXPECT_FALSE(system_->IsQuickMenuVisible());
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged[0].type, engine::LogType::Error);
  EXPECT_EQ(logged[0].message, "No tower component");
}

// With no gold at all, priced offers are disabled while those at cost 0 aren't, because 0 gold is
// enough for a cost of 0. That holds for the sale, the rally point and the bought skill.
TEST_F(QuickMenuTest, OffersThatCostNothingAreNeverDisabledForLackOfGold) {
  SetGold(0);
  struct Case {
    const char* why;
    EntityHandle entity;
    std::vector<Offer> offers;
  } cases[] = {
      {"priced slots wait for gold, locked ones stay locked but not disabled",
       holder_,
       {{Type::Tower, 0, 70, false, true}, {Type::Tower, 1, 100, false, true}, {Type::Tower, 2, 0, true, false}, {Type::Tower, 3, 0, true, false}}},
      {"rally point and sale", barrack_, {{Type::Upgrade, 0, 130, false, true}, {Type::RallyPoint, 0, 0}, {Type::Sell, 0, 0}}},
      {"a bought skill", maxArcher_, {{Type::UnlockSkill, 0, 150, false, true}, {Type::UnlockSkill, 1, 0}, {Type::Sell, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(Open(c.entity));
    // The frame makes a difference for locked slots. They start out disabled when the menu is
    // built, as the deck test shows, and the refresh then judges them by cost, so they end up
    // locked but not disabled.
    driver_.RunFrames(1);
    EXPECT_EQ(Offers(), c.offers);
  }
  // The bought skill shows its mark and no price.
  const QuickMenuAction* bought = Button(Type::UnlockSkill, 1);
  EXPECT_TRUE(bought->boughtImage->Owner()->ActiveInHierarchy());
  EXPECT_FALSE(bought->costText->Owner()->ActiveInHierarchy());
  EXPECT_FALSE(Button(Type::UnlockSkill, 0)->boughtImage->Owner()->ActiveInHierarchy());
}

// The block is kept by the system under type and index, not by one menu, so it applies again when
// the menu opens for another tower.
TEST_F(QuickMenuTest, ADisabledSaleStaysDisabledForEveryTowerUntilEnabledAgain) {
  system_->SetActionDisable(Type::Sell, 0, true);
  for (const EntityHandle tower : {archer_, barrack_}) {
    ASSERT_TRUE(Open(tower));
    EXPECT_TRUE(system_->CurrentActions().back()->disabled) << "disabled as the menu is built";
    Press(Type::Sell);
    EXPECT_TRUE(system_->IsQuickMenuVisible());
  }
  EXPECT_EQ(TowerCommands(), 0u);
  system_->SetActionDisable(Type::Sell, 0, false);
  // Lifting the block reaches the open menu with its next refresh.
  driver_.RunFrames(1);
  EXPECT_FALSE(Button(Type::Sell)->Disabled());
  // The sale is still selected from the refused press, so a single tap confirms it. It goes to the
  // barrack, the tower the menu was last opened for.
  Click(Type::Sell);
  ASSERT_EQ(Sent<sim::SellTowerCommand>().size(), 1u);
  EXPECT_EQ(Sent<sim::SellTowerCommand>()[0]->Tower, barrack_);
}

TEST_F(QuickMenuTest, SellingReportsMinusHalfTheTowersCurrentCost) {
  // An odd cost makes the rounding visible: half of 125 is 62.5, which is cut to 62 and reported
  // as -62 because the player gains gold.
  Edit([this](sim::Frame& frame) { frame.Entities().Get<sim::Tower>(archer_).CurrentCost = 125; });
  ASSERT_TRUE(Open(archer_));
  Press(Type::Sell);
  ASSERT_EQ(Sent<sim::SellTowerCommand>().size(), 1u);
  EXPECT_EQ(Sent<sim::SellTowerCommand>()[0]->Tower, archer_);
  EXPECT_EQ(probe_->spent, std::vector<std::int32_t>{-62});
  EXPECT_FALSE(system_->IsQuickMenuVisible());
}

// The rally point is a matter of the client alone at first: no command is sent, but the barrack's
// squad is selected and armed, and the next tap on the board gives it its target.
TEST_F(QuickMenuTest, RallyPointHidesWithoutACommandAndArmsTheBarracksSquadForTheNextTap) {
  ASSERT_TRUE(Open(barrack_));
  Press(Type::RallyPoint);
  EXPECT_EQ(sent_.size(), 0u);
  EXPECT_FALSE(system_->IsQuickMenuVisible());
  EXPECT_FALSE(client::UserInputLock::HasLock(system_));
  const sim::Frame& frame = Frame();
  const auto& barrack = frame.Entities().Get<sim::TowerBarrack>(barrack_);
  // The expected squad is found the long way, from the barrack's soldier list to the first soldier
  // and on to its squad. The list must not be empty, as its first entry is read below.
  lockstep::FrameListView<EntityHandle> soldiers;
  ASSERT_TRUE(frame.Heap().TryView(barrack.Soldiers, soldiers));
  ASSERT_GT(soldiers.Count(), 0);
  const EntityHandle squad = frame.Entities().Get<sim::Unit>(soldiers[0]).Squad;
  ASSERT_TRUE(frame.Entities().Has<sim::Squad>(squad));
  EXPECT_EQ(input_->DraggingEntity(), squad);
  lockstep::FrameListView<EntityHandle> members;
  ASSERT_TRUE(frame.Heap().TryView(frame.Entities().Get<sim::Squad>(squad).Entities, members));
  // The selection must hold the squad's members in the order of the squad's own list.
  EXPECT_EQ(selection_->CurrentSelection(), std::vector<EntityHandle>(members.begin(), members.end()));
  // The next tap on the path sends the squad there.
  Tap({0.5f, -4.5f});
  driver_.RunFrames(2);
  const auto drags = Sent<sim::DragDraggableCommand>();
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0]->Entity, squad);
}

// Opening a menu near the edge pans the camera. The same tower again must not pan it further,
// while another tower first takes it back, so the shifts of several menus never add up.
TEST_F(QuickMenuTest, ASecondTowersMenuSendsThePannedCameraBackBeforeItsOwnFit) {
  auto* camera = engine.CreateObject("CameraSystem")->AddComponent<client::CameraSystem>();
  // Starts at x 0, so the x read later is the pan itself.
  camera->SetPosition({0, 0}, false);
  const auto cameraX = [] { return client::CameraSystem::GetCamera()->Owner()->Position().x; };
  ASSERT_TRUE(Open(edgeArcher_));
  // Gives the camera time to finish moving before its position is taken as the reference.
  driver_.RunFrames(40);
  const float panned = cameraX();
  EXPECT_GT(panned, 0.1f) << "the menu at the right edge is brought into view";
  // Open again for the same tower: the camera stays.
  ASSERT_TRUE(Open(edgeArcher_));
  driver_.RunFrames(40);
  EXPECT_NEAR(cameraX(), panned, 1e-4f);
  // The archer left of it fits in either view; its menu still brings the camera home.
  ASSERT_TRUE(Open(archer_));
  driver_.RunFrames(40);
  EXPECT_NEAR(cameraX(), 0, 1e-4f);
}

// The veto must act before the input lock is requested, or a refused tap would still take the lock
// from its present holder. The second pass repeats the tap without the block to show that it would
// have opened the menu.
TEST_F(QuickMenuTest, AVetoedHolderOpensNothingAndTakesNoInputLock) {
  HolderVeto veto;
  events_->CheckBlockedHolder.push_back(&veto);
  for (const bool vetoed : {true, false}) {
    SCOPED_TRACE(vetoed ? "vetoed" : "not vetoed");
    veto.blocked = vetoed ? holder_ : EntityHandle::None;
    OtherLockHolder other;
    // Takes the lock first, so that a request by the menu can be seen as one revocation.
    client::UserInputLock::Request(&other);
    Tap(HolderAt);
    EXPECT_EQ(system_->IsQuickMenuVisible(), !vetoed);
    EXPECT_EQ(other.revoked, vetoed ? 0 : 1);
    EXPECT_EQ(client::UserInputLock::HasLock(&other), vetoed);
    EXPECT_EQ(client::UserInputLock::HasLock(system_), !vetoed);
    system_->HideQuickMenu(true);
    // The holder is a local of this pass, so the lock must let go of it before it is destroyed.
    client::UserInputLock::Release();
  }
  // The hub keeps a plain pointer to a local object, so it has to be removed before the test
  // returns.
  std::erase(events_->CheckBlockedHolder, &veto);
}

// The menu on its own: the template shown through the view's operations.
class QuickMenuViewTest : public inputtest::BoardInputFixture {
 protected:
  // Copies the template, activates the copy and connects the probe. Confirmations are recorded
  // twice, once from the menu's callback with the offer and once from each button with itself.
  void Make(const std::vector<std::pair<Type, bool>>& buttons) {
    engine::SceneObject* menuObject = engine.Instantiate(*MenuTemplate(engine, buttons));
    menuObject->SetActive(true);
    menu_ = menuObject->GetComponent<client::QuickMenu>();
    probe_ = engine.CreateObject("Probe")->AddComponent<Probe>();
    probe_->Listen(*client::ClientEvents::Instance());
    menu_->Configure(client::Signal<const QuickMenuActionState*>::Bind(probe_, &Probe::Confirmed), {}, {});
    for (QuickMenuAction* action : menu_->Actions()) {
      action->EventOnConfirm.Connect(client::Signal<QuickMenuAction*>::Bind(probe_, &Probe::ButtonConfirmed));
    }
  }
  // The lock and disabled flags keep their defaults; a test that needs them changes the state it
  // got back.
  static QuickMenuActionState State(Type type, std::int32_t index, std::int32_t cost = 0) {
    QuickMenuActionState state;
    state.actionType = type;
    state.actionIndex = index;
    state.cost = cost;
    return state;
  }
  // The menu keeps pointers to the offers and doesn't copy them, so the states must stay alive for
  // as long as the menu uses them. In return, a test can change a state and call RefreshState.
  void Show(std::vector<QuickMenuActionState*> offers) { menu_->Show({0, 0}, offers); }
  // Counts children of all types, unlike GetAction, which counts within one type.
  [[nodiscard]] QuickMenuAction* At(std::size_t child) const { return menu_->Actions()[child]; }

  client::QuickMenu* menu_ = nullptr;
  Probe* probe_ = nullptr;
};

// An offer's index picks the button among those of its type: tower index 1 goes to child 2,
// because child 1 is a sale. The list of active buttons follows the order of the offers, here
// child 2 before child 0, and an offer without a matching button is left out.
TEST_F(QuickMenuViewTest, OffersGoToTheButtonsOfTheirTypeInChildOrder) {
  Make({{Type::Tower, true}, {Type::Sell, true}, {Type::Tower, true}, {Type::Upgrade, true}});
  QuickMenuActionState second = State(Type::Tower, 1, 80);
  QuickMenuActionState first = State(Type::Tower, 0, 70);
  QuickMenuActionState rally = State(Type::RallyPoint, 0);
  Show({&second, &first, &rally});
  EXPECT_EQ(menu_->GetAction(Type::Tower, 0), At(0));
  EXPECT_EQ(menu_->GetAction(Type::Tower, 1), At(2));
  EXPECT_EQ(menu_->GetAction(Type::Tower, 2), nullptr);
  EXPECT_EQ(menu_->ActiveActions(), (std::vector<QuickMenuAction*>{At(2), At(0)})) << "the rally point has no button";
  EXPECT_EQ(At(0)->ActionData(), &first);
  EXPECT_EQ(At(2)->ActionData(), &second);
  EXPECT_EQ(At(2)->costText->GetText(), "80");
  EXPECT_TRUE(At(0)->Owner()->ActiveSelf());
  EXPECT_FALSE(At(1)->Owner()->ActiveSelf());
  EXPECT_FALSE(At(3)->Owner()->ActiveSelf());
}

TEST_F(QuickMenuViewTest, ATapSelectsAnotherMovesTheSelectionAndASecondOnTheSelectedOneConfirms) {
  Make({{Type::Tower, true}, {Type::Tower, true}, {Type::Sell, false}});
  QuickMenuActionState a = State(Type::Tower, 0, 70);
  QuickMenuActionState b = State(Type::Tower, 1, 80);
  QuickMenuActionState sell = State(Type::Sell, 0);
  Show({&a, &b, &sell});
  // Reads the other way round from what one may expect: it is true while the button isn't selected
  // and turns false with the selecting tap.
  EXPECT_TRUE(At(0)->WaitingConfirmation());
  EXPECT_FALSE(At(0)->confirmationIcon->Owner()->ActiveSelf());

  At(0)->OnButtonClick();
  EXPECT_FALSE(At(0)->WaitingConfirmation());
  EXPECT_TRUE(At(0)->confirmationIcon->Owner()->ActiveSelf());
  // A tap on another button moves the selection and confirms nothing, so the first button goes
  // back to needing two taps.
  At(1)->OnButtonClick();
  EXPECT_TRUE(At(0)->WaitingConfirmation()) << "the selection moved";
  EXPECT_FALSE(At(0)->confirmationIcon->Owner()->ActiveSelf());
  EXPECT_FALSE(At(1)->WaitingConfirmation());
  EXPECT_EQ(probe_->selected, (std::vector<QuickMenuAction*>{At(0), At(1)}));
  EXPECT_TRUE(probe_->confirmed.empty());

  At(1)->OnButtonClick();
  EXPECT_EQ(probe_->confirmed, std::vector<const QuickMenuActionState*>{&b});
  EXPECT_EQ(probe_->buttonConfirms, std::vector<QuickMenuAction*>{At(1)});
  // Still 2, because the confirming tap isn't reported as a selection again.
  EXPECT_EQ(probe_->selected.size(), 2u);

  // A disabled button is selected, never confirmed.
  probe_->confirmed.clear();
  // The menu holds this same object, so RefreshState is enough to carry the change to the button.
  a.disabled = true;
  menu_->RefreshState();
  At(0)->OnButtonClick();
  At(0)->OnButtonClick();
  EXPECT_EQ(probe_->selected.back(), At(0));
  EXPECT_TRUE(probe_->confirmed.empty());
  // A button without a confirmation icon confirms on its first tap.
  At(2)->OnButtonClick();
  EXPECT_EQ(probe_->confirmed, std::vector<const QuickMenuActionState*>{&sell});
}

// While shown, the menu's buttons are HUD rectangles: the board input leaves a touch on one to
// the menu. The opening asks for the menu's sound.
TEST_F(QuickMenuViewTest, WhileShownItsButtonsAreLeftToItAndTheOpeningAsksForItsSound) {
  // Static because the recorder is passed as a plain function pointer and can't capture a local.
  // It outlives the test, so it is emptied first in case the test runs again.
  static std::vector<std::string> sounds;
  sounds.clear();
  const auto record = [](const std::string& name) { sounds.push_back(name); };
  // The plus turns the lambda into a function pointer. The same pointer is needed at the end of
  // the test to find and remove this connection, since the sound signal is static.
  client::UiSound::PlayRequested().Connect(client::Signal<const std::string&>::Bind(+record));
  Make({{Type::Tower, true}, {Type::Sell, true}});
  const auto centre = [](const engine::SceneObject& o) {
    const engine::Rect r = o.WorldRect();
    return engine::Vector2{r.x + r.width / 2, r.y + r.height / 2};
  };
  const client::HudBoundsManager& hud = *client::HudBoundsManager::Instance();
  EXPECT_FALSE(hud.IsBlocked(centre(*At(0)->Owner()))) << "a hidden menu blocks nothing";
  QuickMenuActionState offer = State(Type::Tower, 0, 70);
  Show({&offer});
  EXPECT_EQ(sounds, std::vector<std::string>{menu_->customSfxOnPress});
  const engine::Vector2 tower = centre(*At(0)->Owner());
  const engine::Vector2 sell = centre(*At(1)->Owner());
  EXPECT_TRUE(hud.IsBlocked(tower));
  // The template gives its buttons a size but no positions, so they may lie on top of each other.
  // The sale's centre is tested only if the shown tower button doesn't cover it.
  if (!At(0)->Owner()->WorldRect().Contains(sell)) {
    EXPECT_FALSE(hud.IsBlocked(sell)) << "a button without an offer is not shown";
  }
  // Far outside the 200-pixel menu, to show that the block ends with the buttons and doesn't cover
  // the whole board.
  EXPECT_FALSE(hud.IsBlocked({tower.x + 10000, tower.y}));
  menu_->Hide();
  EXPECT_FALSE(hud.IsBlocked(tower)) << "a hiding menu leaves the board its touches";
  client::UiSound::PlayRequested().Disconnect(client::Signal<const std::string&>::Bind(+record));
}

// A hide starts as far from its end as the show had come: 6 of 12 frames played give 0.5, so the
// hide begins at 1 - 0.5 = 0.5. After 20 frames the show is complete and the hide begins at 0.
TEST_F(QuickMenuViewTest, AHideMirrorsThePartOfTheShowThatWasPlayed) {
  struct Case {
    const char* why;
    int shownFrames;  // of 12 for the whole show
    float hideStartsAt;
  } cases[] = {
      {"halfway through the show", 6, 0.5f},
      {"after the show", 20, 0},
  };
  Make({{Type::Sell, true}});
  QuickMenuActionState sell = State(Type::Sell, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Show({&sell});
    driver_.RunFrames(c.shownFrames);
    menu_->Hide();
    // The menu counts as invisible from the moment the hide starts, although the animation still
    // has to play.
    EXPECT_FALSE(menu_->IsVisible());
    EXPECT_EQ(menu_->animator->CurrentState(), client::QuickMenu::HideState);
    // The tolerance of 0.02 is well below the share of a single frame, 1/12 or about 0.083, so
    // being off by one frame would fail.
    EXPECT_NEAR(menu_->animator->NormalizedTime(), c.hideStartsAt, 0.02f);
    EXPECT_EQ(menu_->ActiveActions().size(), 1u) << "parked only once the hide has played";
    // More than the 12 frames a full hide takes, so its end event has come in both cases. That
    // event empties the menu and moves the canvas to the hidden position, ready for the next show.
    driver_.RunFrames(14);
    EXPECT_TRUE(menu_->ActiveActions().empty());
    EXPECT_NEAR(menu_->canvas->Owner()->Position().x, client::QuickMenu::HiddenPosition.x, 1e-4f);
  }
}

}  // namespace

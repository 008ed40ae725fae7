/*
 * Runs the quick menu from tap to command. TryShowQuickMenu picks a Configure method by unit type,
 * which fills currentActions_ with pointers into statesPool_, and hands that list to the view.
 * While the menu is visible, LateUpdate rewrites the disabled flags in those same states, and
 * OnQuickMenuActionConfirm reads them back to choose a Try method. The entity, player and position
 * stored when the menu opens serve all later steps, and the entity outlives hiding. Pool and list
 * must be emptied together, because resetting the pool blanks states the list still points to.
 */
#include "client/match/QuickMenuSystem.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "client/match/CameraSystem.h"
#include "client/match/ClientEvents.h"
#include "client/match/Entities.h"
#include "client/match/GameplayInputSystem.h"
#include "client/match/MatchCommands.h"
#include "client/match/PlayerManager.h"
#include "client/match/QuickMenu.h"
#include "client/match/RangeFeedback.h"
#include "client/match/SelectionManager.h"
#include "client/match/VeyBehaviour.h"
#include "client/match/ViewLooks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include <fmt/format.h>
#include "platform/lockstep/EventDispatcher.h"
#include "platform/lockstep/SessionRunner.h"
#include "simulation/core/Commands.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Constants.h"
#include "simulation/definitions/PrototypeChecks.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/TowerMethods.h"

namespace client {

namespace {

using Key = std::pair<QuickMenuActionType, std::int32_t>;

// These pairs only pre-fill the switch table with false. IsActionDisabled treats a pair that is
// not in the table as enabled too, so an action missing here still works.
constexpr Key InitialKeys[] = {
    {QuickMenuActionType::Tower, 0},       {QuickMenuActionType::Tower, 1},       {QuickMenuActionType::Tower, 2},
    {QuickMenuActionType::Tower, 3},       {QuickMenuActionType::Sell, 0},        {QuickMenuActionType::Upgrade, 0},
    {QuickMenuActionType::UnlockSkill, 0}, {QuickMenuActionType::UnlockSkill, 1}, {QuickMenuActionType::RallyPoint, 0},
    {QuickMenuActionType::BuyHolder, 0},
};

// Skill name that marks a barrack whose spawning is an unlockable skill; compared exactly, and
// also used to look up the ability on the unit.
constexpr const char* EnableSpawn = "enable_spawn";

// Validity is tested first, so the None handle never reaches the entity look-up.
bool Exists(const sim::Frame& frame, lockstep::EntityHandle entity) { return entity.IsValid() && frame.Entities().Exists(entity); }

// The first existing soldier of a barrack; none.
lockstep::EntityHandle FirstSoldier(const sim::Frame& frame, const sim::TowerBarrack& barrack) {
  // Looks at element 0 only, and the count test keeps an empty list from being indexed. The handle
  // may name a soldier that is gone, so the caller checks it with Exists.
  lockstep::FrameListView<lockstep::EntityHandle> soldiers;
  if (!frame.Heap().TryView(barrack.Soldiers, soldiers) || soldiers.Count() < 1) return lockstep::EntityHandle::None;
  return soldiers[0];
}

// Sends the command for that player when this client plays it.
void Send(lockstep::PlayerIndex player, const lockstep::PlayerCommand& command) { SendPlayerCommand(player.Index(), command); }

// The player's gold; none when the predicted frame has no such player.
const sim::Player* PlayerOf(lockstep::PlayerIndex player) {
  // GetPlayer is reached only after ExistsPlayer agrees, so callers have just the null case to
  // handle.
  return PlayerManager::ExistsPlayer(player) ? PlayerManager::GetPlayer(player) : nullptr;
}

// The HUD data of a unit's settings; none without one.
const sim::authoring::HudDataSettingsAsset* HudDataOf(const sim::Frame& frame, lockstep::AssetId unitSettings) {
  // Two look-ups in a row: the unit's settings give the id of its HUD data, and that id gives the
  // asset. A miss at either step ends in null, and callers then leave the sprite empty.
  const sim::authoring::EngineAssetDatabase& database = ViewAssets::For(frame.Assets());
  const auto* unit = sim::authoring::UnitSettingsAssetExts::GetEngineAsset(frame.Assets().Find(unitSettings), database);
  if (unit == nullptr || !unit->HudData.IsValid()) return nullptr;
  return sim::authoring::HudDataSettingsAssetExts::GetEngineAsset(frame.Assets().Find(unit->HudData.Id), database);
}

// The player's gold covers the cost; otherwise logs the shortfall for `what`.
bool CanPay(lockstep::PlayerIndex player, std::int32_t cost, std::string_view what) {
  // An exact match is enough: 100 gold pays a cost of 100, 99 does not. A missing player cannot
  // pay even a cost of 0 and is logged with 0 gold.
  const sim::Player* state = PlayerOf(player);
  if (state != nullptr && state->Gold >= cost) return true;
  engine::Logger::Log(
      fmt::format("Player {0} current gold {1} is not enough to {2}.", player.Index(), state != nullptr ? state->Gold : 0, what));
  return false;
}

// Only announces the amount to listeners; no gold is changed here. SellTower passes a negative
// amount for a refund.
void SpendGold(std::int32_t amount) {
  if (ClientEvents* events = ClientEvents::Instance()) events->EventGoldSpent.Emit(SpentGoldType::Tower, amount);
}

}  // namespace

QuickMenuSystem::QuickMenuSystem() {
  for (const Key& key : InitialKeys) actionDisabled_[key] = false;
}

// The menu is built hidden up front; TryShowQuickMenu calls CreateQuickMenu again in case there
// was no template yet.
void QuickMenuSystem::Awake() {
  CreateQuickMenu();
  if (QuickMenu* menu = quickMenu_.Get()) menu->HideInstantly();
}

// Can be called repeatedly: it returns at once while a menu exists, and does nothing without a
// template. quickMenu_ is set only when the new instance carries a QuickMenu, so callers must
// still test it for null.
void QuickMenuSystem::CreateQuickMenu() {
  if (quickMenu_.Get() != nullptr) return;
  const engine::SceneObject* menuTemplate = quickMenuTemplate.Get();
  if (menuTemplate == nullptr) return;
  // A menu drawn on the screen is a root, so that its canvas spans the screen; a world-space one
  // lives under the system.
  const QuickMenu* shape = menuTemplate->GetComponent<QuickMenu>();
  // A template without a QuickMenu component counts as world-space here.
  const bool onScreen = shape != nullptr && shape->screenSpace != engine::RenderMode::WorldSpace;
  engine::SceneObject* instance = engine::Engine::Get().Instantiate(*menuTemplate, onScreen ? nullptr : Owner());
  instance->SetActive(true);
  // Resets x and y to 0 and keeps the template's z; LateUpdate then places a visible menu over the
  // entity.
  if (!onScreen) instance->SetPosition({0, 0, menuTemplate->Position().z});
  QuickMenu* menu = instance->GetComponent<QuickMenu>();
  if (menu == nullptr) return;
  // Remembered separately because a root object has no parent to take it down; OnDestroy uses this
  // reference.
  if (onScreen) rootMenu_ = instance;
  quickMenu_ = menu;
  // Connects the view back to this system: a confirmed offer goes to OnQuickMenuActionConfirm, and
  // the end of the hide returns the camera.
  menu->Configure(Signal<const QuickMenuActionState*>::Bind(this, &QuickMenuSystem::OnQuickMenuActionConfirm), {},
                  Signal<>::Bind(this, &QuickMenuSystem::OnQuickMenuHideCompleted));
}

// With no menu built yet, the template is only stored, and the next CreateQuickMenu uses it.
void QuickMenuSystem::SetQuickMenuTemplate(engine::SceneObject* menuTemplate) {
  quickMenuTemplate = menuTemplate;
  QuickMenu* menu = quickMenu_.Get();
  if (menu == nullptr) return;
  engine::Engine::Get().Destroy(menu->Owner());
  // Must be cleared before the rebuild, since CreateQuickMenu returns early while this reference
  // still resolves to a menu.
  quickMenu_ = nullptr;
  CreateQuickMenu();
  if (QuickMenu* fresh = quickMenu_.Get()) fresh->HideInstantly();
}

void QuickMenuSystem::OnEnable() {
  // The rings and the tower preview read a selected offer through this.
  ReadQuickMenuOffer() = [this](QuickMenu*, QuickMenuAction* action) -> std::optional<QuickMenuOffer> {
    // An action without data yields no offer at all, which differs from an offer whose type is
    // neither tower nor upgrade.
    const QuickMenuActionState* state = action != nullptr ? action->ActionData() : nullptr;
    if (state == nullptr) return std::nullopt;
    QuickMenuOffer offer;
    offer.Entity = currentEntity_;
    // Only these two kinds set a type. Sell, rally point, skill and holder offers carry the entity
    // and leave Type at its default.
    if (state->actionType == QuickMenuActionType::Tower) {
      offer.Type = QuickMenuOffer::Kind::Tower;
      offer.TowerAssetId = state->towerAssetId;
    } else if (state->actionType == QuickMenuActionType::Upgrade) {
      offer.Type = QuickMenuOffer::Kind::Upgrade;
    }
    return offer;
  };
  lockstep::EventDispatcher::Default().Subscribe<sim::EventOnChangeTower>(
      this, [this](const sim::EventOnChangeTower& event) { OnChangeTower(event.OldTower); });
  ClientEvents* events = ClientEvents::Instance();
  events->EventMoveCameraStart.Connect(Signal<>::Bind(this, &QuickMenuSystem::RevertCameraPosition));
  events->EventUnselectAll.Connect(Signal<>::Bind(this, &QuickMenuSystem::OnUnselectAll));
  // Kept so that OnDisable disconnects from the very object connected here, even if the singleton
  // has changed or gone by then.
  events_ = events;
}

// Mirrors OnEnable step by step. The offer reader captures this system, so it has to be removed
// before the system goes away.
void QuickMenuSystem::OnDisable() {
  ReadQuickMenuOffer() = nullptr;
  lockstep::EventDispatcher::Default().Unsubscribe(this, sim::EventOnChangeTower::Id);
  // The reference may be empty if the events object went first; then there is nothing left to
  // disconnect.
  if (ClientEvents* events = events_.Get()) {
    events->EventMoveCameraStart.Disconnect(Signal<>::Bind(this, &QuickMenuSystem::RevertCameraPosition));
    events->EventUnselectAll.Disconnect(Signal<>::Bind(this, &QuickMenuSystem::OnUnselectAll));
  }
  events_ = nullptr;
}

void QuickMenuSystem::OnDestroy() {
  // A root menu is not among the system's children.
  if (engine::SceneObject* root = rootMenu_.Get()) engine::Engine::Get().Destroy(root);
  rootMenu_ = nullptr;
  UserInputLock::Release(this);
  // The list is emptied before the pool, as its entries point into the pool's array.
  currentActions_.clear();
  statesPool_.Clear();
  SingletonSimulationBehaviour<QuickMenuSystem>::OnDestroy();
}

bool QuickMenuSystem::TryShowQuickMenu(const sim::Frame& frame, lockstep::EntityHandle entity, const sim::Unit& unit,
                                       lockstep::PlayerIndex owner, engine::Vector2 position) {
  ClientEvents* events = ClientEvents::Instance();
  // Checked before anything is changed, so a blocked holder leaves the lock, the selection and the
  // current offers as they were.
  if (events->IsBlockedHolder(entity)) return false;
  UserInputLock::Request(this);
  if (SelectionManager* selection = SelectionManager::Instance()) {
    const lockstep::EntityHandle one[] = {entity};
    selection->Select(one);
    selection->SelectOnEnd(one);
  }
  switch (unit.UnitType) {
    case sim::EUnitType::UnlockableHolder: ConfigureUnblockableHolderQuickmenu(frame, entity); break;
    case sim::EUnitType::Tower: ConfigureTowerQuickmenu(frame, entity, unit); break;
    case sim::EUnitType::Holder: ConfigureHolderQuickmenu(frame); break;
    // Any other unit type gets no offers, and the empty list makes the method return false below.
    default: currentActions_.clear(); break;
  }
  if (currentActions_.empty()) return false;
  CreateQuickMenu();
  QuickMenu* menu = quickMenu_.Get();
  if (menu == nullptr) return false;
  // The camera may still be shifted for the previous entity. Opening on a different one starts it
  // home first; reopening on the same entity keeps the shift.
  if (entity != currentEntity_ && resetCameraPositionOnHideQuickmenu_) RevertCameraPosition();
  currentEntity_ = entity;
  // Confirmed commands, gold checks and the per-frame refresh all use this player until the next
  // menu opens.
  commandPlayerRef_ = owner;
  currentEntityPosition_ = position;
  menu->Show(position, currentActions_);
  // Has to follow Show, because the method does nothing for a menu that is not visible and
  // measures the menu's bounds.
  RestrictPositionToCamera();
  EventOnShowQuickMenu.Emit(menu);
  return true;
}

// Takes the next pooled state and lists it in one step, so display order is call order. Returns
// null, with nothing listed, once the pool's ten states are used. Callers clear the pool first, so
// the remaining fields hold their defaults.
QuickMenuActionState* QuickMenuSystem::AddOffer(QuickMenuActionType type, std::int32_t index) {
  QuickMenuActionState* state = statesPool_.GetQuickMenuActionState();
  if (state == nullptr) return nullptr;
  state->actionType = type;
  state->actionIndex = index;
  currentActions_.push_back(state);
  return state;
}

void QuickMenuSystem::ConfigureHolderQuickmenu(const sim::Frame& frame) {
  currentActions_.clear();
  statesPool_.Clear();
  // A negative local player index falls back to 0, so -1 reads player 0's deck.
  const std::int32_t local = std::max(Entities::LocalPlayer, 0);
  const sim::RuntimePlayer& deck = frame.GetPlayerData(local);
  const sim::Player* player = sim::Player::Instance(frame, lockstep::PlayerIndex::FromIndex(local));
  // One offer per slot, including slots beyond the deck. With three towers in the deck, indexes 0
  // to 2 get a cost, asset and icon, and index 3 is marked locked.
  for (std::int32_t i = 0; i < sim::Constants::TowersMaxAvailable; ++i) {
    QuickMenuActionState* offer = AddOffer(QuickMenuActionType::Tower, i);
    if (offer == nullptr) return;
    if (static_cast<std::size_t>(i) < deck.Towers.size()) {
      // Without a player in the frame the cost shows as 0; LateUpdate disables every offer while
      // the player is missing.
      offer->cost = player != nullptr ? player->GetTowerBuildCost(frame, i) : 0;
      offer->towerAssetId = deck.Towers[static_cast<std::size_t>(i)].Settings.Id;
      if (const auto* hud = HudDataOf(frame, offer->towerAssetId)) offer->sprite = hud->Sprite;
    } else {
      offer->locked = true;
      offer->disabled = true;
    }
  }
}

void QuickMenuSystem::ConfigureUnblockableHolderQuickmenu(const sim::Frame& frame, lockstep::EntityHandle entity) {
  currentActions_.clear();
  statesPool_.Clear();
  const sim::TowerHolder* holder = frame.Entities().TryGet<sim::TowerHolder>(entity);
  // Both containers are already empty here, so the menu does not open.
  if (holder == nullptr) {
    engine::Logger::LogError("No tower holder component");
    return;
  }
  if (QuickMenuActionState* offer = AddOffer(QuickMenuActionType::BuyHolder, 0)) {
    offer->cost = holder->UnblockCost;
    offer->sprite = buyHolderIcon;
  }
}

void QuickMenuSystem::ConfigureTowerQuickmenu(const sim::Frame& frame, lockstep::EntityHandle entity, const sim::Unit& unit) {
  // Emptied before the component check, so an entity without a tower cannot show the offers of the
  // one before.
  currentActions_.clear();
  const sim::Tower* tower = frame.Entities().TryGet<sim::Tower>(entity);
  if (tower == nullptr) {
    engine::Logger::LogError("No tower component");
    return;
  }
  statesPool_.Clear();
  const sim::TowerSettings* settings = frame.Assets().Get<sim::TowerSettings>(tower->TowerSettings);
  // Without settings the limit is 1: level 0 still gets an upgrade offer, while level 1 gets
  // neither an upgrade nor skills.
  const std::int32_t maxLevel = settings != nullptr ? sim::TowerSettingsExtensions::MaxLevel(*settings) : 1;
  // Upgrade and skills exclude each other. With a maximum of 3, a tower at level 2 is offered the
  // upgrade and one at level 3 its skills.
  if (unit.UpgradeLevel < maxLevel) {
    if (QuickMenuActionState* offer = AddOffer(QuickMenuActionType::Upgrade, 0)) offer->cost = sim::Tower::GetUpgradeCost(frame, entity);
  } else if (settings != nullptr) {
    const sim::authoring::HudDataSettingsAsset* hud = HudDataOf(frame, tower->TowerSettings.Id);
    for (std::size_t i = 0; i < settings->UnlockableSkillSettings.size(); ++i) {
      const auto index = static_cast<std::int32_t>(i);
      QuickMenuActionState* offer = AddOffer(QuickMenuActionType::UnlockSkill, index);
      if (offer == nullptr) break;
      const sim::TowerSkillAbility ability = sim::Tower::GetUnlockableSkillByIndex(frame, entity, index);
      // Here "locked" means the skill can still be bought. In any other state the cost is 0, so a
      // lack of gold does not disable the button.
      const bool locked = sim::Tower::GetUnlockableType(frame, ability) == sim::AbilityUnlockableType::Unlockable;
      offer->cost = locked ? sim::Tower::GetUnlockableSkillCost(frame, entity, index) : 0;
      // A skill past the HUD data's icons keeps the button's own.
      if (hud != nullptr && i < hud->SkillSprites.size()) offer->sprite = hud->SkillSprites[i];
    }
  }
  // A barrack whose spawning has yet to be bought gets no rally point offer.
  if (settings != nullptr && frame.Entities().Has<sim::TowerBarrack>(entity) && IsBarrackSpawnAbilityEnabled(frame, entity, *settings)) {
    static_cast<void>(AddOffer(QuickMenuActionType::RallyPoint, 0));
  }
  // Added last, at every level. The switch is applied right away, so the flag is set before the
  // first LateUpdate.
  if (QuickMenuActionState* sell = AddOffer(QuickMenuActionType::Sell, 0)) sell->disabled = IsActionDisabled(*sell);
}

// Answers true unless the spawn ability is found and still waiting to be bought. A missing skill,
// unit or ability all count as enabled, so ordinary barracks keep their rally point.
bool QuickMenuSystem::IsBarrackSpawnAbilityEnabled(const sim::Frame& frame, lockstep::EntityHandle entity, const sim::TowerSettings& settings) {
  const auto& skills = settings.UnlockableSkillSettings;
  const auto it = std::ranges::find_if(skills, [](const sim::UnlockableSkillSettings& skill) { return skill.Name == EnableSpawn; });
  if (it == skills.end()) return true;
  const sim::Unit* unit = frame.Entities().TryGet<sim::Unit>(entity);
  if (unit == nullptr) return true;
  const std::int32_t index = unit->GetAbilityByName(frame, sim::PrototypeChecks::AssignFixedString<sim::Utf8String16>(std::string(EnableSpawn), sim::MaterializationContext{}));
  // A negative index means the unit has no ability of that name.
  if (index < 0) return true;
  const sim::AbilityUnlockableType type = sim::Tower::GetUnlockableType(frame, sim::TowerSkillAbility{entity, index});
  return type != sim::AbilityUnlockableType::Unlockable;
}

void QuickMenuSystem::HideQuickMenu(bool unSelect) {
  QuickMenu* menu = quickMenu_.Get();
  // With no visible menu nothing happens at all: the lock is not released and the selection stays.
  if (menu == nullptr || !menu->IsVisible()) return;
  menu->Hide();
  UserInputLock::Release(this);
  // The rally point passes false, since SelectUnit sets a new selection right after.
  // currentEntity_ is left in place for it.
  if (!unSelect) return;
  if (SelectionManager* selection = SelectionManager::Instance()) {
    const lockstep::EntityHandle one[] = {currentEntity_};
    selection->Unselect(one);
  }
}

bool QuickMenuSystem::IsQuickMenuVisible() const {
  const QuickMenu* menu = quickMenu_.Get();
  return menu != nullptr && menu->IsVisible();
}

// Only records the switch. An open menu picks it up at the next LateUpdate, and a pair not seen
// before is added.
void QuickMenuSystem::SetActionDisable(QuickMenuActionType type, std::int32_t index, bool disabled) {
  actionDisabled_[{type, index}] = disabled;
}

bool QuickMenuSystem::IsActionDisabled(const QuickMenuActionState& state) const {
  // Uses find rather than indexing, so that asking about an unknown pair adds no entry.
  const auto it = actionDisabled_.find({state.actionType, state.actionIndex});
  return it != actionDisabled_.end() && it->second;
}

QuickMenuAction* QuickMenuSystem::GetQuickMenuAction(QuickMenuActionType type, std::int32_t index) const {
  const QuickMenu* menu = quickMenu_.Get();
  return menu != nullptr ? menu->GetAction(type, index) : nullptr;
}

void QuickMenuSystem::OnUserInputLockRevoked() { HideQuickMenu(true); }

void QuickMenuSystem::OnUnselectAll() { HideQuickMenu(true); }

void QuickMenuSystem::OnChangeTower(lockstep::EntityHandle oldTower) {
  // currentEntity_ survives hiding, so this also matches a tower whose menu is already closed; its
  // selection and drag are then still cleared.
  if (oldTower != currentEntity_) return;
  if (SelectionManager* selection = SelectionManager::Instance()) selection->UnselectAll();
  HideQuickMenu(true);
  if (GameplayInputSystem* input = GameplayInputSystem::Instance()) input->SetDraggingEntity(lockstep::EntityHandle::None);
}

// Runs only with a visible menu and a predicted frame; otherwise the flags keep their last values.
void QuickMenuSystem::LateUpdate() {
  QuickMenu* menu = quickMenu_.Get();
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (menu == nullptr || !menu->IsVisible() || frame == nullptr) return;
  menu->SetPosition(currentEntityPosition_);
  const sim::Player* player = sim::Player::Instance(*frame, commandPlayerRef_);
  for (QuickMenuActionState* offer : currentActions_) {
    bool disabled = true;
    // With a cost of 70, 69 gold disables the offer and 70 enables it. A free offer depends on its
    // switch alone, and without a player everything is disabled.
    if (player != nullptr) disabled = (offer->cost > 0 && player->Gold < offer->cost) || IsActionDisabled(*offer);
    offer->SetDisabled(disabled);
  }
  // Called after the loop, once this frame's flags are all written.
  menu->RefreshState();
}

// Disabled offers are ignored. The menu closes only when the chosen action succeeds, so a refusal
// such as too little gold leaves it open for another choice.
void QuickMenuSystem::OnQuickMenuActionConfirm(const QuickMenuActionState* state) {
  if (state == nullptr || state->disabled) return;
  bool success = false;
  switch (state->actionType) {
    case QuickMenuActionType::Tower:
      success = TryBuyingTower(currentEntity_, commandPlayerRef_, state->towerAssetId, state->cost);
      break;
    case QuickMenuActionType::Upgrade: success = TryUpgradeTower(currentEntity_, commandPlayerRef_, state->cost); break;
    case QuickMenuActionType::Sell: success = SellTower(currentEntity_, commandPlayerRef_); break;
    // No command is sent: choosing it just closes the menu and selects the soldiers to be moved.
    case QuickMenuActionType::RallyPoint: success = true; break;
    case QuickMenuActionType::UnlockSkill: {
      success = TryUnlockingTowerSkill(currentEntity_, commandPlayerRef_, state->actionIndex);
      // The offer is one of this system's pooled states.
      const auto it = std::ranges::find(currentActions_, state);
      // The parameter is const, so the flag is written through the list's own pointer. Once the
      // unlock is sent, a repeated confirm of this offer stops at the disabled check, until
      // LateUpdate recomputes the flag for a visible menu.
      if (it != currentActions_.end()) (*it)->SetDisabled(success);
      break;
    }
    case QuickMenuActionType::BuyHolder: success = TryBuyingHolder(currentEntity_, commandPlayerRef_, state->cost); break;
    case QuickMenuActionType::None: return;
  }
  if (!success) return;
  const bool rallyPoint = state->actionType == QuickMenuActionType::RallyPoint;
  // For a rally point the hide must not unselect, and it comes before SelectUnit builds the new
  // selection.
  HideQuickMenu(!rallyPoint);
  if (rallyPoint) SelectUnit(currentEntity_);
}

// An entity that is not a tower is selected itself, and a tower without a barrack selects nothing.
// For a barrack the first soldier leads to its whole squad, or stands alone when the squad cannot
// be read.
void QuickMenuSystem::SelectUnit(lockstep::EntityHandle entity) {
  const sim::Frame* frame = VeyBehaviour::Frame();
  SelectionManager* selection = SelectionManager::Instance();
  if (frame == nullptr || selection == nullptr) return;
  const auto& entities = frame->Entities();
  if (!entities.Has<sim::Tower>(entity)) {
    const lockstep::EntityHandle one[] = {entity};
    selection->Select(one);
    return;
  }
  const sim::TowerBarrack* barrack = entities.TryGet<sim::TowerBarrack>(entity);
  if (barrack == nullptr) return;
  const lockstep::EntityHandle soldier = FirstSoldier(*frame, *barrack);
  if (!Exists(*frame, soldier)) return;
  GameplayInputSystem* input = GameplayInputSystem::Instance();
  const sim::Unit* unit = entities.TryGet<sim::Unit>(soldier);
  // Null when the soldier has no unit or its squad is gone; the code then falls through to the
  // single soldier.
  const sim::Squad* squad = unit != nullptr && Exists(*frame, unit->Squad) ? entities.TryGet<sim::Squad>(unit->Squad) : nullptr;
  lockstep::FrameListView<lockstep::EntityHandle> members;
  if (squad != nullptr && frame->Heap().TryView(squad->Entities, members)) {
    const std::vector<lockstep::EntityHandle> all(members.begin(), members.end());
    selection->Select(all);
    // The selection holds the members, but the entity to drag is the squad itself.
    if (input != nullptr) input->SetDraggingEntity(unit->Squad);
    return;
  }
  const lockstep::EntityHandle one[] = {soldier};
  selection->Select(one);
  if (input != nullptr) input->SetDraggingEntity(soldier);
}

void QuickMenuSystem::RestrictPositionToCamera() {
  QuickMenu* menu = quickMenu_.Get();
  CameraSystem* camera = CameraSystem::Instance();
  if (menu == nullptr || !menu->IsVisible() || camera == nullptr) return;
  // The flag is only ever raised here. If the camera needs no shift this time, an earlier shift
  // still waiting to be undone stays remembered.
  if (camera->AdjustCameraPositionToShowObject(menu->GetPosition(), menu->GetBounds())) resetCameraPositionOnHideQuickmenu_ = true;
}

// Reached when the hide completes, when a camera move starts and when the menu opens on another
// entity. The flag lets only the first of these act after a shift.
void QuickMenuSystem::RevertCameraPosition() {
  if (!resetCameraPositionOnHideQuickmenu_) return;
  // Cleared before the tween, so a nested call arriving through the camera-move event would return
  // at the check above.
  resetCameraPositionOnHideQuickmenu_ = false;
  CameraSystem* camera = CameraSystem::Instance();
  if (camera == nullptr) return;
  const engine::Vector3 home = camera->GetDefaultPosition();
  camera->TweenCamera({home.x, home.y}, AdjustCameraToShowQuickmenuTime, engine::Ease::InOutSine, false, false);
}

void QuickMenuSystem::OnQuickMenuHideCompleted() { RevertCameraPosition(); }

// Command senders.

bool QuickMenuSystem::TryBuyingTower(lockstep::EntityHandle holder, lockstep::PlayerIndex player, lockstep::AssetId tower, std::int32_t cost) {
  // The cost is the one stored in the offer when the menu was built; it is not looked up again. On
  // a refusal neither the command nor any event goes out.
  if (!CanPay(player, cost, "buy a tower")) return false;
  sim::BuyTowerCommand command;
  command.Holder = holder;
  command.Tower.Id = tower;
  Send(player, command);
  SpendGold(cost);
  if (ClientEvents* events = ClientEvents::Instance()) events->EventTowerBuilt.Emit();
  return true;
}

bool QuickMenuSystem::TryUpgradeTower(lockstep::EntityHandle tower, lockstep::PlayerIndex player, std::int32_t cost) {
  // Follows the same order as buying a tower: gold check, command, then the events.
  if (!CanPay(player, cost, "upgrade a tower")) return false;
  sim::UpgradeTowerCommand command;
  command.Tower = tower;
  Send(player, command);
  SpendGold(cost);
  if (ClientEvents* events = ClientEvents::Instance()) events->EventTowerUpgraded.Emit();
  return true;
}

// Checks everything against the current predicted frame instead of the offer, as the menu may have
// been open for a while. Each refusal logs its reason and returns false, which keeps the menu
// open.
bool QuickMenuSystem::TryUnlockingTowerSkill(lockstep::EntityHandle tower, lockstep::PlayerIndex player, std::int32_t index) {
  // Indexes 0 and 1 pass; 2 and above are refused.
  if (index > 1) {
    engine::Logger::Log("Tried to unlock a skill with an invalid index.");
    return false;
  }
  const sim::Frame* predicted = VeyBehaviour::Frame();
  if (predicted == nullptr || !predicted->Entities().Has<sim::Tower>(tower)) {
    engine::Logger::Log("Tried to unlock a skill on an entity that is not a tower.");
    return false;
  }
  const sim::Frame& frame = *predicted;
  const sim::TowerSkillAbility ability = sim::Tower::GetUnlockableSkillByIndex(frame, tower, index);
  // Tested before the unlock state is read, since that look-up needs an ability that was found.
  if (!ability.Found()) {
    engine::Logger::Log(fmt::format("Ability with index {0} not found in tower {1}.", index, tower.Index));
    return false;
  }
  if (sim::Tower::GetUnlockableType(frame, ability) == sim::AbilityUnlockableType::Unlocked) {
    engine::Logger::Log(fmt::format("Ability with index {0} is already unlocked.", index));
    return false;
  }
  // Read afresh from the frame, which is why this method takes no cost, unlike the other
  // purchases.
  const std::int32_t cost = sim::Tower::GetUnlockableSkillCost(frame, tower, index);
  if (!CanPay(player, cost, "unlock this tower skill")) return false;
  sim::UnlockTowerSkillCommand command;
  command.Tower = tower;
  command.UnlockableSkillIndex = index;
  Send(player, command);
  SpendGold(cost);
  if (ClientEvents* events = ClientEvents::Instance()) events->EventTowerSkillBought.Emit();
  return true;
}

// Needs no gold check and reports success in every case, so the menu closes even if the tower is
// no longer in the frame.
bool QuickMenuSystem::SellTower(lockstep::EntityHandle tower, lockstep::PlayerIndex player) {
  sim::SellTowerCommand command;
  command.Tower = tower;
  Send(player, command);
  const sim::Frame* frame = VeyBehaviour::Frame();
  const sim::Tower* sold = frame != nullptr ? frame->Entities().TryGet<sim::Tower>(tower) : nullptr;
  // Sent with a minus sign: a refund of 60 is announced as -60 spent. Without a tower in the frame
  // there is no announcement.
  if (sold != nullptr) SpendGold(-static_cast<std::int32_t>(sold->SellGoldRefund()));
  return true;
}

// Announces only the spent gold; there is no separate event for the purchase, as there is for a
// tower.
bool QuickMenuSystem::TryBuyingHolder(lockstep::EntityHandle holder, lockstep::PlayerIndex player, std::int32_t cost) {
  if (!CanPay(player, cost, "buy this locked holder")) return false;
  sim::BuyHolderCommand command;
  command.Holder = holder;
  Send(player, command);
  SpendGold(cost);
  return true;
}

}  // namespace client

/*
 * Carries out purchases, upgrades, skill unlocks and sales of towers and the purchase of blocked
 * holders, all paid from or into the requester's Player. Each signal handler hands over to a
 * static method that makes its tests first, then moves the gold, changes the components and
 * reports the result. A tower and its holder name each other, a link made by the purchase and
 * undone by the sale, while the tower's CurrentCost gathers what was paid so that a sale can
 * return part of it. Ownership is for the raiser of the signal to test, as TowerHolderSystem does
 * for commands.
 */
#include "simulation/rules/TowerHolderSystemSignalsOnly.h"

#include <algorithm>

#include "platform/lockstep/Log.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/lifecycle/Spawn.h"
#include "simulation/lifecycle/UnitLife.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/units/FrameUnitOperations.h"
#include "simulation/lifecycle/UnitFactories.h"

namespace sim {

namespace {

using lockstep::FixedPoint;

// The requester's Player; a request of a player without one is refused before it changes anything.
Player* RequesterOf(Frame& frame, PlayerIndex player) {
  Player* component = Player::Instance(frame, player);
  if (component == nullptr) lockstep::Log::Error("Player {0} doesn't exist.", player.Index());
  return component;
}

// A payment is a negative AddGold: a price of 300 adds -300. There is no test of the balance here,
// so callers compare Gold with the price first.
void Pay(Player& player, std::uint16_t price) { player.AddGold(-static_cast<std::int64_t>(price)); }

}  // namespace

void TowerHolderSystemSignalsOnly::BuyTower(Frame& frame, PlayerIndex player, EntityHandle holder, AssetRefTowerSettings tower) {
  TryBuyingTower(frame, player, holder, tower);
}

void TowerHolderSystemSignalsOnly::UpgradeTower(Frame& frame, PlayerIndex player, EntityHandle tower) {
  TryUpgradingTower(frame, player, tower);
}

void TowerHolderSystemSignalsOnly::UnlockTowerSkill(Frame& frame, PlayerIndex player, EntityHandle tower,
                                                    std::int32_t skillIndex) {
  TryUnlockingTowerSkill(frame, player, tower, skillIndex);
}

void TowerHolderSystemSignalsOnly::SellTower(Frame& frame, PlayerIndex player, EntityHandle tower) {
  SellTowerInternal(frame, player, tower);
}

void TowerHolderSystemSignalsOnly::BuyHolder(Frame& frame, PlayerIndex player, EntityHandle holder) {
  TryBuyingHolder(frame, player, holder);
}

void TowerHolderSystemSignalsOnly::CreateTower(Frame& frame, PlayerIndex owner, lockstep::FixedVector3 position,
                                               AssetRefTowerSettings settings, std::uint8_t level, EntityHandle* tower) {
  const TowerSettings* kind = frame.Assets().Get<TowerSettings>(settings);
  // Settings that are not loaded leave *tower as the caller passed it.
  if (kind == nullptr) return;
  *tower = ::sim::CreateUnit(frame, owner, position, *kind, level, EntityHandle::None, 1, ESpawnerType::None);
  // CreateUnit may give back a handle without an entity, and a component can only be put on one
  // that exists.
  if (frame.Entities().Exists(*tower)) frame.Entities().AddOrGet<Tower>(*tower).TowerSettings = settings;
}

void TowerHolderSystemSignalsOnly::TryBuyingTower(Frame& frame, PlayerIndex player, EntityHandle holder,
                                                  AssetRefTowerSettings towerSettings) {
  auto& store = frame.Entities();

  // The first deck card of these settings; an empty slot or settings that are not loaded count as
  // no card.
  std::int32_t cardIndex = -1;
  std::uint8_t level = 0;
  const TowerSettings* settings = nullptr;
  // The index is tested before GetPlayerData, which is looked up by it.
  if (towerSettings.IsValid() && player.Index() >= 0 && player.Index() < Frame::PlayerCount) {
    const auto& towers = frame.GetPlayerData(player.Index()).Towers;
    const auto card = std::find_if(towers.begin(), towers.end(), [&](const TowerCardInfo& c) { return c.Settings == towerSettings; });
    if (card != towers.end()) {
      // The build cost is asked for by position in the deck: a match in the third slot gives
      // cardIndex 2.
      cardIndex = static_cast<std::int32_t>(card - towers.begin());
      level = card->Level;
      settings = frame.Assets().Get<TowerSettings>(towerSettings);
    }
  }
  if (settings == nullptr) {
    lockstep::Log::Error("Tower not found for player");
    return;
  }

  const TowerHolder* towerHolder = store.TryGet<TowerHolder>(holder);
  if (towerHolder == nullptr) {
    lockstep::Log::Error("Invalid holder");
    return;
  }
  if (towerHolder->IsOccupied(frame)) {
    lockstep::Log::Error("Holder is occupied");
    return;
  }
  if (towerHolder->IsBlocked) {
    lockstep::Log::Error("Holder is blocked");
    return;
  }

  Player* buyer = RequesterOf(frame, player);
  if (buyer == nullptr) return;
  // cardIndex names a real slot by now, since a search without a card left settings null and was
  // turned away above.
  const std::uint16_t cost = buyer->GetTowerBuildCost(frame, cardIndex);
  if (buyer->Gold < cost) {
    lockstep::Log::Error("Not enough gold to buy tower");
    return;
  }
  // The last use of buyer: the unit created below adds components to the store, which may move the
  // Player this points to.
  Pay(*buyer, cost);

  const VeyTransform* holderTransform = store.TryGet<VeyTransform>(holder);
  // Copied out before the unit is created, for the same reason. A holder without a transform gets
  // its tower at the origin.
  const lockstep::FixedVector3 position = holderTransform != nullptr ? holderTransform->Position : lockstep::FixedVector3{};
  const EntityHandle tower = CreateUnit(frame, player, position, *settings, level, EntityHandle::None, 1, ESpawnerType::None);
  {
    // The reference ends with this block, because the barrack's soldiers and the Spawn added next
    // may move the Tower component. That is why Holder is set through a new lookup further down.
    Tower& component = store.AddOrGet<Tower>(tower);
    component.TowerSettings = towerSettings;
    // The basis of the refund: a tower bought for 100 and upgraded for 60 has a CurrentCost of 160
    // and sells for 80.
    component.CurrentCost = cost;
    component.TowerType = settings->TowerType;
  }
  if (settings->IsTowerBarrack) {
    // Must come before Initialize, which expects the tower to carry its TowerBarrack already.
    store.AddOrGet<TowerBarrack>(tower);
    TowerBarrack::Initialize(frame, tower, holder, *settings, player);
  }
  // The build time: a progress bar, children hidden while it runs.
  if (Constants::TowersBuildTime > FixedPoint::Zero()) {
    lifecycle::Initialize(frame, store.AddOrGet<Spawn>(tower), tower, Constants::TowersBuildTime,
                          {.showProgressBar = true, .hideChildren = true});
  }

  // The two halves of the link: the sale finds the holder through the tower, and the occupancy
  // test finds the tower through the holder.
  store.Get<Tower>(tower).Holder = holder;
  TowerHolder::PutTower(frame, holder, tower);
  // Raised after the link is complete, so that handlers find the tower with its cost, holder and
  // barrack in place.
  frame.Signals().OnTowerBought(player, tower);
  events::TowerBuilt(frame.Events(), frame.IsVerified(), frame.Number(), player, tower);
}

void TowerHolderSystemSignalsOnly::TryUpgradingTower(Frame& frame, PlayerIndex player, EntityHandle tower) {
  auto& store = frame.Entities();
  const Unit* unit = store.TryGet<Unit>(tower);
  if (unit == nullptr) {
    lockstep::Log::Error("Trying to upgrade a tower without unit component");
    return;
  }
  const Tower* component = store.TryGet<Tower>(tower);
  if (component == nullptr) {
    lockstep::Log::Error("Trying to upgrade a tower without tower component");
    return;
  }
  if (!unit->IsActive()) {
    lockstep::Log::Error("Trying to upgrade an inactive tower");
    return;
  }
  if (Unit::IsStunned(frame, tower)) {
    lockstep::Log::Error("Trying to upgrade a stunned tower");
    return;
  }
  const TowerSettings* settings = frame.Assets().Get<TowerSettings>(component->TowerSettings);
  // With two upgrade entries MaxLevel is 3: level 1 buys entry 0 and level 2 buys entry 1. At
  // level 3 the clamped index still gives entry 1, so a null test alone would sell it again; the
  // level has to be compared too. A null entry also covers settings that are not loaded, and is
  // tested first because MaxLevel needs them.
  const UpgradeUnitSettings* entry =
      settings != nullptr ? TowerSettingsExtensions::UpgradeBoughtAt(*settings, unit->UpgradeLevel) : nullptr;
  if (entry == nullptr || unit->UpgradeLevel >= TowerSettingsExtensions::MaxLevel(*settings)) {
    lockstep::Log::Error("Trying to upgrade a tower at max level");
    return;
  }

  // Read before the upgrade, as the cost belongs to the entry that the unit's present level buys.
  const std::uint16_t price = Tower::GetUpgradeCost(frame, tower);
  Player* buyer = RequesterOf(frame, player);
  if (buyer == nullptr) return;
  if (buyer->Gold < price) {
    lockstep::Log::Error("Not enough gold to upgrade tower");
    return;
  }
  Pay(*buyer, price);
  // Counted into the tower's cost, so that a later sale returns half of the upgrade as well.
  store.Get<Tower>(tower).AddCost(price);
  // Has to precede the upgrade: the sound is that of the entry about to be bought, which is found
  // from the unit's level.
  Tower::PlayUpgradeSFX(frame, tower);
  units::UpgradeTower(frame, tower, *entry);
  frame.Signals().OnTowerUpgraded(player, tower);
  events::TowerUpgraded(frame.Events(), frame.IsVerified(), frame.Number(), player, tower);
}

void TowerHolderSystemSignalsOnly::TryUnlockingTowerSkill(Frame& frame, PlayerIndex player, EntityHandle tower,
                                                          std::int32_t skillIndex) {
  auto& store = frame.Entities();
  const Unit* unit = store.TryGet<Unit>(tower);
  if (unit == nullptr) {
    lockstep::Log::Error("Trying to unlock a skill of an entity without a unit component");
    return;
  }
  const Tower* component = store.TryGet<Tower>(tower);
  if (component == nullptr) {
    lockstep::Log::Error("Trying to unlock a skill of an entity without a tower component");
    return;
  }
  if (!unit->IsActive()) {
    lockstep::Log::Error("Trying to unlock a skill of an inactive tower");
    return;
  }
  const TowerSettings* settings = frame.Assets().Get<TowerSettings>(component->TowerSettings);
  // Skills are sold at the top level only: with two upgrade entries, a tower at level 2 is still
  // refused.
  if (settings == nullptr || unit->UpgradeLevel != TowerSettingsExtensions::MaxLevel(*settings)) {
    lockstep::Log::Error("Trying to buy an unlockable skill on a tower that's not at max level");
    return;
  }
  // For a barrack the ability may sit on a soldier, so the result names its carrier. An index
  // without an ability gives BehaviourIndex -1, which Found() reports as false.
  const TowerSkillAbility ability = Tower::GetUnlockableSkillByIndex(frame, tower, skillIndex);
  if (!ability.Found()) {
    lockstep::Log::Error("Unlockable ability with index {0} not found.", skillIndex);
    return;
  }
  if (Tower::GetUnlockableType(frame, ability) == AbilityUnlockableType::Unlocked) {
    lockstep::Log::Error("Ability with index {0} is already unlocked.", skillIndex);
    return;
  }

  const std::uint16_t price = Tower::GetUnlockableSkillCost(frame, tower, skillIndex);
  Player* buyer = RequesterOf(frame, player);
  if (buyer == nullptr) return;
  if (buyer->Gold < price) {
    lockstep::Log::Error("Player {0} current gold {1} is not enough to unlock this tower skill.", player.Index(), buyer->Gold);
    return;
  }
  Pay(*buyer, price);
  store.Get<Tower>(tower).AddCost(price);
  // UnlockSkill takes no payment, which is why the gold is moved first. It raises the purchase
  // signal itself, so none follows here.
  Tower::UnlockSkill(frame, tower, skillIndex, player);
}

void TowerHolderSystemSignalsOnly::SellTowerInternal(Frame& frame, PlayerIndex player, EntityHandle tower) {
  auto& store = frame.Entities();
  if (!tower.IsValid() || !store.Exists(tower)) {
    lockstep::Log::Error("Trying to sell an entity that does not exist");
    return;
  }
  const Tower* component = store.TryGet<Tower>(tower);
  if (component == nullptr) {
    lockstep::Log::Error("Trying to sell an entity without a tower component");
    return;
  }
  Player* seller = RequesterOf(frame, player);
  // Without a Player to credit, the sale stops while the tower is still untouched.
  if (seller == nullptr) return;
  // Read before the death sequence, which may destroy the tower with its components.
  const EntityHandle holder = component->Holder;
  const std::uint16_t refund = component->SellGoldRefund();

  // A tower without a Unit has no death sequence and is simply destroyed at the end.
  if (store.Has<Unit>(tower)) lifecycle::OnDeath(frame, tower);
  // A holder that is gone or was never set has nothing to free; the refund is paid all the same.
  if (holder.IsValid() && store.Exists(holder) && store.Has<TowerHolder>(holder)) TowerHolder::Free(frame, holder);
  // The death sequence may have moved the Player components; look the seller up again.
  if (Player* again = Player::Instance(frame, player)) again->AddGold(refund);
  events::TowerSold(frame.Events(), frame.IsVerified(), frame.Number(), player, tower);
  // Destroyed once: the death sequence may already have marked it.
  if (store.Exists(tower) && !store.IsDestroyPending(tower)) store.Destroy(tower);
}

void TowerHolderSystemSignalsOnly::TryBuyingHolder(Frame& frame, PlayerIndex player, EntityHandle holder) {
  auto& store = frame.Entities();
  TowerHolder* towerHolder = store.TryGet<TowerHolder>(holder);
  // A holder that is not blocked is not for sale, so a repeated request is turned away before it
  // can be charged twice.
  if (towerHolder == nullptr || !towerHolder->IsBlocked) {
    lockstep::Log::Error("Invalid holder to unblock");
    return;
  }
  Player* buyer = RequesterOf(frame, player);
  if (buyer == nullptr) return;
  const std::uint16_t cost = towerHolder->UnblockCost;
  if (buyer->Gold < cost) {
    lockstep::Log::Error("Not enough gold to buy holder");
    return;
  }
  Pay(*buyer, cost);
  // The purchase itself lifts the block: a holder blocked without a live blocking behaviour (authored
  // so, or whose behaviour is gone) would otherwise take the gold and stay blocked. The blocking
  // behaviours still hear of it and drop their own modifiers.
  towerHolder->IsBlocked = false;
  towerHolder->UnblockCost = 0;
  if (Unit* unit = store.TryGet<Unit>(holder)) unit->UnitType = EUnitType::Holder;
  // Comes last, so that handlers already see the holder unblocked and with its new unit type. No
  // pointer into the store is used after it.
  frame.Signals().HolderBought(player, holder);
}

}  // namespace sim

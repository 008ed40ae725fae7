// The bot's tower actions: the scan over its holders and the build, upgrade and skill purchases.

#include <algorithm>
#include <string_view>

#include "simulation/bot/AIFunctions.h"
#include "simulation/bot/AIUtils.h"
#include "simulation/bot/ActionSupport.h"
#include "simulation/bot/BotActions.h"
#include "simulation/bot/BotSettings.h"
#include "simulation/bot/FrameBotOperations.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/rules/TowerMethods.h"
#include "simulation/rules/WaveManagerMethods.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::PlayerIndex;
using namespace botactions;

namespace {

// A tower entity with Tower and Unit, with its settings; null settings when missing.
struct TowerView {
  const Tower* Component = nullptr;
  const Unit* UnitComponent = nullptr;
  // Can be null while the two component pointers are set, when the asset lookup finds nothing.
  const TowerSettings* Settings = nullptr;
};

// Component and UnitComponent are either both set or both null, so testing one of them covers the
// other.
TowerView ViewTower(Frame& frame, EntityHandle tower) {
  if (!Exists(frame, tower)) return {};
  TowerView view{frame.Entities().TryGet<Tower>(tower), frame.Entities().TryGet<Unit>(tower), nullptr};
  if (view.Component == nullptr || view.UnitComponent == nullptr) return {};
  view.Settings = frame.Assets().Get<TowerSettings>(view.Component->TowerSettings);
  return view;
}

// What a purchase for a tower starts from: the acting bot, the tower its blackboard names under
// the key, the tower's view, and the bot owner's player. Buyer is null when any of them is missing.
struct TowerPurchase {
  BotAgent Agent;
  EntityHandle Tower;
  TowerView View;
  PlayerIndex Owner;
  // Set last, so a non-null Buyer also proves that the board, the bot, both tower components and
  // the settings are there. The upgrade and skill actions test only this field before they
  // dereference the rest.
  const Player* Buyer = nullptr;
};

// Fills the purchase step by step and returns it half filled at the first missing piece, with
// Buyer still null.
TowerPurchase PurchaseFor(Frame& frame, EntityHandle entity, std::string_view towerKey) {
  TowerPurchase purchase;
  purchase.Agent = AgentOf(frame, entity);
  if (purchase.Agent.Board == nullptr || purchase.Agent.Bot == nullptr) return purchase;
  purchase.Tower = purchase.Agent.Board->GetEntityRef(frame, towerKey);
  purchase.View = ViewTower(frame, purchase.Tower);
  if (purchase.View.Component == nullptr || purchase.View.Settings == nullptr) return purchase;
  purchase.Owner = purchase.Agent.Bot->Owner;
  purchase.Buyer = Player::Instance(frame, purchase.Owner);
  return purchase;
}

}  // namespace

// The member pointer picks the table, so one lookup serves building, upgrading, skills and unit
// moves. An empty result means that no difficulty block was found for the owner, which callers
// treat as "leave the cooldown alone".
std::optional<FixedPoint> BotCooldown(Frame& frame, PlayerIndex owner, std::vector<WaveFPValue> BotDifficulty::*table) {
  // Looked up in place: a copy of the block would copy its lists on every purchase.
  const BotDifficulty* difficulty = BotSettingsExtensions::FindBotDifficulty(frame, owner);
  if (difficulty == nullptr) return std::nullopt;
  return WaveFPValueExtensions::Get(difficulty->*table, frame);
}

void RestartBotCooldown(Frame& frame, EntityHandle botEntity, PlayerIndex owner,
                        std::vector<WaveFPValue> BotDifficulty::*table, FixedPoint AIBot::*cooldown) {
  const auto value = BotCooldown(frame, owner, table);
  if (!value.has_value()) return;
  // The bot is looked up again by entity, because the callers have raised signals since they first
  // fetched it.
  if (AIBot* bot = frame.Entities().TryGet<AIBot>(botEntity)) bot->*cooldown = *value;
}

void ScanTowerAction::Update(Frame& frame, const AIAction_ScanTowerAction& action, EntityHandle entity, AIContext&) {
  const BotAgent agent = AgentOf(frame, entity);
  if (agent.Board == nullptr || agent.Bot == nullptr || agent.Bot->TowersDisabled) return;
  EntityHandle playerEntity{};
  // Also yields the player's entity, which carries the utility manager that the scan reads.
  const Player* player = Player::Instance(frame, agent.Bot->Owner, &playerEntity);
  if (player == nullptr || player->IsDisabled) return;
  ScanTowerActions(frame, action, entity, *agent.Bot, *player, playerEntity);
}

// Makes one pass over the owner's holders and keeps the best build, upgrade and skill candidate
// separately. It then scales them against each other and writes the outcome to the blackboard for
// the purchase actions to pick up.
void ScanTowerAction::ScanTowerActions(Frame& frame, const AIAction_ScanTowerAction& action, EntityHandle entity,
                                       const AIBot& bot, const Player& player, EntityHandle playerEntity) {
  auto& store = frame.Entities();
  const AIHolderManager* holders = store.TryGetSingleton<AIHolderManager>();
  const AIUtilityManager* utility = store.TryGet<AIUtilityManager>(playerEntity);
  const AIManager* map = AIManager::Instance(frame, bot.Owner);
  if (holders == nullptr || utility == nullptr || map == nullptr) return;
  const FixedPoint gold = Gold(player);
  const PlayerIndex owner = bot.Owner;

  // The bests start at zero and are replaced only by a strictly larger value. A candidate without
  // positive utility is therefore never recorded, and of two equal ones the first visited stays.
  FixedPoint bestBuild = FixedPoint::Zero();
  FixedPoint bestUpgrade = FixedPoint::Zero();
  FixedPoint bestSkill = FixedPoint::Zero();
  EntityHandle buildHolder{};
  EntityHandle upgradeTower{};
  EntityHandle skillTower{};
  std::uint8_t buildIndex = 0;
  std::uint8_t skillIndex = 0;
  std::int32_t holderCount = 0;
  std::int32_t freeCount = 0;
  // The utility functions only read: the walk's references stay valid.
  store.ForEach<TowerHolder>([&](EntityHandle holderEntity, TowerHolder& holder) {
    if (EntityExtensions::Owner(holderEntity, frame) != owner) return;
    ++holderCount;
    const EntityHandle tower = holder.Tower;
    if (Exists(frame, tower)) {
      // A tower is a candidate for one thing at a time: skills at maximum level, an upgrade below
      // it.
      if (Tower::IsAtMaximumLevel(frame, tower)) {
        const Tower* towerComponent = store.TryGet<Tower>(tower);
        if (towerComponent == nullptr || !towerComponent->HasLockedSkill() ||
            bot.BuyTowerSkillCooldown > FixedPoint::Zero()) {
          return;
        }
        std::uint8_t index = 0;
        FixedPoint u = AIUtils::GetPurchaseTowerSkillUtility(frame, holderEntity, *map, *holders, *utility, index);
        // Cost is applied only to a positive utility. Other values can't win, so their cost is
        // never looked up.
        if (u > FixedPoint::Zero()) u = AIUtils::ApplyCost(u, AIUtils::GetTowerSkillCost(frame, tower, index), gold);
        if (u > bestSkill) {
          bestSkill = u;
          skillTower = tower;
          skillIndex = index;
        }
      } else if (bot.UpgradeTowerCooldown <= FixedPoint::Zero()) {
        FixedPoint u = AIUtils::GetUpgradeTowerUtility(frame, holderEntity, *map, *holders, *utility);
        if (u > FixedPoint::Zero()) u = AIUtils::ApplyCost(u, AIUtils::GetUpgradeTowerCost(frame, tower), gold);
        if (u > bestUpgrade) {
          bestUpgrade = u;
          upgradeTower = tower;
        }
      }
      return;
    }
    // Counted before the cooldown check, so the share of free holders stays right while building
    // is on cooldown.
    ++freeCount;
    if (bot.BuyTowerCooldown > FixedPoint::Zero()) return;
    std::uint8_t index = 0;
    FixedPoint u = AIUtils::GetBestBuyTowerUtility(frame, holderEntity, *map, *holders, *utility, index);
    if (u > FixedPoint::Zero()) {
      u = AIUtils::ApplyCost(u, AIUtils::GetBuildTowerCost(frame, holderEntity, owner, index), gold);
    }
    if (u > bestBuild) {
      bestBuild = u;
      buildHolder = holderEntity;
      buildIndex = index;
    }
  });

  // Saving gold competes as a fourth option and is scaled together with the three purchases.
  FixedPoint saveGold = utility->UtilityBalance.UtilitySaveGold;
  const FixedPoint m = std::max({bestBuild, bestUpgrade, bestSkill, saveGold});
  // Dividing by the largest value brings the best option to 1 and keeps the proportions. Build 2,
  // upgrade 4, skill 0 and save 1 become 0.5, 1, 0 and 0.25. With no positive value the division
  // is skipped, which also avoids dividing by zero.
  if (m > FixedPoint::Zero()) {
    bestBuild = bestBuild / m;
    bestUpgrade = bestUpgrade / m;
    bestSkill = bestSkill / m;
    saveGold = saveGold / m;
  }
  // Stays 1 for an owner without holders, where the share below would divide by zero.
  FixedPoint freeValue = FixedPoint::OneValue();
  if (holderCount > 0) {
    const AISettings* settings = bot::AISettingsOf(frame);
    // By reference: a copy would copy the curve's keys on every scan.
    const FixedCurve empty{};
    const FixedCurve& curve = settings != nullptr ? settings->CustomConfig.BuyTower.FreeHoldersUpgradeValue : empty;
    // The curve is read at the free share of the holders: 3 free out of 12 evaluates it at 0.25.
    freeValue = FixedCurveExtensions::Evaluate(curve, FixedPoint::FromInt(freeCount) / FixedPoint::FromInt(holderCount));
  }

  AIBlackboardComponent* board = store.TryGet<AIBlackboardComponent>(entity);
  if (board == nullptr) return;
  // Everything is written on each completed scan, also when nothing was found. Zero utilities and
  // empty handles then replace the results of the scan before.
  Write(frame, *board, action.FreeHolders, FixedPoint::FromInt(freeCount));
  Write(frame, *board, action.FreeHoldersUpgradeValue, freeValue);
  Write(frame, *board, action.UtilityBuyTower, bestBuild);
  Write(frame, *board, action.TowerHolder, buildHolder);
  Write(frame, *board, action.TowerIndex, buildIndex);
  Write(frame, *board, action.UpgradeTowerUtility, bestUpgrade);
  Write(frame, *board, action.TowerToUpgrade, upgradeTower);
  Write(frame, *board, action.UtilityPurchaseTowerSkill, bestSkill);
  Write(frame, *board, action.TowerToBuySkill, skillTower);
  Write(frame, *board, action.SkillToBuyUnlockableIndex, skillIndex);
  Write(frame, *board, action.UtilitySaveGold, saveGold);
}

// Buys what the last scan left on the blackboard. The holder, the index and the gold are checked
// again here, since the state may have changed after the scan wrote them.
void BuyTowerAction::Update(Frame& frame, const AIAction_BuyTowerAction& action, EntityHandle entity, AIContext&) {
  const BotAgent agent = AgentOf(frame, entity);
  if (agent.Board == nullptr || agent.Bot == nullptr) return;
  const EntityHandle holderEntity = agent.Board->GetEntityRef(frame, action.TowerHolder.Key);
  if (!Exists(frame, holderEntity)) return;
  const TowerHolder* holder = frame.Entities().TryGet<TowerHolder>(holderEntity);
  if (holder == nullptr || holder->IsOccupied(frame)) return;
  const PlayerIndex owner = agent.Bot->Owner;
  const int ownerIndex = owner.Index();
  // The owner index selects the player data below, so it has to be in range before that access.
  if (ownerIndex < 0 || ownerIndex >= Frame::PlayerCount) return;
  const auto& cards = frame.GetPlayerData(ownerIndex).Towers;
  const std::uint8_t index = agent.Board->GetByte(frame, action.TowerIndex.Key);
  // The index comes from the blackboard as a plain byte and may not fit this player's tower list.
  if (index >= cards.size()) return;
  const Player* player = Player::Instance(frame, owner);
  if (player == nullptr || Gold(*player) < AIUtils::GetBuildTowerCost(frame, holderEntity, owner, index)) return;
  // Taken by value before the signals run, so the purchase doesn't depend on the list staying as
  // it is.
  const AssetRefTowerSettings settings = cards[index].Settings;
  // A blocked holder is bought first, then the tower on it; the order of the two signals matters.
  if (holder->IsBlocked) frame.Signals().BuyHolder(owner, holderEntity);
  frame.Signals().BuyTower(owner, holderEntity, settings);
  // The cooldown restarts once the signals are raised. No result is read back from them.
  RestartBotCooldown(frame, entity, owner, &BotDifficulty::BuyTowerCooldownByWave, &AIBot::BuyTowerCooldown);
}

void UpgradeTowerAction::Update(Frame& frame, const AIAction_UpgradeTowerAction& action, EntityHandle entity,
                                AIContext&) {
  const TowerPurchase purchase = PurchaseFor(frame, entity, action.Tower.Key);
  if (purchase.Buyer == nullptr) return;
  const TowerView& view = purchase.View;
  // An inactive or stunned tower is left alone without restarting the cooldown, so the action can
  // try again on its next run.
  if (!view.UnitComponent->IsActive() || Unit::IsStunned(frame, purchase.Tower)) return;
  if (view.UnitComponent->UpgradeLevel >= TowerSettingsExtensions::MaxLevel(*view.Settings)) return;
  // Gold equal to the cost is enough, because only a smaller amount returns.
  if (purchase.Buyer->Gold < Tower::GetUpgradeCost(frame, purchase.Tower)) return;
  frame.Signals().UpgradeTower(purchase.Owner, purchase.Tower);
  RestartBotCooldown(frame, entity, purchase.Owner, &BotDifficulty::UpgradeTowerCooldownByWave, &AIBot::UpgradeTowerCooldown);
}

void BuyTowerSkillAction::Update(Frame& frame, const AIAction_BuyTowerSkillAction& action, EntityHandle entity,
                                 AIContext&) {
  const TowerPurchase purchase = PurchaseFor(frame, entity, action.Tower.Key);
  if (purchase.Buyer == nullptr) return;
  // Skills are bought only at exactly the maximum level, the same split between upgrade and skill
  // that the scan makes.
  if (purchase.View.UnitComponent->UpgradeLevel != TowerSettingsExtensions::MaxLevel(*purchase.View.Settings)) return;
  const std::uint8_t index = purchase.Agent.Board->GetByte(frame, action.SkillIndex.Key);
  if (purchase.Buyer->Gold < Tower::GetUnlockableSkillCost(frame, purchase.Tower, index)) return;
  frame.Signals().UnlockTowerSkill(purchase.Owner, purchase.Tower, index);
  // Clears the tower key after the purchase, so running the action again before a new scan finds
  // no tower and does not buy a second time.
  if (AIBlackboardComponent* board = frame.Entities().TryGet<AIBlackboardComponent>(entity)) {
    Write(frame, *board, action.Tower, EntityHandle{});
  }
  RestartBotCooldown(frame, entity, purchase.Owner, &BotDifficulty::BuyTowerSkillCooldownByWave, &AIBot::BuyTowerSkillCooldown);
}

}  // namespace sim

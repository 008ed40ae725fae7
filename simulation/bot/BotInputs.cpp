/*
 * Turns facts of the match into fixed-point numbers for the bot's evaluation, with yes/no facts
 * given as 1 or 0. Execute wraps the frame, entity and context in a short-lived Agent, switches on
 * the function's variant and either calls a helper or answers in place. The helpers read through
 * Agent, whose accessors turn an absent entity, component or blackboard into null or zero.
 * Fallbacks then differ by input: many are 0, an impossible skill or upgrade purchase is
 * Unaffordable, and an absent mercenary power is 1, meaning not ready. Some inputs resolve further
 * parameters or functions on the same agent, so evaluations can nest.
 */
#include "simulation/bot/BotInputs.h"

#include <algorithm>
#include <cstdint>

#include "simulation/bot/AIFunctions.h"
#include "simulation/bot/AIUtils.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/TowerMethods.h"
#include "simulation/units/EntityExtensions.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using V = EAIFunctionVariant;

namespace {

FixedPoint Bool(bool value) { return value ? FixedPoint::OneValue() : FixedPoint::Zero(); }
FixedPoint Whole(std::int64_t value) { return FixedPoint::FromInt(value); }

// The reads of one evaluation: the agent, its blackboard and its bot state, each may be absent.
struct Agent {
  // Frame and context are held by reference, so an Agent must not outlive the Execute call that
  // builds it.
  Frame& F;
  EntityHandle Entity;
  AIContext& Context;
  // Looked up once at construction; null when the entity is invalid or has no blackboard, and the
  // typed reads below then give zero or an empty handle.
  const AIBlackboardComponent* Board;

  Agent(Frame& frame, EntityHandle entity, AIContext& context)
      : F(frame),
        Entity(entity),
        Context(context),
        Board(entity.IsValid() ? frame.Entities().TryGet<AIBlackboardComponent>(entity) : nullptr) {}

  // Null covers both an invalid entity and a missing component, so callers need a single check.
  template <typename T>
  [[nodiscard]] const T* Get() const {
    return Entity.IsValid() ? F.Entities().TryGet<T>(Entity) : nullptr;
  }
  // Zero can mean a stored 0, a missing key, a value of another type or no blackboard at all; the
  // caller cannot tell these apart.
  [[nodiscard]] FixedPoint FP(const AIBlackboardValueKey& key) const {
    return Board != nullptr ? Board->GetFP(F, key.Key) : FixedPoint::Zero();
  }
  [[nodiscard]] std::uint8_t Byte(const AIBlackboardValueKey& key) const {
    return Board != nullptr ? Board->GetByte(F, key.Key) : std::uint8_t{0};
  }
  [[nodiscard]] EntityHandle EntityRef(const AIBlackboardValueKey& key) const {
    return Board != nullptr ? Board->GetEntityRef(F, key.Key) : EntityHandle{};
  }
  [[nodiscard]] FixedPoint Resolve(const AIParamFP& param) const {
    return AIParamExtensions::Resolve(F, param, Entity, Board, nullptr, Context);
  }
  // The owner's Player of the agent's AIBot; null without either.
  [[nodiscard]] const Player* Owner() const {
    const AIBot* bot = Get<AIBot>();
    return bot != nullptr ? Player::Instance(F, bot->Owner) : nullptr;
  }
  // A valid handle is not enough: one kept on the blackboard can outlive its entity, so the frame
  // is asked as well.
  [[nodiscard]] bool Exists(EntityHandle entity) const { return entity.IsValid() && F.Entities().Exists(entity); }
};

// Resolves both operands on the agent and combines them with op. Without a blackboard the result
// is 0 whatever the operands are, so even IsGreater reads as false. C++ does not fix which operand
// is resolved first, so the result must not depend on that order.
template <typename Op>
FixedPoint Binary(const Agent& agent, const AIParamFP& a, const AIParamFP& b, Op op) {
  if (agent.Board == nullptr) return FixedPoint::Zero();
  return op(agent.Resolve(a), agent.Resolve(b));
}

// Price of building the chosen card on the holder named by the blackboard. The holder must still
// exist and be free, and the bot must have a Player; otherwise the cost reads 0, not Unaffordable.
FixedPoint BuyTowerCost(const Agent& agent, const AIFunction_InputBuyTowerCost& input) {
  const AIBot* bot = agent.Get<AIBot>();
  if (bot == nullptr || agent.Owner() == nullptr) return FixedPoint::Zero();
  const EntityHandle holder = agent.EntityRef(input.TowerHolder);
  if (!agent.Exists(holder)) return FixedPoint::Zero();
  const TowerHolder* component = agent.F.Entities().TryGet<TowerHolder>(holder);
  if (component == nullptr || component->IsOccupied(agent.F)) return FixedPoint::Zero();
  // A missing index key reads as 0, which selects index 0 rather than failing.
  return AIUtils::GetBuildTowerCost(agent.F, holder, bot->Owner, agent.Byte(input.TowerSettingsIndex));
}

// Unlike BuyTowerCost, a tower that is gone or is no Tower, or an agent without AIBot, reads as
// Unaffordable, so a comparison with the player's gold fails.
FixedPoint SkillCost(const Agent& agent, const AIFunction_InputBuyUnlockableTowerSkillCost& input) {
  const EntityHandle tower = agent.EntityRef(input.TowerToBuySkill);
  if (!agent.Exists(tower) || agent.Get<AIBot>() == nullptr || !agent.F.Entities().Has<Tower>(tower)) {
    return BotInputs::Unaffordable;
  }
  return Whole(Tower::GetUnlockableSkillCost(agent.F, tower, agent.Byte(input.SkillToBuyIndex)));
}

// Gives gold divided by cost, so a higher value means easier to afford: 300 gold against a cost of
// 100 gives 3, and 50 gold gives 0.5. A cost of Unaffordable brings the ratio down to practically
// 0.
FixedPoint CostToGoldRatio(const Agent& agent, const AIFunction_InputCostToPlayerGoldRatio& input) {
  // The cost is itself a function, evaluated for the same entity and context.
  const FixedPoint cost = AIParamExtensions::ResolveFunction(agent.F, input.GoldCost, agent.Entity, agent.Context);
  // Avoids dividing by zero. The raw value is just under 32768 (one unit is 65536 raw). The test
  // comes before the owner lookup, so a zero cost gives this even for an agent without a Player.
  if (cost == FixedPoint::Zero()) return FixedPoint::FromRaw(2147483647);
  const Player* owner = agent.Owner();
  if (owner == nullptr || owner->Gold == 0) return FixedPoint::Zero();
  return Whole(owner->Gold) / cost;
}

// Average number of creeps per path tile on the bot's own map: 12 creeps on 40 tiles give 0.3. It
// is not capped, so a crowded path can exceed 1, and a map without path tiles gives 0 instead of a
// division by zero.
FixedPoint CreepDensity(const Agent& agent) {
  const AIBot* bot = agent.Get<AIBot>();
  const AIManager* map = bot != nullptr ? AIManager::Instance(agent.F, bot->Owner) : nullptr;
  if (map == nullptr || map->PathTileCount == 0) return FixedPoint::Zero();
  return Whole(map->CreepCount) / Whole(map->PathTileCount);
}

// A squad answers for its members, so Squad is tried before the entity's own Health. The same
// order holds in the attack, block and movement inputs below.
FixedPoint HealthPercentage(const Agent& agent) {
  if (const Squad* squad = agent.Get<Squad>()) return squad->GetHealthPercentage(agent.F);
  if (const Health* health = agent.Get<Health>()) return health->GetCurrentHealthPercentage();
  return FixedPoint::Zero();
}

bool RunsBehaviour(const Agent& agent) {
  const Unit* unit = agent.Get<Unit>();
  return unit != nullptr && unit->IsRunningBehavior();
}

FixedPoint IsAttackingRanged(const Agent& agent) {
  if (const Squad* squad = agent.Get<Squad>()) return Bool(squad->IsAttackingRanged(agent.F));
  // A unit held in a melee fight does not count as shooting, even while a behaviour runs.
  if (const Block* block = agent.Get<Block>(); block != nullptr && block->IsFighting()) {
    return FixedPoint::Zero();
  }
  return Bool(RunsBehaviour(agent));
}

FixedPoint IsBlocking(const Agent& agent) {
  if (const Squad* squad = agent.Get<Squad>()) return Bool(squad->IsFighting(agent.F));
  const Block* block = agent.Get<Block>();
  const AIBotUnit* unit = agent.Get<AIBotUnit>();
  // Both components are needed: Block tells whether it fights, AIBotUnit whether it is ranged.
  if (block == nullptr || unit == nullptr) return FixedPoint::Zero();
  // A ranged unit standing idle still runs its attack behaviour: only melee counts it.
  if (unit->HasRangedAttack) return Bool(block->IsFighting());
  return Bool(block->IsFighting() || RunsBehaviour(agent));
}

FixedPoint IsMovingByUser(const Agent& agent) {
  if (const Squad* squad = agent.Get<Squad>()) return Bool(squad->IsMovingToIdleByUser(agent.F));
  const Block* block = agent.Get<Block>();
  return Bool(block != nullptr && block->IsMovingToIdleByUser());
}

const CardManager* OwnerCards(const Agent& agent) {
  const AIBot* bot = agent.Get<AIBot>();
  return bot != nullptr ? CardManager::Instance(agent.F, bot->Owner) : nullptr;
}

// Share of the cooldown still to run: 0 is ready, 1 is just started or not usable. With 5 of 20
// seconds left it gives 0.25. An agent without cards also reads 1, so nothing looks ready by
// default.
FixedPoint MercenaryCooldown(const Agent& agent) {
  const CardManager* cards = OwnerCards(agent);
  if (cards == nullptr) return FixedPoint::OneValue();
  const PowerState power = cards->GetMercenaryPower(agent.F);
  // Neither an absent nor a depleted power is ready.
  if (!power.PowerSettings.IsValid() || power.Depleted) return FixedPoint::OneValue();
  // A finished cooldown can lie at or below 0, and a power without a total would divide by zero;
  // both read as ready.
  if (power.CooldownRemaining <= FixedPoint::Zero() || power.CooldownTotal <= FixedPoint::Zero()) {
    return FixedPoint::Zero();
  }
  return power.CooldownRemaining / power.CooldownTotal;
}

// The cost is reported whether or not the power is ready; readiness comes from MercenaryCooldown
// alone.
FixedPoint MercenaryCost(const Agent& agent) {
  const CardManager* cards = OwnerCards(agent);
  return cards != nullptr ? Whole(cards->GetMercenaryPower(agent.F).Cost) : FixedPoint::Zero();
}

// Scales a blackboard value to the range 0 to 1 by the function's own maximum: with a maximum of
// 200, 150 gives 0.75, 250 gives 1 and a negative value gives 0. A maximum of 0 or less gives 0
// and avoids the division.
FixedPoint NormalizeValue(const Agent& agent, const AIFunction_InputNormalizeValue& input) {
  if (input.MaxValue <= FixedPoint::Zero()) return FixedPoint::Zero();
  const FixedPoint ratio = agent.FP(input.CurrentValue) / input.MaxValue;
  return std::clamp(ratio, FixedPoint::Zero(), FixedPoint::OneValue());
}

// Price of the tower's next level. The checks run from the tower to the bot, its deck and the
// card's maximum level, and the cost is asked for only once all have passed. A missing AIBot gives
// 0, while the other failures give Unaffordable.
FixedPoint UpgradeTowerCost(const Agent& agent, const AIFunction_InputUpgradeTowerCost& input) {
  const EntityHandle tower = agent.EntityRef(input.TowerRef);
  if (!agent.Exists(tower)) return BotInputs::Unaffordable;
  const AIBot* bot = agent.Get<AIBot>();
  if (bot == nullptr) return FixedPoint::Zero();
  const Unit* unit = agent.F.Entities().TryGet<Unit>(tower);
  if (unit == nullptr || !agent.F.Entities().Has<Tower>(tower)) return BotInputs::Unaffordable;
  const int owner = bot->Owner.Index();
  // GetPlayerData is indexed by this number, so it must be a real player slot first.
  if (owner < 0 || owner >= Frame::PlayerCount) return BotInputs::Unaffordable;
  const auto& cards = agent.F.GetPlayerData(owner).Towers;
  const std::uint8_t index = agent.Byte(input.TowerSettingsIndex);
  // A card index outside the deck names no tower that could be upgraded.
  if (index >= cards.size()) return BotInputs::Unaffordable;
  const TowerSettings* settings = agent.F.Assets().Get<TowerSettings>(cards[index].Settings);
  // A tower at its maximum has no next level to price: with a maximum of 3, level 3 already reads
  // as Unaffordable.
  if (settings == nullptr || unit->UpgradeLevel >= TowerSettingsExtensions::MaxLevel(*settings)) {
    return BotInputs::Unaffordable;
  }
  return Whole(Tower::GetUpgradeCost(agent.F, tower));
}

// Gives 1 only while the match is in the selection state and this bot's own manager still waits
// for a pick. The manager is reached through the player's entity, not the agent's.
FixedPoint WaitingWaveModifierSelection(const Agent& agent) {
  const Gameplay* gameplay = Gameplay::Instance(agent.F);
  const AIBot* bot = agent.Get<AIBot>();
  if (gameplay == nullptr || gameplay->State != EGameplayState::WaveModifierSelection || bot == nullptr) {
    return FixedPoint::Zero();
  }
  const EntityHandle playerEntity = rules::FindPlayerEntity(agent.F, bot->Owner);
  if (!playerEntity.IsValid()) return FixedPoint::Zero();
  const WaveModifierManager* manager = WaveModifierManager::Instance(agent.F, playerEntity);
  return Bool(manager != nullptr && manager->WaitingSelection());
}

// Share of the current wave still to be dealt with: spawns not yet released plus living creeps,
// over the wave's spawn count. With 10 spawns, spawn index 6 and 3 creeps alive it is (4 + 3) / 10
// = 0.7. Living creeps are not matched to the wave, so leftovers count too and the result can
// exceed 1.
FixedPoint WaveBaseRemainingFraction(const Agent& agent) {
  const WaveManager* waves = WaveManager::Instance(agent.F);
  const AIBot* bot = agent.Get<AIBot>();
  // A negative index means no current wave; it must be ruled out before the list is read with it.
  if (waves == nullptr || bot == nullptr || waves->CurrentWaveIndex < 0) return FixedPoint::Zero();
  lockstep::FrameList<Wave> list;
  if (!agent.F.Heap().TryResolve(waves->Waves, list) || waves->CurrentWaveIndex >= list.Count()) {
    return FixedPoint::Zero();
  }
  const Wave wave = list.Get(waves->CurrentWaveIndex);
  lockstep::FrameList<WaveSpawn> spawns;
  // A spawn list that cannot be resolved counts as empty, which the next line turns into 0 before
  // n is used as a divisor.
  const std::int64_t n = agent.F.Heap().TryResolve(wave.Spawns, spawns) ? spawns.Count() : 0;
  if (n == 0) return FixedPoint::Zero();
  std::int64_t alive = 0;
  agent.F.Entities().ForEach<WaveCreep>([&](EntityHandle creep, WaveCreep& waveCreep) {
    // Special creeps, and those flagged as not holding up the end of the wave, are left out.
    if (waveCreep.Type != WaveCreepType::Default || waveCreep.IgnoreToEndWave) return;
    if (!EntityExtensions::IsAlive(creep, agent.F) || EntityExtensions::Owner(creep, agent.F) != bot->Owner) return;
    ++alive;
  });
  // The floor at 0 keeps a spawn index beyond the list from cancelling out living creeps.
  const std::int64_t remaining = alive + std::max<std::int64_t>(0, n - wave.CurrentSpawnIndex);
  return remaining >= 1 ? Whole(remaining) / Whole(n) : FixedPoint::Zero();
}

}  // namespace

// Tests a contiguous range of the enum, so every input variant must be declared between these two
// and no other kind may stand among them. A variant added there without a case in Execute passes
// this test but evaluates to 0.
bool BotInputs::IsInput(const AIFunction& function) {
  const auto value = static_cast<std::int32_t>(function.Variant);
  return value >= static_cast<std::int32_t>(V::InputBoolToFP) && value <= static_cast<std::int32_t>(V::InputWaveTime);
}

// Each case reads only the parameters belonging to its own variant.
FixedPoint BotInputs::Execute(Frame& frame, const AIFunction& function, EntityHandle entity, AIContext& context) {
  const Agent agent(frame, entity, context);
  const AIBot* bot = agent.Get<AIBot>();
  switch (function.Variant) {
    case V::InputBoolToFP:
      return Bool(agent.Board != nullptr && agent.Board->GetBoolean(frame, function.InputBoolToFP.Value.Key));
    case V::InputBuyTowerCost: return BuyTowerCost(agent, function.InputBuyTowerCost);
    case V::InputBuyUnlockableTowerSkillCost: return SkillCost(agent, function.InputBuyUnlockableTowerSkillCost);
    case V::InputCostToPlayerGoldRatio: return CostToGoldRatio(agent, function.InputCostToPlayerGoldRatio);
    case V::InputCreepDensity: return CreepDensity(agent);
    // Subtracts two blackboard values directly; the second form below takes parameters that are
    // resolved first. Both keep the sign, so 3 and 5 give -2.
    case V::InputDifferenceBetweenValues:
      return agent.FP(function.InputDifferenceBetweenValues.Value1) -
             agent.FP(function.InputDifferenceBetweenValues.Value2);
    case V::InputDifferenceBetweenValues2:
      return Binary(agent, function.InputDifferenceBetweenValues2.Value1, function.InputDifferenceBetweenValues2.Value2,
                    [](FixedPoint a, FixedPoint b) { return a - b; });
    case V::InputEmotesSentReceivedDifference:
      // Widened before subtracting and signed: 2 sent and 5 received give -3.
      return bot != nullptr ? Whole(std::int64_t{bot->EmotesSent} - bot->EmotesReceived) : FixedPoint::Zero();
    case V::InputGameplayStateIsMatch: {
      const Gameplay* gameplay = Gameplay::Instance(frame);
      return Bool(gameplay != nullptr && gameplay->State == EGameplayState::Match);
    }
    case V::InputHealthPercentage: return HealthPercentage(agent);
    case V::InputIsAttackingRanged: return IsAttackingRanged(agent);
    case V::InputIsBlocking: return IsBlocking(agent);
    case V::InputIsGreater:
      return Binary(agent, function.InputIsGreater.Value1, function.InputIsGreater.Value2,
                    [](FixedPoint a, FixedPoint b) { return Bool(a > b); });
    case V::InputIsHero: {
      const Unit* unit = agent.Get<Unit>();
      return Bool(unit != nullptr && unit->IsHero());
    }
    // Not the plain opposite of InputUnitIsRanged: without AIBotUnit both give 0.
    case V::InputIsMelee: {
      const AIBotUnit* unit = agent.Get<AIBotUnit>();
      return Bool(unit != nullptr && !unit->HasRangedAttack);
    }
    case V::InputIsMovingByUser: return IsMovingByUser(agent);
    case V::InputLastEmoteReceivedTime: {
      if (bot == nullptr) return FixedPoint::Zero();
      const FixedPoint normalization = function.InputLastEmoteReceivedTime.NormalizationValue;
      // The quotient is not capped: a time of 90 with a normalization of 60 gives 1.5. A
      // normalization of 0 or less leaves the time unscaled.
      return normalization > FixedPoint::Zero() ? bot->LastEmoteReceivedTime / normalization
                                                : bot->LastEmoteReceivedTime;
    }
    case V::InputMercenaryPowerCooldown: return MercenaryCooldown(agent);
    case V::InputMercenaryPowerCost: return MercenaryCost(agent);
    case V::InputMultiplyValues:
      return Binary(agent, function.InputMultiplyValues.Value1, function.InputMultiplyValues.Value2,
                    [](FixedPoint a, FixedPoint b) { return a * b; });
    case V::InputNormalizeValue: return NormalizeValue(agent, function.InputNormalizeValue);
    case V::InputPowerTargetAbsoluteValue:
      return agent.FP(function.InputPowerTargetAbsoluteValue.PowerTargetAbsoluteValue);
    case V::InputSumValues:
      return Binary(agent, function.InputSumValues.Value1, function.InputSumValues.Value2,
                    [](FixedPoint a, FixedPoint b) { return a + b; });
    case V::InputTowerHolderCount: return Whole(agent.Byte(function.InputTowerHolderCount.TowerHolderCount));
    case V::InputUnitBlock: {
      const AIBotUnit* unit = agent.Get<AIBotUnit>();
      // The fallback here is 1, not 0, so an agent without AIBotUnit reads as having a block of 1.
      return unit != nullptr ? unit->Block : FixedPoint::OneValue();
    }
    case V::InputUnitIsRanged: {
      const AIBotUnit* unit = agent.Get<AIBotUnit>();
      return Bool(unit != nullptr && unit->HasRangedAttack);
    }
    case V::InputUpgradeTowerCost: return UpgradeTowerCost(agent, function.InputUpgradeTowerCost);
    case V::InputUtility: return agent.FP(function.InputUtility.Utility);
    case V::InputWaitingWaveModifierSelection: return WaitingWaveModifierSelection(agent);
    case V::InputWaveBaseRemainingFraction: return WaveBaseRemainingFraction(agent);
    case V::InputWaveNumber: {
      const WaveManager* waves = WaveManager::Instance(frame);
      return waves != nullptr ? Whole(waves->CurrentWave()) : FixedPoint::Zero();
    }
    case V::InputWaveTime: {
      const WaveManager* waves = WaveManager::Instance(frame);
      return waves != nullptr ? waves->CurrentWaveTime : FixedPoint::Zero();
    }
    default:
      return FixedPoint::Zero();
  }
}

}  // namespace sim

/*
 * Picks some of a player's tower holders and either blocks them until they are bought or buffs
 * them through target effects. Initialize collects the player's holders and, for Disable, acts at
 * once; for Buff, Run acts instead. Both paths go through ForEachChosenHolder, whose drawn indices
 * live in the Gameplay singleton and are shared between behaviours. OnReset ends a buff round and
 * drops the draw, OnHolderBought lifts one block, and Deinitialize releases the lists.
 */
#include <algorithm>
#include <cstdint>

#include "simulation/combat/Modifiers.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/MathUtils.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::PlayerIndex;

constexpr std::int32_t ListCapacity = 8;

// Visits the chosen holders, in the order of the shared index list: drawn by the first behaviour
// that runs, reused by every other. Only distinct holders are drawn, at most as many as this
// behaviour has; a behaviour without holders draws nothing, and an index past its own holders is
// skipped. Read from the frame's lists as it goes, so a warm tick allocates nothing.
template <typename Visit>
void ForEachChosenHolder(Frame& frame, const WaveModifierBehavior_ModifyHolder& behavior, Visit&& visit) {
  Gameplay* gameplay = Gameplay::Instance(frame);
  lockstep::FrameList<EntityHandle> holders;
  if (gameplay == nullptr || !frame.Heap().TryResolve(behavior.HoldersInStage, holders)) return;
  const std::int32_t available = holders.Count();
  lockstep::FrameList<std::int32_t> indices;
  if (!frame.Heap().TryResolve(gameplay->AffectedHolders, indices)) {
    // Leaving before the allocation keeps the draw open, so a later behaviour that does have
    // holders can still make it.
    if (available == 0) return;
    gameplay->AffectedHolders = frame.Heap().AllocateList<std::int32_t>(ListCapacity);
    indices = frame.Heap().ResolveList(gameplay->AffectedHolders);
    // Capping the picks at the holders available lets the redraw loop end, since an unused index
    // remains for each pick: an amount of 5 with 3 holders gives 3 picks. An amount of 0 or less
    // stores an empty list, which still counts as drawn, so no holder is visited until the list is
    // freed.
    const std::int32_t picks = std::clamp(behavior.HoldersAmount, 0, available);
    for (std::int32_t i = 0; i < picks; ++i) {
      std::int32_t index = 0;
      do {
        index = MathUtils::GetRandomNumber(frame, 0, available - 1);
      } while (indices.Contains(index));
      indices.Add(index);
    }
  }
  for (std::int32_t i = 0; i < indices.Count(); ++i) {
    const std::int32_t index = indices[i];
    // The indices may come from a behaviour with more holders: index 5, drawn from 8, means
    // nothing to one that has 4.
    if (index >= 0 && index < available) visit(holders[index]);
  }
}

}  // namespace

void RecordMethods<WaveModifierBehavior_ModifyHolder>::Initialize(Frame& frame, EntityHandle entity, PlayerIndex player) {
  WaveModifierBehavior_ModifyHolder& self = Self();
  self.Player = EntityExtensions::Owner(entity, frame);
  // A wave modifier's entity has no Owner: the behaviour works for the modifier's player.
  if (!self.Player.IsValid()) self.Player = player;
  self.Source = entity;
  self.HoldersInStage = frame.Heap().AllocateList<EntityHandle>(ListCapacity);
  auto holders = frame.Heap().ResolveList(self.HoldersInStage);
  const PlayerIndex owner = self.Player;
  // The order of this list gives the shared indices their meaning. It is filled once, so holders
  // created later are not part of it.
  frame.Entities().ForEach<TowerHolder>([&](EntityHandle holder, TowerHolder&) {
    if (EntityExtensions::Owner(holder, frame) == owner) holders.Add(holder);
  });
  // Disabling happens here, so the amount, cost and effects must be in place before Initialize; a
  // later Configure changes the fields but blocks no further holder.
  if (self.ModificationType == EModifyHolderType::Disable) RunDisableHolders(frame);
}

void RecordMethods<WaveModifierBehavior_ModifyHolder>::Configure(Frame& frame, EntityHandle entity,
                                                                 const IConfiguration& configuration, std::int32_t level) {
  WaveModifierBehavior_ModifyHolder& self = Self();
  FixedPoint amount;
  if (configuration.TryGetValue("amount", level, amount)) self.HoldersAmount = amount.AsInt();
  std::uint16_t cost = 0;
  if (configuration.TryGetValue("cost", level, cost)) self.BuyHolderCost = cost;
  TargetEffectUtils::ConfigureList(frame, self.TargetEffects, configuration, level);
  self.Source = entity;
}

void RecordMethods<WaveModifierBehavior_ModifyHolder>::Run(Frame& frame) {
  if (Self().ModificationType == EModifyHolderType::Buff) RunBuffHolders(frame);
}

void RecordMethods<WaveModifierBehavior_ModifyHolder>::RunDisableHolders(Frame& frame) {
  const WaveModifierBehavior_ModifyHolder& self = Self();
  auto& store = frame.Entities();
  ForEachChosenHolder(frame, self, [&](const EntityHandle holder) {
    ::sim::Unit* unit = store.TryGet<::sim::Unit>(holder);
    TowerHolder* towerHolder = store.TryGet<TowerHolder>(holder);
    // Nothing is written to a holder that lacks either component, so none is left half blocked.
    if (unit == nullptr || towerHolder == nullptr) return;
    unit->UnitType = EUnitType::UnlockableHolder;
    towerHolder->IsBlocked = true;
    towerHolder->UnblockCost = static_cast<std::uint16_t>(self.BuyHolderCost);
    TargetEffectUtils::ApplyEffects(frame, self.TargetEffects, self.Player, self.Source,
                                    WaveModifierBehaviorCombat::OnEntity(holder, EAttachPoint::Target),
                                    EDamageRangeType::None, FixedPoint::Zero(), ERangeType::FiniteRange);
  });
}

void RecordMethods<WaveModifierBehavior_ModifyHolder>::RunBuffHolders(Frame& frame) {
  const WaveModifierBehavior_ModifyHolder& self = Self();
  ForEachChosenHolder(frame, self, [&](const EntityHandle holder) {
    TargetEffectUtils::ApplyEffects(frame, self.TargetEffects, self.Player, self.Source,
                                    WaveModifierBehaviorCombat::OnEntity(holder, EAttachPoint::Target),
                                    EDamageRangeType::None, FixedPoint::Zero(), ERangeType::FiniteRange);
  });
}

void RecordMethods<WaveModifierBehavior_ModifyHolder>::OnHolderBought(Frame& frame, EntityHandle holder) {
  if (Self().ModificationType != EModifyHolderType::Disable) return;
  TowerHolder* towerHolder = frame.Entities().TryGet<TowerHolder>(holder);
  if (towerHolder == nullptr) return;
  towerHolder->IsBlocked = false;
  towerHolder->UnblockCost = 0;
  // Source is the key the effects were applied under, so it has to be the same entity at blocking
  // and at buying.
  ModifierUtils::RemoveModifierByOwner(frame, holder, Self().Source);
}

void RecordMethods<WaveModifierBehavior_ModifyHolder>::OnReset(Frame& frame) {
  WaveModifierBehavior_ModifyHolder& self = Self();
  if (self.ModificationType != EModifyHolderType::Buff) return;
  // Several behaviours can reset in one round: the first frees the shared list, and the zero
  // handle tells the others that it is gone. The next visit then draws afresh.
  if (Gameplay* gameplay = Gameplay::Instance(frame); gameplay != nullptr && gameplay->AffectedHolders.Handle != 0) {
    lockstep::FrameList<std::int32_t> indices;
    if (frame.Heap().TryResolve(gameplay->AffectedHolders, indices)) indices.Clear();
    frame.Heap().Free(gameplay->AffectedHolders);
    gameplay->AffectedHolders.Handle = 0;
  }
  lockstep::FrameList<EntityHandle> holders;
  if (!frame.Heap().TryResolve(self.HoldersInStage, holders)) return;
  // Every collected holder is cleaned, not just the chosen ones, because the indices that named
  // those have already been freed.
  for (std::int32_t i = 0; i < holders.Count(); ++i) {
    ModifierUtils::RemoveModifierByOwner(frame, holders[i], self.Source);
  }
}

void RecordMethods<WaveModifierBehavior_ModifyHolder>::Deinitialize(Frame& frame) {
  if (Gameplay* gameplay = Gameplay::Instance(frame); gameplay != nullptr && gameplay->AffectedHolders.Handle != 0) {
    frame.Heap().Free(gameplay->AffectedHolders);
    // The zero handle lets a second call skip the Free and marks the shared draw as not made.
    gameplay->AffectedHolders.Handle = 0;
  }
  if (Self().HoldersInStage.Handle != 0) {
    frame.Heap().Free(Self().HoldersInStage);
    Self().HoldersInStage.Handle = 0;
  }
}

}  // namespace sim

// Perks: their entities, their creation from a player's deck and the spell-unit bonus of power
// perks.

#include <cstdint>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/GatheredEntities.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/rules/BehaviourOwner.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/GeneratedPrototypes.h"
#include "simulation/definitions/PrototypeChecks.h"
#include "simulation/units/ConfigurationSettings.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;
using lockstep::FrameList;
using lockstep::PlayerIndex;

EntityHandle RecordMethods<Perk>::Create(Frame& frame, const PerkSettings& settings, PlayerIndex player) {
  return CreateBehaviourOwner<Perk>(frame, settings, player, AssetRefPerkSettings{settings.Id});
}

void RecordMethods<Perk>::Configure(Frame& frame, EntityHandle entity) {
  const ConfigurationValue* tree = GetConfigurationValue(frame, frame.Assets(), entity);
  // Without a configuration tree the behaviour keeps the values already stored in it.
  if (tree != nullptr) Self().Behavior.Configure(frame, entity, *tree, 0);
}

void RecordMethods<Perk>::Run(Frame& frame, EntityHandle entity, std::int32_t order) {
  Perk& self = Self();
  // The player comes from the perk itself and not from the caller, so a run works for the perk's
  // own side whichever manager triggered it.
  self.Behavior.Run(frame, entity, self.Player, 1, order);
}

void RecordMethods<Perk>::Reset(Frame& frame) { Self().Behavior.OnReset(frame); }

void RecordMethods<Perk>::OnUnitSpawn(Frame& frame, EntityHandle entity, EntityHandle unit) {
  Self().Behavior.OnUnitSpawn(frame, entity, unit);
}

void RecordMethods<Perk>::OnUnitDeath(Frame& frame, EntityHandle entity, EntityHandle deadUnit, EntityHandle killer) {
  Perk& self = Self();
  self.Behavior.OnUnitDeath(frame, entity, deadUnit, killer, self.Player, 1);
}

void RecordMethods<Perk>::Deinitialize(Frame& frame, EntityHandle entity) {
  Perk& self = Self();
  self.Behavior.Deinitialize(frame, entity, self.Player);
}

// Carries the stat part of a power perk over to a single unit by walking three levels: the buff's
// target effects, the modifiers among them, and the stat behaviours of each modifier. It neither
// checks who created the unit nor records which units it has served, so the caller must choose the
// units and decide how often each is passed in.
void RecordMethods<Perk>::ApplySpellUnitBonus(Frame& frame, EntityHandle unit) const {
  const Perk& self = Self();
  const PerkSettings* settings = self.Settings.IsValid() ? frame.Assets().Get<PerkSettings>(self.Settings) : nullptr;
  if (settings == nullptr || settings->PerkCategory != EPerkCategory::Power) return;
  const WaveModifierBehavior_Buff* buff = self.Behavior.TryBuff();
  if (buff == nullptr || buff->TargetingParams.RangeType != ERangeType::Spell) return;
  auto& heap = frame.Heap();
  FrameList<TargetEffect> effects;
  if (!heap.TryResolve(buff->TargetEffects, effects)) return;
  for (std::int32_t i = 0; i < effects.Count(); ++i) {
    const TargetEffect effect = effects.Get(i);
    const TargetEffect_Modifier* modifier = effect.TryModifier();
    FrameList<BuffBehavior> behaviors;
    // Other kinds of effect are skipped rather than ending the search, so a modifier further down
    // the list still counts.
    if (modifier == nullptr || !heap.TryResolve(modifier->Behaviors, behaviors)) continue;
    for (std::int32_t j = 0; j < behaviors.Count(); ++j) {
      const BuffBehavior behavior = behaviors.Get(j);
      const BuffBehavior_Stats* stats = behavior.TryStats();
      // A modifier holding a Damage, a Range and some third stat behaviour therefore leads to two
      // additions.
      if (stats == nullptr || (stats->StatType != EStatType::Damage && stats->StatType != EStatType::Range)) continue;
      if (UnitStats* unitStats = frame.Entities().TryGet<UnitStats>(unit)) {
        unitStats->AddModifier(frame, stats->StatType, unit, stats->AbsoluteValue, stats->PercentValue);
      }
    }
  }
}

void RecordMethods<PerksManager>::Initialize(Frame& frame, PlayerIndex player) {
  const int index = player.Index();
  // Guards the data lookup below: a player whose index lies outside 0 to PlayerCount - 1 gets no
  // perks.
  if (index < 0 || index >= Frame::PlayerCount) return;
  // A copy: creating perks may touch the player data through the behaviours.
  const RuntimePlayer data = frame.GetPlayerData(index);
  const auto& assets = frame.Assets();
  const auto createAll = [&](const std::vector<Perk_Prototype>& perks) {
    // Duplicates are not filtered: if two cards list the same perk settings, two perk entities are
    // created and both run.
    for (const Perk_Prototype& perk : perks) CreatePerk(frame, perk.Settings, player);
  };
  if (data.Hero.Settings.IsValid()) {
    if (const auto* hero = assets.Get<UnitSettings>(data.Hero.Settings)) createAll(hero->Perks.Values());
  }
  for (const TowerCardInfo& card : data.Towers) {
    if (!card.Settings.IsValid()) continue;
    // A card whose settings cannot be found is passed over, and the cards after it still bring
    // their perks.
    if (const auto* tower = assets.Get<TowerSettings>(card.Settings)) createAll(tower->Perks.Values());
  }
  for (const PowerCardInfo& card : data.Powers) {
    if (!card.Settings.IsValid()) continue;
    if (const auto* power = assets.Get<PowerSettings>(card.Settings)) createAll(power->Perks);
  }
}

void RecordMethods<PerksManager>::CreatePerk(Frame& frame, AssetRefPerkSettings settings, PlayerIndex player) {
  if (!settings.IsValid()) return;
  if (const auto* asset = frame.Assets().Get<PerkSettings>(settings)) Perk::Create(frame, *asset, player);
}

// Ignores which manager entity is passed and runs the perks of all players, so the number of calls
// matters: two managers calling with 3 perks in the match make six runs, two for each perk.
void RecordMethods<PerksManager>::OnApplyEffect(Frame& frame, EntityHandle) {
  for (const EntityHandle entity : EntitiesWith<Perk>(frame.Entities())) {
    // The component is looked up again for each entity because an earlier perk's run may have
    // removed it. Each perk gets order 0, whatever its place in the loop.
    if (Perk* perk = frame.Entities().TryGet<Perk>(entity)) perk->Run(frame, entity, 0);
  }
}

// Resets the perks of all players on each call, just as applying does, so a perk's reset must
// tolerate being repeated when several managers call.
void RecordMethods<PerksManager>::OnResetEffects(Frame& frame, EntityHandle) {
  for (const EntityHandle entity : EntitiesWith<Perk>(frame.Entities())) {
    if (Perk* perk = frame.Entities().TryGet<Perk>(entity)) perk->Reset(frame);
  }
}

}  // namespace sim

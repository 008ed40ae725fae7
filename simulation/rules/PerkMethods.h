#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class PerkSettings;

struct AssetRefPerkSettings;
struct Perk;
struct PerksManager;

// A lasting bonus a card brings into the match, on an entity of its own. Its behaviour runs at
// level 1 and is configured at level 0.
template <>
struct RecordMethods<Perk> : RecordSelf<Perk> {
  // A new perk entity of the player: Owner, Perk, a transform at (0, 1, 0) for player 1 and
  // (0, -1, 0) otherwise, a Configuration naming the asset's; the stored behaviour is configured
  // from the entity's tree, then initialised in place.
  static lockstep::EntityHandle Create(Frame& frame, const PerkSettings& settings, lockstep::PlayerIndex player);

  // With the entity's configuration tree, the behaviour is configured at level 0.
  void Configure(Frame& frame, lockstep::EntityHandle entity);
  void Run(Frame& frame, lockstep::EntityHandle entity, std::int32_t order);
  void Reset(Frame& frame);
  void OnUnitSpawn(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle unit);
  void OnUnitDeath(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle deadUnit,
                   lockstep::EntityHandle killer);
  void Deinitialize(Frame& frame, lockstep::EntityHandle entity);
  // The Damage and Range stat buffs of a Power perk whose buff targets spells, added to a unit the
  // perk's player's power created; nothing for any other perk.
  void ApplySpellUnitBonus(Frame& frame, lockstep::EntityHandle unit) const;
};

// A player's perks: created from the deck at set-up; every manager runs and resets every perk of
// the match.
template <>
struct RecordMethods<PerksManager> : RecordSelf<PerksManager> {
  // The perks of the hero, then of each tower card and each power card in deck order.
  void Initialize(Frame& frame, lockstep::PlayerIndex player);
  // Nothing for an empty reference or one that names no perk settings.
  static void CreatePerk(Frame& frame, AssetRefPerkSettings settings, lockstep::PlayerIndex player);
  static void OnApplyEffect(Frame& frame, lockstep::EntityHandle entity);
  static void OnResetEffects(Frame& frame, lockstep::EntityHandle entity);
  void Deinitialize(Frame&) {}
};

}  // namespace sim

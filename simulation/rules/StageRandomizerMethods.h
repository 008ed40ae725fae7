#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class StageRandomizerSettings;

struct StageRandomizer;
struct StageRandomizerManager;

// A match-long modifier a player is given at set-up, on an entity of its own. Its behaviour is
// configured at level 0 and runs at level 1.
template <>
struct RecordMethods<StageRandomizer> : RecordSelf<StageRandomizer> {
  // A new randomizer entity of the player: Owner, StageRandomizer, a transform at (0, 1, 0) for
  // player 1 and (0, -1, 0) otherwise, a Configuration naming the asset's; the stored behaviour is
  // configured from the entity's tree first and initialised in place after, so Initialize's values
  // win over configured ones.
  static lockstep::EntityHandle Create(Frame& frame, const StageRandomizerSettings& settings, lockstep::PlayerIndex player);

  // With the entity's configuration tree, the behaviour is configured at level 0.
  void Configure(Frame& frame, lockstep::EntityHandle entity);
  void Run(Frame& frame, lockstep::EntityHandle entity, std::int32_t order);
  void Reset(Frame& frame);
  void OnUnitSpawn(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle unit);
  void OnUnitDeath(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle deadUnit,
                   lockstep::EntityHandle killer);
  void OnHolderBought(Frame& frame, lockstep::EntityHandle holder, lockstep::PlayerIndex holderPlayer);
  void OnTowerBought(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle tower,
                     lockstep::PlayerIndex towerPlayer);
  void Deinitialize(Frame& frame, lockstep::EntityHandle entity);
};

// A player's pair of stage randomizers, one positive and one negative.
template <>
struct RecordMethods<StageRandomizerManager> : RecordSelf<StageRandomizerManager> {
  // Creates the positive, then the negative randomizer of the player on `entity`: the configured
  // pair when both are set, else the simulation's own pair. A randomizer that is not found is not
  // created.
  void Initialize(Frame& frame, lockstep::EntityHandle entity);
  void Deinitialize(Frame&) {}

  // The forced randomizer of the gameplay settings, else the match configuration's; null for an
  // empty id or one that names no randomizer.
  [[nodiscard]] static const StageRandomizerSettings* GetPositiveStageRandomizer(Frame& frame);
  [[nodiscard]] static const StageRandomizerSettings* GetNegativeStageRandomizer(Frame& frame);
  // The pair already drawn by a manager of the frame when one holds both; otherwise a shuffle of
  // the catalogue (one draw per entry) and its first Negative randomizer not of category Tower and
  // first Positive one, recorded in this manager. Null for one that is not found.
  void GetRandomizerForEditor(Frame& frame, const StageRandomizerSettings*& positive,
                              const StageRandomizerSettings*& negative);

  // Run, respectively reset, every randomizer of the frame.
  static void OnApplyEffect(Frame& frame, lockstep::EntityHandle entity);
  static void OnResetEffects(Frame& frame, lockstep::EntityHandle entity);
};

}  // namespace sim

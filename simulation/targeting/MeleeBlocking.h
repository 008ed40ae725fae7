#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

class Frame;
struct Movement;

// The parts of melee blocking that search for creeps and walk: the per-tick state machine and the
// block movement the movement system runs. The pairing itself is the Block's own (BlockMethods.h).
namespace MeleeBlocking {

// Per tick: checks the partner again (gone, dead, disabled, ignoring blocking, or without a Block
// any more ends the pair), promotes a secondary blocker whose creep lost its primary one, and lets
// a free blocker search. Nothing for a walking creep beyond the checks. A blocker that cannot walk
// to a creep (its parent holds it in place, Parent::HoldsChild, or it has no Movement or no base
// speed) gives up the one it walks to, and that creep walks on.
void Update(Frame& frame, lockstep::EntityHandle entity);
// Searches around the blocker's post, on alternate ticks by entity index, for an enemy on a path
// tile that it can claim; a blocker that cannot walk to a creep does not search.
void FindTarget(Frame& frame, lockstep::EntityHandle entity);
// One movement step for a walking blocker; a claimed creep idles while it waits.
void Move(Frame& frame, lockstep::EntityHandle entity, Movement& movement);

}  // namespace MeleeBlocking

// Runs every Block's state machine.
class BlockSystem : public ListedSystem {
 public:
  BlockSystem() : ListedSystem("BlockSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
};

// Spawn completion enables a Block; death and the path exit disable it, so its partner lets go.
class BlockSystemSignalsOnly : public ListedSystem,
                               public ISignalOnSpawn,
                               public ISignalOnDeath,
                               public ISignalOnPathCompleted {
 public:
  BlockSystemSignalsOnly() : ListedSystem("BlockSystemSignalsOnly", lockstep::SystemKind::SignalOnly) {}
  void OnSpawn(Frame& frame, EntityHandle entity) override;
  void OnDeath(Frame& frame, EntityHandle entity, EntityHandle killer) override;
  void OnPathCompleted(Frame& frame, EntityHandle entity) override;
};

}  // namespace sim

#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;
class IConfiguration;

// The two buff kinds that change what a unit is or where it is. Polymorph replaces a unit with
// one of another kind, or a tower with a temporary one (and, when it reverts, prepares the new
// unit's or tower's own way back); it reads the rules' Tower and TowerBarrack fields and asks the
// rules for the temporary tower (CreateTower). Teleport takes a unit out of play for the modifier's
// life and puts it back further along its path, on the opponent's side or at the applying unit.
// Both act on Buff.Target; each operation works on the caller's copy of the behaviour.
namespace Transforms {

void StartPolymorph(Frame& frame, BuffBehavior_Polymorph& self, Buff& buff);
void ConfigurePolymorph(BuffBehavior_Polymorph& self, const IConfiguration& configuration, std::int32_t level);
void UpdatePolymorph(Frame& frame, BuffBehavior_Polymorph& self, Buff& buff);
// The end of the modifier: after a tower swap, the released barrack, EventOnChangeTower and, at
// the end of the swap back, the first tower in play again.
void EndPolymorph(Frame& frame, BuffBehavior_Polymorph& self, Buff& buff);
// One stun more (true) or less (false) on every live soldier of the barrack, through the unit's
// life (SetUnitStunned); nothing without a TowerBarrack.
void StunSoldiers(Frame& frame, lockstep::EntityHandle barrack, bool stun);

void StartTeleport(Frame& frame, BuffBehavior_Teleport& self, Buff& buff);
void ConfigureTeleport(BuffBehavior_Teleport& self, const IConfiguration& configuration, std::int32_t level);
void UpdateTeleport(Frame& frame, BuffBehavior_Teleport& self);
// The end of the modifier, and its removal by a dispel: the unit comes back (once, whichever
// comes first), then the travel damage.
void EndTeleport(Frame& frame, BuffBehavior_Teleport& self, Buff& buff);

}  // namespace Transforms

}  // namespace sim

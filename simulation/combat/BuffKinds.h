#pragma once

#include <cstdint>
#include <utility>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;
class IConfiguration;

// The operations of the BuffBehavior union, dispatched on its tag. Each acts on the modifier's
// target (Buff.Target) and writes its working fields into the behaviour it is given; the caller
// writes the behaviour back into the Buff's list. A tag outside the family, or a kind that does not
// answer an operation, does nothing. Polymorph and Teleport act through Transforms.
namespace BuffKinds {

void Initialize(Frame& frame, BuffBehavior& behaviour, lockstep::EntityHandle modifier, Buff& buff);
// Per-level values; a Stats type outside the thirteen logs "Method not implemented".
void Configure(Frame& frame, BuffBehavior& behaviour, const IConfiguration& configuration, std::int32_t level);
void Update(Frame& frame, BuffBehavior& behaviour, lockstep::EntityHandle modifier, Buff& buff);
void Refresh(Frame& frame, BuffBehavior& behaviour, lockstep::EntityHandle modifier, Buff& buff);
// The removal action: undoes the kind's change while the modifier keeps running.
void Remove(Frame& frame, BuffBehavior& behaviour, lockstep::EntityHandle modifier, Buff& buff);
// The end action, then the kind's own lists are freed.
void Deinitialize(Frame& frame, BuffBehavior& behaviour, lockstep::EntityHandle modifier, Buff& buff, bool isDying);
// (remaining, total) seconds for Duration, HealthOverTime and Polymorph; (0, 0) for the others.
[[nodiscard]] std::pair<lockstep::FixedPoint, lockstep::FixedPoint> GetDuration(const BuffBehavior& behaviour);
void OnPendingDamageAdded(Frame& frame, const BuffBehavior& behaviour, const HealthData& healthData);
// A copy owning its own lists.
[[nodiscard]] BuffBehavior Duplicate(Frame& frame, const BuffBehavior& behaviour);
// Frees the kind's own lists (no end action), as when an effect's list is freed.
void FreeLists(Frame& frame, BuffBehavior& behaviour);

// The tick time of a health-over-time: its own when above 0, else ModifiersTickTime (0.2 s).
[[nodiscard]] lockstep::FixedPoint TickTime(const BuffBehavior_HealthOverTime& behaviour);

}  // namespace BuffKinds

}  // namespace sim

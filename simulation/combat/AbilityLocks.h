#pragma once

#include <cstdint>

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

class Frame;

// Abilities that run once at a time on the map lock their bit per unit settings asset while they
// perform. Every lock restarts a 120-tick countdown after which all locks clear, so a lock that
// its ability never released (its unit died) does not stay forever.
namespace AbilityLocks {

inline constexpr std::uint8_t LockTicks = 120;

[[nodiscard]] AbilityLockManager* Instance(Frame& frame);
// The mask is 1 << (abilityIndex mod 32) kept to 16 bits: ids 16 to 31 lock nothing.
[[nodiscard]] std::uint16_t Mask(std::int32_t abilityIndex);
void Lock(Frame& frame, AbilityLockManager& manager, lockstep::AssetId asset, std::int32_t abilityIndex);
void Unlock(Frame& frame, AbilityLockManager& manager, lockstep::AssetId asset, std::int32_t abilityIndex);
[[nodiscard]] bool IsLocked(Frame& frame, AbilityLockManager& manager, lockstep::AssetId asset,
                            std::int32_t abilityIndex);
void UnlockAll(Frame& frame, AbilityLockManager& manager);
// One tick of the countdown; all locks clear on the tick it reaches 0.
void Update(Frame& frame, AbilityLockManager& manager);

}  // namespace AbilityLocks

// The pseudo-random-distribution chance sampler: the n-th roll after a success succeeds with
// probability min(1, C * n), which keeps the long-run success rate at the configured probability.
namespace ChanceSampler {

// C for a probability in [0, 1]: the percentage (rounded) 0 gives 0, 100 gives 1, 1 to 99 the
// table's constant; any other percentage logs "probability outside valid range" and leaves C.
void Configure(DotaSampler& sampler, lockstep::FixedPoint probability);
void Initialize(DotaSampler& sampler);
// One roll from the frame's generator.
bool Sample(Frame& frame, DotaSampler& sampler);

}  // namespace ChanceSampler

class AbilityLockManagerSystem : public ListedSystem,
                                 public ISignalOnComponentAdded<AbilityLockManager>,
                                 public ISignalOnComponentRemoved<AbilityLockManager> {
 public:
  AbilityLockManagerSystem() : ListedSystem("AbilityLockManagerSystem", lockstep::SystemKind::PerTick) {}
  void OnInit(Frame& frame) override;
  void Update(Frame& frame) override;
  void OnAdded(Frame& frame, EntityHandle entity, AbilityLockManager* component) override;
  void OnRemoved(Frame& frame, EntityHandle entity, AbilityLockManager* component) override;
};

}  // namespace sim

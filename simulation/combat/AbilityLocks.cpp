/*
 * Keeps a 16-bit lock mask per asset in a heap dictionary owned by a singleton component, and
 * separately runs a chance sampler whose odds grow with each failed roll. The system creates the
 * component, allocates its dictionary when the component is added, frees it on removal, and each
 * tick advances the countdown that clears leftover locks. A sampler needs its constant configured
 * and its failure count initialised before the first roll.
 */
#include "simulation/combat/AbilityLocks.h"

#include <array>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/core/MathUtils.h"

namespace sim {

using lockstep::FixedPoint;

namespace {

// The sampler's constant for 1 to 99 percent, as raw fixed point: the standard constants to six
// decimals, computed once offline (67 % and up are (2p - 100) / p) and converted as the authoring
// tools convert single-precision values (truncated).
constexpr std::array<std::int32_t, 99> SamplerConstants = {
    10, 40, 90, 160, 249, 356, 482, 625, 787, 966, 1162, 1375, 1604, 1850, 2111, 2388, 2681, 2989, 3312,
    3650, 4003, 4369, 4750, 5145, 5553, 5975, 6411, 6859, 7321, 7795, 8282, 8781, 9293, 9817, 10353, 10900,
    11462, 12034, 12614, 13208, 13822, 14441, 15066, 15698, 16338, 17030, 17724, 18416, 19107, 19798, 20491,
    21187, 21896, 22765, 23619, 24459, 25286, 26101, 26905, 27698, 28482, 29256, 30022, 30780, 31531, 32275,
    33257, 34695, 36092, 37449, 38767, 40049, 41296, 42509, 43690, 44840, 45960, 47051, 48115, 49152, 50163,
    51150, 52112, 53052, 53970, 54867, 55743, 56599, 57436, 58254, 59054, 59837, 60603, 61352, 62086, 62805,
    63509, 64198, 64874};

// Resolves the dictionary anew on each call. When found comes back false the view is only a
// default one, so callers test found before they touch it.
lockstep::FrameDictionary<lockstep::AssetId, std::uint16_t> Locks(Frame& frame, AbilityLockManager& manager,
                                                                  bool& found) {
  lockstep::FrameDictionary<lockstep::AssetId, std::uint16_t> view;
  found = frame.Heap().TryResolve(manager.AbilityLockByAsset, view);
  return view;
}

}  // namespace

AbilityLockManager* AbilityLocks::Instance(Frame& frame) { return frame.Entities().TryGetSingleton<AbilityLockManager>(); }

std::uint16_t AbilityLocks::Mask(std::int32_t abilityIndex) {
  // Index 3 gives 8, and index 33 wraps to bit 1 and gives 2. Index -1 becomes 31, which the
  // 16-bit cut turns into 0; the wrap also keeps the shift within its defined range.
  return static_cast<std::uint16_t>((std::uint32_t{1} << (static_cast<std::uint32_t>(abilityIndex) & 31u)) & 0xFFFFu);
}

void AbilityLocks::Lock(Frame& frame, AbilityLockManager& manager, lockstep::AssetId asset, std::int32_t abilityIndex) {
  // The countdown is shared by all assets, so a new lock on one also prolongs the locks of the
  // others. It restarts before the dictionary is resolved, even if the mask turns out to be 0.
  manager.TicksSinceLastUpdate = LockTicks;
  bool found = false;
  auto locks = Locks(frame, manager, found);
  if (!found) return;
  std::uint16_t entry = 0;
  static_cast<void>(locks.TryGet(asset, entry));
  locks.Set(asset, static_cast<std::uint16_t>(entry | Mask(abilityIndex)));
}

void AbilityLocks::Unlock(Frame& frame, AbilityLockManager& manager, lockstep::AssetId asset, std::int32_t abilityIndex) {
  bool found = false;
  auto locks = Locks(frame, manager, found);
  std::uint16_t entry = 0;
  if (!found || !locks.TryGet(asset, entry)) return;
  // Clears one bit and keeps the rest: 10 without index 1 leaves 8. The countdown runs on, even if
  // this was the last lock.
  locks.Set(asset, static_cast<std::uint16_t>(entry & ~Mask(abilityIndex)));
}

bool AbilityLocks::IsLocked(Frame& frame, AbilityLockManager& manager, lockstep::AssetId asset,
                            std::int32_t abilityIndex) {
  bool found = false;
  auto locks = Locks(frame, manager, found);
  std::uint16_t entry = 0;
  return found && locks.TryGet(asset, entry) && (entry & Mask(abilityIndex)) != 0;
}

void AbilityLocks::UnlockAll(Frame& frame, AbilityLockManager& manager) {
  bool found = false;
  auto locks = Locks(frame, manager, found);
  if (!found) return;
  // Values are zeroed and no key is removed, so the loop can walk by position while it writes.
  for (std::int32_t i = 0; i < locks.Count(); ++i) locks.Set(locks.EntryAt(i).Key, 0);
}

void AbilityLocks::Update(Frame& frame, AbilityLockManager& manager) {
  // Zero means idle, and the return keeps the decrement from running past it. A lock that sets 120
  // is cleared by the 120th update if no other lock follows.
  if (manager.TicksSinceLastUpdate == 0) return;
  --manager.TicksSinceLastUpdate;
  if (manager.TicksSinceLastUpdate == 0) UnlockAll(frame, manager);
}

void ChanceSampler::Configure(DotaSampler& sampler, FixedPoint probability) {
  // Whole percentages pick the table entry: 0.254 rounds to 25 and reads index 24. The failure
  // count is not touched, so reconfiguring keeps the current streak.
  const std::int64_t percent = (probability * FixedPoint::FromInt(100)).RoundToInt();
  if (percent == 0) {
    sampler.C = FixedPoint::Zero();
  } else if (percent == 100) {
    sampler.C = FixedPoint::OneValue();
  } else if (percent > 0 && percent < 100) {
    sampler.C = FixedPoint::FromRaw(SamplerConstants[static_cast<std::size_t>(percent - 1)]);
  } else {
    lockstep::Log::Error("probability outside valid range");
  }
}

void ChanceSampler::Initialize(DotaSampler& sampler) { sampler.FailedEventCount = 0; }

bool ChanceSampler::Sample(Frame& frame, DotaSampler& sampler) {
  const FixedPoint roll = MathUtils::GetRandomNumber01(frame);
  // At 80 percent C is 0.75, so the first roll wins up to 0.75. After one failure the threshold is
  // 1.5, above any roll from 0 to 1, so the second wins. That averages 1.25 rolls per success,
  // which is 80 percent.
  if (sampler.C * FixedPoint::FromInt(sampler.FailedEventCount + 1) < roll) {
    ++sampler.FailedEventCount;
    return false;
  }
  sampler.FailedEventCount = 0;
  return true;
}

void AbilityLockManagerSystem::OnInit(Frame& frame) {
  const EntityHandle entity = frame.Entities().Create();
  frame.Entities().AddOrGet<AbilityLockManager>(entity);
  if (AbilityLocks::Instance(frame) == nullptr) lockstep::Log::Error("AbilityLockManagerSystem not found");
}

void AbilityLockManagerSystem::Update(Frame& frame) {
  if (AbilityLockManager* manager = AbilityLocks::Instance(frame)) AbilityLocks::Update(frame, *manager);
}

void AbilityLockManagerSystem::OnAdded(Frame& frame, EntityHandle, AbilityLockManager* component) {
  // A component that already carries a dictionary keeps it; allocating another would lose the
  // handle to the first.
  if (component->AbilityLockByAsset.IsNone()) {
    component->AbilityLockByAsset = frame.Heap().AllocateDictionary<lockstep::AssetId, std::uint16_t>(8);
  }
}

void AbilityLockManagerSystem::OnRemoved(Frame& frame, EntityHandle, AbilityLockManager* component) {
  frame.Heap().Free(component->AbilityLockByAsset);
  // The handle is cleared so that the component does not keep pointing at freed heap memory.
  component->AbilityLockByAsset.Handle = 0;
}

}  // namespace sim

#pragma once

// The game's signals: synchronous calls from the code that raises them to every system that
// implements the signal's interface and is enabled in the system hierarchy, in system-list order.

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/lockstep/Systems.h"
#include "simulation/core/GeneratedRecords.h"

namespace sim {

class Frame;
// Upgrade step of a unit's settings asset; the unit settings define it.
struct UpgradeUnitSettings;

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerIndex;

// Records passed by value are copied for each handler; StatModifier is passed by pointer, so every
// handler sees and may change the raiser's record.
struct ISignalOnGameplayStateChanged { virtual ~ISignalOnGameplayStateChanged() = default; virtual void OnGameplayStateChanged(Frame& f, EGameplayState newState) = 0; };
struct ISignalOnPlayerInitialized { virtual ~ISignalOnPlayerInitialized() = default; virtual void OnPlayerInitialized(Frame& f, PlayerIndex player, EntityHandle entity) = 0; };
struct ISignalOnWaveCleared { virtual ~ISignalOnWaveCleared() = default; virtual void OnWaveCleared(Frame& f, PlayerIndex player) = 0; };
struct ISignalUsePower { virtual ~ISignalUsePower() = default; virtual void UsePower(Frame& f, EntityHandle playerEntity, PlayerIndex playerRef, std::uint8_t powerIndex, FixedVector2 worldPosition) = 0; };
struct ISignalUseMercenaryPower { virtual ~ISignalUseMercenaryPower() = default; virtual void UseMercenaryPower(Frame& f, EntityHandle playerEntity, PlayerIndex playerRef, std::uint8_t powerIndex, FixedVector2 worldPosition) = 0; };
struct ISignalOnDeath { virtual ~ISignalOnDeath() = default; virtual void OnDeath(Frame& f, EntityHandle entity, EntityHandle killer) = 0; };
struct ISignalOnPendingDamageAdded { virtual ~ISignalOnPendingDamageAdded() = default; virtual void OnPendingDamageAdded(Frame& f, HealthData healthData) = 0; };
struct ISignalOnHealthChanged { virtual ~ISignalOnHealthChanged() = default; virtual void OnHealthChanged(Frame& f, HealthData healthData, FixedPoint valueApplied) = 0; };
struct ISignalBuyTower { virtual ~ISignalBuyTower() = default; virtual void BuyTower(Frame& f, PlayerIndex player, EntityHandle holder, AssetRefTowerSettings tower) = 0; };
struct ISignalBuyHolder { virtual ~ISignalBuyHolder() = default; virtual void BuyHolder(Frame& f, PlayerIndex player, EntityHandle holder) = 0; };
struct ISignalHolderBought { virtual ~ISignalHolderBought() = default; virtual void HolderBought(Frame& f, PlayerIndex player, EntityHandle holder) = 0; };
struct ISignalSellTower { virtual ~ISignalSellTower() = default; virtual void SellTower(Frame& f, PlayerIndex player, EntityHandle tower) = 0; };
struct ISignalUpgradeTower { virtual ~ISignalUpgradeTower() = default; virtual void UpgradeTower(Frame& f, PlayerIndex player, EntityHandle tower) = 0; };
struct ISignalUnlockTowerSkill { virtual ~ISignalUnlockTowerSkill() = default; virtual void UnlockTowerSkill(Frame& f, PlayerIndex player, EntityHandle tower, std::int32_t abilityIndex) = 0; };
struct ISignalOnTowerBought { virtual ~ISignalOnTowerBought() = default; virtual void OnTowerBought(Frame& f, PlayerIndex player, EntityHandle tower) = 0; };
struct ISignalStatsModifierAdded { virtual ~ISignalStatsModifierAdded() = default; virtual void StatsModifierAdded(Frame& f, EntityHandle entity, EStatType type, StatModifier* modifier) = 0; };
struct ISignalStatsModifierRemoved { virtual ~ISignalStatsModifierRemoved() = default; virtual void StatsModifierRemoved(Frame& f, EntityHandle entity, EStatType type, StatModifier* modifier) = 0; };
struct ISignalOnBeforeEntityDestroyed { virtual ~ISignalOnBeforeEntityDestroyed() = default; virtual void OnBeforeEntityDestroyed(Frame& f, EntityHandle entity) = 0; };
struct ISignalOnUnitCreated { virtual ~ISignalOnUnitCreated() = default; virtual void OnUnitCreated(Frame& f, EntityHandle entity, EntityHandle source, lockstep::AssetId assetRef) = 0; };
struct ISignalOnSquadConfigured { virtual ~ISignalOnSquadConfigured() = default; virtual void OnSquadConfigured(Frame& f, EntityHandle entity) = 0; };
struct ISignalOnSpawn { virtual ~ISignalOnSpawn() = default; virtual void OnSpawn(Frame& f, EntityHandle entity) = 0; };
struct ISignalOnSpawnCompleted { virtual ~ISignalOnSpawnCompleted() = default; virtual void OnSpawnCompleted(Frame& f, EntityHandle entity) = 0; };
struct ISignalOnUnitUpgrade { virtual ~ISignalOnUnitUpgrade() = default; virtual void OnUnitUpgrade(Frame& f, EntityHandle entity, const UpgradeUnitSettings& upgradeSettings) = 0; };
struct ISignalOnLevelUp { virtual ~ISignalOnLevelUp() = default; virtual void OnLevelUp(Frame& f, EntityHandle entity) = 0; };
struct ISignalOnRespawnTimeCompleted { virtual ~ISignalOnRespawnTimeCompleted() = default; virtual void OnRespawnTimeCompleted(Frame& f, EntityHandle entity) = 0; };
struct ISignalOnWaveCreepSpawned { virtual ~ISignalOnWaveCreepSpawned() = default; virtual void OnWaveCreepSpawned(Frame& f, EntityHandle entity) = 0; };
struct ISignalOnHeroSpawned { virtual ~ISignalOnHeroSpawned() = default; virtual void OnHeroSpawned(Frame& f, EntityHandle entity) = 0; };
struct ISignalUseEmote { virtual ~ISignalUseEmote() = default; virtual void UseEmote(Frame& f, EntityHandle playerEntity, PlayerIndex playerRef, std::uint8_t powerIndex) = 0; };
struct ISignalEmoteSent { virtual ~ISignalEmoteSent() = default; virtual void EmoteSent(Frame& f, EntityHandle playerEntity, PlayerIndex playerRef, std::uint8_t powerIndex) = 0; };
struct ISignalOnPathCompleted { virtual ~ISignalOnPathCompleted() = default; virtual void OnPathCompleted(Frame& f, EntityHandle entity) = 0; };
struct ISignalOnSpellUnitSpawned { virtual ~ISignalOnSpellUnitSpawned() = default; virtual void OnSpellUnitSpawned(Frame& f, EntityHandle spellEntity, PlayerIndex playerOwner) = 0; };
struct ISignalOnSpellCasted { virtual ~ISignalOnSpellCasted() = default; virtual void OnSpellCasted(Frame& f, AssetRefPowerSettings settings, PlayerIndex player) = 0; };
struct ISignalDragSelectable { virtual ~ISignalDragSelectable() = default; virtual void DragSelectable(Frame& f, EntityHandle entity, FixedVector2 worldPosition, std::uint16_t tile) = 0; };
struct ISignalOnTowerSkillPurchased { virtual ~ISignalOnTowerSkillPurchased() = default; virtual void OnTowerSkillPurchased(Frame& f, EntityHandle tower, lockstep::FrameBool isFirstSkill) = 0; };
struct ISignalOnWaveStart { virtual ~ISignalOnWaveStart() = default; virtual void OnWaveStart(Frame& f, std::int8_t waveIndex) = 0; };
struct ISignalOnWaveBaseSpawnsCompleted { virtual ~ISignalOnWaveBaseSpawnsCompleted() = default; virtual void OnWaveBaseSpawnsCompleted(Frame& f) = 0; };
struct ISignalOnWaveModifierSelected { virtual ~ISignalOnWaveModifierSelected() = default; virtual void OnWaveModifierSelected(Frame& f, WaveModifierSelectedData waveModifierSelectedData) = 0; };
// Declared for the three signals nothing raises; their arrays are built and never read.
struct ISignalDisableMercenaryPower { virtual ~ISignalDisableMercenaryPower() = default; virtual void DisableMercenaryPower(Frame& f, PlayerIndex player) = 0; };
struct ISignalOnPerkAdded { virtual ~ISignalOnPerkAdded() = default; virtual void OnPerkAdded(Frame& f, EntityHandle perk) = 0; };
struct ISignalOnStageRandomizerSelected { virtual ~ISignalOnStageRandomizerSelected() = default; virtual void OnStageRandomizerSelected(Frame& f, EntityHandle randomizer) = 0; };

// Framework signals the game answers.
struct ISignalOnMapChanged { virtual ~ISignalOnMapChanged() = default; virtual void OnMapChanged(Frame& f, lockstep::AssetId previousMap) = 0; };
struct ISignalOnPlayerDataSet { virtual ~ISignalOnPlayerDataSet() = default; virtual void OnPlayerDataSet(Frame& f, PlayerIndex player) = 0; };

// Component hooks, one interface instance per component kind.
template <typename T>
struct ISignalOnComponentAdded { virtual ~ISignalOnComponentAdded() = default; virtual void OnAdded(Frame& f, EntityHandle entity, T* component) = 0; };
template <typename T>
struct ISignalOnComponentRemoved { virtual ~ISignalOnComponentRemoved() = default; virtual void OnRemoved(Frame& f, EntityHandle entity, T* component) = 0; };

// Every signal interface, in a fixed order; one handler array is built per entry.
using SignalInterfaces = std::tuple<
    ISignalOnGameplayStateChanged, ISignalOnPlayerInitialized, ISignalOnWaveCleared, ISignalUsePower,
    ISignalUseMercenaryPower, ISignalOnDeath, ISignalOnPendingDamageAdded, ISignalOnHealthChanged, ISignalBuyTower,
    ISignalBuyHolder, ISignalHolderBought, ISignalSellTower, ISignalUpgradeTower, ISignalUnlockTowerSkill,
    ISignalOnTowerBought, ISignalStatsModifierAdded, ISignalStatsModifierRemoved, ISignalOnBeforeEntityDestroyed,
    ISignalOnUnitCreated, ISignalOnSquadConfigured, ISignalOnSpawn, ISignalOnSpawnCompleted, ISignalOnUnitUpgrade,
    ISignalOnLevelUp, ISignalOnRespawnTimeCompleted, ISignalOnWaveCreepSpawned, ISignalOnHeroSpawned, ISignalUseEmote,
    ISignalEmoteSent, ISignalOnPathCompleted, ISignalOnSpellUnitSpawned, ISignalOnSpellCasted, ISignalDragSelectable,
    ISignalOnTowerSkillPurchased, ISignalOnWaveStart, ISignalOnWaveBaseSpawnsCompleted, ISignalOnWaveModifierSelected,
    ISignalDisableMercenaryPower, ISignalOnPerkAdded, ISignalOnStageRandomizerSelected, ISignalOnMapChanged,
    ISignalOnPlayerDataSet>;

// A system that answers signal I, with its place in the system list.
template <typename I>
struct SignalHandler {
  I* Handler;
  std::int32_t SystemIndex;
};

// The per-signal handler arrays of one system list, built once and never changed.
class SignalHandlers {
 public:
  explicit SignalHandlers(const lockstep::SystemList<Frame>& systems) { Build(systems, std::make_index_sequence<Count>{}); }

  template <typename I>
  [[nodiscard]] const std::vector<SignalHandler<I>>& Of() const {
    return std::get<std::vector<SignalHandler<I>>>(arrays_);
  }

  static constexpr std::size_t Count = std::tuple_size_v<SignalInterfaces>;

 private:
  template <typename T>
  struct ArraysOf;
  template <typename... I>
  struct ArraysOf<std::tuple<I...>> {
    using Type = std::tuple<std::vector<SignalHandler<I>>...>;
  };

  template <std::size_t... N>
  void Build(const lockstep::SystemList<Frame>& systems, std::index_sequence<N...>) {
    (BuildOne<std::tuple_element_t<N, SignalInterfaces>>(systems), ...);
  }

  template <typename I>
  void BuildOne(const lockstep::SystemList<Frame>& systems) {
    auto& array = std::get<std::vector<SignalHandler<I>>>(arrays_);
    for (std::size_t i = 0; i < systems.Count(); ++i) {
      auto& system = systems.At(static_cast<std::int32_t>(i));
      if (auto* handler = dynamic_cast<I*>(&system)) array.push_back({handler, system.RuntimeIndex()});
    }
  }

  typename ArraysOf<SignalInterfaces>::Type arrays_;
};

// Calls every handler of I that is enabled in the hierarchy at the moment of its call, in list
// order. Bits is read afresh for each handler, so a handler that disables a later system stops
// its call. Exceptions are not caught: one leaves the raise at once.
template <typename I, typename Bits, typename Call>
void RaiseSignal(const SignalHandlers& handlers, const lockstep::SystemList<Frame>& systems, const Bits& bits,
                 Call&& call) {
  for (const auto& entry : handlers.Of<I>()) {
    if (systems.IsEnabledInHierarchy(bits, entry.SystemIndex)) call(*entry.Handler);
  }
}

}  // namespace sim

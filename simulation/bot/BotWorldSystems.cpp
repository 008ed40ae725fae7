// The systems of the bot's world model.

#include <algorithm>
#include <array>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/bot/AIUtils.h"
#include "simulation/bot/BotSettings.h"
#include "simulation/bot/BotSystems.h"
#include "simulation/bot/FrameBotOperations.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"

namespace sim {

namespace {

// A frame without a Gameplay counts as inactive, so the per-tick updates do nothing until there is
// one.
bool IsActive(Frame& frame) {
  const Gameplay* gameplay = Gameplay::Instance(frame);
  return gameplay != nullptr && gameplay->IsActive();
}

// The managers with their entities and players, collected before any of them runs. They sit on the
// player entities, one per player, so a fixed list holds them without allocating.
struct ManagerList {
  std::array<std::pair<EntityHandle, PlayerIndex>, Frame::PlayerCount> Entries{};
  std::size_t Count = 0;
  [[nodiscard]] auto begin() const { return Entries.begin(); }
  [[nodiscard]] auto end() const { return Entries.begin() + static_cast<std::ptrdiff_t>(Count); }
};

// An entity needs both T and Player to be listed; a manager on an entity without a Player is
// passed over.
template <typename T>
ManagerList Managers(Frame& frame) {
  ManagerList managers;
  frame.Entities().ForEach<T, Player>([&](EntityHandle entity, T&, Player& player) {
    // The array has one slot per player, so the full list is tested before the write and a surplus
    // manager is logged and dropped instead of written past the end.
    if (managers.Count == managers.Entries.size()) {
      lockstep::Log::Error("More bot managers than players; the extra one is skipped");
      return;
    }
    // The handle is stored, not the address of the component, because the address may no longer
    // hold once a callback changes the store.
    managers.Entries[managers.Count++] = {entity, player.PlayerRef};
  });
  return managers;
}

// The per-tick form: the updates change neither the entities nor their components' storage, so the
// walk needs no list of its own.
template <typename T, typename F>
void UpdateEachManager(Frame& frame, F&& f) {
  frame.Entities().ForEach<T, Player>([&](EntityHandle entity, T& manager, Player& player) {
    f(manager, entity, player.PlayerRef);
  });
}

// For signal handlers, whose work may add or remove components: the list is complete before the
// first callback, and each manager is looked up again just before its turn, so one removed by an
// earlier callback is skipped.
template <typename T, typename F>
void ForEachManager(Frame& frame, F&& f) {
  for (const auto& [entity, player] : Managers<T>(frame)) {
    if (T* manager = frame.Entities().TryGet<T>(entity)) f(*manager, entity, player);
  }
}

}  // namespace

void AIManagerSystem::Update(Frame& frame) {
  // Only the per-tick work waits for active gameplay; the signal handlers below run in any state.
  if (!IsActive(frame)) return;
  UpdateEachManager<AIManager>(frame, [&](AIManager& manager, EntityHandle entity, PlayerIndex player) {
    manager.Update(frame, entity, player);
  });
}

void AIManagerSystem::OnTowerBought(Frame& frame, PlayerIndex player, EntityHandle tower) {
  ForEachManager<AIManager>(frame, [&](AIManager& manager, EntityHandle entity, PlayerIndex owner) {
    // The signal reaches the managers of all players, and only the buyer's own may count the
    // tower.
    if (owner == player) manager.OnTowerBought(frame, entity, tower);
  });
}

void AIManagerSystem::OnHeroSpawned(Frame& frame, EntityHandle hero) {
  const Owner* owner = frame.Entities().TryGet<Owner>(hero);
  if (owner == nullptr) return;
  ForEachManager<AIManager>(frame, [&](AIManager& manager, EntityHandle entity, PlayerIndex player) {
    // At 0 percent there is nothing to put on a new hero. The multiplier is the one stored by the
    // last wave start that found a difficulty block.
    if (player == owner->Player && manager.BotHeroDamageMultiplier.Raw != 0) {
      manager.TrySetHeroDamageMultiplier(frame, entity, hero);
    }
  });
}

void AIManagerSystem::OnWaveStart(Frame& frame, std::int8_t) {
  ForEachManager<AIManager>(frame, [&](AIManager& manager, EntityHandle entity, PlayerIndex) {
    // The managers run one after another and share scratch_; each walk inside clears it before
    // filling it, so nothing passes from one manager to the next.
    manager.UpdateDamageMultipliers(frame, entity, scratch_);
  });
}

// Fills only the handles that are still 0, so the later call from Initialize keeps the
// dictionaries made here.
void AIManagerSystem::OnAdded(Frame& frame, EntityHandle, AIManager* component) { component->AllocatePointers(frame); }

void AIWaveManagerSystem::OnInit(Frame& frame) {
  auto& store = frame.Entities();
  // The manager is created only when the frame has none, which keeps it a singleton if one was
  // already placed.
  if (store.TryGetSingleton<AIWaveManager>() == nullptr) store.Set(store.Create(), AIWaveManager{});
  AIWaveManager* manager = AIWaveManager::Instance(frame);
  const WaveManager* waves = WaveManager::Instance(frame);
  if (manager == nullptr) {
    lockstep::Log::Error("AIWaveManager not found");
    return;
  }
  // Without a WaveManager the method leaves before the free, so wave data already present stays as
  // it is.
  if (waves == nullptr) return;
  // The old list is freed before its pointer is overwritten; the other way round its records could
  // no longer be reached.
  manager->FreeWaveData(frame);
  manager->WaveData = frame.Heap().AllocateList<AIWaveData>(8);
  // With no current wave settings the new list stays allocated but empty.
  if (const StageWaveSettings* stage = waves->GetCurrentWave(frame)) {
    StageWaveSettingsExtensions::LoadAIWave(frame, *stage, manager->WaveData);
  }
}

void AIWaveManagerSystem::OnRemoved(Frame& frame, EntityHandle, AIWaveManager* component) {
  component->FreeWaveData(frame);
}

void AIUtilityManagerSystem::Update(Frame& frame) {
  if (!IsActive(frame)) return;
  UpdateEachManager<AIUtilityManager>(frame, [&](AIUtilityManager& manager, EntityHandle entity, PlayerIndex player) {
    manager.Update(frame, entity, player);
  });
}

void AIUtilityManagerSystem::OnTowerBought(Frame& frame, PlayerIndex player, EntityHandle tower) {
  ForEachManager<AIUtilityManager>(frame, [&](AIUtilityManager& manager, EntityHandle, PlayerIndex owner) {
    if (owner == player) manager.OnTowerBought(frame, tower, player);
  });
}

void AIUtilityManagerSystem::OnUnitUpgrade(Frame& frame, EntityHandle entity, const UpgradeUnitSettings&) {
  // The signal comes for upgraded entities of other kinds too, and the bookkeeping takes towers
  // only.
  if (!frame.Entities().Has<Tower>(entity)) return;
  // The signal carries no player, so the tower's owner decides which manager hears of it.
  const PlayerIndex towerOwner = EntityExtensions::Owner(entity, frame);
  ForEachManager<AIUtilityManager>(frame, [&](AIUtilityManager& manager, EntityHandle, PlayerIndex owner) {
    if (owner == towerOwner) manager.OnTowerUpgraded(frame, entity, owner);
  });
}

void AIUtilityManagerSystem::OnTowerSkillPurchased(Frame& frame, EntityHandle tower, lockstep::FrameBool isFirstSkill) {
  if (!frame.Entities().Has<Tower>(tower)) return;
  const PlayerIndex towerOwner = EntityExtensions::Owner(tower, frame);
  ForEachManager<AIUtilityManager>(frame, [&](AIUtilityManager& manager, EntityHandle, PlayerIndex owner) {
    if (owner == towerOwner) manager.OnTowerSkillPurchased(frame, tower, owner, isFirstSkill);
  });
}

void AIUtilityManagerSystem::OnGameplayStateChanged(Frame& frame, EGameplayState) {
  // The new state itself is not looked at: every change recomputes the demand, also a change to a
  // state in which Update does not run.
  ForEachManager<AIUtilityManager>(frame, [&](AIUtilityManager& manager, EntityHandle, PlayerIndex player) {
    manager.UpdateDemand(frame, player);
  });
}

void AIUtilityManagerSystem::OnRemoved(Frame& frame, EntityHandle, AIUtilityManager* component) {
  component->FreeLists(frame);
}

}  // namespace sim

#pragma once

#include <vector>

#include "client/backend/MatchRecords.h"
#include "client/match/VeyBehaviour.h"
#include "client/shell/Scene.h"
#include "client/shell/Singleton.h"
#include "platform/lockstep/EntityHandle.h"

namespace client {

// An in-match system driven by the scene framework through IngameSystems, in this order.
class IIngameSystem {
 public:
  virtual ~IIngameSystem() = default;
  virtual void OnInitialize() = 0;
  virtual void OnDeinitialize() = 0;
  // Seconds of the engine frame.
  virtual void OnUpdate(float deltaTime) = 0;
};

// Hosts the IIngameSystem of each direct child of its object (the first one a child carries),
// collected once when the host wakes, and passes the scene framework's calls on to them in child
// order. An exception from a system ends that pass and goes up to the framework.
class IngameSystems : public VeyBehaviour, public IUpdatableSceneComponent {
 public:
  std::vector<IIngameSystem*> _systems;

  void OnUpdate(SceneContext& context) override;
  void Initialize(Scene& scene) override;
  void Deinitialize() override;

 protected:
  void Awake() override;
};

// A stage-authoring helper the match scene carries; it does nothing at run time.
class TowerHolderCreateEditorCopySystem : public VeyBehaviour {};

namespace Ingame {

// The client side of the daily-mission counters: reads the local player's DailyMissions from
// the predicted frame for the end-of-match report. Its hosted hooks do nothing.
class DailyMissionsSystem : public SingletonSimulationBehaviour<DailyMissionsSystem>, public IIngameSystem {
 public:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
  void OnUpdate(float /*deltaTime*/) override {}

  // The counters of Entities::LocalPlayerEntity in the predicted frame of this moment.
  [[nodiscard]] backend::EndMatchMissionsData GetDailyMissionsData() const;
  // The same in a frame the caller holds: the end-of-match report reads the verified frame, whose
  // counters a rollback cannot change.
  [[nodiscard]] backend::EndMatchMissionsData GetDailyMissionsData(const sim::Frame& frame) const;
  // All zeros and no creeps record without a frame, for an invalid entity or one without
  // DailyMissions; damage is its integer part (the raw value shifted right by 16, low 32 bits).
  [[nodiscard]] static backend::EndMatchMissionsData MissionsOf(const sim::Frame* frame, lockstep::EntityHandle player);
};

}  // namespace Ingame

}  // namespace client

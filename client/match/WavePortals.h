#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "client/shell/Accumulator.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/rules/GeneratedRecords.h"

namespace engine {
class ParticleSystem;
}

namespace client {

// The authored path list of the board: the objects of its path instances, in the map's order.
class EntityComponentPathManager : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> paths;
};

// One authored path: its node objects from the entry to the exit, at their simulation positions.
class EntityComponentPathInstance : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> nodes;
};

// The particle portal at a path entrance. Authored in simulation space; Initialize moves it to
// where this client draws it.
class PortalRender : public engine::Component {
 public:
  enum class State : std::uint8_t { On = 0, Off = 1 };

  // The wave paths whose creeps come out of this portal.
  std::vector<sim::WavePathType> _pathTypes;
  engine::Ref<engine::ParticleSystem> particleSystem;

  // To the client position; Off.
  void Initialize();
  // Off stops the particles and hides their object; On shows it and plays them unless they emit.
  void SetState(State state);
  [[nodiscard]] State GetState() const { return _state; }

 private:
  State _state = State::Off;
};

struct PortalPathMap {
  std::int32_t path = 0;
  bool active = false;
};

namespace PortalPathMapExtensions {
// The first entry for the path; none.
[[nodiscard]] PortalPathMap* Get(std::vector<PortalPathMap>& list, std::int32_t pathIndex);
}  // namespace PortalPathMapExtensions

// Opens the portal of a path a lead time before each creep of the wave is due on it and closes it
// once its path timer has run the open time since its last opening. Reads the simulation only.
class WavePortalsSystem : public engine::Component {
 public:
  lockstep::FixedPoint portalTimeToOpenBeforeSpawn = lockstep::FixedPoint::FromInt(1);
  lockstep::FixedPoint portalTimeOpened = lockstep::FixedPoint::FromInt(3);

  ~WavePortalsSystem() override;

  // Lists the portals nearest to each path's entry and to its mirror; false without a path
  // manager (the error is logged).
  bool FindPortals();
  // A wave or an extra wave started at `currentTick` of the wave manager; `spawns` is none for a
  // wave without a spawn list.
  void OnWaveStart(const std::vector<sim::WaveSpawn>* spawns, std::uint32_t currentTick);
  void OnExtraWaveStarts(const std::vector<sim::WaveSpawn>& spawns, std::uint32_t currentTick);
  // One engine frame at the wave manager's `currentTick`: at most one due spawn opens its
  // portals (`leadTicks` ahead of its tick), then every path timer grows by `deltaTime`.
  void Step(std::uint32_t currentTick, std::int32_t leadTicks, lockstep::FixedPoint deltaTime);

  void ActivatePortals(std::int32_t path);
  void DeactivatePortals(std::int32_t path);

  [[nodiscard]] const std::vector<engine::Ref<PortalRender>>& Portals() const { return _portalRendererList; }
  [[nodiscard]] const std::vector<sim::WaveSpawn>& Schedule() const { return _waveSpawns; }
  [[nodiscard]] std::size_t NextSpawnIndex() const { return _currentWaveSpawnIndex; }
  [[nodiscard]] float WaveStartOffset() const { return _waveStartOffset; }
  [[nodiscard]] bool Initialized() const { return _init; }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void Initialize();
  void Subscribe();
  [[nodiscard]] std::vector<PortalPathMap>* PathMapsOf(const PortalRender& portal);

  bool _init = false;
  bool subscribed_ = false;
  std::vector<sim::WaveSpawn> _waveSpawns;
  std::size_t _currentWaveSpawnIndex = 0;
  float _waveStartOffset = 0;
  std::vector<engine::Ref<PortalRender>> _portalRendererList;
  std::map<const engine::SceneObject*, std::vector<PortalPathMap>> _portalToPathMapping;
  // By path value: the due step and DeactivatePortals both speak in paths.
  std::map<std::int32_t, Utils::Accumulator> _pathToTimerMapping;
};

}  // namespace client

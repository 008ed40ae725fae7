/*
 * Opens and closes the particle portals at the path entrances in step with the wave schedule.
 * Start subscribes to the two wave events and picks the portals. A wave event then builds the path
 * lookup once, fills the sorted spawn list and stores the tick the wave began at. From then on
 * LateUpdate feeds the predicted frame's tick and delta time to Step, which opens portals ahead of
 * due spawns and closes them when their path timer fills. Portals and timers meet through the path
 * value: one path can drive several portals, and one portal can serve several paths.
 */
#include "client/match/WavePortals.h"

#include <algorithm>
#include <limits>

#include "client/match/EntityUtils.h"
#include "client/match/VeyBehaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Particles.h"
#include "platform/lockstep/EventDispatcher.h"
#include "simulation/core/Extensions.h"
#include "simulation/rules/WaveManagerMethods.h"

namespace client {

namespace {

// The portal whose object lies nearest to `p` in the x-y plane; the first found wins a tie.
PortalRender* Nearest(const std::vector<PortalRender*>& portals, engine::Vector3 p) {
  float best = std::numeric_limits<float>::max();
  PortalRender* nearest = nullptr;
  for (PortalRender* portal : portals) {
    const engine::Vector3 q = portal->Owner()->Position();
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance < best) {
      best = distance;
      nearest = portal;
    }
  }
  return nearest;
}

// The spawns of a wave record of the predicted frame; none without a list.
std::optional<std::vector<sim::WaveSpawn>> SpawnsOf(const sim::Wave& wave) {
  // The list is copied out of the frame's heap, so the schedule does not depend on that frame
  // later. A zero handle means the wave carries no list and is never looked up.
  const sim::Frame* frame = VeyBehaviour::Frame();
  lockstep::FrameListView<sim::WaveSpawn> view;
  if (frame == nullptr || wave.Spawns.Handle == 0 || !frame->Heap().TryView(wave.Spawns, view)) return std::nullopt;
  return std::vector<sim::WaveSpawn>(view.begin(), view.begin() + view.Count());
}

std::uint32_t CurrentTickOfFrame() {
  const std::optional<sim::WaveManager> manager = VeyBehaviour::GetWaveManager();
  return manager ? manager->CurrentTick : 0;
}

void SortByTick(std::vector<sim::WaveSpawn>& spawns) {
  // Stable, so spawns that share a start tick keep their order; for an extra wave, the entries
  // already listed stay ahead of the added ones.
  std::stable_sort(spawns.begin(), spawns.end(), [](const sim::WaveSpawn& a, const sim::WaveSpawn& b) { return a.StartTick < b.StartTick; });
}

}  // namespace

void PortalRender::Initialize() {
  Owner()->SetPosition(EntityUtils::ToClientPosition(Owner()->Position()));
  SetState(State::Off);
}

void PortalRender::SetState(State state) {
  // The state is recorded even when there is no particle system to show it.
  _state = state;
  engine::ParticleSystem* particles = particleSystem.Get();
  if (particles == nullptr) return;
  if (state == State::Off) {
    particles->Stop();
    particles->Owner()->SetActive(false);
    return;
  }
  // The object is activated before the play check, since Off left it inactive. A portal that is
  // already emitting is not started again.
  particles->Owner()->SetActive(true);
  if (!particles->IsPlaying()) particles->Play();
}

// The pointer refers into the list itself, so it holds only until the list grows; here the lists
// grow only in WavePortalsSystem::Initialize.
PortalPathMap* PortalPathMapExtensions::Get(std::vector<PortalPathMap>& list, std::int32_t pathIndex) {
  const auto it = std::find_if(list.begin(), list.end(), [pathIndex](const PortalPathMap& map) { return map.path == pathIndex; });
  return it == list.end() ? nullptr : &*it;
}

WavePortalsSystem::~WavePortalsSystem() {
  // The handlers capture this, so they must not outlive the object.
  if (subscribed_) lockstep::EventDispatcher::Default().Unsubscribe(this);
}

void WavePortalsSystem::Start() {
  _waveSpawns.clear();
  Subscribe();
  FindPortals();
}

void WavePortalsSystem::Subscribe() {
  auto& events = lockstep::EventDispatcher::Default();
  events.Subscribe<sim::EventNextWaveStart>(this, [this](const sim::EventNextWaveStart& event) {
    const std::optional<std::vector<sim::WaveSpawn>> spawns = SpawnsOf(event.WaveReference);
    OnWaveStart(spawns ? &*spawns : nullptr, CurrentTickOfFrame());
  });
  events.Subscribe<sim::EventExtraWaveStart>(this, [this](const sim::EventExtraWaveStart& event) {
    OnExtraWaveStarts(SpawnsOf(event.WaveReference).value_or(std::vector<sim::WaveSpawn>{}), CurrentTickOfFrame());
  });
  subscribed_ = true;
}

bool WavePortalsSystem::FindPortals() {
  engine::Engine& engine = engine::Engine::Get();
  const auto* manager = engine.FindObjectOfType<EntityComponentPathManager>();
  // Without a path manager the portal list stays as it was, but the wave handlers are already
  // subscribed and still run.
  if (manager == nullptr) {
    engine::Logger::LogError("PathManager not found");
    return false;
  }
  std::vector<PortalRender*> found;
  engine.FindObjectsOfType(found);
  _portalRendererList.clear();
  const auto add = [this](PortalRender* portal) {
    if (portal == nullptr) return;
    // Neighbouring paths can share a nearest portal. Listing it twice would convert its position
    // twice in PortalRender::Initialize and register its paths twice.
    const bool listed = std::any_of(_portalRendererList.begin(), _portalRendererList.end(),
                                    [portal](const engine::Ref<PortalRender>& r) { return r.Get() == portal; });
    if (!listed) _portalRendererList.emplace_back(portal);
  };
  for (const engine::Ref<engine::SceneObject>& path : manager->paths) {
    const engine::SceneObject* object = path.Get();
    const auto* instance = object == nullptr ? nullptr : object->GetComponent<EntityComponentPathInstance>();
    if (instance == nullptr || !instance->IsActiveAndEnabled() || instance->nodes.empty() || instance->nodes.front().Get() == nullptr) continue;
    const engine::Vector3 p = instance->nodes.front()->Position();
    add(Nearest(found, p));
    add(Nearest(found, EntityUtils::FlipSide(p)));
  }
  // Portals move to their client positions only after every lookup, because Nearest compares their
  // authored positions with the path nodes.
  for (const engine::Ref<PortalRender>& portal : _portalRendererList) portal->Initialize();
  return true;
}

std::vector<PortalPathMap>* WavePortalsSystem::PathMapsOf(const PortalRender& portal) {
  const auto it = _portalToPathMapping.find(portal.Owner());
  return it == _portalToPathMapping.end() ? nullptr : &it->second;
}

void WavePortalsSystem::Initialize() {
  // Runs on the first wave event, after Start has listed the portals. A second pass would append
  // duplicate path entries.
  if (_init) return;
  _init = true;
  for (const engine::Ref<PortalRender>& portal : _portalRendererList) {
    if (portal.Get() == nullptr) continue;
    std::vector<PortalPathMap>& maps = _portalToPathMapping[portal->Owner()];
    for (const sim::WavePathType path : portal->_pathTypes) {
      const auto key = static_cast<std::int32_t>(path);
      maps.push_back({key, false});
      Utils::Accumulator timer;
      timer.total = portalTimeOpened;
      // Portals serving the same path share this one timer, so they close together.
      _pathToTimerMapping[key] = timer;
    }
  }
}

void WavePortalsSystem::OnWaveStart(const std::vector<sim::WaveSpawn>* spawns, std::uint32_t currentTick) {
  Initialize();
  // Without a list, the earlier schedule and its index stay and only the offset moves.
  if (spawns != nullptr) {
    _waveSpawns = *spawns;
    SortByTick(_waveSpawns);
    _currentWaveSpawnIndex = 0;
  }
  _waveStartOffset = static_cast<float>(currentTick);
}

void WavePortalsSystem::OnExtraWaveStarts(const std::vector<sim::WaveSpawn>& spawns, std::uint32_t currentTick) {
  Initialize();
  // Extra spawns join the current schedule instead of replacing it.
  _waveSpawns.insert(_waveSpawns.end(), spawns.begin(), spawns.end());
  SortByTick(_waveSpawns);
  _waveStartOffset = static_cast<float>(currentTick);
}

void WavePortalsSystem::ActivatePortals(std::int32_t path) {
  for (const engine::Ref<PortalRender>& portal : _portalRendererList) {
    if (portal.Get() == nullptr) continue;
    std::vector<PortalPathMap>* maps = PathMapsOf(*portal.Get());
    PortalPathMap* map = maps == nullptr ? nullptr : PortalPathMapExtensions::Get(*maps, path);
    if (map == nullptr) continue;
    map->active = true;
    portal->SetState(PortalRender::State::On);
  }
}

void WavePortalsSystem::DeactivatePortals(std::int32_t path) {
  for (const engine::Ref<PortalRender>& portal : _portalRendererList) {
    if (portal.Get() == nullptr) continue;
    std::vector<PortalPathMap>* maps = PathMapsOf(*portal.Get());
    if (maps == nullptr) continue;
    if (PortalPathMap* map = PortalPathMapExtensions::Get(*maps, path)) map->active = false;
    // A portal stays on while another of its paths is active: with paths 1 and 2 both open,
    // closing 1 leaves it on, and closing 2 then turns it off.
    if (std::none_of(maps->begin(), maps->end(), [](const PortalPathMap& map) { return map.active; })) {
      portal->SetState(PortalRender::State::Off);
    }
  }
}

void WavePortalsSystem::Step(std::uint32_t currentTick, std::int32_t leadTicks, lockstep::FixedPoint deltaTime) {
  if (_currentWaveSpawnIndex < _waveSpawns.size()) {
    const sim::WaveSpawn& spawn = _waveSpawns[_currentWaveSpawnIndex];
    // Start ticks count from the wave's start. With an offset of 500, a lead of 30 and a StartTick
    // of 100, the portal opens at tick 570, as 70 + 30 reaches 100. Using float lets the
    // difference go below zero instead of wrapping.
    const float ticksIntoWave = static_cast<float>(currentTick) - _waveStartOffset;
    if (ticksIntoWave + static_cast<float>(leadTicks) >= static_cast<float>(spawn.StartTick)) {
      const auto path = static_cast<std::int32_t>(spawn.Path);
      // A path no portal serves has no timer: the entry is passed over, the wave goes on.
      if (const auto timer = _pathToTimerMapping.find(path); timer != _pathToTimerMapping.end()) {
        timer->second.total = portalTimeOpened;
        timer->second.Restart();
        ActivatePortals(path);
      }
      // One entry is consumed per call, so spawns due on the same tick open over successive
      // frames. A further spawn on an open path restarts its timer and prolongs the opening.
      ++_currentWaveSpawnIndex;
    }
  }
  // Timers run for closed paths too; when one fills there, the deactivation merely confirms the
  // closed state. Opening restarts the timer, so a fresh opening gets its full time, counted from
  // this same step.
  for (auto& [path, timer] : _pathToTimerMapping) {
    timer.Increase(deltaTime);
    if (!timer.IsFull()) continue;
    timer.total = portalTimeOpened;
    timer.Restart();
    DeactivatePortals(path);
  }
}

void WavePortalsSystem::LateUpdate() {
  // Until the first wave event there are no path maps or timers to work on.
  if (!_init || !VeyBehaviour::HasGameStarted()) return;
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (frame == nullptr) return;
  Step(CurrentTickOfFrame(), sim::FixedPointExtensions::ToTick(portalTimeToOpenBeforeSpawn, *frame), frame->DeltaTime());
}

}  // namespace client

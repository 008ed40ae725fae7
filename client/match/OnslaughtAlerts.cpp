/*
 * Watches the game frame after each update and turns it into two kinds of flashing alert.
 * OnslaughtSystem reduces the wave manager and its creeps to an OnslaughtWaveState, feeds that to
 * a small state machine and drives OnslaughtEffect and the HUD from its transitions.
 * CreepNearExitSystem gathers units into ExitCandidate records and flashes an exit's overlay when
 * one is close and lives are low. Both split reading the frame from deciding, so Observe and
 * Evaluate work on plain values.
 */
#include "client/match/OnslaughtAlerts.h"

#include "client/match/Entities.h"
#include "client/match/FlashEffects.h"
#include "client/match/PlayerManager.h"
#include "client/match/VeyBehaviour.h"
#include "platform/engine/Engine.h"
#include "platform/lockstep/EventDispatcher.h"
#include "simulation/core/Extensions.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/WaveManagerMethods.h"
#include "simulation/targeting/FollowPathMethods.h"
#include "simulation/units/BoardGeometry.h"
#include "simulation/units/EntityExtensions.h"

namespace client {

namespace {

// Every wave creep that counts for the wave end (of one owner, or of both for none) is dead.
bool AllWaveCreepsDead(const sim::Frame& frame, const sim::WaveManager& manager, std::optional<lockstep::PlayerIndex> owner) {
  // With no creeps to visit this stays true, so callers also test the wave's completed flag. After
  // the first living creep that counts, the remaining visits return at once.
  bool dead = true;
  frame.Entities().ForEach<sim::WaveCreep>([&](lockstep::EntityHandle entity, const sim::WaveCreep& creep) {
    if (!dead || (owner && sim::EntityExtensions::Owner(entity, frame) != *owner)) return;
    if ((manager.ConsiderAllCreepsToEndWave || !creep.IgnoreToEndWave) && sim::EntityExtensions::IsAlive(entity, frame)) dead = false;
  });
  return dead;
}

// The remaining path distance of a path follower; the largest value without a path.
lockstep::FixedPoint DistanceToExit(const sim::Frame& frame, lockstep::EntityHandle entity, const sim::FollowPath& follow) {
  // A missing path or node transform gives the largest value, which reads as far away; unreadable
  // lists or a node index out of range give zero, which reads as at the exit.
  const auto* path = frame.Entities().TryGet<sim::PathInstance>(follow.PathInstance);
  if (path == nullptr) return lockstep::FixedPoint::MaxValue();
  lockstep::FrameListView<lockstep::EntityHandle> nodes;
  lockstep::FrameListView<lockstep::FixedPoint> distances;
  if (!frame.Heap().TryView(path->PathNodes, nodes) || !frame.Heap().TryView(path->DistanceToExit, distances)) {
    return lockstep::FixedPoint::Zero();
  }
  const std::int32_t node = follow.TargetNode;
  if (node < 0 || node >= nodes.Count() || node >= distances.Count()) return lockstep::FixedPoint::Zero();
  const auto* nodeTransform = frame.Entities().TryGet<sim::VeyTransform>(nodes[node]);
  if (nodeTransform == nullptr) return lockstep::FixedPoint::MaxValue();
  const lockstep::FixedVector2 position =
      sim::PathsUtils::TransformPosition(sim::EntityExtensions::Owner(entity, frame), sim::EntityExtensions::Position(entity, frame));
  // A reverse walker takes the remainder of the stored distance: with a total of 30 and 20 at the
  // node it has 10 left, a forward walker 20. If the unit is still 2 from the node, the results
  // are 12 and 22.
  const lockstep::FixedPoint base = follow.ReverseDirection() ? path->TotalDistance - distances[node] : distances[node];
  return base + lockstep::Distance(position, {nodeTransform->Position.X, nodeTransform->Position.Y});
}

}  // namespace

IWaveAlertsHud* IWaveAlertsHud::Find() {
  engine::Engine* engine = engine::Engine::Current();
  return engine == nullptr ? nullptr : engine->FindObjectOfType<IWaveAlertsHud>();
}

// The halves follow the viewpoint, not the player number: the local player gets the bottom one,
// another number the top.
LoopedFlashEffect* OnslaughtEffect::HalfOf(std::int32_t player) const {
  return player == Entities::LocalPlayer ? _bottomEffect.Get() : _topEffect.Get();
}

void OnslaughtEffect::ShowPreEffect(std::int32_t player) {
  // The flag keeps a running warning from being started again; the range test also stops the -1
  // that SetState uses for no current player.
  if (player < 0 || player > 1 || _inPreEffect[static_cast<std::size_t>(player)]) return;
  if (LoopedFlashEffect* half = HalfOf(player)) {
    half->SetSpriteColor(redColor);
    half->Flash();
  }
  _inPreEffect[static_cast<std::size_t>(player)] = true;
}

void OnslaughtEffect::StopPreEffect(std::int32_t player) {
  if (player < 0 || player > 1) return;
  _inPreEffect[static_cast<std::size_t>(player)] = false;
  if (LoopedFlashEffect* half = HalfOf(player)) half->StopFlash();
}

// The given player's half turns red and the other green: for the local player bottom red and top
// green, otherwise the reverse. A call during a running sequence is dropped, colours included.
void OnslaughtEffect::ShowEffect(std::int32_t player, float delay) {
  if (_effect.IsRunning()) return;
  const bool local = player == Entities::LocalPlayer;
  if (LoopedFlashEffect* top = _topEffect.Get()) top->SetSpriteColor(local ? greenColor : redColor);
  if (LoopedFlashEffect* bottom = _bottomEffect.Get()) bottom->SetSpriteColor(local ? redColor : greenColor);
  _effect = engine::Engine::Get().Routines().Start(this, Sequence(delay));
}

// With a delay of 1, a first flash of 2 and halves of 3 seconds, _flashEffect runs from 1 to 3 and
// the halves from 3 to 6, in real time. The references are read again after each wait, because
// their objects may be destroyed meanwhile.
engine::Routine OnslaughtEffect::Sequence(float delay) {
  engine::WaitForSecondsRealtime start(delay);
  co_await &start;
  LoopedFlashEffect* full = _flashEffect.Get();
  if (full != nullptr) {
    full->Flash();
    engine::WaitForSecondsRealtime flash(full->GetDefaultFlashTime());
    co_await &flash;
    if (LoopedFlashEffect* again = _flashEffect.Get()) again->StopFlash();
  }
  if (LoopedFlashEffect* top = _topEffect.Get()) top->Flash();
  if (LoopedFlashEffect* bottom = _bottomEffect.Get()) {
    bottom->Flash();
    engine::WaitForSecondsRealtime halves(bottom->GetDefaultFlashTime());
    co_await &halves;
  }
  if (LoopedFlashEffect* top = _topEffect.Get()) top->StopFlash();
  if (LoopedFlashEffect* bottom = _bottomEffect.Get()) bottom->StopFlash();
}

OnslaughtSystem::~OnslaughtSystem() {
  // The handler captures this, so it must not stay registered after the system is gone.
  if (subscribed_) lockstep::EventDispatcher::Default().Unsubscribe(this, sim::EventOnslaughtTimeOut::Id);
}

void OnslaughtSystem::Start() {
  if (const engine::SceneObject* source = effectTemplate.Get()) {
    engine::SceneObject* instance = engine::Engine::Get().Instantiate(*source, Owner());
    instance->SetPosition({0, 0, 0});
    _onslaughtEffect = instance->GetComponentInChildren<OnslaughtEffect>(true);
  }
  _currentWave = -1;
  lockstep::EventDispatcher::Default().Subscribe<sim::EventOnslaughtTimeOut>(this, [this](const sim::EventOnslaughtTimeOut&) {
    OnslaughtStartTimeOut();
  });
  subscribed_ = true;
}

void OnslaughtSystem::OnslaughtStartTimeOut() {
  if (_state == EState::WarningEffect) SetState(EState::EndWave);
}

// The nested SetState(None) in ClearWave and EndWave does the leaving work while _state is still
// the old one, then the outer call writes its own state last. So a time-out goes from
// WarningEffect to EndWave and stays there, not at None, until Observe sees another wave number.
void OnslaughtSystem::SetState(EState newState) {
  if (newState == _state) return;
  IWaveAlertsHud* hud = IWaveAlertsHud::Find();
  switch (newState) {
    case EState::None:
      if (_state == EState::WarningEffect && hud != nullptr) hud->ShowWaveDraw();
      _currentPlayer = -1;
      StopPreEffect();
      break;
    case EState::ClearWave:
      // Must come before the reset, which sets _currentPlayer to -1.
      ShowEffect(_currentPlayer, 0);
      SetState(EState::None);
      break;
    case EState::WarningEffect:
      if (OnslaughtEffect* effect = _onslaughtEffect.Get()) effect->ShowPreEffect(_currentPlayer);
      if (_currentPlayer != Entities::LocalPlayer && hud != nullptr) hud->ShowWaveClear(_currentPlayer);
      break;
    case EState::EndWave:
      if (_currentPlayer == Entities::LocalPlayer && hud != nullptr) hud->UpdateFeedbackLives();
      ShowEffect(_currentPlayer, 0);
      // Still the old state here: leaving the warning shows the wave-draw message too.
      SetState(EState::None);
      break;
  }
  _state = newState;
}

void OnslaughtSystem::StopPreEffect() {
  if (OnslaughtEffect* effect = _onslaughtEffect.Get()) {
    effect->StopPreEffect(0);
    effect->StopPreEffect(1);
  }
}

void OnslaughtSystem::ShowEffect(std::int32_t player, float delay) {
  // The warning uses the same halves as the sequence, so it is stopped before ShowEffect recolours
  // them.
  StopPreEffect();
  if (OnslaughtEffect* effect = _onslaughtEffect.Get()) effect->ShowEffect(player, delay);
}

// A new wave number resets first, a finished wave comes next, and a warning starts only from None,
// so repeated observations do not restart it. For example, {true, false} sets player 0 and warns;
// {true, true} with waveDone then returns to None and asks the HUD for the draw message. If both
// players finish within one observation, no warning appears.
void OnslaughtSystem::Observe(const OnslaughtWaveState& wave) {
  if (wave.currentWave != _currentWave) {
    _currentWave = wave.currentWave;
    SetState(EState::None);
  }
  if (wave.waveDone) {
    if (_state != EState::EndWave) SetState(EState::None);
    return;
  }
  if (_state != EState::None) return;
  if (wave.ownWaveDone[0] && !wave.ownWaveDone[1]) {
    _currentPlayer = 0;
    SetState(EState::WarningEffect);
  } else if (wave.ownWaveDone[1] && !wave.ownWaveDone[0]) {
    _currentPlayer = 1;
    SetState(EState::WarningEffect);
  }
}

std::optional<OnslaughtWaveState> OnslaughtSystem::WaveStateOf(const sim::Frame& frame) {
  const sim::WaveManager* manager = sim::WaveManager::Instance(frame);
  if (manager == nullptr) return std::nullopt;
  OnslaughtWaveState wave;
  wave.currentWave = manager->CurrentWave();
  wave.waveDone = manager->WaveCompleted() && AllWaveCreepsDead(frame, *manager, std::nullopt);
  const std::array<std::uint8_t, 2> completed{sim::WaveManagerFlags::WavePlayer0Completed, sim::WaveManagerFlags::WavePlayer1Completed};
  // A player's wave is done only when their flag bit is set and none of their counting creeps is
  // alive.
  for (std::int32_t player = 0; player < 2; ++player) {
    const auto index = static_cast<std::size_t>(player);
    wave.ownWaveDone[index] = (manager->Flags & completed[index]) != 0 &&
                              AllWaveCreepsDead(frame, *manager, lockstep::PlayerIndex::FromIndex(player));
  }
  return wave;
}

void OnslaughtSystem::LateUpdate() {
  if (!VeyBehaviour::HasGameStarted()) return;
  const sim::Frame* frame = VeyBehaviour::Frame();
  const sim::Gameplay* gameplay = VeyBehaviour::GetGameplay();
  if (frame == nullptr || gameplay == nullptr || !gameplay->IsInGameEvent(sim::EInGameEvent::ONSLAUGHT)) return;
  if (const std::optional<OnslaughtWaveState> wave = WaveStateOf(*frame)) Observe(*wave);
}

CreepNearExitSystem::~CreepNearExitSystem() {
  engine::Engine* engine = engine::Engine::Current();
  // At shutdown the engine may already be gone, and then nothing is left to destroy the overlays
  // with.
  if (engine == nullptr) return;
  for (const engine::Ref<LoopedFlashEffect>& overlay : _flashAlertOfPlayer) {
    if (overlay.Get() != nullptr) engine->Destroy(overlay->Owner());
  }
}

void CreepNearExitSystem::Start() {
  const engine::SceneObject* source = alertTemplate.Get();
  if (source == nullptr) return;
  const std::array<engine::Vector3, 2> places{engine::Vector3{0, -2.99f, 0}, engine::Vector3{0, 2.99f, 0}};
  for (std::size_t i = 0; i < 2; ++i) {
    engine::SceneObject* instance = engine::Engine::Get().Instantiate(*source, Owner());
    instance->SetPosition(places[i]);
    _flashAlertOfPlayer[i] = instance->GetComponentInChildren<LoopedFlashEffect>(true);
  }
}

LoopedFlashEffect* CreepNearExitSystem::OverlayOfExit(std::int32_t exit, std::int32_t localPlayer) const {
  // Overlay 0 is the lower one. The swap for local player 1 puts the local exit there for both
  // players: exit 1 becomes index 0 and exit 0 index 1.
  const std::int32_t index = localPlayer == 1 ? 1 - exit : exit;
  return _flashAlertOfPlayer[static_cast<std::size_t>(index)].Get();
}

void CreepNearExitSystem::FlashAlert(std::int32_t exit, std::array<std::int32_t, 2> lives, std::int32_t localPlayer) {
  // Exits and lives share the player index, so exit 1 flashes only while player 1 has at most 1
  // life.
  if (lives[static_cast<std::size_t>(exit)] >= 2) return;
  if (LoopedFlashEffect* overlay = OverlayOfExit(exit, localPlayer)) overlay->Flash();
}

// A unit of owner 0 heads for exit 1, one of any other owner, -1 included, for exit 0, and a
// distance equal to _distance counts as near. One near unit settles an exit, so later units for it
// are skipped and the loop ends once both are settled.
void CreepNearExitSystem::Evaluate(const std::vector<ExitCandidate>& units, std::array<std::int32_t, 2> lives, std::int32_t localPlayer) {
  _exitOfPlayer = {false, false};
  for (const ExitCandidate& unit : units) {
    const std::int32_t exit = unit.owner == 0 ? 1 : 0;
    const auto index = static_cast<std::size_t>(exit);
    if (_exitOfPlayer[index] || unit.unitType != sim::EUnitType::Unit || !unit.hasHealth || !unit.hasFollowPath) continue;
    if (unit.distanceToExit > _distance) continue;
    _exitOfPlayer[index] = true;
    FlashAlert(exit, lives, localPlayer);
    if (_exitOfPlayer[0] && _exitOfPlayer[1]) break;
  }
  for (std::int32_t exit = 0; exit < 2; ++exit) {
    if (_exitOfPlayer[static_cast<std::size_t>(exit)]) continue;
    if (LoopedFlashEffect* overlay = OverlayOfExit(exit, localPlayer)) overlay->StopFlash();
  }
}

// Units that cannot raise an alert are collected too, since Evaluate does the filtering; one
// without FollowPath gets the largest distance.
std::vector<ExitCandidate> CreepNearExitSystem::CandidatesOf(const sim::Frame& frame) {
  std::vector<ExitCandidate> units;
  const auto& store = frame.Entities();
  store.ForEach<sim::Unit>([&](lockstep::EntityHandle entity, const sim::Unit& unit) {
    ExitCandidate candidate;
    const lockstep::PlayerIndex owner = sim::EntityExtensions::Owner(entity, frame);
    candidate.owner = owner.IsValid() ? owner.Index() : -1;
    candidate.unitType = unit.UnitType;
    candidate.hasHealth = store.TryGet<sim::Health>(entity) != nullptr;
    const auto* follow = store.TryGet<sim::FollowPath>(entity);
    candidate.hasFollowPath = follow != nullptr;
    candidate.distanceToExit = follow == nullptr ? lockstep::FixedPoint::MaxValue() : DistanceToExit(frame, entity, *follow);
    units.push_back(candidate);
  });
  return units;
}

void CreepNearExitSystem::LateUpdate() {
  if (!VeyBehaviour::HasGameStarted()) return;
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (frame == nullptr) return;
  // Two lives is enough to keep FlashAlert quiet, so a player whose state comes back null raises
  // no alert.
  std::array<std::int32_t, 2> lives{2, 2};
  for (std::int32_t player = 0; player < 2; ++player) {
    const sim::Player* state = PlayerManager::GetPlayer(lockstep::PlayerIndex::FromIndex(player));
    if (state != nullptr) lives[static_cast<std::size_t>(player)] = state->Lives;
  }
  Evaluate(CandidatesOf(*frame), lives, Entities::LocalPlayer);
}

}  // namespace client

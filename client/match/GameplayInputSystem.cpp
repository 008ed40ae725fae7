/*
 * Turns one-finger touch input into selections, drag feedback and player commands while the
 * gameplay state allows it. Update reads the touches and routes them by phase: a beginning may
 * start a drag, movement refreshes its line, and an end either finishes the drag or counts as a
 * tap. State, draggingEntity_ and currentSelectedCard_ carry the gesture from frame to frame.
 * draggingEntity_ outlives a short drag on purpose: the unit stays armed, and the next tap is
 * handled as the end of its drag. Hit tests and commands use simulation positions, while feedback
 * and the clamping of the target use client positions, so each conversion between the two matters.
 */
#include "client/match/GameplayInputSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "client/match/ClientEvents.h"
#include "client/match/Entities.h"
#include "client/match/EntityUtils.h"
#include "client/match/FindUnitsHelper.h"
#include "client/match/HudBoundsManager.h"
#include "client/match/MatchCommands.h"
#include "client/match/QuickMenuSystem.h"
#include "client/match/SelectionFeedbackSystem.h"
#include "client/match/SelectionManager.h"
#include "client/match/UICard.h"
#include "client/match/UICardManager.h"
#include "client/match/UserInputLock.h"
#include "client/match/VeyBehaviour.h"
#include "client/match/CameraSystem.h"
#include "client/shell/TouchController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/ui/Elements.h"
#include "platform/lockstep/SessionRunner.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/targeting/GridManagerMethods.h"

namespace client {

namespace {

// Squared so that it compares directly with DistanceSquared, with no square root.
constexpr float MinDragDistanceSquared = GameplayInputSystem::MinDragDistance * GameplayInputSystem::MinDragDistance;

engine::Vector2 Flat(engine::Vector3 v) { return {v.x, v.y}; }

engine::Vector2 PositionOf(const sim::VeyTransform& transform) { return {transform.Position.X.ToFloat(), transform.Position.Y.ToFloat()}; }

// Simulation space to client space, in the plane.
engine::Vector2 ToClient(engine::Vector2 simulation) { return Flat(EntityUtils::ToClientPosition({simulation.x, simulation.y, 0})); }

lockstep::FixedVector2 ToFixed(engine::Vector2 v) { return {lockstep::FixedPoint::FromFloat(v.x), lockstep::FixedPoint::FromFloat(v.y)}; }

float DistanceSquared(engine::Vector2 a, engine::Vector2 b) { return (a - b).SqrMagnitude(); }

// A handle can be valid in form and still name an entity that has since been destroyed, so both
// tests are needed before a stored handle is used.
bool Exists(const sim::Frame& frame, lockstep::EntityHandle entity) { return entity.IsValid() && frame.Entities().Exists(entity); }

// The squad the entity is, or the live squad its unit belongs to; none.
lockstep::EntityHandle SquadOf(const sim::Frame& frame, lockstep::EntityHandle entity) {
  // A squad answers for itself. A unit answers with its squad only while that squad exists and
  // still has its Squad component, so a unit left behind by a destroyed squad gives None and is
  // treated as a single entity.
  const auto& entities = frame.Entities();
  if (entities.Has<sim::Squad>(entity)) return entity;
  const sim::Unit* unit = entities.TryGet<sim::Unit>(entity);
  if (unit != nullptr && Exists(frame, unit->Squad) && entities.Has<sim::Squad>(unit->Squad)) return unit->Squad;
  return lockstep::EntityHandle::None;
}

lockstep::FrameListView<lockstep::EntityHandle> MembersOf(const sim::Frame& frame, const sim::Squad& squad) {
  // A failed TryView is not reported to the caller. Code that indexes the members therefore tests
  // Empty() first, as HandleDragEnded does.
  lockstep::FrameListView<lockstep::EntityHandle> members;
  static_cast<void>(frame.Heap().TryView(squad.Entities, members));
  return members;
}

bool SelectableEnabled(const sim::Frame& frame, lockstep::EntityHandle entity) {
  // An entity with no Selectable component counts as disabled.
  const sim::Selectable* selectable = frame.Entities().TryGet<sim::Selectable>(entity);
  return selectable != nullptr && !selectable->IsDisabled;
}

// A local match not against the bot: the player plays both sides.
bool PlaysBothSides(const sim::Frame& frame) { return VeyBehaviour::IsLocal() && !frame.Config().PlayVersusBot; }

std::int32_t OwnerIndex(const sim::Frame& frame, lockstep::EntityHandle entity) {
  return sim::EntityExtensions::Owner(entity, frame).Index();
}

}  // namespace

GameplayInputSystem::GameplayInputSystem() = default;
GameplayInputSystem::~GameplayInputSystem() = default;

void GameplayInputSystem::Awake() {
  touches_ = std::make_unique<TouchController>();
  // Sized up front because Update indexes this array directly; its loop is bounded by the array's
  // size as well as by the count read.
  touches_->touchArray.resize(MAXTOUCHES);
  selectionFeedback_ = engine::Engine::Get().FindObjectOfType<SelectionFeedbackSystem>(true);
  hudBoundsManager_ = HudBoundsManager::Instance();
  // Input stays off until Update sees a gameplay state that enables it, such as Match or
  // WaveCountdown.
  isDisabled_ = true;
  engine::Engine::Get().GetInput().multiTouchEnabled = false;
}

void GameplayInputSystem::Start() {
  ClientEvents* events = ClientEvents::Instance();
  events->EventHideHud.Connect(Signal<>::Bind(this, &GameplayInputSystem::OnUserInputLockRevoked));
  events->EventSpellStartDrag.Connect(Signal<UICard*>::Bind(this, &GameplayInputSystem::OnSpellStartDrag));
  // Kept so that OnDestroy disconnects from the very object connected here, and skips the
  // disconnects when that object is already gone.
  events_ = events;
}

void GameplayInputSystem::OnDestroy() {
  if (ClientEvents* events = events_.Get()) {
    events->EventHideHud.Disconnect(Signal<>::Bind(this, &GameplayInputSystem::OnUserInputLockRevoked));
    events->EventSpellStartDrag.Disconnect(Signal<UICard*>::Bind(this, &GameplayInputSystem::OnSpellStartDrag));
    if (UICardManager* hand = spellCastSource_.Get()) {
      hand->EventSpellCast.Disconnect(Signal<UICard*, engine::Vector2>::Bind(this, &GameplayInputSystem::OnSpellCast));
    }
    // This connection is made only once a card has been selected, so the flag tells whether there
    // is anything to disconnect.
    if (listensToSpellUnselect_) {
      events->EventSpellUnselect.Disconnect(
          Signal<const sim::authoring::PowerSettingsAsset*>::Bind(this, &GameplayInputSystem::OnSpellUnselect));
    }
  }
  UserInputLock::Release();
  SingletonSimulationBehaviour<GameplayInputSystem>::OnDestroy();
}

void GameplayInputSystem::SetGameplayState(sim::EGameplayState state) {
  // States not named here leave the flag as it was: going from Match to an unlisted state keeps
  // input on, and going there from Warmup keeps it off.
  switch (state) {
    case sim::EGameplayState::Warmup:
    case sim::EGameplayState::MatchEnd:
    case sim::EGameplayState::WaveModifierSelection: isDisabled_ = true; break;
    case sim::EGameplayState::Match:
    case sim::EGameplayState::WaveCountdown: isDisabled_ = false; break;
    default: break;
  }
}

void GameplayInputSystem::SetCurrentSelectedCard(UICard* card) {
  // Null clears the card but leaves the connections below in place for the next one.
  currentSelectedCard_ = card;
  if (card == nullptr) return;
  // The hand's event is connected on first use, and again only when the instance differs from the
  // one remembered. Without the comparison, each selected card would add another connection and
  // one cast would reach OnSpellCast several times.
  if (UICardManager* hand = UICardManager::Instance(); hand != nullptr && hand != spellCastSource_.Get()) {
    hand->EventSpellCast.Connect(Signal<UICard*, engine::Vector2>::Bind(this, &GameplayInputSystem::OnSpellCast));
    spellCastSource_ = hand;
  }
  if (listensToSpellUnselect_) return;
  ClientEvents::Instance()->EventSpellUnselect.Connect(
      Signal<const sim::authoring::PowerSettingsAsset*>::Bind(this, &GameplayInputSystem::OnSpellUnselect));
  listensToSpellUnselect_ = true;
}

void GameplayInputSystem::OnSpellStartDrag(UICard* card) { currentSelectedCard_ = card; }

void GameplayInputSystem::OnSpellUnselect(const sim::authoring::PowerSettingsAsset* /*settings*/) {
  // The settings are ignored: an unselect drops the current card whichever power it names.
  currentSelectedCard_ = nullptr;
  if (UICardManager* hand = UICardManager::Instance()) hand->StopDragging();
}

void GameplayInputSystem::OnSpellCast(UICard* /*card*/, engine::Vector2 /*position*/) {
  // A cast needs a current card. The pointer is not cleared here but elsewhere, for instance by
  // OnSpellUnselect, so a cast that arrives after the clearing ends in this log instead of a null
  // dereference.
  if (currentSelectedCard_ == nullptr) {
    engine::Logger::LogError("Careful On Spell casted event should not be invoked more than once");
    return;
  }
  currentSelectedCard_->Deselect();
}

void GameplayInputSystem::StopDragging(bool unselect) {
  // Takes down the visuals and, if asked, the selection. State and draggingEntity_ are left to the
  // caller, because a short drag must end the visuals and yet keep its entity armed.
  if (SelectionFeedbackSystem* feedback = selectionFeedback_.Get()) feedback->StopDragging();
  if (!unselect) return;
  if (SelectionManager* selection = SelectionManager::Instance()) selection->UnselectAll();
}

void GameplayInputSystem::OnUserInputLockRevoked() {
  // The selection is cleared only if a drag was in progress, but an armed entity is dropped in
  // either case, so a later tap cannot send it.
  if (State == InputState::Dragging) StopDragging(true);
  draggingEntity_ = lockstep::EntityHandle::None;
  State = InputState::Idle;
}

engine::Camera* GameplayInputSystem::WorldCamera() const { return CameraSystem::GetCamera(); }

bool GameplayInputSystem::IsAlive(lockstep::EntityHandle entity) const {
  const sim::Frame* frame = VeyBehaviour::Frame();
  return frame != nullptr && Exists(*frame, entity);
}

void GameplayInputSystem::Update() {
  // With a second finger down the whole frame is skipped, including the gameplay state check; a
  // running drag keeps its State and goes on afterwards.
  if (engine::Engine::Get().GetInput().TouchCount() > 1) return;
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (frame == nullptr) return;
  const sim::Gameplay* gameplay = VeyBehaviour::GetGameplay();
  if (gameplay == nullptr) return;
  // The last state is remembered so that SetGameplayState runs only on a change. This must come
  // before the isDisabled_ test, or input that is off could never be turned on again.
  if (gameplay->State != state_) {
    SetGameplayState(gameplay->State);
    state_ = gameplay->State;
  }
  if (isDisabled_) return;
  // Dragging can be disabled while a drag is running. The drag is then abandoned without a
  // command, and its entity is disarmed.
  if (dragDisabled_ && State == InputState::Dragging) {
    StopDragging(true);
    draggingEntity_ = lockstep::EntityHandle::None;
    State = InputState::Idle;
  }
  const float dt = engine::Engine::Get().GetTime().DeltaTime();
  // Measures the time since the last accepted beginning of a touch, which resets it to zero. An
  // end counts as a tap only up to TAPDTTHRESHOLD; a longer press that did not become a drag does
  // nothing.
  beginTouchTimeElapsed_ += dt;
  TouchController* touches = touches_.get();
  if (touches == nullptr) return;
  const int count = touches->ReadInput(dt);

  SelectionFeedbackSystem* feedback = selectionFeedback_.Get();
  // The entity is looked up again each frame because it may have died since the drag began. If it
  // lives, the start of the line follows it even while the finger rests.
  const sim::VeyTransform* dragged = Exists(*frame, draggingEntity_) ? frame->Entities().TryGet<sim::VeyTransform>(draggingEntity_) : nullptr;
  if (State == InputState::Dragging && dragged != nullptr && feedback != nullptr) {
    feedback->RefreshLineStartPosition(ToClient(GetDragStartFeedbackPosition(draggingEntity_, PositionOf(*dragged))));
  }

  const engine::Camera* camera = WorldCamera();
  if (camera == nullptr) return;
  const HudBoundsManager* hud = hudBoundsManager_.Get();
  // The reported count is cut to the limit and to the array's real size, so an index can never run
  // past the array.
  const int records = std::min({count, MAXTOUCHES, static_cast<int>(touches->touchArray.size())});
  for (int i = 0; i < records; ++i) {
    FlintTouch& touch = touches->touchArray[static_cast<std::size_t>(i)];
    // Tested on the screen position, before any conversion. It stops new touches and taps on the
    // HUD, but not the end of a drag: one released over the HUD is still finished.
    const bool blocked = hud != nullptr && hud->IsBlocked(touch.position);
    const engine::Vector2 client = Flat(camera->ScreenToWorldPoint({touch.position.x, touch.position.y, 0}));
    const engine::Vector2 simulation = Flat(EntityUtils::FromClientPosition({client.x, client.y, 0}));
    switch (touch.phase) {
      case engine::TouchPhase::Ended:
        if (State == InputState::Dragging) {
          HandleDragEnded(client, simulation, draggingEntity_);
        } else if (!blocked && beginTouchTimeElapsed_ <= TAPDTTHRESHOLD) {
          Tap(simulation, client);
        }
        break;
      case engine::TouchPhase::Moved:
        if (State == InputState::Dragging) HandleDragMoved(client, draggingEntity_);
        break;
      case engine::TouchPhase::Began:
        if (blocked) {
          // touch is a reference, so the cancelled phase is written back into the controller's
          // array.
          touch.phase = engine::TouchPhase::Canceled;
        } else {
          beginTouchTimeElapsed_ = 0;
          TouchBegan(simulation);
        }
        break;
      case engine::TouchPhase::Stationary:
      case engine::TouchPhase::Canceled: break;
    }
  }
}

void GameplayInputSystem::TouchBegan(engine::Vector2 simulationPosition) {
  const sim::Frame* frame = VeyBehaviour::Frame();
  lockstep::EntityHandle entity = lockstep::EntityHandle::None;
  // The order of the tests matters: entity is filled in by the helper, so the component check must
  // follow it. Failing here sets State to Idle but leaves draggingEntity_ alone, and so an armed
  // unit survives the start of the tap that will send it.
  if (frame == nullptr || dragDisabled_ || !FindUnitsHelper::TryGetSelectableToDrag(*frame, VeyBehaviour::IsLocal(), simulationPosition, entity) ||
      !frame->Entities().Has<sim::SelectableDraggable>(entity)) {
    State = InputState::Idle;
    return;
  }
  // An entity that is still armed and alive is not replaced. Touching another draggable one then
  // continues the drag of the armed entity, with its old start position.
  if (!Exists(*frame, draggingEntity_)) {
    draggingEntity_ = entity;
    draggingWorldStartPos_ = simulationPosition;
    if (SelectionFeedbackSystem* feedback = selectionFeedback_.Get()) {
      feedback->StartDragging(ToClient(GetUnitDragStartPosition(entity, simulationPosition)));
    }
    SelectionManager* selection = SelectionManager::Instance();
    const lockstep::EntityHandle squad = SquadOf(*frame, entity);
    // Touching one member selects the whole squad. A lone entity is selected only when there is no
    // current card.
    if (selection != nullptr && squad.IsValid()) {
      const auto members = MembersOf(*frame, frame->Entities().Get<sim::Squad>(squad));
      selection->Select({members.begin(), members.end()});
    } else if (selection != nullptr && currentSelectedCard_ == nullptr) {
      const lockstep::EntityHandle alone[] = {entity};
      selection->Select(alone);
    }
  }
  State = InputState::Dragging;
}

void GameplayInputSystem::HandleDragMoved(engine::Vector2 clientPosition, lockstep::EntityHandle entity) {
  SelectionFeedbackSystem* feedback = selectionFeedback_.Get();
  if (feedback == nullptr) return;
  const sim::Frame* frame = VeyBehaviour::Frame();
  // The entity may die under the finger; its line is then taken down instead of being drawn from a
  // stale place.
  if (frame == nullptr || !Exists(*frame, entity) || !frame->Entities().Has<sim::VeyTransform>(entity)) {
    feedback->StopDragging();
    return;
  }
  const engine::Vector2 own = PositionOf(frame->Entities().Get<sim::VeyTransform>(entity));
  // The start is worked out anew on each move, since the unit or its squad may be walking while
  // the finger drags.
  feedback->SetDraggingStartPosition(ToClient(GetUnitDragStartPosition(entity, own)));
  feedback->SetDraggingEndPosition(clientPosition);
}

void GameplayInputSystem::HandleDragEnded(engine::Vector2 clientPosition, engine::Vector2 simulationPosition, lockstep::EntityHandle entity) {
  // Called from Update when a drag is released, and from Tap with the tapped point when an entity
  // is armed.
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (frame == nullptr) return;
  const auto& entities = frame->Entities();
  const sim::Unit* unit = entities.TryGet<sim::Unit>(entity);
  if (unit == nullptr) return;
  // Measured in simulation space from where the touch began, not from the unit. The comparison is
  // strict, so a drag of exactly MinDragDistance is a full one.
  const bool isShort = DistanceSquared(simulationPosition, draggingWorldStartPos_) < MinDragDistanceSquared;
  // With a selected card, releasing a drag on an entity of type Unit belongs to the card: the
  // method ends here and sends no move.
  if (CardIsSelected() && unit->UnitType == sim::EUnitType::Unit) {
    // The card hand plays or drops the card.
    if (UICardManager* hand = UICardManager::Instance()) hand->OnCardPointerUp(currentSelectedCard_);
    StopDragging(!isShort);
    draggingEntity_ = lockstep::EntityHandle::None;
    State = InputState::Idle;
    return;
  }
  if (UICardManager* hand = UICardManager::Instance()) hand->StopDragging();
  currentSelectedCard_ = nullptr;
  // A short drag keeps its selection, since the unit is about to be armed; a full one clears it.
  StopDragging(!isShort);
  State = InputState::Idle;
  if (!entity.IsValid()) return;
  SelectionManager* selection = SelectionManager::Instance();
  if (isShort) {
    // Armed: the next tap on the board sends it there.
    const lockstep::EntityHandle armed[] = {entity};
    if (selection != nullptr) selection->SelectOnEnd(armed);
    // draggingEntity_ is left set on this path, and that is what arms the unit: Tap tests the
    // handle and calls this method again with the new point.
    return;
  }
  const bool bothSides = PlaysBothSides(*frame);
  const std::int32_t owner = OwnerIndex(*frame, entity);
  // Outside a match where one player plays both sides, only the local player's own units take a
  // move order.
  if (!bothSides && owner != Entities::LocalPlayer) return;

  engine::Vector2 target = clientPosition;
  lockstep::EntityHandle barrack = unit->TowerBarrack;
  // When the unit names no barrack and the entity is itself a squad, the first member's barrack
  // stands for all of them. An empty squad leaves the handle invalid, and the target is then not
  // limited.
  if (!barrack.IsValid()) {
    if (const sim::Squad* squad = entities.TryGet<sim::Squad>(entity)) {
      const auto members = MembersOf(*frame, *squad);
      const sim::Unit* first = members.Empty() ? nullptr : entities.TryGet<sim::Unit>(members[0]);
      if (first != nullptr) barrack = first->TowerBarrack;
    }
  }
  if (Exists(*frame, barrack)) {
    const sim::TowerBarrack* range = entities.TryGet<sim::TowerBarrack>(barrack);
    const sim::VeyTransform* at = entities.TryGet<sim::VeyTransform>(barrack);
    if (range != nullptr && at != nullptr) {
      const engine::Vector2 centre = ToClient(PositionOf(*at));
      const float radius = range->Range.ToFloat();
      const float m = sim::Constants::RangeMultiplier.ToFloat();
      const engine::Vector2 d = target - centre;
      // The range is an ellipse: radius wide and radius * m high, measured from the centre. A
      // target on or beyond its edge is moved onto the edge. With radius 5 and m 0.8, an offset of
      // (6, 8) gives 36 + 100 = 136, which is at least 25; its direction (0.6, 0.8) becomes the
      // offset (3, 3.2), and (3/5)² + (3.2/4)² = 1. Unless m is 1, the result can lie slightly off
      // the line the finger drew.
      if (d.x * d.x + (d.y / m) * (d.y / m) >= radius * radius) {
        const float length = std::sqrt(d.SqrMagnitude());
        // Avoids dividing by a length near zero; the target then becomes the centre itself.
        const engine::Vector2 n = length > 0.00001f ? d * (1 / length) : engine::Vector2{};
        target = {centre.x + n.x * radius, centre.y + n.y * radius * m};
      }
    }
  }

  SelectionFeedbackSystem* feedback = selectionFeedback_.Get();
  const sim::GridManager* grid = sim::GridManager::Instance(*frame);
  const sim::VeyTransform* transform = entities.TryGet<sim::VeyTransform>(entity);
  lockstep::FixedVector2 snapped{};
  std::uint16_t tile = 0;
  // Both points go to the grid in client space, and the snapped point comes back in client space
  // as well. Without a grid or a transform the target counts as off the path.
  const bool onPath = grid != nullptr && transform != nullptr &&
                      grid->GetFurthestPathPositionInSegment(*frame, ToFixed(ToClient(PositionOf(*transform))), ToFixed(target),
                                                             snapped, tile, unit->IsFlying());
  if (!onPath) {
    if (feedback != nullptr) feedback->ShowInvalidPosition(target);
    return;
  }
  target = {snapped.X.ToFloat(), snapped.Y.ToFloat()};
  // From here on target is the client position used for feedback, and destination is the same
  // point in simulation space, used for the check, the command and the event. Swapping them would
  // show or send the wrong place.
  const engine::Vector2 destination = Flat(EntityUtils::FromClientPosition({target.x, target.y, 0}));
  ClientEvents* events = ClientEvents::Instance();
  if (!events->IsValidDragPosition(destination)) {
    if (feedback != nullptr) feedback->ShowInvalidPosition(target);
    return;
  }
  if (feedback != nullptr) {
    if (entities.Has<sim::Squad>(entity) || Exists(*frame, unit->Squad)) feedback->ShowRallyPoint(target);
    feedback->ShowValidPosition(target);
    const sim::Respawn* respawn = entities.TryGet<sim::Respawn>(entity);
    // A hero whose respawn is running gets the rally point even when it belongs to no squad.
    if (respawn != nullptr && respawn->IsRunning && unit->IsHero()) {
      feedback->ShowRallyPoint(target);
      feedback->ShowValidPosition(target);
    }
  }
  sim::DragDraggableCommand command;
  command.Entity = entity;
  command.WorldPosition = ToFixed(destination);
  command.Tile = tile;
  // When one player plays both sides, the order goes out in the name of the unit's owner, so that
  // each side's units obey.
  Send(bothSides ? owner : Entities::LocalPlayer, command);
  // Cleared once the order is sent, so that the next tap does not send the same unit again.
  draggingEntity_ = lockstep::EntityHandle::None;
  events->EventEntityDrag.Emit(entity, destination);
}

void GameplayInputSystem::Tap(engine::Vector2 simulationPosition, engine::Vector2 clientPosition) {
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (frame == nullptr) return;
  const sim::Unit* armedUnit = draggingEntity_.IsValid() ? frame->Entities().TryGet<sim::Unit>(draggingEntity_) : nullptr;
  // For an armed flying unit the tap is a destination even when it lands on another entity, so the
  // entity found below is passed over. An armed ground unit gives way to the tapped entity.
  const bool flying = armedUnit != nullptr && armedUnit->IsFlying();
  lockstep::EntityHandle entity = lockstep::EntityHandle::None;
  const bool found = FindUnitsHelper::TryGetSelectableToDrag(*frame, VeyBehaviour::IsLocal(), simulationPosition, entity);
  if (!flying && found) {
    TapEntity(entity, clientPosition);
    StopCardWhenIdle();
    return;
  }
  // Noted before the handle is cleared. It means that an armed entity took the tap, even if
  // HandleDragEnded then refused the target, and it keeps the info selection below from appearing
  // for that same tap.
  const bool sent = draggingEntity_.IsValid();
  if (sent) HandleDragEnded(clientPosition, simulationPosition, draggingEntity_);
  if (CardIsSelected()) {
    if (UICardManager* hand = UICardManager::Instance()) hand->OnCardPointerUp(currentSelectedCard_);
  }
  draggingEntity_ = lockstep::EntityHandle::None;
  SelectionManager* selection = SelectionManager::Instance();
  if (selection != nullptr) selection->UnselectAll();
  UserInputLock::Revoke();
  lockstep::EntityHandle info = lockstep::EntityHandle::None;
  // Comes after UnselectAll, so that the selection made here is not the one being cleared.
  if (!sent && selection != nullptr && FindUnitsHelper::TryGetSelectableToShowInfo(*frame, simulationPosition, info)) {
    const lockstep::EntityHandle shown[] = {info};
    selection->SelectOnEnd(shown);
  }
  StopCardWhenIdle();
}

// Having a current card is not enough: the card must also report itself selected. TouchBegan and
// the holder branch of TapEntity test the bare pointer instead, which is the wider condition.
bool GameplayInputSystem::CardIsSelected() const { return currentSelectedCard_ != nullptr && currentSelectedCard_->GetIsSelected(); }

void GameplayInputSystem::StopCardWhenIdle() {
  // The hand is left alone while a card is current or an entity is armed, since the gesture is
  // then still waiting for its target.
  if (currentSelectedCard_ != nullptr || draggingEntity_.IsValid()) return;
  if (UICardManager* hand = UICardManager::Instance()) hand->StopDragging();
}

void GameplayInputSystem::TapEntity(lockstep::EntityHandle entity, engine::Vector2 clientPosition) {
  // The frame is dereferenced unchecked, so the caller must have tested it, as Tap does; the
  // entity must also have a transform.
  const sim::Frame& frame = *VeyBehaviour::Frame();
  const auto& entities = frame.Entities();
  const engine::Vector2 position = PositionOf(entities.Get<sim::VeyTransform>(entity));
  const bool bothSides = PlaysBothSides(frame);
  const bool onLocalSide = EntityUtils::IsOnLocalPlayerSide({position.x, position.y, 0});
  const bool tappable = entities.Has<sim::SelectableTappable>(entity);
  sim::TapCommand tap;
  tap.Entity = entity;
  // The command carries the entity's own position, not the point the finger touched.
  tap.WorldPosition = ToFixed(position);
  const sim::Unit* unit = entities.TryGet<sim::Unit>(entity);
  if (unit != nullptr && unit->IsActive()) {
    const std::int32_t owner = OwnerIndex(frame, entity);
    const std::int32_t player = VeyBehaviour::IsLocal() ? owner : Entities::LocalPlayer;
    switch (unit->UnitType) {
      case sim::EUnitType::Holder:
      case sim::EUnitType::Tower:
      case sim::EUnitType::UnlockableHolder:
        // A card or an armed unit cannot be placed on a tower or holder, so the tap shows an
        // invalid mark and opens no menu.
        if (currentSelectedCard_ != nullptr || draggingEntity_.IsValid()) {
          if (SelectionFeedbackSystem* feedback = selectionFeedback_.Get()) feedback->ShowInvalidPosition(clientPosition);
        } else if (bothSides || owner == Entities::LocalPlayer) {
          if (QuickMenuSystem* quickMenu = QuickMenuSystem::Instance()) {
            if (!quickMenu->TryShowQuickMenu(frame, entity, *unit, lockstep::PlayerIndex::FromIndex(player), ToClient(position))) {
              quickMenu->HideQuickMenu(true);
            }
          }
        }
        break;
      case sim::EUnitType::Unit:
        if (CardIsSelected()) {
          if (UICardManager* hand = UICardManager::Instance()) hand->OnCardPointerUp(currentSelectedCard_);
        }
        // Taps are for the other side's units that stand on the local half. In a networked match
        // with local player 0, a tappable unit of player 1 on the local side is sent as player 0's
        // tap, while a unit of player 0 sends nothing. Playing both sides lifts the owner and side
        // conditions, but not the tappable one.
        if ((bothSides || (owner != Entities::LocalPlayer && onLocalSide)) && tappable) Send(player, tap);
        break;
      default: break;
    }
  } else if (const sim::Buff* buff = entities.TryGet<sim::Buff>(entity)) {
    // The owner is that of the entity the buff names, not of the tapped entity.
    const std::int32_t owner = OwnerIndex(frame, buff->Owner);
    if ((bothSides || (owner != Entities::LocalPlayer && onLocalSide)) && tappable) Send(bothSides ? owner : Entities::LocalPlayer, tap);
  } else {
    // Also reached by a unit that is not active and carries no buff.
    engine::Logger::LogWarning("Selected a no-unit entity");
  }
  SelectionManager* selection = SelectionManager::Instance();
  if (selection == nullptr) return;
  const lockstep::EntityHandle tapped[] = {entity};
  // Runs after each of the branches above, so an entity that sent no command can still become
  // selected.
  if (entities.Has<sim::SelectableDraggable>(entity)) {
    selection->Select(tapped);
  } else if (entities.Has<sim::Selectable>(entity)) {
    selection->SelectOnEnd(tapped);
  }
}

void GameplayInputSystem::Send(std::int32_t player, const lockstep::PlayerCommand& command) const {
  // With no local player, shown by a negative index, the command is dropped silently, even if it
  // would have gone out in another owner's name.
  if (Entities::LocalPlayer < 0) return;
  SendPlayerCommand(player, command);
}

engine::Vector2 GameplayInputSystem::GetUnitDragStartPosition(lockstep::EntityHandle entity, engine::Vector2 defaultPosition) const {
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (frame == nullptr) return defaultPosition;
  const auto& entities = frame->Entities();
  const sim::Unit* unit = entities.TryGet<sim::Unit>(entity);
  // The squad's position is used only while the squad exists and its Selectable is enabled;
  // otherwise the caller's default is returned. The result is in simulation space, and callers
  // convert it with ToClient.
  if (unit == nullptr || !Exists(*frame, unit->Squad) || !SelectableEnabled(*frame, unit->Squad)) return defaultPosition;
  const sim::VeyTransform* squad = entities.TryGet<sim::VeyTransform>(unit->Squad);
  return squad != nullptr ? PositionOf(*squad) : defaultPosition;
}

engine::Vector2 GameplayInputSystem::GetDragStartFeedbackPosition(lockstep::EntityHandle entity, engine::Vector2 defaultPosition) const {
  const sim::Frame* frame = VeyBehaviour::Frame();
  if (frame == nullptr) return defaultPosition;
  const auto& entities = frame->Entities();
  const sim::Unit* unit = entities.TryGet<sim::Unit>(entity);
  if (unit == nullptr) return defaultPosition;
  // A unit with a living squad is settled here: it gets the squad's position or the default, and
  // never the flying offset below.
  if (Exists(*frame, unit->Squad)) {
    const sim::VeyTransform* squad = entities.TryGet<sim::VeyTransform>(unit->Squad);
    return squad != nullptr && SelectableEnabled(*frame, unit->Squad) ? PositionOf(*squad) : defaultPosition;
  }
  const sim::AttachPoints* points = entities.TryGet<sim::AttachPoints>(entity);
  if (!unit->IsFlying() || points == nullptr) return defaultPosition;
  // Reached only for a flying unit without a living squad. The line then starts at the unit's
  // Floor attach point, with the offset's X and Z feeding the two axes of the plane and its Y left
  // out.
  const lockstep::FixedVector3 offset = points->GetOffset(sim::EAttachPoint::Floor);
  return defaultPosition + ToClient({offset.X.ToFloat(), offset.Z.ToFloat()});
}

}  // namespace client

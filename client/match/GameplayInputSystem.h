#pragma once

#include <cstdint>
#include <memory>

#include "client/match/Decorations.h"
#include "client/shell/Scene.h"
#include "client/shell/Singleton.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/lockstep/EntityHandle.h"
#include "simulation/rules/GeneratedRecords.h"

namespace engine {
class Camera;
}
namespace lockstep {
class PlayerCommand;
}
namespace sim::authoring {
class PowerSettingsAsset;
}

namespace client {

class ClientEvents;
class HudBoundsManager;
class SelectionFeedbackSystem;
class TouchController;
class UICard;
class UICardManager;

enum class InputState : std::int32_t { Idle = 0, Dragging = 1 };

// Turns the player's touches on the board into selections, unit drags and the two commands it
// sends for the local player, DragDraggableCommand and TapCommand. Touches that begin on a HUD
// rectangle are left to the HUD. Reads the predicted frame; one per match scene, found, never
// created. The stage's interactive decorations find it among the scene's components and react to a
// press only while it is on. Main thread only.
class GameplayInputSystem : public SingletonSimulationBehaviour<GameplayInputSystem>,
                            public ISceneComponent,
                            public IGameplayInputState {
 public:
  static constexpr int MAXTOUCHES = 20;
  static constexpr int MAXMOUSEFINGERCOUNT = 1;
  // The longest touch, counted from the last touch that began off the HUD, that is a tap.
  static constexpr float TAPDTTHRESHOLD = 0.5f;
  // A drag shorter than this (world units) selects instead of moving.
  static constexpr float MinDragDistance = 0.1f;

  InputState State = InputState::Idle;

  GameplayInputSystem();
  ~GameplayInputSystem() override;

  // The next change of the gameplay state overrides both through the enable table.
  void Disable() { isDisabled_ = true; }
  void Enable() { isDisabled_ = false; }
  void DisableDrag() { dragDisabled_ = true; }
  void EnableDrag() { dragDisabled_ = false; }
  [[nodiscard]] bool IsDisabled() const { return isDisabled_; }
  [[nodiscard]] bool IsInputDisabled() const override { return isDisabled_; }
  [[nodiscard]] bool IsDragDisabled() const { return dragDisabled_ || isDisabled_; }
  // Warm-up, the match end and the wave-modifier selection switch the input off; the match and
  // the wave countdown switch it on; other states leave it.
  void SetGameplayState(sim::EGameplayState state);

  // The dragged entity, or the one armed to go to the next tapped point.
  void SetDraggingEntity(lockstep::EntityHandle entity) { draggingEntity_ = entity; }
  [[nodiscard]] lockstep::EntityHandle DraggingEntity() const { return draggingEntity_; }
  // The power card whose drag began last; forgotten when a card is unselected.
  void SetCurrentSelectedCard(UICard* card);
  [[nodiscard]] UICard* CurrentSelectedCard() const { return currentSelectedCard_; }

  // Nothing to set up: the scene lists it for the decorations.
  void Initialize(Scene& /*scene*/) override {}
  void Deinitialize() override {}

  // Hides the drag line and, when asked, clears the whole selection.
  void StopDragging(bool unselect);
  // Ends a running drag and forgets the dragged entity (also when the HUD hides).
  void OnUserInputLockRevoked();

  // The main camera.
  [[nodiscard]] engine::Camera* WorldCamera() const;

  // Also called by the hero portrait's own drag, so a hero dragged from the HUD is sent alike.
  void HandleDragMoved(engine::Vector2 clientPosition, lockstep::EntityHandle entity);
  void HandleDragEnded(engine::Vector2 clientPosition, engine::Vector2 simulationPosition, lockstep::EntityHandle entity);
  // Simulation space: a unit's live, selectable squad's position, else the default.
  [[nodiscard]] engine::Vector2 GetUnitDragStartPosition(lockstep::EntityHandle entity, engine::Vector2 defaultPosition) const;
  // Simulation space: the live squad's position (the default when its Selectable is disabled);
  // for a flying unit without a squad the point under it on screen; else the default.
  [[nodiscard]] engine::Vector2 GetDragStartFeedbackPosition(lockstep::EntityHandle entity, engine::Vector2 defaultPosition) const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void TouchBegan(engine::Vector2 simulationPosition);
  void Tap(engine::Vector2 simulationPosition, engine::Vector2 clientPosition);
  void TapEntity(lockstep::EntityHandle entity, engine::Vector2 clientPosition);
  // Sends the command for the player, when it is one this client plays.
  void Send(std::int32_t player, const lockstep::PlayerCommand& command) const;
  [[nodiscard]] bool IsAlive(lockstep::EntityHandle entity) const;
  void OnSpellStartDrag(UICard* card);
  void OnSpellUnselect(const sim::authoring::PowerSettingsAsset* settings);
  void OnSpellCast(UICard* card, engine::Vector2 position);
  // A card is remembered and selected.
  [[nodiscard]] bool CardIsSelected() const;
  // Forgets the hand's card being played when no card is remembered and no entity armed.
  void StopCardWhenIdle();

  // The touch records and the mouse's stand-in finger; not on any object, only read here.
  std::unique_ptr<TouchController> touches_;
  engine::Ref<SelectionFeedbackSystem> selectionFeedback_;
  engine::Ref<HudBoundsManager> hudBoundsManager_;
  engine::Ref<ClientEvents> events_;
  engine::Ref<UICardManager> spellCastSource_;
  lockstep::EntityHandle draggingEntity_ = lockstep::EntityHandle::None;
  UICard* currentSelectedCard_ = nullptr;
  engine::Vector2 draggingWorldStartPos_;
  bool isDisabled_ = true;
  float beginTouchTimeElapsed_ = 0;
  bool dragDisabled_ = false;
  sim::EGameplayState state_ = sim::EGameplayState::None;
  bool listensToSpellUnselect_ = false;
};

}  // namespace client

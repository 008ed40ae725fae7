#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "client/match/MercenarySpells.h"
#include "client/match/UICard.h"
#include "client/match/UserInputLock.h"
#include "client/shell/Scene.h"
#include "client/shell/Signal.h"
#include "client/shell/Singleton.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/lockstep/EntityHandle.h"

namespace engine {
class Camera;
}
namespace sim {
class Frame;
}

namespace Hollowfen {
class CardManager;
}

namespace client {

class SelectionFeedbackSystem;

// The tutorial's spell block: true when the card must be shown locked.
class ICheckBlockedSpell {
 public:
  virtual ~ICheckBlockedSpell() = default;
  virtual bool IsBlockedSpell(UICard* card) = 0;
};

// The tutorial's cast-position veto: true when the card may be played at that client position.
class ICheckValidSpellCastPosition {
 public:
  virtual ~ICheckValidSpellCastPosition() = default;
  virtual bool CheckValidCastSpellPosition(engine::Vector2 position) = 0;
};

// The hand of power cards in the HUD: mirrors the local player's powers in the predicted frame
// every frame, validates a placement on the client and plays a valid one through
// Hollowfen::CardManager. Placed in the HUD scene, found, never created. Driven by its owner's
// Initialize, OnUpdate and Deinitialize. Main thread only.
class UICardManager : public SingletonSimulationBehaviour<UICardManager>, public IUserInputLockHandler {
 public:
  using CardCallbacks = client::CardCallbacks;
  static constexpr std::int32_t PowersMaxAvailable = 3;

  // The first card of the hand; the others are copies of it under the same parent.
  engine::Ref<UICard> cardPrefab;
  // Follows the finger while a card is played.
  engine::Ref<UICard> dragCard;
  // The mercenary power panel of the coin-farm event; may be absent.
  engine::Ref<MercenariesUISpellsManager> mercenariesUISpellsManager;

  // The card played and the client position it went to.
  Signal<UICard*, engine::Vector2> EventSpellCast;
  Signal<const std::vector<UICard*>&> EventInitCards;
  // Neither list owns its registrants, which add and remove themselves.
  std::vector<ICheckBlockedSpell*> CheckBlockedSpells;
  std::vector<ICheckValidSpellCastPosition*> CheckValidCastSpellPosition;

  void Initialize(Hollowfen::CardManager* cardManager, engine::Camera* canvasCamera);
  void OnUpdate(SceneContext& context);
  void Deinitialize();

  void OnCardPointerDown(UICard* card);
  void OnStartDragging(UICard* card);
  // The play: a valid placement sends the command, an invalid one shows the invalid marker.
  void OnCardPointerUp(UICard* card);
  void StopDragging();
  void Deselect();
  void OnHeroPortraitTapped();
  void SetDisabled(bool disabled);
  void HideSpells();
  // Forwarded to the mercenary panel when there is one.
  void ShowMercenariesPowers();
  void HideMercenariesPowers();
  void BlockMercenaryPowers();

  // Colours the drag view; the client position (snapped onto the closest path when off it) goes
  // to `position`.
  bool ValidateCard(UICard* card, engine::Vector2& position);
  [[nodiscard]] bool IsBlockedSpell(UICard* card) const;
  [[nodiscard]] bool IsOnValidPositionSpell(engine::Vector2 position) const;

  [[nodiscard]] const std::vector<UICard*>& Cards() const { return cards_; }
  [[nodiscard]] engine::Camera* WorldCamera() const;
  void SetDraggingCard(UICard* card) { draggingCard_ = card; }
  [[nodiscard]] UICard* DraggingCard() const { return draggingCard_; }

  // The revoked lock of the manager itself changes nothing.
  void OnUserInputLockRevoked() override {}

  // Where the pointer is now: the first touch, else the mouse, else where it was last seen.
  [[nodiscard]] static engine::Vector2 PointerScreenPosition();

 protected:
  void Awake() override;

 private:
  void RefreshCards(const sim::Frame& frame, lockstep::EntityHandle entity);

  Hollowfen::CardManager* cardManager_ = nullptr;
  engine::Ref<engine::Camera> canvasCamera_;
  std::shared_ptr<CardCallbacks> callbacks_;
  std::vector<UICard*> cards_;
  std::int32_t lastFilledPlayer_ = -1;
  UICard* draggingCard_ = nullptr;
  engine::Ref<SelectionFeedbackSystem> selectionFeedbackSystem_;
};

}  // namespace client

namespace Hollowfen {

// The match scene's sender of the power card played: UseCard sends UseCardCommand for the local
// player with the card's slot in the predicted frame's hand. The hand writes ActiveCardSettings
// every frame.
class CardManager : public client::VeyBehaviour, public client::ISceneComponent {
 public:
  const sim::authoring::PowerSettingsAsset* ActiveCardSettings = nullptr;

  void Initialize(client::Scene& /*scene*/) override {}
  void Deinitialize() override {}
  // `worldPosition` is simulation space.
  void UseCard(engine::Vector2 worldPosition) const;
};

}  // namespace Hollowfen

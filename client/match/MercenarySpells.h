#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "client/match/UICard.h"
#include "client/match/UserInputLock.h"
#include "client/match/VeyBehaviour.h"
#include "platform/lockstep/FixedVector.h"
#include "simulation/core/GeneratedRecords.h"

namespace engine {
class Button;
class CanvasGroup;
}  // namespace engine

namespace client {

class DropShadowText;

// One mercenary power of the coin-farm event: bought with gold, no target. A press sends
// UseMercenaryCardCommand with the slot and the panel's anchor position for the local player.
// Outside the coin-farm event it stays shut behind its door and cannot be pressed.
class MercenaryButtonSpell : public UICard {
 public:
  engine::Ref<DropShadowText> costText;
  std::uint16_t cost = 0;
  // The local player's gold as last read.
  float gold = 0;
  engine::Ref<engine::Button> Button;
  engine::Ref<engine::SceneObject> door;
  engine::Ref<engine::SceneObject> costContainer;
  bool IsEnabled = false;

  // Slot index and the anchor's world position (its x and y go out with the command).
  void Initialize(std::int32_t index, engine::Vector3 position);
  // Reads the local player's gold and locks the button unless it can be cast.
  void OnUpdate();
  // Affordable (cost text white, grey lock hidden) and not depleted.
  [[nodiscard]] bool ValidateSpell();
  void SetCost(std::uint16_t value);
  void SetBlocked(bool blocked);
  // Passes a change on to the card; the same value again does nothing.
  void SetLocked(bool locked) override;
  void OnButtonPressed();

  [[nodiscard]] bool IsDepleted() const { return _isDepleted; }
  void SetDepleted(bool depleted) { _isDepleted = depleted; }
  [[nodiscard]] std::int32_t Index() const { return _index; }
  [[nodiscard]] lockstep::FixedVector2 WorldPos() const { return worldPos; }

 private:
  std::int32_t _index = -1;
  lockstep::FixedVector2 worldPos{};
  bool _isDepleted = false;
  int clickListener_ = 0;
  engine::Ref<engine::Button> boundButton_;
};

// The coin-farm panel of mercenary powers beside the power hand, filled and refreshed by the hand
// with the local player's mercenary power list. Open it takes the input lock; closed it revokes
// whoever holds it; blocked its buttons are shut.
class MercenariesUISpellsManager : public VeyBehaviour, public IUserInputLockHandler {
 public:
  enum class State : std::int32_t { Open = 0, Closed = 1, Blocked = 2 };

  State state = State::Open;
  engine::Ref<engine::CanvasGroup> mercenariesSpellsCanvasGroup;
  engine::Ref<MercenaryButtonSpell> mercenaryButtonSpellPrefab;
  engine::Ref<engine::SceneObject> spellsParent;
  std::vector<engine::Ref<MercenaryButtonSpell>> _mercenaryButtonSpells;
  engine::Ref<engine::SceneObject> worldPosition;
  // Toggles the panel; bound when the panel is initialised. Kept outside the canvas group, which
  // shuts everything under it while the panel is closed.
  engine::Ref<engine::Button> openSpellsButton;

  // Fills the buttons from the list (one per slot, up to the shorter of the two); the first call
  // initialises the panel.
  void RefreshCards(std::span<const sim::PowerState> list);
  // Cooldown, depletion and affordability of each enabled button, only while open.
  void OnUpdate(std::span<const sim::PowerState> list);
  void Show() { SetState(State::Open); }
  void Hide() { SetState(State::Closed); }
  void Block() { SetState(State::Blocked); }
  // Toggles between open and closed; blocked stays blocked.
  void OnOpenSpellsButtonPressed();

  void Initialize();
  void InstantiatePowers();
  void InitializePowers();
  void SetState(State newState);
  [[nodiscard]] bool IsInitialized() const { return _isInitialized; }

  void OnUserInputLockRevoked() override {}

 protected:
  void OnDestroy() override;

 private:
  [[nodiscard]] std::size_t Slots(std::size_t listSize) const;

  bool _isInitialized = false;
  int openListener_ = 0;
  engine::Ref<engine::Button> boundOpenButton_;
};

}  // namespace client

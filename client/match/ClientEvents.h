#pragma once

#include <cstdint>
#include <vector>

#include "client/shell/Signal.h"
#include "client/shell/Singleton.h"
#include "platform/engine/Math.h"
#include "platform/lockstep/EntityHandle.h"

namespace sim {
struct WaveModifierInfo;
namespace authoring {
class PowerSettingsAsset;
}  // namespace authoring
}  // namespace sim

namespace client {

class QuickMenu;
class QuickMenuAction;
class UICard;

// The tutorial's unit-drag veto: true when a dragged unit may be sent to that simulation-space position.
class ICheckValidUnitDragPosition {
 public:
  virtual ~ICheckValidUnitDragPosition() = default;
  virtual bool CheckValidUnitDragPosition(engine::Vector2 position) = 0;
};

// The tutorial's holder veto: true when the tower holder must not be used.
class ICheckBlockedHolder {
 public:
  virtual ~ICheckBlockedHolder() = default;
  virtual bool IsBlockedHolder(lockstep::EntityHandle holder) = 0;
};

// A tower veto: true when the tower must not be used.
class ICheckBlockedTower {
 public:
  virtual ~ICheckBlockedTower() = default;
  virtual bool BlockTower(lockstep::EntityHandle tower) = 0;
};

// What gold was spent on: towers (buying a holder or tower, upgrading, a skill, selling) or a
// mercenary power.
enum class SpentGoldType : std::int32_t { Tower = 0, AttackPower = 1 };

// The in-match client's event hub, one per match scene: screens, view systems and input talk
// through it. It holds no game state and sends nothing to the simulation. The veto lists do not
// own their registrants, which add and remove themselves. Main thread only.
class ClientEvents : public SingletonBehaviour<ClientEvents> {
 public:
  std::vector<ICheckValidUnitDragPosition*> CheckValidUnitDragPosition;
  std::vector<ICheckBlockedHolder*> CheckBlockedHolder;
  std::vector<ICheckBlockedTower*> CheckBlockedTower;

  Signal<> EventGameSceneInitialized;
  Signal<> EventAssetsLoaded;
  Signal<lockstep::EntityHandle> EventSelect;
  Signal<lockstep::EntityHandle> EventSelectOnEnd;
  Signal<lockstep::EntityHandle> EventUnselect;
  Signal<> EventUnselectAll;
  Signal<const sim::WaveModifierInfo&> EventWaveModifierSelect;
  Signal<> EventHideHud;
  Signal<> EventWaveModifierSelectionCompleted;
  Signal<> EventMoveCameraStart;
  Signal<> EventMatchEnded;
  Signal<QuickMenu*, QuickMenuAction*> EventQuickMenuActionSelect;
  Signal<const sim::authoring::PowerSettingsAsset*> EventSpellSelect;
  Signal<UICard*> EventSpellStartDrag;
  Signal<const sim::authoring::PowerSettingsAsset*> EventSpellUnselect;
  // The dragged unit and the simulation-space position it was sent to.
  Signal<lockstep::EntityHandle, engine::Vector2> EventEntityDrag;
  Signal<> EventVersusCompleted;
  // Minus the refund for a sale.
  Signal<SpentGoldType, std::int32_t> EventGoldSpent;
  Signal<> EventTowerBuilt;
  Signal<> EventTowerUpgraded;
  Signal<> EventTowerSkillBought;
  Signal<> EventAttackPowerCast;

  // Each query walks its list in registration order and stops at the first deciding answer.
  // True unless a registrant answers false; an empty list answers true.
  [[nodiscard]] bool IsValidDragPosition(engine::Vector2 position) const;
  // True at the first registrant answering true; an empty list answers false.
  [[nodiscard]] bool IsBlockedHolder(lockstep::EntityHandle holder) const;
  [[nodiscard]] bool IsBlockedTower(lockstep::EntityHandle tower) const;

 protected:
  // Drops every subscriber and empties the holder veto list.
  void OnDestroy() override;
};

}  // namespace client

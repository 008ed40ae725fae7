#pragma once

#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/RecordSupport.h"
#include "simulation/core/GeneratedRecords.h"

namespace sim {

// The match's gameplay settings: the generic entity prototypes the entity factories use when the
// caller gives none.
class GameplaySettings : public lockstep::Asset {
 public:
  static constexpr const char* KindName = "GameplaySettings";
  [[nodiscard]] const char* Kind() const override { return KindName; }

  lockstep::EntityPrototypeRef GenericVisualEffect{};
  lockstep::EntityPrototypeRef GenericProjectile{};
  lockstep::EntityPrototypeRef GenericModifier{};
  lockstep::EntityPrototypeRef SquadPrefab{};
  lockstep::EntityPrototypeRef GenericHolder{};
  lockstep::EntityPrototypeRef GenericSound{};
  lockstep::EntityPrototypeRef GenericSpawnInScene{};
  AssetRefBotNameSettings BotNames{};
};

}  // namespace sim

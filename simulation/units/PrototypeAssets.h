#pragma once

#include <vector>

#include "platform/lockstep/AssetDatabase.h"
#include "simulation/units/GeneratedPrototypes.h"

namespace sim {

// An ability authored once and used by several units' spawn types.
class AbilityDefinition : public lockstep::Asset {
 public:
  static constexpr const char* KindName = "AbilityDefinition";
  [[nodiscard]] const char* Kind() const override { return KindName; }
  UnitBehavior_Ability_Prototype Ability;
};

// A targeting block authored once, looked up when a search needs it.
class TargetingDefinition : public lockstep::Asset {
 public:
  static constexpr const char* KindName = "TargetingDefinition";
  [[nodiscard]] const char* Kind() const override { return KindName; }
  TargetingSettings_Prototype Targeting;
};

// A list of target effects authored once.
class TargetEffectList : public lockstep::Asset {
 public:
  static constexpr const char* KindName = "TargetEffectList";
  [[nodiscard]] const char* Kind() const override { return KindName; }
  std::vector<TargetEffect_Prototype> List;
};

}  // namespace sim

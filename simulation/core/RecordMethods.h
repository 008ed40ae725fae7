#pragma once

// Generated records derive from RecordMethods<T>: empty for most, and specialised for the records
// and components whose operations are written by hand (Health::Initialize, Unit::SetState, ...).
// A specialisation declares its operations here, where the record is still incomplete; it reaches
// the record's fields through Self() in its .cpp. It must hold no data, so the record's layout is
// the generated one.

namespace sim {

template <typename T>
struct RecordMethods {};

// A base for specialisations: the record this base belongs to, usable in the .cpp where T is
// complete. template <> struct RecordMethods<Health> : RecordSelf<Health> { ... };
template <typename T>
struct RecordSelf {
  T& Self() { return *static_cast<T*>(this); }
  const T& Self() const { return *static_cast<const T*>(this); }
};

}  // namespace sim

// Specialisations, one header per record family.
#include "simulation/units/UnitStatsMethods.h"
#include "simulation/units/HealthMethods.h"
#include "simulation/units/ResistancesMethods.h"
#include "simulation/units/RegenerationMethods.h"
#include "simulation/units/RespawnMethods.h"
#include "simulation/units/TimeToLiveMethods.h"
#include "simulation/units/DespawnMethods.h"
#include "simulation/units/FadeInMethods.h"
#include "simulation/units/AnimatorMethods.h"
#include "simulation/units/UnitMethods.h"
#include "simulation/units/UnitBehaviorMethods.h"
#include "simulation/units/SfxMethods.h"
#include "simulation/units/ParentMethods.h"
#include "simulation/units/ChildrenMethods.h"
#include "simulation/units/AttachPointsMethods.h"
#include "simulation/units/RotationMethods.h"
#include "simulation/units/SpawnMethods.h"
#include "simulation/targeting/FollowPathMethods.h"
#include "simulation/targeting/MovementMethods.h"
#include "simulation/targeting/GridManagerMethods.h"
#include "simulation/targeting/PathInstanceMethods.h"
#include "simulation/targeting/TargetSorterMethods.h"
#include "simulation/targeting/TargetConditionMethods.h"
#include "simulation/targeting/StandingUnitGridManagerMethods.h"
#include "simulation/targeting/TargetMethods.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/WaveManagerMethods.h"
#include "simulation/rules/TimerMethods.h"
#include "simulation/rules/WaveLevelMethods.h"
#include "simulation/rules/EmoteMethods.h"
#include "simulation/rules/TowerMethods.h"
#include "simulation/rules/CardManagerMethods.h"
#include "simulation/rules/TutorialMethods.h"
#include "simulation/rules/WaveModifierBehaviorMethods.h"
#include "simulation/rules/WaveModifierMethods.h"
#include "simulation/rules/PerkMethods.h"
#include "simulation/rules/StageRandomizerMethods.h"
#include "simulation/bot/BotMethods.h"

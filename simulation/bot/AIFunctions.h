#pragma once

#include <cstdint>
#include <string_view>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/bot/GeneratedAssets.h"

namespace sim {

// The value type T of an AIFunction<T> variant; None for the plain base.
enum class AIValueType : std::uint8_t {
  None,
  Int,
  Bool,
  Byte,
  FP,
  FPVector2,
  FPVector3,
  EntityRef,
  AssetRef,
  String,
  IntList,
  BoolList,
  ByteList,
  FPList,
  FPVector2List,
  FPVector3List,
  EntityRefList,
  AssetRefList,
};

// The deterministic key-frame curve of the bot: linear between keys (in increasing Time), the first
// or last value outside them, 0 without keys.
namespace FixedCurveExtensions {
[[nodiscard]] lockstep::FixedPoint Evaluate(const FixedCurve& curve, lockstep::FixedPoint x);
}  // namespace FixedCurveExtensions

namespace AIFunctionExtensions {
// The value type of a variant; None also for a value outside the family.
[[nodiscard]] AIValueType ValueType(EAIFunctionVariant variant);
[[nodiscard]] bool IsKnownVariant(EAIFunctionVariant variant);

// The function's value for the agent; a function of another value type, or a value outside the
// family, gives zero.
[[nodiscard]] std::int32_t ExecuteInt(Frame& frame, const AIFunction& function, lockstep::EntityHandle entity,
                                      AIContext& context);
[[nodiscard]] bool ExecuteBool(Frame& frame, const AIFunction& function, lockstep::EntityHandle entity,
                               AIContext& context);
[[nodiscard]] lockstep::FixedPoint ExecuteFP(Frame& frame, const AIFunction& function, lockstep::EntityHandle entity,
                                             AIContext& context);
}  // namespace AIFunctionExtensions

// Parameter resolution: Value, Function, then an empty key gives the default; Config reads the
// pair's member of T; Blackboard the entry's member of T; None the zero value.
namespace AIParamExtensions {
[[nodiscard]] std::int32_t Resolve(Frame& frame, const AIParamInt& param, lockstep::EntityHandle entity,
                                   const AIBlackboardComponent* blackboard, const AIConfig* config, AIContext& context);
[[nodiscard]] bool Resolve(Frame& frame, const AIParamBool& param, lockstep::EntityHandle entity,
                           const AIBlackboardComponent* blackboard, const AIConfig* config, AIContext& context);
[[nodiscard]] lockstep::FixedPoint Resolve(Frame& frame, const AIParamFP& param, lockstep::EntityHandle entity,
                                           const AIBlackboardComponent* blackboard, const AIConfig* config,
                                           AIContext& context);
// The parameter's function, whatever its source; zero when it names none.
[[nodiscard]] std::int32_t ResolveFunction(Frame& frame, const AIParamInt& param, lockstep::EntityHandle entity,
                                           AIContext& context);
[[nodiscard]] bool ResolveFunction(Frame& frame, const AIParamBool& param, lockstep::EntityHandle entity,
                                   AIContext& context);
[[nodiscard]] lockstep::FixedPoint ResolveFunction(Frame& frame, const AIParamFP& param, lockstep::EntityHandle entity,
                                                   AIContext& context);
}  // namespace AIParamExtensions

namespace AIConfigExtensions {
// The first pair of that key (exact text); null when there is none. DefaultConfig is not searched.
[[nodiscard]] const AIConfig_KeyValuePair* Get(const AIConfig& config, std::string_view key);
}  // namespace AIConfigExtensions

namespace AIActionExtensions {
[[nodiscard]] bool IsKnownVariant(EAIActionVariant variant);
// Runs the action for the agent; a value outside the family logs "Method not implemented" and does
// nothing.
void Update(Frame& frame, const AIAction& action, lockstep::EntityHandle entity, AIContext& context);
}  // namespace AIActionExtensions

}  // namespace sim

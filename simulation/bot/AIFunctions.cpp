/*
 * Turns the bot's parameter, function and action assets into values and effects on the frame.
 * Resolve picks where a parameter's value comes from; a Function source loads an asset and passes
 * it to ExecuteInt, ExecuteBool or ExecuteFP by the parameter's type. Logical functions and
 * response curves resolve their own operands through Resolve again, so evaluation recurses as deep
 * as the assets are nested. Actions take a separate path: Update hands each variant to its
 * handler, with the same entity and context.
 */
#include "simulation/bot/AIFunctions.h"

#include <algorithm>

#include "platform/lockstep/Log.h"
#include "simulation/bot/BotActions.h"
#include "simulation/bot/BotInputs.h"
#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

namespace {

constexpr const char* NotImplemented = "Method not implemented";

// Works on raw units, where FixedPoint::One is the raw value of 1.
FixedPoint ClampToUnit(FixedPoint value) {
  return FixedPoint::FromRaw(std::clamp<std::int64_t>(value.Raw, 0, FixedPoint::One));
}

// Null covers both an invalid handle and an entity without the component; ResolveParam then falls
// back to the default of a keyed Blackboard parameter.
const AIBlackboardComponent* BlackboardOf(Frame& frame, EntityHandle entity) {
  return entity.IsValid() ? frame.Entities().TryGet<AIBlackboardComponent>(entity) : nullptr;
}

// Member reads over a copy: another active member reads zero.
std::int32_t Member(BlackboardValue value, const std::int32_t*) { return *value.IntegerValue(); }
bool Member(BlackboardValue value, const bool*) { return *value.BooleanValue(); }
FixedPoint Member(BlackboardValue value, const FixedPoint*) { return *value.FPValue(); }
std::int32_t Member(const AIConfig_Value& value, const std::int32_t*) { return value.Integer; }
bool Member(const AIConfig_Value& value, const bool*) { return value.Boolean; }
FixedPoint Member(const AIConfig_Value& value, const FixedPoint*) { return value.FP; }

// The unnamed pointer is a tag that is never read: overloads cannot differ by return type alone,
// so callers pass a null const T* to select the one for T. Member uses the same device.
std::int32_t Evaluate(Frame& frame, const AIFunction& function, EntityHandle entity, AIContext& context,
                      const std::int32_t*) {
  return AIFunctionExtensions::ExecuteInt(frame, function, entity, context);
}
bool Evaluate(Frame& frame, const AIFunction& function, EntityHandle entity, AIContext& context, const bool*) {
  return AIFunctionExtensions::ExecuteBool(frame, function, entity, context);
}
FixedPoint Evaluate(Frame& frame, const AIFunction& function, EntityHandle entity, AIContext& context,
                    const FixedPoint*) {
  return AIFunctionExtensions::ExecuteFP(frame, function, entity, context);
}

template <typename T, typename Param>
T FunctionValue(Frame& frame, const Param& param, EntityHandle entity, AIContext& context) {
  // Looked up per call: the asset database is shared by every frame and never written at run time.
  const AIFunction* function = frame.Assets().Get<AIFunction>(param.FunctionRef);
  // A reference that finds no asset gives zero or false, not the parameter's DefaultValue.
  if (function == nullptr) return T{};
  return Evaluate(frame, *function, entity, context, static_cast<const T*>(nullptr));
}

template <typename T, typename Param>
T ResolveParam(Frame& frame, const Param& param, EntityHandle entity, const AIBlackboardComponent* blackboard,
               const AIConfig* config, AIContext& context) {
  // Value and Function are settled first because neither uses Key; after the empty-key test below
  // they would lose their result whenever the key is blank.
  switch (param.Source) {
    case AIParamSource::Value:
      return param.DefaultValue;
    case AIParamSource::Function:
      return FunctionValue<T>(frame, param, entity, context);
    default:
      break;
  }
  // This also catches a source that matches no case: with DefaultValue 7 it gives 7 when the key
  // is empty, but 0 when a key is set, through the last default branch.
  if (param.Key.empty()) return param.DefaultValue;
  switch (param.Source) {
    case AIParamSource::Config: {
      if (config == nullptr) return param.DefaultValue;
      const AIConfig_KeyValuePair* pair = AIConfigExtensions::Get(*config, param.Key);
      // A missing pair gives the default, whereas a pair that exists is used even when its member
      // is zero.
      return pair != nullptr ? Member(pair->Value, static_cast<const T*>(nullptr)) : param.DefaultValue;
    }
    case AIParamSource::Blackboard:
      if (blackboard == nullptr) return param.DefaultValue;
      // Once there is a blackboard, the entry's own value decides and DefaultValue is no longer
      // consulted.
      return Member(blackboard->GetBlackboardValue(frame, param.Key), static_cast<const T*>(nullptr));
    default:
      return T{};
  }
}

FixedPoint ResponseCurve(Frame& frame, const AIFunction_ResponseCurve& curve, EntityHandle entity,
                         AIContext& context) {
  // No config is passed on, so an input with a Config source resolves to its DefaultValue.
  const FixedPoint x =
      AIParamExtensions::Resolve(frame, curve.Input, entity, BlackboardOf(frame, entity), nullptr, context);
  FixedPoint y = FixedCurveExtensions::Evaluate(curve.Curve, x);
  // The clamp comes before the factor, so it limits the curve and not the result: a curve value of
  // 1.4 with factor 3 gives 3 when clamped and 4.2 when not.
  if (curve.Clamp01) y = ClampToUnit(y);
  return y * curve.MultiplyFactor;
}

// ExecuteBool calls this for AND, OR and NOT only. The default branch relies on that, since it
// reads the NOT operand for whatever else arrives.
bool Logical(Frame& frame, const AIFunction& function, EntityHandle entity, AIContext& context) {
  const AIBlackboardComponent* blackboard = BlackboardOf(frame, entity);
  // Operands get no config either, so a Config source yields the operand's DefaultValue.
  auto operand = [&](const AIParamBool& param) {
    return AIParamExtensions::Resolve(frame, param, entity, blackboard, nullptr, context);
  };
  switch (function.Variant) {
    case EAIFunctionVariant::AIFunctionAND:
      // Short-circuits: when ValueA is false, ValueB is not resolved and its function does not
      // run. OR does the same once ValueA is true.
      return operand(function.AIFunctionAND.ValueA) && operand(function.AIFunctionAND.ValueB);
    case EAIFunctionVariant::AIFunctionOR:
      return operand(function.AIFunctionOR.ValueA) || operand(function.AIFunctionOR.ValueB);
    default:
      return !operand(function.AIFunctionNOT.Value);
  }
}

}  // namespace

FixedPoint FixedCurveExtensions::Evaluate(const FixedCurve& curve, FixedPoint x) {
  const auto& keys = curve.Keys;
  if (keys.empty()) return FixedPoint::Zero();
  if (x <= keys.front().Time) return keys.front().Value;
  if (x >= keys.back().Time) return keys.back().Value;
  // Both end checks have passed, so x lies strictly between the first and last Time. The last key
  // therefore stops the loop before it runs off the list, and a single key never gets this far.
  // Among inner keys of equal Time the later one wins at that Time, as the loop steps past both.
  std::size_t next = 1;
  while (keys[next].Time <= x) ++next;
  const FixedCurveKey& a = keys[next - 1];
  const FixedCurveKey& b = keys[next];
  // The product of two raw differences can exceed 64 bits, hence the 128-bit arithmetic.
  // Multiplying before dividing keeps the precision: from (0, 0) to (4, 10), x = 1 gives 10 * 1 /
  // 4 = 2.5. The division truncates toward zero, on falling segments too.
  const __int128 span = static_cast<__int128>(b.Time.Raw) - a.Time.Raw;
  if (span <= 0) return b.Value;
  const __int128 rise = static_cast<__int128>(b.Value.Raw) - a.Value.Raw;
  const __int128 offset = static_cast<__int128>(x.Raw) - a.Time.Raw;
  return FixedPoint::FromRaw(a.Value.Raw + static_cast<std::int64_t>(rise * offset / span));
}

// ExecuteFP uses this to decide whether an unhandled variant deserves an error. A variant inside
// the known range without a case of its own counts as FP, so a new one of another type needs a
// case here.
AIValueType AIFunctionExtensions::ValueType(EAIFunctionVariant variant) {
  using V = EAIFunctionVariant;
  switch (variant) {
    case V::DefaultAIFunctionInt: return AIValueType::Int;
    case V::DefaultAIFunctionBool:
    case V::AIFunctionAND:
    case V::AIFunctionOR:
    case V::AIFunctionNOT: return AIValueType::Bool;
    case V::DefaultAIFunctionByte: return AIValueType::Byte;
    case V::DefaultAIFunctionFP: return AIValueType::FP;
    case V::DefaultAIFunctionFPVector2: return AIValueType::FPVector2;
    case V::DefaultAIFunctionFPVector3: return AIValueType::FPVector3;
    case V::DefaultAIFunctionEntityRef: return AIValueType::EntityRef;
    case V::DefaultAIFunctionAssetRef: return AIValueType::AssetRef;
    case V::DefaultAIFunctionString: return AIValueType::String;
    case V::AIFunctionIntegerList: return AIValueType::IntList;
    case V::AIFunctionBoolList: return AIValueType::BoolList;
    case V::AIFunctionByteList: return AIValueType::ByteList;
    case V::AIFunctionFPList: return AIValueType::FPList;
    case V::AIFunctionFPVector2List: return AIValueType::FPVector2List;
    case V::AIFunctionFPVector3List: return AIValueType::FPVector3List;
    case V::AIFunctionEntityRefList: return AIValueType::EntityRefList;
    case V::AIFunctionAssetRefList: return AIValueType::AssetRefList;
    case V::None: return AIValueType::None;
    default:
      // ResponseCurve and every game input are fixed-point functions.
      return IsKnownVariant(variant) ? AIValueType::FP : AIValueType::None;
  }
}

// The test is a plain range, so it depends on None being the lowest enumerator and InputWaveTime
// the highest; one added after InputWaveTime stays unknown until the bound moves.
bool AIFunctionExtensions::IsKnownVariant(EAIFunctionVariant variant) {
  const auto value = static_cast<std::int32_t>(variant);
  return value >= static_cast<std::int32_t>(EAIFunctionVariant::None) &&
         value <= static_cast<std::int32_t>(EAIFunctionVariant::InputWaveTime);
}

// An integer parameter with a Function source thus resolves to 0, whatever its DefaultValue.
std::int32_t AIFunctionExtensions::ExecuteInt(Frame&, const AIFunction&, EntityHandle, AIContext&) {
  // DefaultAIFunctionInt is the one integer function; the base and other types give zero too.
  return 0;
}

bool AIFunctionExtensions::ExecuteBool(Frame& frame, const AIFunction& function, EntityHandle entity,
                                       AIContext& context) {
  switch (function.Variant) {
    case EAIFunctionVariant::AIFunctionAND:
    case EAIFunctionVariant::AIFunctionOR:
    case EAIFunctionVariant::AIFunctionNOT:
      return Logical(frame, function, entity, context);
    // DefaultAIFunctionBool ends here as well, together with functions of other value types.
    default:
      return false;
  }
}

FixedPoint AIFunctionExtensions::ExecuteFP(Frame& frame, const AIFunction& function, EntityHandle entity,
                                           AIContext& context) {
  switch (function.Variant) {
    case EAIFunctionVariant::ResponseCurve:
      return ResponseCurve(frame, function.ResponseCurve, entity, context);
    case EAIFunctionVariant::DefaultAIFunctionFP:
      return FixedPoint::Zero();
    default:
      // Inputs are tried before the error check because they are FP variants too and would
      // otherwise be logged.
      if (BotInputs::IsInput(function)) return BotInputs::Execute(frame, function, entity, context);
      // Only a known fixed-point variant without a handler is reported; a list function or a value
      // outside the family gives zero silently.
      if (ValueType(function.Variant) == AIValueType::FP) lockstep::Log::Error(NotImplemented);
      return FixedPoint::Zero();
  }
}

std::int32_t AIParamExtensions::Resolve(Frame& frame, const AIParamInt& param, EntityHandle entity,
                                        const AIBlackboardComponent* blackboard, const AIConfig* config,
                                        AIContext& context) {
  return ResolveParam<std::int32_t>(frame, param, entity, blackboard, config, context);
}

bool AIParamExtensions::Resolve(Frame& frame, const AIParamBool& param, EntityHandle entity,
                                const AIBlackboardComponent* blackboard, const AIConfig* config, AIContext& context) {
  return ResolveParam<bool>(frame, param, entity, blackboard, config, context);
}

FixedPoint AIParamExtensions::Resolve(Frame& frame, const AIParamFP& param, EntityHandle entity,
                                      const AIBlackboardComponent* blackboard, const AIConfig* config,
                                      AIContext& context) {
  return ResolveParam<FixedPoint>(frame, param, entity, blackboard, config, context);
}

// Goes straight to the asset: Source, Key and DefaultValue play no part.
std::int32_t AIParamExtensions::ResolveFunction(Frame& frame, const AIParamInt& param, EntityHandle entity,
                                                AIContext& context) {
  return FunctionValue<std::int32_t>(frame, param, entity, context);
}

bool AIParamExtensions::ResolveFunction(Frame& frame, const AIParamBool& param, EntityHandle entity,
                                        AIContext& context) {
  return FunctionValue<bool>(frame, param, entity, context);
}

FixedPoint AIParamExtensions::ResolveFunction(Frame& frame, const AIParamFP& param, EntityHandle entity,
                                              AIContext& context) {
  return FunctionValue<FixedPoint>(frame, param, entity, context);
}

// The search is linear, so the order of the pairs decides between duplicate keys. The result
// points into the config and is valid only as long as its pair list stays unchanged.
const AIConfig_KeyValuePair* AIConfigExtensions::Get(const AIConfig& config, std::string_view key) {
  for (const auto& pair : config.KeyValuePairs) {
    if (pair.Key == key) return &pair;
  }
  return nullptr;
}

// Like the function check, this needs None to stay the lowest enumerator and
// SelectWaveModifierAction the highest.
bool AIActionExtensions::IsKnownVariant(EAIActionVariant variant) {
  const auto value = static_cast<std::int32_t>(variant);
  return value >= static_cast<std::int32_t>(EAIActionVariant::None) &&
         value <= static_cast<std::int32_t>(EAIActionVariant::SelectWaveModifierAction);
}

void AIActionExtensions::Update(Frame& frame, const AIAction& action, EntityHandle entity, AIContext& context) {
  using A = EAIActionVariant;
  switch (action.Variant) {
    case A::None: return;
    case A::ScanTowerAction: return ScanTowerAction::Update(frame, action.ScanTowerAction, entity, context);
    case A::BuyTowerAction: return BuyTowerAction::Update(frame, action.BuyTowerAction, entity, context);
    case A::UpgradeTowerAction: return UpgradeTowerAction::Update(frame, action.UpgradeTowerAction, entity, context);
    case A::BuyTowerSkillAction: return BuyTowerSkillAction::Update(frame, action.BuyTowerSkillAction, entity, context);
    case A::ScanPowerAction: return ScanPowerAction::Update(frame, action.ScanPowerAction, entity, context);
    case A::UsePowerAction: return UsePowerAction::Update(frame, action.UsePowerAction, entity, context);
    // This handler, like those for SendEmoteAction and SelectWaveModifierAction, receives no
    // action data and works from the entity and context alone.
    case A::BuyMercenaryPowerAction: return BuyMercenaryPowerAction::Update(frame, entity, context);
    case A::ScanUnitAction: return ScanUnitAction::Update(frame, action.ScanUnitAction, entity, context);
    case A::MoveUnitAction: return MoveUnitAction::Update(frame, action.MoveUnitAction, entity, context);
    case A::FleeUnitAction: return FleeUnitAction::Update(frame, action.FleeUnitAction, entity, context);
    case A::SendEmoteAction: return SendEmoteAction::Update(frame, entity, context);
    // Handled in place rather than by a handler. BlackboardOf returns a const pointer, so the
    // component is fetched again here for writing; an agent without one is left as it is.
    case A::SetBlackboardBool: {
      AIBlackboardComponent* blackboard =
          entity.IsValid() ? frame.Entities().TryGet<AIBlackboardComponent>(entity) : nullptr;
      if (blackboard != nullptr) {
        blackboard->Set(frame, action.SetBlackboardBool.Key.Key, lockstep::FrameBool(action.SetBlackboardBool.Value));
      }
      return;
    }
    case A::SelectWaveModifierAction: return SelectWaveModifierAction::Update(frame, entity, context);
    // Also reached by a variant inside the known range that has no case above, so a new action
    // must be added here as well as to the enum.
    default:
      lockstep::Log::Error(NotImplemented);
      return;
  }
}

}  // namespace sim

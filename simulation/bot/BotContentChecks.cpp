/*
 * Validates the bot assets in one pass over the asset database and collects a readable line per
 * problem instead of stopping at the first. Each asset is dispatched by kind to its own check, and
 * references are looked up in the same database, so the order in which assets are visited does not
 * affect what is found. A referenced asset is judged only for how it fits the reference; its own
 * contents are checked when the pass reaches it. The nesting and key-hash rules protect
 * assumptions that the reasoner's depth slots and the blackboard's dictionary depend on.
 */
#include "simulation/bot/BotContentChecks.h"

#include <map>
#include <set>

#include <fmt/format.h>

#include "simulation/bot/AIFunctions.h"
#include "simulation/bot/Blackboard.h"

namespace sim {

namespace {

// Used only for the wording of errors; value types without a case here read as "other".
const char* ValueTypeName(AIValueType type) {
  switch (type) {
    case AIValueType::Int: return "integer";
    case AIValueType::Bool: return "boolean";
    case AIValueType::FP: return "fixed-point";
    default: return "other";
  }
}

// Holds the errors of one run. The database is kept by reference, so it must outlive the checker.
class Checker {
 public:
  explicit Checker(const lockstep::AssetDatabase& assets) : assets_(assets) {}

  void Run() {
    // The kind tests are independent and not an else chain, so an asset is offered to each of them
    // and problems come out in the database's visiting order.
    assets_.ForEach([&](const lockstep::Asset& asset) {
      if (const auto* function = As<AIFunction>(asset)) CheckFunction(*function);
      if (const auto* action = As<AIAction>(asset)) CheckAction(*action);
      if (const auto* consideration = As<Consideration>(asset)) CheckConsideration(*consideration);
      if (const auto* root = As<UTRoot>(asset)) CheckRoot(*root);
      if (const auto* layout = As<AIBlackboard>(asset)) CheckLayout(*layout);
      if (const auto* initializer = As<AIBlackboardInitializer>(asset)) CheckInitializer(*initializer);
    });
  }

  std::vector<std::string> Errors;

 private:
  // The static cast performs no check of its own; the kind comparison before it is what makes it
  // valid. T must therefore provide the KindName that its assets report.
  template <typename T>
  static const T* As(const lockstep::Asset& asset) {
    return asset.IsKind(T::KindName) ? static_cast<const T*>(&asset) : nullptr;
  }

  void Error(const lockstep::Asset& asset, const std::string& message) {
    Errors.push_back(fmt::format("{0} '{1}': {2}", asset.Kind(), asset.Path, message));
  }

  // Falls back to the text of the id when no asset is found, so an error about a dangling
  // reference can still say what it pointed to.
  std::string NameOf(lockstep::AssetId id) const {
    const lockstep::Asset* asset = assets_.Find(id);
    return asset != nullptr ? asset->Path : lockstep::AssetIdText(id);
  }

  // A function reference that must name a function of `type`; `required` refuses an empty one.
  void CheckFunctionRef(const lockstep::Asset& owner, const char* field, AssetRefAIFunction reference,
                        AIValueType type, bool required) {
    if (!reference.IsValid()) {
      if (required) Error(owner, fmt::format("{0} names no function", field));
      return;
    }
    // A typed lookup yields null for a missing asset as well as for one of another kind, and one
    // message covers both. A function with an unknown variant has no value type to compare, so it
    // is passed over here and reported by CheckFunction on the function itself.
    const auto* function = assets_.Get<AIFunction>(reference);
    if (function == nullptr) {
      Error(owner, fmt::format("{0} names '{1}', which is not an AIFunction", field, NameOf(reference.Id)));
    } else if (AIFunctionExtensions::IsKnownVariant(function->Variant) &&
               AIFunctionExtensions::ValueType(function->Variant) != type) {
      Error(owner, fmt::format("{0} names '{1}', which is not a function of {2} values", field, function->Path,
                               ValueTypeName(type)));
    }
  }

  template <typename Param>
  void CheckParam(const lockstep::Asset& owner, const char* field, const Param& param, AIValueType type) {
    // The function reference matters only when the parameter takes its value from a function, and
    // then it may not be empty. For other sources a leftover reference is ignored.
    if (param.Source == AIParamSource::Function) CheckFunctionRef(owner, field, param.FunctionRef, type, true);
  }

  void CheckFunction(const AIFunction& function) {
    using V = EAIFunctionVariant;
    if (!AIFunctionExtensions::IsKnownVariant(function.Variant)) {
      Error(function, fmt::format("unknown variant {0}", static_cast<std::int32_t>(function.Variant)));
      // Stops here because an unknown variant does not say which parameter block would apply.
      return;
    }
    switch (function.Variant) {
      case V::AIFunctionAND:
        CheckParam(function, "AIFunctionAND.ValueA", function.AIFunctionAND.ValueA, AIValueType::Bool);
        CheckParam(function, "AIFunctionAND.ValueB", function.AIFunctionAND.ValueB, AIValueType::Bool);
        break;
      case V::AIFunctionOR:
        CheckParam(function, "AIFunctionOR.ValueA", function.AIFunctionOR.ValueA, AIValueType::Bool);
        CheckParam(function, "AIFunctionOR.ValueB", function.AIFunctionOR.ValueB, AIValueType::Bool);
        break;
      case V::AIFunctionNOT:
        CheckParam(function, "AIFunctionNOT.Value", function.AIFunctionNOT.Value, AIValueType::Bool);
        break;
      case V::ResponseCurve: {
        CheckParam(function, "ResponseCurve.Input", function.ResponseCurve.Input, AIValueType::FP);
        const auto& keys = function.ResponseCurve.Curve.Keys;
        // Starts at the second key, so an empty curve or one with a single key passes. Equal times
        // are refused too: times 0, 1, 1 report Keys[2].
        for (std::size_t i = 1; i < keys.size(); ++i) {
          if (keys[i].Time <= keys[i - 1].Time) {
            Error(function, fmt::format("ResponseCurve.Curve.Keys[{0}] is not after the key before it", i));
            // One error per curve is enough, since a single misplaced key can put several later
            // ones out of order.
            break;
          }
        }
        break;
      }
      case V::InputCostToPlayerGoldRatio:
        CheckParam(function, "InputCostToPlayerGoldRatio.GoldCost", function.InputCostToPlayerGoldRatio.GoldCost,
                   AIValueType::FP);
        break;
      case V::InputDifferenceBetweenValues2:
        CheckPair(function, "InputDifferenceBetweenValues2", function.InputDifferenceBetweenValues2);
        break;
      case V::InputIsGreater:
        CheckPair(function, "InputIsGreater", function.InputIsGreater);
        break;
      case V::InputMultiplyValues:
        CheckPair(function, "InputMultiplyValues", function.InputMultiplyValues);
        break;
      case V::InputSumValues:
        CheckPair(function, "InputSumValues", function.InputSumValues);
        break;
      default:
        break;
    }
  }

  template <typename Pair>
  void CheckPair(const AIFunction& function, const std::string& variant, const Pair& pair) {
    // The concatenated name is a temporary that lives until the call returns, so the pointer from
    // c_str() stays valid while it is used.
    CheckParam(function, (variant + ".Value1").c_str(), pair.Value1, AIValueType::FP);
    CheckParam(function, (variant + ".Value2").c_str(), pair.Value2, AIValueType::FP);
  }

  void CheckAction(const AIAction& action) {
    if (!AIActionExtensions::IsKnownVariant(action.Variant)) {
      Error(action, fmt::format("unknown variant {0}", static_cast<std::int32_t>(action.Variant)));
    }
  }

  // The expected depth comes from the parent: a consideration of depth 2 may name only those of
  // depth 3. A mismatch is reported on the owner that holds the reference, not on the nested
  // asset.
  void CheckDepth(const lockstep::Asset& owner, const std::string& field, AssetRefConsideration reference,
                  std::int32_t expected) {
    if (!reference.IsValid()) return;  // an empty reference ends the candidates there
    const auto* nested = assets_.Get<Consideration>(reference);
    if (nested == nullptr) {
      Error(owner, fmt::format("{0} names '{1}', which is not a Consideration", field, NameOf(reference.Id)));
    } else if (nested->Depth != expected) {
      Error(owner, fmt::format("{0} names '{1}' of depth {2}; its depth must be {3}", field, nested->Path,
                               nested->Depth, expected));
    }
  }

  void CheckActions(const Consideration& consideration, const char* field, const std::vector<AssetRefAIAction>& refs) {
    for (std::size_t i = 0; i < refs.size(); ++i) {
      // There is no separate test for an empty slot; whatever does not resolve to an AIAction is
      // reported with its index.
      if (assets_.Get<AIAction>(refs[i]) == nullptr) {
        Error(consideration, fmt::format("{0}[{1}] names no action", field, i));
      }
    }
  }

  void CheckConsideration(const Consideration& consideration) {
    // The depth must fit the reasoner's slots. Together with the parent-plus-one rule below this
    // bounds the nesting and rules out cycles, because a loop of references would need a depth
    // greater than itself.
    if (consideration.Depth < 1 || consideration.Depth > UtilityReasoner::DepthSlots) {
      Error(consideration, fmt::format("depth {0} is outside 1..{1}", consideration.Depth, UtilityReasoner::DepthSlots));
    }
    // Rank and commitment are optional, so an empty reference passes; one that is set must give an
    // integer or a boolean respectively.
    CheckFunctionRef(consideration, "RankRef", consideration.RankRef, AIValueType::Int, false);
    CheckFunctionRef(consideration, "CommitmentRef", consideration.CommitmentRef, AIValueType::Bool, false);
    for (std::size_t i = 0; i < consideration.NextConsiderationsRefs.size(); ++i) {
      CheckDepth(consideration, fmt::format("NextConsiderationsRefs[{0}]", i), consideration.NextConsiderationsRefs[i],
                 consideration.Depth + 1);
    }
    CheckActions(consideration, "OnEnterActionsRefs", consideration.OnEnterActionsRefs);
    CheckActions(consideration, "OnUpdateActionsRefs", consideration.OnUpdateActionsRefs);
    CheckActions(consideration, "OnExitActionsRefs", consideration.OnExitActionsRefs);
    for (std::size_t i = 0; i < consideration.ResponseCurvePacks.size(); ++i) {
      const auto reference = consideration.ResponseCurvePacks[i].ResponseCurveRef;
      const auto* curve = assets_.Get<AIFunction>(reference);
      // Stricter than a value-type test: another function with fixed-point values is refused,
      // because a pack needs the ResponseCurve variant itself. An empty reference is an error here
      // too, worded as "nothing".
      if (curve == nullptr || curve->Variant != EAIFunctionVariant::ResponseCurve) {
        Error(consideration, fmt::format("ResponseCurvePacks[{0}] names {1}, not a ResponseCurve", i,
                                         reference.IsValid() ? "'" + NameOf(reference.Id) + "'" : "nothing"));
      }
    }
  }

  void CheckRoot(const UTRoot& root) {
    for (std::size_t i = 0; i < root.ConsiderationsRefs.size(); ++i) {
      // Considerations named by a root are the top level, so the count of depths starts at 1 here.
      CheckDepth(root, fmt::format("ConsiderationsRefs[{0}]", i), root.ConsiderationsRefs[i], 1);
    }
  }

  void CheckLayout(const AIBlackboard& layout) {
    std::set<std::string> names;
    // Remembers the first key seen for each hash. The blackboard looks entries up by hash alone,
    // so two names with one hash would read and write the same entry.
    std::map<std::int32_t, std::string> hashes;
    for (const auto& entry : layout.Entries) {
      const std::string& key = entry.Key.Key;
      if (!names.insert(key).second) {
        Error(layout, fmt::format("key '{0}' is declared twice", key));
        // A repeated name also has a repeated hash; skipping the rest avoids a second error for
        // the same mistake.
        continue;
      }
      const std::int32_t hash = AIBlackboardKey::Hash(key);
      const auto [it, added] = hashes.emplace(hash, key);
      // A failed emplace leaves the map unchanged and returns the existing element, so it->second
      // is the earlier of the two colliding keys.
      if (!added) Error(layout, fmt::format("keys '{0}' and '{1}' have the same hash {2}", it->second, key, hash));
    }
  }

  void CheckInitializer(const AIBlackboardInitializer& initializer) {
    // InitializeBlackboard rebuilds the board from this layout. Without one the board has no
    // entries, and the initial values would have nowhere to go.
    if (!initializer.AIBlackboard.IsValid()) Error(initializer, "AIBlackboard names no layout");
  }

  const lockstep::AssetDatabase& assets_;
};

}  // namespace

std::vector<std::string> CheckBotContent(const lockstep::AssetDatabase& assets) {
  Checker checker(assets);
  checker.Run();
  // Errors is a member and not a local variable, so without the move the whole vector would be
  // copied.
  return std::move(checker.Errors);
}

}  // namespace sim

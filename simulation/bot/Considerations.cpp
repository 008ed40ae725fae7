/*
 * Scores considerations for the utility reasoner and runs the actions of those it picks. OnUpdate
 * runs a consideration's own actions, offers its nested references to
 * UtilityReasoner::SelectBestConsideration through a provider, and recurses into the choice until
 * there are no nested ones or nothing is chosen. One AIContext is passed by reference through
 * scoring and actions alike. Both providers turn a list of references into a count and an indexed
 * look-up, one from an asset and one from the frame heap.
 */
#include "simulation/bot/Considerations.h"

#include <algorithm>

#include "simulation/bot/AIFunctions.h"
#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

namespace {

void RunActions(Frame& frame, const std::vector<AssetRefAIAction>& actions, EntityHandle entity, AIContext& context) {
  for (const auto& reference : actions) {
    // A reference without an asset is skipped, and the remaining actions still run in list order.
    if (const auto* action = frame.Assets().Get<AIAction>(reference)) {
      AIActionExtensions::Update(frame, *action, entity, context);
    }
  }
}

}  // namespace

std::int32_t ConsiderationExtensions::GetRank(Frame& frame, const Consideration& consideration, EntityHandle entity,
                                              AIContext& context) {
  const auto* rank = frame.Assets().Get<AIFunction>(consideration.RankRef);
  return rank != nullptr ? AIFunctionExtensions::ExecuteInt(frame, *rank, entity, context) : 0;
}

FixedPoint ConsiderationExtensions::Score(Frame& frame, const Consideration& consideration, EntityHandle entity,
                                          AIContext& context) {
  const auto& packs = consideration.ResponseCurvePacks;
  if (packs.empty()) return consideration.BaseScore;
  constexpr std::int64_t one = FixedPoint::One;
  std::int64_t product = one;
  for (const auto& pack : packs) {
    const auto* curve = frame.Assets().Get<AIFunction>(pack.ResponseCurveRef);
    // A missing curve counts as 0, which ends the product and leaves BaseScore alone.
    const FixedPoint value =
        curve != nullptr ? AIFunctionExtensions::ExecuteFP(frame, *curve, entity, context) : FixedPoint::Zero();
    // The clamp to 0..1 comes before the multiplication, so the product can only stay or shrink
    // and never leaves that range.
    product = (product * std::clamp<std::int64_t>(value.Raw, 0, one)) >> FixedPoint::FractionalBits;
    if (product == 0) return consideration.BaseScore;
  }
  // Compensates for the shrinking of a product of many factors: p + p (1 - p) (1 - 1/n).
  const auto count = static_cast<std::int64_t>(packs.size());
  // Two curves at 0.5 give a product of 0.25, a modification of 0.5 and a makeUp of 0.5 * 0.75 =
  // 0.375, so the result is 0.25 + 0.375 * 0.25 = 0.34375. With one curve the modification is 0
  // and the product stands. The count cannot be 0 here, since an empty list has already returned.
  const std::int64_t modification = one - one / count;
  const std::int64_t makeUp = (modification * (one - product)) >> FixedPoint::FractionalBits;
  return FixedPoint::FromRaw(product + ((makeUp * product) >> FixedPoint::FractionalBits)) + consideration.BaseScore;
}

void ConsiderationExtensions::OnEnter(Frame& frame, const Consideration& consideration, EntityHandle entity,
                                      AIContext& context) {
  RunActions(frame, consideration.OnEnterActionsRefs, entity, context);
}

void ConsiderationExtensions::OnExit(Frame& frame, const Consideration& consideration, EntityHandle entity,
                                     AIContext& context) {
  RunActions(frame, consideration.OnExitActionsRefs, entity, context);
}

void ConsiderationExtensions::OnUpdate(Frame& frame, const Consideration& consideration,
                                       const UtilityReasoner& reasoner, EntityHandle entity, AIContext& context) {
  RunActions(frame, consideration.OnUpdateActionsRefs, entity, context);
  if (consideration.NextConsiderationsRefs.empty()) return;
  // Holds a reference to the consideration, not a copy, so it must not outlive this call.
  const NestedConsiderations nested(consideration);
  const auto depth = static_cast<std::uint8_t>(consideration.Depth + 1);
  if (const Consideration* chosen = UtilityReasoner::SelectBestConsideration(frame, nested, depth, reasoner, entity, context)) {
    OnUpdate(frame, *chosen, reasoner, entity, context);
  }
}

std::int32_t NestedConsiderations::Count(Frame&) const {
  return static_cast<std::int32_t>(parent_.NextConsiderationsRefs.size());
}

AssetRefConsideration NestedConsiderations::GetConsideration(Frame& frame, std::int32_t index) const {
  const AssetRefConsideration reference = parent_.NextConsiderationsRefs[static_cast<std::size_t>(index)];
  // A missing asset gives an empty reference in its place, so the indices still match Count.
  return frame.Assets().Get<Consideration>(reference) != nullptr ? reference : AssetRefConsideration{};
}

std::int32_t RootConsiderations::Count(Frame& frame) const {
  lockstep::FrameList<AssetRefConsideration> list;
  return frame.Heap().TryResolve(list_, list) ? list.Count() : 0;
}

AssetRefConsideration RootConsiderations::GetConsideration(Frame& frame, std::int32_t index) const {
  // The index must be below Count, which is 0 for a list that does not resolve.
  return frame.Heap().ResolveList(list_).Get(index);
}

}  // namespace sim

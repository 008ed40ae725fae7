#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/bot/GeneratedAssets.h"

namespace sim {

// A consideration's references are looked up by id on every use rather than cached on the asset:
// one asset database serves every frame, peer and rolled-back run of a match.
namespace ConsiderationExtensions {
// The rank function's value, 0 without one.
[[nodiscard]] std::int32_t GetRank(Frame& frame, const Consideration& consideration, lockstep::EntityHandle entity,
                                   AIContext& context);
// BaseScore plus the compensated product of the curves (each clamped to 0..1); the first curve
// at 0 ends the product.
[[nodiscard]] lockstep::FixedPoint Score(Frame& frame, const Consideration& consideration,
                                         lockstep::EntityHandle entity, AIContext& context);
void OnEnter(Frame& frame, const Consideration& consideration, lockstep::EntityHandle entity, AIContext& context);
void OnExit(Frame& frame, const Consideration& consideration, lockstep::EntityHandle entity, AIContext& context);
// The update actions, then the selection among the nested considerations one depth deeper.
void OnUpdate(Frame& frame, const Consideration& consideration, const UtilityReasoner& reasoner,
              lockstep::EntityHandle entity, AIContext& context);
}  // namespace ConsiderationExtensions

// The nested candidates of a consideration.
class NestedConsiderations final : public IConsiderationProvider {
 public:
  explicit NestedConsiderations(const Consideration& parent) : parent_(parent) {}
  [[nodiscard]] std::int32_t Count(Frame& frame) const override;
  [[nodiscard]] AssetRefConsideration GetConsideration(Frame& frame, std::int32_t index) const override;

 private:
  const Consideration& parent_;
};

// The reasoner's root list.
class RootConsiderations final : public IConsiderationProvider {
 public:
  explicit RootConsiderations(lockstep::ListPtr<AssetRefConsideration> list) : list_(list) {}
  [[nodiscard]] std::int32_t Count(Frame& frame) const override;
  [[nodiscard]] AssetRefConsideration GetConsideration(Frame& frame, std::int32_t index) const override;

 private:
  lockstep::ListPtr<AssetRefConsideration> list_;
};

namespace UTManager {
// Makes the reasoner ready from the root (its own UTRoot when `root` is empty).
void Init(Frame& frame, UtilityReasoner& reasoner, AssetRefUTRoot root, lockstep::EntityHandle entity);
// Ticks the reasoner; null takes the one of the entity's UTAgent (the entity must have one).
void Update(Frame& frame, UtilityReasoner* reasoner, lockstep::EntityHandle entity);
void Update(Frame& frame, UtilityReasoner* reasoner, AIContext& context, lockstep::EntityHandle entity);
}  // namespace UTManager

}  // namespace sim

/*
 * Stores and reads the attach points of an animated entity, one vector for each type that has a
 * slot. Every read and write finds its vector through Slot, so a new type needs a case there and
 * an entry in Clear. The list overloads clear first, then pass each point through mirroring to the
 * single-slot Set.
 */
#include "simulation/core/GeneratedRecords.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/units/GeneratedAssets.h"

namespace sim {

namespace {

using lockstep::FixedPoint;
using lockstep::FixedVector3;

constexpr FixedPoint HealthBarLift = FixedPoint::FromRaw(655);  // 0.01

// The slot of a type; null for types without one.
template <typename Points>
auto* Slot(Points& points, EAttachPoint type) {
  switch (type) {
    case EAttachPoint::Floor: return &points.Floor;
    case EAttachPoint::Target: return &points.Target;
    case EAttachPoint::Feet: return &points.Feet;
    case EAttachPoint::Head: return &points.Head;
    case EAttachPoint::HealthBar: return &points.HealthBar;
    case EAttachPoint::Attack: return &points.Attack;
    case EAttachPoint::Child1: return &points.Child1;
    case EAttachPoint::Child2: return &points.Child2;
    case EAttachPoint::Child3: return &points.Child3;
    case EAttachPoint::Child4: return &points.Child4;
    case EAttachPoint::Child5: return &points.Child5;
    case EAttachPoint::TargetFloor: return &points.TargetFloor;
    case EAttachPoint::TouchBounds:
    case EAttachPoint::TouchBoundsDimensions: break;
  }
  // The cast gives this return the same type as the others, as the deduced return type requires;
  // for const points that is a pointer to const.
  return static_cast<decltype(&points.Floor)>(nullptr);
}

}  // namespace

FixedVector3 RecordMethods<AttachPoints>::Get(EAttachPoint type) const {
  const FixedVector3* slot = Slot(Self(), type);
  return slot != nullptr ? *slot : FixedVector3::Zero();
}

FixedVector3 RecordMethods<AttachPoints>::GetOffset(EAttachPoint type) const {
  const FixedVector3 point = Get(type);
  // A point (0.2, 0.5, 0.1) gives (0.2, 0, 0.6).
  return {point.X, FixedPoint::Zero(), point.Y + point.Z};
}

FixedPoint RecordMethods<AttachPoints>::GetSortingOrder(EAttachPoint type) const { return Get(type).Y; }

void RecordMethods<AttachPoints>::Clear() {
  // Only types with a slot may be listed, because the pointer from Slot is dereferenced unchecked.
  for (const auto type : {EAttachPoint::Floor, EAttachPoint::Target, EAttachPoint::Feet, EAttachPoint::Head,
                          EAttachPoint::HealthBar, EAttachPoint::Attack, EAttachPoint::Child1, EAttachPoint::Child2,
                          EAttachPoint::Child3, EAttachPoint::Child4, EAttachPoint::Child5,
                          EAttachPoint::TargetFloor}) {
    *Slot(Self(), type) = FixedVector3::Zero();
  }
}

void RecordMethods<AttachPoints>::Set(EAttachPoint type, FixedVector3 position) {
  FixedVector3* slot = Slot(Self(), type);
  if (slot == nullptr) return;
  // Both lifts cancel in GetOffset: height 0.8 is stored as y -0.01 and z 0.81, which add up to
  // 0.8 again, while the sorting order stays -0.01.
  if (type == EAttachPoint::HealthBar) {
    // The bar sits just in front of the unit, at the authored picture height.
    *slot = {position.X, -HealthBarLift, position.Y + HealthBarLift};
    return;
  }
  *slot = position;
}

void RecordMethods<AttachPoints>::Set(const AttachPoint& point, FixedVector3 direction) {
  FixedVector3 position = point.Position;
  // A direction with x of exactly 0 counts as right-facing, so x is kept.
  if (direction.X.Raw < 0) position.X = -position.X;
  Set(point.Type, position);
}

void RecordMethods<AttachPoints>::Set(const std::vector<AttachPoint>* points, FixedVector3 direction) {
  // Clearing comes before the null test, so points of an earlier animation frame never linger.
  Clear();
  if (points == nullptr) return;
  for (const auto& point : *points) Set(point, direction);
}

void RecordMethods<AttachPoints>::Set(const std::vector<AttachPoint>* points) {
  Set(points, FixedVector3{FixedPoint::OneValue(), FixedPoint::Zero(), FixedPoint::Zero()});
}

}  // namespace sim

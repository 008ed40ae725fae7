/*
 * Turns a spawn pattern into a list of Pattern_Unit entries, one handler per pattern kind. The
 * overload taking an entity works out a centre from its components and hands over to the overload
 * taking a point, which picks the handler by the pattern's tag. The handlers share a PathFilter,
 * which discards points off the path, and FirstOrZero, which supplies the average for the kinds
 * that report their first entry. Random draws advance the frame's generator, so moving a draw, or
 * a check that skips one, changes the results that follow. Deinitialize and Duplicate look after
 * the one heap list a pattern can own.
 */
#include "simulation/combat/SpawnPatterns.h"

#include "platform/lockstep/FixedMath.h"
#include "simulation/core/Frame.h"
#include "simulation/core/MathUtils.h"
#include "simulation/targeting/PathQueries.h"

namespace sim::UnitSpawnPositionPatterns {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::FrameList;

namespace {

// How many times a circumference point is drawn again before the last draw is taken anyway.
constexpr int MaxRedraws = 20;
// 2π as the animated rings have always stepped it.
constexpr FixedPoint TwoPi = FixedPoint::FromRaw(411774);

// Answers two separate questions: OnPath is the bare grid test, while Drops applies it just when
// the caller asked for off-path points to be ignored. Circumference needs both, since its redraws
// look at the path even when dropping is off.
class PathFilter {
 public:
  PathFilter(Frame& frame, bool ignorePointsOutsidePath)
      : frame_(frame), grid_(GridManager::Instance(frame)), enabled_(ignorePointsOutsidePath) {}

  // Without a grid no point counts as on the path, so an enabled filter drops every point it is
  // asked about. Height plays no part in the test.
  [[nodiscard]] bool OnPath(FixedVector3 p) const {
    return grid_ != nullptr && grid_->IsPositionInPath(frame_, FixedVector2{p.X, p.Y});
  }
  [[nodiscard]] bool Drops(FixedVector3 p) const { return enabled_ && !OnPath(p); }

 private:
  Frame& frame_;
  const GridManager* grid_;
  bool enabled_;
};

// The three draws run in the order X, Y, Z; swapping them would give each axis another axis's
// random number.
void AddRandomOffset(Frame& frame, const RandomOffsetSettings& settings, FixedVector3& p) {
  p.X += MathUtils::GetRandomNumber(frame, settings.MinRandomOffset.X, settings.MaxRandomOffset.X);
  p.Y += MathUtils::GetRandomNumber(frame, settings.MinRandomOffset.Y, settings.MaxRandomOffset.Y);
  p.Z += MathUtils::GetRandomNumber(frame, settings.MinRandomOffset.Z, settings.MaxRandomOffset.Z);
}

// The entry is value-initialised, so direction, delay and unit choice keep their defaults unless
// the handler sets them.
Pattern_Unit At(FixedVector3 position) {
  Pattern_Unit entry{};
  entry.Position = position;
  return entry;
}

// Reads the front of the whole list. The ring kinds append without clearing, so an entry that was
// there before the call is the one returned.
FixedVector3 FirstOrZero(const FrameList<Pattern_Unit>& output) {
  return output.Count() > 0 ? output.Get(0).Position : FixedVector3{};
}

FixedVector3 OnCircle(Frame& frame, FixedVector3 center, FixedPoint radius) {
  const FixedVector2 offset = MathUtils::RandomPointOnRadiusCircumference(frame, radius);
  return {center.X + offset.X, center.Y + offset.Y, center.Z};
}

// A non-zero subUnitOffset replaces the pattern's own radius for the whole group; zero means
// kind.Radius is used.
void Circumference(Frame& frame, const Pattern_SpawnOnCircumference& kind, FrameList<Pattern_Unit>& output,
                   FixedVector3 center, std::int32_t count, const PathFilter& filter, FixedVector3& average,
                   FixedPoint subUnitOffset) {
  FixedPoint radius = subUnitOffset;
  bool havePrevious = false;
  FixedVector3 previous{};
  std::int64_t sumX = 0;
  std::int64_t sumY = 0;
  std::int64_t sumZ = 0;
  std::int32_t appended = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    if (radius == FixedPoint::Zero()) radius = kind.Radius;
    FixedVector3 p = OnCircle(frame, center, radius);
    if (kind.ReRunWhenOutOfPath) {
      // Distance is measured in the plane and against the last kept point alone, so a point may
      // still land near an earlier one. A distance of exactly MinDistance is accepted.
      const auto tooClose = [&](FixedVector3 q) {
        return i > 0 && havePrevious && kind.ReRunWhenTooClose &&
               lockstep::Distance(FixedVector2{previous.X, previous.Y}, FixedVector2{q.X, q.Y}) < kind.MinDistance;
      };
      // One first draw plus up to 20 more. Without a grid OnPath stays false, so all 20 are spent
      // for each unit and the last point is taken.
      for (int redraws = 0; redraws < MaxRedraws && (!filter.OnPath(p) || tooClose(p)); ++redraws) {
        p = OnCircle(frame, center, radius);
      }
    }
    // The offset comes after the redraws, so it can move an accepted point off the path or closer
    // than MinDistance. The filter below looks at the moved point, but the distance isn't tested
    // again.
    if (kind.RandomOffset) AddRandomOffset(frame, kind.RandomSettings, p);
    // Leaving here keeps a dropped point out of the average and stops it from becoming the
    // neighbour that the next point is measured against.
    if (filter.Drops(p)) continue;
    output.Add(At(p));
    previous = p;
    havePrevious = true;
    sumX += p.X.Raw;
    sumY += p.Y.Raw;
    sumZ += p.Z.Raw;
    ++appended;
  }
  // The mean is taken on raw values with integer division: raw 10 and 15 sum to 25 and give 12.
  // The zero case avoids dividing by nothing when every point was dropped.
  average = appended == 0 ? FixedVector3{}
                          : FixedVector3{FixedPoint::FromRaw(sumX / appended), FixedPoint::FromRaw(sumY / appended),
                                         FixedPoint::FromRaw(sumZ / appended)};
}

void Ellipse(Frame& frame, const Pattern_SpawnOnEllipse& kind, FrameList<Pattern_Unit>& output, FixedVector3 center,
             std::int32_t count, const PathFilter& filter, FixedVector3& average) {
  // Drawn before the count is looked at, so a single unit uses up a random number as well, though
  // its position doesn't depend on it.
  const std::int32_t start = MathUtils::GetRandomNumber(frame, 0, 360);
  // One unit (or none asked) stands at the centre; this also keeps 360 / count away from 0.
  if (count <= 1) {
    // The lone entry gets neither the random offset nor the path filter.
    output.Add(At(center));
    average = FirstOrZero(output);
    return;
  }
  FixedPoint angle = FixedPoint::FromInt(start);
  // Whole degrees, rounded down: 7 units stand 51 degrees apart, which leaves 360 - 6 * 51 = 54
  // degrees between the last and the first.
  const FixedPoint step = FixedPoint::FromInt(360 / count);
  const FixedPoint height = kind.EllipseRadius * Constants::RangeMultiplier;
  for (std::int32_t i = 0; i < count; ++i) {
    FixedVector3 p = MathUtils::EllipseGetPointOfDegree(angle, height, kind.EllipseRadius, center);
    if (kind.RandomOffset) AddRandomOffset(frame, kind.RandomSettings, p);
    if (!filter.Drops(p)) output.Add(At(p));
    // Advances for dropped points too, so the remaining units keep their places and a gap shows
    // where one was dropped.
    angle += step;
  }
  average = FirstOrZero(output);
}

// A count of one or less gives a single entry at the centre, with no draw and no path test. Larger
// counts draw one point per unit whether or not it is kept.
void InsideCircle(Frame& frame, const Pattern_SpawnUniformInsideCircle& kind, FrameList<Pattern_Unit>& output,
                  FixedVector3 center, std::int32_t count, const PathFilter& filter, FixedVector3& average) {
  if (count <= 1) {
    output.Add(At(center));
  } else {
    for (std::int32_t i = 0; i < count; ++i) {
      const FixedVector3 p = MathUtils::RandomUniformInsideCircumference(frame, kind.EllipseRadius,
                                                                         FixedVector2{center.X, center.Y}, center.Z);
      if (!filter.Drops(p)) output.Add(At(p));
    }
  }
  average = FirstOrZero(output);
}

// Takes no count: the number of entries follows from the circles in the pattern, less the points
// dropped. A missing list yields no entries.
void AnimatedFromCenter(Frame& frame, const Pattern_SpawnAnimatedFromCenter& kind, FrameList<Pattern_Unit>& output,
                        FixedVector3 center, const PathFilter& filter, FixedVector3& average) {
  FrameList<DecalCircleData> circles;
  if (!kind.CircleData.IsNone() && frame.Heap().TryResolve(kind.CircleData, circles)) {
    for (std::int32_t j = 0; j < circles.Count(); ++j) {
      const DecalCircleData circle = circles.Get(j);
      // Guards the division below. A skipped circle still uses up its index, so the rings outside
      // it keep their radius.
      if (circle.count <= 0) continue;
      // With a centre offset of 2 and a distance of 3, the rings have radii 2, 5 and 8.
      const FixedPoint radius = kind.CircleCenterOffset + kind.DistanceBetweenCircles * j;
      const FixedPoint step = TwoPi / circle.count;
      for (std::int32_t n = 0; n < circle.count; ++n) {
        // Multiplied out from n rather than summed step by step, so rounding doesn't build up
        // around the ring. A count of 4 gives quarter turns from angleOffset.
        const FixedPoint angle = circle.angleOffset + step * n;
        // The perspective is applied to the offset from the centre, before the centre and
        // PositionOffset are added, so neither of those is scaled.
        const FixedVector2 v =
            MathUtils::ApplyGamePerspective(FixedVector2{radius * lockstep::Cos(angle), radius * lockstep::Sin(angle)});
        FixedVector3 p{center.X + v.X + kind.PositionOffset.X, center.Y + v.Y + kind.PositionOffset.Y, center.Z};
        // Tested before the random offsets, unlike in the circumference and ellipse kinds: a
        // dropped point uses no draws here, and a kept one may be moved off the path afterwards.
        if (filter.Drops(p)) continue;
        if (circle.RandomizeOffset) {
          p.X += MathUtils::GetRandomNumber(frame, circle.RandomOffset.MinOffset.X, circle.RandomOffset.MaxOffset.X);
          p.Y += MathUtils::GetRandomNumber(frame, circle.RandomOffset.MinOffset.Y, circle.RandomOffset.MaxOffset.Y);
        }
        // Comes on top of the circle's own offset; when both are switched on the two add up, the
        // circle's being drawn first.
        if (kind.RandomOffset) AddRandomOffset(frame, kind.RandomSettings, p);
        Pattern_Unit entry = At(p);
        entry.ChooseUnitToSpawn = circle.ChooseUnitToSpawn;
        if (circle.ChooseUnitToSpawn) entry.UnitToSpawn = circle.UnitToSpawn;
        entry.Delay = circle.Delay;
        output.Add(entry);
      }
    }
  }
  average = FirstOrZero(output);
}

// Puts all entries on one fixed point, with no centre, path filter or random draw involved. Player
// 1 gets its own position and direction only when differentPosForPlayer1 is set; otherwise it
// shares both with player 0.
void WorldPosition(const Pattern_SpawnOnWorldPosition& kind, FrameList<Pattern_Unit>& output, std::int32_t count,
                   FixedVector3& average, int player) {
  const bool second = player == 1 && kind.differentPosForPlayer1;
  for (std::int32_t i = 0; i < count; ++i) {
    Pattern_Unit entry = At(second ? kind.WorldPosPlayer1 : kind.WorldPos);
    entry.Direction = second ? kind.Player1Direction : kind.Player0Direction;
    output.Add(entry);
  }
  average = FirstOrZero(output);
}

FixedVector3 TransformPosition(Frame& frame, EntityHandle entity) {
  const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(entity);
  return transform != nullptr ? transform->Position : FixedVector3{};
}

FixedVector3 WithAttachPoint(Frame& frame, EntityHandle entity, EAttachPoint attachPoint, FixedVector3 position) {
  if (const AttachPoints* points = frame.Entities().TryGet<AttachPoints>(entity)) {
    position += points->GetOffset(attachPoint);
  }
  return position;
}

// With PositionAtPathCenter the attach point is left out, also when the entity has no usable path
// and its plain transform position is returned.
FixedVector3 EllipseCenter(Frame& frame, const Pattern_SpawnOnEllipse& kind, EntityHandle entity,
                           EAttachPoint attachPoint) {
  FixedVector3 center = TransformPosition(frame, entity);
  if (!kind.PositionAtPathCenter) return WithAttachPoint(frame, entity, attachPoint, center);
  auto& store = frame.Entities();
  const FollowPath* follow = store.TryGet<FollowPath>(entity);
  if (follow == nullptr || !store.Exists(follow->PathInstance)) return center;
  const PathInstance* path = store.TryGet<PathInstance>(follow->PathInstance);
  if (path == nullptr) return center;
  const Owner* owner = store.TryGet<Owner>(entity);
  // An entity without an Owner passes -1 as the player index.
  const int ownerIndex = owner != nullptr ? owner->Player.Index() : -1;
  const FixedVector2 centred =
      PathQueries::GetCenteredPostion(frame, path->PathNum, FixedVector2{center.X, center.Y}, ownerIndex);
  // Only X and Y move to the path's centre; the height stays that of the entity.
  return {centred.X, centred.Y, center.Z};
}

}  // namespace

void GetDefaultPositions(FrameList<Pattern_Unit>& output, FixedVector3 center, std::int32_t count,
                         FixedVector3& averagePosition) {
  output.Clear();
  for (std::int32_t i = 0; i < count; ++i) output.Add(At(center));
  averagePosition = center;
}

// Tries the kinds one after another; a pattern matching none of them falls to the default, the one
// branch that clears the output. The returned reference is the caller's own list.
FrameList<Pattern_Unit>& GetPositions(Frame& frame, const UnitSpawnPositionPattern& pattern,
                                      FrameList<Pattern_Unit>& output, FixedVector3 center, std::int32_t count,
                                      bool ignorePointsOutsidePath, FixedVector3& averagePosition,
                                      FixedPoint subUnitOffset, int player) {
  const PathFilter filter(frame, ignorePointsOutsidePath);
  if (const auto* kind = pattern.Tryoutside_Circumference()) {
    Circumference(frame, *kind, output, center, count, filter, averagePosition, subUnitOffset);
  } else if (const auto* kind = pattern.Tryellipse()) {
    Ellipse(frame, *kind, output, center, count, filter, averagePosition);
  } else if (const auto* kind = pattern.Tryinside_Circle()) {
    InsideCircle(frame, *kind, output, center, count, filter, averagePosition);
  } else if (const auto* kind = pattern.Tryanimated_From_Center()) {
    AnimatedFromCenter(frame, *kind, output, center, filter, averagePosition);
  } else if (const auto* kind = pattern.Tryworld_position()) {
    WorldPosition(*kind, output, count, averagePosition, player);
  } else {
    GetDefaultPositions(output, center, count, averagePosition);
  }
  return output;
}

// Ellipse and inside-circle centres can include the attach point; circumference, animated and
// default ones use the bare transform. A world-position pattern leaves the centre at zero because
// its handler doesn't read it.
FrameList<Pattern_Unit>& GetPositions(Frame& frame, const UnitSpawnPositionPattern& pattern,
                                      FrameList<Pattern_Unit>& output, EntityHandle reference,
                                      EAttachPoint attachPoint, std::int32_t count, bool ignorePointsOutsidePath,
                                      FixedVector3& averagePosition, FixedPoint subUnitOffset, int player) {
  FixedVector3 center{};
  if (const auto* kind = pattern.Tryellipse()) {
    center = EllipseCenter(frame, *kind, reference, attachPoint);
  } else if (pattern.Tryinside_Circle() != nullptr) {
    center = WithAttachPoint(frame, reference, attachPoint, TransformPosition(frame, reference));
  } else if (pattern.Tryworld_position() == nullptr) {
    center = TransformPosition(frame, reference);
  }
  return GetPositions(frame, pattern, output, center, count, ignorePointsOutsidePath, averagePosition, subUnitOffset,
                      player);
}

void Deinitialize(Frame& frame, UnitSpawnPositionPattern& pattern) {
  if (pattern.Field() != UnitSpawnPositionPattern::ANIMATED_FROM_CENTER) return;
  Pattern_SpawnAnimatedFromCenter* kind = pattern.animated_From_Center();
  frame.Heap().Free(kind->CircleData);
  // Leaves the pattern without a handle to the freed list.
  kind->CircleData = {};
}

// The plain copy duplicates the list handle, not the list. For the animated kind both patterns
// would then point at the same circles, and deinitialising one would free them under the other, so
// the list is cloned.
UnitSpawnPositionPattern Duplicate(Frame& frame, const UnitSpawnPositionPattern& pattern) {
  UnitSpawnPositionPattern copy = pattern;
  if (copy.Field() != UnitSpawnPositionPattern::ANIMATED_FROM_CENTER) return copy;
  Pattern_SpawnAnimatedFromCenter* kind = copy.animated_From_Center();
  FrameList<DecalCircleData> source;
  if (kind->CircleData.IsNone() || !frame.Heap().TryResolve(kind->CircleData, source)) {
    // A handle that can't be resolved is cleared, so the copy doesn't carry one that belongs to
    // the source.
    kind->CircleData = {};
    return copy;
  }
  const lockstep::ListPtr<DecalCircleData> fresh = frame.Heap().AllocateList<DecalCircleData>(source.Count());
  FrameList<DecalCircleData> target = frame.Heap().ResolveList(fresh);
  // The allocation may have moved the source's storage: resolve it again.
  source = frame.Heap().ResolveList(pattern.Tryanimated_From_Center()->CircleData);
  for (std::int32_t i = 0; i < source.Count(); ++i) target.Add(source.Get(i));
  // Until this line the copy still holds the source's handle.
  kind->CircleData = fresh;
  return copy;
}

}  // namespace sim::UnitSpawnPositionPatterns

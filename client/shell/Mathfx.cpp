/*
 * Implements stateless maths helpers, apart from one static corner buffer that the rectangle
 * queries share. The easing functions turn their input into a weight and blend start and end with
 * it. The Damp overloads derive the weight from elapsed time instead. The nearest-point functions
 * build on each other, from segment to path, and the hull is walked point by point in the x-z
 * plane. The canvas conversions go through viewport coordinates and the pivot of the canvas.
 */
#include "client/shell/Mathfx.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace client {
namespace {
using engine::Vector3;

float Clamp01(float u) { return std::clamp(u, 0.0f, 1.0f); }
float Lerp(float a, float b, float u) { return a + (b - a) * u; }
Vector3 Lerp(Vector3 a, Vector3 b, float u) { return a + (b - a) * u; }

// Returns a blend weight that is 0 at value 0 and, for a positive power, 1 at value 1, since the
// sine term and the amplitude both fade out. It may pass 1 on the way, which gives the overshoot.
// With the defaults used by Berp, value 0.5 gives (0.5 + 0.72 * 0.218) * 1.6, about 1.05. The
// result is therefore deliberately left unclamped.
float BerpFactor(float value, float frequency, float amplitude, float power) {
  const float v = Clamp01(value);
  const float s = std::sin(v * Mathfx::Pi * (0.2f + frequency * v * v * v));
  return (v + s * std::pow(1.0f - v, power)) * (1.0f + amplitude * (1.0f - v));
}

std::array<Vector3, 4>& Corners() {
  static std::array<Vector3, 4> corners{};
  return corners;
}

const std::array<Vector3, 3> AxisVectors{Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}};
}  // namespace

// The clamp acts on the eased weight, not on v, so v belongs in 0 to 1: v = 2 gives 4 * (3 - 4) =
// -4, which clamps to 0 and returns start.
float Mathfx::Hermite(float s, float e, float v) { return Lerp(s, e, Clamp01(v * v * (3.0f - 2.0f * v))); }
Vector3 Mathfx::Hermite(Vector3 s, Vector3 e, float v) { return Lerp(s, e, Clamp01(v * v * (3.0f - 2.0f * v))); }
float Mathfx::Sinerp(float s, float e, float v) { return Lerp(s, e, Clamp01(std::sin(v * Pi * 0.5f))); }
Vector3 Mathfx::Sinerp(Vector3 s, Vector3 e, float v) { return Lerp(s, e, Clamp01(std::sin(v * Pi * 0.5f))); }
float Mathfx::SmoothSin(float s, float e, float v) { return Lerp(s, e, Clamp01(std::sin(2.0f * v * Pi + 1.5707964f))); }
float Mathfx::Coserp(float s, float e, float v) { return Lerp(s, e, Clamp01(1.0f - std::cos(v * Pi * 0.5f))); }
Vector3 Mathfx::Coserp(Vector3 s, Vector3 e, float v) { return Lerp(s, e, Clamp01(1.0f - std::cos(v * Pi * 0.5f))); }
float Mathfx::Berp(float s, float e, float v) { return s + (e - s) * BerpFactor(v, 2.5f, 1.2f, 2.2f); }
Vector3 Mathfx::Berp(Vector3 s, Vector3 e, float v) { return s + (e - s) * BerpFactor(v, 2.5f, 1.2f, 2.2f); }
Vector3 Mathfx::Berp(Vector3 s, Vector3 e, float v, float frequency, float amplitude, float power) {
  return s + (e - s) * BerpFactor(v, frequency, amplitude, power);
}

float Mathfx::SmoothStep(float x, float min, float max) {
  if (max == min) return 0;
  // The clamp needs its limits in ascending order, while the division keeps the signed span, so
  // min may exceed max. For x = 2, min = 10, max = 0, v is -8 / -10 = 0.8 and the result is 0.896.
  const float v = (std::clamp(x, std::min(min, max), std::max(min, max)) - min) / (max - min);
  return 3 * v * v - 2 * v * v * v;
}

float Mathfx::Bounce(float x) { return std::abs(std::sin(6.28f * (x + 1) * (x + 1)) * (1 - x)); }

float Mathfx::Clerp(float start, float end, float value) {
  const float d = end - start;
  // Goes up through 360 when that is shorter: from 350 to 10 the difference is -340, so the path
  // is 350 + 20 * value and ends at 370, not wrapped back to 10.
  if (d < -180) return start + (360 - start + end) * value;
  // The mirrored case goes down through 0: from 10 to 350 the path is 10 - 20 * value and ends at
  // -10.
  if (d > 180) return start - (360 - end + start) * value;
  return start + d * value;
}

float Mathfx::Damp(float source, float target, float smoothing, float dt, float snapEpsilon) {
  // The power is the share of the gap that remains, which makes the result independent of how time
  // is sliced. With smoothing 0.25, one step of 1 leaves 0.25 of the gap, and two steps of 0.5
  // leave 0.5 * 0.5, the same.
  const float r = Lerp(source, target, Clamp01(1 - std::pow(smoothing, dt)));
  // The gap shrinks by a factor each step and need not close by itself, so the last bit is
  // snapped.
  return std::abs(r - target) < snapEpsilon ? target : r;
}
engine::Vector2 Mathfx::Damp(engine::Vector2 s, engine::Vector2 t, float smoothing, float dt) {
  const float u = Clamp01(1 - std::pow(smoothing, dt));
  return {Lerp(s.x, t.x, u), Lerp(s.y, t.y, u)};
}
Vector3 Mathfx::Damp(Vector3 s, Vector3 t, float smoothing, float dt) { return Lerp(s, t, Clamp01(1 - std::pow(smoothing, dt))); }
engine::Vector4 Mathfx::Damp(engine::Vector4 s, engine::Vector4 t, float smoothing, float dt) {
  const float u = Clamp01(1 - std::pow(smoothing, dt));
  return {Lerp(s.x, t.x, u), Lerp(s.y, t.y, u), Lerp(s.z, t.z, u), Lerp(s.w, t.w, u)};
}
engine::Color Mathfx::Damp(engine::Color s, engine::Color t, float smoothing, float dt) {
  const float u = Clamp01(1 - std::pow(smoothing, dt));
  return {Lerp(s.r, t.r, u), Lerp(s.g, t.g, u), Lerp(s.b, t.b, u), Lerp(s.a, t.a, u)};
}
engine::Quaternion Mathfx::Damp(engine::Quaternion s, engine::Quaternion t, float smoothing, float dt) {
  return engine::Quaternion::Lerp(s, t, 1 - std::pow(smoothing, dt));
}

bool Mathfx::Approx(Vector3 value, Vector3 about, float range) { return (value - about).SqrMagnitude() < range * range; }
float Mathfx::CeilNormal(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }
float Mathfx::LinearToDecibel(float linear) { return linear == 0 ? -144.0f : 20.0f * std::log10(linear); }
float Mathfx::DecibelToLinear(float decibels) { return std::pow(10.0f, decibels / 20.0f); }

Vector3 Mathfx::GetAxisVector(Axis axis) {
  const int i = static_cast<int>(axis);
  // An enum with a fixed underlying type can hold any int, so the index is checked before the
  // array access.
  if (i < 0 || i > 2) throw std::out_of_range("axis outside X, Y, Z");
  return AxisVectors[static_cast<std::size_t>(i)];
}

engine::MinMaxBounds Mathfx::NegativeBounds() {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // The corners are inverted on purpose: the first minimum and maximum taken against a point yield
  // that point itself.
  return {{inf, inf, inf}, {-inf, -inf, -inf}};
}

Vector3 Mathfx::ProjectPointOnPlane(Vector3 point, const Plane& plane) {
  const Vector3 n = plane.normal;
  const float nn = Vector3::Dot(n, n);
  if (nn < FLT_MIN) return point - n * plane.distance;
  return point - n * (Vector3::Dot(point, n) / nn) - n * plane.distance;
}

namespace {
Vector3 Direction(Vector3 a, Vector3 b) {
  const Vector3 d = b - a;
  const float len = d.Magnitude();
  // Ends closer than this give a zero direction, which the callers detect by its zero dot product
  // and answer with lineStart.
  return len > 0.00001f ? d / len : Vector3{};
}
}  // namespace

Vector3 Mathfx::NearestPointLine(Vector3 lineStart, Vector3 lineEnd, Vector3 point) {
  const Vector3 dir = Direction(lineStart, lineEnd);
  const float dd = Vector3::Dot(dir, dir);
  if (dd == 0) return lineStart;
  return lineStart + dir * (Vector3::Dot(point - lineStart, dir) / dd);
}

Vector3 Mathfx::NearestPointSegment(Vector3 lineStart, Vector3 lineEnd, Vector3 point) {
  const float length = (lineEnd - lineStart).Magnitude();
  const Vector3 dir = Direction(lineStart, lineEnd);
  const float dd = Vector3::Dot(dir, dir);
  if (dd == 0) return lineStart;
  // The direction has unit length, so the projection is a distance along the segment. From (0,0,0)
  // to (10,0,0), the point (14,3,0) projects to 14 and is held at 10, the end.
  const float k = std::clamp(Vector3::Dot(point - lineStart, dir) / dd, 0.0f, length);
  return lineStart + dir * k;
}

int Mathfx::NearestPointPath(const std::vector<Vector3>& path, Vector3 point, Vector3& nearest) {
  // With fewer than two path points the loop does not run, and the caller gets its own point back
  // with index 0.
  nearest = point;
  int best = 0;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const Vector3 c = NearestPointSegment(path[i], path[i + 1], point);
    const float d = (point - c).Magnitude();
    // The strict comparison keeps the earlier segment on a tie, as at a corner shared by two
    // segments.
    if (d < bestDistance) {
      nearest = c;
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

void Mathfx::ConvexHull(const std::vector<Vector3>& points, std::vector<Vector3>& hull, int maxPoints) {
  hull.clear();
  if (points.size() < 3) return;
  Vector3 start = points[0];
  for (const Vector3& p : points) {
    // The smallest x, then the smallest z, is sure to be a corner of the hull, which the walk
    // needs as its start.
    if (p.x < start.x || (std::abs(p.x - start.x) < FLT_MIN && p.z < start.z)) start = p;
  }
  hull.push_back(start);
  Vector3 p = start;
  // The walk ends on returning to the start; the limit also bounds it if that does not happen. The
  // start is stored before the limit is tested.
  while (static_cast<int>(hull.size()) < maxPoints) {
    p = ConvexNextPoint(points, p);
    if ((p - hull.front()).Magnitude() <= FLT_MIN) break;
    hull.push_back(p);
  }
}

Vector3 Mathfx::ConvexNextPoint(const std::vector<Vector3>& points, Vector3 p) {
  Vector3 q = p;
  for (const Vector3& r : points) {
    const float t = (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x);
    // A negative cross product means r lies clockwise of q as seen from p, with x to the right and
    // z up, so the walk runs counterclockwise. Among collinear points the farther one wins, which
    // skips points in the middle of an edge. As q starts equal to p, the first point apart from p
    // replaces it through this same tie rule.
    if (t < 0 || (t == 0 && ConvexDistance(p, r) > ConvexDistance(p, q))) q = r;
  }
  return q;
}

int Mathfx::ConvexTurn(Vector3 p, Vector3 q, Vector3 r) {
  const float t = (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x);
  return t > 0 ? 1 : t < 0 ? -1 : 0;
}

float Mathfx::ConvexDistance(Vector3 p, Vector3 q) { return (p - q).SqrMagnitude(); }

Vector3 Mathfx::ViewportToCanvasPosition(const engine::SceneObject& canvas, Vector3 v) {
  const engine::Vector2 size = canvas.RectSize();
  const engine::Vector2 pivot = canvas.rect.pivot;
  // Moves the origin from the lower left corner to the pivot: on a 1920 by 1080 canvas with a
  // centred pivot, viewport (1, 1) becomes (960, 540).
  return {v.x * size.x - size.x * pivot.x, v.y * size.y - size.y * pivot.y, v.z};
}

Vector3 Mathfx::WorldToCanvasPosition(const engine::SceneObject& canvas, const engine::Camera& camera, Vector3 world, bool allowOffscreen) {
  Vector3 v = camera.WorldToViewportPoint(world);
  // Negative depth flips the horizontal position and pins the point to the bottom edge: (0.3, 0.8,
  // -2) becomes (0.7, 0, -2).
  if (v.z < 0 && !allowOffscreen) v = {1 - v.x, 0, v.z};
  return ViewportToCanvasPosition(canvas, v);
}

Vector3 Mathfx::CanvasToWorldPosition(const engine::SceneObject& canvas, const engine::Camera& camera, Vector3 point) {
  const engine::Vector2 size = canvas.RectSize();
  const engine::Vector2 pivot = canvas.rect.pivot;
  return camera.ViewportToWorldPoint({(point.x + size.x * pivot.x) / size.x, (point.y + size.y * pivot.y) / size.y, 0});
}

const std::array<Vector3, 4>& Mathfx::GetRectCorners(const engine::SceneObject& rect) {
  const engine::Rect r = rect.WorldRect();
  const float z = rect.Position().z;
  auto& c = Corners();
  c = {Vector3{r.x, r.y, z}, Vector3{r.x, r.y + r.height, z}, Vector3{r.x + r.width, r.y + r.height, z}, Vector3{r.x + r.width, r.y, z}};
  return c;
}

Vector3 Mathfx::GetRectWorldSize(const engine::SceneObject& rect) {
  const auto& c = GetRectCorners(rect);
  return c[2] - c[0];
}

float VectorExtensions::Component(Vector3 v, Mathfx::Axis axis) {
  switch (axis) {
    case Mathfx::Axis::X: return v.x;
    case Mathfx::Axis::Y: return v.y;
    case Mathfx::Axis::Z: return v.z;
  }
  throw std::out_of_range("axis outside X, Y, Z");
}

float VectorExtensions::Component(engine::Vector2 v, Mathfx::Axis axis) {
  switch (axis) {
    case Mathfx::Axis::X: return v.x;
    case Mathfx::Axis::Y: return v.y;
    default: break;
  }
  throw std::out_of_range("a 2-vector has only X and Y");
}

}  // namespace client

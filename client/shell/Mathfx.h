/*
 * Declares static helpers for presentation maths, a plain plane type and small vector functions.
 * Callers need no instance and no set-up, and results come back by value except for the rectangle
 * corners, the nearest path point and the hull. The easing functions expect a progress value from
 * 0 to 1, while the damping functions expect a time step and are called again with their own last
 * result as the source.
 */
#pragma once

#include <array>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {
// Forward declarations are enough here, since both types appear only as reference parameters.
class Camera;
class SceneObject;
}  // namespace engine

namespace client {

// A plane by its normal and distance from the origin.
struct Plane {
  // ProjectPointOnPlane expects unit length and subtracts the distance along the normal, so the
  // sign matters: normal (0, 1, 0) with distance -5 is the plane y = 5.
  engine::Vector3 normal;
  float distance = 0;
};

// Easing, damping, angles, decibels, projections, nearest points, canvas conversions and the
// convex hull, in single precision; none of it touches the simulation.
class Mathfx {
 public:
  // The numbers serve as array indices in GetAxisVector, so they must stay 0, 1 and 2.
  enum class Axis : int { X = 0, Y = 1, Z = 2 };
  static constexpr float Pi = 3.1415927f;

  static float Hermite(float start, float end, float value);
  static engine::Vector3 Hermite(engine::Vector3 start, engine::Vector3 end, float value);
  static float Sinerp(float start, float end, float value);
  static engine::Vector3 Sinerp(engine::Vector3 start, engine::Vector3 end, float value);
  static float SmoothSin(float start, float end, float value);
  static float Coserp(float start, float end, float value);
  static engine::Vector3 Coserp(engine::Vector3 start, engine::Vector3 end, float value);
  // May go past end before settling on it, so do not use it where the result must stay between
  // start and end.
  static float Berp(float start, float end, float value);
  static engine::Vector3 Berp(engine::Vector3 start, engine::Vector3 end, float value);
  static engine::Vector3 Berp(engine::Vector3 start, engine::Vector3 end, float value, float frequency, float amplitude, float power);
  // With min = max the result is 0 (the start of the curve), not 0/0.
  static float SmoothStep(float x, float min, float max);
  static float Bounce(float x);
  // Blends angles in degrees along the shorter way round. Start and end are expected within one
  // turn of each other, and the result may lie outside 0 to 360.
  static float Clerp(float start, float end, float value);

  // Smoothing is the share of the gap left after one unit of dt: 0 jumps to the target for a
  // positive dt, and 1 stays at the source. A result closer than snapEpsilon becomes exactly the
  // target.
  static float Damp(float source, float target, float smoothing, float dt, float snapEpsilon);
  static engine::Vector2 Damp(engine::Vector2 source, engine::Vector2 target, float smoothing, float dt);
  static engine::Vector3 Damp(engine::Vector3 source, engine::Vector3 target, float smoothing, float dt);
  static engine::Vector4 Damp(engine::Vector4 source, engine::Vector4 target, float smoothing, float dt);
  static engine::Color Damp(engine::Color source, engine::Color target, float smoothing, float dt);
  static engine::Quaternion Damp(engine::Quaternion source, engine::Quaternion target, float smoothing, float dt);

  // The comparison is strict, so a range of 0 matches nothing, not even equal vectors.
  static bool Approx(engine::Vector3 value, engine::Vector3 about, float range);
  static float CeilNormal(float v);
  // Silence has no finite logarithm, so 0 maps to a floor of -144; an input of 0.5 gives about -6.
  static float LinearToDecibel(float linear);
  static float DecibelToLinear(float decibels);
  // Throws std::out_of_range for an axis outside 0 to 2.
  static engine::Vector3 GetAxisVector(Axis axis);
  static engine::MinMaxBounds NegativeBounds();

  static engine::Vector3 ProjectPointOnPlane(engine::Vector3 point, const Plane& plane);
  // With lineStart = lineEnd the result is lineStart, not 0/0.
  static engine::Vector3 NearestPointLine(engine::Vector3 lineStart, engine::Vector3 lineEnd, engine::Vector3 point);
  static engine::Vector3 NearestPointSegment(engine::Vector3 lineStart, engine::Vector3 lineEnd, engine::Vector3 point);
  // Returns the index of the first point of the nearest segment, not of the nearest path point.
  static int NearestPointPath(const std::vector<engine::Vector3>& path, engine::Vector3 point, engine::Vector3& nearest);
  // Replaces the contents of hull, which must not be the same vector as points, because it is
  // cleared first. Fewer than three points give an empty hull.
  static void ConvexHull(const std::vector<engine::Vector3>& points, std::vector<engine::Vector3>& hull, int maxPoints);
  static engine::Vector3 ConvexNextPoint(const std::vector<engine::Vector3>& points, engine::Vector3 p);
  static int ConvexTurn(engine::Vector3 p, engine::Vector3 q, engine::Vector3 r);
  // This is the squared distance, which is enough for comparing and saves the root.
  static float ConvexDistance(engine::Vector3 p, engine::Vector3 q);

  static engine::Vector3 ViewportToCanvasPosition(const engine::SceneObject& canvas, engine::Vector3 viewport);
  static engine::Vector3 WorldToCanvasPosition(const engine::SceneObject& canvas, const engine::Camera& camera, engine::Vector3 world,
                                               bool allowOffscreen);
  // Ignores the z of the point and divides by the canvas size, so neither side may be 0.
  static engine::Vector3 CanvasToWorldPosition(const engine::SceneObject& canvas, const engine::Camera& camera, engine::Vector3 point);
  // The shared corner buffer (bottom-left, top-left, top-right, bottom-right): read it before
  // the next corner query.
  static const std::array<engine::Vector3, 4>& GetRectCorners(const engine::SceneObject& rect);
  // Fills the shared corner buffer too, so corners obtained earlier by reference are overwritten.
  static engine::Vector3 GetRectWorldSize(const engine::SceneObject& rect);
};

namespace VectorExtensions {
inline engine::Vector2 WithX(engine::Vector2 v, float x) { return {x, v.y}; }
inline engine::Vector2 WithY(engine::Vector2 v, float y) { return {v.x, y}; }
inline engine::Vector3 WithX(engine::Vector3 v, float x) { return {x, v.y, v.z}; }
inline engine::Vector3 WithY(engine::Vector3 v, float y) { return {v.x, y, v.z}; }
inline engine::Vector3 WithZ(engine::Vector3 v, float z) { return {v.x, v.y, z}; }
inline engine::Vector2 XY(engine::Vector3 v) { return {v.x, v.y}; }
inline engine::Vector2 XZ(engine::Vector3 v) { return {v.x, v.z}; }
// Throw std::out_of_range for an axis the vector does not have.
float Component(engine::Vector3 v, Mathfx::Axis axis);
float Component(engine::Vector2 v, Mathfx::Axis axis);
inline float SquareDistance(engine::Vector3 a, engine::Vector3 b) { return (a - b).SqrMagnitude(); }
}  // namespace VectorExtensions

}  // namespace client

#pragma once

#include <cmath>

namespace engine {

struct Vector2 {
  float x = 0, y = 0;
  friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr bool operator==(Vector2, Vector2) = default;
  [[nodiscard]] float SqrMagnitude() const { return x * x + y * y; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  friend constexpr bool operator==(Vector3, Vector3) = default;
  [[nodiscard]] static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  [[nodiscard]] float SqrMagnitude() const { return Dot(*this, *this); }
  [[nodiscard]] float Magnitude() const { return std::sqrt(SqrMagnitude()); }
};

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  friend constexpr bool operator==(Vector4, Vector4) = default;
};

// Linear colour channels in [0, 1].
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend constexpr bool operator==(Color, Color) = default;
};

// Axis-aligned rectangle in canvas units, y up.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  [[nodiscard]] constexpr bool Contains(Vector2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  friend constexpr bool operator==(Rect, Rect) = default;
};

// Rotation as a unit quaternion.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  [[nodiscard]] static Quaternion EulerZ(float degrees);
  // The angle in degrees, in [0, 360), by which the rotation turns the x axis about z: the inverse
  // of EulerZ for a rotation about z alone.
  [[nodiscard]] float EulerZDegrees() const;
  [[nodiscard]] Vector3 Rotate(Vector3 v) const;
  // The normalised interpolation of two rotations, u clamped to [0, 1].
  [[nodiscard]] static Quaternion Lerp(Quaternion a, Quaternion b, float u);
  friend Quaternion operator*(Quaternion a, Quaternion b);
  friend constexpr bool operator==(Quaternion, Quaternion) = default;
};

struct Bounds {
  Vector3 center;
  Vector3 extents;
  friend constexpr bool operator==(Bounds, Bounds) = default;
};

// Minimum and maximum corners of a box that grows by enclosing points.
struct MinMaxBounds {
  Vector3 min;
  Vector3 max;
};

}  // namespace engine

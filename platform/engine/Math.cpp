/*
 * Builds, combines, applies and blends rotations. The angle read-out goes through Rotate, which in
 * turn relies on the product operator.
 */
#include "platform/engine/Math.h"

#include <algorithm>

namespace engine {

Quaternion Quaternion::EulerZ(float degrees) {
  // Degrees to radians and halved in one step: 90 gives about 0.785, so z and w are both about
  // 0.707.
  const float half = degrees * 3.14159265f / 360.0f;
  return {0, 0, std::sin(half), std::cos(half)};
}

float Quaternion::EulerZDegrees() const {
  const Vector3 x = Rotate({1, 0, 0});
  float degrees = std::atan2(x.y, x.x) * 180.0f / 3.14159265f;
  // atan2 reports a 270 degree turn as -90, which becomes 270 here.
  if (degrees < 0) degrees += 360.0f;
  // A turn just short of zero rounds up to 360 itself.
  return degrees >= 360.0f ? 0.0f : degrees;
}

// The order matters: the product applies b first, then a.
Quaternion operator*(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 Quaternion::Rotate(Vector3 v) const {
  const Quaternion p{v.x, v.y, v.z, 0};
  // The conjugate is the inverse only at unit length; other lengths would also scale the vector.
  const Quaternion conj{-x, -y, -z, w};
  const Quaternion r = (*this) * p * conj;
  return {r.x, r.y, r.z};
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  // Take the shorter way round.
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // A quaternion and its negation are the same rotation, so b can be flipped.
  const float sign = dot < 0 ? -1.0f : 1.0f;
  Quaternion r{a.x + (sign * b.x - a.x) * u, a.y + (sign * b.y - a.y) * u, a.z + (sign * b.z - a.z) * u,
               a.w + (sign * b.w - a.w) * u};
  const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
  if (len > 0) r = {r.x / len, r.y / len, r.z / len, r.w / len};
  return r;
}

}  // namespace engine

/*
 * Multiplies two quaternions without renormalizing the result, so the flooring error of each
 * product carries into later multiplications.
 */
#include "platform/lockstep/FixedQuaternion.h"

namespace lockstep {

FixedQuaternion operator*(FixedQuaternion a, FixedQuaternion b) {
  return {
      a.W * b.X + a.X * b.W + a.Y * b.Z - a.Z * b.Y,
      a.W * b.Y - a.X * b.Z + a.Y * b.W + a.Z * b.X,
      a.W * b.Z + a.X * b.Y - a.Y * b.X + a.Z * b.W,
      a.W * b.W - a.X * b.X - a.Y * b.Y - a.Z * b.Z,
  };
}

}  // namespace lockstep

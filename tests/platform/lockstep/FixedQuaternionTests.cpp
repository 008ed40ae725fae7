/*
 * Checks quaternion multiplication, addition and the default value on raw fixed-point components.
 * The expected products are exact, so results are compared for equality without a tolerance.
 */
#include "platform/lockstep/FixedQuaternion.h"

#include <gtest/gtest.h>

namespace lockstep {
namespace {

constexpr std::int64_t One = FixedPoint::One;

// Takes raws in the order x, y, z, w, so a plain 1 here is 1/65536 and not one.
FixedQuaternion Q(std::int64_t x, std::int64_t y, std::int64_t z, std::int64_t w) {
  return {FixedPoint::FromRaw(x), FixedPoint::FromRaw(y), FixedPoint::FromRaw(z), FixedPoint::FromRaw(w)};
}

TEST(FixedQuaternion, ProductFollowsTheHamiltonRules) {
  const FixedQuaternion i = Q(One, 0, 0, 0);
  const FixedQuaternion j = Q(0, One, 0, 0);
  const FixedQuaternion k = Q(0, 0, One, 0);
  struct Case {
    const char* why;
    FixedQuaternion result;
    FixedQuaternion expected;
  };
  // In the general row w is 4*8 - 1*5 - 2*6 - 3*7 = -6 and x is 4*5 + 1*8 + 2*7 - 3*6 = 24. The
  // identity rows use raws of a few steps, so a lost low bit would show.
  const Case cases[] = {
      {"i j = k", i * j, k},
      {"j i = -k: the product does not commute", j * i, Q(0, 0, -One, 0)},
      {"j k = i", j * k, i},
      {"k i = j", k * i, j},
      {"i i = -1", i * i, Q(0, 0, 0, -One)},
      {"identity on the left", FixedQuaternion::Identity() * Q(1, -2, 3, -4), Q(1, -2, 3, -4)},
      {"identity on the right", Q(1, -2, 3, -4) * FixedQuaternion::Identity(), Q(1, -2, 3, -4)},
      {"a general product", Q(One, 2 * One, 3 * One, 4 * One) * Q(5 * One, 6 * One, 7 * One, 8 * One),
       Q(24 * One, 48 * One, 48 * One, -6 * One)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.why;
}

TEST(FixedQuaternion, DefaultIsAllZerosAndSumsAreComponentWise) {
  EXPECT_EQ(FixedQuaternion{}, Q(0, 0, 0, 0)) << "stored records start at zero, not at the identity";
  EXPECT_EQ(Q(1, 2, 3, 0) + Q(0, 0, 5 * One, 0), Q(1, 2, 3 + 5 * One, 0));
}

}  // namespace
}  // namespace lockstep

/*
 * Checks two kinds of reused working memory: StepScratch hands out one lasting object per type
 * asked for, while ScratchStack lends one object per nesting depth and takes it back when the
 * lease ends. The tests compare addresses, because that tells a reused object from a new one with
 * equal contents.
 */
#include "simulation/core/StepScratch.h"

#include <gtest/gtest.h>

#include <vector>

namespace sim {
namespace {

struct Numbers {
  std::vector<int> Values;
};
struct Names {
  std::vector<int> Values;
};

TEST(StepScratchTests, EachKindIsOneObjectKeptForTheScratchsLife) {
  StepScratch scratch;
  Numbers& numbers = scratch.Get<Numbers>();
  numbers.Values.push_back(4);
  EXPECT_NE(static_cast<void*>(&scratch.Get<Names>()), static_cast<void*>(&numbers)) << "kinds are apart";
  EXPECT_EQ(&scratch.Get<Numbers>(), &numbers);
  EXPECT_EQ(scratch.Get<Numbers>().Values, std::vector<int>{4});
  StepScratch other;
  EXPECT_NE(&other.Get<Numbers>(), &numbers) << "two sessions share nothing";
  EXPECT_TRUE(other.Get<Numbers>().Values.empty());
}

std::vector<int> Reserved() {
  std::vector<int> values;
  // The capacity of 8 marks a level built by this function; a vector made by default would not
  // promise it.
  values.reserve(8);
  return values;
}
using Stack = ScratchStack<std::vector<int>, &Reserved>;

TEST(StepScratchTests, NestedLeasesGetTheirOwnObjectAndLevelsAreReused) {
  Stack stack;
  const std::vector<int>* outerObject = nullptr;
  const std::vector<int>* innerObject = nullptr;
  {
    const Stack::Lease outer(stack);
    outer->push_back(1);
    outerObject = &*outer;
    EXPECT_GE(outer->capacity(), 8u) << "a new level is made by Make";
    {
      const Stack::Lease inner(stack);
      innerObject = &*inner;
      EXPECT_NE(innerObject, outerObject);
      inner->push_back(2);
      EXPECT_EQ(stack.Depth(), 2u);
    }
    EXPECT_EQ(*outer, std::vector<int>{1}) << "the inner lease left the outer's object alone";
    const Stack::Lease again(stack);
    EXPECT_EQ(&*again, innerObject) << "the second level is kept and lent again";
  }
  // Ending the leases lowers the depth but leaves the levels in place, so the next lease gets the
  // first level's old object.
  EXPECT_EQ(stack.Depth(), 0u);
  const Stack::Lease first(stack);
  EXPECT_EQ(&*first, outerObject);
}

}  // namespace
}  // namespace sim

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "platform/lockstep/Systems.h"

namespace lockstep {
namespace {

// The frame of these tests: what ran, in order.
struct TestFrame {
  std::vector<std::string> Calls;
};

struct TestBits {
  std::uint64_t Word = 0;
  [[nodiscard]] bool IsSet(int bit) const { return (Word >> bit) & 1; }
  void Set(int bit) { Word |= std::uint64_t{1} << bit; }
  void Clear(int bit) { Word &= ~(std::uint64_t{1} << bit); }
};

class Recorder : public System<TestFrame> {
 public:
  explicit Recorder(std::string name, SystemKind kind = SystemKind::PerTick, bool throws = false)
      : System<TestFrame>(std::move(name), kind), throws_(throws) {}
  void Update(TestFrame& f) override {
    f.Calls.push_back(Name());
    if (throws_) throw std::runtime_error("broken");
  }
  void OnEnabled(TestFrame& f) override { f.Calls.push_back("+" + Name()); }
  void OnDisabled(TestFrame& f) override { f.Calls.push_back("-" + Name()); }

 private:
  bool throws_;
};

// Roots: a, group(g1, g2 (throws), g3), z  ->  flattened a 0, group 1, g1 2, g2 3, g3 4, z 5.
SystemList<TestFrame> MakeList() {
  std::vector<std::unique_ptr<System<TestFrame>>> children;
  children.push_back(std::make_unique<Recorder>("g1"));
  children.push_back(std::make_unique<Recorder>("g2", SystemKind::PerTick, true));
  children.push_back(std::make_unique<Recorder>("g3"));
  std::vector<std::unique_ptr<System<TestFrame>>> roots;
  roots.push_back(std::make_unique<Recorder>("a"));
  roots.push_back(std::make_unique<SystemGroup<TestFrame>>("group", std::move(children)));
  roots.push_back(std::make_unique<Recorder>("z"));
  return SystemList<TestFrame>(std::move(roots));
}

TEST(Systems, FlattenedIndicesFollowEachRootWithItsChildren) {
  const auto list = MakeList();
  ASSERT_EQ(list.Count(), 6u);
  const char* names[] = {"a", "group", "g1", "g2", "g3", "z"};
  const std::int32_t parents[] = {-1, -1, 1, 1, 1, -1};
  for (std::int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(list.At(i).Name(), names[i]);
    EXPECT_EQ(list.At(i).RuntimeIndex(), i);
    EXPECT_EQ(list.At(i).ParentIndex(), parents[i]);
  }
  EXPECT_EQ(list.IndexOf("g3"), 4);
  EXPECT_EQ(list.IndexOf("missing"), -1);
}

TEST(Systems, AThrowingChildIsLoggedAndTheNextChildStillRuns) {
  const auto list = MakeList();
  TestBits bits;
  list.EnableAllBits(bits);
  TestFrame frame;
  LogCapture capture;
  list.Update(frame, bits);
  EXPECT_EQ(frame.Calls, (std::vector<std::string>{"a", "g1", "g2", "g3", "z"}));
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].Severity, LogSeverity::Error);
}

TEST(Systems, DisablingTheGroupSilencesItsChildrenButNotTheRoots) {
  const auto list = MakeList();
  TestBits bits;
  list.EnableAllBits(bits);
  TestFrame frame;
  list.Disable(frame, bits, 1);
  EXPECT_EQ(frame.Calls, (std::vector<std::string>{"-g1", "-g2", "-g3"}));
  EXPECT_FALSE(list.IsEnabledInHierarchy(bits, 2));
  EXPECT_TRUE(bits.IsSet(2)) << "a child keeps its own bit";
  frame.Calls.clear();
  list.Update(frame, bits);
  EXPECT_EQ(frame.Calls, (std::vector<std::string>{"a", "z"}));
}

TEST(Systems, EnableAndDisableAreIdempotentAndHooksNeedAnEnabledParentChain) {
  const auto list = MakeList();
  TestBits bits;
  list.EnableAllBits(bits);
  TestFrame frame;
  list.Disable(frame, bits, 2);
  list.Disable(frame, bits, 2);
  list.Enable(frame, bits, 2);
  EXPECT_EQ(frame.Calls, (std::vector<std::string>{"-g1", "+g1"})) << "twice disabled, once enabled: enabled";
  EXPECT_TRUE(list.IsEnabledInHierarchy(bits, 2));

  frame.Calls.clear();
  list.Disable(frame, bits, 1);
  frame.Calls.clear();
  list.Disable(frame, bits, 3);
  list.Enable(frame, bits, 3);
  EXPECT_TRUE(frame.Calls.empty()) << "no hooks while the group is disabled";

  list.Disable(frame, bits, 4);
  list.Enable(frame, bits, 1);
  EXPECT_EQ(frame.Calls, (std::vector<std::string>{"+g1", "+g2"})) << "g3's own bit is clear";
}

TEST(Systems, EnabledStateIsOnlyTheBitsSoACopyRollsItBack) {
  const auto list = MakeList();
  TestBits bits;
  list.EnableAllBits(bits);
  const TestBits before = bits;
  TestFrame frame;
  list.Disable(frame, bits, 5);
  bits = before;
  EXPECT_TRUE(list.IsEnabledInHierarchy(bits, 5));
}

}  // namespace
}  // namespace lockstep

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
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

// A system that records its calls; it throws `fault` from the calls named in `throwsFrom`
// ("update", "init", "enabled").
class Recorder : public System<TestFrame> {
 public:
  explicit Recorder(std::string name, std::string throwsFrom = "", std::function<void()> fault = nullptr)
      : System<TestFrame>(std::move(name), SystemKind::PerTick), throwsFrom_(std::move(throwsFrom)), fault_(std::move(fault)) {
    if (!fault_) fault_ = [] { throw std::runtime_error("broken"); };
  }
  void OnInit(TestFrame& f) override { Record(f, "init", "!"); }
  void Update(TestFrame& f) override { Record(f, "update", ""); }
  void OnEnabled(TestFrame& f) override { Record(f, "enabled", "+"); }
  void OnDisabled(TestFrame& f) override { f.Calls.push_back("-" + Name()); }

 private:
  void Record(TestFrame& f, const std::string& call, const std::string& prefix) {
    f.Calls.push_back(prefix + Name());
    if (throwsFrom_.find(call) != std::string::npos) fault_();
  }

  std::string throwsFrom_;
  std::function<void()> fault_;
};

// Roots: a, group(g1, g2, g3), z  ->  flattened a 0, group 1, g1 2, g2 3, g3 4, z 5. The system
// named `thrower` (g2 unless given) throws from its update.
SystemList<TestFrame> MakeList(const std::string& thrower = "g2", const std::string& throwsFrom = "update",
                               std::function<void()> fault = nullptr) {
  auto make = [&](const char* name) {
    return std::make_unique<Recorder>(name, name == thrower ? throwsFrom : "", name == thrower ? fault : nullptr);
  };
  std::vector<std::unique_ptr<System<TestFrame>>> children;
  children.push_back(make("g1"));
  children.push_back(make("g2"));
  children.push_back(make("g3"));
  std::vector<std::unique_ptr<System<TestFrame>>> roots;
  roots.push_back(make("a"));
  roots.push_back(std::make_unique<SystemGroup<TestFrame>>("group", std::move(children)));
  roots.push_back(make("z"));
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

// One rule for a root and a group child alike: the failing system is logged, the rest of the tick
// runs, and the same system runs again on the next tick.
TEST(Systems, AFailingSystemIsLoggedAndTheNextSystemRunsWhetherRootOrGroupChild) {
  struct Case {
    const char* thrower;
    const char* throwsFrom;
    const char* line;
  };
  // Start-up, then two ticks: every system runs every time, the failing one included.
  const std::vector<std::string> expected = {"!a", "!g1", "!g2", "!g3", "!z", "a", "g1", "g2", "g3", "z",
                                             "a",  "g1",  "g2",  "g3",  "z"};
  const Case cases[] = {
      {"a", "update", "a failed: broken"},
      {"z", "update", "z failed: broken"},
      {"g2", "update", "group: g2 failed: broken"},
      {"g1", "init", "group: g1 start-up failed: broken"},
  };
  for (const Case& c : cases) {
    const auto list = MakeList(c.thrower, c.throwsFrom);
    TestBits bits;
    list.EnableAllBits(bits);
    TestFrame frame;
    LogCapture capture;
    list.Init(frame);
    list.Update(frame, bits);
    list.Update(frame, bits);
    EXPECT_EQ(frame.Calls, expected) << c.thrower << " " << c.throwsFrom;
    const std::size_t failures = std::string(c.throwsFrom) == "update" ? 2u : 1u;
    ASSERT_EQ(capture.Lines().size(), failures) << c.thrower << " " << c.throwsFrom;
    EXPECT_EQ(capture.Lines()[0].Severity, LogSeverity::Error);
    EXPECT_EQ(capture.Lines()[0].Text, c.line);
  }
}

TEST(Systems, AFailingHookIsLoggedAndTheChildrensHooksStillRun) {
  const auto list = MakeList("g1", "enabled");
  TestBits bits;
  list.EnableAllBits(bits);
  TestFrame frame;
  list.Disable(frame, bits, 1);
  frame.Calls.clear();
  LogCapture capture;
  list.Enable(frame, bits, 1);
  EXPECT_EQ(frame.Calls, (std::vector<std::string>{"+g1", "+g2", "+g3"}));
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].Text, "group: g1 enabled hook failed: broken");
}

// Running out of memory does not strike both peers alike, so no guard may hide it.
TEST(Systems, RunningOutOfMemoryIsNotCaught) {
  const auto list = MakeList("g2", "update", [] { throw std::bad_alloc(); });
  TestBits bits;
  list.EnableAllBits(bits);
  TestFrame frame;
  EXPECT_THROW(list.Update(frame, bits), std::bad_alloc);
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

// A per-tick system whose update runs `act` after recording its name.
class Acting : public System<TestFrame> {
 public:
  Acting(std::string name, std::function<void(TestFrame&)> act = nullptr, SystemKind kind = SystemKind::PerTick)
      : System<TestFrame>(std::move(name), kind), act_(std::move(act)) {}
  void Update(TestFrame& f) override {
    f.Calls.push_back(Name());
    if (act_) act_(f);
  }

 private:
  std::function<void(TestFrame&)> act_;
};

// Each bit is read when the walk reaches its system: a group already entered finishes its
// children in that tick even when one of them disables the group, and a system enabled by an
// earlier one runs in the same tick. Signal-only systems never update, nor anything under them.
TEST(Systems, UpdateReadsEachBitWhenItReachesTheSystem) {
  TestBits bits;
  using Ptr = std::unique_ptr<System<TestFrame>>;
  auto group = [](const char* name, std::vector<Ptr> children) {
    return std::make_unique<SystemGroup<TestFrame>>(name, std::move(children));
  };
  auto list = [&] {
    std::vector<Ptr> inner;
    inner.push_back(std::make_unique<Acting>("c"));
    inner.push_back(std::make_unique<Acting>("signals", nullptr, SystemKind::SignalOnly));
    std::vector<Ptr> outer;
    // Indices: a 0, outer 1, b 2, inner 3, c 4, signals 5, d 6, quiet 7, s2 8, e 9, x 10.
    outer.push_back(std::make_unique<Acting>("b", [&](TestFrame&) { bits.Clear(1); }));
    outer.push_back(group("inner", std::move(inner)));
    outer.push_back(std::make_unique<Acting>("d"));
    std::vector<Ptr> quiet;
    quiet.push_back(std::make_unique<Acting>("s2", nullptr, SystemKind::SignalOnly));
    std::vector<Ptr> roots;
    roots.push_back(std::make_unique<Acting>("a"));
    roots.push_back(group("outer", std::move(outer)));
    roots.push_back(group("quiet", std::move(quiet)));
    roots.push_back(std::make_unique<Acting>("e", [&](TestFrame&) { bits.Set(10); }));
    roots.push_back(std::make_unique<Acting>("x"));
    return SystemList<TestFrame>(std::move(roots));
  }();
  ASSERT_EQ(list.IndexOf("x"), 10);
  list.EnableAllBits(bits);
  bits.Clear(10);
  TestFrame frame;
  list.Update(frame, bits);
  EXPECT_EQ(frame.Calls, (std::vector<std::string>{"a", "b", "c", "d", "e", "x"}));
  frame.Calls.clear();
  list.Update(frame, bits);
  EXPECT_EQ(frame.Calls, (std::vector<std::string>{"a", "e", "x"})) << "outer stays disabled";
  bits.Set(1);
  bits.Clear(3);
  frame.Calls.clear();
  list.Update(frame, bits);
  EXPECT_EQ(frame.Calls, (std::vector<std::string>{"a", "b", "d", "e", "x"})) << "inner skipped with its children";
}

// A bound update is the system's own, under the same guard as a virtual one.
TEST(Systems, ABoundUpdateRunsTheTypesOwnUpdateUnderTheGuard) {
  class Bound final : public Recorder {
   public:
    using Recorder::Recorder;
  };
  std::vector<std::unique_ptr<System<TestFrame>>> roots;
  auto bound = std::make_unique<Bound>("bound", "update");
  bound->BindUpdate<Bound>();
  roots.push_back(std::move(bound));
  roots.push_back(std::make_unique<Recorder>("next"));
  const SystemList<TestFrame> list(std::move(roots));
  TestBits bits;
  list.EnableAllBits(bits);
  TestFrame frame;
  LogCapture capture;
  list.Update(frame, bits);
  EXPECT_EQ(frame.Calls, (std::vector<std::string>{"bound", "next"}));
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].Text, "bound failed: broken");
}

}  // namespace
}  // namespace lockstep

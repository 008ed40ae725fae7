/*
 * Covers the small general helpers: optional callbacks, searches in the object tree, list and
 * array operations, text and path formatting, and change monitors. Most cases concern the edges,
 * such as a missing list, an empty array, an absent callback or a value equal to its tolerance.
 * The tree and path tests use the engine fixture, since they need scene objects or the device's
 * data path. The rest work on plain values.
 */
#include <gtest/gtest.h>

#include "client/shell/ActionExtensions.h"
#include "client/shell/Extensions.h"
#include "client/shell/Monitor.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using enginetest::EngineFixture;
using engine::SceneObject;

TEST(CallbackTests, AbsentCallbacksAreSkippedAndOnlyTheServicesFormsContainFailures) {
  std::function<void(int, float)> absent;
  Global::ActionExtensions::SafeInvoke(absent, 1, 2.0f);
  Services::ActionExtensions::SafeInvoke(absent, 1, 2.0f);
  EXPECT_EQ(Services::FuncExtensions::SafeInvoke(std::function<int()>{}), 0);
  EXPECT_EQ(Services::FuncExtensions::SafeInvoke(std::function<std::string()>{}), "");

  std::function<void()> throws = [] { throw std::runtime_error("listener failed"); };
  // The Global form lets the listener's exception out, while the Services form below logs it and
  // carries on. The two share a name, so swapping the namespace changes what a failing listener
  // does to its caller.
  EXPECT_THROW(Global::ActionExtensions::SafeInvoke(throws), std::runtime_error);
  enginetest::LogCapture capture;
  int after = 0;
  Services::ActionExtensions::SafeInvoke(throws);
  ++after;
  EXPECT_EQ(after, 1);
  // A failing function yields its result type's default value, here 0, so a caller cannot tell the
  // failure from a genuine 0.
  EXPECT_EQ(Services::FuncExtensions::SafeInvoke(std::function<int(int)>([](int) -> int { throw std::logic_error("x"); }), 3), 0);
  // Two failures went through the Services forms. The Global one came before the capture and is
  // not part of the count.
  EXPECT_EQ(capture.Count(engine::LogType::Exception), 2);
  // Arguments pass through unchanged and in order.
  std::vector<int> seen;
  Global::ActionExtensions::SafeInvoke(std::function<void(int, int, int, int)>([&](int a, int b, int c, int d) { seen = {a, b, c, d}; }), 1, 2, 3, 4);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
}

class ExtensionsTests : public EngineFixture {};

TEST_F(ExtensionsTests, FindDeepPrefersADirectChildAndNamePathsJoinWithSlashes) {
  SceneObject* root = engine.CreateObject("A");
  SceneObject* p = root->CreateChild("P");
  SceneObject* deep = p->CreateChild("X");
  SceneObject* direct = root->CreateChild("X");
  // The nested X was created first and comes first in a depth-first walk, yet the direct child
  // wins: the search checks a level's own children before it descends.
  EXPECT_EQ(client::TransformExtension::FindDeep(root, "X"), direct);
  EXPECT_EQ(client::TransformExtension::FindDeep(p, "X"), deep);
  EXPECT_EQ(client::TransformExtension::FindDeep(root, "P/X"), deep);
  EXPECT_EQ(client::TransformExtension::FindDeep(nullptr, "X"), nullptr);
  // After the renaming the root matches as well, which shows that the collecting search includes
  // its starting object. Results come in depth-first order, so the nested X precedes the direct
  // one.
  root->SetName("X");
  EXPECT_EQ(client::TransformExtension::FindDeepAll(root, "X"), (std::vector<SceneObject*>{root, deep, direct}));
  EXPECT_EQ(client::TransformExtension::GetNamePath(deep), "X/P/X");
  EXPECT_EQ(client::TransformExtension::GetNamePath(nullptr), "");
  auto* image = deep->AddComponent<engine::Component>();
  EXPECT_EQ(client::ComponentExtensions::GetNamePath(image), "X/P/X");
  EXPECT_EQ(client::TransformExtension::GetComponentAtPath<engine::Component>(root, "P/X"), image);
  client::SceneObjectExtensions::SetLayerRecursively(*root, 5);
  EXPECT_EQ(deep->Layer(), 5);
}

TEST_F(ExtensionsTests, SetPivotKeepsTheElementInPlace) {
  SceneObject* e = engine.CreateObject("E");
  e->rect.sizeDelta = {100, 40};
  // With a horizontal scale of 2, moving the pivot by half the width of 100 is worth 100 world
  // units, not 50. A correction that ignored the scale would shift the element.
  e->localScale = {2, 1, 1};
  const engine::Rect before = e->WorldRect();
  client::UIRectExtension::SetPivot(*e, {0, 1});
  EXPECT_EQ(e->WorldRect(), before);
  EXPECT_EQ(e->rect.pivot, (engine::Vector2{0, 1}));
}

struct SwapCase {
  std::size_t index;
  std::vector<char> expected;
};

TEST(ListExtensionsTests, SwapRemovalMovesOnlyTheLastElement) {
  // Removing b from a, b, c, d puts d in its slot and gives a, d, c, so order is not kept. At
  // index 3 the last element is the one removed and nothing moves.
  const SwapCase cases[] = {{1, {'a', 'd', 'c'}}, {3, {'a', 'b', 'c'}}, {0, {'d', 'b', 'c'}}};
  for (const auto& c : cases) {
    std::vector<char> list{'a', 'b', 'c', 'd'};
    client::ListExtensions::RemoveAtWithSwap(&list, c.index);
    EXPECT_EQ(list, c.expected) << c.index;
  }
  std::vector<char> list{'a'};
  // An index equal to the size is out of range and throws, whereas a missing list in the next call
  // is quietly ignored.
  EXPECT_THROW(client::ListExtensions::RemoveAtWithSwap(&list, 1), std::out_of_range);
  client::ListExtensions::RemoveAtWithSwap<char>(nullptr, 0);
  EXPECT_TRUE(client::ListExtensions::RemoveWithSwap(&list, 'a'));
  EXPECT_FALSE(client::ListExtensions::RemoveWithSwap(&list, 'a'));
  // The removal above has emptied the list, so popping returns the character type's default
  // instead of failing.
  EXPECT_EQ(client::ListExtensions::PopLast(list), '\0');
  EXPECT_TRUE(list.empty());
  std::vector<int> unique{1};
  EXPECT_FALSE(client::ListExtensions::AddUnique(unique, 1));
  EXPECT_TRUE(client::ListExtensions::AddUnique(unique, 2));
  std::vector<int> shuffled{1, 2, 3, 4, 5, 6, 7, 8};
  std::mt19937 generator(7);
  client::ListExtensions::Shuffle(&shuffled, generator);
  std::vector<int> sorted = shuffled;
  std::sort(sorted.begin(), sorted.end());
  // Sorting first makes this a check that no element was lost or doubled. It says nothing about
  // the order the shuffle produced.
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(ArrayExtensionsTests, MissingAndEmptyArraysGiveTheDefault) {
  EXPECT_EQ(Global::ArrayExtensions::RandomOrDefault<int>(nullptr), 0);
  EXPECT_EQ(Global::ArrayExtensions::Random(std::vector<int>{}), 0);
  // With one element the random choice has a single outcome, so the test needs no seed.
  EXPECT_EQ(Global::ArrayExtensions::Random(std::vector<int>{9}), 9);
  EXPECT_EQ(Global::ArrayExtensions::FirstOrDefault<int>(nullptr), 0);
  const std::vector<int> values{4, 5, 4};
  // The value occurs at both ends, and the first position is the one reported.
  EXPECT_EQ(Global::ArrayExtensions::IndexOf(values, 4), 0);
  EXPECT_EQ(Global::ArrayExtensions::IndexOf(values, 7), -1);
  EXPECT_EQ(Global::ArrayExtensions::LastOrDefault(&values), 4);
}

struct TextCase {
  const char* in;
  const char* out;
};

TEST(TextHelpersTests, SpacedNamesPathsAndJoins) {
  // Each capital after the first letter gets its own space, so a run of capitals such as UI is
  // split into single letters.
  const TextCase spaced[] = {{"WaveModifierSelection", "Wave Modifier Selection"}, {"FadeUI", "Fade U I"}, {"Match", "Match"}, {"", ""}};
  for (const auto& c : spaced) EXPECT_EQ(client::EnumExtensions::ToSpacedString(c.in), c.out);
  // A full address without a path gives a lone slash, while text without a scheme comes back
  // unchanged. The query and the fragment both stay.
  const TextCase urls[] = {{"https://host.example/api/v1?x=1#f", "/api/v1?x=1#f"}, {"https://host.example", "/"}, {"no-scheme/path", "no-scheme/path"}, {"", ""}};
  for (const auto& c : urls) EXPECT_EQ(client::UrlUtils::ExtractPathAndQuery(c.in), c.out);
  EXPECT_EQ(client::StringUtils::ListToString({"a", "b"}), "a, b");
  EXPECT_EQ(client::StringUtils::ListToString({"a"}), "a");
  EXPECT_EQ(client::StringUtils::ListToString({}), "");
  const std::string empty;
  EXPECT_TRUE(Global::StringExtensions::IsNullOrEmpty(nullptr));
  EXPECT_TRUE(Global::StringExtensions::IsNullOrEmpty(&empty));
  EXPECT_FALSE(Services::StringExtensions::HasValue(&empty));
}

TEST_F(ExtensionsTests, PersistentPathsJoinWithOneSlash) {
  engine.GetDevice().persistentDataPath = "/data/app";
  EXPECT_EQ(client::PathUtils::GetPersistentPath("GameOptions"), "/data/app/GameOptions");
}

TEST(MonitorTests, TolerancesCompareAgainstTheLastStoredValue) {
  client::FloatMonitor f(0);
  f.Update(0.006f);
  EXPECT_FALSE(f.WasChanged());
  // The comparison is with the stored 0, not with the rejected 0.006. Measured from 0.006 the step
  // would again be too small, and a slow drift would never be noticed.
  f.Update(0.012f);
  EXPECT_TRUE(f.WasChanged());
  EXPECT_FLOAT_EQ(f.GetCurrentValue(), 0.012f);
  // Comparisons with NaN are false, so the difference never exceeds the tolerance and no change is
  // reported.
  f.Update(std::nanf(""));
  EXPECT_FALSE(f.WasChanged());
  client::FloatMonitor exact(0, 0.5f);
  exact.Update(0.5f);
  EXPECT_FALSE(exact.WasChanged());  // equal to the tolerance is no change
  client::Vector2Monitor v({0, 0});
  // This point lies about 0.85 from the origin and counts as unchanged. The next one, at about
  // 1.13, counts as a change, so the default tolerance here is far coarser than for single floats.
  v.Update({0.6f, 0.6f});
  EXPECT_FALSE(v.WasChanged());
  v.Update({0.8f, 0.8f});
  EXPECT_TRUE(v.WasChanged());
  client::BoolMonitor b(false);
  b.Update(true);
  EXPECT_TRUE(b.WasChanged());
  b.Update(true);
  EXPECT_FALSE(b.WasChanged());
  b.Update(false);
  // Setting the value directly replaces the stored one without reporting a change, and it also
  // clears the change left by the update just before.
  b.SetCurrentValue(true);
  EXPECT_FALSE(b.WasChanged());
  client::BoundsMonitor box({{0, 0, 0}, {1, 1, 1}});
  // A difference in one component of the size is enough, even with the centre unchanged.
  box.Update({{0, 0, 0}, {1, 1, 1.5f}});
  EXPECT_TRUE(box.WasChanged());
}

}  // namespace

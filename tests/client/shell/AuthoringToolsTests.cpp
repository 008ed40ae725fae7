/*
 * Exercises a first-match pattern list on its own and two marker components inside a built object
 * tree. The matcher cases need no engine. The component case runs on the engine fixture, and the
 * fixture's constructor registers the shell components first, because the JSON scene names its
 * components by type string and the registry must know those names when it builds the tree.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "client/shell/EditingMarkers.h"
#include "client/shell/RegexpListMatcher.h"
#include "client/shell/ShellComponents.h"
#include "platform/engine/ComponentRegistry.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

TEST(RegexpListMatcher, TriesThePatternsInOrderAndStopsAtTheFirstHit) {
  const client::RegexpListMatcher matcher({"a$", "^b"});
  const struct {
    const char* text;
    bool matches;
    std::size_t tried;
  } cases[] = {
      {"bc", true, 2},     // begins with b: found after trying the first pattern
      {"ba", true, 1},     // ends in a: the first pattern already matches, the second is not tried
      {"xyz", false, 2},   // neither
      {"abc", false, 2},   // "a" inside, not at the end
      {"x\nba", true, 1},  // anywhere in the text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matcher.IsMatch(c.text), c.matches) << c.text;
    EXPECT_EQ(matcher.LastTried(), c.tried) << c.text;
  }
  // An empty pattern list matches nothing, rather than letting every text through.
  EXPECT_FALSE(client::RegexpListMatcher({}).IsMatch("anything"));
  // A malformed pattern is reported when the matcher is constructed, even though a valid pattern
  // precedes it.
  EXPECT_THROW(client::RegexpListMatcher({"ok", "(unclosed"}), std::invalid_argument);
}

class AuthoringToolsTest : public enginetest::EngineFixture {
 protected:
  AuthoringToolsTest() { client::RegisterShellComponents(); }
};

TEST_F(AuthoringToolsTest, ADestroyOnBuildObjectIsInactiveInARunningGame) {
  auto* root = engine::ComponentRegistry::Global().Build(engine::Json::parse(R"({
    "name": "Stage",
    "children": [
      {"name": "EditorOnly", "components": [{"type": "DestroyOnBuild", "callbackOrder": 3}],
       "children": [{"name": "Helper", "components": [{"type": "FlipChildToPlayer1"}]}]},
      {"name": "Holder", "components": [{"type": "FlipTowerHolderWhileEditing", "repeatedInstance": "Stage/EditorOnly"}]}
    ]})"),
                                                                  engine.Scenes().ActiveScene(), nullptr);
  auto* editorOnly = root->Find("EditorOnly");
  ASSERT_NE(editorOnly, nullptr);
  EXPECT_FALSE(editorOnly->ActiveSelf());
  EXPECT_EQ(editorOnly->GetComponent<client::DestroyOnBuild>()->callbackOrder, 3);
  EXPECT_TRUE(root->Find("Holder")->ActiveSelf());
  // The path in the JSON starts at the root's own name, and it resolves although its target is
  // already inactive.
  EXPECT_EQ(root->Find("Holder")->GetComponent<client::FlipTowerHolderWhileEditing>()->repeatedInstance.Get(), editorOnly);
  // No frame runs before the next check, so the deactivation has to happen inside this call.
  editorOnly->SetActive(true);
  EXPECT_FALSE(editorOnly->ActiveSelf()) << "every enabling deactivates it again";
  Step();
  EXPECT_FALSE(editorOnly->ActiveSelf());
}

}  // namespace

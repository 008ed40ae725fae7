/*
 * Runs the scene baker over small hand-built scenes and compares the components it visits with the
 * lines it logs. The marker component records its owner's name in a shared list when baked, so the
 * list shows both which components were reached and in what order. The log capture is created
 * after the scene is set up and before the bake.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/shell/EntityBaker.h"
#include "platform/lockstep/Log.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

// Shared by all tests here, so the fixture's constructor empties it before each one.
std::vector<std::string> baked;

class BakedMarker : public engine::Component, public client::IBakable {
 public:
  void Bake() override { baked.push_back(Name()); }
};
class Plain : public engine::Component {};

std::vector<std::string> Texts(const lockstep::LogCapture& log) {
  std::vector<std::string> lines;
  for (const auto& line : log.Lines()) lines.push_back(line.Text);
  return lines;
}

class EntityBakerTest : public enginetest::EngineFixture {
 protected:
  EntityBakerTest() { baked.clear(); }
};

TEST_F(EntityBakerTest, BakesEveryBakableBelowEachRootInHierarchyOrderInactiveOnesIncluded) {
  auto* first = engine.CreateObject("First");
  first->AddComponent<Plain>();
  auto* hidden = engine.CreateObject("Hidden", first);
  hidden->AddComponent<BakedMarker>();
  hidden->SetActive(false);
  engine.CreateObject("Deep", hidden)->AddComponent<BakedMarker>();
  engine.CreateObject("Second")->AddComponent<BakedMarker>();

  lockstep::LogCapture log;
  client::EntityBaker::OnBeforeBake(*engine.Scenes().ActiveScene());
  EXPECT_EQ(client::EntityBaker::OnBake(*engine.Scenes().ActiveScene()), 3);
  // The walk is depth-first: an object comes before its children, and a root's whole subtree
  // before the next root. First has no bakable component and leaves no entry.
  EXPECT_EQ(baked, (std::vector<std::string>{"Hidden", "Deep", "Second"}));
  // The log names the bare class, without the unnamed namespace it is declared in.
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"Baked Hidden (BakedMarker)", "Baked Deep (BakedMarker)", "Baked Second (BakedMarker)",
                                                   "Baked 3 scene components"}));
}

TEST_F(EntityBakerTest, ASceneWithoutBakablesLogsOnlyTheTotal) {
  engine.CreateObject("Lonely")->AddComponent<Plain>();
  lockstep::LogCapture log;
  EXPECT_EQ(client::EntityBaker::OnBake(*engine.Scenes().ActiveScene()), 0);
  EXPECT_EQ(Texts(log), std::vector<std::string>{"Baked 0 scene components"});
}

}  // namespace

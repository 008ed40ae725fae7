/*
 * Exercises the layer update, the hierarchy and picking helpers and the folder path helpers
 * directly, then runs the layers command on scene files. The direct tests build a small
 * EngineScene in memory or walk a table of strings, so they need no content folder. The command
 * test works on a private copy of the content and judges the command by its exit status, its
 * output and the scene file it leaves behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/EngineScene.h"
#include "tests/tools/stage/StageTestSupport.h"
#include "tools/stage/bake/StageLayers.h"

namespace stage {
namespace {

// The tree's authored z of 9 is replaced by its y of -2.5. The crown stands one level further
// down, so its z stays 0 although its y is 1, yet its sprite still takes the layer's sorting.
TEST(StageLayers, ChildrenStandDeeperTheLowerTheyStandAndSpritesTakeTheLayersSorting) {
  engine::EngineScene scene("layers", 1);
  auto* deco = scene.CreateRoot("Deco");
  auto* layer = deco->AddComponent<StageLayer>();
  layer->sortingLayer = "Trees";
  layer->sortingOrder = 3;
  auto* tree = deco->CreateChild("Tree");
  tree->localPosition = {1, -2.5f, 9};
  auto* sprite = tree->CreateChild("Crown")->AddComponent<SpriteRenderer>();
  sprite->Owner()->localPosition = {0, 1, 0};
  auto* hidden = tree->CreateChild("Hidden");
  hidden->SetActive(false);
  auto* asleep = hidden->AddComponent<SpriteRenderer>();
  auto* other = scene.CreateRoot("Other")->AddComponent<SpriteRenderer>();

  // The result counts layers, not the children moved or the sprites changed.
  EXPECT_EQ(UpdateStageLayers(scene), 1);
  EXPECT_EQ(tree->localPosition.z, -2.5f);
  EXPECT_EQ(sprite->Owner()->localPosition.z, 0.0f) << "only direct children";
  EXPECT_EQ(sprite->sortingLayer, "Trees");
  EXPECT_EQ(sprite->sortingOrder, 3);
  EXPECT_EQ(asleep->sortingLayer, "Default") << "inactive sprites are left";
  EXPECT_EQ(other->sortingOrder, 0) << "sprites outside the layer are left";
}

TEST(StageLayers, HierarchyAndPicking) {
  engine::EngineScene scene("pick", 1);
  auto* root = scene.CreateRoot("Root");
  auto* a = root->CreateChild("A");
  auto* b = root->CreateChild("B");
  auto* leaf = a->CreateChild("Leaf");
  EXPECT_TRUE(IsInHierarchyOf(*leaf, *root));
  EXPECT_TRUE(IsInHierarchyOf(*leaf, *a));
  EXPECT_FALSE(IsInHierarchyOf(*a, *a)) << "strict";
  EXPECT_FALSE(IsInHierarchyOf(*leaf, *b));

  a->localPosition = {0, 0, 0};
  leaf->AddComponent<RectCollider>()->size = {4, 4};  // a's first collider, found below it
  b->localPosition = {1, 0, 0};
  b->AddComponent<RectCollider>()->size = {4, 4};
  auto* near = root->CreateChild("Near");
  near->localPosition = {1.9f, 0, 0};
  near->AddComponent<RectCollider>()->size = {0.1f, 0.1f};  // misses the point
  // The point lies in the 4 wide rectangles of both a (-2 to 2) and b (-1 to 3), and b's centre is
  // 0.5 away against 1.5 for a. Near's centre is only 0.4 away, but its rectangle ends at 1.95 and
  // starts at 1.85, so distance alone must not decide.
  EXPECT_EQ(PickNearestChild(*root, {1.5f, 0}), b);
  EXPECT_EQ(PickNearestChild(*root, {-1.5f, 0}), a);
  EXPECT_EQ(PickNearestChild(*root, {9, 9}), nullptr);
}

TEST(StageLayers, FolderPaths) {
  struct Up {
    const char* path;
    const char* expected;
  } ups[] = {
      {"a/b/c/file.txt", "a/b"}, {"/a/b/file.txt", "/a"}, {"a/file.txt", "a"}, {"a/b/", "a/"}, {"file.txt", ""},
  };
  for (const auto& c : ups) EXPECT_EQ(GoUpFolder(c.path), c.expected) << c.path;
  // The search prefers the match nearest the file, so with two folders named stages the deeper one
  // is the result. Without a match the path comes back unchanged.
  struct Parent {
    const char* path;
    const char* parent;
    const char* expected;
  } parents[] = {
      {"a/stages/x/y/file.json", "stages", "a/stages"},
      {"/a/stages/x/file.json", "stages", "/a/stages"},
      {"a/stages/x/stages/file.json", "stages", "a/stages/x/stages"},
      {"a/b/file.json", "stages", "a/b/file.json"},
      {"file.json", "stages", "file.json"},
  };
  for (const auto& c : parents) EXPECT_EQ(FindParentPath(c.path, c.parent), c.expected) << c.path;
}

class LayersCommand : public test::ContentCopy {};

TEST_F(LayersCommand, RewritesTheSceneAndLeavesAStageWithoutLayersAsItWas) {
  const auto scene = Scene("onslaught");
  const std::string before = test::ReadText(scene);
  ASSERT_EQ(Run({"layers", scene.string()}), Ok) << err_.str();
  EXPECT_NE(out_.str().find("updated 0 layer(s)"), std::string::npos) << out_.str();
  EXPECT_EQ(test::ReadText(scene), before);

  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the command reads it.
  std::ofstream(scene, std::ios::trunc) << R"({"roots": [{"name": "Deco", "components": [{"type": "StageLayer", "sortingOrder": 2}],
    "children": [{"name": "Bush", "rect": {"position": [0, -1.5, 0]}, "components": [{"type": "SpriteRenderer", "sprite": "bush"}]}]}]})";
  ASSERT_EQ(Run({"layers", scene.string()}), Ok) << err_.str();
  const auto written = nlohmann::json::parse(test::ReadText(scene));
  // Bush was written with z 0 and no sorting order, so -1.5 (its y) and 2 (the layer's order) can
  // only come from the command.
  const auto& bush = written["roots"][0]["children"][0];
  EXPECT_EQ(bush["rect"]["position"][2], -1.5);
  EXPECT_EQ(bush["components"][0]["sortingOrder"], 2);
}

}  // namespace
}  // namespace stage

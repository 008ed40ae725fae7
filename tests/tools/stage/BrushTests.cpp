/*
 * Tests how a brush turns a set of templates into a preview and then into placed objects.
 * SetPrefabs builds the preview, a later frame lets CanPaint succeed, and Paint takes what
 * InternalPaint returns, puts it under the given layer and readies the next preview. CopyBrush
 * supplies the overrides, and the fixture's Frame moves a test past the frame in which a preview
 * was built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "tools/stage/bake/Brushes.h"

namespace stage {
namespace {

// Places one new object per template, at the template's position; remembers where the next
// preview stood after each paint.
class CopyBrush final : public BrushBase {
 public:
  using BrushBase::BrushBase;
  std::vector<engine::Vector2> painted;

 protected:
  void OnPaintPerformed(engine::Vector2 position) override { painted.push_back(position); }
  std::vector<engine::SceneObject*> InternalPaint() override {
    std::vector<engine::SceneObject*> out;
    for (const engine::SceneObject* prefab : Prefabs()) {
      // A null template is skipped without leaving a gap, so the result can be shorter than
      // Prefabs().
      if (prefab == nullptr) continue;
      engine::SceneObject* copy = GetEngine().CreateObject(prefab->Name() + " copy");
      copy->localPosition = prefab->localPosition;
      out.push_back(copy);
    }
    return out;
  }
};

class BrushTest : public ::testing::Test {
 protected:
  BrushTest() : engine_(clock_) {
    tree_ = engine_.CreateObject("Tree");
    tree_->localPosition = {1, -2, 0};
    rock_ = engine_.CreateObject("Rock");
    rock_->localPosition = {3, 4, 0};
    layer_ = engine_.CreateObject("Deco");
  }
  void Frame() {
    clock_.Advance(1.0 / 60.0);
    engine_.RunFrame();
  }
  // Members are built in declaration order and engine_ takes clock_ in its constructor, so the
  // clock has to stand first.
  engine::ManualClock clock_;
  engine::Engine engine_;
  engine::SceneObject* tree_ = nullptr;
  engine::SceneObject* rock_ = nullptr;
  engine::SceneObject* layer_ = nullptr;
};

TEST_F(BrushTest, TemplatesBuildAPreviewUnderAMarkedParentThatPaintsOncePerFrame) {
  CopyBrush brush(engine_);
  EXPECT_FALSE(brush.HasPrefabs());
  brush.SetPrefabs({tree_, rock_});
  EXPECT_EQ(brush.Version(), 1);
  ASSERT_TRUE(brush.HasPreview());
  const engine::SceneObject* parent = brush.Preview()->Parent();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->Name(), "~PreviewParent");
  EXPECT_NE(parent->GetComponent<BrushToolPreview>(), nullptr);
  ASSERT_EQ(brush.Preview()->Objects().size(), 2u);
  EXPECT_EQ(brush.Preview()->Objects()[0]->Parent(), parent);
  EXPECT_FALSE(brush.CanPaint({})) << "the preview was built in this frame";

  Frame();
  ASSERT_TRUE(brush.CanPaint({}));
  const auto placed = brush.Paint(layer_);
  ASSERT_EQ(placed.size(), 2u);
  for (const engine::SceneObject* object : placed) {
    EXPECT_EQ(object->Parent(), layer_);
    EXPECT_EQ(object->Position().z, object->Position().y) << "deeper the lower it stands";
  }
  EXPECT_EQ(placed[0]->Position().x, tree_->Position().x) << "world positions kept";
  EXPECT_EQ(brush.Version(), 2);
  // Two objects were placed but one entry is recorded: OnPaintPerformed runs once per paint, not
  // once per object.
  EXPECT_EQ(brush.painted.size(), 1u);
  EXPECT_TRUE(brush.HasPreview()) << "the next preview stands ready";
  EXPECT_FALSE(brush.CanPaint({})) << "but not in the frame of the paint";
}

TEST_F(BrushTest, WithoutTemplatesThereIsNoPreviewAndAPaintPlacesNothing) {
  CopyBrush brush(engine_);
  brush.SetPrefabs({});
  EXPECT_FALSE(brush.HasPreview());
  // Leaves the first frame behind, so the refusal below cannot come from the rule against painting
  // in the frame of a build.
  Frame();
  EXPECT_FALSE(brush.CanPaint({}));
  EXPECT_TRUE(brush.Paint(layer_).empty());
  EXPECT_TRUE(brush.painted.empty()) << "no paint performed";

  brush.SetPrefabs({tree_});
  // Taken while the parent is still alive: the Ref turns false once the object is destroyed, where
  // a raw pointer would only dangle.
  const engine::Ref<engine::SceneObject> parent(brush.Preview()->Parent());
  brush.DestroyPreview();
  EXPECT_FALSE(parent) << "destroyed at once";
  EXPECT_EQ(brush.Preview(), nullptr);
}

}  // namespace
}  // namespace stage

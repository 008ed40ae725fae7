/*
 * Checks the life of scene objects and components: when hooks run, how destruction is split
 * between the call and the end of the frame, how searches treat inactive objects, and how
 * rectangles follow their parents. Recorder components write their hooks into a log owned by the
 * test, so order can be compared exactly. Activation hooks run inside the call, whereas Start, the
 * updates and the clean-up after Destroy need a step.
 */
#include <gtest/gtest.h>

#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using enginetest::EngineFixture;
using enginetest::Recorder;
using engine::SceneObject;

class ObjectTests : public EngineFixture {};

TEST_F(ObjectTests, HooksRunInOrderOverTheLifeOfAComponent) {
  std::vector<std::string> log;
  SceneObject* o = engine.CreateObject("A");
  auto* r = o->AddComponent<Recorder>();
  r->log = &log;
  // Awake and OnEnable ran inside AddComponent, before the log was attached.
  EXPECT_TRUE(log.empty());
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{":Start", ":Update", ":LateUpdate"}));
  log.clear();
  o->SetActive(false);
  // The object is inactive during this frame, so no update may appear between the two entries
  // expected below.
  Step();
  o->SetActive(true);
  engine.Destroy(o);
  EXPECT_EQ(log, (std::vector<std::string>{":OnDisable", ":OnEnable"}));
  log.clear();
  Step();
  // Destroyed objects get no Update; their disable and destroy hooks run at the end of the frame.
  EXPECT_EQ(log, (std::vector<std::string>{":OnDisable", ":OnDestroy"}));
}

TEST_F(ObjectTests, AnInactiveObjectIsAwokenOnlyWhenFirstActivated) {
  std::vector<std::string> log;
  SceneObject* parent = engine.CreateObject("P");
  parent->SetActive(false);
  SceneObject* child = parent->CreateChild("C");
  auto* r = child->AddComponent<Recorder>();
  // The parent is inactive, so adding the component has run no hook yet and the log is attached in
  // time to catch Awake.
  r->log = &log;
  Step();
  EXPECT_TRUE(log.empty());
  parent->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{":Awake", ":OnEnable"}));
}

TEST_F(ObjectTests, ADestroyedObjectReadsAsMissingAtOnceAndIsFreedAtTheEndOfTheFrame) {
  SceneObject* o = engine.CreateObject("A");
  SceneObject* child = o->CreateChild("B");
  engine::Ref<SceneObject> ref(o);
  engine::Ref<SceneObject> childRef(child);
  engine.Destroy(o);
  // The references turn false as soon as Destroy is called, for the child as well, though the root
  // still counts until the frame ends. IsNull stays false because the reference was given an
  // object, which tells a destroyed target from one that was never set.
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(ref.IsNull());
  EXPECT_EQ(engine.Scenes().ActiveScene()->RootCount(), 1u);
  Step();
  EXPECT_EQ(engine.Scenes().ActiveScene()->RootCount(), 0u);
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(ObjectTests, DestroyingAComponentLeavesItsObject) {
  SceneObject* o = engine.CreateObject("A");
  auto* image = o->AddComponent<engine::Image>();
  engine.Destroy(image);
  // The component can no longer be found before the frame has ended; the object's own count is
  // checked after the step.
  EXPECT_EQ(o->GetComponent<engine::Image>(), nullptr);
  Step();
  EXPECT_EQ(o->ComponentCount(), 0u);
}

// One search setup with its expected results; the count applies both to the search below the root
// and to the one across the scenes.
struct SearchCase {
  const char* why;
  bool includeInactive;
  bool deactivateMiddle;
  const char* expectedFirst;
  std::size_t expectedCount;
};

TEST_F(ObjectTests, SearchesInChildrenParentsAndScenesHonourInactiveObjects) {
  // Root(Image) -> Middle(Image) -> Leaf(Image); Root -> Other(Image)
  const SearchCase cases[] = {
      {"everything active: the root's own image comes first", false, false, "Root", 4},
      {"an inactive middle hides itself and its leaf", false, true, "Root", 2},
      {"including inactive finds them again", true, true, "Root", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    SceneObject* root = engine.CreateObject("Root");
    SceneObject* middle = root->CreateChild("Middle");
    SceneObject* leaf = middle->CreateChild("Leaf");
    SceneObject* other = root->CreateChild("Other");
    for (SceneObject* o : {root, middle, leaf, other}) o->AddComponent<engine::Image>();
    // Switching Middle off also hides Leaf beneath it, leaving Root and Other: 2 of the 4 images.
    middle->SetActive(!c.deactivateMiddle);
    std::vector<engine::Image*> found;
    root->GetComponentsInChildren(found, c.includeInactive);
    EXPECT_EQ(found.size(), c.expectedCount);
    EXPECT_EQ(found.front()->Owner()->Name(), c.expectedFirst);
    std::vector<engine::Image*> inScenes;
    engine.FindObjectsOfType(inScenes, c.includeInactive);
    EXPECT_EQ(inScenes.size(), c.expectedCount);
    // From the leaf upwards: an inactive chain is passed over unless asked.
    engine::Image* up = leaf->GetComponentInParent<engine::Image>(c.includeInactive);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->Owner()->Name(), c.deactivateMiddle && !c.includeInactive ? "Root" : "Leaf");
    // The next case counts images across the scenes again, so this tree must be gone first, which
    // takes the step after Destroy.
    engine.Destroy(root);
    Step();
  }
}

TEST_F(ObjectTests, RectanglesFollowAnchorsPivotAndParentScale) {
  engine.GetDevice().screenWidth = 400;
  engine.GetDevice().screenHeight = 800;
  SceneObject* canvas = engine.CreateObject("Canvas");
  canvas->rect.anchorMin = {0, 0};
  canvas->rect.anchorMax = {1, 1};
  canvas->rect.sizeDelta = {0, 0};
  EXPECT_EQ(canvas->WorldRect(), (engine::Rect{0, 0, 400, 800}));
  SceneObject* panel = canvas->CreateChild("Panel");
  panel->rect.sizeDelta = {100, 50};
  panel->localPosition = {10, 20, 0};
  // The panel's centre is the canvas centre {200, 400} plus {10, 20}, so {210, 420}. Taking off
  // half of 100 by 50 gives the corner {160, 395}.
  EXPECT_EQ(panel->WorldRect(), (engine::Rect{160, 395, 100, 50}));
  // Halving the canvas halves the offset as well as the size: the centre moves to {205, 410}, and
  // half of 50 by 25 taken off gives {180, 397.5}.
  canvas->localScale = {0.5f, 0.5f, 1};
  // Scaled about the canvas pivot (the screen centre).
  EXPECT_EQ(panel->WorldRect(), (engine::Rect{180, 397.5f, 50, 25}));
  // Re-parenting keeps the world position by default.
  const engine::Vector3 before = panel->Position();
  panel->SetParent(nullptr);
  EXPECT_EQ(panel->Position(), before);
}

TEST_F(ObjectTests, HooksThatThrowAreLoggedAndTheFrameGoesOn) {
  struct Thrower : engine::Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  std::vector<std::string> log;
  engine.CreateObject("T")->AddComponent<Thrower>();
  auto* r = engine.CreateObject("R")->AddComponent<Recorder>();
  r->log = &log;
  // The capture has to exist before the step, because the exception is logged while the frame
  // runs.
  enginetest::LogCapture capture;
  Step();
  EXPECT_EQ(capture.Count(engine::LogType::Exception), 1);
  // The recorder on another object still got its Update, so one throwing hook did not end the
  // frame.
  EXPECT_NE(std::find(log.begin(), log.end(), ":Update"), log.end());
}

}  // namespace

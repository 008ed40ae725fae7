/*
 * Checks small UI helpers on plain values, then the screen and rectangle helpers against an engine
 * whose device size and objects the test sets, and finally the guard that repairs text materials
 * before the application quits. The local player function, the material library and the guard's
 * state are global, so the tests that change them also reset them.
 */
#include <gtest/gtest.h>

#include "client/ui/RichTextQuitGuard.h"
#include "client/ui/UiHelpers.h"
#include "platform/engine/Material.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using namespace client;
using engine::Vector2;
using lockstep::FixedPoint;

TEST(UiHelpersTests, VectorAnglesRoundingAndProjection) {
  // Angles run from 0 up to 360 degrees, so straight down is 270 and not -90; a zero vector gives
  // 0.
  EXPECT_FLOAT_EQ(Vector2Extensions::Angle({0, -1}), 270);
  EXPECT_FLOAT_EQ(Vector2Extensions::Angle({-1, 0}), 180);
  EXPECT_FLOAT_EQ(Vector2Extensions::Angle({0, 0}), 0);
  // Halves go to the even neighbour: 0.5 to 0, 1.5 to 2, 2.5 to 2 and -2.5 to -2.
  EXPECT_EQ(Vector2Extensions::RoundCoordinates({0.5f, 1.5f}), (Vector2{0, 2}));
  EXPECT_EQ(Vector2Extensions::RoundCoordinates({2.5f, -2.5f}), (Vector2{2, -2}));
  // The projection is held within the segment: here it would fall at x = 5, past the end at 2, so
  // the end point is returned. A segment of no length returns its single point instead of dividing
  // by zero.
  EXPECT_EQ(Vector2Extensions::ProjectPointLine({5, 1}, {0, 0}, {2, 0}), (Vector2{2, 0})) << "beyond the end";
  EXPECT_EQ(Vector2Extensions::ProjectPointLine({5, 1}, {1, 1}, {1, 1}), (Vector2{1, 1})) << "a segment of no length";
  EXPECT_EQ(Vector2Extensions::ProjectPointLine({1, 3}, {0, 0}, {2, 0}), (Vector2{1, 0}));
  const Vector2 p = Vector2Extensions::RandomInRange({1, 1}, 2);
  // The random point lies on the circle of radius 2 around the centre, not somewhere inside it.
  EXPECT_NEAR(std::sqrt((p - Vector2{1, 1}).SqrMagnitude()), 2, 1e-4);
  const auto c = ColorExtensions::ColorFromIntValues(255, 128, 0);
  EXPECT_FLOAT_EQ(c.r, 1);
  // 128 / 255 is about 0.502. Alpha is not passed and comes out as 1.
  EXPECT_NEAR(c.g, 0.502f, 1e-3);
  EXPECT_FLOAT_EQ(c.a, 1);
  // A factor of 2 is held to 1, so the result does not overshoot the second colour.
  EXPECT_EQ(ColorExtensions::Lerp({0, 0, 0, 0}, {1, 1, 1, 1}, 2), (engine::Color{1, 1, 1, 1}));
  // y takes up z, 2 + 3 = 5, while z itself is kept.
  EXPECT_EQ(Vector3Extensions::ProjectFrom3d({1, 2, 3}), (engine::Vector3{1, 5, 3}));
}

// X stays as it is and Z is the height: player 0 gets Y = 2 + 3 = 5, player 1 gets 2 - 3 = -1.
TEST(UiHelpersTests, AHeightFoldsIntoTheBoardFromTheLocalPlayersSide) {
  const lockstep::FixedVector3 v{FixedPoint::FromInt(1), FixedPoint::FromInt(2), FixedPoint::FromInt(3)};
  MatchLocalPlayer::InstallLocalPlayer([] { return 0; });
  auto p = Utils::FixedVector3Extensions::ProjectFrom3d(v);
  EXPECT_EQ(p.X, FixedPoint::FromInt(1));
  EXPECT_EQ(p.Y, FixedPoint::FromInt(5));
  MatchLocalPlayer::InstallLocalPlayer([] { return 1; });
  p = Utils::FixedVector3Extensions::ProjectFrom3d(v);
  EXPECT_EQ(p.Y, FixedPoint::FromInt(-1)) << "player 1 subtracts the height";
  // The installed function is global, so it is removed before other tests run.
  MatchLocalPlayer::InstallLocalPlayer(nullptr);
}

class ScreenShapeTests : public enginetest::EngineFixture {};

// The tablet and 16:9 checks go by width over height: 0.5625, 0.46, 0.75 and 1.78 in this order.
// The 3:4 screen therefore passes both, and the landscape 1920x1080 counts as tablet but not as
// 16:9.
TEST_F(ScreenShapeTests, TabletAndSixteenByNineShapes) {
  struct {
    int w, h;
    bool ipad, is169, landscape;
  } cases[] = {{1080, 1920, false, true, false}, {1080, 2340, false, false, false}, {1536, 2048, true, true, false},
               {1920, 1080, true, false, true}};
  for (const auto& c : cases) {
    engine.GetDevice().screenWidth = c.w;
    engine.GetDevice().screenHeight = c.h;
    EXPECT_EQ(ScreenUtils::IsIPad(), c.ipad) << c.w << "x" << c.h;
    EXPECT_EQ(ScreenUtils::Is169(), c.is169) << c.w << "x" << c.h;
    EXPECT_EQ(ScreenUtils::IsLandscape(), c.landscape) << c.w << "x" << c.h;
  }
}

TEST_F(ScreenShapeTests, AMirroredElementsRectStartsAtItsOnScreenMinimum) {
  auto* o = engine.CreateObject("Box");
  o->rect.sizeDelta = {100, 50};
  o->localPosition = {200, 300, 0};
  const engine::Rect plain = UIUtils::GetWorldRect(*o);
  o->localScale = {-1, -1, 1};
  const engine::Rect mirrored = UIUtils::GetWorldRect(*o);
  EXPECT_EQ(mirrored, plain) << "a centred pivot mirrors onto the same area";
  // With the pivot in the corner, mirroring swings the box to the other side of it. The width must
  // stay a positive 100 and x move 100 to the left, instead of the rectangle getting a negative
  // size.
  o->rect.pivot = {0, 0};
  const engine::Rect corner = UIUtils::GetWorldRect(*o);
  EXPECT_FLOAT_EQ(corner.width, 100);
  EXPECT_FLOAT_EQ(corner.x, engine::Rect(o->WorldRect()).x - 100);
}

class QuitGuardTests : public enginetest::EngineFixture {
 protected:
  // The guard remembers that a quit was requested, and that would switch off repairs in the
  // following test.
  void SetUp() override { RichTextQuitGuard::ResetForTests(); }
  void TearDown() override {
    engine::MaterialLibrary::Global().Clear();
    RichTextQuitGuard::ResetForTests();
  }
  // A label whose font is set but whose material is empty, which is the state the guard repairs.
  engine::Text* RichText(const std::string& font) {
    auto* t = engine.CreateObject("Label")->AddComponent<engine::Text>();
    t->font = font;
    t->sharedMaterial.clear();
    return t;
  }
  // Adds a sub-mesh without a material below the label; passing false leaves out its renderer too,
  // giving the guard two things to repair.
  engine::TextSubMesh* SubMesh(engine::Text* text, bool renderer) {
    auto* part = text->Owner()->CreateChild("SubMesh")->AddComponent<engine::TextSubMesh>();
    if (renderer) part->Owner()->AddComponent<engine::CanvasRenderer>();
    return part;
  }
};

TEST_F(QuitGuardTests, FixCountsOnSmallFixtures) {
  auto& library = engine::MaterialLibrary::Global();
  library.GetOrCreate("Sans Atlas").shader = "Distance Field";
  library.SetFontMaterial("DejaVuSans", "Sans Atlas");

  auto* own = RichText("DejaVuSans");
  EXPECT_EQ(RichTextQuitGuard::SanitizeUnder(own->Owner()), 1);
  EXPECT_NE(own->sharedMaterial, "Sans Atlas") << "a material of its own, not the font's shared one";
  EXPECT_NE(library.Find(own->sharedMaterial), nullptr);

  auto* bare = RichText("DejaVuSans");
  // Any name will do, even one not in the library: the label then needs no repair, so both fixes
  // counted below belong to the sub-mesh.
  bare->sharedMaterial = "Set";
  SubMesh(bare, false);
  EXPECT_EQ(RichTextQuitGuard::SanitizeUnder(bare->Owner()), 2) << "a renderer and a material for the sub-mesh";
  EXPECT_EQ(RichTextQuitGuard::SanitizeUnder(bare->Owner()), 0) << "nothing left to fix";

  // With the library empty there is no font material to start from, so the guard leaves the label
  // and its sub-mesh as they are.
  library.Clear();
  auto* lost = RichText("NoAtlas");
  auto* part = SubMesh(lost, true);
  EXPECT_EQ(RichTextQuitGuard::SanitizeUnder(lost->Owner()), 0) << "no material anywhere: nothing set, nothing counted";
  EXPECT_TRUE(part->sharedMaterial.empty());
  EXPECT_EQ(RichTextQuitGuard::SanitizeUnder(nullptr), 0);
}

TEST_F(QuitGuardTests, OnlyARepairLogsAndAPauseAfterTheQuitRequestRepairsNothing) {
  enginetest::LogCapture logs;
  RichTextQuitGuard::Install();
  // There is no text yet, so this pass has nothing to repair and must stay silent.
  RichTextQuitGuard::PrepareForPossibleKill();
  EXPECT_EQ(logs.Count(engine::LogType::Log, RichTextQuitGuard::LogPrefix), 0);
  auto& library = engine::MaterialLibrary::Global();
  library.GetOrCreate("Sans Atlas");
  library.SetFontMaterial("DejaVuSans", "Sans Atlas");
  auto* text = RichText("DejaVuSans");
  // Repairs the label, logs once, and returns true so that the quit goes ahead.
  EXPECT_TRUE(RichTextQuitGuard::OnWantsToQuit());
  EXPECT_EQ(logs.Count(engine::LogType::Log, RichTextQuitGuard::LogPrefix), 1);
  // Takes the material away again, so that a repair by the pause would be visible.
  text->sharedMaterial.clear();
  engine.SetPaused(true);
  EXPECT_TRUE(text->sharedMaterial.empty()) << "no repair once quitting";
}

TEST_F(QuitGuardTests, SubMeshesLeftAtTheRootAreDestroyedOnQuit) {
  auto* orphan = engine.CreateObject("Orphan");
  orphan->AddComponent<engine::TextSubMesh>();
  auto* kept = RichText("DejaVuSans");
  SubMesh(kept, true);
  // A Ref turns false once its object is destroyed, so it can be tested after the call, unlike the
  // raw pointer.
  engine::Ref<engine::SceneObject> orphanRef(orphan);
  RichTextUtils::PreventCrashOnAppQuit();
  EXPECT_FALSE(orphanRef);
  // The sub-mesh below a label has a parent and must survive the cleanup.
  EXPECT_EQ(kept->Owner()->ChildCount(), 1u);
}

}  // namespace

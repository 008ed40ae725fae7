/*
 * Checks named materials and their effect on drawn text and images. The library tests work on
 * plain objects, while the drawing tests render into a 200 by 100 presenter and read pixels back
 * after a frame. Text is compared by a count of lit pixels rather than by a stored picture.
 * Materials and sprite colours live in process-wide libraries, so what a drawing test puts there
 * has to be cleared again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/engine/Material.h"
#include "platform/engine/Presenter.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using engine::Color;
using engine::MaterialLibrary;

TEST(MaterialTests, ElementsNamingAMaterialShareItAndACloneIsItsOwn) {
  MaterialLibrary library;
  auto& shared = library.GetOrCreate("Face");
  shared.SetColor("_UnderlayColor", {0, 0, 0, 1});
  const std::string copy = library.Clone("Face");
  ASSERT_FALSE(copy.empty());
  EXPECT_NE(copy, "Face");
  // Recolouring the clone must leave the source black; reading both back shows that they share no
  // colour storage.
  library.Find(copy)->SetColor("_UnderlayColor", {1, 0, 0, 1});
  EXPECT_EQ(library.Find("Face")->GetColor("_UnderlayColor"), (Color{0, 0, 0, 1}));
  EXPECT_EQ(library.Find(copy)->GetColor("_UnderlayColor"), (Color{1, 0, 0, 1}));
  // A second clone of the same source gets a name of its own, and cloning an unknown name yields
  // an empty string.
  EXPECT_NE(library.Clone("Face"), copy);
  EXPECT_TRUE(library.Clone("Missing").empty());
  EXPECT_EQ(library.Find("Face")->GetColor("_GlowColor"), (Color{0, 0, 0, 0}));
}

TEST(MaterialTests, FloatPropertiesAreSetByNameOrByTheirProcessWideId) {
  engine::Material m;
  const int hue = engine::Material::PropertyToID("_Hue");
  EXPECT_EQ(engine::Material::PropertyToID("_Hue"), hue);
  EXPECT_NE(engine::Material::PropertyToID("_Saturation"), hue);
  m.SetFloat(hue, -173);
  EXPECT_FLOAT_EQ(m.GetFloat("_Hue"), -173);
  // Neither 0 nor 1 << 20 belongs to a registered property, so the map still holds just the hue
  // set above.
  m.SetFloat(0, 5);
  m.SetFloat(1 << 20, 5);
  EXPECT_EQ(m.floats.size(), 1u) << "an unknown id sets nothing";
  EXPECT_FALSE(m.HasFloat("_Contrast"));
  EXPECT_FLOAT_EQ(m.GetFloat("_Contrast"), 0);
}

class TextDrawingTests : public enginetest::EngineFixture {
 protected:
  // The device and the presenter get the same size, and the label fills it, so the pixel
  // coordinates used in the tests are screen points.
  void SetUp() override {
    engine.GetDevice().screenWidth = 200;
    engine.GetDevice().screenHeight = 100;
    presenter = std::make_unique<engine::Presenter>(200, 100, false);
    engine.SetPresenter(presenter.get());
    auto* canvas = engine.CreateObject("Canvas");
    canvas->rect.anchorMin = {0, 0};
    canvas->rect.anchorMax = {1, 1};
    canvas->rect.sizeDelta = {0, 0};
    canvas->AddComponent<engine::Canvas>();
    label = canvas->CreateChild("Label");
    label->rect.sizeDelta = {200, 100};
    text = label->AddComponent<engine::Text>();
    text->SetText("Wg");
    text->fontSize = 60;
    text->color = {1, 1, 1, 1};
  }
  // The engine must let go of the presenter before this class's members are destroyed, since it
  // was given a raw pointer. Clearing the global library keeps one test's materials out of the
  // next.
  void TearDown() override {
    engine.SetPresenter(nullptr);
    MaterialLibrary::Global().Clear();
  }
  // Lit pixels of the drawn text, as a fingerprint of its face.
  int LitPixels() {
    Step();
    int lit = 0;
    for (int y = 0; y < 100; y += 2) {
      // Samples every second pixel in both directions and looks at red alone, so white text counts
      // as lit, and so does a pure red underlay.
      for (int x = 0; x < 200; x += 2) lit += presenter->ReadPixel({static_cast<float>(x), static_cast<float>(y)}).r > 128 ? 1 : 0;
    }
    return lit;
  }
  std::unique_ptr<engine::Presenter> presenter;
  engine::SceneObject* label = nullptr;
  engine::Text* text = nullptr;
};

TEST_F(TextDrawingTests, TheFaceIsDrawnByNameAndANameThatIsNoPlainFaceDrawsTheDefault) {
  const int sans = LitPixels();
  text->font = "DejaVuSerif";
  EXPECT_NE(LitPixels(), sans);
  // A path, an unknown name and an empty name must all give the same count as the default face
  // drawn first.
  for (const char* bad : {"../../../etc/passwd", "NoSuchFace", ""}) {
    text->font = bad;
    EXPECT_EQ(LitPixels(), sans) << bad;
  }
}

TEST_F(TextDrawingTests, AMaterialUnderlayDrawsBelowTheFace) {
  const int plain = LitPixels();
  MaterialLibrary::Global().GetOrCreate("Shadowed").SetColor("_UnderlayColor", {1, 0, 0, 1});
  text->sharedMaterial = "Shadowed";
  int red = 0;
  Step();
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      const auto p = presenter->ReadPixel({static_cast<float>(x), static_cast<float>(y)});
      // The face is white, so its green is high; strong red with little green can come only from
      // the underlay.
      red += p.r > 200 && p.g < 60 ? 1 : 0;
    }
  }
  EXPECT_GT(red, 10);
  // The red underlay adds lit samples around the face and takes none away, so the count may not
  // fall.
  EXPECT_GE(LitPixels(), plain);
}

}  // namespace

namespace {

TEST_F(TextDrawingTests, AnImageIsTintedByItsSpritesColour) {
  // Without text, the pixel in the middle shows just the image. White times the sprite's green
  // gives red 0 and green 255.
  text->SetText("");
  auto* image = label->AddComponent<engine::Image>();
  image->color = {1, 1, 1, 1};
  image->sprite = "Tinted";
  engine::SpriteLibrary::Global().SetColor("Tinted", {0, 1, 0, 1});
  Step();
  const auto p = presenter->ReadPixel({100, 50});
  EXPECT_EQ(p.r, 0);
  EXPECT_EQ(p.g, 255);
  // With the sprite's colour forgotten, the image falls back to its own white, and red returns to
  // 255.
  engine::SpriteLibrary::Global().Clear();
  Step();
  EXPECT_EQ(presenter->ReadPixel({100, 50}).r, 255);
}

}  // namespace

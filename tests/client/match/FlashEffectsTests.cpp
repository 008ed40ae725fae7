/*
 * Drives the flash effects frame by frame at 60 frames a second and reads the alpha of the image
 * or sprite they fade. Objects are built inactive, given their component and references, and then
 * activated, because the effects hide or copy their target on waking. After that a flash sets the
 * alpha to its maximum at once, and a tween on the target's object brings it down. Frame counts in
 * the tests therefore follow from the durations, such as 0.4 s for 24 frames.
 */
#include <gtest/gtest.h>

#include "client/match/FlashEffects.h"
#include "platform/engine/ObjectTweens.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::FlashEffect;
using client::ImageFlashEffect;
using client::LoopedFlashEffect;
using client::SpriteRendererFlashEffect;

class FlashEffectsTest : public enginetest::EngineFixture {
 protected:
  // An inactive object with a half-red image, for an effect to be added before it wakes.
  engine::SceneObject* ImageObject(const std::string& name) {
    engine::SceneObject* object = engine.CreateObject(name);
    object->SetActive(false);
    object->AddComponent<engine::Image>()->color = {1, 0, 0, 0.5f};
    return object;
  }
  // The image is assigned while the object is still inactive, so the effect finds it on waking and
  // can hide it. The effect belongs to the scene object, so the returned pointer is borrowed.
  FlashEffect* MakeFlash() {
    engine::SceneObject* object = ImageObject("Flash");
    auto* flash = object->AddComponent<FlashEffect>();
    flash->flashImage = object->GetComponent<engine::Image>();
    object->SetActive(true);
    return flash;
  }
  static float Alpha(const FlashEffect& flash) { return flash.flashImage->color.a; }
};

TEST_F(FlashEffectsTest, FlashFadesOverItsDurationAndEasingThenHides) {
  struct Case {
    const char* name;
    bool extended;
    int framesToEnd;          // at 60 frames a second
    // Linear gives 1 - 0.5 = 0.5. Quadratic ease-out has covered 1 - 0.5 x 0.5 = 0.75 of the way
    // by half time, which leaves 0.25.
    float alphaAtHalfTime;    // 1 - ease(0.5)
  };
  const Case cases[] = {
      {"default: 0.4 s linear", false, 24, 0.5f},
      {"extended: 0.7 s quadratic ease-out", true, 42, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlashEffect* flash = MakeFlash();
    EXPECT_EQ(Alpha(*flash), 0) << "hidden on creation";
    if (c.extended) {
      flash->FlashExtended();
    } else {
      flash->Flash();
    }
    EXPECT_EQ(Alpha(*flash), 1);
    EXPECT_EQ(flash->flashImage->color.r, 1) << "the colour is kept";
    Steps(c.framesToEnd / 2);
    EXPECT_NEAR(Alpha(*flash), c.alphaAtHalfTime, 0.02f);
    // Stops one frame short of the end, at 12 + 11 = 23 of 24 or 21 + 20 = 41 of 42. The two steps
    // further down go one frame past the end, so rounding in the summed frame times cannot decide
    // the result.
    Steps(c.framesToEnd / 2 - 1);
    EXPECT_GT(Alpha(*flash), 0);
    EXPECT_TRUE(engine::ObjectTweens::IsTweening(*flash->Owner()));
    Steps(2);
    EXPECT_EQ(Alpha(*flash), 0);
    EXPECT_FALSE(engine::ObjectTweens::IsTweening(*flash->Owner()));
  }
}

TEST_F(FlashEffectsTest, ASecondFlashStartsOverAndTheFirstNeverHides) {
  FlashEffect* flash = MakeFlash();
  flash->maxAlpha = 0.8f;
  flash->Flash();
  // At frame 20 of 24 the first flash has four frames left, so a leftover hide of its own would
  // show within the next five steps.
  Steps(20);
  flash->Flash();
  EXPECT_FLOAT_EQ(Alpha(*flash), 0.8f);
  // Just past the frame the first flash would have ended on: still fading, from the second's start.
  Steps(5);
  // Five frames into the second flash: 0.8 x (1 - 5/24) is about 0.63.
  EXPECT_NEAR(Alpha(*flash), 0.8f * (1 - 5.0f / 24), 0.02f);
  Steps(20);
  EXPECT_EQ(Alpha(*flash), 0);
}

TEST_F(FlashEffectsTest, SpriteFlashFadesTheRendererOnly) {
  engine::SceneObject* object = engine.CreateObject("Sprite");
  object->SetActive(false);
  auto* sprite = object->AddComponent<engine::SpriteRenderer>();
  sprite->color = {0, 1, 0, 1};
  auto* flash = object->AddComponent<SpriteRendererFlashEffect>();
  flash->spriteRenderer = sprite;
  object->SetActive(true);
  EXPECT_EQ(sprite->color.a, 0);
  flash->FlashExtended();
  EXPECT_EQ(sprite->color.a, 1);
  // One frame more than the 42 of the 0.7 s flash.
  Steps(43);
  EXPECT_EQ(sprite->color, (engine::Color{0, 1, 0, 0}));
}

TEST_F(FlashEffectsTest, ImageFlashCopiesItsSourceAsTheSourceIsDrawn) {
  struct Case {
    const char* name;
    engine::ImageType type;
    engine::ImageType copyType;
    engine::Vector2 copySize;
  };
  // Taken from a fresh rect rather than written out, so the expectation follows the engine's
  // default.
  const engine::Vector2 defaultSize = engine::RectTransform{}.sizeDelta;
  // Just the sliced source passes on its type and its size. The other three all end up as a simple
  // image of default size.
  const Case cases[] = {
      {"sliced", engine::ImageType::Sliced, engine::ImageType::Sliced, {180, 60}},
      {"simple", engine::ImageType::Simple, engine::ImageType::Simple, defaultSize},
      {"filled", engine::ImageType::Filled, engine::ImageType::Simple, defaultSize},
      {"tiled", engine::ImageType::Tiled, engine::ImageType::Simple, defaultSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::SceneObject* object = ImageObject(std::string("Source ") + c.name);
    object->localScale = {2, 2, 1};
    object->rect.sizeDelta = {180, 60};
    auto* source = object->GetComponent<engine::Image>();
    source->sprite = "card_glow";
    source->type = c.type;
    engine::SceneObject* container = object->CreateChild("Container");
    auto* flash = object->AddComponent<ImageFlashEffect>();
    flash->flashMaterial = "Additive";
    flash->flashContainer = container;
    // The copy is made on waking, so the material and the container have to be set before this
    // line.
    object->SetActive(true);

    engine::SceneObject* copy = container->Find("ImageFlash");
    ASSERT_NE(copy, nullptr);
    const auto* overlay = copy->GetComponent<engine::Image>();
    ASSERT_EQ(flash->flashImage.Get(), overlay);
    EXPECT_EQ(overlay->sprite, "card_glow");
    EXPECT_FALSE(overlay->raycastTarget);
    EXPECT_EQ(overlay->material, "Additive");
    EXPECT_EQ(overlay->type, c.copyType);
    EXPECT_EQ(copy->rect.sizeDelta, c.copySize);
    EXPECT_EQ(copy->localScale, (engine::Vector3{2, 2, 1}));
    EXPECT_EQ(overlay->color.a, 0);
    EXPECT_EQ(source->color.a, 0.5f) << "the source is left alone";

    flash->FlashExtended();
    EXPECT_EQ(overlay->color.a, 0) << "no extended flash";
    flash->Flash();
    EXPECT_EQ(overlay->color.a, 1);
    Steps(25);
    EXPECT_EQ(overlay->color.a, 0);
  }
}

TEST_F(FlashEffectsTest, LoopedFlashPulsesUntilStoppedAndIgnoresFlashesMeanwhile) {
  engine::SceneObject* object = engine.CreateObject("Alert");
  object->SetActive(false);
  // The renderer on a child: the pulse is tested and stopped where it runs.
  auto* sprite = object->CreateChild("Glow")->AddComponent<engine::SpriteRenderer>();
  auto* flash = object->AddComponent<LoopedFlashEffect>();
  flash->spriteRenderer = sprite;
  object->SetActive(true);

  flash->StopFlash();
  EXPECT_EQ(sprite->color.a, 0) << "stopping a flash that does not run only hides it";

  flash->Flash();
  // One way of the pulse takes 24 frames: half faded at 12, dark at 24, and half lit again at 36.
  // The flash requested at frame 12 must not restart it, or the alpha would jump back to 1.
  Steps(12);
  EXPECT_NEAR(sprite->color.a, 0.5f, 0.02f);
  flash->FlashExtended();
  EXPECT_NEAR(sprite->color.a, 0.5f, 0.02f) << "ignored while pulsing";
  Steps(12);
  EXPECT_NEAR(sprite->color.a, 0, 0.02f);
  Steps(12);
  EXPECT_NEAR(sprite->color.a, 0.5f, 0.05f) << "on its way back up";
  Steps(60 * 5);
  EXPECT_TRUE(engine::ObjectTweens::IsTweening(*sprite->Owner()));

  flash->StopFlash();
  EXPECT_EQ(sprite->color.a, 0);
  // Longer than one 24-frame sweep, so a pulse that survived the stop would have raised the alpha
  // again.
  Steps(30);
  EXPECT_EQ(sprite->color.a, 0);
  EXPECT_FALSE(engine::ObjectTweens::IsTweening(*sprite->Owner()));
  flash->Flash();
  EXPECT_EQ(sprite->color.a, 1) << "flashes again once stopped";
}

}  // namespace

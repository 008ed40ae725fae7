#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Presenter.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using enginetest::EngineFixture;

class PresenterTests : public EngineFixture {};

// Labels on a full-screen canvas of a headless presenter.
class TextLayoutTests : public EngineFixture {
 protected:
  TextLayoutTests() : presenter(engine.GetDevice().screenWidth, engine.GetDevice().screenHeight, false) {
    engine.SetPresenter(&presenter);
    canvas = engine.CreateObject("Canvas");
    canvas->rect.anchorMin = {0, 0};
    canvas->rect.anchorMax = {1, 1};
    canvas->rect.sizeDelta = {0, 0};
    canvas->AddComponent<engine::Canvas>();
  }
  ~TextLayoutTests() override { engine.SetPresenter(nullptr); }
  // A label whose rectangle's lower left corner is at the point.
  engine::Text* Label(const std::string& text, engine::Vector2 corner, engine::Vector2 size) {
    engine::SceneObject* o = canvas->CreateChild("Label" + std::to_string(canvas->ChildCount()));
    o->rect.anchorMin = o->rect.anchorMax = {0, 0};
    o->rect.pivot = {0, 0};
    o->rect.sizeDelta = size;
    o->localPosition = {corner.x, corner.y, 0};
    auto* t = o->AddComponent<engine::Text>();
    t->SetText(text);
    t->color = {1, 1, 1, 1};
    return t;
  }
  // Bands of rows holding ink inside the rectangle, top to bottom.
  int InkBands(const engine::Rect& r) {
    int bands = 0;
    bool inBand = false;
    for (int y = static_cast<int>(r.y + r.height) - 1; y >= static_cast<int>(r.y); --y) {
      bool ink = false;
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width) && !ink; ++x) {
        ink = presenter.ReadPixel({static_cast<float>(x), static_cast<float>(y)}).r > 128;
      }
      bands += ink && !inBand ? 1 : 0;
      inBand = ink;
    }
    return bands;
  }
  engine::Presenter presenter;
  engine::SceneObject* canvas = nullptr;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += (out.empty() ? "" : " ") + l;
  return out;
}

TEST_F(TextLayoutTests, TextsBreakAtNewlinesAndWrapWordsToTheirRectangle) {
  const std::string sentence = "the connection was lost while the game was loading the start content";
  struct Case {
    std::string text;
    float width;
    bool wrap;
    std::vector<std::string> lines;  // empty: check the wrapped sentence instead
  };
  const Case cases[] = {
      {"ONE\nTWO\nTHREE", 300, true, {"ONE", "TWO", "THREE"}},
      {"A\n\nB", 300, true, {"A", "", "B"}},
      {"A\r\nB\n", 300, true, {"A", "B", ""}},
      {"ONE\nTWO", 300, false, {"ONE", "TWO"}},
      {sentence, 300, false, {sentence}},
      {"Supercalifragilisticexpialidocious it", 100, true, {"Supercalifragilisticexpialidocious", "it"}},
      {sentence, 300, true, {}},
  };
  for (const Case& c : cases) {
    engine::Text* t = Label(c.text, {20, 100}, {c.width, 400});
    t->fontSize = 24;
    t->wordWrapping = c.wrap;
    const auto layout = presenter.LayoutText(*t);
    EXPECT_EQ(layout.fontSize, 24) << c.text;
    if (!c.lines.empty()) {
      EXPECT_EQ(layout.lines, c.lines) << c.text;
      continue;
    }
    EXPECT_GE(layout.lines.size(), 3u);
    EXPECT_LE(layout.width, 300);
    EXPECT_EQ(Joined(layout.lines), sentence);
  }
}

TEST_F(TextLayoutTests, AutoSizeWrapsFirstAndShrinksOnlyWhatStillDoesNotFit) {
  engine::Text* fits = Label("PLAY THE TUTORIAL NOW", {20, 100}, {200, 200});
  engine::Text* tall = Label("a message far too long for the small box it was given to sit in", {20, 400}, {300, 60});
  for (engine::Text* t : {fits, tall}) {
    t->enableAutoSizing = true;
    t->fontSizeMax = 32;
    t->fontSizeMin = 8;
  }
  // Wrapped, it fits at the largest size (on one line it would have had to shrink).
  const auto wrapped = presenter.LayoutText(*fits);
  EXPECT_EQ(wrapped.fontSize, 32);
  EXPECT_GE(wrapped.lines.size(), 2u);
  const auto shrunk = presenter.LayoutText(*tall);
  EXPECT_LT(shrunk.fontSize, 32);
  EXPECT_GE(shrunk.lines.size(), 2u);
  EXPECT_LE(shrunk.height, 60);
  EXPECT_LE(shrunk.width, 300);
  // At the minimum the text stays at the minimum, overflowing.
  tall->fontSizeMin = 30;
  EXPECT_EQ(presenter.LayoutText(*tall).fontSize, 30);
}

TEST_F(TextLayoutTests, EachLaidOutLineIsDrawnOnItsOwnRow) {
  engine::Text* lines = Label("FIRST LINE\nSECOND\nTHIRD", {40, 560}, {460, 300});
  lines->fontSize = 40;
  engine::Text* wrapped = Label("WORDS WRAP INTO THE WIDTH OF THE BOX", {40, 120}, {300, 300});
  wrapped->fontSize = 32;
  wrapped->alignment = engine::TextAlignment::TopLeft;
  Step();
  EXPECT_EQ(InkBands(lines->Owner()->WorldRect()), 3);
  EXPECT_EQ(InkBands(wrapped->Owner()->WorldRect()), static_cast<int>(presenter.LayoutText(*wrapped).lines.size()));
  EXPECT_GE(presenter.LayoutText(*wrapped).lines.size(), 3u);
  ASSERT_TRUE(presenter.SaveScreenshot(std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "presenter-multiline.png"));
}

TEST_F(PresenterTests, AnOffscreenPictureShowsAButtonInItsColourAndIsWrittenAsPng) {
  engine::Presenter presenter(engine.GetDevice().screenWidth, engine.GetDevice().screenHeight, false);
  ASSERT_FALSE(presenter.HasWindow());
  engine.SetPresenter(&presenter);
  engine::SceneObject* canvas = engine.CreateObject("Canvas");
  canvas->rect.anchorMin = {0, 0};
  canvas->rect.anchorMax = {1, 1};
  canvas->rect.sizeDelta = {0, 0};
  canvas->AddComponent<engine::Canvas>();
  engine::SceneObject* button = canvas->CreateChild("Play");
  button->rect.sizeDelta = {200, 80};
  auto* image = button->AddComponent<engine::Image>();
  image->color = {0.2f, 0.8f, 0.3f, 1};
  button->AddComponent<engine::Button>();
  engine::SceneObject* label = button->CreateChild("Label");
  label->rect.anchorMin = {0, 0};
  label->rect.anchorMax = {1, 0.4f};
  label->rect.sizeDelta = {0, 0};
  label->AddComponent<engine::Text>()->SetText("PLAY");
  Step();
  // The button sits at the screen centre; its upper part holds no text.
  const auto pixel = presenter.ReadPixel({270, 470});
  EXPECT_EQ(pixel.r, 51);
  EXPECT_EQ(pixel.g, 204);
  EXPECT_EQ(pixel.b, 77);
  const auto background = presenter.ReadPixel({10, 10});
  EXPECT_EQ(background.r, 24);
  const std::filesystem::path file = std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "presenter-button.png";
  std::filesystem::remove(file);
  ASSERT_TRUE(presenter.SaveScreenshot(file));
  EXPECT_GT(std::filesystem::file_size(file), 100u);
  EXPECT_FALSE(label->GetComponent<engine::Text>()->havePropertiesChanged);
  engine.SetPresenter(nullptr);
}

TEST_F(TextLayoutTests, AMaskClipsTheDrawingAndThePointerHitsOfItsChildren) {
  engine.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
  // A 200 x 200 viewport at the centre over a 200 x 600 content that sticks out above and below.
  engine::SceneObject* viewport = canvas->CreateChild("Viewport");
  viewport->rect.sizeDelta = {200, 200};
  auto* mask = viewport->AddComponent<engine::RectMask2D>();
  engine::SceneObject* content = viewport->CreateChild("Content");
  content->rect.sizeDelta = {200, 600};
  content->AddComponent<engine::Image>()->color = {1, 0, 0, 1};
  Step();
  EXPECT_EQ(presenter.ReadPixel({270, 480}).r, 255);
  EXPECT_EQ(presenter.ReadPixel({270, 650}).r, 24) << "outside the mask: the background";
  auto* events = engine::EventSystem::Current();
  EXPECT_NE(events->RaycastTop({270, 480}), nullptr);
  EXPECT_EQ(events->RaycastTop({270, 650}), nullptr);
  mask->SetEnabled(false);
  Step();
  EXPECT_EQ(presenter.ReadPixel({270, 650}).r, 255);
  EXPECT_NE(events->RaycastTop({270, 650}), nullptr);
}

TEST_F(TextLayoutTests, ATextShowsOnlyItsVisibleCharacters) {
  engine::SceneObject* o = canvas->CreateChild("Text");
  o->rect.sizeDelta = {500, 100};
  auto* text = o->AddComponent<engine::Text>();
  text->alignment = engine::TextAlignment::Left;
  text->fontSize = 60;
  text->SetText("WWWWWWWW");
  const auto inkRightHalf = [&] {
    int ink = 0;
    for (int x = 300; x < 510; x += 2) ink += presenter.ReadPixel({static_cast<float>(x), 480}).r > 128 ? 1 : 0;
    return ink;
  };
  Step();
  EXPECT_GT(inkRightHalf(), 0);
  text->maxVisibleCharacters = 2;
  Step();
  EXPECT_EQ(inkRightHalf(), 0);
}

}  // namespace

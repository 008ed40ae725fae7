/*
 * Builds small canvases, runs a frame with the engine's presenter set to one that has no window,
 * and checks the result in two ways: the layout LayoutText computes, and the pixels the frame left
 * behind. The fixture owns the presenter and a full-screen canvas, and its helpers place labels by
 * their lower left corner, so a test knows where to look for ink. Layout questions need no frame,
 * but a pixel may be read back after Step() alone, since that is what draws changed texts.
 * Coordinates run upwards from the bottom of the screen. The rich text tests tell runs apart by
 * colour, measuring the bounding box of one hue inside a label's rectangle.
 */
#include <gtest/gtest.h>

#include <algorithm>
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
  // The base fixture is built first, so its engine can already be asked for the screen size here.
  // The member named engine and the namespace of that name do not clash, because a name before ::
  // is looked up among namespaces and types.
  TextLayoutTests() : presenter(engine.GetDevice().screenWidth, engine.GetDevice().screenHeight, false) {
    engine.SetPresenter(&presenter);
    canvas = engine.CreateObject("Canvas");
    // Anchors at opposite corners with a zero sizeDelta stretch the canvas over the full screen,
    // so child positions measured from its lower left corner are also pixel positions.
    canvas->rect.anchorMin = {0, 0};
    canvas->rect.anchorMax = {1, 1};
    canvas->rect.sizeDelta = {0, 0};
    canvas->AddComponent<engine::Canvas>();
  }
  // The presenter member is destroyed before the base fixture that holds the engine, so the engine
  // has to drop its pointer while the presenter still exists.
  ~TextLayoutTests() override { engine.SetPresenter(nullptr); }
  // A label whose rectangle's lower left corner is at the point.
  engine::Text* Label(const std::string& text, engine::Vector2 corner, engine::Vector2 size) {
    engine::SceneObject* o = canvas->CreateChild("Label" + std::to_string(canvas->ChildCount()));
    // With both anchors on one point, sizeDelta is the label's full size rather than an addition
    // to the parent's. The zero pivot then makes localPosition the lower left corner: corner {20,
    // 100} and size {300, 400} cover x 20 to 320 and y 100 to 500.
    o->rect.anchorMin = o->rect.anchorMax = {0, 0};
    o->rect.pivot = {0, 0};
    o->rect.sizeDelta = size;
    o->localPosition = {corner.x, corner.y, 0};
    auto* t = o->AddComponent<engine::Text>();
    t->SetText(text);
    // White ink reads far above the dark background, whose red is 24, so one threshold on the red
    // channel is enough to find it.
    t->color = {1, 1, 1, 1};
    return t;
  }
  // Bands of rows holding ink inside the rectangle, top to bottom.
  int InkBands(const engine::Rect& r) {
    int bands = 0;
    bool inBand = false;
    // The upper edge is exclusive: a rectangle with y 100 and height 300 is read from row 399 down
    // to row 100.
    for (int y = static_cast<int>(r.y + r.height) - 1; y >= static_cast<int>(r.y); --y) {
      bool ink = false;
      // One bright pixel settles the row, so the scan stops there.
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

// Puts back the one space that wrapping drops at a line end, so {"a b", "c"} becomes "a b c" and
// can be compared with the source sentence. A lost, doubled or split word would show as a
// difference.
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
  // The expected lines fix the edge cases. Two newlines in a row keep an empty line between them,
  // a carriage return before a newline disappears, and a newline at the end opens one last empty
  // line. Without wrapping the sentence stays on one line however wide it is, and a word wider
  // than its rectangle is kept whole rather than cut.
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
    // The labels of all cases pile up on the same spot, which does no harm because no frame is
    // drawn here.
    engine::Text* t = Label(c.text, {20, 100}, {c.width, 400});
    t->fontSize = 24;
    t->wordWrapping = c.wrap;
    const auto layout = presenter.LayoutText(*t);
    EXPECT_EQ(layout.fontSize, 24) << c.text;
    if (!c.lines.empty()) {
      EXPECT_EQ(layout.lines, c.lines) << c.text;
      continue;
    }
    // Where the sentence breaks depends on the font, so the check is on properties: several lines,
    // none wider than the rectangle, and no word lost.
    EXPECT_GE(layout.lines.size(), 3u);
    EXPECT_LE(layout.width, 300);
    EXPECT_EQ(Joined(layout.lines), sentence);
  }
}

TEST_F(TextLayoutTests, AutoSizeWrapsFirstAndShrinksOnlyWhatStillDoesNotFit) {
  // The two boxes separate the two steps of auto sizing: the first has height to spare once its
  // words wrap, while the second is too low for its text at 32 points even when wrapped.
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
  // The rectangles cover y 560 to 860 and 120 to 420, so neither label's ink falls into the
  // other's count.
  engine::Text* lines = Label("FIRST LINE\nSECOND\nTHIRD", {40, 560}, {460, 300});
  lines->fontSize = 40;
  engine::Text* wrapped = Label("WORDS WRAP INTO THE WIDTH OF THE BOX", {40, 120}, {300, 300});
  wrapped->fontSize = 32;
  wrapped->alignment = engine::TextAlignment::TopLeft;
  Step();
  EXPECT_EQ(InkBands(lines->Owner()->WorldRect()), 3);
  // The number of wrapped lines depends on the font, so the picture is compared with the layout.
  // The later check for at least 3 lines keeps this from passing on a text that did not wrap.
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
  // The anchors are left at their defaults, which put the 200 x 80 button in the middle of the
  // canvas.
  button->rect.sizeDelta = {200, 80};
  auto* image = button->AddComponent<engine::Image>();
  image->color = {0.2f, 0.8f, 0.3f, 1};
  button->AddComponent<engine::Button>();
  engine::SceneObject* label = button->CreateChild("Label");
  label->rect.anchorMin = {0, 0};
  // Stretches the label over the button's full width and the lowest 40 percent of its height, 32
  // of the 80 units.
  label->rect.anchorMax = {1, 0.4f};
  label->rect.sizeDelta = {0, 0};
  label->AddComponent<engine::Text>()->SetText("PLAY");
  Step();
  // The button sits at the screen centre; its upper part holds no text.
  const auto pixel = presenter.ReadPixel({270, 470});
  // The colour parts are scaled to bytes and rounded: 0.2 * 255 = 51, 0.8 * 255 = 204, and 0.3 *
  // 255 = 76.5 becomes 77.
  EXPECT_EQ(pixel.r, 51);
  EXPECT_EQ(pixel.g, 204);
  EXPECT_EQ(pixel.b, 77);
  const auto background = presenter.ReadPixel({10, 10});
  EXPECT_EQ(background.r, 24);
  const std::filesystem::path file = std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "presenter-button.png";
  // A picture left by an earlier run would satisfy the size check below, so it is removed first.
  // Removing a file that does not exist is not an error.
  std::filesystem::remove(file);
  ASSERT_TRUE(presenter.SaveScreenshot(file));
  // The signature, header and end chunk of a PNG take 45 bytes together, so more than 100 means
  // there is image data as well.
  EXPECT_GT(std::filesystem::file_size(file), 100u);
  // After the frame the label must no longer be marked as changed.
  EXPECT_FALSE(label->GetComponent<engine::Text>()->havePropertiesChanged);
  // The presenter is a local that ends with this body, before the fixture's engine does, so the
  // engine is detached from it.
  engine.SetPresenter(nullptr);
}

TEST_F(TextLayoutTests, AMaskClipsTheDrawingAndThePointerHitsOfItsChildren) {
  engine.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
  // A 200 x 200 viewport at the centre over a 200 x 600 content that sticks out above and below.
  engine::SceneObject* viewport = canvas->CreateChild("Viewport");
  // Around the centre at (270, 480) the viewport covers y 380 to 580 and the content y 180 to 780.
  // The probe at y 650 is therefore on the content but outside the mask.
  viewport->rect.sizeDelta = {200, 200};
  auto* mask = viewport->AddComponent<engine::RectMask2D>();
  engine::SceneObject* content = viewport->CreateChild("Content");
  content->rect.sizeDelta = {200, 600};
  content->AddComponent<engine::Image>()->color = {1, 0, 0, 1};
  Step();
  EXPECT_EQ(presenter.ReadPixel({270, 480}).r, 255);
  EXPECT_EQ(presenter.ReadPixel({270, 650}).r, 24) << "outside the mask: the background";
  auto* events = engine::EventSystem::Current();
  // Pointer hits have to agree with the picture: the clipped part of the content must not catch a
  // pointer either.
  EXPECT_NE(events->RaycastTop({270, 480}), nullptr);
  EXPECT_EQ(events->RaycastTop({270, 650}), nullptr);
  // With the mask off, the same point must show the content and be hit, which proves that the mask
  // was what hid it.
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
  // Samples the row through the middle of the text at every second pixel from x 300 to 508. Eight
  // wide letters starting at x 20 reach into that stretch, and two of them end before it.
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

// The ink of one colour in a rectangle: its bounding box in canvas pixels (y up) and its area.
struct Ink {
  // The starting values describe an empty box: the first matching pixel replaces all four bounds.
  // With no match Height() is a large negative number, so the tests check pixels before they rely
  // on the bounds.
  int left = 1 << 20, right = -1, bottom = 1 << 20, top = -1, pixels = 0;
  // Both bounds are inclusive, hence the added 1: ink on rows 10 to 12 is 3 high.
  [[nodiscard]] int Height() const { return top - bottom + 1; }
};
enum class Hue { White, Red, Green, Blue };
// The gap between 90 and 150 leaves blended edge pixels out: (255, 20, 20) is red, while (120, 20,
// 20) belongs to no hue. Measured boxes can therefore come out slightly smaller than the letters,
// one reason why the size comparisons below allow a few pixels.
bool IsHue(const engine::Presenter::Pixel& p, Hue hue) {
  switch (hue) {
    case Hue::White: return p.r > 150 && p.g > 150 && p.b > 150;
    case Hue::Red: return p.r > 150 && p.g < 90 && p.b < 90;
    case Hue::Green: return p.g > 150 && p.r < 90 && p.b < 90;
    case Hue::Blue: return p.b > 150 && p.r < 90 && p.g < 90;
  }
  return false;
}

class RichTextDrawingTests : public TextLayoutTests {
 protected:
  // Measures by position, not by label: whatever has the hue inside the rectangle counts, so
  // labels measured in the same hue must not overlap.
  Ink InkOf(const engine::Text* text, Hue hue) {
    const engine::Rect r = text->Owner()->WorldRect();
    Ink ink;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
        if (!IsHue(presenter.ReadPixel({static_cast<float>(x), static_cast<float>(y)}), hue)) continue;
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.bottom = std::min(ink.bottom, y);
        ink.top = std::max(ink.top, y);
        ++ink.pixels;
      }
    }
    return ink;
  }
  // A label 500 wide and 90 high whose text starts at x 20. The left alignment is what lets tests
  // state horizontal positions as 20 plus an offset.
  engine::Text* Line(const std::string& text, float y, float size = 48) {
    engine::Text* t = Label(text, {20, y}, {500, 90});
    t->fontSize = size;
    t->alignment = engine::TextAlignment::Left;
    return t;
  }
};

TEST_F(RichTextDrawingTests, ColourRunsReadBackInTheirColoursInOrderAndTheRestInTheTextsColour) {
  engine::Text* t = Line("<color=#FF0000>RED</color> <color=green>GRN</color> BLU", 800);
  // Blue becomes the text's own colour, so the untagged "BLU" has to read as blue and white ink
  // would mean that the colour was ignored.
  t->color = {0, 0, 1, 1};
  engine::Text* hidden = Line("ON<color=#FFFFFF00>OFF</color>", 600);
  engine::Text* typed = Line("<color=red>AB</color>CD", 400);
  // Two shown letters use up the red run. If the count started again with each run, or took in
  // nothing but untagged text, white ink from "CD" would appear.
  typed->maxVisibleCharacters = 2;
  Step();
  const Ink red = InkOf(t, Hue::Red), green = InkOf(t, Hue::Green), blue = InkOf(t, Hue::Blue);
  ASSERT_GT(red.pixels, 50);
  ASSERT_GT(green.pixels, 50);
  ASSERT_GT(blue.pixels, 50);
  EXPECT_LT(red.right, green.left);
  EXPECT_LT(green.right, blue.left);
  EXPECT_EQ(InkOf(t, Hue::White).pixels, 0);
  // A run of alpha 0 draws nothing where its letters are, but takes their room.
  const Ink shown = InkOf(hidden, Hue::White);
  EXPECT_GT(shown.pixels, 50);
  // "ON" at 48 points ends within 120 pixels of the label's left edge, so ink further right would
  // come from the hidden "OFF".
  EXPECT_LT(shown.right, 20 + 120);
  // The typewriter counts shown letters across runs.
  EXPECT_GT(InkOf(typed, Hue::Red).pixels, 50);
  EXPECT_EQ(InkOf(typed, Hue::White).pixels, 0);
  ASSERT_TRUE(presenter.SaveScreenshot(std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "presenter-rich-colours.png"));
}

TEST_F(RichTextDrawingTests, ASuperscriptIsSmallerAndRaisedToTheTopOfTheLine) {
  // The red inside the superscript is there for measuring: it gives the raised letter a box of its
  // own beside the white one.
  engine::Text* t = Line("X<sup><color=red>X</color></sup>", 700, 60);
  engine::Text* plain = Line("X<color=red>X</color>", 500, 60);
  Step();
  const Ink base = InkOf(t, Hue::White), sup = InkOf(t, Hue::Red);
  ASSERT_GT(base.pixels, 100);
  ASSERT_GT(sup.pixels, 20);
  // The same letter is used twice, so the ratio of the heights is the ratio of the font sizes.
  EXPECT_NEAR(sup.Height(), base.Height() / 2, 4) << "half the size";
  EXPECT_GT(sup.left, base.right) << "after the letter before it";
  EXPECT_NEAR(sup.top, base.top, 4) << "its top meets the line's top";
  EXPECT_GT(sup.bottom, base.bottom + base.Height() / 3) << "raised off the baseline";
  // Without the tag the same letter sits on the baseline at full size.
  const Ink same = InkOf(plain, Hue::Red), before = InkOf(plain, Hue::White);
  EXPECT_EQ(same.bottom, before.bottom);
  EXPECT_EQ(same.Height(), before.Height());
}

// A text under a scaled object is drawn at its size times the scale, as its rectangle is.
TEST_F(RichTextDrawingTests, AScaledParentScalesItsTextsSizePlainOrRich) {
  // The plain string and the one with a tag show the same white letters, so one measurement serves
  // both.
  for (const char* shown : {"HHH", "HH<color=white>H</color>"}) {
    engine::Text* full = Line(shown, 700, 60);
    engine::SceneObject* half = canvas->CreateChild("Half");
    half->rect.anchorMin = half->rect.anchorMax = {0, 0};
    half->rect.pivot = {0, 0};
    // At scale 0.5 this 1000 x 400 area covers 500 x 200 on the screen, from (20, 100) to (520,
    // 300), clear of the full-size line at y 700.
    half->rect.sizeDelta = {1000, 400};
    half->localPosition = {20, 100, 0};
    half->localScale = {0.5f, 0.5f, 1};
    engine::Text* small = Line(shown, 0, 60);
    small->Owner()->SetParent(half, false);
    Step();
    const Ink big = InkOf(full, Hue::White), little = InkOf(small, Hue::White);
    ASSERT_GT(big.pixels, 100) << shown;
    ASSERT_GT(little.pixels, 20) << shown;
    EXPECT_NEAR(little.Height(), big.Height() / 2, 3) << shown;
    EXPECT_NEAR(little.right - little.left, (big.right - big.left) / 2, 4) << shown;
    // Both passes use the same places, so the first pass's texts must be gone before the second is
    // measured. The small text is a child of the scaled object by now and has no call of its own.
    engine.Destroy(full->Owner());
    engine.Destroy(half);
    Step();
  }
}

TEST_F(RichTextDrawingTests, SizesInPointsOrPercentScaleTheirRunOnTheSameBaseline) {
  struct Case {
    std::string tag;
    float ratio;  // of the red letter's height to the white one's at 40 points
  };
  // Percentages and points are both given against the line's 40 points: 200% is 80 points and a
  // ratio of 2, while size 20 is 20 / 40 = 0.5.
  const Case cases[] = {{"<size=200%>", 2}, {"<size=50%>", 0.5f}, {"<size=20>", 0.5f}, {"<size=60>", 1.5f}};
  std::vector<engine::Text*> texts;
  float y = 820;
  for (const Case& c : cases) {
    // The letter H has a flat top and foot, so its box gives both the letter height and the
    // baseline. The plain H after the closing tag belongs to the white box and would enlarge it if
    // the tag's size carried on.
    texts.push_back(Line("H" + c.tag + "<color=red>H</color></size>H", y, 40));
    // The 90 units Line() gives are raised to 120 to make room for the 80 point run. With steps of
    // 180 the rectangles still stay 60 apart.
    texts.back()->Owner()->rect.sizeDelta = {500, 120};
    y -= 180;
  }
  Step();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Ink white = InkOf(texts[i], Hue::White), red = InkOf(texts[i], Hue::Red);
    ASSERT_GT(red.pixels, 10) << cases[i].tag;
    EXPECT_NEAR(static_cast<float>(red.Height()) / static_cast<float>(white.Height()), cases[i].ratio, 0.12f) << cases[i].tag;
    EXPECT_NEAR(red.bottom, white.bottom, 1) << cases[i].tag << ": one baseline";
  }
  const auto layout = presenter.LayoutText(*texts[0]);
  EXPECT_EQ(layout.lines, std::vector<std::string>{"HHH"});
  EXPECT_GT(layout.height, layout.lineHeight) << "the large run makes the line taller";
}

TEST_F(RichTextDrawingTests, AnIndentMovesThePenAndStartsTheWrappedLinesAfterIt) {
  engine::Text* points = Line("<indent=100><color=red>IN</color>", 820);
  engine::Text* percent = Line("AB<indent=50%><color=red>CD</color>", 700);
  engine::Text* wrapped = Label("<indent=80>one two three four five six seven eight", {20, 300}, {300, 300});
  wrapped->fontSize = 32;
  wrapped->alignment = engine::TextAlignment::TopLeft;
  Step();
  // The 10 pixels of play are for the blank margin a letter has on its left side.
  EXPECT_GE(InkOf(points, Hue::Red).left, 20 + 100);
  EXPECT_LT(InkOf(points, Hue::Red).left, 20 + 110);
  // Half of the label's 500 units is 250. The indent is a column measured from the label's left
  // edge: added to the width of "AB" instead, it would put the red letters beyond the upper bound.
  EXPECT_GE(InkOf(percent, Hue::Red).left, 20 + 250);
  EXPECT_LT(InkOf(percent, Hue::Red).left, 20 + 262);
  const auto layout = presenter.LayoutText(*wrapped);
  ASSERT_GE(layout.lines.size(), 3u);
  EXPECT_EQ(Joined(layout.lines), "one two three four five six seven eight");
  EXPECT_LE(layout.width, 300);
  // Every line starts at the indent: no ink left of it.
  const Ink all = InkOf(wrapped, Hue::White);
  EXPECT_GE(all.left, 20 + 80);
  EXPECT_EQ(InkBands(wrapped->Owner()->WorldRect()), static_cast<int>(layout.lines.size()));
}

TEST_F(RichTextDrawingTests, ColouredWordsWrapLikeThePlainTextAndAnUnstyledTextDrawsAsBefore) {
  const std::string sentence = "the connection was lost while the game was loading the start content";
  engine::Text* plain = Label(sentence, {20, 500}, {300, 400});
  engine::Text* coloured = Label("the <color=#FF0000>connection was</color> lost while the game <color=#00FF00>was loading the</color> start content",
                                 {20, 500}, {300, 400});
  for (engine::Text* t : {plain, coloured}) t->fontSize = 24;
  EXPECT_EQ(presenter.LayoutText(*coloured).lines, presenter.LayoutText(*plain).lines);
  // The two sentences share a rectangle and were needed for layout alone. Both are switched off so
  // that the frames below show nothing but the case being compared.
  coloured->Owner()->SetActive(false);

  // A word in the text's own colour through a tag reads back as the plain word, pixel for pixel;
  // unknown tags leave the plain drawing alone.
  struct Case {
    std::string tagged;
    std::string plain;
  };
  const Case cases[] = {{"<color=white>PLAY</color>", "PLAY"}, {"<color=#FFFFFF>ONE\nTWO</color>", "ONE\nTWO"}, {"<b>PLAY</b>", "PLAY"}};
  plain->Owner()->SetActive(false);
  for (const Case& c : cases) {
    engine::Text* t = Label(c.tagged, {20, 500}, {400, 200});
    t->fontSize = 40;
    Step();
    std::vector<int> tagged;
    // Records the red channel of the label's whole 400 x 200 rectangle, 80000 values, row by row.
    // The second pass uses the same order, so equal vectors mean equal red values at the same
    // places.
    for (int y = 500; y < 700; y += 1) {
      for (int x = 20; x < 420; x += 1) tagged.push_back(presenter.ReadPixel({static_cast<float>(x), static_cast<float>(y)}).r);
    }
    // The same label is used again, so position, size and colour stay as they were and the tags
    // are the one thing that differs.
    t->SetText(c.plain);
    Step();
    std::vector<int> shown;
    for (int y = 500; y < 700; y += 1) {
      for (int x = 20; x < 420; x += 1) shown.push_back(presenter.ReadPixel({static_cast<float>(x), static_cast<float>(y)}).r);
    }
    EXPECT_EQ(tagged, shown) << c.tagged;
    t->Owner()->SetActive(false);
  }
}

TEST_F(RichTextDrawingTests, AutoSizeShrinksARichTextUntilItFits) {
  // The 120% run grows and shrinks with the size being tried, 24 points at a size of 20, so the
  // fit has to allow for the taller run too.
  engine::Text* t = Label("<color=red>a message far too long</color> for the <size=120%>small box</size> it was given", {20, 400}, {300, 60});
  t->enableAutoSizing = true;
  t->fontSizeMax = 40;
  t->fontSizeMin = 8;
  const auto layout = presenter.LayoutText(*t);
  EXPECT_LT(layout.fontSize, 40);
  EXPECT_LE(layout.height, 60);
  EXPECT_LE(layout.width, 300);
  EXPECT_EQ(Joined(layout.lines), "a message far too long for the small box it was given");
}

}  // namespace

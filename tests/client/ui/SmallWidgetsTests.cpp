/*
 * Exercises the tooltip, parallax, grid-centring, typewriter, emoji-filter and element-cache
 * widgets, mostly in a scene of boxes under a canvas. A test sets a component's public fields by
 * hand, drives it with direct calls, a mouse position or frame times, and compares the scene state
 * that results. Time moves only through Step and Steps, so delays and layout passes happen where a
 * test asks for them. Two tests need no scene and use plain TEST. Each table row carries a text
 * that is printed on failure, which tells the failing row from the others.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "client/ui/GridLayoutCenter.h"
#include "client/ui/NoEmojiValidator.h"
#include "client/ui/ParallaxController.h"
#include "client/ui/RichTextTypeWriterEffect.h"
#include "client/ui/TooltipPopUp.h"
#include "client/ui/UIElementCache.h"
#include "tests/client/ui/WidgetFixture.h"

namespace {

using client::TooltipPopUp;

// Adds just the tooltip builder to the widget fixture; the other tests build their few objects in
// their own bodies.
class SmallWidgetsTests : public uitest::WidgetFixture {
 protected:
  // Builds the tooltip while its object is inactive, so that the component's creation step runs at
  // the final SetActive(true) and finds the fields already set. An Animator component is added in
  // both cases; the flag only decides whether the _animator field points to it beforehand, which
  // is what the creation step goes by.
  TooltipPopUp* Tooltip(bool authoredAnimator) {
    engine::SceneObject* o = Box("Tooltip", {270, 480}, {300, 120});
    o->SetActive(false);
    auto* animator = o->AddComponent<engine::Animator>();
    auto* tooltip = o->AddComponent<TooltipPopUp>();
    if (authoredAnimator) tooltip->_animator = animator;
    tooltip->pico = ImageBox("Pico", {0, -70}, {20, 20}, o);
    // A scale other than 1 shows by which factor picoBack's scale was derived: factor 1 gives (2,
    // 2, 1), factor 1.5 gives (3, 3, 1.5).
    tooltip->pico->Owner()->localScale = {2, 2, 1};
    tooltip->picoBack = ImageBox("PicoBack", {0, -70}, {20, 20}, o);
    tooltip->alertIcon = ImageBox("Alert", {140, 50}, {20, 20}, o);
    tooltip->textContent = Box("Text", {}, {280, 100}, o)->AddComponent<engine::Text>();
    tooltip->_layoutElement = o->AddComponent<engine::LayoutElement>();
    o->SetActive(true);
    return tooltip;
  }
};

TEST_F(SmallWidgetsTests, ATooltipWithAnAuthoredAnimatorSkipsItsCreationStepUntilInitialize) {
  TooltipPopUp* tooltip = Tooltip(true);
  // picoBack still at its own scale and the alert icon still visible show that activation alone
  // set nothing up.
  EXPECT_EQ(tooltip->picoBack->Owner()->localScale, (engine::Vector3{1, 1, 1}));
  EXPECT_TRUE(driver.IsActive("Canvas/Tooltip/Alert"));
  tooltip->Initialize();
  EXPECT_EQ(tooltip->picoBack->Owner()->localScale, (engine::Vector3{2, 2, 1})) << "factor 1";
  EXPECT_FALSE(driver.IsActive("Canvas/Tooltip/Alert"));
}

TEST_F(SmallWidgetsTests, ATooltipShowsALocalisedTextAndTakesRoomOnlyWhileOpen) {
  TooltipPopUp* tooltip = Tooltip(false);
  // Here _animator was empty at activation, so the creation step has run by now: 2 * 1.5 = 3 for x
  // and y, 1 * 1.5 = 1.5 for z.
  EXPECT_EQ(tooltip->picoBack->Owner()->localScale, (engine::Vector3{3, 3, 1.5f})) << "the creation step's factor 1.5";
  EXPECT_FALSE(driver.IsActive("Canvas/Tooltip/Alert"));
  tooltip->Show("TOOLTIP_KEY", "tooltip_bg_red");
  const auto* animator = tooltip->Owner()->GetComponent<engine::Animator>();
  EXPECT_TRUE(tooltip->IsOpen);
  EXPECT_TRUE(animator->GetBool(TooltipPopUp::SHOW_ANIMATION));
  EXPECT_TRUE(driver.IsActive("Canvas/Tooltip/Alert"));
  // ignoreLayout is the inverse of being open: false lets the surrounding layout reserve room,
  // true after Reset gives that room back.
  EXPECT_FALSE(tooltip->_layoutElement->ignoreLayout);
  EXPECT_EQ(driver.TextOf("Canvas/Tooltip/Text"), "TOOLTIP_KEY") << "a missing key shows itself";
  EXPECT_FALSE(tooltip->background) << "no background: the sprite is skipped";
  tooltip->Reset();
  EXPECT_FALSE(tooltip->IsOpen);
  EXPECT_FALSE(animator->GetBool(TooltipPopUp::SHOW_ANIMATION));
  EXPECT_TRUE(tooltip->_layoutElement->ignoreLayout);
}

// The group starts invisible and lets touches through, so Show has to change both fields for the
// checks to hold. It is assigned after activation, hence Show and Hide must read canvasGroup when
// they are called.
TEST_F(SmallWidgetsTests, ATooltipWithACanvasGroupShowsAndHidesThroughIt) {
  TooltipPopUp* tooltip = Tooltip(true);
  auto* group = tooltip->Owner()->AddComponent<engine::CanvasGroup>();
  group->alpha = 0;
  group->blocksRaycasts = false;
  tooltip->canvasGroup = group;
  tooltip->Show();
  EXPECT_EQ(group->alpha, 1);
  EXPECT_TRUE(group->blocksRaycasts);
  tooltip->Hide();
  EXPECT_EQ(group->alpha, 0);
  EXPECT_FALSE(group->blocksRaycasts);
  tooltip->Show();
  tooltip->Reset();
  EXPECT_EQ(group->alpha, 0) << "a reset hides it too";
}

TEST_F(SmallWidgetsTests, ParallaxKeepsTheLastPlaceOnAnAxisWhereThePointerIsTooFarOut) {
  engine::SceneObject* centre = Box("Centre", {270, 480}, {10, 10});
  engine::SceneObject* layer = Box("Layer", {270, 480}, {200, 200});
  auto* parallax = engine.CreateObject("Parallax", canvas)->AddComponent<client::ParallaxController>();
  parallax->parallaxLayers = {{layer, 10}};
  parallax->centerPosition = centre;
  // CustomUpdate is called by hand throughout; this early call must leave the layer alone because
  // Initialize has not run.
  parallax->CustomUpdate();
  EXPECT_EQ(layer->Position(), (engine::Vector3{270, 480, 0})) << "nothing before Initialize";
  parallax->Initialize();
  // 3 right and 2 up: movements 0.3 and 0.2, inside both limits.
  engine.GetInput().SetMouse({273, 482}, false);
  Step();
  parallax->CustomUpdate();
  EXPECT_NEAR(layer->Position().x, 273, 1e-4);
  EXPECT_NEAR(layer->Position().y, 482, 1e-4);
  // 8 right (0.8 > maxX 0.7) and 4 down (-0.4).
  engine.GetInput().SetMouse({278, 476}, false);
  Step();
  // Each axis is judged on its own: x is over its limit and stays at 273 from the update before,
  // while y is within its limit and goes to 476.
  parallax->CustomUpdate();
  EXPECT_NEAR(parallax->XMovement(), 0.8f, 1e-5);
  EXPECT_NEAR(layer->Position().x, 273, 1e-4) << "x keeps its last place";
  EXPECT_NEAR(layer->Position().y, 476, 1e-4) << "y still follows";
  // The reset returns to where the layer stood when Initialize ran, not to the last place it
  // followed the pointer to.
  parallax->ResetPosition();
  EXPECT_EQ(layer->Position(), (engine::Vector3{270, 480, 0}));
}

// The rows follow newMin + (value - oldMin) / (oldMax - oldMin) * (newMax - newMin) with no
// clamping: 15 in 0..10 onto 0..1 gives 1.5, and 2 in 0..4 onto 10..0 gives 10 - 5 = 5. Equal old
// bounds would divide by zero, so that row expects newMin.
TEST(ParallaxRemapTests, RemapScalesBetweenRangesAndEqualOldBoundsGiveNewMin) {
  struct Case { const char* why; float value, oldMin, oldMax, newMin, newMax, expected; };
  const Case cases[] = {
      {"the middle maps to the middle", 5, 0, 10, 100, 200, 150},
      {"outside the range extrapolates", 15, 0, 10, 0, 1, 1.5f},
      {"a reversed new range", 2, 0, 4, 10, 0, 5},
      {"equal old bounds give newMin, not a division by zero", 3, 2, 2, 7, 9, 7},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(client::ParallaxController::Remap(c.value, c.oldMin, c.oldMax, c.newMin, c.newMax), c.expected) << c.why;
}

// One grid and one call of Center. children is how many boxes really exist, while items and
// columns are the arguments passed in; the grid itself stays at three columns. A non-zero shift
// equals (columns - items left in the last row) * column width / 2: seven items leave one, so (3 -
// 1) * 100 / 2 = 100; eight leave two, so 50.
struct CenterCase {
  const char* why;
  int children;
  int items;
  int columns;
  int indexToAdd;
  bool useCellSize;
  float shift;  // of each child of the last row, in content units
};
// A content 320 wide with 100-wide cells and 10 spacing: (320 - 20) / 3 = 100 per column either way
// unless the cell size is 90.
constexpr CenterCase CenterCases[] = {
    {"seven in three: the one left moves one cell", 7, 7, 3, 0, false, 100},
    {"eight in three: two move half a cell", 8, 8, 3, 0, false, 50},
    {"the cell size when asked", 7, 7, 3, 0, true, 90},
    {"six in three: a full row moves nothing", 6, 6, 3, 0, false, 0},
    {"one row moves nothing", 2, 2, 3, 0, false, 0},
    {"no columns moves nothing", 7, 7, 0, 0, false, 0},
    {"indexes past the children move nothing", 7, 7, 3, 1, false, 0},
};

TEST_F(SmallWidgetsTests, TheLastRowOfAGridIsCentredAndTheEdgeCasesMoveNothing) {
  for (const CenterCase& c : CenterCases) {
    engine::SceneObject* content = Box(c.why, {270, 480}, {320, 400});
    auto* grid = content->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {c.useCellSize ? 90.0f : 100.0f, 100};
    grid->spacing = {10, 10};
    grid->constraintCount = 3;
    for (int i = 0; i < c.children; ++i) Box("Item" + std::to_string(i), {}, {100, 100}, content);
    auto* center = content->AddComponent<client::GridLayoutCenter>();
    center->gridLayout = grid;
    center->contentPanel = content;
    center->useCellSize = c.useCellSize;
    center->indexToAdd = c.indexToAdd;
    // The grid has to place its children before their x positions are recorded, or the shifts
    // would be measured from unplaced boxes.
    Step();
    std::vector<float> before;
    for (int i = 0; i < c.children; ++i) before.push_back(content->Child(static_cast<std::size_t>(i))->localPosition.x);
    center->Center(c.items, c.columns);
    Step();  // the grid lays out again; the centring stays
    // The row without columns must not reach the modulo, which would divide by zero.
    const int lastRow = c.columns > 0 ? c.items % c.columns : 0;
    for (int i = 0; i < c.children; ++i) {
      // With seven items and three columns lastRow is 1, so only child 6 is expected to move; with
      // eight it is 2, so children 6 and 7. A shift of 0 expects every child to stay.
      const bool moved = c.shift != 0 && i >= c.items - lastRow;
      EXPECT_FLOAT_EQ(content->Child(static_cast<std::size_t>(i))->localPosition.x, before[static_cast<std::size_t>(i)] + (moved ? c.shift : 0))
          << c.why << ", child " << i;
    }
    // Removing the content keeps one case's boxes out of the next.
    engine.Destroy(content);
  }
}

TEST_F(SmallWidgetsTests, TheTypewriterShowsOneMoreCharacterPerStepFromItsStartCharacterAndStartsOver) {
  engine::SceneObject* o = Box("Story", {270, 480}, {400, 100});
  auto* text = o->AddComponent<engine::Text>();
  text->SetText("<b>Hi</b>: go");  // laid out: "Hi: go", 6 characters
  auto* typewriter = o->AddComponent<client::RichTextTypeWriterEffect>();
  typewriter->_charToStartEffect = U':';
  typewriter->StartEffect();
  // The index counts laid-out characters, not the tags: in "Hi: go" the colon is at 2, so "Hi" is
  // visible from the start.
  EXPECT_EQ(typewriter->SpecialIndexToStart, 2);
  EXPECT_EQ(text->maxVisibleCharacters, 2);
  std::vector<int> visible;
  for (int i = 0; i < 12; ++i) {
    // A step of 0.06 s is longer than the 0.05 s delay, so a delay ends within a single step and
    // each count is seen for two steps. The count reaches 7, one past the six characters, before
    // it returns to 2.
    Step(0.06);
    visible.push_back(text->maxVisibleCharacters);
  }
  // A 0.05 s delay, then a character a step (one frame and a delay), past the end back to 2.
  EXPECT_EQ(visible, (std::vector<int>{3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 2, 2}));
  EXPECT_TRUE(typewriter->ReadyForNewText());
  typewriter->StopEffect();
  // Left running, the effect would have gone on to 3 and beyond within these five steps.
  Steps(5, 0.06);
  EXPECT_EQ(text->maxVisibleCharacters, 2);
}

// The refused block is tested on both sides of its edges: 0x2600 and 0x27BF are out, 0x25FF and
// 0x27C0 are in.
TEST(NoEmojiValidatorTests, EmojiSymbolsDingbatsAndVariationSelectorsAreRefused) {
  struct Case { const char* why; char32_t c; bool valid; };
  const Case cases[] = {
      {"a letter", U'A', true},
      {"an accented letter", 0xE9, true},
      {"the dingbat heart", 0x2764, false},
      {"the first miscellaneous symbol", 0x2600, false},
      {"just below the symbols", 0x25FF, true},
      {"the last dingbat", 0x27BF, false},
      {"just past the dingbats", 0x27C0, true},
      {"a variation selector", 0xFE0F, false},
      {"a face outside the basic plane", 0x1F600, false},
      {"a lone surrogate", 0xD83D, false},
  };
  client::NoEmojiValidator validator;
  for (const Case& c : cases) {
    EXPECT_EQ(client::NoEmojiValidator::IsValidChar(c.c), c.valid) << c.why;
    // Position 4 is the end of "name". An accepted character is returned and moves the position to
    // 5; a refused one gives 0 and leaves the position at 4, so nothing is inserted.
    int position = 4;
    EXPECT_EQ(validator.Validate("name", position, c.c), c.valid ? c.c : 0) << c.why;
    EXPECT_EQ(position, c.valid ? 5 : 4) << c.why;
  }
}

TEST_F(SmallWidgetsTests, ATextFieldWithTheValidatorKeepsEmojiOutOfTheName) {
  auto* field = Box("Name", {270, 480}, {300, 60})->AddComponent<engine::InputField>();
  client::NoEmojiValidator validator;
  // The field holds a pointer to this local validator, so the validator must stay alive while text
  // is typed.
  field->validator = &validator;
  // The final "e" is a separate literal because a hex escape takes in every hex digit that
  // follows; joined on, the e would become part of the last escape.
  field->Type("Ann\xE2\x9D\xA4\xEF\xB8\x8F\xF0\x9F\x98\x80" "e");
  EXPECT_EQ(field->text, "Anne");
}

TEST_F(SmallWidgetsTests, TheElementCacheMakesElementsAsAskedAndRefusesNegativeIndexes) {
  engine::SceneObject* list = Box("List", {270, 480}, {300, 600});
  auto* templateImage = ImageBox("Row", {}, {300, 50}, list);
  client::UIElementCache<engine::Image> cache(*templateImage, 0);
  EXPECT_FALSE(templateImage->Owner()->ActiveSelf());
  EXPECT_EQ(cache.Count(), 1u) << "initCount 0 holds one element";
  // Asking for index 3 of a cache holding one element makes the ones in between as well, so the
  // count goes to 4. The new element sits under the template's parent and is active although the
  // template was switched off.
  engine::Image& fourth = cache[3];
  EXPECT_EQ(cache.Count(), 4u);
  EXPECT_TRUE(fourth.Owner()->ActiveSelf());
  EXPECT_EQ(fourth.Owner()->Parent(), list);
  cache.GetElement(0);
  cache.HideAll(1);
  int active = 0;
  for (engine::Image* e : cache) active += e->Owner()->ActiveSelf() ? 1 : 0;
  EXPECT_EQ(active, 1);
  // A negative index throws before anything is made, which the unchanged count confirms.
  EXPECT_THROW(cache.GetElement(-1), std::out_of_range);
  EXPECT_EQ(cache.Count(), 4u);
}

}  // namespace

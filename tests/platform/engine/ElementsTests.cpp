/*
 * Drives the UI elements of the engine and checks where they place things, what they store and
 * when they tell their listeners. Layout groups do their work during a frame, so those tests set
 * up a tree, call Step and then read world rectangles. Input fields, texts and sliders react
 * within the call itself and need no frame. World coordinates grow upwards, so offsets from the
 * top are taken from y plus height.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using enginetest::EngineFixture;

class ElementsTests : public EngineFixture {};

TEST_F(ElementsTests, AGridPlacesActiveChildrenRowByRowFromTheTopLeft) {
  engine::SceneObject* grid = engine.CreateObject("Grid");
  grid->rect.sizeDelta = {250, 400};
  auto* layout = grid->AddComponent<engine::GridLayoutGroup>();
  layout->cellSize = {100, 50};
  layout->spacing = {10, 5};
  std::vector<engine::SceneObject*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(grid->CreateChild("Cell" + std::to_string(i)));
  // An inactive child takes no cell, so Cell2 moves up into the second place.
  cells[1]->SetActive(false);
  Step();
  // 250 wide fits two 100-wide cells with 10 between.
  const engine::Rect box = grid->WorldRect();
  EXPECT_EQ(cells[0]->WorldRect(), (engine::Rect{box.x, box.y + box.height - 50, 100, 50}));
  // One cell of 100 and one gap of 10 put the second column at 110.
  EXPECT_EQ(cells[2]->WorldRect().x, box.x + 110);
  // Cell3 is the third active child and starts row two. Its lower edge lies 50 + 5 + 50 = 105
  // below the top of the grid.
  EXPECT_EQ(cells[3]->WorldRect().y, box.y + box.height - 105);
  // A set count decides the columns in place of the width: three cells need 320, more than the 250
  // there is. Cell3 then takes the third column at 2 * 110 = 220, and Cell4 starts the next row.
  layout->constraintCount = 3;
  Step();
  EXPECT_EQ(cells[3]->WorldRect().x, box.x + 220);
  EXPECT_EQ(cells[4]->WorldRect().x, box.x);
}

// Letters only, upper-cased.
struct LettersOnly : engine::InputValidator {
  char32_t Validate(const std::string&, int& position, char32_t ch) const override {
    // Returning 0 refuses the character. The range test must come first, because isalpha is
    // undefined for values that do not fit an unsigned char.
    if (ch >= 0x80 || !std::isalpha(static_cast<int>(ch))) return 0;
    // The position moves on only for an accepted character.
    ++position;
    return static_cast<char32_t>(std::toupper(static_cast<int>(ch)));
  }
};

// Records the code points it is asked about and accepts all of them.
struct Recording : engine::InputValidator {
  // Mutable because Validate is const in the interface but this one has to record its calls.
  mutable std::vector<char32_t> seen;
  mutable std::vector<int> positions;
  char32_t Validate(const std::string&, int& position, char32_t ch) const override {
    seen.push_back(ch);
    // Stores the position it was given and then advances it, as a validator that accepts a
    // character must.
    positions.push_back(position++);
    return ch;
  }
};

TEST_F(ElementsTests, AnInputFieldJudgesWholeCodePointsAndRefusesMalformedUtf8) {
  auto* field = engine.CreateObject("Name")->AddComponent<engine::InputField>();
  Recording validator;
  field->validator = &validator;
  field->characterLimit = 4;
  // e acute (2 bytes), a heart (3 bytes), a stray continuation byte, a face (4 bytes), then 'x' past the limit.
  field->Type("\xC3\xA9\xE2\x9D\xA4\x80\xF0\x9F\x98\x80" "ab");
  EXPECT_EQ(validator.seen, (std::vector<char32_t>{0xE9, 0x2764, 0x1F600, U'a'}));
  EXPECT_EQ(validator.positions, (std::vector<int>{0, 1, 2, 3})) << "positions count code points";
  // The limit counts code points and not bytes: these four take 2 + 3 + 4 + 1 = 10 bytes.
  EXPECT_EQ(field->text, "\xC3\xA9\xE2\x9D\xA4\xF0\x9F\x98\x80" "a");
}

TEST_F(ElementsTests, AnInputFieldKeepsWhatItsValidatorAcceptsUpToItsLimit) {
  auto* field = engine.CreateObject("Name")->AddComponent<engine::InputField>();
  LettersOnly validator;
  field->validator = &validator;
  field->characterLimit = 6;
  std::vector<std::string> changes;
  field->onValueChanged.AddListener([&](const std::string& text) { changes.push_back(text); });
  field->Type("ab1c d");
  EXPECT_EQ(field->text, "ABCD");
  field->Type("efgh");
  // Four letters are already there, so just two of the new four fit.
  EXPECT_EQ(field->text, "ABCDEF");
  field->Type("123");
  // One notice per call that changed the text, not one per letter. The call with digits alone
  // changed nothing and sent none.
  EXPECT_EQ(changes, (std::vector<std::string>{"ABCD", "ABCDEF"}));
  field->interactable = false;
  field->Type("x");
  EXPECT_EQ(field->text, "ABCDEF");
}

TEST_F(ElementsTests, SettingATextRaisesTheChangeFlagOnlyOnAChange) {
  auto* text = engine.CreateObject("Label")->AddComponent<engine::Text>();
  // Cleared by hand so that the flag can only come from the SetText calls below.
  text->havePropertiesChanged = false;
  text->SetText("");
  EXPECT_FALSE(text->havePropertiesChanged);
  text->SetText("<color=red>5</color> gems");
  EXPECT_TRUE(text->havePropertiesChanged);
  EXPECT_EQ(text->ParsedText(), "5 gems");
  // ParsedText follows the switch at once, with no new SetText.
  text->richText = false;
  EXPECT_EQ(text->ParsedText(), "<color=red>5</color> gems");
}

TEST_F(ElementsTests, ASliderClampsAndRoundsAndTellsOnlyChanges) {
  auto* slider = engine.CreateObject("Volume")->AddComponent<engine::Slider>();
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  slider->SetValue(3.6f);
  slider->SetValue(4.2f);
  slider->SetValue(42);
  slider->SetValue(-1);
  // 3.6 rounds to 4, and 4.2 rounds to 4 again, so it sends nothing. 42 is clamped to 10 and -1 to
  // 0.
  EXPECT_EQ(values, (std::vector<float>{4, 10, 0}));
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0);
}

// A row or column of three children, the middle one maybe left out by its layout element.
struct LineCase {
  const char* why;
  bool vertical;
  bool ignoreMiddle;
  float thirdOffset;  // distance of the third child's leading edge from the group's
};
// Offsets are written as sums of sizes and gaps: A is 40 by 20, B prefers 60 by 30, and the
// spacing is 5. The third child of the row thus starts at 110, or at 45 when B and its gap are
// left out.
constexpr LineCase LineCases[] = {
    {"a row puts each child after the one before, with the spacing", false, false, 40 + 5 + 60 + 5},
    {"a row closes the gap of an ignored child", false, true, 40 + 5},
    {"a column runs down from the top", true, false, 20 + 5 + 30 + 5},
    {"a column closes the gap of an ignored child", true, true, 20 + 5},
};

TEST_F(ElementsTests, RowAndColumnGroupsPlaceTheirChildrenInTurnAndSkipIgnoredOnes) {
  for (const LineCase& c : LineCases) {
    engine::SceneObject* group = engine.CreateObject(c.why);
    group->rect.sizeDelta = {300, 300};
    if (c.vertical) {
      group->AddComponent<engine::VerticalLayoutGroup>()->spacing = 5;
    } else {
      group->AddComponent<engine::HorizontalLayoutGroup>()->spacing = 5;
    }
    engine::SceneObject* a = group->CreateChild("A");
    a->rect.sizeDelta = {40, 20};
    engine::SceneObject* b = group->CreateChild("B");
    auto* element = b->AddComponent<engine::LayoutElement>();
    // B gets its size from the layout element, while A and C have none and are placed by their own
    // rect size.
    element->preferredWidth = 60;
    element->preferredHeight = 30;
    element->ignoreLayout = c.ignoreMiddle;
    // An odd position that no layout would give, so that a move of the ignored child shows up.
    b->localPosition = {7, 7, 0};
    engine::SceneObject* d = group->CreateChild("C");
    d->rect.sizeDelta = {10, 10};
    Step();
    const engine::Rect box = group->WorldRect();
    const engine::Rect third = d->WorldRect();
    if (c.vertical) {
      // Measured from the group's top edge down to the child's top edge, since a column fills
      // downwards.
      EXPECT_FLOAT_EQ(box.y + box.height - (third.y + third.height), c.thirdOffset) << c.why;
      EXPECT_FLOAT_EQ(third.x, box.x + (300 - 10) / 2.0f) << c.why << ": centred across";
    } else {
      EXPECT_FLOAT_EQ(third.x - box.x, c.thirdOffset) << c.why;
      EXPECT_FLOAT_EQ(third.y, box.y + (300 - 10) / 2.0f) << c.why << ": centred across";
    }
    if (c.ignoreMiddle) {
      EXPECT_EQ(b->localPosition, (engine::Vector3{7, 7, 0})) << c.why << ": the ignored child is not moved";
    }
    // Removes the group before the next case steps the same engine.
    engine.Destroy(group);
  }
}

TEST_F(ElementsTests, AGridLeavesOutAChildWhoseLayoutElementIgnoresTheLayout) {
  engine::SceneObject* grid = engine.CreateObject("Grid");
  grid->rect.sizeDelta = {300, 300};
  grid->AddComponent<engine::GridLayoutGroup>()->constraintCount = 3;
  engine::SceneObject* first = grid->CreateChild("First");
  auto* element = first->AddComponent<engine::LayoutElement>();
  element->ignoreLayout = true;
  engine::SceneObject* second = grid->CreateChild("Second");
  Step();
  // Second takes the first cell, as if First were not there.
  EXPECT_EQ(second->WorldRect().x, grid->WorldRect().x);
  element->SetEnabled(false);
  Step();
  // First has its cell back, so Second moves one column over. The 100 is the group's default cell
  // width with no spacing, as the test sets neither.
  EXPECT_EQ(second->WorldRect().x, grid->WorldRect().x + 100) << "a disabled layout element ignores nothing";
}

TEST_F(ElementsTests, ASliderShowsItsValueInItsFillImage) {
  auto* slider = engine.CreateObject("Volume")->AddComponent<engine::Slider>();
  slider->maxValue = 10;
  slider->fill = engine.CreateObject("Fill", slider->Owner())->AddComponent<engine::Image>();
  slider->SetValue(7);
  // The fill is the value's share of the range, 7 of 10, and is updated by SetValue itself.
  EXPECT_FLOAT_EQ(slider->fill->fillAmount, 0.7f);
  slider->SetValue(-3);
  EXPECT_FLOAT_EQ(slider->fill->fillAmount, 0);
}

}  // namespace

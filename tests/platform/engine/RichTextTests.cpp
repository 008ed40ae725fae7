/*
 * Runs ParseRichText over a table of sources and compares the runs it returns, with their colour,
 * size, superscript and indent, with the expected ones. The run texts joined together must also
 * equal what Text::ParsedText gives for the same source, which ties the parser to the text
 * element.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/ui/Elements.h"
#include "platform/engine/ui/RichText.h"

namespace {

using engine::Color;
using engine::TextLength;

struct Expected {
  // The defaults stand for an unstyled run, so a case names its styles up to the last one it
  // needs, and a bare string is enough for plain text.
  Expected(std::string t, std::optional<Color> c = std::nullopt, std::optional<TextLength> s = std::nullopt, bool sup = false, TextLength in = {})
      : text(std::move(t)), color(c), size(s), superscript(sup), indent(in) {}
  std::string text;
  std::optional<Color> color;
  std::optional<TextLength> size;
  bool superscript;
  TextLength indent;
};

// An absent colour equals nothing but another absent one, so a run without a colour is not taken
// for a white one. The tolerance of 0.003 is below one byte step, 1 / 255 or about 0.0039, so a
// channel that is off by one still fails.
bool Near(const std::optional<Color>& a, const std::optional<Color>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return std::abs(a->r - b->r) < 0.003f && std::abs(a->g - b->g) < 0.003f && std::abs(a->b - b->b) < 0.003f && std::abs(a->a - b->a) < 0.003f;
}

TEST(RichTextTests, TagsSplitTheTextIntoStyledRunsAndEverythingElseIsLeftOutAsBefore) {
  constexpr Color red{1, 0, 0, 1};
  constexpr Color blue{0, 0, 1, 1};
  struct Case {
    std::string source;
    bool styled;
    std::vector<Expected> runs;
  };
  // Unknown tags vanish without splitting a run, and closing tags with nothing open are ignored.
  // Closing a nested tag brings back the outer value: after blue inside red, the next letters are
  // red again. Short hex digits are doubled, so #0F08 reads as 00 FF 00 88. Nested superscripts
  // end with the outer tag, which is why "x" and "y" share one run. Zero, negative and suffixed
  // sizes count as unreadable.
  const Case cases[] = {
      {"PLAY", false, {{"PLAY"}}},
      {"<b>bold</b> <i>x</i>", false, {{"bold x"}}},
      {"a < b", false, {{"a < b"}}},
      {"<color=#FF8000>a</color>b", true, {{"a", Color{1, 128 / 255.0f, 0, 1}}, {"b"}}},
      {"<color=#11223344>a", true, {{"a", Color{0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x44 / 255.0f}}}},
      {"<color=\"#0F08\">a", true, {{"a", Color{0, 1, 0, 0x88 / 255.0f}}}},
      {"<COLOR=Yellow>a</COLOR>", true, {{"a", Color{1, 1, 0, 1}}}},
      {"<color=red>a<color=blue>b</color>c</color>d", true, {{"a", red}, {"b", blue}, {"c", red}, {"d"}}},
      {"</color></size></sup></indent>a", false, {{"a"}}},
      // Values that do not read change nothing (the tag still does not show).
      {"<color=#GG0000>a", false, {{"a"}}},
      {"<color=#12345>a", false, {{"a"}}},
      {"<color=teal>a", false, {{"a"}}},
      {"<color>a", false, {{"a"}}},
      {"<size=abc>a<size=-5>b<size=0>c<size=12pt>d", false, {{"abcd"}}},
      {"<size=20>a</size>b", true, {{"a", std::nullopt, TextLength{20, false}}, {"b"}}},
      {"<size=50%>a<size=10>b</size>c</size>", true,
       {{"a", std::nullopt, TextLength{50, true}}, {"b", std::nullopt, TextLength{10, false}}, {"c", std::nullopt, TextLength{50, true}}}},
      {"10<sup>3</sup> m", true, {{"10"}, {"3", std::nullopt, std::nullopt, true}, {" m"}}},
      {"<sup><sup>x</sup>y</sup>z", true, {{"xy", std::nullopt, std::nullopt, true}, {"z"}}},
      {"a<indent=40>b\nc</indent>d", true, {{"a"}, {"b\nc", std::nullopt, std::nullopt, false, TextLength{40, false}}, {"d"}}},
      {"<indent=12.5%>a", true, {{"a", std::nullopt, std::nullopt, false, TextLength{12.5f, true}}}},
      {"<color=red><size=30><sup>x", true, {{"x", red, TextLength{30, false}, true}}},
  };
  for (const Case& c : cases) {
    const engine::RichText rich = engine::ParseRichText(c.source);
    EXPECT_EQ(rich.styled, c.styled) << c.source;
    // The loop below indexes both lists by the expected count, so a different number of runs has
    // to end the test here.
    ASSERT_EQ(rich.runs.size(), c.runs.size()) << c.source;
    std::string joined;
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
      const engine::TextRun& run = rich.runs[i];
      const Expected& e = c.runs[i];
      joined += run.text;
      EXPECT_EQ(run.text, e.text) << c.source << " run " << i;
      EXPECT_TRUE(Near(run.color, e.color)) << c.source << " run " << i;
      EXPECT_EQ(run.size, e.size) << c.source << " run " << i;
      EXPECT_EQ(run.superscript, e.superscript) << c.source << " run " << i;
      EXPECT_EQ(run.indent, e.indent) << c.source << " run " << i;
    }
    // What a text shows to its readers stays the text without its tags.
    engine::Text text;
    text.SetText(c.source);
    EXPECT_EQ(joined, text.ParsedText()) << c.source;
  }
}

TEST(RichTextTests, AnEmptyTextHasNoRuns) {
  EXPECT_TRUE(engine::ParseRichText("").runs.empty());
  // A colour opened and closed with no letters between leaves no run behind.
  EXPECT_TRUE(engine::ParseRichText("<color=red></color>").runs.empty());
}

}  // namespace

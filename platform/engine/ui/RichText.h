#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

// A length given either in canvas units or as a percentage of something (the base font size
// for sizes, the rectangle's width for indents).
struct TextLength {
  float value = 0;
  bool percent = false;
  friend bool operator==(const TextLength&, const TextLength&) = default;
};

// A stretch of a rich text drawn in one style; its text holds no tags (it may hold "\n").
struct TextRun {
  std::string text;
  std::optional<Color> color;      // none: the text's own colour
  std::optional<TextLength> size;  // none: the text's font size
  bool superscript = false;        // smaller and raised
  TextLength indent;               // the left margin from here on
  [[nodiscard]] bool SameStyle(const TextRun& other) const {
    return color == other.color && size == other.size && superscript == other.superscript && indent == other.indent;
  }
};

// A rich text split into runs. Understood tags: <color=#RRGGBB>, <color=#RRGGBBAA> (also #RGB,
// #RGBA) and <color=name> with </color>; <sup> with </sup>; <size=N> (points) and <size=N%>
// (of the font size) with </size>; <indent=N> (canvas units) and <indent=N%> (of the width)
// with </indent>. Sizes in points stay as given while auto-size shrinks the text. Closing tags restore what the matching opening tag changed. Every other
// "<...>" is left out, as are tags with values that do not read; the runs' texts together are
// the text without its tags. Styled is false when no understood tag changed anything.
struct RichText {
  std::vector<TextRun> runs;
  bool styled = false;
};
[[nodiscard]] RichText ParseRichText(std::string_view text);

// A colour by name (black, blue, green, orange, purple, red, white, yellow) or in hex.
[[nodiscard]] std::optional<Color> ParseTextColor(std::string_view value);

}  // namespace engine

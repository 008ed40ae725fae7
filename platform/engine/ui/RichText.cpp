/*
 * Splits tagged text into runs of one style in a single pass. ParseRichText gathers plain
 * characters in a pending buffer and keeps the open colours and sizes on stacks; each tag that
 * takes effect closes the buffer into a run and takes a new snapshot of the style. Tag values are
 * read by ParseTextColor and ParseLength, which return none for a value they can't read, and the
 * tag then changes nothing.
 */
#include "platform/engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace engine {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters: tolower is undefined for negative values, which UTF-8
  // bytes can be where char is signed.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  // Removes one matching pair of quotes, after the outer spaces; spaces inside the quotes stay.
  // The size test keeps a lone quote from counting as both ends.
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number with an optional "%" (and nothing else); none for anything else.
std::optional<TextLength> ParseLength(std::string_view value) {
  value = Trim(value);
  TextLength out;
  if (!value.empty() && value.back() == '%') {
    out.percent = true;
    value.remove_suffix(1);
  }
  if (value.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out.value);
  // The whole value must be used up, so "12px" is refused, while "120%" has lost its sign above
  // and gives 120 with percent set.
  if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(out.value)) return std::nullopt;
  return out;
}

}  // namespace

std::optional<Color> ParseTextColor(std::string_view value) {
  value = Trim(value);
  if (!value.empty() && value.front() == '#') {
    const std::string_view hex = value.substr(1);
    if (!std::all_of(hex.begin(), hex.end(), [](char c) { return HexDigit(c) >= 0; })) return std::nullopt;
    // Alpha stays 1 when the hex form has three or six digits.
    float channels[4] = {1, 1, 1, 1};
    if (hex.size() == 3 || hex.size() == 4) {
      // Times 17 doubles the digit: f gives 15 * 17 = 255 and 8 gives 136, the same as 88 in the
      // long form.
      for (std::size_t i = 0; i < hex.size(); ++i) channels[i] = static_cast<float>(HexDigit(hex[i]) * 17) / 255.0f;
    } else if (hex.size() == 6 || hex.size() == 8) {
      for (std::size_t i = 0; i < hex.size() / 2; ++i) {
        channels[i] = static_cast<float>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1])) / 255.0f;
      }
    } else {
      return std::nullopt;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
  }
  const std::string name = Lower(value);
  struct Named {
    const char* name;
    Color color;
  };
  static constexpr Named named[] = {
      {"black", {0, 0, 0, 1}},
      {"blue", {0, 0, 1, 1}},
      {"green", {0, 1, 0, 1}},
      {"orange", {1, 128.0f / 255.0f, 0, 1}},
      {"purple", {160.0f / 255.0f, 32.0f / 255.0f, 240.0f / 255.0f, 1}},
      {"red", {1, 0, 0, 1}},
      {"white", {1, 1, 1, 1}},
      {"yellow", {1, 1, 0, 1}},
  };
  for (const Named& n : named) {
    if (name == n.name) return n.color;
  }
  return std::nullopt;
}

RichText ParseRichText(std::string_view text) {
  RichText out;
  // The first entry stands for the text's own colour and is never popped, so back() is valid even
  // after stray closing tags. The sizes work alike.
  std::vector<std::optional<Color>> colors{std::nullopt};
  std::vector<std::optional<TextLength>> sizes{std::nullopt};
  int superscripts = 0;
  TextLength indent;
  std::string pending;
  auto style = [&] {
    TextRun run;
    run.color = colors.back();
    run.size = sizes.back();
    run.superscript = superscripts > 0;
    run.indent = indent;
    return run;
  };
  TextRun current = style();
  // Empty text makes no run, and text in the same style as the last run is joined to it, so tags
  // that change nothing in effect don't split the text.
  auto flush = [&] {
    if (pending.empty()) return;
    current.text = std::move(pending);
    pending.clear();
    if (!out.runs.empty() && out.runs.back().SameStyle(current)) {
      out.runs.back().text += current.text;
    } else {
      out.runs.push_back(current);
    }
  };
  // Flushes first, because the pending text belongs to the style before the tag. For
  // "a<sup>2</sup>b" this yields three runs: a, a raised 2, and b.
  auto restyle = [&] {
    flush();
    current = style();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t close = text[i] == '<' ? text.find('>', i) : std::string_view::npos;
    // A "<" with no ">" anywhere after it is ordinary text and is kept.
    if (close == std::string_view::npos) {
      pending.push_back(text[i]);
      continue;
    }
    const std::string_view tag = text.substr(i + 1, close - i - 1);
    // Jumps to the ">", which the loop's own step then passes; unknown tags vanish this way too.
    i = close;
    const std::size_t equals = tag.find('=');
    const std::string name = Lower(Trim(tag.substr(0, equals)));
    const std::string_view value = equals == std::string_view::npos ? std::string_view() : tag.substr(equals + 1);
    const bool hasValue = equals != std::string_view::npos;
    if (name == "color" && hasValue) {
      if (auto c = ParseTextColor(value)) {
        colors.push_back(c);
        restyle();
        out.styled = true;
      }
    } else if (name == "/color") {
      if (colors.size() > 1) colors.pop_back();
      restyle();
    } else if (name == "size" && hasValue) {
      if (auto s = ParseLength(value); s && s->value > 0) {
        sizes.push_back(s);
        restyle();
        out.styled = true;
      }
    } else if (name == "/size") {
      if (sizes.size() > 1) sizes.pop_back();
      restyle();
    } else if (name == "sup" && !hasValue) {
      ++superscripts;
      restyle();
      out.styled = true;
    } else if (name == "/sup") {
      // Held at 0 so that a stray closing tag can't cancel a later opening one.
      superscripts = std::max(0, superscripts - 1);
      restyle();
    } else if (name == "indent" && hasValue) {
      if (auto s = ParseLength(value); s && s->value >= 0) {
        indent = *s;
        restyle();
        out.styled = true;
      }
    } else if (name == "/indent") {
      indent = {};
      restyle();
    }
  }
  flush();
  return out;
}

}  // namespace engine

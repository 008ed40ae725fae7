#include "client/match/PlainText.h"

#include <cstdint>
#include <utility>

#include "client/localization/LocalizedText.h"
#include "platform/engine/ui/Elements.h"

namespace client {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// The length of the sequence starting at i, and whether it is well-formed; an ill-formed one is
// its longest start that could still have been well-formed (at least its first byte), which
// becomes one replacement character.
std::pair<std::size_t, bool> Sequence(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t lead = byte(i);
  if (lead < 0x80) return {1, true};
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= s.size()) return {k, false};
    const std::uint8_t b = byte(i + k);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return {k, false};
  }
  return {length, true};
}

}  // namespace

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto [length, wellFormed] = Sequence(bytes, i);
    if (wellFormed) {
      out.append(bytes.substr(i, length));
    } else {
      out += Replacement;
    }
    i += length;
  }
  return out;
}

void SetPlainText(engine::Text& text, std::string_view value) {
  text.richText = false;
  TextExtensionMethods::SetLocalizedText(text, ValidUtf8(value));
}

}  // namespace client

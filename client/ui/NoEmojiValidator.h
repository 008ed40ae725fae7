#pragma once

#include <string>

#include "platform/engine/ui/Elements.h"

namespace client {

// Keeps emoji out of a text field: refuses code points outside the basic plane (and lone
// surrogates), the miscellaneous symbols U+2600..U+26FF, the dingbats U+2700..U+27BF and the
// variation selectors U+FE00..U+FE0F.
class NoEmojiValidator : public engine::InputValidator {
 public:
  // The character, with the position advanced by one, when valid; 0 and the position kept when not.
  [[nodiscard]] char32_t Validate(const std::string& text, int& position, char32_t character) const override;
  [[nodiscard]] static bool IsValidChar(char32_t character);
};

}  // namespace client

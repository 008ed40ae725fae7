/*
 * Judges a text field's input one character at a time, without looking at the text before it, and
 * answers 0 for a refused one.
 */
#include "client/ui/NoEmojiValidator.h"

namespace client {

bool NoEmojiValidator::IsValidChar(char32_t c) {
  if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  if (c >= 0x2600 && c <= 0x26FF) return false;
  if (c >= 0x2700 && c <= 0x27BF) return false;
  return c < 0xFE00 || c > 0xFE0F;
}

char32_t NoEmojiValidator::Validate(const std::string& /*text*/, int& position, char32_t character) const {
  if (!IsValidChar(character)) return 0;
  ++position;
  return character;
}

}  // namespace client

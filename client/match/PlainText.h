#pragma once

#include <string>
#include <string_view>

namespace engine {
class Text;
}

namespace client {

// The bytes as UTF-8 with every ill-formed sequence (a name cut inside a character, an overlong
// form, a surrogate, a stray byte) replaced by U+FFFD, one per maximal ill-formed subpart.
[[nodiscard]] std::string ValidUtf8(std::string_view bytes);

// Shows outside text (a peer's name) literally: valid UTF-8, rich-text tags shown rather than
// applied, never looked up as a key or used as a format.
void SetPlainText(engine::Text& text, std::string_view value);

}  // namespace client

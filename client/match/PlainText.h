#pragma once

#include <string>
#include <string_view>

namespace engine {
class Text;
}

namespace client {

// The bytes as UTF-8 with every malformed, overlong, surrogate or cut sequence replaced by
// U+FFFD (one per offending byte run that cannot start a character).
[[nodiscard]] std::string ValidUtf8(std::string_view bytes);

// Shows outside text (a peer's name) literally: valid UTF-8, drawn without rich-text markup,
// never looked up as a key or used as a format.
void SetPlainText(engine::Text& text, std::string_view value);

}  // namespace client

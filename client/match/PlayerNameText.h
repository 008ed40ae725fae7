#pragma once

#include <string>
#include <string_view>

namespace engine {
class Text;
}  // namespace engine

namespace client {

// A player's name as it came (from a peer, a room or the bot set-up), with every byte sequence
// that is not well-formed UTF-8 (a name cut inside a character, say) replaced by U+FFFD.
[[nodiscard]] std::string ValidUtf8(std::string_view name);

// Shows a player's name as literal text on the element: rich-text tags are shown, not applied, and
// the name is neither a localisation key nor a format.
void ShowPlayerName(engine::Text& element, std::string_view name);

}  // namespace client

#pragma once

#include <nlohmann/json.hpp>

namespace client {

// Installs the shared UI art of a document into the engine: named materials with their colour
// properties, the material of each font and the colours standing in for sprites:
//   {"materials": [{"name": ..., "shader": ..., "colors": {"_FaceColor": "#RRGGBB[AA]"}}],
//    "fonts": {"DejaVuSans": "material"}, "sprites": {"ButtonGreen": "#RRGGBB"}}
// Throws std::runtime_error naming the entry that does not fit; nothing is installed then.
void LoadUiArt(const nlohmann::json& document);

}  // namespace client

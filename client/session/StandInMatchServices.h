#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace client {

// What the HUD controller tells the tutorial's spotlight before it exists: each call is logged
// as not carried out and recorded in Calls(), nothing else.
struct StandInSpotlight {
  static void Show(engine::Vector3 position, float innerRadius, float outerRadius);
  static void Hide();
};

// Every stand-in call above, as "Type::Operation(arguments)", in order.
std::vector<std::string>& StandInMatchServiceCalls();

}  // namespace client

#pragma once

#include <string>

#include "platform/engine/Object.h"
#include "platform/lockstep/AssetId.h"

namespace client {

// The stage scene's map object: names the stage's map asset ("stages/<stage>/map") that a match
// started from the scene plays.
class MapObject : public engine::Component {
 public:
  std::string map;

  // The asset id of the name; none for an empty name.
  [[nodiscard]] lockstep::AssetId MapId() const;
  // The first on the active objects of the loaded scenes, in scene and hierarchy order; none.
  [[nodiscard]] static MapObject* Find();
};

}  // namespace client

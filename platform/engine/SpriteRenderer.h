#pragma once

#include <string>

#include "platform/engine/Animator.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

// A picture in the world, outside every canvas: a box of `size` world units (times its object's
// scale) centred on the object and turned with it, drawn through the main camera in its sprite's
// stand-in colour (SpriteLibrary) times `color`. Renderers are drawn by sorting layer, then
// order in the layer, then depth (farther first); a disabled renderer draws nothing.
class SpriteRenderer : public Component {
 public:
  std::string sprite;
  Color color{1, 1, 1, 1};
  Vector2 size{1, 1};
  std::string sortingLayer = SortingLayers::Default;
  int sortingOrder = 0;
  // The world box the picture covers, unturned; its z extent is 0.
  [[nodiscard]] Bounds GetBounds() const;
};

}  // namespace engine

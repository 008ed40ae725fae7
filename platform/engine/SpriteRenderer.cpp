/*
 * Half the scaled size gives the extents; abs keeps them positive under a negative, mirroring
 * scale.
 */
#include "platform/engine/SpriteRenderer.h"

#include <cmath>

namespace engine {

Bounds SpriteRenderer::GetBounds() const {
  const Vector3 scale = Owner()->LossyScale();
  return {Owner()->Position(), {std::abs(size.x * scale.x) * 0.5f, std::abs(size.y * scale.y) * 0.5f, 0}};
}

}  // namespace engine

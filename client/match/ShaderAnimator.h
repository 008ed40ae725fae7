#pragma once

#include <vector>

#include "platform/engine/Math.h"

namespace client {

class ShaderLogic;

// The running shader effects of one view, in the order they were added. The controller appends
// and removes; the animator only holds it.
using ShaderList = std::vector<ShaderLogic*>;

// What the shader effects and their controller need of the animator they run on.
class IShaderAnimator {
 public:
  virtual ~IShaderAnimator() = default;

  [[nodiscard]] virtual ShaderList& Shaders() = 0;

  // The drawn tint, alpha included; (1, 1, 1, 1) for an animator that draws none.
  [[nodiscard]] virtual engine::Color GetTint() const { return {}; }
  virtual void SetTint(engine::Color /*color*/) {}

  // An effect has just been initialised on this animator: a material effect's material
  // (MaterialShaderLogic::GetMaterial) joins the drawing here.
  virtual void MakeEffect(ShaderLogic& /*logic*/) {}
  // Asked to stop a running effect. An animator that draws forwards to
  // ShaderController::RemoveShader; an effect not finished here is finished by the controller.
  virtual void RemoveShader(ShaderLogic& /*logic*/) {}
  // A finished effect has completed and is about to leave Shaders(): a material effect's
  // material leaves the drawing here, once its end fade has run.
  virtual void ReleaseEffect(ShaderLogic& /*logic*/) {}
  // Forces the next alpha to be applied.
  virtual void ResetAlpha() {}
};

}  // namespace client

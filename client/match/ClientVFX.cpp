/*
 * Advances a one-shot clip by the frame's delta time and reports its end once, on the frame where
 * the elapsed time first passes the clip length.
 */
#include "client/match/ClientVFX.h"

#include "client/match/Animators.h"
#include "platform/engine/Engine.h"

namespace client {

void ClientVFX::Start() {
  SwfAnimator* animator = swfAnimator.Get();
  if (animator == nullptr) return;
  animator->ConfigureSwfClip(SwfClipAsset);
  animationTotalTime_ = animator->GetAnimationLength(AnimationName);
}

void ClientVFX::Update() {
  // With length 1.0, a step from 0.99 to 1.01 emits; the next frame stops here until PlayOnce
  // resets the time.
  if (animationElapsedTime_ > animationTotalTime_) return;
  animationElapsedTime_ += engine::Engine::Get().GetTime().DeltaTime();
  if (animationElapsedTime_ > animationTotalTime_) {
    OnAnimationCompleted.Emit(this);
    // A handler that pooled the object wants nothing more drawn.
    if (!IsActiveAndEnabled()) return;
  }
  if (SwfAnimator* animator = swfAnimator.Get()) animator->Play(AnimationName, animationElapsedTime_, false);
}

}  // namespace client

#pragma once

#include <string>

#include "client/shell/Signal.h"
#include "platform/engine/Object.h"

namespace client {

class SwfAnimator;

// A one-shot vector animation ("Idle1_1" of its clip asset) on the engine frame's clock, with a
// completion event. A new object plays once by itself; the last pose holds after the end.
class ClientVFX : public engine::Component {
 public:
  static constexpr const char* AnimationName = "Idle1_1";

  engine::Ref<SwfAnimator> swfAnimator;
  // The clip asset's name.
  std::string SwfClipAsset;
  // Raised once per play, with the sender.
  Signal<ClientVFX*> OnAnimationCompleted;

  // Replays from the start.
  void PlayOnce() { animationElapsedTime_ = 0; }
  [[nodiscard]] float AnimationTotalTime() const { return animationTotalTime_; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override { OnAnimationCompleted = {}; }

 private:
  float animationElapsedTime_ = 0;
  float animationTotalTime_ = 0;
};

}  // namespace client

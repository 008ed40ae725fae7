/*
 * Keeps one frame-rate display alive across scenes and samples it in an endless routine. Awake
 * settles which instance stays, Start launches the routine for that one alone, and OnDestroy frees
 * the place.
 */
#include "client/shell/FPSMeter.h"

#include <cmath>

#include "client/shell/WaitFor.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Elements.h"

namespace client {

engine::Color FPSMeter::ColorFor(int rate) {
  // The bounds are strict: 30 is already orange and 20 already red.
  if (rate > 30) return {1, 1, 1, 0.3f};
  if (rate > 20) return {1, 0.5f, 0.3f, 1};
  return {1, 0, 0, 1};
}

void FPSMeter::Awake() {
  auto& engine = engine::Engine::Get();
  if (instance_.Get() != nullptr && instance_.Get() != this) {
    engine.Destroy(Owner());
    return;
  }
  instance_ = this;
  engine::SceneObject* root = Owner();
  while (root->Parent() != nullptr) root = root->Parent();
  // The topmost ancestor is kept, because a child goes when its parent is destroyed.
  engine.DontDestroyOnLoad(root);
}

void FPSMeter::Start() {
  if (instance_.Get() == this) engine::Engine::Get().Routines().Start(this, Sample());
}

void FPSMeter::OnDestroy() {
  // Only the registered instance clears the slot, so destroying a duplicate leaves the first one
  // registered.
  if (instance_.Raw() == this) instance_ = nullptr;
}

engine::Routine FPSMeter::Sample() {
  auto& engine = engine::Engine::Get();
  // Both counted from 0 for the first sample.
  std::uint64_t lastFrame = 0;
  double lastTime = 0;
  for (;;) {
    co_await WaitFor::SecondsRealtime(SampleInterval);
    const std::uint64_t frame = engine.GetTime().FrameCount();
    const double now = engine.GetTime().RealtimeSinceStartup();
    const double seconds = now - lastTime;
    // 24 frames in 0.4 s give 60; without elapsed time the rate is 0 instead of a division by
    // zero.
    const double rate = seconds > 0 ? static_cast<double>(frame - lastFrame) / seconds : 0;
    lastFrame = frame;
    lastTime = now;
    const int shown = static_cast<int>(std::nearbyint(rate));  // the default rounding is half to even
    if (auto* text = Owner()->GetComponentInChildren<engine::Text>(true)) {
      text->SetText(std::to_string(shown));
      text->color = ColorFor(shown);
    }
  }
}

}  // namespace client

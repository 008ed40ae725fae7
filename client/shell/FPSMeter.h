#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace client {

// A frame-rate display: the first instance keeps itself across scene changes, a later one
// destroys its own object. Every 0.4 s of real time it shows the rate since the previous sample,
// rounded half to even, in its child text: white at 30 % above 30, orange above 20, else red.
class FPSMeter : public engine::Component {
 public:
  static constexpr float SampleInterval = 0.4f;
  [[nodiscard]] static FPSMeter* Instance() { return instance_.Get(); }
  [[nodiscard]] static engine::Color ColorFor(int rate);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine Sample();
  static inline engine::Ref<FPSMeter> instance_;
};

}  // namespace client

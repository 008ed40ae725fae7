#pragma once

#include "platform/engine/Object.h"

namespace client {

class TelvarnService;

// Lives on a persistent object from the provider's start on and hands the engine's pause
// notification (true: into the background, false: back) to the provider's business layer.
class TelvarnPauseRelay final : public engine::Component {
 public:
  void Attach(TelvarnService* service) { service_ = service; }
  [[nodiscard]] TelvarnService* Attached() const { return service_; }

 protected:
  void OnApplicationPause(bool paused) override;

 private:
  TelvarnService* service_ = nullptr;
};

}  // namespace client

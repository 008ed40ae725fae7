/*
 * Passes the engine's pause notification to the attached service; with none attached, drops it.
 */
#include "client/analytics/telvarn/TelvarnPauseRelay.h"

#include "client/analytics/telvarn/TelvarnService.h"

namespace client {

void TelvarnPauseRelay::OnApplicationPause(bool paused) {
  if (service_ != nullptr) service_->OnApplicationPause(paused);
}

}  // namespace client

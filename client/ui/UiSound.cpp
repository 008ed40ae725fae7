/*
 * Holds the single sound-request signal, created on first use.
 */
#include "client/ui/UiSound.h"

namespace client {

Signal<const std::string&>& UiSound::PlayRequested() {
  static Signal<const std::string&> signal;
  return signal;
}

}  // namespace client

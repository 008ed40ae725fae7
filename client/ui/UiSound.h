#pragma once

#include <string>

#include "client/shell/Signal.h"

namespace client {

// The UI widgets ask for their sounds here; the application connects its sound player (the
// sound-manager package) and the widgets play nothing while nothing is connected.
struct UiSound {
  static Signal<const std::string&>& PlayRequested();
  static void Play(const std::string& name) { PlayRequested().Emit(name); }
};

}  // namespace client

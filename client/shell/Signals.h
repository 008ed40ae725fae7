#pragma once

#include <cstdint>

#include "client/shell/Signal.h"
#include "platform/lockstep/EntityHandle.h"

namespace client {

class Entity;
class Wave;

// The application-wide signals, alive for the whole process.
struct Signals {
  static inline Signal<> GameOptionsChanged;
  static inline Signal<std::int32_t, lockstep::EntityHandle> LocalPlayerChanged;
  static inline Signal<Entity*> EntityCreated;
  static inline Signal<Entity*> EntityDestroyed;
  static inline Signal<Wave*> WaveStarted;
};

}  // namespace client
